// Every screen laid out in both languages with the longest texts it can meet: no text may leave its box,
// break a word or run into another text of its screen. Read from the draw list, not from pixels.
#include "EditorStage.h"
#include "MenuStage.h"
#include "support/LayoutFaults.h"

#include "story/SpritedDecription.h"
#include "flow/AlertManager.h"
#include "flow/CodePopups.h"
#include "flow/DaylyBonusController.h"
#include "flow/EpisodeEndedController.h"
#include "flow/HouseAdController.h"
#include "flow/MyGameManager.h"
#include "flow/SceneNames.h"
#include "flow/UseItemController.h"
#include "platform/Assets.h"
#include "platform/Canvas.h"
#include "platform/DrawList.h"
#include "platform/Engine.h"
#include "platform/FileIO.h"
#include "platform/GameObject.h"
#include "platform/Localization.h"
#include "platform/SceneSystem.h"
#include "platform/Sprite.h"
#include "platform/Text.h"
#include "platform/TextLayout.h"
#include "platform/TextTable.h"
#include "scenes/FlowScenes.h"
#include "scenes/RewardOverlays.h"
#include "story/Fade.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace amorelle {
namespace {

using testing::layoutFaults;

// The longest text of the global table in the language.
std::string longestInterfaceText(int language) {
    // The table has one row per key and one text per language, with 0 for Russian and 1 for
    // English.
    const auto table = parseTextTable(readWholeFile(Assets::file("localization.tsv")).value());
    std::string longest;
    for (const auto& [key, texts] : table)
        if (static_cast<size_t>(language) < texts.size() && texts[language].size() > longest.size())
            longest = texts[language];
    return longest;
}

// The parameter is the language index. Resetting Localization::installed after a test keeps the
// chosen language from reaching the next one.
class LayoutTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override { Localization::instance().setSelectedIndex(GetParam()); }
    void TearDown() override { Localization::installed.reset(); }
};

// The overlays are opened one at a time over the flow frame, then the loader and the alert follow
// in the same run. Faults are reported with EXPECT, so one bad screen does not hide those after
// it.
TEST_P(LayoutTest, TheOverlaysKeepEveryTextInItsPlace) {
    testing::EditorStage stage;
    Engine& engine = stage.engine;
    MyGameManager& manager = *MyGameManager::instance;
    registerRewardOverlayScenes(engine.scenes());
    registerFlowScenes(engine.scenes());
    buildFlowFrame(manager.gameObject());
    manager.fade->MakeAllBlack(false, nullptr);
    engine.runFor(1);
    // Set again here because EditorStage starts its services in Russian, which overrides what
    // SetUp chose.
    Localization::instance().setSelectedIndex(GetParam());
    auto key = Sprite::loadBuiltIn("ui/rewards/gift.png");
    ASSERT_TRUE(key);
    // Offered before the loop, so that the item overlay finds a gift with a long name in both
    // languages when its turn comes.
    manager.itemOffer.offer(
        false, std::make_shared<SpritedDecription>("Подарок Лины, завёрнутый в бумагу с ленточкой",
                                                   "Lina's gift, wrapped in paper with a ribbon", key.value(),
                                                   "k", 0, false));
    for (const char* overlay : {sceneNames::settings, sceneNames::report, sceneNames::loginAlert,
                                sceneNames::showItem, sceneNames::episodeEnded, sceneNames::dailyBonus,
                                sceneNames::bonusFor(Localization::instance().selectedIndex()),
                                sceneNames::referral, sceneNames::redemptions, sceneNames::contest}) {
        manager.sceneManager->loadSceneAdditive(overlay);
        // One game second for the overlay to load and come to rest before its texts are measured.
        engine.runFor(1);
        const std::vector<std::string> faults = layoutFaults(engine);
        EXPECT_TRUE(faults.empty()) << overlay << ":\n" << ::testing::PrintToString(faults);
        manager.closeAdditiveScene(overlay);
        // The closed overlay needs time to go, otherwise its texts would be measured together with
        // those of the next one.
        engine.runFor(0.5);
    }
    // The content loader with its tips.
    manager.showLoader(true);
    // Four looks three seconds apart cover twelve game seconds, so more than one tip is measured.
    for (int tip = 0; tip < 4; ++tip) {
        engine.runFor(3);
        const std::vector<std::string> faults = layoutFaults(engine);
        EXPECT_TRUE(faults.empty()) << "the loader:\n" << ::testing::PrintToString(faults);
    }
    // Hidden before the alert comes up, so that the two are not laid out together.
    manager.showLoader(false);
    // The alert with the longest text the game has, under a title of the same.
    ASSERT_NE(AlertManager::instance, nullptr);
    const std::string longest = longestInterfaceText(GetParam());
    AlertManager::instance->showAlert(Localization::instance().getText("no_crystals_title"), longest, true,
                                      true, nullptr);
    engine.runFor(0.5);
    const std::vector<std::string> faults = layoutFaults(engine);
    EXPECT_TRUE(faults.empty()) << "the alert:\n" << ::testing::PrintToString(faults);
}

TEST_P(LayoutTest, TheEditorKeepsEveryTextInItsPlace) {
    testing::EditorStage stage;
    // Clothes 16 cost 40 and are not unlocked, so the clothes mode has a price to lay out as well.
    // The value must be stored before open(), when the editor starts.
    stage.progress().setValueForKey("clothesNum", 16);
    stage.open();
    // The editor was opened in Russian, so the English run also needs its texts to follow a change
    // of language.
    Localization::instance().setSelectedIndex(GetParam());
    // Body, hair, clothes and accessory, in this order.
    for (int mode = 0; mode < 4; ++mode) {
        stage.editor->modeSelected(mode);
        stage.engine.runFor(1);
        const std::vector<std::string> faults = layoutFaults(stage.engine);
        EXPECT_TRUE(faults.empty()) << "mode " << mode << ":\n" << ::testing::PrintToString(faults);
    }
}

// Adds a real game server to the language handling of LayoutTest. The server is started once for
// the suite and shared by both languages, while each test builds its own MenuStage on it.
class MenuLayoutTest : public LayoutTest {
protected:
    static void SetUpTestSuite() { server = std::make_unique<testing::GameServerProcess>(); }
    static void TearDownTestSuite() { server.reset(); }
    static inline std::unique_ptr<testing::GameServerProcess> server;
};

// Measures the menu first, then opens and closes the detail panel tile by tile.
TEST_P(MenuLayoutTest, TheMenuAndEveryNovelsDetailKeepEveryTextInItsPlace) {
    testing::MenuStage stage(*server);
    // After the game manager's start-up, which picks the device's language.
    Localization::instance().setSelectedIndex(GetParam());
    // The login comes before the menu is opened, so the menu starts for a player who has already
    // begun an episode.
    ASSERT_TRUE(stage.logInExistingPlayer());
    ASSERT_TRUE(stage.openReady());
    stage.engine.runFor(1);
    std::vector<std::string> faults = layoutFaults(stage.engine);
    EXPECT_TRUE(faults.empty()) << "the menu:\n" << ::testing::PrintToString(faults);
    SelectEpisodesUI1& menu = *stage.menu;
    for (size_t i = 0; i < menu.episodeListUI_up->episodes.size(); ++i) {
        EpisodeUI& tile = stage.tile(i);
        // Tiles that are hidden or hold no novel have no detail to open.
        if (!tile.gameObject().activeSelf() || !tile.CurrentNovel()) continue;
        menu.SelectEpisode(tile.CurrentNovel(), tile.EpisodeIcon());
        stage.engine.runFor(1.5);
        faults = layoutFaults(stage.engine);
        EXPECT_TRUE(faults.empty()) << "the detail of tile " << i << ":\n"
                                    << ::testing::PrintToString(faults);
        // The panel has to be closed again, with time to leave, before the next tile is selected
        // from the menu.
        menu.closeTaped();
        stage.engine.runFor(1.5);
    }
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, LayoutTest, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param == 0 ? "Russian" : "English"; });
// Instantiated on its own because GoogleTest ties parameters to a suite's name, and a derived
// fixture does not inherit them.
INSTANTIATE_TEST_SUITE_P(BothLanguages, MenuLayoutTest, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param == 0 ? "Russian" : "English"; });

} // namespace
} // namespace amorelle
