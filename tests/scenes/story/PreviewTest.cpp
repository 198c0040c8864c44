/*
 * Runs the content preview end to end against novels built in a temporary folder and checks what
 * the story then shows. PreviewRun builds the content when constructed. Its open() must then run
 * before a test looks at the scene, because it starts the preview and drives frames until the
 * story can be tapped. Tests steer a run through a PreviewTarget and read the outcome from the
 * scene, the global EpisodeData and the failure line the preview reports.
 */
#include "ContentBuild.h"
#include "ContentCheck.h"

#include "support/LogCapture.h"
#include "support/TempDataDir.h"

#include "flow/AlertManager.h"
#include "flow/MyGameManager.h"
#include "persistence/EpisodeData.h"
#include "persistence/Nrbf.h"
#include "platform/FileIO.h"
#include "platform/Button.h"
#include "platform/Canvas.h"
#include "platform/DrawList.h"
#include "platform/ContentCatalog.h"
#include "platform/Engine.h"
#include "platform/Localization.h"
#include "platform/SettingsStore.h"
#include "platform/SpriteRenderer.h"
#include "platform/Text.h"
#include "scenes/Novel.h"
#include "story/DialogVariantsUI.h"
#include "story/SceneController.h"
#include "story/TextDisplay.h"

#include <gtest/gtest.h>

#include <chrono>

namespace amorelle {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path fixtures = AMORELLE_FIXTURES_DIR;

// The fixture novel with an episode 2 that opens in the room and branches on the drink picked in
// episode 1 (or another overlay of fixtures/tools over it), built into a content folder the way an
// author builds theirs, and previewed from it.
class PreviewRun {
public:
    explicit PreviewRun(const char* overlay = "preview") {
        // The size is static state, set before open() loads a scene, so the rectangles compared
        // for overlap are laid out on a known screen.
        Canvas::setScreenSize({828, 1792});
        const fs::path sources = data.path() / "sources";
        fs::copy(fixtures / "content" / "novel", sources, fs::copy_options::recursive);
        // The overlay may hold files the novel already put here. Without overwrite_existing,
        // copying onto one of them is an error.
        fs::copy(fixtures / "tools" / overlay, sources,
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        const tool::ContentCheck check = tool::checkContent(sources);
        // EXPECT is used because fatal assertions cannot be used in a constructor. A finding fails
        // the test, but the build below is still tried.
        EXPECT_TRUE(check.findings.empty());
        EXPECT_TRUE(tool::buildContent(check, content()).ok());
    }
    // The instance is global and outlives the run, so it is dropped here to keep one loop case's
    // episode data out of the next. The body runs before the members are destroyed, so the engine
    // still exists.
    ~PreviewRun() { EpisodeData::instance.reset(); }
    PreviewRun(const PreviewRun&) = delete;
    PreviewRun& operator=(const PreviewRun&) = delete;

    fs::path content() const { return data.path() / "content"; }

    // Opens the preview in English and plays until it waits for a tap, the run ends, or ten seconds of
    // real time pass while the content is read on the catalogue's threads.
    SceneController* open(PreviewTarget target) {
        // The callback captures this and may be called in later frames, so the run must stay in
        // place while the engine is used.
        auto opened = openPreview(engine, "n1", std::move(target), content().string(),
                                  [this](const std::string& line) { failure = line; });
        EXPECT_TRUE(opened.ok());
        // EXPECT_TRUE does not leave the function, so this keeps a refused preview from being
        // dereferenced.
        if (!opened) return nullptr;
        catalog = std::move(opened.value());
        engine.runFrame();
        Localization::instance().setSelectedIndex(1);
        SceneController* story = nullptr;
        // Real time is the limit because loading happens on other threads and does not follow the
        // engine's frames.
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < deadline && !engine.quitRequested()) {
            engine.runFrame();
            if (GameObject* object = engine.scenes().activeScene().find("Story"))
                story = object->getComponent<SceneController>();
            if (story && story->CanITouchThis()) return story;
            engine.mainThread().waitForOutstandingWork(1ms);
        }
        // Null means no Story was ever found. After a quit or a timeout the pointer can be set
        // although the story is not waiting for a tap.
        return story;
    }

    // Members are destroyed in reverse order: the catalogue goes before the engine, the engine
    // before its data folder, and the log capture last.
    testing::LogCapture log;
    testing::TempDataDir data;
    Engine engine;
    std::unique_ptr<ContentCatalog> catalog;
    // Empty until the preview reports a failure; a later report replaces an earlier one.
    std::optional<std::string> failure;
};

struct Branch {
    const char* name;
    std::map<std::string, int32_t> parameters;
    // The drink in a player's saved record of the novel, if the preview reads one.
    std::optional<int32_t> savedDrink;
    const char* line;
};

// In the last case the save says 1 (coffee) and the parameter says 0 (tea). Tea is expected, so a
// parameter wins over the saved value.
TEST(Preview, EachBranchOnAnEarlierEpisodesChoicePlaysWithItsParameter) {
    for (const Branch& branch :
         {Branch{"tea", {{"drink", 0}}, std::nullopt, "Yesterday it was tea."},
          Branch{"coffee", {{"drink", 1}}, std::nullopt, "Yesterday it was coffee."},
          Branch{"coffee from a save", {}, 1, "Yesterday it was coffee."},
          Branch{"switch over the save", {{"drink", 0}}, 1, "Yesterday it was tea."}}) {
        SCOPED_TRACE(branch.name);
        PreviewRun run;
        PreviewTarget target;
        target.episode = 2;
        target.parameters = branch.parameters;
        if (branch.savedDrink) {
            EpisodeData saved("n1");
            saved.setValueForKey("drink", *branch.savedDrink);
            const fs::path player = run.data.path() / "player";
            fs::create_directories(player);
            // The file is named after the novel's id, and savedData points at the folder that
            // holds it, not at the file.
            ASSERT_TRUE(writeFileAtomically(player / "n1.dat", nrbf::encode(saved.toNrbf())).ok());
            target.savedData = player;
        }
        SceneController* story = run.open(target);
        ASSERT_NE(story, nullptr) << run.failure.value_or("");
        EXPECT_EQ(story->textDisplay->nextDisplayString, "Morning in the room.");
        // One tap leads from the opening line to the line that depends on the drink.
        story->screen_taped();
        run.engine.runUntil([&] { return story->CanITouchThis(); }, 5);
        EXPECT_EQ(story->textDisplay->nextDisplayString, branch.line);
    }
}

// Play starts at node 2, past the background change, so the picture, its position and the music
// must already be in force without that change being played.
TEST(Preview, NodeAfterABackgroundChangeShowsThatBackground) {
    PreviewRun run;
    PreviewTarget target;
    target.episode = 2;
    target.node = 2;
    SceneController* story = run.open(target);
    ASSERT_NE(story, nullptr) << run.failure.value_or("");
    EXPECT_EQ(story->textDisplay->nextDisplayString, "Morning in the room.");
    ASSERT_NE(story->bgSprite->sprite, nullptr);
    // The parentheses keep the macro from splitting its arguments at the comma inside the braces.
    EXPECT_EQ(story->bgSprite->sprite->pixelSize(), (Vec2{1000, 1792})); // the room, not the forest
    EXPECT_EQ(EpisodeData::instance->getLastBG(), "room");
    EXPECT_FLOAT_EQ(EpisodeData::instance->getLastBGposition(), 0.25f);
    EXPECT_EQ(EpisodeData::instance->getLastBGMusic(), "theme");
}

// Gathers buttons depth first. An inactive object ends the descent, so nothing below it is
// collected. The pointers belong to the scene.
void collectButtons(const GameObject& object, std::vector<const GameObject*>& buttons) {
    if (!object.activeInHierarchy()) return;
    if (object.getComponent<Button>()) buttons.push_back(&object);
    for (const auto& child : object.children()) collectButtons(*child, buttons);
}

// The node and line box stays out of the way of every button the story shows, the reading bar's included.
TEST(Preview, ThePositionBoxCoversNoButton) {
    PreviewRun run;
    SceneController* story = run.open(PreviewTarget{});
    ASSERT_NE(story, nullptr) << run.failure.value_or("");
    Scene& scene = run.engine.scenes().activeScene();
    const GameObject* box = scene.find("Canvas/Position");
    ASSERT_NE(box, nullptr);
    const auto boxPlace = DrawList::place(*box);
    ASSERT_TRUE(boxPlace);
    std::vector<const GameObject*> buttons;
    collectButtons(*scene.find("Canvas"), buttons);
    ASSERT_NE(scene.find("Canvas/Reading/History"), nullptr);
    // Guards against an empty pass: with few or no buttons collected, the loop below would prove
    // little.
    EXPECT_GE(buttons.size(), 7u) << "the top bar's and the reading bar's";
    for (const GameObject* button : buttons) {
        // The whole screen taps the story on, under everything.
        if (button->name() == "TapArea") continue;
        const auto place = DrawList::place(*button);
        ASSERT_TRUE(place) << button->name();
        const Rect overlap = intersection(boxPlace->rect, place->rect);
        // Zero or less in either dimension means no overlap, so rectangles that only share an edge
        // pass.
        EXPECT_TRUE(overlap.width <= 0 || overlap.height <= 0) << "covers " << button->name();
    }
}

TEST(Preview, ASaveThatCannotBeReadIsRefusedBeforeAnythingStarts) {
    PreviewRun run;
    PreviewTarget target;
    target.savedData = run.data.path() / "nobody";
    // Calls openPreview directly because open() expects success. The folder was never created, and
    // the error must come back in the result with no frame run.
    auto opened = openPreview(run.engine, "n1", target, run.content().string(), [](const std::string&) {});
    ASSERT_FALSE(opened.ok());
    EXPECT_NE(opened.error().find("--from-save: "), std::string::npos) << opened.error();
    EXPECT_NE(opened.error().find("n1.dat cannot be read"), std::string::npos) << opened.error();
}

// The option costs 30, so 100 crystals leave 70 and 30 leave 0, while 10 are too few and stay 10.
struct PaidCase {
    const char* name;
    int32_t crystals;
    // What the story shows after the paid option is taken: the line behind it, or the question still.
    const char* shown;
    int32_t balanceAfter;
    // An empty string means no alert may be showing.
    const char* alert;
};

// The paid option shows its price and is paid from the preview's crystals; too few leave the choice
// open and the alert says how to start with more. No account or game server takes part.
TEST(Preview, APaidOptionIsPricedAndPaidFromThePreviewsCrystals) {
    for (const PaidCase& paid :
         {PaidCase{"enough", 100, "Free!", 70, ""}, PaidCase{"exactly the price", 30, "Free!", 0, ""},
          PaidCase{"too few", 10, "How to get out?", 10,
                   "The preview has 10 crystals and the option costs 30. Start the preview with --crystals N "
                   "for more."}}) {
        SCOPED_TRACE(paid.name);
        PreviewRun run("preview-paid");
        PreviewTarget target;
        target.crystals = paid.crystals;
        SceneController* story = run.open(target);
        ASSERT_NE(story, nullptr) << run.failure.value_or("");
        ASSERT_EQ(MyGameManager::account(), nullptr);
        Text& topBarCount =
            *run.engine.scenes().activeScene().find("Canvas/TopBar/Crystals/Count")->getComponent<Text>();
        EXPECT_EQ(topBarCount.text(), std::to_string(paid.crystals));

        story->screen_taped();
        DialogVariantsUI& list = *story->textDisplay->dialogVariantsUI;
        ASSERT_TRUE(run.engine.runUntil([&] { return list.gameObject().activeInHierarchy(); }, 5));
        ASSERT_EQ(list.needpay, 1);
        // The paid option's label and price are the last two texts in the list.
        EXPECT_EQ(list.texts[list.texts.size() - 2]->text(), "Climb out of the window");
        EXPECT_EQ(list.texts.back()->text(), "30");

        // Here -1 takes the paid option, while 0 further down takes a free one.
        list.variantSelected(-1);
        run.engine.runFor(1);
        EXPECT_EQ(story->textDisplay->nextDisplayString, paid.shown);
        EXPECT_EQ(topBarCount.text(), std::to_string(paid.balanceAfter));
        AlertManager& alerts = *AlertManager::instance;
        EXPECT_EQ(alerts.alertView->activeSelf(), *paid.alert != '\0');
        if (*paid.alert) {
            EXPECT_EQ(alerts.alertTitle->text(), "Not enough crystals");
            EXPECT_EQ(alerts.alertText->text(), paid.alert);
            EXPECT_TRUE(list.gameObject().activeInHierarchy()) << "the choice stays open";
            // Taking the free option after the refusal shows that the open choice still works.
            list.variantSelected(0);
            run.engine.runFor(1);
            EXPECT_EQ(story->textDisplay->nextDisplayString, "Nobody hears.");
        }
    }
}

struct Missing {
    const char* name;
    int episode;
    int node;
    const char* line;
};

TEST(Preview, WhatTheContentDoesNotHaveEndsTheRunWithOneLine) {
    for (const Missing& missing : {Missing{"episode", 3, -1, "episode 3 of n1 is not in the content"},
                                   Missing{"node", 2, 40, "episode 2 of n1 has no node 40"}}) {
        SCOPED_TRACE(missing.name);
        PreviewRun run;
        PreviewTarget target;
        target.episode = missing.episode;
        target.node = missing.node;
        // The result is ignored because opening succeeds here. The missing episode or node is
        // reported through the callback, and the quit request ends the wait in open() early.
        run.open(target);
        EXPECT_TRUE(run.engine.quitRequested());
        // Must be fatal, since the next line dereferences the optional.
        ASSERT_TRUE(run.failure.has_value());
        EXPECT_NE(run.failure->find(missing.line), std::string::npos) << *run.failure;
    }
}

} // namespace
} // namespace amorelle
