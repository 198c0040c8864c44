// The story's bubble with the longest line of the demo novels, and its choice list with their longest
// question and options, in both languages: every text keeps inside its bubble or pill and runs into no
// other text. Read from the draw list, not from pixels.
#include "StoryScene.h"

#include "platform/FileIO.h"
#include "platform/Text.h"
#include "story/DialogVariantsUI.h"
#include "support/LayoutFaults.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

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

// The demo novels' choices as the scripts write them: questions "? key: Russian | English", options
// "  - Russian | English {cost or change} -> node".
struct DemoChoices {
    std::string question[2];
    // The longest free options in each language, and the longest of those offered for crystals.
    std::vector<std::string> options[2];
    std::string paid[2];
};

std::string trimmedText(std::string text) {
    const size_t first = text.find_first_not_of(' ');
    const size_t last = text.find_last_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

DemoChoices longestDemoChoices() {
    DemoChoices found;
    std::vector<std::string> all[2];
    const auto novels = std::filesystem::path(AMORELLE_SOURCE_DIR) / "novels";
    for (const auto& entry : std::filesystem::recursive_directory_iterator(novels)) {
        if (entry.path().extension() != ".story") continue;
        std::istringstream rows(readWholeFile(entry.path()).value());
        for (std::string row; std::getline(rows, row);) {
            const size_t bar = row.find(" | ");
            if (bar == std::string::npos) continue;
            if (row.starts_with("? ")) {
                const size_t said = row.find(": ");
                if (said == std::string::npos || said > bar) continue;
                const std::string texts[2] = {row.substr(said + 2, bar - said - 2), row.substr(bar + 3)};
                for (int language = 0; language < 2; ++language)
                    if (texts[language].size() > found.question[language].size())
                        found.question[language] = texts[language];
            } else if (row.starts_with("  - ")) {
                std::string english = row.substr(bar + 3);
                const bool paid = english.find(" crystals}") != std::string::npos;
                english = english.substr(0, std::min(english.find(" {"), english.find(" ->")));
                const std::string texts[2] = {trimmedText(row.substr(4, bar - 4)), trimmedText(english)};
                for (int language = 0; language < 2; ++language) {
                    if (!paid) all[language].push_back(texts[language]);
                    if (paid && texts[language].size() > found.paid[language].size())
                        found.paid[language] = texts[language];
                }
            }
        }
    }
    for (int language = 0; language < 2; ++language) {
        std::sort(all[language].begin(), all[language].end(),
                  [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
        all[language].resize(std::min<size_t>(3, all[language].size()));
        found.options[language] = all[language];
    }
    return found;
}

class StoryLayoutTest : public ::testing::TestWithParam<int> {
protected:
    void TearDown() override { Localization::installed.reset(); }
};

// The longest question over the longest options, one of them dimmed, and the longest paid option with
// its price: every text keeps inside its pill or bubble.
TEST_P(StoryLayoutTest, TheLongestChoiceKeepsEveryTextInItsPlace) {
    StoryScene scene;
    Localization::instance().setSelectedIndex(GetParam());
    const DemoChoices demo = longestDemoChoices();
    ASSERT_EQ(demo.options[0].size(), 3u);
    ASSERT_FALSE(demo.paid[0].empty());
    std::string table = "q\t" + demo.question[0] + "\t" + demo.question[1] + "\n";
    DialogueCaseInfo choice("answer", "q", 1);
    choice.payVariants = true;
    choice.caseVariants.clear();
    choice.outNodesids.clear();
    for (size_t i = 0; i <= demo.options[0].size(); ++i) {
        const bool paid = i == demo.options[0].size();
        const std::string key = "o" + std::to_string(i);
        table += key + "\t" + (paid ? demo.paid[0] : demo.options[0][i]) + "\t" +
                 (paid ? demo.paid[1] : demo.options[1][i]) + "\n";
        DialogueCaseVariant option;
        option.text = key;
        option.isPaid = paid;
        option.price = paid ? 30 : 0;
        // The second is dimmed: its condition does not hold.
        option.isCondition = i == 1;
        option.condParName = "trust";
        option.condition.cond = ConditionEnum::larger;
        choice.caseVariants.push_back(option);
        choice.outNodesids.push_back(-1);
    }
    DialogueGraph graph;
    graph.startIndex = 1;
    graph.caseNodes.push_back(choice);
    scene.useEpisode(graph, table);
    scene.social->fakeContent();
    scene.open();
    scene.engine.runFor(1);
    const DialogVariantsUI& list = *scene.bubble().dialogVariantsUI;
    ASSERT_TRUE(list.gameObject().activeInHierarchy());
    ASSERT_EQ(list.needpay, 3);
    ASSERT_EQ(list.texts[0]->text(), demo.options[GetParam()][0]);
    EXPECT_EQ(layoutFaults(scene.engine), std::vector<std::string>{});
}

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
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, StoryLayoutTest, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param == 0 ? "Russian" : "English"; });

} // namespace
} // namespace amorelle::testing
