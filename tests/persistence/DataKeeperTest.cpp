/*
 * Checks that a keeper reads each record from disc on the first request and then keeps handing out
 * that one object. A record is picked by a group and an identifier, which joined together give its
 * file name. The tests plant files through separate record objects, then compare addresses and
 * values to tell a cached record from a fresh read.
 */
#include "persistence/DataKeeper.h"

#include "support/TempDataDir.h"

#include <gtest/gtest.h>

namespace amorelle {
namespace {

// Use it with values other than 0: a new integer record already holds 0, and setting an equal
// value leaves it clean and unsaved.
void store(const std::string& name, int32_t value) {
    IntSaveData record(name);
    record.setData(value);
    record.saveToDisc();
}

TEST(DataKeeper, ReadsEachRecordOnceAndHandsOutTheSameObject) {
    testing::TempDataDir dir;
    store("n1_LastEpisodeIndex", 3);
    DataKeeper keeper;
    IntSaveData& first = keeper.getData("n1", "_LastEpisodeIndex");
    EXPECT_EQ(first.data(), 3);
    EXPECT_EQ(first.loadedPath, "n1_LastEpisodeIndex");
    // A change on disc behind the keeper's back is not seen: the cached object is the only reader.
    store("n1_LastEpisodeIndex", 9);
    IntSaveData& second = keeper.getData("n1", "_LastEpisodeIndex");
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(second.data(), 3);
}

TEST(DataKeeper, GroupsAndIdentifiersAreSeparateRecords) {
    testing::TempDataDir dir;
    store("n2_LastPayEpisodeIndex", 4);
    DataKeeper keeper;
    IntSaveData& reached = keeper.getData("n2", "_LastEpisodeIndex");
    IntSaveData& paid = keeper.getData("n2", "_LastPayEpisodeIndex");
    IntSaveData& other = keeper.getData("n1", "_LastPayEpisodeIndex");
    EXPECT_EQ(reached.data(), 0) << "a missing counter reads 0, never -1";
    EXPECT_EQ(paid.data(), 4);
    EXPECT_EQ(other.data(), 0);
    EXPECT_NE(&reached, &paid);
    EXPECT_NE(&paid, &other);
    // References survive the groups growing.
    for (int i = 0; i < 50; ++i)
        keeper.getData(std::string("n").append(std::to_string(10 + i)), "_LastEpisodeIndex");
    EXPECT_EQ(&keeper.getData("n2", "_LastPayEpisodeIndex"), &paid);
}

TEST(DataKeeper, CallerSavesTheCachedRecord) {
    testing::TempDataDir dir;
    {
        DataKeeper keeper;
        IntSaveData& counter = keeper.getData("n1", "_LastEpisodeIndex");
        counter.setData(2);
        counter.saveToDisc();
    }
    // A second keeper starts with nothing cached, so the 2 has to come from the file.
    DataKeeper fresh;
    EXPECT_EQ(fresh.getData("n1", "_LastEpisodeIndex").data(), 2);
}

} // namespace
} // namespace amorelle
