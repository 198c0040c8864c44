#include "server/FileLocalNotifications.h"

#include "platform/DataDirectory.h"
#include "platform/FileIO.h"
#include "platform/WallClock.h"
#include "support/TempDataDir.h"

#include <gtest/gtest.h>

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
    const auto due = next.takeDue();
    ASSERT_EQ(due.size(), 1u);
    EXPECT_EQ(due[0].title, "Keys");
    EXPECT_EQ(due[0].text, "A key is waiting");
    EXPECT_TRUE(next.takeDue().empty()) << "shown once";
    EXPECT_EQ(next.pending().size(), 1u);

    next.cancelAll();
    clock.advance(100 * 3600);
    EXPECT_TRUE(next.takeDue().empty());
}

TEST(FileLocalNotificationsTest, ADamagedFileStartsEmpty) {
    testing::TempDataDir data;
    ManualWallClock clock;
    ASSERT_TRUE(writeFileAtomically(DataDirectory::file(FileLocalNotifications::fileName), "{not a list"));
    FileLocalNotifications notifications(clock);
    EXPECT_TRUE(notifications.takeDue().empty());
    notifications.schedule("t", "x", 0);
    EXPECT_EQ(notifications.takeDue().size(), 1u);
}

} // namespace
} // namespace amorelle
