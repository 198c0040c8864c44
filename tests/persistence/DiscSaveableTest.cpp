/*
 * Exercises how records reach disc and come back: when a save writes at all, what survives a round
 * trip, and what happens when a file is missing, unreadable or cannot be written. A save needs a
 * name and a record that counts as changed. A failed load yields an empty optional, which
 * EpisodeData::loadIntData turns into a named record holding 0. The last test forks processes and
 * kills them to check durability and write order.
 */
#include "persistence/DiscSaveable.h"

#include "persistence/EpisodeData.h"
#include "persistence/FloatSaveData.h"
#include "persistence/IntSaveData.h"
#include "persistence/StringSaveData.h"
#include "platform/DurableWriter.h"
#include "platform/FileIO.h"
#include "support/LogCapture.h"
#include "support/RecordFiles.h"
#include "support/TempDataDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace amorelle {
namespace {

using testing::recordFileExists;
using testing::removeRecordFile;

// Marks the record by hand so that even 0, the value a new integer already holds, gets written.
void storeInt(const std::string& name, int32_t value) {
    IntSaveData record(name);
    record.setData(value);
    record.markDirty();
    record.saveToDisc();
}

// Each case acts on a fresh data directory and says whether the record's file exists afterwards.
struct DirtyCase {
    const char* name;
    std::function<void()> act;
    bool fileWritten;
};

class DirtyRule : public ::testing::TestWithParam<DirtyCase> {};

TEST_P(DirtyRule, DecidesWhetherASaveWrites) {
    testing::TempDataDir dir;
    GetParam().act();
    EXPECT_EQ(recordFileExists("rec"), GetParam().fileWritten);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DirtyRule,
    ::testing::Values(DirtyCase{"FreshIntegerIsNotWritten", [] { IntSaveData("rec").saveToDisc(); }, false},
                      DirtyCase{"FreshFloatIsNotWritten", [] { FloatSaveData("rec").saveToDisc(); }, false},
                      DirtyCase{"FreshStringIsWritten", [] { StringSaveData("rec").saveToDisc(); }, true},
                      DirtyCase{"EqualValueIsNoChange",
                                [] {
                                    // A new record holds 0 already, so setting 0 changes nothing
                                    // and leaves it clean.
                                    IntSaveData record("rec");
                                    record.setData(0);
                                    record.saveToDisc();
                                },
                                false},
                      DirtyCase{"MarkedRecordIsWritten",
                                [] {
                                    FloatSaveData record("rec");
                                    record.markDirty();
                                    record.saveToDisc();
                                },
                                true},
                      DirtyCase{"LoadedUnchangedIsNotRewritten",
                                [] {
                                    storeInt("rec", 5);
                                    IntSaveData loaded = EpisodeData::loadIntData("rec");
                                    // With the file gone, a write by the next save would show as
                                    // the file coming back.
                                    removeRecordFile("rec");
                                    loaded.saveToDisc();
                                },
                                false},
                      DirtyCase{"ChangedOnceIsRewrittenOnEverySave",
                                [] {
                                    storeInt("rec", 5);
                                    IntSaveData loaded = EpisodeData::loadIntData("rec");
                                    loaded.setData(6);
                                    loaded.saveToDisc();
                                    removeRecordFile("rec");
                                    // The value is already 6, so this call changes nothing. The
                                    // flag raised by going from 5 to 6 outlives the first save,
                                    // and the removed file is written again.
                                    loaded.setData(6);
                                    loaded.saveToDisc();
                                },
                                true},
                      DirtyCase{"ExplicitNameWritesThereOnly",
                                [] {
                                    IntSaveData record("other");
                                    record.setData(3);
                                    // A name passed in applies to this one save: the file becomes
                                    // rec.dat while the record keeps the name other.
                                    record.saveToDisc("rec");
                                    EXPECT_EQ(record.loadedPath, "other");
                                    EXPECT_FALSE(recordFileExists("other"));
                                },
                                true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DiscSaveable, FreshIntegerSavedUnchangedLoadsAsZero) {
    testing::TempDataDir dir;
    IntSaveData record("n1_LastNodeIndex");
    record.saveToDisc();
    // Nothing was written, so the plain load finds no record, while loadIntData covers the gap
    // with a new one holding 0.
    EXPECT_FALSE(DiscSaveable::LoadFromDisc<IntSaveData>("n1_LastNodeIndex").has_value());
    EXPECT_EQ(EpisodeData::loadIntData("n1_LastNodeIndex").data(), 0);
}

TEST(DiscSaveable, SaveWithoutANameLogsAndWritesNothing) {
    testing::TempDataDir dir;
    testing::LogCapture log;
    // A string record is used because a new one is written even when unchanged, so the missing
    // name is what stops this save.
    StringSaveData record;
    record.saveToDisc();
    EXPECT_TRUE(log.contains(" DiscSaveable saveToDisc() with EMPTY loadedPath "));
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

// Each record class saved and loaded back holds the same value, clean and unnamed.
struct RoundTrip {
    const char* name;
    std::function<void()> saveAndCheck;
};

class RecordRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(RecordRoundTrip, KeepsTheValue) {
    testing::TempDataDir dir;
    testing::LogCapture log;
    GetParam().saveAndCheck();
    EXPECT_EQ(log.errorCount(), 0);
}

// The mark makes sure of a file even when the value equals the default. The copy must come back
// clean, so that loading alone does not lead to a rewrite, and without a name, because
// LoadFromDisc leaves naming to its caller.
template <typename Record, typename Value> void roundTrip(const Value& value) {
    Record record("rec");
    record.setData(value);
    record.markDirty();
    record.saveToDisc();
    const std::optional<Record> loaded = DiscSaveable::LoadFromDisc<Record>("rec");
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->data(), record.data());
    EXPECT_FALSE(loaded->isDirty);
    EXPECT_FALSE(loaded->loadedPath.has_value());
}

INSTANTIATE_TEST_SUITE_P(
    Classes, RecordRoundTrip,
    ::testing::Values(
        RoundTrip{"IntNegative", [] { roundTrip<IntSaveData>(-123456); }},
        RoundTrip{"IntLowest", [] { roundTrip<IntSaveData>(INT32_MIN); }},
        RoundTrip{"FloatFraction", [] { roundTrip<FloatSaveData>(-0.75f); }},
        RoundTrip{"FloatLarge", [] { roundTrip<FloatSaveData>(3.0e38f); }},
        RoundTrip{"StringEmpty", [] { roundTrip<StringSaveData>(std::optional<std::string>("")); }},
        RoundTrip{"StringNull", [] { roundTrip<StringSaveData>(std::optional<std::string>()); }},
        RoundTrip{"StringCyrillic",
                  [] { roundTrip<StringSaveData>(std::optional<std::string>("Привет, мир")); }},
        RoundTrip{"StringLong",
                  [] { roundTrip<StringSaveData>(std::optional<std::string>(std::string(5000, 'x'))); }},
        RoundTrip{"EpisodeParameters",
                  [] {
                      // Adding a parameter marks the record, so no markDirty is needed. Both lists
                      // must keep their order, because a value belongs to the key at its own
                      // index. The current novel is not a stored member and loads as empty.
                      EpisodeData record("rec");
                      record.setValueForKey("trust", -4);
                      record.setValueForKey("bodyNum", 2);
                      record.setValueForKey("имя", 7);
                      record.saveToDisc();
                      const auto loaded = DiscSaveable::LoadFromDisc<EpisodeData>("rec");
                      ASSERT_TRUE(loaded.has_value());
                      EXPECT_EQ(loaded->keys(), record.keys());
                      EXPECT_EQ(loaded->vals(), record.vals());
                      EXPECT_FALSE(loaded->dialGraphName.has_value());
                      EXPECT_FALSE(loaded->isDirty);
                      EXPECT_EQ(loaded->CurrentNovel(), "");
                  }},
        RoundTrip{"EpisodeEmpty",
                  [] {
                      EpisodeData record("rec");
                      record.markDirty();
                      record.saveToDisc();
                      const auto loaded = DiscSaveable::LoadFromDisc<EpisodeData>("rec");
                      ASSERT_TRUE(loaded.has_value());
                      EXPECT_TRUE(loaded->keys().empty() && loaded->vals().empty());
                  }}),
    [](const auto& info) { return std::string(info.param.name); });

// Files that exist but are not a record of the asked class count as missing and are logged by name.
struct UnreadableCase {
    const char* name;
    std::function<std::string()> contents;
};

class UnreadableFile : public ::testing::TestWithParam<UnreadableCase> {};

TEST_P(UnreadableFile, StartsFreshAndIsLogged) {
    testing::TempDataDir dir;
    ASSERT_TRUE(
        writeFileAtomically(DiscSaveable::recordPath("n1_LastNodeIndex"), GetParam().contents()).ok());
    testing::LogCapture log;
    EXPECT_FALSE(DiscSaveable::LoadFromDisc<IntSaveData>("n1_LastNodeIndex").has_value());
    // This second attempt reads the same bad file again, which is why two errors are expected
    // below. Unlike the bare load it yields a usable record that carries its name.
    const IntSaveData created = EpisodeData::loadIntData("n1_LastNodeIndex");
    EXPECT_EQ(created.data(), 0);
    EXPECT_EQ(created.loadedPath, "n1_LastNodeIndex");
    ASSERT_EQ(log.errorCount(), 2);
    // With position 0, rfind can match only at the very start, so this is a prefix check that
    // leaves the reason after the colon open.
    EXPECT_EQ(log.lines()[0].text.rfind("record n1_LastNodeIndex.dat cannot be loaded and starts fresh: ", 0),
              0u)
        << log.lines()[0].text;
}

// Encodes a valid string record without touching the disc. Its text looks like a number, yet an
// integer load has to refuse it because the class differs.
std::string storedString() {
    StringSaveData record;
    record.setData("42");
    return nrbf::encode(record.toNrbf());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnreadableFile,
    ::testing::Values(UnreadableCase{"Empty", [] { return std::string(); }},
                      UnreadableCase{"Garbage", [] { return std::string("not a record at all"); }},
                      UnreadableCase{"Torn", [] { return storedString().substr(0, 30); }},
                      UnreadableCase{"AnotherClass", storedString},
                      UnreadableCase{"IntegerOfAnotherWidth",
                                     [] {
                                         IntSaveData record;
                                         nrbf::Document document = record.toNrbf();
                                         std::string bytes = nrbf::encode(document);
                                         // Int32 (8) becomes Int16 (7) in the member type, value bytes
                                         // unchanged.
                                         const size_t type = bytes.find("datasave") + 9;
                                         // The member name has eight letters, so 8 past its start
                                         // is the byte for the kind of type and 9 is the primitive
                                         // type itself.
                                         bytes[type] = 7;
                                         // The last byte ends the message and the four before it
                                         // are the value. In N bytes, erasing two from N - 3
                                         // removes the upper half of the little-endian Int32, so
                                         // the data is well formed and only the width is wrong.
                                         bytes.erase(bytes.size() - 3, 2);
                                         return bytes;
                                     }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DiscSaveable, FailedWriteIsLoggedAndTheValueKept) {
    testing::TempDataDir dir;
    std::filesystem::create_directory(DiscSaveable::recordPath("blocked"));
    testing::LogCapture log;
    IntSaveData record("blocked");
    record.setData(9);
    record.saveToDisc();
    // Waits for pending writes, so that the failure has been logged before the errors are counted.
    DurableWriter::shared().flush();
    ASSERT_EQ(log.errorCount(), 1);
    EXPECT_EQ(log.lines()[0].text.rfind("record blocked.dat was not saved: ", 0), 0u) << log.lines()[0].text;
    EXPECT_EQ(record.data(), 9);
    // The flag must stay set after a failure, or a later save would take the 9 as already stored
    // and skip it.
    EXPECT_TRUE(record.isDirty);
}

TEST(DiscSaveable, NameThatWouldLeaveTheDataDirectoryIsRefused) {
    testing::TempDataDir dir;
    testing::LogCapture log;
    IntSaveData record("../n1_LastEpisodeIndex");
    record.setData(4);
    record.saveToDisc();
    // Saving and loading each refuse the name and log it once, hence the count of 2 below. The
    // load gives 0, not the 4 that was set.
    EXPECT_EQ(EpisodeData::loadIntData("../n1_LastEpisodeIndex").data(), 0);
    EXPECT_EQ(
        log.count("record name \"../n1_LastEpisodeIndex\" is not a file name; nothing is read or written"),
        2);
    EXPECT_FALSE(std::filesystem::exists(dir.path().parent_path() / "n1_LastEpisodeIndex.dat"));
}

TEST(DiscSaveable, FilesOfAnEarlierBuildStillLoad) {
    testing::TempDataDir dir;
    const std::filesystem::path fixtures = std::filesystem::path(AMORELLE_FIXTURES_DIR) / "persistence";
    for (const char* name : {"n1_LastNodeIndex", "n1_LastBg", "n1_LastBg_pos", "n1"})
        std::filesystem::copy_file(fixtures / (std::string(name) + ".dat"), DiscSaveable::recordPath(name));
    // The novel has to be named before loadFastData, since the names of the fast records are built
    // from it.
    EpisodeData progress;
    progress.setCurrentNovel("n1");
    progress.loadFastData();
    EXPECT_EQ(progress.getLastNodeIndex(), 17);
    EXPECT_EQ(progress.getLastBG(), "park_evening");
    EXPECT_EQ(progress.getLastBGposition(), -0.5f);
    const auto stored = DiscSaveable::LoadFromDisc<EpisodeData>("n1");
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->keys(),
              (std::vector<std::string>{"bodyNum", "hairNum", "clothesNum", "ep1_first_choice"}));
    EXPECT_EQ(stored->vals(), (std::vector<int32_t>{1, 3, 2, 1}));
}

// A child saves three records in a loop, one after another, and is killed at arbitrary moments; it
// waits for its saves to be durable every few rounds and reports the value then. Afterwards every
// record on disc must be whole, no older than the last value reported durable, and never ahead of a
// record saved before it.
TEST(DiscSaveable, KilledWhileSavingLosesOnlyWritesNotYetDurable) {
    testing::TempDataDir dir;
    testing::LogCapture log;
    constexpr int kills = 20;
    constexpr int32_t durableEvery = 4;
    int32_t lastReported = -1;
    for (int round = 0; round < kills; ++round) {
        int progress[2];
        ASSERT_EQ(::pipe(progress), 0);
        const int32_t first = lastReported + 1;
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(progress[0]);
            // Kept across the loop, so each new step value replaces the last one and marks the
            // record as changed.
            EpisodeData episode("n1");
            for (int32_t value = first;; ++value) {
                IntSaveData counter("counter");
                counter.setData(value);
                // Needed in the very first round: the value 0 equals the default, and without the
                // mark no counter file would be written.
                counter.markDirty();
                counter.saveToDisc();
                StringSaveData text("text");
                text.setData("value " + std::to_string(value));
                text.saveToDisc();
                episode.setValueForKey("step", value);
                episode.saveToDisc();
                // Values 0, 4, 8 and so on go on to the flush. The saves in between may still be
                // pending, which gives the kill something to interrupt.
                if (value % durableEvery != 0) continue;
                // The flush must come before the report, or the parent would count on a value that
                // the kill can still take away.
                DurableWriter::shared().flush();
                // Leaves the child at once, without running the cleanup and the remaining tests it
                // inherited from the parent.
                if (::write(progress[1], &value, sizeof value) != sizeof value) ::_exit(1);
            }
        }
        ::close(progress[1]);
        // Let the child finish a few rounds (more each time) so the kill lands at varied points.
        for (int reads = 0; reads < 1 + round % 4; ++reads) {
            // The limit of five seconds turns a hung child into a failure, where a plain read
            // could wait forever.
            pollfd ready{progress[0], POLLIN, 0};
            ASSERT_EQ(::poll(&ready, 1, 5000), 1) << "the saving child stalled";
            int32_t value = 0;
            ASSERT_EQ(::read(progress[0], &value, sizeof value), static_cast<ssize_t>(sizeof value));
            lastReported = value;
        }
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // Saves reported after the last read were durable too; drain them.
        int32_t value = 0;
        // The parent has closed its own writing end, so after the child's death an emptied pipe
        // reads as end of file and the loop stops.
        while (::read(progress[0], &value, sizeof value) == static_cast<ssize_t>(sizeof value))
            lastReported = value;
        ::close(progress[0]);

        const auto counter = DiscSaveable::LoadFromDisc<IntSaveData>("counter");
        const auto text = DiscSaveable::LoadFromDisc<StringSaveData>("text");
        const auto episode = DiscSaveable::LoadFromDisc<EpisodeData>("n1");
        ASSERT_TRUE(counter && text && episode) << "round " << round;
        ASSERT_EQ(text->data()->rfind("value ", 0), 0u) << *text->data();
        const int32_t counterValue = counter->data();
        const int32_t textValue = std::stoi(text->data()->substr(6));
        // A lost key reads as -1, below any reported value, and so fails the lower bound.
        const int32_t step = episode->getValueForKey("step", -1);
        // Nothing reported durable is lost, and nothing past the next durable point was saved yet.
        for (const int32_t stored : {counterValue, textValue, step}) {
            EXPECT_GE(stored, lastReported) << "round " << round;
            // With 8 reported, the child saves 9 to 12 and then flushes; it cannot reach 13
            // without first reporting 12. So 12, or 8 + 4, is the highest value that can be on
            // disc.
            EXPECT_LE(stored, lastReported + durableEvery) << "round " << round;
        }
        // Saved in the order counter, text, episode: a later one never lands ahead of an earlier one.
        EXPECT_GE(counterValue, textValue) << "round " << round;
        EXPECT_GE(textValue, step) << "round " << round;
        // The next child continues after the lowest of the three: counter 10, text 10 and step 9
        // make it start at 10, so the record that lagged behind misses no value.
        lastReported = std::min({counterValue, textValue, step});
    }
    EXPECT_EQ(log.errorCount(), 0);
}

} // namespace
} // namespace amorelle
