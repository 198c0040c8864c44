/*
 * Opens the reward, bonus, code and house advertisement overlays as real scenes, reads their
 * controllers and saves pictures of them. SetUp starts the services, clears the run's fade and
 * then sets the language of the case. A test opens an overlay by name, finds its controller
 * through the scene, and runs the engine's clock to pass fades and countdowns. The callbacks
 * handed to the manager or the advertisement screen show when control returns to the caller.
 */
#include "scenes/RewardOverlays.h"

#include "story/SpritedDecription.h"
#include "flow/CodePopups.h"
#include "flow/DaylyBonusController.h"
#include "flow/HouseAdController.h"
#include "flow/MyGameManager.h"
#include "flow/SceneNames.h"
#include "flow/UseItemController.h"
#include "persistence/EpisodeData.h"
#include "platform/Button.h"
#include "platform/ContentCatalog.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Localization.h"
#include "platform/Scene.h"
#include "platform/SettingsStore.h"
#include "platform/SoftwareRenderer.h"
#include "platform/Sprite.h"
#include "platform/Text.h"
#include "scenes/Novel.h"
#include "story/Fade.h"
#include "support/LogCapture.h"
#include "support/ScreenshotFolder.h"
#include "support/TempDataDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace amorelle {
namespace {

// The overlays opened through the game manager over an empty scene and drawn at the reference
// phone size in both languages; the pictures are kept in the screenshot folder's rewards/ for a look
// by eye.
class RewardOverlaysTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        std::filesystem::create_directories(data.path() / "content");
        catalog = std::make_unique<ContentCatalog>(engine.mainThread(), (data.path() / "content").string(),
                                                   data.path() / "cache");
        createStoryServices(engine, *catalog);
        manager = MyGameManager::instance;
        ASSERT_NE(manager, nullptr);
        registerRewardOverlayScenes(engine.scenes());
        // The busy overlay is registered separately and left empty, as these tests do not look at
        // it.
        engine.scenes().registerScene("simpleLoader", [](Scene&) {});
        engine.runFrame();
        // The run's fade starts black and is drawn over everything; these overlays open on a clear screen.
        manager->fade->MakeAllBlack(false, nullptr);
        engine.runFor(1);
        // After the game manager's start-up, which picks the device's language.
        Localization::instance().setSelectedIndex(GetParam());
        folder = testing::screenshotFolder("rewards");
    }
    // The installed localization is static like the episode record; dropping it keeps the language
    // of this case out of the next test.
    void TearDown() override {
        Localization::installed.reset();
        EpisodeData::instance.reset();
    }

    // Half a second is enough for the item overlay to finish fading in, which its test relies on
    // when it checks for full opacity.
    void open(const char* name) {
        manager->sceneManager->loadSceneAdditive(name);
        engine.runFor(0.5);
    }
    // Gives null when the scene, the object or the component is missing, so callers assert before
    // they use it.
    template <typename T> T* component(const char* sceneName, const char* object) {
        Scene* scene = engine.scenes().find(sceneName);
        if (!scene) return nullptr;
        GameObject* found = scene->find(object);
        return found ? found->getComponent<T>() : nullptr;
    }
    void screenshot(const std::string& name) {
        // A frame has to be drawn with the renderer attached before there is a picture to save.
        // The language goes into the file name, so the two cases do not overwrite each other.
        engine.setRenderer(&renderer);
        engine.runFrame();
        const std::string language = GetParam() == 0 ? "ru" : "en";
        ASSERT_TRUE(renderer.savePng(folder / (name + "_" + language + ".png")).ok());
    }

    testing::TempDataDir data;
    testing::LogCapture log;
    Engine engine;
    std::unique_ptr<ContentCatalog> catalog;
    MyGameManager* manager = nullptr;
    SoftwareRenderer renderer{828, 1792};
    std::filesystem::path folder;
};

TEST_P(RewardOverlaysTest, TheItemOverlayFadesInAndHandsTheStoryBack) {
    // Using and taking an item share one overlay, which differs only in its button text. Both
    // turns run in the same engine, so the overlay must be gone before the second.
    for (bool use : {true, false}) {
        auto key = Sprite::loadBuiltIn("ui/rewards/gift.png");
        ASSERT_TRUE(key);
        manager->itemOffer.offer(use, std::make_shared<SpritedDecription>("Подарок Лины", "Lina's gift",
                                                                          key.value(), "k", 0, false));
        int continued = 0;
        // Holds the callback as a waiting story would; it is counted to show that it fires once.
        manager->cachedResult.hold([&](bool) { ++continued; });
        open(sceneNames::showItem);
        auto* controller = component<UseItemController>(sceneNames::showItem, "ShowItem");
        ASSERT_NE(controller, nullptr);
        EXPECT_EQ(controller->text->text(), Localization::instance().getText(use ? "Использовать" : "Взять"));
        EXPECT_EQ(controller->actionText->text(), GetParam() == 0 ? "Подарок Лины" : "Lina's gift");
        EXPECT_NEAR(controller->text->color.a, 1.0f, 0.01f) << "faded in";
        screenshot(use ? "item_use" : "item_take");

        // Only begins the fade-out. The overlay is closed, and the held callback fired, when that
        // fade has ended.
        controller->closeWindow();
        engine.runFrames(2);
        EXPECT_LT(controller->text->color.a, 1.0f) << "fading out";
        EXPECT_EQ(continued, 0) << "the story waits for the fade";
        engine.runFor(0.5);
        EXPECT_EQ(continued, 1);
        EXPECT_FALSE(manager->sceneManager->isAdded(sceneNames::showItem));
        // Lets the closed scene unload, so the next turn finds the new controller and not the old
        // one.
        engine.runFrames(2);
    }
}

TEST_P(RewardOverlaysTest, TheEndPanelLeadsBackToTheMenu) {
    open("EpisodeEnded");
    screenshot("episode_end");
    // A tap through the last lines of the episode does not close the panel before it is read.
    Scene* scene = engine.scenes().find("EpisodeEnded");
    ASSERT_NE(scene, nullptr);
    GameObject* menu = scene->find("Canvas/Card/Menu");
    ASSERT_NE(menu, nullptr);
    // The button is still locked after the half second that open has run, and accepts presses
    // after one second more.
    EXPECT_FALSE(menu->getComponent<Button>()->interactable());
    engine.runFor(1);
    EXPECT_TRUE(menu->getComponent<Button>()->interactable());
}

TEST_P(RewardOverlaysTest, TheDailyBonusShowsTheDayCount) {
    open(sceneNames::dailyBonus);
    auto* controller = component<DaylyBonusController>(sceneNames::dailyBonus, "DaylyBonus");
    ASSERT_NE(controller, nullptr);
    // Nothing has been collected in this data folder, so the count begins at 0.
    EXPECT_EQ(controller->dayCount->text(), "0");
    screenshot("daily_bonus");
}

TEST_P(RewardOverlaysTest, TheBonusScreenHidesTheContestPanelWithoutAContest) {
    // The bonus screen has a scene name for each language, so it must be looked up by the same
    // index it was opened with.
    open(sceneNames::bonusFor(Localization::instance().selectedIndex()));
    auto* screen =
        component<BonusScreen>(sceneNames::bonusFor(Localization::instance().selectedIndex()), "Bonus");
    ASSERT_NE(screen, nullptr);
    ASSERT_FALSE(screen->plashki.empty());
    EXPECT_FALSE(screen->plashki.front()->activeSelf());
    screenshot("bonus");
    // Button 5 leads to the referral popup, which opens as a further overlay.
    screen->buttonTaped(5);
    engine.runFrames(2);
    EXPECT_TRUE(manager->sceneManager->isAdded(sceneNames::referral));
}

TEST_P(RewardOverlaysTest, TheCodePopupsAreLaidOut) {
    open(sceneNames::referral);
    screenshot("referral");
    // Closed and given two frames to unload, so that it does not show in the picture of the next
    // popup.
    manager->closeAdditiveScene(sceneNames::referral);
    engine.runFrames(2);
    open(sceneNames::redemptions);
    screenshot("redemption");
}

TEST_P(RewardOverlaysTest, TheHouseAdvertisementCountsItsTimeBeforeItCloses) {
    HouseAdScreen screen;
    std::vector<bool> closed;
    screen.present(3, [&](bool full) { closed.push_back(full); });
    engine.runFor(1.5);
    auto* controller = component<HouseAdController>(sceneNames::houseAd, "houseAd");
    ASSERT_NE(controller, nullptr);
    // With 1.5 of the 3 seconds left, the countdown shows 2, so a part of a second counts as a
    // whole one.
    EXPECT_EQ(controller->countdown->text(), "2");
    screenshot("house_ad");
    controller->closeTaped();
    EXPECT_EQ(closed, std::vector<bool>{false}) << "closed early";

    screen.present(3, [&](bool full) { closed.push_back(full); });
    engine.runFor(3.5);
    // Looked up again, because the second showing has its own scene and the earlier controller
    // belonged to the closed one.
    controller = component<HouseAdController>(sceneNames::houseAd, "houseAd");
    ASSERT_NE(controller, nullptr);
    controller->closeTaped();
    EXPECT_EQ(closed, (std::vector<bool>{false, true}));
}

// The parameter is the language index that SetUp selects, 0 for Russian and 1 for English.
INSTANTIATE_TEST_SUITE_P(Languages, RewardOverlaysTest, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param == 0 ? "Russian" : "English"; });

} // namespace
} // namespace amorelle
