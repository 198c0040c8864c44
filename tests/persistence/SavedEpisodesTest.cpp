/*
 * Checks how a text of novel numbers and episode counters is merged into the saves on disc. Each
 * test writes records through DataKeeper and EpisodeData, runs FillSaveDataFromJsonString(), then
 * loads the records afresh from disc to see what was really stored. A key such as 7 stands for the
 * novel "n7".
 */
#include "persistence/SavedEpisodes.h"

#include "persistence/DataKeeper.h"
#include "persistence/EpisodeData.h"
#include "support/LogCapture.h"
#include "support/TempDataDir.h"

#include <gtest/gtest.h>

namespace amorelle {
namespace {

class SavedEpisodesTest : public ::testing::Test {
protected:
    int storedCounter(const std::string& novelName) {
        auto record = DiscSaveable::LoadFromDisc<IntSaveData>(novelName + "_LastEpisodeIndex");
        // A missing record and a stored zero both read as 0, so a check against 0 does not tell
        // them apart.
        return record ? record->data() : 0;
    }
    void storeCounter(const std::string& novelName, int value) {
        IntSaveData& counter = keeper.getData(novelName, "_LastEpisodeIndex");
        counter.setData(value);
        counter.saveToDisc();
    }
    // A record that has been played: parameters and a resume point in the middle of a node.
    void storeProgress(const std::string& novelName) {
        EpisodeData played(novelName);
        played.clearFastData();
        played.setValueForKey("love", 3);
        played.saveToDisc();
        played.updateLastNodeIndex(42);
        played.updateLastNode_count(2);
    }

    testing::TempDataDir dataDir;
    testing::LogCapture log;
    DataKeeper keeper;
};

TEST_F(SavedEpisodesTest, CountersAreRaisedNeverLoweredAndProgressStartsAfresh) {
    storeCounter("n1", 2);
    storeCounter("n7", 5);
    storeProgress("n1");
    storeProgress("n7");

    // For n1 the incoming 3 beats the stored 2, while n7 keeps its 5 against an incoming 2.
    // Progress is reset for both, even where the counter stays.
    FillSaveDataFromJsonString(keeper, "{'1':3,'7':2}");

    EXPECT_EQ(storedCounter("n1"), 3);
    EXPECT_EQ(storedCounter("n7"), 5);
    for (const char* novel : {"n1", "n7"}) {
        auto progress = DiscSaveable::LoadFromDisc<EpisodeData>(novel);
        ASSERT_TRUE(progress.has_value()) << novel;
        EXPECT_TRUE(progress->keys().empty()) << novel;
        progress->setCurrentNovel(novel);
        progress->loadFastData();
        EXPECT_EQ(progress->getLastNodeIndex(), -1) << novel << " resumes at the start node";
        EXPECT_EQ(progress->getLastNodeCounter(), 0) << novel;
    }
}

TEST_F(SavedEpisodesTest, BareAndBracedTextsMeanTheSame) {
    FillSaveDataFromJsonString(keeper, "3:4,9:2");
    EXPECT_EQ(storedCounter("n3"), 4);
    EXPECT_EQ(storedCounter("n9"), 2);
}

TEST_F(SavedEpisodesTest, PiecesThatMeanNothingAreSkipped) {
    storeProgress("n2");
    FillSaveDataFromJsonString(keeper, "");
    FillSaveDataFromJsonString(keeper, "{}");
    // In turn: no colon, no key, no number, a negative, a zero, a key in double quotes, a key that
    // is a path, and a value beyond the 32-bit limit of 2147483647. One accepted piece for novel 2
    // would raise its counter and wipe the progress checked below.
    FillSaveDataFromJsonString(keeper, "2,:5,2:x,2:-4,2:0,\"2\":6,../x:3,2:99999999999");
    EXPECT_EQ(storedCounter("n2"), 0);
    auto progress = DiscSaveable::LoadFromDisc<EpisodeData>("n2");
    ASSERT_TRUE(progress.has_value());
    EXPECT_EQ(progress->getValueForKey("love"), 3) << "the played record is untouched";
    EXPECT_FALSE(DiscSaveable::LoadFromDisc<EpisodeData>("n../x").has_value());
    EXPECT_TRUE(log.contains("int.Parse(val) = 'x'"));
}

} // namespace
} // namespace amorelle
