// The story's bubble with the longest line of the demo novels, in both languages: the line keeps inside
// its bubble and runs into no other text. Read from the draw list, not from pixels.
#include "StoryScene.h"

#include "platform/FileIO.h"
#include "platform/Text.h"
#include "support/LayoutFaults.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

namespace amorelle::testing {
namespace {

// The longest spoken or thought line of the demo novels' episode scripts ("who: Russian | English"), in
// the language.
std::string longestDemoLine(size_t language) {
    std::string longest;
    const auto novels = std::filesystem::path(AMORELLE_SOURCE_DIR) / "novels";
    for (const auto& entry : std::filesystem::recursive_directory_iterator(novels)) {
        if (entry.path().extension() != ".story") continue;
        std::istringstream rows(readWholeFile(entry.path()).value());
        for (std::string row; std::getline(rows, row);) {
            const size_t said = row.find(": ");
            const size_t bar = row.find(" | ");
            if (row.starts_with("*") || said == std::string::npos || bar == std::string::npos || bar < said)
                continue;
            const std::string text =
                language == 0 ? row.substr(said + 2, bar - said - 2) : row.substr(bar + 3);
            if (text.size() > longest.size()) longest = text;
        }
    }
    return longest;
}

class StoryLayoutTest : public ::testing::TestWithParam<int> {};

TEST_P(StoryLayoutTest, TheLongestLineKeepsInsideItsBubble) {
    StoryScene scene;
    Localization::instance().setSelectedIndex(GetParam());
    const std::string ru = longestDemoLine(0), en = longestDemoLine(1);
    ASSERT_FALSE(ru.empty());
    DialogueGraph graph;
    graph.startIndex = 1;
    // Said by the other person, then thought by the heroine.
    graph.dialogNodes.push_back(lines(1, 2, {"long"}, 2));
    graph.dialogNodes.push_back(lines(2, 1, {"long"}, -1));
    scene.useEpisode(graph, "long\t" + ru + "\t" + en + "\n");
    scene.open();
    scene.engine.runFor(1);
    // The line is on screen, so the check reads it.
    ASSERT_EQ(scene.bubble().text->text(), GetParam() == 0 ? ru : en);
    ASSERT_GT(scene.bubble().text->drawnColor().a, 0.5f);
    EXPECT_EQ(layoutFaults(scene.engine), std::vector<std::string>{}) << "the first line";
    scene.tap();
    scene.settle();
    scene.engine.runFor(1);
    EXPECT_EQ(layoutFaults(scene.engine), std::vector<std::string>{}) << "the second line";
    Localization::instance().setSelectedIndex(0);
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, StoryLayoutTest, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param == 0 ? "Russian" : "English"; });

} // namespace
} // namespace amorelle::testing
