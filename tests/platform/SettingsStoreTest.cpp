/*
 * Tests settings kept as key and value in a JSON file. Values live in memory until save, and the
 * writing goes through a shared DurableWriter, so tests flush it where they need the file to be on
 * disk. A store opened later on the same path reads the values back. Further cases cover leftover,
 * damaged and unwritable files and a process killed while it saves. The last tests load reader
 * settings from such a store and step through the text speeds.
 */
#include "platform/DurableWriter.h"
#include "platform/FileIO.h"
#include "platform/ReaderSettings.h"
#include "platform/SettingsStore.h"

#include "support/LogCapture.h"
#include "support/TempDataDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace amorelle {
namespace {

class SettingsStoreTest : public ::testing::Test {
protected:
    testing::TempDataDir dir;
    // Built from dir, so it has to be declared after it.
    std::filesystem::path file = dir.path() / "settings.json";
};

TEST_F(SettingsStoreTest, ValuesSurviveOnlyAnExplicitSave) {
    {
        SettingsStore store(file);
        store.setInt("firstStart", 1);
        store.setString("u_id", "abc");
        store.setString("lang", "Русский");
        store.save();
        store.setInt("sound", 0); // never saved
    }
    DurableWriter::shared().flush();
    SettingsStore reopened(file);
    EXPECT_EQ(reopened.getInt("firstStart"), 1);
    EXPECT_EQ(reopened.getString("u_id"), "abc");
    EXPECT_EQ(reopened.getString("lang"), "Русский");
    EXPECT_FALSE(reopened.hasKey("sound"));
    // A missing key gives the caller's fallback, here 1, and not the 0 that was set without a
    // save.
    EXPECT_EQ(reopened.getInt("sound", 1), 1);
}

// The game's store opens from the data directory of its first use after a reset: a reset reads back
// what was saved, and a test's fresh folder starts with nothing an earlier test kept.
TEST(SharedSettingsStore, OpensFromTheDataDirectoryOfItsFirstUse) {
    {
        testing::TempDataDir first;
        SettingsStore::shared().setInt("lang", 1);
        SettingsStore::shared().setInt("sound", 0);
        SettingsStore::shared().save();
        SettingsStore::shared().setInt("FX", 0); // never saved
        // Drops the open store together with the unsaved FX value; the next shared() call reads
        // the file again. There is no flush in between, so saved values must be readable straight
        // after a reset.
        SettingsStore::installed.reset();
        EXPECT_EQ(SettingsStore::shared().getInt("lang", -1), 1);
        EXPECT_EQ(SettingsStore::shared().getInt("sound", -1), 0);
        EXPECT_FALSE(SettingsStore::shared().hasKey("FX"));
    }
    testing::TempDataDir second;
    // No reset is called here: leaving the first folder and making the second is enough for
    // shared() to open a store without the old keys.
    EXPECT_FALSE(SettingsStore::shared().hasKey("lang"));
    SettingsStore::shared().setInt("lang", 0);
    SettingsStore::shared().save();
    DurableWriter::shared().flush();
    EXPECT_TRUE(std::filesystem::exists(second.path() / "settings.json"));
}

TEST_F(SettingsStoreTest, KindsDoNotMix) {
    SettingsStore store(file);
    // A key has the kind it was last stored with. Asking for the other kind gives the fallback,
    // even for a text made of digits, and storing a number under the same key replaces the text.
    store.setString("FX", "1");
    EXPECT_EQ(store.getInt("FX", 7), 7) << "a text is not read as a number";
    store.setInt("FX", 1);
    EXPECT_EQ(store.getString("FX", "none"), "none");
}

TEST_F(SettingsStoreTest, LeftoverOfAnInterruptedSaveLeavesThePreviousSettingsReadable) {
    {
        SettingsStore store(file);
        store.setInt("sound", 1);
        store.save();
    }
    DurableWriter::shared().flush();
    // A crash mid-save leaves a torn temporary beside the file, never a torn file.
    ASSERT_TRUE(writeFileAtomically(dir.path() / "settings.json.tmp4242_0", "{\"sound\": 0, \"FX").ok());
    SettingsStore reopened(file);
    EXPECT_EQ(reopened.getInt("sound"), 1);
}

TEST_F(SettingsStoreTest, KilledWhileSavingLeavesAReadableFile) {
    {
        SettingsStore store(file);
        store.setInt("counter", 0);
        store.save();
    }
    // The file with counter 0 has to be on disk before the first fork, so that there is something
    // readable however early the child is killed.
    DurableWriter::shared().flush();
    for (int round = 0; round < 5; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            SettingsStore store(file);
            // The child never leaves this loop and ends only by being killed, so it cannot run on
            // into the parent's checks.
            for (int i = 0;; ++i) {
                store.setInt("counter", i);
                // The length moves between 4096 and 4607 characters, so saves differ in size, and
                // a file mixed from two of them would not parse cleanly.
                store.setString("padding", std::string(static_cast<size_t>(4096 + i % 512), 'x'));
                store.save();
            }
        }
        // Give it time for a few saves, then kill it wherever it is.
        for (int wait = 0; wait < 200 && SettingsStore(file).getInt("counter") == 0; ++wait) ::usleep(1000);
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);

        // A new capture for each round starts the error count at zero. The child has been reaped
        // by now, so nothing writes the file any more. Whichever save came last is acceptable, so
        // the test asks only that the key is there, not for its value.
        testing::LogCapture log;
        SettingsStore reopened(file);
        EXPECT_EQ(log.errorCount(), 0) << "round " << round;
        EXPECT_TRUE(reopened.hasKey("counter"));
    }
}

TEST_F(SettingsStoreTest, DamagedFileStartsEmptyWithAnError) {
    ASSERT_TRUE(writeFileAtomically(file, "{not json").ok());
    testing::LogCapture log;
    SettingsStore store(file);
    EXPECT_FALSE(store.hasKey("sound"));
    // Damage costs the stored values but not the run: the store opens empty and logs exactly one
    // error.
    EXPECT_EQ(log.errorCount(), 1);
}

TEST_F(SettingsStoreTest, FailedSaveIsReportedAndKeepsValuesInMemory) {
    testing::LogCapture log;
    // The parent folder does not exist, so the write fails. The log is checked after the flush, by
    // which time the writer has tried and reported it.
    SettingsStore store(dir.path() / "missing-folder" / "settings.json");
    store.setInt("vibro", 1);
    store.save();
    DurableWriter::shared().flush();
    EXPECT_EQ(store.getInt("vibro"), 1);
    EXPECT_EQ(log.errorCount(), 1);
}

} // namespace
} // namespace amorelle

namespace amorelle {
namespace {

TEST(ReaderSettingsTest, DefaultsKeepTheOldWayAndValuesAreKeptInRange) {
    testing::TempDataDir dir;
    SettingsStore store(dir.path() / "settings.json");
    const ReaderSettings fresh = ReaderSettings::load(store);
    EXPECT_EQ(fresh.lettersPerSecond, 0) << "lines appear whole";
    EXPECT_FALSE(fresh.skip);
    EXPECT_FALSE(fresh.autoAdvance);
    EXPECT_EQ(fresh.musicVolume, 100);
    EXPECT_EQ(fresh.effectsVolume, 100);

    // Levels are limited to 0 to 100 when they are loaded: 250 becomes 100 and -3 becomes 0.
    store.setInt("musicLevel", 250);
    store.setInt("FXLevel", -3);
    const ReaderSettings odd = ReaderSettings::load(store);
    EXPECT_EQ(odd.musicVolume, 100);
    EXPECT_EQ(odd.effectsVolume, 0);
}

TEST(ReaderSettingsTest, TextSpeedStepsThroughTheOfferedSpeedsAndWraps) {
    ReaderSettings settings;
    std::vector<int> seen;
    // Takes one step more than there are speeds, so the wrap is seen too: from the default 0 to
    // 90, 45, 20, back to 0 and on to 90 again.
    for (size_t i = 0; i < ReaderSettings::textSpeeds.size() + 1; ++i) {
        settings.nextTextSpeed();
        seen.push_back(settings.lettersPerSecond);
    }
    EXPECT_EQ(seen, (std::vector<int>{90, 45, 20, 0, 90}));
    // 30 lies between the offered 45 and 20, so textSpeedIndex gives the index of 20.
    settings.lettersPerSecond = 30;
    EXPECT_EQ(ReaderSettings::textSpeeds[static_cast<size_t>(settings.textSpeedIndex())], 20)
        << "a speed not offered counts as the next slower one";
}

} // namespace
} // namespace amorelle
