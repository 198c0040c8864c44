/*
 * Tests whole-file reading, atomic replacement and the sweep that removes temporaries left by
 * writers whose process is gone.
 */
#include "platform/FileIO.h"

#include "support/TempDataDir.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace amorelle {
namespace {

TEST(FileIO, WritesAndReadsBackWholeFile) {
    testing::TempDataDir dir;
    const auto path = dir.path() / "record.dat";
    // The length is given so the zero byte in the middle is kept; a plain literal would stop after
    // the a.
    ASSERT_TRUE(writeFileAtomically(path, std::string("a\0b", 3)).ok());
    auto bytes = readWholeFile(path);
    ASSERT_TRUE(bytes.ok());
    EXPECT_EQ(*bytes, std::string("a\0b", 3));
}

TEST(FileIO, ReplacesWithoutLeavingTemporaries) {
    testing::TempDataDir dir;
    const auto path = dir.path() / "record.dat";
    ASSERT_TRUE(writeFileAtomically(path, "old").ok());
    ASSERT_TRUE(writeFileAtomically(path, "new").ok());
    EXPECT_EQ(*readWholeFile(path), "new");
    // One entry means that neither write left a temporary beside record.dat.
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) ++files;
    EXPECT_EQ(files, 1);
}

TEST(FileIO, ReportsMissingFileAndUnwritableFolder) {
    testing::TempDataDir dir;
    EXPECT_FALSE(readWholeFile(dir.path() / "missing.dat").ok());
    EXPECT_FALSE(writeFileAtomically(dir.path() / "no-such-folder" / "x.dat", "x").ok());
}

TEST(FileIO, SweepRemovesOnlyTemporariesOfDeadWriters) {
    testing::TempDataDir dir;
    std::filesystem::create_directories(dir.path() / "cache");
    // Carries this test's own process id, so the sweep must take its writer as still running.
    const std::string live = ".tmp" + std::to_string(::getpid()) + "_3";
    // Only the first two have .tmp, a process id and a second number; notes.tmp has no number, and
    // tmpx_1 has a letter where the id belongs.
    for (const auto& name :
         {"n1.dat.tmp999999999_0", "cache/ab.tmp999999999_12", "n1.dat", "notes.tmp", "n1_LastBg.dat.tmpx_1"})
        ASSERT_TRUE(writeFileAtomically(dir.path() / name, "x").ok());
    ASSERT_TRUE(writeFileAtomically(dir.path() / ("n2.dat" + live), "x").ok());

    // The count also covers the tmpx_1 file: the two removals are the ones checked below, so
    // nothing else went.
    EXPECT_EQ(removeInterruptedWrites(dir.path()), 2);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "n1.dat.tmp999999999_0"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "cache/ab.tmp999999999_12"));
    EXPECT_TRUE(std::filesystem::exists(dir.path() / ("n2.dat" + live))) << "a running writer's file stays";
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "n1.dat"));
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "notes.tmp"));
}

} // namespace
} // namespace amorelle
