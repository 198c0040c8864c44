/*
 * Checks the desktop reward services from start-up to a credited advertisement, in one test.
 * Notifications stored by an earlier run are shown on the first frame if due, and the services
 * plug their notifications and an advertisement network into the social manager. A reward request
 * then opens the house advertisement scene, and closing it after its full time brings the scripted
 * coins and the callback.
 */
#include "flow/DesktopRewardServices.h"

#include "flow/HouseAdController.h"
#include "flow/MyGameManager.h"
#include "flow/SceneNames.h"
#include "persistence/EpisodeData.h"
#include "platform/ContentCatalog.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/SettingsStore.h"
#include "platform/WallClock.h"
#include "scenes/Novel.h"
#include "scenes/RewardOverlays.h"
#include "server/SocialManager.h"
#include "server/support/ScriptedHttpClient.h"
#include "support/LogCapture.h"
#include "support/TempDataDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace amorelle {
namespace {

TEST(DesktopRewardServicesTest, GreetsWithDueNotificationsAndShowsHouseAdvertisements) {
    testing::TempDataDir data;
    testing::LogCapture log;
    Engine engine;
    auto manual = std::make_unique<ManualWallClock>();
    // Moving the unique_ptr hands over ownership without moving the clock, so this reference stays
    // valid while the engine keeps it.
    ManualWallClock& clock = *manual;
    engine.setWallClock(std::move(manual));
    {
        // Left by the previous run: one due by now, one not yet.
        FileLocalNotifications previous(clock);
        // A delay of -60 seconds is already past, while 3600 is an hour ahead, so only the first
        // may be shown. The scope ends this object before the services under test are created, so
        // they can know of the notifications only from what was stored.
        previous.schedule("Keys", "A key is waiting", -60);
        previous.schedule("Later", "Not yet", 3600);
    }
    std::filesystem::create_directories(data.path() / "content");
    ContentCatalog catalog(engine.mainThread(), (data.path() / "content").string(), data.path() / "cache");
    GameObject& services = createStoryServices(engine, catalog);
    testing::ScriptedHttpClient http{engine.mainThread()};
    services.addComponent<RequestManager>(http, ServerSettings{"https://game.test/", "AB"});
    SocialManager& social = services.addComponent<SocialManager>();
    MyGameManager::instance->socialManager = &social;
    registerRewardOverlayScenes(engine.scenes());
    auto& desktop = services.addComponent<DesktopRewardServices>();
    engine.runFrame();

    EXPECT_TRUE(log.contains("alert: Keys: A key is waiting"));
    EXPECT_FALSE(log.contains("alert: Later: Not yet"));
    EXPECT_EQ(social.notificationManger, desktop.notifications());
    ASSERT_NE(social.adNetwork(), nullptr);

    // The episode-end advertisement is one the server starts and credits.
    http.answerText(wire::Endpoint::houseAdStart, R"({"id":"ad1","d":5})");
    http.answerText(wire::Endpoint::houseAdEnd, R"({"c":3,"k":0})");
    const int before = social.coinsCount();
    // A list rather than a flag, so that a second call of the callback would show.
    std::vector<bool> got;
    EXPECT_TRUE(
        social.getRewardWithType(RewardEnum::EpisodeEnded, [&](bool taken) { got.push_back(taken); }));
    engine.runFrames(3);
    EXPECT_TRUE(MyGameManager::instance->sceneManager->isAdded(sceneNames::houseAd));
    // Half a second beyond the advertisement's length, so that closing it counts as watched.
    engine.runFor(HouseAdNetwork::localAdSeconds + 0.5);
    Scene* overlay = engine.scenes().find(sceneNames::houseAd);
    ASSERT_NE(overlay, nullptr);
    overlay->find("houseAd")->getComponent<HouseAdController>()->closeTaped();
    engine.runFrames(3);
    EXPECT_EQ(got, std::vector<bool>{true});
    // The 3 is the "c" of the scripted end answer, added to what the account held before.
    EXPECT_EQ(social.coinsCount(), before + 3);
    EpisodeData::instance.reset();
}

} // namespace
} // namespace amorelle
