#include "platform/FileIO.h"

#include "support/TempDataDir.h"

#include <gtest/gtest.h>

namespace amorelle {
namespace {

TEST(FileIO, WritesAndReadsBackWholeFile) {
    testing::TempDataDir dir;
    const auto path = dir.path() / "record.dat";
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
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path()))
        ++files;
    EXPECT_EQ(files, 1);
}

TEST(FileIO, ReportsMissingFileAndUnwritableFolder) {
    testing::TempDataDir dir;
    EXPECT_FALSE(readWholeFile(dir.path() / "missing.dat").ok());
    EXPECT_FALSE(writeFileAtomically(dir.path() / "no-such-folder" / "x.dat", "x").ok());
}

} // namespace
} // namespace amorelle
