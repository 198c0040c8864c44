#include "story/StageOnPath.h"

#include "story/GraphJson.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace amorelle {
namespace {

// A straight path: the room at a quarter pan, a pan to the left, the theme, the second dress, then a
// background change whose pan playback refuses, and the last line.
constexpr const char* path = R"({
  "startIndex": 0,
  "actionNodes": [
    {"nodeId": 0, "outNodesids": [1], "actionType": "ChangeBG", "StringParametr": " room , 0.25"},
    {"nodeId": 1, "outNodesids": [2], "actionType": "PanoramaTo", "StringParametr": "1; -0.5"},
    {"nodeId": 2, "outNodesids": [3], "actionType": "ChangeBGMusic", "StringParametr": " theme "},
    {"nodeId": 3, "outNodesids": [4], "actionType": "StartClothes", "StringParametr": "2"},
    {"nodeId": 4, "outNodesids": [5], "actionType": "MakeSound", "StringParametr": "door"},
    {"nodeId": 5, "outNodesids": [6], "actionType": "ChangeBG", "StringParametr": "forest,far"}
  ],
  "dialogNodes": [
    {"nodeId": 6, "outNodesids": [-1], "personId": -1, "replicas": [{"replicaTex": "end"}]}
  ]
})";

struct StageCase {
    int32_t node;
    const char* background;
    float pan;
    const char* music;
    std::optional<int32_t> clothes;
};

class StageOnPathTest : public ::testing::TestWithParam<StageCase> {};

// Each action leaves on the stage what playback puts there, read the way playback reads it: names
// without their spaces, the pan of the panorama's last position, nothing from a parameter it skips.
TEST_P(StageOnPathTest, TheActionsOnTheWayLeaveWhatPlaybackWouldShow) {
    const StageCase& expected = GetParam();
    Result<DialogueGraph> graph = parseGraphJson(path, "path.json");
    ASSERT_TRUE(graph.ok()) << graph.error();
    const std::optional<StageOnPath> stage = stageOnPathTo(*graph, expected.node);
    ASSERT_TRUE(stage.has_value());
    EXPECT_EQ(stage->background, expected.background);
    EXPECT_FLOAT_EQ(stage->pan, expected.pan);
    EXPECT_EQ(stage->music, expected.music);
    EXPECT_EQ(stage->clothes, expected.clothes);
}

INSTANTIATE_TEST_SUITE_P(Nodes, StageOnPathTest,
                         ::testing::Values(StageCase{0, "", 0, "", std::nullopt},
                                           StageCase{1, "room", 0.25f, "", std::nullopt},
                                           StageCase{2, "room", -0.5f, "", std::nullopt},
                                           StageCase{4, "room", -0.5f, "theme", 2},
                                           StageCase{6, "room", -0.5f, "theme", 2}));

TEST(StageOnPath, ANodeNoPathReachesHasNoStage) {
    Result<DialogueGraph> graph = parseGraphJson(path, "path.json");
    ASSERT_TRUE(graph.ok()) << graph.error();
    EXPECT_FALSE(stageOnPathTo(*graph, 40).has_value());
}

struct OpeningCase {
    const char* name;
    int32_t node;
    const char* shown;
    const char* expected;
};

class OpeningBackground : public ::testing::TestWithParam<OpeningCase> {};

// The background a story opens on is known from the graph alone, before the stage is built: the one
// the actions before the first line put up over what the stage showed, up to an action that lifts the
// black and shows the stage as it stands.
TEST_P(OpeningBackground, IsTheOneOnTheStageAtTheFirstLine) {
    Result<DialogueGraph> graph = parseGraphJson(path, "path.json");
    ASSERT_TRUE(graph.ok()) << graph.error();
    EXPECT_EQ(backgroundAtFirstLine(*graph, GetParam().node, GetParam().shown), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Starts, OpeningBackground,
    ::testing::Values(OpeningCase{"FromTheStartUpToThePanThatLiftsTheBlack", -1, "", "room"},
                      OpeningCase{"AResumeOnAnActionPutsUpItsBackground", 0, "lake", "room"},
                      OpeningCase{"ABackgroundPlaybackSkipsLeavesTheShownOne", 2, "lake", "lake"},
                      OpeningCase{"AResumeOnALineKeepsTheShownOne", 6, "lake", "lake"},
                      OpeningCase{"AResumePointNoLongerInTheGraphStartsOver", 40, "lake", "room"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace amorelle
