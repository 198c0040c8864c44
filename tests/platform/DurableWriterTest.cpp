/*
 * Tests a writer that queues file contents and puts them on disc in the background. A test calls
 * write, may ask pending for bytes still queued, and uses flush or the writer's end to wait for
 * the disc. Failures come back through a callback that gets the path, which one test also uses to
 * see the order of work and to hold the writer still. Queued writes to one file may be merged, but
 * only when no other file comes between them.
 */
#include "platform/DurableWriter.h"

#include "platform/FileIO.h"
#include "support/TempDataDir.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace amorelle {
namespace {

// Each case writes files in order (a name and its bytes) and says what every file holds at the end.
struct WriteCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> writes;
    // Must name every file written, since the test also rejects files in the folder that are not
    // listed here.
    std::map<std::string, std::string> expected;
};

class DurableWrites : public ::testing::TestWithParam<WriteCase> {};

TEST_P(DurableWrites, ReadBackTheLatestAtOnceAndLandWhole) {
    testing::TempDataDir dir;
    std::vector<std::string> failures;
    {
        // Kept in an inner scope so the writer has ended before failures is read; no callback can
        // still be adding to it.
        DurableWriter writer([&](const std::filesystem::path& path, const std::string&) {
            failures.push_back(path.filename().string());
        });
        for (const auto& [file, bytes] : GetParam().writes) {
            writer.write(dir.path() / file, bytes);
            // Asked before the disc is read: an empty answer means the bytes have already landed,
            // whereas a file read first might still hold older bytes.
            const std::optional<std::string> latest = writer.pending(dir.path() / file);
            // Already written is fine too; then the disc holds it.
            EXPECT_EQ(latest ? *latest : readWholeFile(dir.path() / file).value(), bytes) << file;
        }
        writer.flush();
        for (const auto& [file, bytes] : GetParam().expected) {
            EXPECT_FALSE(writer.pending(dir.path() / file).has_value()) << file << " is still queued";
            const Result<std::string> stored = readWholeFile(dir.path() / file);
            ASSERT_TRUE(stored.ok()) << file;
            EXPECT_EQ(*stored, bytes) << file;
        }
    }
    EXPECT_TRUE(failures.empty());
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        EXPECT_TRUE(GetParam().expected.contains(entry.path().filename().string()))
            << "left behind: " << entry.path().filename();
}

// The BytesKeptExactly case gives its length, 3, because a plain literal would end at the leading
// zero byte.
INSTANTIATE_TEST_SUITE_P(
    Cases, DurableWrites,
    ::testing::Values(
        WriteCase{"OneFile", {{"a.dat", "1"}}, {{"a.dat", "1"}}},
        WriteCase{"LatestOfManyWins",
                  {{"a.dat", "1"}, {"a.dat", "2"}, {"a.dat", ""}, {"a.dat", std::string(100000, 'x')}},
                  {{"a.dat", std::string(100000, 'x')}}},
        WriteCase{"InterleavedFiles",
                  {{"a.dat", "a1"}, {"b.dat", "b1"}, {"a.dat", "a2"}, {"c.dat", "c1"}, {"b.dat", "b2"}},
                  {{"a.dat", "a2"}, {"b.dat", "b2"}, {"c.dat", "c1"}}},
        WriteCase{"BytesKeptExactly",
                  {{"z.dat", std::string("\0\xff\n", 3)}},
                  {{"z.dat", std::string("\0\xff\n", 3)}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DurableWriter, FailedWriteIsReportedAndLaterWritesStillLand) {
    testing::TempDataDir dir;
    std::vector<std::string> failures;
    DurableWriter writer([&](const std::filesystem::path& path, const std::string&) {
        failures.push_back(path.filename().string());
    });
    writer.write(dir.path() / "missing-folder" / "a.dat", "1");
    writer.write(dir.path() / "b.dat", "2");
    writer.flush();
    EXPECT_EQ(failures, std::vector<std::string>{"a.dat"});
    // A failed write leaves the queue too; it is not kept for another try.
    EXPECT_FALSE(writer.pending(dir.path() / "missing-folder" / "a.dat").has_value());
    EXPECT_EQ(*readWholeFile(dir.path() / "b.dat"), "2");
}

// Writes into a missing folder all fail, and the failures arrive in the order the writer took the
// files; the first one holds the writer while the others queue behind it.
TEST(DurableWriter, WritesLandInTheOrderAskedAndOnlyBackToBackOnesAreMerged) {
    testing::TempDataDir dir;
    std::mutex mutex;
    std::condition_variable changed;
    bool holding = false;
    bool released = false;
    std::vector<std::string> taken;
    DurableWriter writer([&](const std::filesystem::path& path, const std::string&) {
        std::unique_lock lock(mutex);
        taken.push_back(path.filename().string());
        if (taken.size() > 1) return;
        holding = true;
        changed.notify_all();
        changed.wait(lock, [&] { return released; });
    });
    const auto missing = dir.path() / "missing-folder";
    writer.write(missing / "blocker", "0");
    {
        // The predicate is tested before sleeping, so it does not matter if the callback has
        // already set holding and notified.
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return holding; });
    }
    // A resume point, the parameters twice, the resume point again: merging the resume points in
    // either place would let one land ahead of parameters asked for before it.
    writer.write(missing / "resume", "1");
    writer.write(missing / "parameters", "1");
    writer.write(missing / "parameters", "2");
    writer.write(missing / "resume", "2");
    // Two resume writes are queued here; pending gives the newer.
    EXPECT_EQ(writer.pending(missing / "resume"), std::optional<std::string>("2"));
    {
        std::lock_guard lock(mutex);
        released = true;
    }
    // Has to come before flush, which would otherwise wait on a writer that is itself waiting for
    // released.
    changed.notify_all();
    writer.flush();
    // Six writes went in with the blocker's, less one: the two parameters writes, back to back,
    // became one, while the resume writes around them stayed apart.
    EXPECT_EQ(taken, (std::vector<std::string>{"blocker", "resume", "parameters", "resume"}));
    EXPECT_FALSE(writer.pending(missing / "resume").has_value());
}

TEST(DurableWriter, EndingTheWriterWritesEverythingQueued) {
    testing::TempDataDir dir;
    {
        DurableWriter writer;
        for (int i = 0; i < 50; ++i)
            writer.write(dir.path() / std::string("f").append(std::to_string(i % 7)), std::to_string(i));
    }
    for (int file = 0; file < 7; ++file) {
        // The last i below 50 with i % 7 equal to file: file 0 gives 49, and file 1 gives 49 - 48
        // % 7 = 43.
        const int last = 49 - (49 - file) % 7;
        EXPECT_EQ(*readWholeFile(dir.path() / std::string("f").append(std::to_string(file))),
                  std::to_string(last));
    }
}

} // namespace
} // namespace amorelle
