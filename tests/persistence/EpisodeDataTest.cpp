/*
 * Covers the progress of one novel, which is spread over one record of named parameters and a set
 * of small fast records, each with its own file for a value such as the last node or background.
 * Naming the novel fixes the names of them all, so it comes before loading the fast records. The
 * tests change an object, drop it and rebuild the progress from disc with reopen, or delete a file
 * and watch whether the next update brings it back, which shows when something is written.
 */
#include "persistence/EpisodeData.h"

#include "platform/DurableWriter.h"
#include "platform/FileIO.h"
#include "support/LogCapture.h"
#include "support/RecordFiles.h"
#include "support/TempDataDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace amorelle {
namespace {

using testing::recordFileExists;
using testing::removeRecordFile;

// What the game manager does to continue a novel: load the parameters, name them, load the fast records.
EpisodeData reopen(const std::string& novel) {
    // A missing file gives an empty object instead of an error. The name is set by hand because a
    // loaded record comes back unnamed, and it has to precede loadFastData, which finds its files
    // by names built from it.
    EpisodeData progress = DiscSaveable::LoadFromDisc<EpisodeData>(novel).value_or(EpisodeData());
    progress.setCurrentNovel(novel);
    progress.loadFastData();
    return progress;
}

TEST(EpisodeData, NamingTheNovelNamesEveryRecord) {
    EpisodeData progress("n3");
    EXPECT_EQ(progress.CurrentNovel(), "n3");
    EXPECT_EQ(progress.loadedPath, "n3");
    EXPECT_EQ(progress.lastNodeIndexKeyName, "n3_LastNodeIndex");
    EXPECT_EQ(progress.lastNodeCountKeyName, "n3_LastNodeCount");
    EXPECT_EQ(progress.lastBgKeyName, "n3_LastBg");
    EXPECT_EQ(progress.lastBgPosKeyName, "n3_LastBg_pos");
    EXPECT_EQ(progress.lastBGMusicKeyName, "n3_LastBgMusic");
    EXPECT_EQ(progress.lastClothesKeyName, "n3_LastClothes");
}

TEST(EpisodeData, NewRecordStartsAtTheStartNodeUntilReloadedWithoutItsFile) {
    testing::TempDataDir dir;
    EpisodeData progress("n1");
    progress.clearFastData();
    EXPECT_EQ(progress.getLastNodeIndex(), -1);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << "clearing writes nothing";
    progress.saveToDisc();
    progress.markDirty();
    progress.saveToDisc();
    EXPECT_TRUE(recordFileExists("n1"));
    EXPECT_FALSE(recordFileExists("n1_LastNodeIndex"));
    // The index record was never saved, so the -1 set by clearing is gone and the missing file
    // reads as 0.
    EXPECT_EQ(reopen("n1").getLastNodeIndex(), 0);
}

struct SetCase {
    const char* name;
    const char* key;
    int32_t value;
    bool dirty;
};

// Starting from trust = 3, writing 3 again leaves the flag down and 4 raises it. Names are
// case-sensitive, so Trust with 3 is a new entry and counts as a change.
class SetValue : public ::testing::TestWithParam<SetCase> {};

TEST_P(SetValue, MarksDirtyOnlyOnAChange) {
    EpisodeData progress("n1");
    progress.setValueForKey("trust", 3);
    progress.setValueForKey("hairNum", 1);
    // The two calls above raised the flag; it is lowered so that only the next call can raise it.
    progress.isDirty = false;
    progress.setValueForKey(GetParam().key, GetParam().value);
    EXPECT_EQ(progress.isDirty, GetParam().dirty);
    EXPECT_EQ(progress.getValueForKey(GetParam().key), GetParam().value);
    EXPECT_EQ(progress.keys().size(), progress.vals().size());
}

INSTANTIATE_TEST_SUITE_P(Cases, SetValue,
                         ::testing::Values(SetCase{"SameValue", "trust", 3, false},
                                           SetCase{"OtherValue", "trust", 4, true},
                                           SetCase{"NewName", "Trust", 3, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EpisodeData, NameSetTwiceKeepsOneEntry) {
    EpisodeData progress("n1");
    progress.setValueForKey("bodyNum", 1);
    progress.setValueForKey("bodyNum", 2);
    EXPECT_EQ(progress.keys(), std::vector<std::string>{"bodyNum"});
    EXPECT_EQ(progress.vals(), std::vector<int32_t>{2});
}

TEST(EpisodeData, StoredRepeatedNameReadsItsFirstOccurrence) {
    testing::TempDataDir dir;
    EpisodeData written("n1");
    written.setValueForKey("k1", 1);
    written.setValueForKey("k2", 2);
    written.setValueForKey("k3", 3);
    std::string bytes = nrbf::encode(written.toNrbf());
    const size_t third = bytes.rfind("k3");
    ASSERT_NE(third, std::string::npos);
    // Turns the last k3 into k1 within the encoded bytes, which gives a repeated name that
    // setValueForKey would not create. The length stays the same, so the rest of the data still
    // decodes.
    bytes[third + 1] = '1';
    ASSERT_TRUE(writeFileAtomically(DiscSaveable::recordPath("n1"), bytes).ok());

    EpisodeData loaded = DiscSaveable::LoadFromDisc<EpisodeData>("n1").value();
    EXPECT_EQ(loaded.keys(), (std::vector<std::string>{"k1", "k2", "k1"}));
    EXPECT_EQ(loaded.getValueForKey("k1"), 1);
    // Reading and writing agree on the first match: the 1 at index 0 becomes 7, while the 3 behind
    // the repeated name stays.
    loaded.setValueForKey("k1", 7);
    EXPECT_EQ(loaded.vals(), (std::vector<int32_t>{7, 2, 3}));
}

TEST(EpisodeData, AbsentParametersReadAsTheirDefaults) {
    EpisodeData progress("n1");
    // An unset accessory number reads -1 while a plain lookup reads 0, so the getter has a default
    // of its own.
    EXPECT_EQ(progress.getAccessoriesNum(), -1);
    EXPECT_EQ(progress.getValueForKey("trust"), 0);
    EXPECT_EQ(progress.getValueForKey("trust", 9), 9);
    progress.setAccessoriesNum(4);
    EXPECT_EQ(progress.getAccessoriesNum(), 4);
    EXPECT_EQ(progress.getValueForKey("accessNum"), 4);
}

TEST(EpisodeData, UpdatesReachTheDiscAtOnce) {
    testing::TempDataDir dir;
    {
        EpisodeData progress("n2");
        progress.clearFastData();
        // No explicit save follows, so each update has to write its own record.
        progress.updateLastNodeIndex(14);
        progress.updateLastNode_count(3);
        progress.updateLastBGPosition(0.25f);
        progress.updateLastBackground("street");
        progress.updateLastBGMusic("calm");
        progress.updateLastClothes("2,5");
    }
    const EpisodeData reopened = reopen("n2");
    EXPECT_EQ(reopened.getLastNodeIndex(), 14);
    EXPECT_EQ(reopened.getLastNodeCounter(), 3);
    EXPECT_EQ(reopened.getLastBGposition(), 0.25f);
    EXPECT_EQ(reopened.getLastBG(), "street");
    EXPECT_EQ(reopened.getLastBGMusic(), "calm");
    EXPECT_EQ(reopened.getLastClothes(), "2,5");
}

// A process killed after the story moved on must not resume past a look or choice it lost.
TEST(EpisodeData, MovingToANodeWritesParametersChangedBeforeIt) {
    testing::TempDataDir dir;
    {
        EpisodeData progress("n1");
        progress.clearFastData();
        progress.setValueForKey("clothesNum", 4);
        // No save is called for the parameters; moving to node 7 has to take the changed
        // clothesNum to disc as well.
        progress.updateLastNodeIndex(7);
    }
    EXPECT_EQ(reopen("n1").getValueForKey("clothesNum"), 4);

    EpisodeData loaded = reopen("n1");
    removeRecordFile("n1");
    loaded.updateLastNodeIndex(8);
    EXPECT_FALSE(recordFileExists("n1")) << "parameters unchanged since loading are not written again";
    loaded.setValueForKey("trust", 2);
    // Moving to 9 writes the new trust value and lowers the flag, so the move to 10 leaves the
    // parameters alone. Single-value records differ: their flag stays up after a save.
    loaded.updateLastNodeIndex(9);
    removeRecordFile("n1");
    loaded.updateLastNodeIndex(10);
    EXPECT_FALSE(recordFileExists("n1")) << "written once per change, not on every later move";
    EXPECT_EQ(reopen("n1").getLastNodeIndex(), 10);
}

TEST(EpisodeData, SameBackgroundAgainWritesOnlyAnOnceChangedRecord) {
    testing::TempDataDir dir;
    {
        EpisodeData progress("n1");
        progress.clearFastData();
        progress.updateLastBackground("park");
    }
    EpisodeData loaded = reopen("n1");
    removeRecordFile("n1_LastBg");
    loaded.updateLastBackground("park");
    EXPECT_FALSE(recordFileExists("n1_LastBg")) << "an unchanged loaded record is not written";
    loaded.updateLastBackground("beach");
    loaded.updateLastBackground("beach");
    removeRecordFile("n1_LastBg");
    // The value is beach already. The record was marked when it changed from park, and the mark
    // survives saving, so even this call writes.
    loaded.updateLastBackground("beach");
    EXPECT_TRUE(recordFileExists("n1_LastBg")) << "a changed record is written on every call";
}

TEST(EpisodeData, EndingAnEpisodeResetsTheStageButKeepsParametersAndClothes) {
    testing::TempDataDir dir;
    {
        EpisodeData progress("n1");
        progress.clearFastData();
        progress.setValueForKey("trust", 5);
        progress.setValueForKey("clothesNum", 2);
        progress.updateLastNodeIndex(40);
        progress.updateLastNode_count(2);
        progress.updateLastBGPosition(0.5f);
        progress.updateLastBackground("park");
        progress.updateLastBGMusic("theme");
        progress.updateLastClothes("1,2");
        // Resets the index to -1 and the other stage values to 0 or empty, and writes them, so
        // reopening gives the stored -1 and not the 0 of a missing file. Clothes are cleared in
        // memory only: the object reads empty while the file still holds 1,2 for the next episode.
        progress.curEpisodeEnded();
        EXPECT_EQ(progress.getLastClothes(), "");
    }
    const EpisodeData next = reopen("n1");
    EXPECT_EQ(next.getLastNodeIndex(), -1);
    EXPECT_EQ(next.getLastNodeCounter(), 0);
    EXPECT_EQ(next.getLastBGposition(), 0.0f);
    EXPECT_EQ(next.getLastBG(), "");
    EXPECT_EQ(next.getLastBGMusic(), "");
    EXPECT_EQ(next.getLastClothes(), "1,2");
    EXPECT_EQ(next.getValueForKey("trust"), 5);
    EXPECT_EQ(next.getValueForKey("clothesNum"), 2);
}

TEST(EpisodeData, PrintInfoListsNamesAndTheResumePoint) {
    EpisodeData progress("n1");
    progress.clearFastData();
    {
        testing::LogCapture log;
        progress.PrintInfo();
        ASSERT_EQ(log.lines().size(), 3u);
        EXPECT_EQ(log.lines()[0].text, "Keys And Vals are empty!");
        EXPECT_EQ(log.lines()[1].text, "lastNodeIndexSave=-1");
        EXPECT_EQ(log.lines()[2].text, "lastNodeCount=0");
    }
    progress.setValueForKey("trust", 8);
    progress.setValueForKey("hairNum", 1);
    testing::LogCapture log;
    progress.PrintInfo();
    // One line for each of the two names, without their values, and then the two lines of the
    // resume point.
    ASSERT_EQ(log.lines().size(), 4u);
    EXPECT_EQ(log.lines()[0].text, "trust");
    EXPECT_EQ(log.lines()[1].text, "hairNum");
}

TEST(EpisodeData, StoredListsAreGenericListObjects) {
    EpisodeData progress("n1");
    progress.setValueForKey("a", 1);
    progress.setValueForKey("b", 2);
    const nrbf::Document document = progress.toNrbf();
    const nrbf::ClassObject& root = *document.root();
    EXPECT_EQ(root.layout->memberNames, (std::vector<std::string>{"vals", "keys", "dialGraphName"}));
    const nrbf::ClassObject* vals = document.classAt(*root.member("vals"));
    ASSERT_NE(vals, nullptr);
    EXPECT_EQ(vals->layout->libraryId, 0) << "a system class";
    EXPECT_EQ(vals->layout->memberNames, (std::vector<std::string>{"_items", "_size", "_version"}));
    EXPECT_EQ(root.memberType("vals")->binaryType, nrbf::BinaryType::SystemClass);
    EXPECT_EQ(root.memberType("vals")->className, vals->layout->name);
    // The size is stored apart from the item array, whose length can exceed the count, so a reader
    // must go by _size.
    EXPECT_EQ(std::get<nrbf::Primitive>(*vals->member("_size")).asInt32(), 2);
    EXPECT_TRUE(std::holds_alternative<nrbf::Null>(*root.member("dialGraphName")));
}

} // namespace
} // namespace amorelle
