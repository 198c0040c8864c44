/*
 * Checks that scheduled notifications outlive the object that took them and come back once their
 * time has passed. Each test sets up a temporary data directory and a clock moved by hand, and a
 * second object built on the same directory stands for the next start of the game. What passes
 * between the two is the saved file, which two of the tests write themselves before building the
 * object that reads it.
 */
#include "server/FileLocalNotifications.h"

#include "platform/DataDirectory.h"
#include "platform/FileIO.h"
#include "platform/WallClock.h"
#include "support/TempDataDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace amorelle {
namespace {

TEST(FileLocalNotificationsTest, ANotificationIsShownAtTheFirstStartAfterItsTime) {
    testing::TempDataDir data;
    ManualWallClock clock;
    {
        FileLocalNotifications scheduled(clock);
        scheduled.schedule("Keys", "A key is waiting", 3600);
        scheduled.schedule("Come back", "We miss you", 72 * 3600);
    }
    // The next run of the game, two hours later.
    clock.advance(7200);
    FileLocalNotifications next(clock);
    // Two hours on, the delay of 3600 s has passed and that of 72 hours has not, so one is handed
    // over and one stays pending.
    const auto due = next.takeDue();
    ASSERT_EQ(due.size(), 1u);
    EXPECT_EQ(due[0].title, "Keys");
    EXPECT_EQ(due[0].text, "A key is waiting");
    EXPECT_TRUE(next.takeDue().empty()) << "shown once";
    EXPECT_EQ(next.pending().size(), 1u);

    next.cancelAll();
    // Goes beyond the 72 hours, so the empty answer comes from the cancelling and not from the
    // time.
    clock.advance(100 * 3600);
    EXPECT_TRUE(next.takeDue().empty());
}

TEST(FileLocalNotificationsTest, OneTheDeviceShowedIsNotShownAgainAtTheNextStart) {
    testing::TempDataDir data;
    ManualWallClock clock;
    {
        FileLocalNotifications scheduled(clock);
        scheduled.schedule("Keys", "A key is waiting", 3600);
        scheduled.schedule("Keys", "A key is waiting", 5 * 3600);
        scheduled.schedule("Come back", "We miss you", 4 * 3600);
        // The page was open but out of sight when the first came due: the browser showed it.
        clock.advance(3600);
        scheduled.deliveredByDevice("Keys", "A key is waiting");
        // A report that matches nothing scheduled must leave the list as it is.
        scheduled.deliveredByDevice("Crystals", "never scheduled");
    }
    // Now six hours after scheduling: the notifications of 4 and 5 hours are both due, and the
    // earlier comes first though it was scheduled last.
    clock.advance(5 * 3600);
    FileLocalNotifications next(clock);
    const auto due = next.takeDue();
    ASSERT_EQ(due.size(), 2u) << "the one shown is gone, the later one of the same words is not";
    EXPECT_EQ(due[0].text, "We miss you");
    EXPECT_EQ(due[1].text, "A key is waiting");
}

TEST(FileLocalNotificationsTest, AFileOfAnEarlierVersionIsRead) {
    testing::TempDataDir data;
    ManualWallClock clock;
    // Written by the game before it knew of notifications shown by the device.
    const std::filesystem::path file = AMORELLE_FIXTURES_DIR "/server/notifications_kept.json";
    ASSERT_TRUE(writeFileAtomically(DataDirectory::file(FileLocalNotifications::fileName),
                                    readWholeFile(file).value()));
    FileLocalNotifications notifications(clock);
    ASSERT_EQ(notifications.pending().size(), 2u);
    EXPECT_EQ(notifications.pending()[0].title, "Ключи");
    EXPECT_EQ(notifications.pending()[1].deliverAt, 1700003600);
}

TEST(FileLocalNotificationsTest, ADamagedFileStartsEmpty) {
    testing::TempDataDir data;
    ManualWallClock clock;
    ASSERT_TRUE(writeFileAtomically(DataDirectory::file(FileLocalNotifications::fileName), "{not a list"));
    FileLocalNotifications notifications(clock);
    EXPECT_TRUE(notifications.takeDue().empty());
    // A delay of zero is due at once, without the clock moving.
    notifications.schedule("t", "x", 0);
    EXPECT_EQ(notifications.takeDue().size(), 1u);
}

} // namespace
} // namespace amorelle
