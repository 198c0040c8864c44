#include "platform/ContentCatalog.h"

#include "ContentCatalogTestServer.h"
#include "support/LogCapture.h"
#include "support/TempDataDir.h"

#include "platform/FileIO.h"

#include <gtest/gtest.h>

#include <chrono>

namespace amorelle {
namespace {

using namespace std::chrono_literals;
using testing::ContentTestServer;
using testing::TestCatalog;

// Runs main-thread answers until the condition holds, for at most ten seconds of real time.
bool pumpUntil(MainThreadQueue& queue, const std::function<bool()>& condition,
               const std::function<void()>& eachPass = {}) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
        queue.drain();
        if (eachPass) eachPass();
        if (condition()) return true;
        queue.waitForOutstandingWork(2ms);
    }
    return false;
}

std::string bytesOf(char c, size_t size) {
    return std::string(size, c);
}

TestCatalog episodeCatalog() {
    TestCatalog catalog;
    catalog.add("text", "n1_ep1", "intro\tПривет\tHello", {"n1_ep1"});
    catalog.add("text", "n1_note_a", bytesOf('a', 70000), {"n1_ep1"});
    catalog.add("text", "n1_note_b", bytesOf('b', 30000), {"n1_ep1"});
    catalog.add("text", "startList", "{}");
    return catalog;
}

struct Session {
    explicit Session(const std::string& location, const std::filesystem::path& cache)
        : catalog(queue, location, cache) {}

    // Downloads the key's files, checking on the way that progress only grows and reaches 1 only at the end.
    bool download(const std::string& key) {
        int calls = 0;
        bool result = false;
        auto progress = catalog.downloadDependencies(key, [&](bool ok) {
            ++calls;
            result = ok;
        });
        float last = 0;
        bool monotonic = true;
        int timesAtOne = 0;
        const bool finished = pumpUntil(
            queue, [&] { return progress->isDone(); },
            [&] {
                const float now = progress->fraction();
                monotonic = monotonic && now >= last;
                if (now == 1.0f && last != 1.0f) ++timesAtOne;
                last = now;
            });
        EXPECT_TRUE(finished);
        EXPECT_TRUE(monotonic);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(progress->succeeded(), result);
        EXPECT_EQ(progress->fraction() == 1.0f, result);
        EXPECT_LE(timesAtOne, 1);
        return result;
    }

    std::shared_ptr<std::string> loadText(const std::string& key) {
        bool answered = false;
        std::shared_ptr<std::string> text;
        catalog.loadAsset<std::string>("text", key,
                                       [&](ContentCatalog::Handle, std::shared_ptr<std::string> loaded) {
                                           answered = true;
                                           text = std::move(loaded);
                                       });
        EXPECT_TRUE(pumpUntil(queue, [&] { return answered; }));
        return text;
    }

    MainThreadQueue queue;
    ContentCatalog catalog;
};

class ContentCatalogTest : public ::testing::Test {
protected:
    std::filesystem::path cache() const { return dataDir.path() / "content-cache"; }

    testing::LogCapture log;
    testing::TempDataDir dataDir;
    ContentTestServer server;
    TestCatalog content = episodeCatalog();
};

TEST_F(ContentCatalogTest, DownloadsWhatTheKeyNeedsAndLoadsIt) {
    content.publish(server);
    Session session(server.address(), cache());
    ASSERT_TRUE(session.download("n1_ep1"));
    EXPECT_EQ(server.fileRequests(), 3);
    auto text = session.loadText("n1_ep1");
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, "intro\tПривет\tHello");
    EXPECT_EQ(server.fileRequests(), 3);
}

TEST_F(ContentCatalogTest, NextSessionDoesNotDownloadCachedFilesAgain) {
    content.publish(server);
    ASSERT_TRUE(Session(server.address(), cache()).download("n1_ep1"));
    server.resetCounts();
    Session again(server.address(), cache());
    EXPECT_TRUE(again.download("n1_ep1"));
    EXPECT_EQ(server.fileRequests(), 0);
    EXPECT_EQ(server.requestsFor("catalog.json"), 1);
}

TEST_F(ContentCatalogTest, FileCorruptedInTransitIsRejectedAndFetchedAgainLater) {
    content.publish(server);
    const std::string& hash = content.index.assets[1].file;
    server.put(hash, bytesOf('x', 70000));
    {
        Session session(server.address(), cache());
        EXPECT_FALSE(session.download("n1_ep1"));
        EXPECT_FALSE(std::filesystem::exists(cache() / hash));
        EXPECT_FALSE(session.loadText("n1_note_a"));
    }
    content.publish(server);
    server.resetCounts();
    EXPECT_TRUE(Session(server.address(), cache()).download("n1_ep1"));
    EXPECT_EQ(server.fileRequests(), 1);
    EXPECT_EQ(server.requestsFor(hash), 1);
}

TEST_F(ContentCatalogTest, ContentUpdateDownloadsOnlyChangedFiles) {
    content.publish(server);
    ASSERT_TRUE(Session(server.address(), cache()).download("n1_ep1"));

    TestCatalog updated;
    updated.add("text", "n1_ep1", "intro\tПривет!\tHello!", {"n1_ep1"});
    updated.add("text", "n1_note_a", bytesOf('a', 70000), {"n1_ep1"});
    updated.add("text", "n1_note_b", bytesOf('b', 30000), {"n1_ep1"});
    updated.publish(server);
    server.resetCounts();

    Session session(server.address(), cache());
    ASSERT_TRUE(session.download("n1_ep1"));
    EXPECT_EQ(server.fileRequests(), 1);
    EXPECT_EQ(*session.loadText("n1_ep1"), "intro\tПривет!\tHello!");
}

TEST_F(ContentCatalogTest, PlaysOfflineFromTheCache) {
    content.publish(server);
    ASSERT_TRUE(Session(server.address(), cache()).download("n1_ep1"));
    const std::string address = server.address();
    server.stop();

    Session offline(address, cache());
    EXPECT_TRUE(offline.download("n1_ep1"));
    ASSERT_TRUE(offline.loadText("n1_ep1"));
    // Nothing of "startList" was ever fetched, so without the network it cannot be had.
    EXPECT_FALSE(offline.download("startList"));
}

TEST_F(ContentCatalogTest, NoNetworkAndNoCacheFails) {
    const std::string address = server.address();
    server.stop();
    Session offline(address, cache());
    EXPECT_FALSE(offline.download("n1_ep1"));
    EXPECT_FALSE(offline.loadText("n1_ep1"));
}

TEST_F(ContentCatalogTest, ClearedCacheDownloadsEverythingAgain) {
    content.publish(server);
    {
        Session session(server.address(), cache());
        ASSERT_TRUE(session.download("n1_ep1"));
        session.catalog.clearCache();
        ASSERT_TRUE(pumpUntil(session.queue, [&] { return session.queue.outstandingWork() == 0; }));
    }
    server.resetCounts();
    EXPECT_TRUE(Session(server.address(), cache()).download("n1_ep1"));
    EXPECT_EQ(server.fileRequests(), 3);
}

TEST_F(ContentCatalogTest, UnknownKeyFails) {
    content.publish(server);
    Session session(server.address(), cache());
    EXPECT_FALSE(session.download("n9_ep9"));
    EXPECT_TRUE(log.contains("content key 'n9_ep9' is not in the catalogue"));
}

TEST_F(ContentCatalogTest, LoadFetchesWhatIsMissing) {
    content.publish(server);
    Session session(server.address(), cache());
    ASSERT_TRUE(session.loadText("startList"));
    EXPECT_EQ(server.fileRequests(), 1);
}

TEST_F(ContentCatalogTest, TamperedCacheFileIsDeletedAndNotUsed) {
    content.publish(server);
    ASSERT_TRUE(Session(server.address(), cache()).download("n1_ep1"));
    const std::string& hash = content.index.assets[0].file;
    ASSERT_TRUE(writeFileAtomically(cache() / hash, "intro\tПРИВЕТ\tHELLO").ok());
    server.stop();

    Session offline(server.address(), cache());
    EXPECT_FALSE(offline.loadText("n1_ep1"));
    EXPECT_FALSE(std::filesystem::exists(cache() / hash));
}

TEST_F(ContentCatalogTest, HandlesShareLoadedAssetsUntilTheLastIsReleased) {
    content.publish(server);
    Session session(server.address(), cache());
    ASSERT_TRUE(session.download("n1_ep1"));

    std::vector<ContentCatalog::Handle> handles;
    std::vector<std::vector<std::shared_ptr<std::string>>> lists;
    for (int i = 0; i < 2; ++i)
        session.catalog.loadAllWithLabel<std::string>(
            "text", "n1_ep1",
            [&](ContentCatalog::Handle handle,
                std::optional<std::vector<std::shared_ptr<std::string>>> texts) {
                handles.push_back(handle);
                lists.push_back(texts.value_or(std::vector<std::shared_ptr<std::string>>{}));
            });
    ASSERT_TRUE(pumpUntil(session.queue, [&] { return lists.size() == 2; }));
    ASSERT_EQ(lists[0].size(), 3u);
    EXPECT_EQ(lists[0][1], lists[1][1]);
    EXPECT_NE(handles[0], handles[1]);

    session.catalog.release(handles[0]);
    EXPECT_EQ(session.catalog.loadedCount(), 3u);
    session.catalog.release(handles[1]);
    EXPECT_EQ(session.catalog.loadedCount(), 0u);
}

// The answer to a load comes a little later, from the decoding threads; letting go of the same asset
// meanwhile must not take it from the load still on its way.
TEST_F(ContentCatalogTest, ReleaseWhileAnotherLoadIsOnItsWayKeepsTheAssetForIt) {
    content.publish(server);
    Session session(server.address(), cache());
    ASSERT_TRUE(session.download("n1_ep1"));
    ContentCatalog::Handle first = ContentCatalog::noHandle;
    session.catalog.loadAsset<std::string>("text", "n1_note_a", [&](ContentCatalog::Handle handle, auto) { first = handle; });
    ASSERT_TRUE(pumpUntil(session.queue, [&] { return first != ContentCatalog::noHandle; }));

    bool answered = false;
    std::shared_ptr<std::string> again;
    session.catalog.loadAsset<std::string>("text", "n1_note_a",
                                           [&](ContentCatalog::Handle, std::shared_ptr<std::string> text) {
                                               answered = true;
                                               again = std::move(text);
                                           });
    session.catalog.release(first);
    ASSERT_TRUE(pumpUntil(session.queue, [&] { return answered; }));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(*again, bytesOf('a', 70000));
    EXPECT_EQ(session.catalog.loadedCount(), 1u);
    EXPECT_EQ(log.errorCount(), 0);
}

TEST_F(ContentCatalogTest, ReadsAFolderAsWell) {
    const std::filesystem::path folder = dataDir.path() / "built";
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(writeFileAtomically(folder / "catalog.json", writeCatalogIndex(content.index)).ok());
    for (const auto& [hash, bytes] : content.files)
        ASSERT_TRUE(writeFileAtomically(folder / hash, bytes).ok());
    Session session(folder.string(), cache());
    ASSERT_TRUE(session.download("n1_ep1"));
    EXPECT_EQ(*session.loadText("n1_ep1"), "intro\tПривет\tHello");
}

} // namespace
} // namespace amorelle
