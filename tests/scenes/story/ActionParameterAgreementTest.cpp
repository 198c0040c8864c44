/*
 * Holds two readers of action parameters to the same verdict: the content check, called directly,
 * and playback, watched through its log. The parameters come from a short list written here and
 * from each graph that loads under the fixtures and novels folders. For each one a two-node story
 * is opened, and the test fails whether it is the check or the playback that is the stricter.
 */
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

// Every action parameter the game meets: the fixtures', the demo novels', and the ones authors have
// tripped over.
std::vector<std::pair<ActionType, std::string>> knownParameters() {
    // A set, so a parameter used by many nodes is played once; the type is part of the key because
    // the same text can be right for one action and wrong for another.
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
            // Other JSON files may lie in these folders; whatever does not load as a graph is
            // passed over.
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
    // The list above gives only five, so a wrong path would otherwise leave the test passing on
    // almost nothing.
    ASSERT_GT(parameters.size(), 20u) << "the fixtures and novels were not found";
    for (const auto& [type, parameter] : parameters) {
        SCOPED_TRACE("action " + std::to_string(static_cast<int32_t>(type)) + " \"" + parameter + "\"");
        const bool checkRefuses = tool::checkActionParameter(type, parameter).has_value();

        testing::StoryScene scene;
        DialogueGraph graph;
        // The action is the start node, so opening the scene is enough to run it; the line after
        // it gives the story somewhere to go.
        graph.startIndex = 1;
        graph.actionNodes.push_back(testing::action(1, type, parameter, 2));
        graph.dialogNodes.push_back(testing::lines(2, -1, {"end"}, -1));
        scene.useEpisode(std::move(graph), "end\tКонец\tThe end\n");
        // The capture has to be in place before the scene opens, since the refusal is logged
        // during the opening.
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
