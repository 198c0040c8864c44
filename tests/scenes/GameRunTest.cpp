#include "scenes/GameRun.h"

#include "flow/MyGameManager.h"
#include "persistence/EpisodeData.h"
#include "platform/Engine.h"
#include "platform/Localization.h"
#include "platform/SettingsStore.h"
#include "scenes/BuiltInScenes.h"
#include "server/FileLocalNotifications.h"
#include "server/ScriptedAdNetwork.h"
#include "server/SocialManager.h"
#include "support/GameServerProcess.h"
#include "support/TempDataDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>

namespace amorelle {
namespace {

// A device's own notification service as the browser's is made: it is told everything and passes it
// on to the kept file.
class DeviceNotifications final : public LocalNotifications {
public:
    DeviceNotifications(RecordingNotifications& shown, LocalNotifications& kept)
        : shown_(shown), kept_(kept) {}
    void cancelAll() override {
        shown_.cancelAll();
        kept_.cancelAll();
    }
    void schedule(const std::string& title, const std::string& text, int64_t delaySeconds) override {
        shown_.schedule(title, text, delaySeconds);
        kept_.schedule(title, text, delaySeconds);
    }

private:
    RecordingNotifications& shown_;
    LocalNotifications& kept_;
};

struct NotificationCase {
    const char* name;
    bool deviceService;
};

class GameRunNotifications : public ::testing::TestWithParam<NotificationCase> {
protected:
    void TearDown() override { EpisodeData::instance.reset(); }
};

// The played game hands its account manager the run's notifications: once the player is logged in,
// the rewards' reminders are kept in the file (all a desktop has) and, where the device has a service
// of its own, given to it as well.
TEST_P(GameRunNotifications, TheLogInSchedulesTheRemindersOnTheRunsService) {
    testing::TempDataDir data;
    testing::GameServerProcess server;
    SettingsStore::installed.reset();
    std::filesystem::create_directories(data.path() / "content");
    RecordingNotifications device;
    GameRunSettings settings{
        server.baseAddress(), server.pinnedKey(), (data.path() / "content").string(), {}, nullptr};
    if (GetParam().deviceService)
        settings.deviceNotifications = [&device](LocalNotifications& kept) {
            return std::make_unique<DeviceNotifications>(device, kept);
        };
    Engine engine;
    registerBuiltInScenes(engine.scenes());
    {
        auto run = startGame(engine, settings);
        ASSERT_TRUE(run) << run.error();
        SocialManager* social = MyGameManager::account();
        ASSERT_NE(social, nullptr);
        ASSERT_TRUE(engine.runUntil([&] { return social->isServerLogined(); }, 600));
        engine.runFrames(5);
        ASSERT_NE(social->notificationManger, nullptr);

        const std::string absence = Localization::instance().getText("not_title_1");
        auto holds = [&absence](const auto& list) {
            return std::any_of(list.begin(), list.end(),
                               [&](const auto& item) { return item.title == absence; });
        };
        EXPECT_TRUE(holds(FileLocalNotifications(engine.wallClock()).pending())) << "kept in the file";
        EXPECT_EQ(holds(device.scheduled), GetParam().deviceService);
        engine.runFrames(2);
    }
    engine.runFrames(1);
}

INSTANTIATE_TEST_SUITE_P(, GameRunNotifications,
                         ::testing::Values(NotificationCase{"Desktop", false},
                                           NotificationCase{"Browser", true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace amorelle
