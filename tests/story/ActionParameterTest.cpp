#include "story/ActionParameter.h"

#include "ActionParameters.h"
#include "StoryScene.h"
#include "story/GraphJson.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace amorelle {
namespace {

struct ReadingCase {
    ActionType type;
    const char* parameter;
    bool plays;
    std::string name = {};
    std::vector<int32_t> whole = {};
    std::vector<float> numbers = {};
};

class Reading : public ::testing::TestWithParam<ReadingCase> {};

TEST_P(Reading, GivesTheArgumentsOrRefuses) {
    const ReadingCase& c = GetParam();
    const Result<ActionArguments> read = readActionParameter(c.type, c.parameter);
    ASSERT_EQ(read.ok(), c.plays) << "\"" << c.parameter << "\"" << (read ? "" : ": " + read.error());
    if (!read) return;
    EXPECT_EQ(read->name, c.name);
    EXPECT_EQ(read->whole, c.whole);
    EXPECT_EQ(read->numbers, c.numbers);
}

INSTANTIATE_TEST_SUITE_P(
    Grammar, Reading,
    ::testing::Values(
        // A name is read without the spaces around it, so a branch on "night" reads what was set.
        ReadingCase{ActionType::SetParamVal, "night ,1", true, "night", {1}},
        ReadingCase{ActionType::DeltaParamVal, " love , -2 ", true, "love", {-2}},
        ReadingCase{ActionType::SetParamVal, "night", false},
        ReadingCase{ActionType::SetParamVal, ",1", false},
        ReadingCase{ActionType::SetParamVal, "night,1,2", false},
        ReadingCase{ActionType::SetParamVal, "night,1.5", false},
        ReadingCase{ActionType::PanoramaTo, "1; -1; +0.4", true, "", {}, {1, -1, 0.4f}},
        ReadingCase{ActionType::PanoramaTo, "1,-1", true, "", {}, {1, -1}},
        ReadingCase{ActionType::PanoramaTo, "", true},
        ReadingCase{ActionType::PanoramaTo, "1;left;-1", false},
        ReadingCase{ActionType::PanoramaTo, "1;;-1", false},
        ReadingCase{ActionType::PanoramaTo, "+-1", false},
        ReadingCase{ActionType::PanoramaTo, "0,5;1", false},
        ReadingCase{ActionType::PanoramaTo, "nan", false},
        ReadingCase{ActionType::ChangeBG, "park, 0.5", true, "park", {}, {0.5f}},
        ReadingCase{ActionType::ChangeBG, "park.png", true, "park.png"},
        ReadingCase{ActionType::ChangeBG, "park,0,5", false},
        ReadingCase{ActionType::ChangeBG, " ,0.5", false},
        ReadingCase{ActionType::ChangeClothes_scene, "1, 2,3", true, "", {1, 2, 3}},
        ReadingCase{ActionType::ChangeClothes_scene, "", true},
        ReadingCase{ActionType::ChangeClothes_scene, "1,,3", false},
        ReadingCase{ActionType::StartClothes, "2", true, "", {2}},
        ReadingCase{ActionType::StartClothes, "two", false}, ReadingCase{ActionType::FadeInOut, "", true},
        ReadingCase{ActionType::FadeInOut, "0.5", true, "", {}, {0.5f}},
        ReadingCase{ActionType::FadeInOut, "-1", false},
        ReadingCase{ActionType::MakeSound, " door ", true, "door"},
        ReadingCase{ActionType::MakeSound, " ", false}, ReadingCase{ActionType::UseItem, "", false},
        ReadingCase{ActionType::ChangeBGMusic, "", true}, ReadingCase{ActionType::ShowAd, "anything", true},
        ReadingCase{static_cast<ActionType>(14), "", false}));

// Every action parameter the game meets: the fixtures', the demo novels', and the ones authors have
// tripped over.
std::vector<std::pair<ActionType, std::string>> knownParameters() {
    std::set<std::pair<int32_t, std::string>> seen{
        {static_cast<int32_t>(ActionType::PanoramaTo), "1; -1; +0.4"},
        {static_cast<int32_t>(ActionType::SetParamVal), "night ,1"},
        {static_cast<int32_t>(ActionType::ChangeBG), "park,0,5"},
        {static_cast<int32_t>(ActionType::UseItem), ""},
        {static_cast<int32_t>(ActionType::PanoramaTo), ""},
    };
    for (const char* root : {AMORELLE_FIXTURES_DIR, AMORELLE_SOURCE_DIR "/novels"}) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
            if (entry.path().extension() != ".json") continue;
            const Result<DialogueGraph> graph = loadGraphJson(entry.path());
            if (!graph) continue;
            for (const DialogueActionInfo& action : graph->actionNodes)
                seen.emplace(static_cast<int32_t>(action.actionType), action.StringParametr);
        }
    }
    std::vector<std::pair<ActionType, std::string>> all;
    for (const auto& [type, parameter] : seen) all.emplace_back(static_cast<ActionType>(type), parameter);
    return all;
}

// The content check and playback read every parameter alike: what one refuses the other skips.
TEST(ActionParameterAgreement, ContentCheckRefusesExactlyWhatPlaybackSkips) {
    const std::vector<std::pair<ActionType, std::string>> parameters = knownParameters();
    ASSERT_GT(parameters.size(), 20u) << "the fixtures and novels were not found";
    for (const auto& [type, parameter] : parameters) {
        SCOPED_TRACE("action " + std::to_string(static_cast<int32_t>(type)) + " \"" + parameter + "\"");
        const bool checkRefuses = tool::checkActionParameter(type, parameter).has_value();

        testing::StoryScene scene;
        DialogueGraph graph;
        graph.startIndex = 1;
        graph.actionNodes.push_back(testing::action(1, type, parameter, 2));
        graph.dialogNodes.push_back(testing::lines(2, -1, {"end"}, -1));
        scene.useEpisode(std::move(graph), "end\tКонец\tThe end\n");
        testing::LogCapture log;
        scene.open();
        const std::string skipped = "node 1: action parameter \"" + parameter + "\"";
        const bool playbackSkips = std::any_of(log.lines().begin(), log.lines().end(), [&](const auto& line) {
            return line.text.starts_with(skipped);
        });
        EXPECT_EQ(checkRefuses, playbackSkips);
    }
}

} // namespace
} // namespace amorelle
