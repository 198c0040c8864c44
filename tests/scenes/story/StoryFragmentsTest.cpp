/*
 * Plays small episode graphs, loaded from JSON fixtures, through the real story scene and checks
 * that none of them leaves the player stuck. The parameterised test runs a fragment once per
 * option index: play() taps and answers until the story ends and records what it met, then
 * expectEnding() inspects the same scene. The option counts from each run decide how many more
 * runs follow. A separate test stops at the first question and compares the buttons on screen with
 * the options that should be offered.
 */
#include "StoryScene.h"

#include "platform/Button.h"
#include "platform/Text.h"
#include "platform/Transform.h"
#include "story/CharacterControl.h"
#include "story/DialogVariantsUI.h"
#include "story/GraphJson.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace amorelle::testing {
namespace {

// Both endings set the controller's `ended`, so play() cannot tell them apart; expectEnding()
// does, by the end panel and the episode counter.
enum class Ending {
    // The episode is over: counted, and the end panel is up.
    Finished,
    // The content leads nowhere: back to the menu, nothing counted.
    BackToMenu,
};

// One fixture and what its playthroughs must come to. A null mustShow means that no particular
// line is looked for.
struct Fragment {
    const char* file;
    Ending ending;
    // A line that must be shown on every way through, in English.
    const char* mustShow = nullptr;
};

// What one way through a fragment met.
struct Playthrough {
    // Set when a question shows no button, when the scene takes no tap outside a question, or when
    // the steps run out before the story ends.
    bool stuck = false;
    std::vector<std::string> shown;
    // The number of options on screen at each question, in order.
    std::vector<size_t> optionCounts;
};

// The helpers take the scene from the caller, because it must outlive play() for its ending to be
// checked.
class StoryFragments : public ::testing::TestWithParam<Fragment> {
protected:
    // Plays the fragment on the virtual clock with taps, picking option `pick` (wrapped to the options
    // on screen) at every question. Every line must show its speaker standing on stage.
    static Playthrough play(size_t pick, StoryScene& scene) {
        Result<DialogueGraph> graph =
            loadGraphJson(std::string(AMORELLE_FIXTURES_DIR) + "/story/fragments/" + GetParam().file);
        // EXPECT and a return by hand, since ASSERT macros work only in functions that return
        // void.
        EXPECT_TRUE(graph.ok()) << graph.error();
        Playthrough run;
        if (!graph.ok()) return run;
        // An empty scene for the way back to the menu to load; expectEnding() looks for it, so
        // play() has to run first.
        scene.engine.scenes().registerScene("LoadEpisode", [](Scene&) {});
        scene.useEpisode(std::move(*graph), storyTexts);
        scene.open();
        NovelSceneController& story = *scene.controller;
        DialogVariantsUI& choices = *scene.bubble().dialogVariantsUI;
        // Each step is one answer or one tap. The bound turns a graph that runs in circles into a
        // stuck run instead of an endless test, so a fragment must end within 100 steps.
        for (int step = 0; step < 100 && !story.ended; ++step) {
            // Questions come first, because they are left through a button and not by a tap on the
            // scene.
            if (choices.gameObject().activeInHierarchy()) {
                std::vector<Button*> offered;
                for (GameObject* button : choices.buttons)
                    if (button->activeInHierarchy()) offered.push_back(button->getComponent<Button>());
                run.optionCounts.push_back(offered.size());
                // Also keeps the modulo below from dividing by zero.
                if (offered.empty()) {
                    run.stuck = true;
                    return run;
                }
                // Wrapping lets one pick serve questions of different sizes: pick 5 takes the last
                // of six options, and at a question with two it takes 5 % 2 = 1.
                offered[pick % offered.size()]->click();
                scene.settle();
                continue;
            }
            if (!story.CanITouchThis()) {
                run.stuck = true;
                return run;
            }
            run.shown.push_back(scene.shownLine());
            // The current node may be null or of another kind, and the cast is valid only once the
            // kind is known to be Line.
            const auto* line = story.currentINfo && story.currentINfo->kind() == NodeKind::Line
                                   ? static_cast<const DialogueInfo*>(story.currentINfo)
                                   : nullptr;
            // Person 1 stands on the left, 2 and above on the right; below 1 no figure is expected
            // on stage.
            if (line && line->personId >= 1) {
                const CharacterControl& speaker = line->personId >= 2 ? *story.RightChar : *story.LeftChar;
                EXPECT_TRUE(speaker.isShown()) << "\"" << scene.shownLine() << "\" is said off stage";
                // Being shown is not enough: the figure must also have reached its place, to
                // within 0.001 along x.
                EXPECT_NEAR(speaker.transform().localPosition().x, speaker.showPosition.x, 1e-3)
                    << "\"" << scene.shownLine() << "\" is said by a figure that is not in place";
            }
            scene.tap();
            scene.settle();
        }
        // The loop ends either because the story did or because the steps ran out; only the second
        // is stuck.
        run.stuck = !story.ended;
        return run;
    }

    static void expectEnding(StoryScene& scene) {
        const auto& open = scene.manager->sceneManager->addedScenes;
        const bool panel = std::find(open.begin(), open.end(), "EpisodeEnded") != open.end();
        // With no stored number the episode counts as 1, the same as when nothing was counted; a
        // finished one moves it to 2.
        const int counted = scene.manager->novelState().currentlastEpNum()
                                ? scene.manager->novelState().currentlastEpNum()->data()
                                : 1;
        if (GetParam().ending == Ending::Finished) {
            EXPECT_TRUE(panel) << "the end panel is up";
            EXPECT_EQ(counted, 2) << "the episode is counted";
        } else {
            EXPECT_FALSE(panel);
            EXPECT_EQ(counted, 1) << "a story that stopped short is not counted";
            // The menu is not expected at once, so the clock runs on before the check.
            scene.engine.runFor(2);
            EXPECT_TRUE(scene.engine.scenes().isLoaded("LoadEpisode"));
        }
    }
};

TEST_P(StoryFragments, EveryWayThroughPlaysToItsEnd) {
    // Starts at one way and grows inside the loop to the largest number of options met at any
    // question: a question with six raises it to 6, giving picks 0 to 5. The same pick is used
    // throughout a run, so mixed combinations of answers are not tried.
    size_t ways = 1;
    for (size_t pick = 0; pick < ways; ++pick) {
        SCOPED_TRACE("option " + std::to_string(pick) + " at every question");
        // A new scene for each way, so that progress and the episode counter start afresh.
        StoryScene scene;
        const Playthrough run = play(pick, scene);
        ASSERT_FALSE(run.stuck) << "the story stopped taking taps after \""
                                << (run.shown.empty() ? "" : run.shown.back()) << "\"";
        expectEnding(scene);
        if (GetParam().mustShow) {
            EXPECT_NE(std::find(run.shown.begin(), run.shown.end(), GetParam().mustShow), run.shown.end());
        }
        for (size_t count : run.optionCounts) ways = std::max(ways, count);
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, StoryFragments,
                         ::testing::Values(Fragment{"speaker_hidden_between_lines.json", Ending::Finished},
                                           Fragment{"many_options.json", Ending::Finished},
                                           Fragment{"choice_without_options.json", Ending::Finished, "A one"},
                                           Fragment{"dead_option.json", Ending::Finished},
                                           Fragment{"missing_start.json", Ending::Finished, "A zero"},
                                           Fragment{"out_to_no_node.json", Ending::BackToMenu, "A one"},
                                           Fragment{"unknown_action_and_emotion.json", Ending::Finished,
                                                    "A two"}),
                         [](const auto& info) {
                             // Test names may hold only letters and digits here, so the extension
                             // and the underscores go: "dead_option.json" becomes "deadoption".
                             // Two files must not shrink to the same name.
                             std::string name = info.param.file;
                             name = name.substr(0, name.find('.'));
                             name.erase(std::remove(name.begin(), name.end(), '_'), name.end());
                             return name;
                         });

// The options on screen are the ones that lead somewhere, each on its own button.
TEST(StoryFragmentOptions, EveryOptionOfALongListHasItsOwnButtonAndADeadOneIsNotOffered) {
    struct Case {
        const char* file;
        size_t offered;
        const char* absent;
    };
    for (const Case& c : {Case{"many_options.json", 6, ""}, Case{"dead_option.json", 2, "Right"}}) {
        SCOPED_TRACE(c.file);
        StoryScene scene;
        Result<DialogueGraph> graph =
            loadGraphJson(std::string(AMORELLE_FIXTURES_DIR) + "/story/fragments/" + c.file);
        ASSERT_TRUE(graph.ok()) << graph.error();
        scene.useEpisode(std::move(*graph), storyTexts);
        scene.open();
        // One tap has to lead to the question, so both fixtures need a single line before it.
        scene.tap();
        scene.settle();
        scene.engine.runFor(1);
        DialogVariantsUI& choices = *scene.bubble().dialogVariantsUI;
        ASSERT_TRUE(choices.gameObject().activeInHierarchy());
        std::vector<std::string> labels;
        // The last button is left out because it belongs to the paid option, checked separately
        // below. Button i and text i are a pair, so a label counts only while its button is
        // visible.
        for (size_t i = 0; i + 1 < choices.buttons.size(); ++i)
            if (choices.buttons[i]->activeInHierarchy()) labels.push_back(choices.texts[i]->text());
        EXPECT_EQ(labels.size(), c.offered);
        EXPECT_FALSE(choices.buttons.back()->activeInHierarchy()) << "no paid option is offered";
        EXPECT_EQ(std::find(labels.begin(), labels.end(), c.absent), labels.end())
            << "the option that leads to no node is on screen";
    }
}

} // namespace
} // namespace amorelle::testing
