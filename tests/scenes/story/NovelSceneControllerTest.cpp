/*
 * Plays small story graphs in the real scene and checks what the player sees, what the progress
 * record keeps and what is asked of the sound, the server and other scenes. Most tests build a
 * graph of line, action, choice or branch nodes, give it to the scene with useEpisode, set the
 * record if the story is to be resumed, and only then open it. After that, tap hands over one tap,
 * and settle waits until fades and movements are over. Checks made between the two look at the
 * story in mid-change.
 */
#include "flow/AlertManager.h"
#include "server/wire/WireEndpoints.h"
#include "StoryScene.h"

#include "platform/Image.h"
#include "platform/Input.h"
#include "platform/Localization.h"
#include "platform/SpriteRenderer.h"
#include "platform/Text.h"
#include "platform/WorkerPool.h"
#include "story/AudioManager.h"
#include "story/BG_Mover.h"
#include "story/CharacterControl.h"
#include "story/DialogVariantsUI.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>

namespace amorelle::testing {
namespace {

class NovelSceneControllerTest : public StorySceneTest {};

TEST_F(NovelSceneControllerTest, ThreeLineNodeShowsEachLineThenMovesOn) {
    scene.useEpisode(threeLinesThenOne(), storyTexts);
    scene.open();
    EXPECT_EQ(scene.shownLine(), "A zero");
    // The record keeps a node only once the story moves to it, so at the start it still holds -1,
    // while the line counter is already 0.
    EXPECT_EQ(scene.progress().getLastNodeIndex(), -1) << "the start node is not a move";
    EXPECT_EQ(scene.progress().getLastNodeCounter(), 0);
    tapAndSettle();
    EXPECT_EQ(scene.shownLine(), "A one");
    EXPECT_EQ(scene.progress().getLastNodeCounter(), 1);
    tapAndSettle();
    EXPECT_EQ(scene.shownLine(), "A two");
    // The third tap finds no line left in node 1, so the story goes to node 2 and the counter
    // starts again from 0.
    tapAndSettle();
    EXPECT_EQ(scene.shownLine(), "B zero");
    EXPECT_EQ(scene.progress().getLastNodeIndex(), 2);
    EXPECT_EQ(scene.progress().getLastNodeCounter(), 0);
    EXPECT_EQ(scene.bubble().bubleImage->sprite->name(), "talk_center");
}

TEST_F(NovelSceneControllerTest, ResumingInsideALineShowsThatLineAgainAfterTheStageIsBuilt) {
    scene.useEpisode(threeLinesThenOne(), storyTexts);
    // The record is filled before the scene opens, because opening is when it is read. Node 1 with
    // counter 1 means the second line, so the story must come back on "A one" and not on "A zero".
    scene.progress().updateLastNodeIndex(1);
    scene.progress().updateLastNode_count(1);
    scene.progress().updateLastBackground("cafe");
    scene.progress().updateLastBGPosition(0.5f);
    scene.progress().updateLastBGMusic("theme");
    ASSERT_TRUE(scene.screenFade().Faded());
    scene.open();
    EXPECT_FALSE(scene.screenFade().Faded()) << "the fade cleared";
    EXPECT_EQ(scene.shownLine(), "A one");
    EXPECT_EQ(scene.controller->currentIndexInfo, 2);
    // The rebuild recorded the stage again from the record.
    EXPECT_EQ(scene.progress().getLastBG(), "cafe");
    EXPECT_FLOAT_EQ(scene.progress().getLastBGposition(), 0.5f);
    EXPECT_EQ(scene.progress().getLastBGMusic(), "theme");
}

// The story's opening: the first line comes in with the stage while it fades in, not half a second
// after; an action that works the stage (a panorama) still waits until the stage is all there.
struct OpeningCase {
    const char* name;
    bool backgroundFirst;
};

// Runs the same opening twice, once with the line as the start node and once with a background
// change before it, since the action must not hold the line back.
class StoryOpening : public NovelSceneControllerTest, public ::testing::WithParamInterface<OpeningCase> {};

TEST_P(StoryOpening, TheFirstLineShowsWhileTheStageFadesIn) {
    DialogueGraph graph;
    graph.startIndex = 1;
    if (GetParam().backgroundFirst)
        graph.actionNodes.push_back(action(1, ActionType::ChangeBG, "cafe,0.5", 2));
    // The first argument is the node's id and the last the id of the node that follows, where -1
    // ends the story. The line becomes node 2 when the background change has taken id 1.
    graph.dialogNodes.push_back(lines(GetParam().backgroundFirst ? 2 : 1, 1, {"a0", "a1"}, -1));
    scene.useEpisode(graph, storyTexts);
    // A tenth of a second into the half-second fade.
    scene.openFor(6);
    // A fatal check that fails inside a helper returns only from the helper, so the test has to
    // ask and stop by itself.
    if (HasFatalFailure()) return;
    EXPECT_TRUE(scene.screenFade().Faded()) << "still fading in";
    EXPECT_EQ(scene.shownLine(), "A zero");
    if (GetParam().backgroundFirst) {
        EXPECT_EQ(scene.progress().getLastBG(), "cafe");
    }
    // Faded() stays true until the stage is clear, and the tap is dropped for as long, so the line
    // must still be the first one.
    scene.tap();
    EXPECT_EQ(scene.shownLine(), "A zero") << "taps wait for the fade as always";
    scene.settle();
    EXPECT_FALSE(scene.screenFade().Faded());
}

INSTANTIATE_TEST_SUITE_P(Openings, StoryOpening,
                         ::testing::Values(OpeningCase{"OnALine", false}, OpeningCase{"OnABackground", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NovelSceneControllerTest, APanoramaAfterTheOpeningBackgroundWaitsForTheStage) {
    DialogueGraph graph;
    graph.startIndex = 1;
    graph.actionNodes.push_back(action(1, ActionType::ChangeBG, "cafe", 2));
    // The action asks for a pan, which would be lost on a player who cannot see the stage yet;
    // that is why it must wait where a line does not.
    graph.actionNodes.push_back(action(2, ActionType::PanoramaTo, "1; -1; +0.4", 3));
    graph.dialogNodes.push_back(lines(3, 1, {"a0"}, -1));
    scene.useEpisode(graph, storyTexts);
    scene.openFor(6);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(scene.screenFade().Faded());
    EXPECT_FALSE(scene.controller->bgMover->isLocked()) << "no pan while the stage fades in";
    // Waits for the fade itself, at most two seconds, and not for the scene to settle: settling
    // would let the pan end, and the lock could no longer be seen.
    scene.engine.runUntil([&] { return !scene.screenFade().Faded(); }, 2);
    scene.engine.runFrames(2);
    EXPECT_TRUE(scene.controller->bgMover->isLocked()) << "the pan runs once the stage is in";
    scene.settle();
    EXPECT_EQ(scene.shownLine(), "A zero");
}

TEST_F(NovelSceneControllerTest, ResumingAtTheClothesChangeAfterTheEditorSkipsIt) {
    DialogueGraph graph;
    graph.startIndex = 1;
    graph.actionNodes.push_back(action(1, ActionType::ChangeClothes_scene, "2,3", 2));
    graph.dialogNodes.push_back(lines(2, 1, {"b0"}, -1));
    scene.useEpisode(graph, storyTexts);
    scene.progress().updateLastNodeIndex(1);
    // Marks the editor's work as done, as it is when the player comes back from it. The resumed
    // node is the clothes change itself, which would otherwise open the editor once more.
    scene.manager->editorFlags.finished();
    scene.open();
    EXPECT_EQ(scene.shownLine(), "B zero");
    EXPECT_EQ(scene.progress().getLastNodeIndex(), 2);
    EXPECT_FALSE(scene.engine.scenes().isLoading("SkinEditorScene"));
}

TEST_F(NovelSceneControllerTest, ClothesChangeOpensTheEditorWithTheOfferedClothes) {
    DialogueGraph graph;
    graph.startIndex = 1;
    graph.dialogNodes.push_back(lines(1, 1, {"a0"}, 2));
    graph.actionNodes.push_back(action(2, ActionType::ChangeClothes_scene, "2,3", 3));
    graph.dialogNodes.push_back(lines(3, 1, {"b0"}, -1));
    scene.useEpisode(graph, storyTexts);
    // Starts from the finished state, so that finding it false later shows that the action has
    // reset it.
    scene.manager->editorFlags.finished();
    scene.open();
    // An empty scene under the editor's name is enough: the test asks whether it gets loaded, not
    // what it shows.
    scene.engine.scenes().registerScene("SkinEditorScene", [](Scene&) {});
    scene.tap();
    // The parameter "2,3" is kept in two forms: split into numbers for the editor, and as written
    // in the progress record for a later visit to the wardrobe.
    EXPECT_EQ(scene.manager->editorFlags.availableClothes(), (std::vector<int32_t>{2, 3}));
    EXPECT_FALSE(scene.manager->editorFlags.SkinEditorCpmpleted());
    EXPECT_EQ(scene.progress().getLastClothes(), "2,3");
    EXPECT_TRUE(scene.screenFade().Faded()) << "the switch goes through the fade";
    // The load waits for the fade to black, which takes half a second, so one second covers both.
    scene.engine.runFor(1);
    EXPECT_TRUE(scene.engine.scenes().isLoaded("SkinEditorScene"));
}

// The wardrobe of the top bar, after the story put her in something of its own since its last clothes
// change (a raincoat for the rain): the editor offers it too and opens on it.
struct WardrobeCase {
    // The clothes recorded by the last change, what she has on now, and the list the editor must
    // get; wearing is -1 where the record is to say nothing about her clothes.
    const char* lastClothes;
    int32_t wearing;
    std::vector<int32_t> offered;
};
class Wardrobe : public NovelSceneControllerTest, public ::testing::WithParamInterface<WardrobeCase> {};

TEST_P(Wardrobe, OffersWhatSheWearsNowBesideTheLastClothesChange) {
    const WardrobeCase& c = GetParam();
    scene.useEpisode(threeLinesThenOne(), storyTexts);
    scene.progress().updateLastClothes(c.lastClothes);
    if (c.wearing >= 0) scene.progress().setValueForKey("clothesNum", c.wearing);
    scene.open();
    scene.engine.scenes().registerScene("SkinEditorScene", [](Scene&) {});
    // Button 4 of the top bar opens the wardrobe.
    scene.controller->topMenuButtonTaped(4);
    EXPECT_EQ(scene.manager->editorFlags.availableClothes(), c.offered);
    EXPECT_EQ(scene.progress().getLastClothes(), c.lastClothes) << "the story's own list stays as it was";
}

// With 4 on, which is not in the list, it is added at the end; with 2 on, which is there already,
// nothing is doubled; with nothing recorded the list stays as it is.
INSTANTIATE_TEST_SUITE_P(Worn, Wardrobe,
                         ::testing::Values(WardrobeCase{"0,1,2,3", 4, {0, 1, 2, 3, 4}},
                                           WardrobeCase{"0,1,2,3", 2, {0, 1, 2, 3}},
                                           WardrobeCase{"0,1,2,3", -1, {0, 1, 2, 3}}));

TEST_F(NovelSceneControllerTest, MusicChangedWhileBlackSurvivesTheRebuild) {
    DialogueGraph graph;
    graph.startIndex = 1;
    graph.actionNodes.push_back(action(1, ActionType::ChangeBGMusic, "storm", 2));
    graph.dialogNodes.push_back(lines(2, 1, {"a0"}, -1));
    scene.useEpisode(graph, storyTexts);
    // The record starts with other music than the action asks for. If the rebuild of the stage
    // took the old record over the action's change, "calm" would come back.
    scene.progress().updateLastBGMusic("calm");
    scene.open();
    EXPECT_EQ(scene.shownLine(), "A zero");
    EXPECT_EQ(scene.progress().getLastBGMusic(), "storm");
    // The flag marks a music change made under black; left set, it would still be there for a
    // later rebuild.
    EXPECT_FALSE(scene.controller->cMusic) << "used up by the rebuild";
}

// What the story asks of the sound, in order.
class HeardSound final : public StorySound {
public:
    void playEpisodeMusic() override { asked.emplace_back("episode music"); }
    void masterVolumeAnimate(bool toLow) override { asked.emplace_back(toLow ? "down" : "up"); }
    void playBGMusic(std::string_view name) override { asked.push_back("music " + std::string(name)); }
    void playSoundWithName(std::string_view name) override { asked.push_back("effect " + std::string(name)); }
    std::vector<std::string> asked;
};

TEST_F(NovelSceneControllerTest, EffectsAndMusicOfTheEpisodeAreAskedOfItsSound) {
    DialogueGraph graph;
    graph.startIndex = 1;
    graph.dialogNodes.push_back(lines(1, 2, {"a0"}, 2));
    graph.actionNodes.push_back(action(2, ActionType::MakeSound, "Door", 3));
    graph.actionNodes.push_back(action(3, ActionType::ChangeBGMusic, "storm", 4));
    graph.dialogNodes.push_back(lines(4, 2, {"b0"}, -1));
    scene.useEpisode(graph, storyTexts);
    scene.open();
    ASSERT_EQ(scene.shownLine(), "A zero");
    ASSERT_EQ(scene.controller->services.sound, scene.services->getComponent<AudioManager>())
        << "the game hands the story the run's audio manager";
    HeardSound sound;
    // Swapped in after the opening, so the list holds only what the tap sets off, and the
    // comparison below can be exact.
    scene.controller->services.sound = &sound;
    tapAndSettle();
    EXPECT_EQ(scene.shownLine(), "B zero");
    EXPECT_EQ(sound.asked, (std::vector<std::string>{"effect Door", "music storm"}));
    EXPECT_EQ(scene.progress().getLastBGMusic(), "storm");
}

TEST_F(NovelSceneControllerTest, BackgroundChangeWhileBlackOnlyRecordsAndRebuilds) {
    DialogueGraph graph;
    graph.startIndex = 1;
    // The parameter is a background's name and, after the comma, the position to show it at.
    graph.actionNodes.push_back(action(1, ActionType::ChangeBG, "cafe,-0.5", 2));
    graph.dialogNodes.push_back(lines(2, 1, {"a0"}, -1));
    scene.useEpisode(graph, storyTexts);
    // The screen is black when the story opens, so the action needs no fade of its own: it
    // replaces "street" in the record, and the stage is then built from there.
    scene.progress().updateLastBackground("street");
    scene.open();
    EXPECT_EQ(scene.shownLine(), "A zero");
    EXPECT_EQ(scene.progress().getLastBG(), "cafe");
    EXPECT_FLOAT_EQ(scene.progress().getLastBGposition(), -0.5f);
}

TEST_F(NovelSceneControllerTest, BackgroundChangeWhileClearFadesOutAndIn) {
    DialogueGraph graph;
    graph.startIndex = 1;
    graph.dialogNodes.push_back(lines(1, 1, {"a0"}, 2));
    graph.actionNodes.push_back(action(2, ActionType::ChangeBG, "street", 3));
    graph.dialogNodes.push_back(lines(3, 2, {"b0"}, -1));
    scene.useEpisode(graph, storyTexts);
    scene.progress().updateLastBackground("cafe");
    // A position other than 0, so that the 0 expected at the end can only come from the change.
    scene.progress().updateLastBGPosition(0.7f);
    scene.open();
    scene.tap();
    // Faded() is true from the start of the way to black. At this moment the old background is
    // still visible, and so the record must still name it.
    EXPECT_TRUE(scene.screenFade().Faded()) << "fading to black";
    EXPECT_EQ(scene.progress().getLastBG(), "cafe") << "not before the screen is black";
    scene.settle();
    EXPECT_FALSE(scene.screenFade().Faded());
    EXPECT_EQ(scene.progress().getLastBG(), "street");
    EXPECT_FLOAT_EQ(scene.progress().getLastBGposition(), 0) << "no position given";
    EXPECT_EQ(scene.shownLine(), "B zero");
}

TEST_F(NovelSceneControllerTest, TapsWhileAnythingMovesAreIgnored) {
    scene.useEpisode(threeLinesThenOne(), storyTexts);
    scene.open();
    // A reason for the story to be busy and the call that brings it about.
    struct Busy {
        const char* what;
        std::function<void()> start;
    };
    const Busy cases[] = {
        {"bubble moving", [&] { scene.bubble().showTextFrom(Direction::Right); }},
        {"presenter sliding", [&] { scene.controller->RightChar->showHidePerson(false); }},
        {"background panning",
         [&] {
             scene.controller->bgMover->doMove({1, 0}, [](bool) {});
         }},
        {"fade running",
         [&] { scene.screenFade().MakeAllBlack(true, [&] { scene.screenFade().MakeAllBlack(false, {}); }); }},
        {"fade pause", [&] { scene.controller->onPause = true; }},
    };
    for (const Busy& busy : cases) {
        SCOPED_TRACE(busy.what);
        // The line index tells whether the tap got through: an accepted tap would move it on.
        const int index = scene.controller->currentIndexInfo;
        busy.start();
        EXPECT_FALSE(scene.controller->CanITouchThis());
        scene.tap();
        EXPECT_EQ(scene.controller->currentIndexInfo, index);
        // The pause was set by hand and no running fade will clear it, so it is cleared here
        // before settling.
        scene.controller->onPause = false;
        scene.settle();
        // Each case must end idle; otherwise the next would be refused for this one's reason and
        // not its own.
        ASSERT_TRUE(scene.controller->CanITouchThis());
    }
}

TEST_F(NovelSceneControllerTest, FadePauseHoldsBlackThenGoesOn) {
    DialogueGraph graph;
    graph.startIndex = 1;
    graph.dialogNodes.push_back(lines(1, 1, {"a0"}, 2));
    graph.actionNodes.push_back(action(2, ActionType::FadeInOut, "1.5", 3));
    graph.dialogNodes.push_back(lines(3, 1, {"b0"}, -1));
    scene.useEpisode(graph, storyTexts);
    scene.open();
    scene.tap();
    EXPECT_TRUE(scene.controller->onPause);
    // The pause ends after 0.5 + 1.5 = 2 seconds, so at 1.8 it must still hold.
    scene.engine.runFor(1.8);
    EXPECT_TRUE(scene.controller->onPause) << "0.5 s to black and 1.5 s held";
    scene.settle();
    EXPECT_FALSE(scene.controller->onPause);
    EXPECT_EQ(scene.shownLine(), "B zero");
}

// A choice stored under the key "road", with a free option at index 0 and a paid one at index 1
// that costs 10 and raises "love" by 2. Both lead to the same node, so the story's path does not
// depend on the pick. Tests that want no payment turn payVariants off on their copy.
DialogueCaseInfo paidChoice(int32_t id, int32_t again) {
    DialogueCaseInfo choice("road", "q", id);
    choice.payVariants = true;
    DialogueCaseVariant free;
    free.text = "left";
    DialogueCaseVariant paid;
    paid.text = "right";
    paid.isPaid = true;
    paid.price = 10;
    paid.isReaction = true;
    paid.reactParName = "love";
    paid.reactParDelta = 2;
    choice.caseVariants = {free, paid};
    choice.outNodesids = {again, again};
    return choice;
}

// The language changed in the settings over the story: the line, then the question and its options
// (the paid one too) read in the new language where they stand.
TEST_F(NovelSceneControllerTest, WhatIsOnScreenFollowsALanguageChange) {
    DialogueGraph graph;
    graph.startIndex = 1;
    graph.dialogNodes.push_back(lines(1, 1, {"a0"}, 2));
    graph.caseNodes.push_back(paidChoice(2, 3));
    graph.dialogNodes.push_back(lines(3, 1, {"b0"}, -1));
    scene.useEpisode(graph, storyTexts);
    scene.social->fakeContent();
    // Index 1 is English and 0 Russian. The language is set before opening, so the first line has
    // a known text to change from.
    Localization::instance().setSelectedIndex(1);
    scene.open();
    EXPECT_EQ(scene.bubble().text->text(), "A zero");
    Localization::instance().setSelectedIndex(0);
    // The texts follow the new language at the next frame, with no tap and no reopening.
    scene.engine.runFrame();
    EXPECT_EQ(scene.bubble().text->text(), "А ноль");

    tapAndSettle();
    const DialogVariantsUI& list = *scene.bubble().dialogVariantsUI;
    ASSERT_TRUE(list.gameObject().activeInHierarchy());
    // The paid option has to be on the paid button here, because its text is read from that
    // button's place, the last but one.
    ASSERT_EQ(list.needpay, 1);
    EXPECT_EQ(scene.bubble().text->text(), "Куда?");
    EXPECT_EQ(list.texts[0]->text(), "Налево");
    EXPECT_EQ(list.texts[list.texts.size() - 2]->text(), "Направо");
    Localization::instance().setSelectedIndex(1);
    scene.engine.runFrame();
    EXPECT_EQ(scene.bubble().text->text(), "Where to?");
    EXPECT_EQ(list.texts[0]->text(), "Left");
    EXPECT_EQ(list.texts[list.texts.size() - 2]->text(), "Right");
    EXPECT_TRUE(list.gameObject().activeInHierarchy()) << "the choice stays open";
}

TEST_F(NovelSceneControllerTest, ChoicePaidOnceIsFreeTheNextTime) {
    DialogueGraph graph;
    graph.startIndex = 1;
    // Both choices carry the key "road", and it is by this key that the purchase is remembered.
    graph.caseNodes.push_back(paidChoice(1, 2));
    graph.caseNodes.push_back(paidChoice(2, 3));
    graph.dialogNodes.push_back(lines(3, 1, {"b0"}, -1));
    scene.useEpisode(graph, storyTexts);
    scene.social->fakeContent();
    scene.open();
    scene.social->setCoinsCount(25);
    int coinEvents = 0;
    // Connected after the crystals are set to 25, so only the purchase is counted.
    auto counted = scene.social->CoinsUpdated.connect([&] { ++coinEvents; });
    DialogVariantsUI& list = *scene.bubble().dialogVariantsUI;
    ASSERT_TRUE(list.gameObject().activeSelf());
    EXPECT_EQ(scene.shownLine(), "Where to?");
    EXPECT_EQ(scene.bubble().bubleImage->sprite->name(), "think");
    EXPECT_EQ(list.needpay, 1);
    // The paid button: the price of 10 is taken from 25 at once, the server is told of the
    // unlocking, and the option's index 1 is stored under the key.
    list.variantSelected(-1);
    EXPECT_EQ(scene.social->coinsCount(), 15);
    EXPECT_EQ(coinEvents, 1);
    EXPECT_TRUE(std::any_of(scene.http.urls.begin(), scene.http.urls.end(), [](const std::string& url) {
        return url.ends_with(wire::fileOf(wire::Endpoint::unlockContent));
    }));
    EXPECT_EQ(scene.progress().getValueForKey("road"), 1);

    scene.settle();
    ASSERT_EQ(scene.progress().getLastNodeIndex(), 2);
    ASSERT_TRUE(list.gameObject().activeSelf());
    // With the key unlocked the same option is offered free, on its own button 1, and is picked by
    // its own index and no longer by -1.
    EXPECT_EQ(list.needpay, -1) << "the same key is unlocked now";
    EXPECT_TRUE(list.buttons[1]->activeSelf());
    list.variantSelected(1);
    EXPECT_EQ(scene.social->coinsCount(), 15) << "nothing charged the second time";
}

TEST_F(NovelSceneControllerTest, ReactionShowsTheDeltaAndAnAddActionTheNewValue) {
    DialogueGraph graph;
    graph.startIndex = 1;
    DialogueCaseInfo choice = paidChoice(1, 2);
    // With payment off, the option marked paid is offered like the others and can be picked by its
    // index, without crystals.
    choice.payVariants = false;
    graph.caseNodes.push_back(choice);
    graph.actionNodes.push_back(action(2, ActionType::DeltaParamVal, "love,3", 3));
    graph.dialogNodes.push_back(lines(3, 1, {"b0"}, -1));
    scene.useEpisode(graph, storyTexts);
    scene.open();
    // Set after the opening and before the pick: the story is waiting at the choice, so nothing
    // has touched the value yet.
    scene.progress().setValueForKey("love", 4);
    DialogVariantsUI& list = *scene.bubble().dialogVariantsUI;
    ASSERT_EQ(list.needpay, -1);
    std::vector<std::string> shown;
    // The pick carries the story on through the action within the same call. "love" goes from 4 to
    // 6 by the reaction and to 9 by the action, whose text replaces the reaction's "+2".
    list.variantSelected(1);
    EXPECT_EQ(scene.progress().getValueForKey("love"), 9) << "4, the reaction's 2 and the action's 3";
    EXPECT_EQ(scene.bubble().reactionText->text(), "Love +9") << "the action shows the new value";
}

TEST_F(NovelSceneControllerTest, ReactionAloneShowsItsDelta) {
    DialogueGraph graph;
    graph.startIndex = 1;
    DialogueCaseInfo choice = paidChoice(1, 2);
    choice.payVariants = false;
    graph.caseNodes.push_back(choice);
    graph.dialogNodes.push_back(lines(2, 1, {"b0"}, -1));
    scene.useEpisode(graph, storyTexts);
    scene.open();
    scene.progress().setValueForKey("love", 4);
    scene.bubble().dialogVariantsUI->variantSelected(1);
    EXPECT_EQ(scene.progress().getValueForKey("love"), 6);
    // With no action behind the choice the reaction's text stays: the change of 2, not the new
    // value of 6.
    EXPECT_EQ(scene.bubble().reactionText->text(), "Love +2");
}

TEST_F(NovelSceneControllerTest, AfterTheLastNodeTheEndPanelOpensAndTapsDoNothing) {
    DialogueGraph graph;
    graph.startIndex = 1;
    graph.dialogNodes.push_back(lines(1, 1, {"a0"}, -1));
    scene.useEpisode(graph, storyTexts);
    scene.progress().updateLastBackground("cafe");
    scene.open();
    // The only line leads to -1, so this tap finds no next node and ends the episode.
    scene.tap();
    EXPECT_TRUE(scene.controller->ended);
    const auto& open = scene.manager->sceneManager->addedScenes;
    EXPECT_NE(std::find(open.begin(), open.end(), "EpisodeEnded"), open.end());
    EXPECT_EQ(scene.manager->novelState().currentlastEpNum()->data(), 2) << "the episode is counted";
    EXPECT_EQ(scene.progress().getLastBG(), "") << "the resume point is cleared";
    EXPECT_TRUE(std::any_of(scene.http.urls.begin(), scene.http.urls.end(), [](const std::string& url) {
        return url.ends_with(wire::fileOf(wire::Endpoint::saveEpisode));
    }));
    // Kept to show that a tap after the end changes nothing on screen.
    const std::string line = scene.shownLine();
    scene.tap();
    scene.settle();
    EXPECT_EQ(scene.shownLine(), line);
}

TEST_F(NovelSceneControllerTest, BranchFollowsTheStoredParameter) {
    DialogueGraph graph;
    graph.startIndex = 1;
    DialogueKeyOutsInfo branch("road", 1);
    // The stored value is an index into this list: 1 leads to node 3, and 0 would lead to node 2.
    branch.outNodesids = {2, 3};
    graph.conditionNodes.push_back(branch);
    graph.dialogNodes.push_back(lines(2, 1, {"a0"}, -1));
    graph.dialogNodes.push_back(lines(3, 1, {"b0"}, -1));
    scene.useEpisode(graph, storyTexts);
    scene.progress().setValueForKey("road", 1);
    scene.open();
    EXPECT_EQ(scene.shownLine(), "B zero");
}

TEST_F(NovelSceneControllerTest, StoredLineIndexPastTheEndMovesOn) {
    scene.useEpisode(threeLinesThenOne(), storyTexts);
    scene.progress().updateLastNodeIndex(1);
    // The node has three lines, so a counter of 7, as an episode shortened since would leave,
    // points past them. The story goes on to the next node instead of reading beyond the list.
    scene.progress().updateLastNode_count(7);
    scene.open();
    EXPECT_EQ(scene.shownLine(), "B zero");
}

// Each case needs a scene of its own, so this one makes its own instead of the fixture's.
TEST(NovelSceneControllerContentTest, ParametersThatDoNotParseAreLoggedAndSkipped) {
    // A missing value, a word or a fraction where a whole number is needed, and words in place of
    // a duration, a clothes number or a position. In the last one the first number is good, which
    // must not save the rest.
    const std::pair<ActionType, const char*> cases[] = {
        {ActionType::SetParamVal, "love"},        {ActionType::SetParamVal, "love,many"},
        {ActionType::DeltaParamVal, "love,1.5"},  {ActionType::FadeInOut, "soon"},
        {ActionType::StartClothes, "red"},        {ActionType::ChangeBG, "cafe,left"},
        {ActionType::ChangeClothes_scene, "2,x"},
    };
    for (const auto& [type, parameter] : cases) {
        SCOPED_TRACE(parameter);
        StoryScene fresh;
        DialogueGraph graph;
        graph.startIndex = 1;
        // A line comes before the action, so the bad parameter is met on the tap and not while the
        // scene opens, when the log is not captured yet.
        graph.dialogNodes.push_back(lines(1, 1, {"a0"}, 2));
        graph.actionNodes.push_back(action(2, type, parameter, 3));
        graph.dialogNodes.push_back(lines(3, 1, {"b0"}, -1));
        fresh.useEpisode(graph, storyTexts);
        fresh.open();
        testing::LogCapture log;
        fresh.tap();
        fresh.settle();
        EXPECT_EQ(fresh.shownLine(), "B zero");
        const std::string named = "node 2: action parameter \"" + std::string(parameter) + "\"";
        EXPECT_TRUE(std::any_of(log.lines().begin(), log.lines().end(), [&](const auto& line) {
            return line.level == LogLevel::Error && line.text.starts_with(named);
        }));
        // A parameter refused halfway must leave no trace: "love" still reads as 0.
        EXPECT_EQ(fresh.progress().getValueForKey("love"), 0);
    }
}

TEST_F(NovelSceneControllerTest, MissingTextTableShowsKeysAndWarns) {
    scene.useEpisode(threeLinesThenOne(), "");
    testing::LogCapture log;
    scene.open();
    // With no table for the episode the line shows its key, so the story can still be played
    // through.
    EXPECT_EQ(scene.shownLine(), "a0");
    EXPECT_TRUE(log.contains("MyGameManager.instance.resourceManager.curLocal == null"));
}

TEST_F(NovelSceneControllerTest, ProblemReportCarriesThePositionOrAsksForANetwork) {
    scene.useEpisode(threeLinesThenOne(), storyTexts);
    scene.open();
    scene.tap();
    std::string reportedIn;
    // Stands in for the report form and answers at once, as though the player had typed the text
    // and sent it. reportedIn shows whether the form was asked for at all.
    scene.social->showBugReport = [&](std::function<void(std::string)> typed) {
        reportedIn = "form";
        typed("the line is cut off");
    };
    scene.controller->isNetworkReachable = [] { return false; };
    {
        // The inner block ends the capture before the second attempt, so the alert is looked for
        // only among the lines of the attempt without a network.
        testing::LogCapture log;
        scene.controller->topMenuButtonTaped(6);
        EXPECT_TRUE(std::any_of(log.lines().begin(), log.lines().end(), [](const auto& line) {
            return line.text ==
                   "alert: " + AlertManager::internetTitle() + ": " + AlertManager::internetText();
        }));
    }
    EXPECT_EQ(reportedIn, "") << "nothing is sent without a network";

    scene.controller->isNetworkReachable = [] { return true; };
    // The same button, now with a network: the form opens, and its text goes out as a request to
    // the report endpoint.
    scene.controller->topMenuButtonTaped(6);
    EXPECT_EQ(reportedIn, "form");
    EXPECT_TRUE(std::any_of(scene.http.urls.begin(), scene.http.urls.end(), [](const std::string& url) {
        return url.ends_with(wire::fileOf(wire::Endpoint::report));
    }));
    EXPECT_FALSE(scene.controller->ended) << "the story goes on after a report";
}

TEST(NovelSceneKeysTest, SpaceTapsAndNumberKeysPressTheOptionsOnScreen) {
    StoryScene scene;
    Input input(scene.engine);
    DialogueGraph graph;
    graph.startIndex = 1;
    graph.dialogNodes.push_back(lines(1, 1, {"a0"}, 2));
    graph.caseNodes.push_back(roadChoice(2, 3));
    graph.dialogNodes.push_back(lines(3, 1, {"b0"}, -1));
    scene.useEpisode(graph, storyTexts);
    scene.open();
    // Sends a key press through the input as SDL would, runs the frame that handles it and waits
    // for the story to come to rest, so each check sees the finished result.
    auto press = [&](SDL_Keycode key) {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.keysym.sym = key;
        input.handle(event);
        scene.engine.runFrame();
        scene.settle();
    };
    press(SDLK_SPACE);
    EXPECT_EQ(scene.shownLine(), "Where to?");
    ASSERT_TRUE(scene.bubble().dialogVariantsUI->gameObject().activeInHierarchy());
    // Number keys count from 1 and options from 0, so this key picks option 1.
    press(SDLK_2);
    // Asks with -1 as the default, so a choice that was not stored cannot be taken for a stored
    // one.
    EXPECT_EQ(scene.progress().getValueForKey("road", -1), 1);
    EXPECT_EQ(scene.shownLine(), "B zero");
}

// Keys belong to the popup on top: Space on an open overlay does not tap the story behind it.
TEST_F(NovelSceneControllerTest, KeysDoNotReachTheStoryUnderAnOverlay) {
    Input input(scene.engine);
    scene.useEpisode(threeLinesThenOne(), storyTexts);
    scene.open();
    // An empty scene will do as the overlay: being open on top is what must keep the keys from the
    // story.
    scene.engine.scenes().registerScene("settings", [](Scene&) {});
    auto press = [&](SDL_Keycode key) {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.keysym.sym = key;
        input.handle(event);
        scene.engine.runFrame();
        scene.settle();
    };
    MyGameManager::instance->sceneManager->loadSceneAdditive("settings");
    scene.settle();
    const int line = scene.controller->currentIndexInfo;
    press(SDLK_SPACE);
    EXPECT_EQ(scene.controller->currentIndexInfo, line) << "the story stayed under the overlay";
    MyGameManager::instance->closeAdditiveScene("settings");
    scene.settle();
    // The same key once the overlay is closed; without this the test would also pass if Space did
    // nothing at all.
    press(SDLK_SPACE);
    EXPECT_EQ(scene.controller->currentIndexInfo, line + 1);
}

TEST_F(NovelSceneControllerTest, HomeEndsTheStoryAndGoesToTheMenu) {
    scene.useEpisode(threeLinesThenOne(), storyTexts);
    scene.open();
    scene.engine.scenes().registerScene("LoadEpisode", [](Scene&) {});
    scene.controller->topMenuButtonTaped(1);
    // The story ends at once, while the menu comes only after the fade, so a tap in between must
    // not move the line on.
    EXPECT_TRUE(scene.controller->ended);
    scene.tap();
    EXPECT_EQ(scene.controller->currentIndexInfo, 1);
    scene.engine.runFor(1);
    EXPECT_TRUE(scene.engine.scenes().isLoaded("LoadEpisode"));
}

TEST(PreviewCommandTest, RefusesWhatItCannotPlay) {
    testing::TempDataDir data;
    Engine engine;
    // The first three names are not an "n" followed by a number and nothing else. The last has
    // that form and is refused for its content.
    const std::pair<const char*, const char*> cases[] = {
        {"novel", "/nowhere"}, {"n", "/nowhere"}, {"n1x", "/nowhere"}, {"n1", ""}};
    for (const auto& [novel, content] : cases) {
        SCOPED_TRACE(novel);
        auto opened = openPreview(engine, novel, PreviewTarget{}, content, [](const std::string&) {});
        EXPECT_FALSE(opened.ok());
    }
    EXPECT_EQ(MyGameManager::instance, nullptr) << "nothing is made for a refused preview";
}

// Max's six faces as shipped pictures still encoded, decoded only when wanted.
std::vector<std::shared_ptr<Sprite>>
facesDecodedWhenWanted(const std::shared_ptr<PictureDecoding>& decoding) {
    // One small picture is drawn and encoded to PNG in memory, and the six faces are made from the
    // same bytes, each with a texture of its own. This way each face can be seen to be decoded or
    // not.
    SDL_Surface* face = SDL_CreateRGBSurfaceWithFormat(0, 40, 60, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(face, nullptr, SDL_MapRGBA(face->format, 200, 120, 90, 255));
    // The buffer has a fixed size and must hold the whole PNG. The raw picture is 40 * 60 * 4 =
    // 9600 bytes, so 64 KB is ample.
    std::string png(64 << 10, '\0');
    SDL_RWops* out = SDL_RWFromMem(png.data(), static_cast<int>(png.size()));
    // The 0 leaves the stream open, because its position is read next to learn how many bytes were
    // written; the buffer is then cut to that length.
    IMG_SavePNG_RW(face, out, 0);
    png.resize(static_cast<size_t>(SDL_RWtell(out)));
    SDL_RWclose(out);
    SDL_FreeSurface(face);
    std::vector<std::shared_ptr<Sprite>> faces;
    for (int i = 0; i < 6; ++i)
        faces.push_back(
            Sprite::whole(Texture::decodeWhenWanted(png, "face" + std::to_string(i), decoding).value()));
    return faces;
}

// The figure and the faces of the lines just ahead, down every path, are decoded before their lines
// show; a face no line asks for is never decoded.
TEST_F(NovelSceneControllerTest, FiguresAndFacesOfTheLinesAheadAreDecodedBeforeTheyShowAndNoOthers) {
    // Declared before the decoding that uses it, so it is destroyed after it.
    WorkerPool pool(2);
    auto decoding = std::make_shared<PictureDecoding>(pool, scene.engine.mainThread());
    scene.max->emotions = facesDecodedWhenWanted(decoding);
    // The figure is put aside and returned at the end, since the character belongs to the fixture
    // and outlives this test's pool.
    const std::shared_ptr<Sprite> figure = scene.max->sprite;
    scene.max->sprite = facesDecodedWhenWanted(decoding).front();
    DialogueGraph graph;
    graph.startIndex = 1;
    DialogueInfo first(2, 1);
    // The graph asks for Happy at once and for Sad two nodes later, past a line of someone else,
    // so looking only at the next node would not be enough.
    first.replicas = {{"a0", DialogueEmotion::Happy}};
    first.outNodesids = {2};
    graph.dialogNodes.push_back(first);
    graph.dialogNodes.push_back(lines(2, -1, {"b0"}, 3));
    DialogueInfo third(2, 3);
    third.replicas = {{"a1", DialogueEmotion::Default}, {"a2", DialogueEmotion::Sad}};
    third.outNodesids = {-1};
    graph.dialogNodes.push_back(third);
    scene.useEpisode(std::move(graph), storyTexts);
    scene.open();
    ASSERT_EQ(scene.shownLine(), "A zero");

    // A texture has no surface until it is decoded, so this looks without setting off the decoding
    // itself.
    auto decoded = [&](int face) {
        return scene.max->emotions[static_cast<size_t>(face)]->texture()->surface() != nullptr;
    };
    EXPECT_TRUE(decoded(3)) << "happy, the line shown";
    EXPECT_TRUE(decoded(2)) << "sad, two nodes and three lines ahead";
    // The Default line ahead asks for none of these either, so the list's first face stays encoded
    // too.
    for (int face : {0, 1, 4, 5}) EXPECT_FALSE(decoded(face)) << face;
    EXPECT_NE(scene.max->sprite->texture()->surface(), nullptr) << "Max's figure";
    // The pictures made here are let go while the pool and the decoding they were given still
    // exist.
    scene.max->emotions.clear();
    scene.max->sprite = figure;
}

} // namespace
} // namespace amorelle::testing
