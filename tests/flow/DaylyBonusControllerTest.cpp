#include "flow/DaylyBonusController.h"

#include "flow/CodePopups.h"
#include "flow/FREE_COINS_UI.h"
#include "flow/MyGameManager.h"
#include "flow/SceneNames.h"
#include "persistence/EpisodeData.h"
#include "platform/ContentCatalog.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/HeadlessDeviceServices.h"
#include "platform/Localization.h"
#include "platform/Scene.h"
#include "platform/SettingsStore.h"
#include "platform/Text.h"
#include "platform/WallClock.h"
#include "scenes/Novel.h"
#include "scenes/RewardOverlays.h"
#include "server/ScriptedAdNetwork.h"
#include "server/SocialManager.h"
#include "server/support/ScriptedHttpClient.h"
#include "support/GameText.h"
#include "support/LogCapture.h"
#include "support/TempDataDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace amorelle {
namespace {

using testing::text;

// The reward overlays with the game manager and a logged-in account manager on a scripted network.
class RewardWidgetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto manual = std::make_unique<ManualWallClock>();
        // The engine takes ownership on the next line, so the plain pointer the tests use to move
        // time has to be taken first.
        clock = manual.get();
        engine.setWallClock(std::move(manual));
        std::filesystem::create_directories(data.path() / "content");
        catalog = std::make_unique<ContentCatalog>(engine.mainThread(), (data.path() / "content").string(),
                                                   data.path() / "cache");
        GameObject& services = createStoryServices(engine, *catalog);
        services.addComponent<RequestManager>(http, ServerSettings{"https://game.test/", "AB"});
        social = &services.addComponent<SocialManager>();
        social->useAdvertisements(ads, {});
        social->notificationManger = &notifications;
        MyGameManager::instance->socialManager = social;
        registerRewardOverlayScenes(engine.scenes());
        // An empty scene is enough here: the tests only ask whether the loader is still added.
        engine.scenes().registerScene("simpleLoader", [](Scene&) {});
        engine.runFrame();
    }
    // This instance is static and would otherwise carry over into the next test.
    void TearDown() override { EpisodeData::instance.reset(); }

    // Sets the two values the daily bonus depends on: the day count and the time of the last grant
    // in Unix seconds. The ASSERT leaves only this helper, so a failed login is recorded but the
    // calling test goes on.
    void logIn(int day, int64_t lastDaily) {
        const std::string user = R"({"u_id":"u-1","c":0,"k":2,"m":"own42","dyCnt":)" + std::to_string(day) +
                                 R"(,"ldyGd":)" + std::to_string(lastDaily) + "}";
        ASSERT_TRUE(social->loginCompletedWithUser(user, false));
    }
    // Gives null if the scene, the object or the component is missing, so callers assert on the
    // result before using it.
    template <typename T> T* open(const char* sceneName, const char* object) {
        MyGameManager::instance->sceneManager->loadSceneAdditive(sceneName);
        engine.runFrames(3);
        Scene* scene = engine.scenes().find(sceneName);
        GameObject* found = scene ? scene->find(object) : nullptr;
        return found ? found->getComponent<T>() : nullptr;
    }
    // Runs frames until the main thread has no outstanding work, with a bound so that a request
    // that never ends can't hang the test.
    void settle() {
        engine.runUntil([&] { return engine.mainThread().outstandingWork() == 0; }, 60);
        engine.runFrames(2);
    }

    testing::TempDataDir data;
    testing::LogCapture log;
    // Declared before the catalog and the HTTP client because both are built on its main thread,
    // and members are initialised in order of declaration.
    Engine engine;
    ManualWallClock* clock = nullptr;
    std::unique_ptr<ContentCatalog> catalog;
    testing::ScriptedHttpClient http{engine.mainThread()};
    ScriptedAdNetwork ads;
    RecordingNotifications notifications;
    SocialManager* social = nullptr;
};

TEST_F(RewardWidgetsTest, TheDailyBonusWaitsForItsDayAndShowsTheCrystalsGranted) {
    // The last bonus was an hour ago, so the first tap must only show the wait alert and send no
    // request.
    logIn(6, clock->unixSeconds() - 3600);
    auto* bonus = open<DaylyBonusController>(sceneNames::dailyBonus, "DaylyBonus");
    ASSERT_NE(bonus, nullptr);
    EXPECT_EQ(bonus->curDay, 6);
    bonus->buttonTaped(1);
    settle();
    EXPECT_TRUE(log.contains("alert: " + text("wait") + ": " + text("ads_later")));
    EXPECT_TRUE(http.bodiesTo(wire::Endpoint::daily).empty());

    // Added to the hour already passed, this makes 86397 seconds since the last bonus, three short
    // of a full day, and the claim is still expected to be granted.
    clock->advance(23 * 3600 - 3);
    http.answerText(wire::Endpoint::daily, "ok");
    bonus->buttonTaped(1);
    settle();
    // The scripted answer is just "ok", so the 60 can't have come from it.
    EXPECT_EQ(social->coinsCount(), 60);
    std::string granted = text("dailyGet");
    // The placeholder is five characters long. If the translation lacked it, find would give npos
    // and replace would throw.
    granted.replace(granted.find("_cnt_"), 5, "60");
    EXPECT_EQ(log.count("alert: " + text("успешно") + ": " + granted), 1) << "answered once";
    EXPECT_FALSE(MyGameManager::instance->sceneManager->isAdded("simpleLoader"));

    bonus->buttonTaped(0);
    engine.runFrames(2);
    EXPECT_FALSE(MyGameManager::instance->sceneManager->isAdded(sceneNames::dailyBonus));
}

TEST_F(RewardWidgetsTest, TheRewardButtonTellsOfItsRewardWhenTheGameIsBack) {
    logIn(0, 0);
    ProtoConfig config;
    config.adc = 3;
    social->configuration().fetched(config);
    // The 2 is the reward the scripted network pays, and the coin count below must match it.
    ads.script(ScriptedAdNetwork::Outcome::Reward, 2);
    GameObject& object = engine.scenes().activeScene().createObject("Crystals");
    auto& button = object.addComponent<FREE_COINS_UI>();
    engine.runFrame();
    button.buttonTaped();
    // No frame runs between the tap and this check, so the reward has already arrived while the
    // alert is still held back.
    EXPECT_TRUE(button.needShowAlert);
    EXPECT_EQ(social->coinsCount(), 2);
    EXPECT_GT(button.secondsToTimer(), 0) << "the gap before the next one";
    // The pending alert is shown on the way back into focus, which also clears the flag.
    engine.setApplicationFocus(false);
    engine.setApplicationFocus(true);
    EXPECT_FALSE(button.needShowAlert);
    EXPECT_TRUE(log.contains("alert: " + text("успешно") + ": " + text("got_cryst")));
}

TEST_F(RewardWidgetsTest, TheReferralPopupSharesAndCopiesTheOwnCode) {
    logIn(0, 0);
    auto* popup = open<PopapReferControl>(sceneNames::referral, "referal");
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->yourCode->text(), text("u_cod") + "own42");
    auto& device = dynamic_cast<HeadlessDeviceServices&>(DeviceServices::current());
    popup->buttonTaped(2);
    // An assert rather than an expectation, since back() on an empty list is undefined.
    ASSERT_FALSE(device.openedAddresses().empty());
    EXPECT_TRUE(device.openedAddresses().back().starts_with("mailto:?subject="));
    EXPECT_TRUE(MyGameManager::instance->sceneManager->isAdded(sceneNames::referral)) << "stays open";
    // Copying closes the popup, so it has to come after sharing, which leaves it open. Only the
    // bare code is copied, without the label's prefix.
    popup->buttonTaped(1);
    EXPECT_EQ(device.clipboardText(), "own42");
    EXPECT_FALSE(MyGameManager::instance->sceneManager->isAdded(sceneNames::referral));
}

TEST_F(RewardWidgetsTest, TheInvitationIsInTheGamesLanguage) {
    logIn(0, 0);
    auto settings = std::make_unique<CodePopupSettings>();
    settings->storeLink = "https://store.test/amorelle";
    CodePopupSettings::installed.install(std::move(settings));
    auto* popup = open<PopapReferControl>(sceneNames::referral, "referal");
    ASSERT_NE(popup, nullptr);
    auto& device = dynamic_cast<HeadlessDeviceServices&>(DeviceServices::current());
    struct Case {
        int language;
        const char* invitation;
        const char* sharedOpening;
    };
    // The shared openings are the same invitations percent-encoded: a space is %20, "!" is %21,
    // and each Cyrillic letter is two UTF-8 bytes. The Russian text has no space after
    // "Amorelle!", hence %21 directly followed by %D0%92.
    const Case cases[] = {
        {1,
         "Get Amorelle! Enter the invitation code own42 and get 40 FREE crystals! https://store.test/amorelle",
         "mailto:?subject=Get%20Amorelle%21%20Enter%20the%20invitation%20code%20own42%20"},
        // The Russian invitation as players have always sent it, byte for byte.
        {0,
         "Скачивай Amorelle!Вводи пригласительный код: own42 и получи 40 БЕСПЛАТНЫХ кристаллов! "
         "https://store.test/amorelle",
         "mailto:?subject=%D0%A1%D0%BA%D0%B0%D1%87%D0%B8%D0%B2%D0%B0%D0%B9%20Amorelle%21%D0%92"},
    };
    for (const Case& c : cases) {
        // The popup was opened once, before the loop, so the shared text has to follow the
        // language at the time of the tap.
        Localization::instance().setSelectedIndex(c.language);
        EXPECT_EQ(PopapReferControl::invitationText("own42"), c.invitation) << c.language;
        popup->buttonTaped(2);
        EXPECT_TRUE(!device.openedAddresses().empty() &&
                    device.openedAddresses().back().starts_with(c.sharedOpening))
            << c.language;
    }
    // The installed settings are shared by the whole process, so the store link is removed for
    // later tests.
    CodePopupSettings::installed.reset();
}

TEST_F(RewardWidgetsTest, TheContestIsAnnouncedInRussianOnly) {
    ProtoConfig config;
    config.ka = true;
    config.k = clock->unixSeconds() + 3600;
    social->configuration().fetched(config);
    // A closing 25 hours ago must no longer hold the announcement back.
    social->configuration().announcementClosedAt(clock->unixSeconds() - 25 * 3600);
    MyGameManager& manager = *MyGameManager::instance;
    // English goes first because the Russian pass adds the contest scene, which then stays for the
    // rest of the test.
    for (int language : {1, 0}) {
        Localization::instance().setSelectedIndex(language);
        manager.runFlags.newRun();
        manager.chekAndShowPopap();
        engine.runFrames(2);
        EXPECT_EQ(manager.sceneManager->isAdded(sceneNames::contest), language == 0) << language;
    }
    auto* popup =
        engine.scenes().find(sceneNames::contest)->find("konkursPop")->getComponent<KonkursPopapView>();
    auto& device = dynamic_cast<HeadlessDeviceServices&>(DeviceServices::current());
    // Changes only the link, after the popup has opened, so the tap must use the current
    // configuration and not one remembered at opening.
    ProtoConfig moved = *social->configuration().confaDic();
    moved.l = "https://contest.test/page";
    social->configuration().fetched(moved);
    popup->buttonTaped(1);
    engine.runFrames(2);
    EXPECT_EQ(device.openedAddresses().back(), "https://contest.test/page");
    EXPECT_TRUE(log.contains("analytics event konkurs_tap"));
    EXPECT_FALSE(manager.sceneManager->isAdded(sceneNames::contest));
    // The tap also records the time of viewing, after which the popup is no longer wanted.
    EXPECT_EQ(social->configuration().lastViewedPopap(), clock->unixSeconds());
    EXPECT_FALSE(social->isNeedPopapForKonkurs());
}

} // namespace
} // namespace amorelle
