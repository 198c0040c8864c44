#include "app/ContentWatch.h"

#include "support/TempDataDir.h"

#include "platform/FileIO.h"

#include <gtest/gtest.h>

#include <chrono>

namespace amorelle {
namespace {

using namespace std::chrono_literals;

// Drains the queue until the count reaches the wanted one, for at most the given real time while the
// watch's thread looks at the disc.
bool drainUntil(MainThreadQueue& queue, const int& count, int wanted, std::chrono::milliseconds most = 5s) {
    const auto deadline = std::chrono::steady_clock::now() + most;
    while (std::chrono::steady_clock::now() < deadline) {
        queue.drain();
        if (count >= wanted) return true;
        queue.waitForOutstandingWork(2ms);
    }
    return false;
}

TEST(ContentWatch, EachNewCatalogueIsToldOnceAndAnUnchangedOneNever) {
    testing::TempDataDir dir;
    ASSERT_TRUE(writeFileAtomically(dir.path() / "catalog.json", "{}").ok());
    MainThreadQueue queue;
    int changes = 0;
    ContentWatch watch(
        queue, dir.path(), [&changes] { ++changes; }, 5ms);

    // A build under way removes nothing the watch minds; the catalogue written at its end is one change.
    ASSERT_TRUE(writeFileAtomically(dir.path() / "catalog.json", R"({"assets": []})").ok());
    EXPECT_TRUE(drainUntil(queue, changes, 1));
    // Forty looks at the unchanged catalogue.
    EXPECT_FALSE(drainUntil(queue, changes, 2, 200ms)) << "the same catalogue again";
    ASSERT_TRUE(writeFileAtomically(dir.path() / "catalog.json", R"({"assets": [], "files": {}})").ok());
    EXPECT_TRUE(drainUntil(queue, changes, 2));
}

} // namespace
} // namespace amorelle
