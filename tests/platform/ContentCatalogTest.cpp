/*
 * Runs the content catalogue against a local test server, a folder and a damaged or empty cache. A
 * Session pairs a main-thread queue with a catalogue, and its helpers pump that queue until the
 * answer arrives. The cache directory belongs to the fixture, so opening a second Session on it
 * acts as a restart of the game with the files still on disk. Request counts on the server show
 * what was really fetched, and resetCounts() marks where counting begins. The later tests go one
 * layer down, to the HTTP source's streaming and the cache's handling of incoming files.
 */
#include "platform/ContentCatalog.h"

#include "ContentCatalogTestServer.h"
#include "support/LogCapture.h"
#include "support/TempDataDir.h"

#include "platform/ContentCache.h"
#include "platform/FileIO.h"
#include "platform/HttpContentSource.h"
#include "platform/Sha256.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>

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
        // Answers run first, then the observer, then the condition. The observer therefore still
        // sees the state that the final answers left behind before the loop returns.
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
    // Three assets carry the label "n1_ep1" and "startList" stands outside it, which is why
    // downloading that key costs three files. Other tests take entries 0 and 1 of the index for
    // the episode text and note a, so the order of these calls matters.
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
        // Counts the completion callback, which has to run exactly once by the time the progress
        // reports that it is done.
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
                // Counts arrivals at 1, not passes spent there, so a download that rests at 1 for
                // several passes still counts once.
                if (now == 1.0f && last != 1.0f) ++timesAtOne;
                last = now;
            });
        EXPECT_TRUE(finished);
        EXPECT_TRUE(monotonic);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(progress->succeeded(), result);
        // A failed download must stop short of 1, so a full progress bar can be read as success.
        EXPECT_EQ(progress->fraction() == 1.0f, result);
        EXPECT_LE(timesAtOne, 1);
        return result;
    }

    std::shared_ptr<std::string> loadText(const std::string& key) {
        // Kept apart from the text because a failed load also answers, with a null pointer.
        // Waiting for the text itself would run into the time limit on every failure.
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

    std::shared_ptr<std::string> loadCachedText(const std::string& key) {
        bool answered = false;
        std::shared_ptr<std::string> text;
        // Unlike loadText(), this asks for what is on disk only: a missing file gives a null
        // answer and no download.
        catalog.loadCachedAsset<std::string>(
            "text", key, [&](ContentCatalog::Handle, std::shared_ptr<std::string> loaded) {
                answered = true;
                text = std::move(loaded);
            });
        EXPECT_TRUE(pumpUntil(queue, [&] { return answered; }));
        return text;
    }

    // Declared before the catalogue that is built on it, and so destroyed after it.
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
    // Still three: the load was served from the files already downloaded.
    EXPECT_EQ(server.fileRequests(), 3);
}

TEST_F(ContentCatalogTest, NextSessionDoesNotDownloadCachedFilesAgain) {
    content.publish(server);
    // The unnamed Session is gone at the end of this statement, so the next one can rely only on
    // what is on disk.
    ASSERT_TRUE(Session(server.address(), cache()).download("n1_ep1"));
    server.resetCounts();
    Session again(server.address(), cache());
    EXPECT_TRUE(again.download("n1_ep1"));
    EXPECT_EQ(server.fileRequests(), 0);
    // The index is asked for even when the files are cached, since that is how a new session
    // learns of changed content.
    EXPECT_EQ(server.requestsFor("catalog.json"), 1);
}

TEST_F(ContentCatalogTest, FileCorruptedInTransitIsRejectedAndFetchedAgainLater) {
    content.publish(server);
    const std::string& hash = content.index.assets[1].file;
    // The replacement has the 70000 bytes the index promises, so the size gives nothing away and
    // only the hash can expose it.
    server.put(hash, bytesOf('x', 70000));
    {
        Session session(server.address(), cache());
        EXPECT_FALSE(session.download("n1_ep1"));
        EXPECT_FALSE(std::filesystem::exists(cache() / hash));
        EXPECT_FALSE(session.loadText("n1_note_a"));
    }
    // Publishing again puts the right bytes back under the same hash. One request is then enough,
    // because the other two files survived the failed download in the cache.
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
    // Unchanged bytes give the same hash and so the same file name, which is how both notes are
    // recognised as already cached. Only the episode text gets a new name.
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

    // The offline session can tell what the key needs only if the index was kept on disk along
    // with the files.
    Session offline(address, cache());
    EXPECT_TRUE(offline.download("n1_ep1"));
    ASSERT_TRUE(offline.loadText("n1_ep1"));
    // Nothing of "startList" was ever fetched, so without the network it cannot be had.
    EXPECT_FALSE(offline.download("startList"));
}

TEST_F(ContentCatalogTest, ALoadFromTheCacheAsksTheServerNothing) {
    content.publish(server);
    ASSERT_TRUE(Session(server.address(), cache()).download("n1_ep1"));
    server.resetCounts();
    Session next(server.address(), cache());
    auto cached = next.loadCachedText("n1_ep1");
    ASSERT_TRUE(cached);
    EXPECT_EQ(*cached, "intro\tПривет\tHello");
    // Never downloaded: none, and no error, since the caller goes on to download it.
    EXPECT_FALSE(next.loadCachedText("startList"));
    EXPECT_EQ(server.requestsFor("catalog.json"), 0) << "not even the index";
    EXPECT_EQ(server.fileRequests(), 0);
    EXPECT_EQ(log.errorCount(), 0);
}

TEST_F(ContentCatalogTest, NoNetworkAndNoCacheFails) {
    // No session has run yet, so there is neither an index nor a file to fall back on. Both calls
    // below still have to answer, with a failure, within the time limit.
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
        // Clearing finishes in the background, so the queue is pumped until no work is
        // outstanding. Otherwise the next session could still find some of the old files.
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
    // No download came before this, so the load itself has to fetch the one file.
    ASSERT_TRUE(session.loadText("startList"));
    EXPECT_EQ(server.fileRequests(), 1);
}

TEST_F(ContentCatalogTest, TamperedCacheFileIsDeletedAndNotUsed) {
    content.publish(server);
    ASSERT_TRUE(Session(server.address(), cache()).download("n1_ep1"));
    const std::string& hash = content.index.assets[0].file;
    // The upper-case text has as many bytes as the original, so a check of the size would accept
    // it. With the server stopped below, the file cannot be replaced, and the load has to fail.
    ASSERT_TRUE(writeFileAtomically(cache() / hash, "intro\tПРИВЕТ\tHELLO").ok());
    server.stop();

    Session offline(server.address(), cache());
    EXPECT_FALSE(offline.loadText("n1_ep1"));
    EXPECT_FALSE(std::filesystem::exists(cache() / hash));
}

// A cached file damaged without changing its size (a bad sector, a stray write) is found by its hash
// and fetched again from the server before the story uses it, whether the damage happened between
// runs or after the file was checked in this one; so is one deleted after it was checked.
struct DamagedCacheCase {
    const char* name;
    // True keeps the session that downloaded and checked the file, so anything it remembers about
    // that check is out of date. False starts a new one on the damaged cache.
    bool damagedInThisRun;
    // Whether a download comes before the load. Either one alone must be able to notice the
    // damage.
    bool downloadFirst;
    bool deleted = false;
};

class DamagedCache : public ContentCatalogTest, public ::testing::WithParamInterface<DamagedCacheCase> {};

TEST_P(DamagedCache, IsFetchedAgainBeforeUse) {
    content.publish(server);
    const std::string& hash = content.index.assets[0].file;
    // Held in an optional so that the first run can be ended on demand and a second one built in
    // the same place.
    std::optional<Session> firstRun(std::in_place, server.address(), cache());
    ASSERT_TRUE(firstRun->download("n1_ep1"));
    if (!GetParam().damagedInThisRun) firstRun.reset();
    Result<std::string> stored = readWholeFile(cache() / hash);
    ASSERT_TRUE(stored.ok());
    std::string damaged = *stored;
    // Flips one bit of the last letter, turning "o" (6F) into "O" (4F). The size stays the same,
    // and the copy in stored is kept for the final comparison.
    damaged.back() ^= 0x20;
    if (GetParam().deleted)
        std::filesystem::remove(cache() / hash);
    else
        ASSERT_TRUE(writeFileAtomically(cache() / hash, damaged).ok());
    server.resetCounts();

    // Both branches give the session living in firstRun: the one still running, or a new one built
    // after the reset above.
    Session& session = GetParam().damagedInThisRun ? *firstRun : firstRun.emplace(server.address(), cache());
    if (GetParam().downloadFirst) {
        EXPECT_TRUE(session.download("n1_ep1"));
    }
    auto text = session.loadText("n1_ep1");
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, "intro\tПривет\tHello");
    // One request even when a download and a load both run: the first of them repairs the cache
    // and the second uses the result.
    EXPECT_EQ(server.requestsFor(hash), 1);
    EXPECT_EQ(server.fileRequests(), 1) << "only the damaged file comes down again";
    EXPECT_EQ(readWholeFile(cache() / hash).value(), *stored) << "the cache holds the good file again";
}

INSTANTIATE_TEST_SUITE_P(Ways, DamagedCache,
                         ::testing::Values(DamagedCacheCase{"BetweenRunsThenDownload", false, true},
                                           DamagedCacheCase{"BetweenRunsThenLoad", false, false},
                                           DamagedCacheCase{"InThisRunThenLoad", true, false},
                                           DamagedCacheCase{"DeletedInThisRunThenLoad", true, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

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
                // A failed load arrives as an empty optional and is stored as an empty list, so
                // the size check below reports it.
                lists.push_back(texts.value_or(std::vector<std::shared_ptr<std::string>>{}));
            });
    ASSERT_TRUE(pumpUntil(session.queue, [&] { return lists.size() == 2; }));
    ASSERT_EQ(lists[0].size(), 3u);
    // Compares the pointers, not the texts: both loads must share one object in memory. Their
    // handles still have to differ, because each is released by itself.
    EXPECT_EQ(lists[0][1], lists[1][1]);
    EXPECT_NE(handles[0], handles[1]);

    session.catalog.release(handles[0]);
    // The second handle still holds all three assets. The count drops to zero only with its
    // release.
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
    session.catalog.loadAsset<std::string>("text", "n1_note_a",
                                           [&](ContentCatalog::Handle handle, auto) { first = handle; });
    ASSERT_TRUE(pumpUntil(session.queue, [&] { return first != ContentCatalog::noHandle; }));

    bool answered = false;
    std::shared_ptr<std::string> again;
    // Started before the release below, while its answer is still waiting for the queue to be
    // pumped. At the moment of the release the first handle is the only finished holder of the
    // asset.
    session.catalog.loadAsset<std::string>("text", "n1_note_a",
                                           [&](ContentCatalog::Handle, std::shared_ptr<std::string> text) {
                                               answered = true;
                                               again = std::move(text);
                                           });
    session.catalog.release(first);
    ASSERT_TRUE(pumpUntil(session.queue, [&] { return answered; }));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(*again, bytesOf('a', 70000));
    // One asset is left, now held by the second load's handle.
    EXPECT_EQ(session.catalog.loadedCount(), 1u);
    EXPECT_EQ(log.errorCount(), 0);
}

TEST_F(ContentCatalogTest, ReadsAFolderAsWell) {
    const std::filesystem::path folder = dataDir.path() / "built";
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(writeFileAtomically(folder / "catalog.json", writeCatalogIndex(content.index)).ok());
    // A folder needs the layout the server offers: catalog.json, with the files beside it named by
    // their hashes.
    for (const auto& [hash, bytes] : content.files)
        ASSERT_TRUE(writeFileAtomically(folder / hash, bytes).ok());
    Session session(folder.string(), cache());
    ASSERT_TRUE(session.download("n1_ep1"));
    EXPECT_EQ(*session.loadText("n1_ep1"), "intro\tПривет\tHello");
}

// A sink that keeps only what a test needs to know about the pieces it was handed.
class CountingSink : public ContentSource::Sink {
public:
    Result<void> write(std::string_view bytes) override {
        ++writes;
        largest = std::max(largest, bytes.size());
        total += bytes.size();
        // Hashing piece by piece checks the content and its order without keeping the bytes.
        digest.update(bytes);
        return {};
    }
    int writes = 0;
    size_t largest = 0;
    size_t total = 0;
    Sha256 digest;
};

struct StreamCase {
    const char* name;
    // The number of bytes the server really sends, as against the size claimed by the index in the
    // next field.
    size_t served;
    uint64_t indexSize;
    bool arrives;
};

class Streaming : public ::testing::TestWithParam<StreamCase> {};

// A download goes to its sink piece by piece as it comes off the wire, never as one answer held whole,
// and no more than the index's size is taken.
TEST_P(Streaming, HandsTheAnswerOnInPiecesUpToTheIndexSize) {
    ContentTestServer server;
    std::string bytes(GetParam().served, 'x');
    // Marks the start of every 4096 bytes with a changing letter: "a" at 0, "o" at 4096, "c" at
    // 8192. In a uniform body, two swapped pieces of equal size would leave the hash as it was.
    for (size_t i = 0; i < bytes.size(); i += 4096) bytes[i] = static_cast<char>('a' + i % 26);
    const std::string hash = sha256Hex(bytes);
    server.put(hash, bytes);
    HttpContentSource source(server.address());
    CountingSink* seen = nullptr;
    std::optional<Result<void>> outcome;
    std::atomic<bool> never{false};
    // Two callbacks frame a file: the first supplies its sink, the second gets that sink back with
    // the outcome. Both have run when the call returns, so the outcome can be checked right below
    // it.
    source.fetchFiles(
        {{hash, GetParam().indexSize}},
        [&](const ContentSource::Wanted&) -> Result<std::unique_ptr<ContentSource::Sink>> {
            auto sink = std::make_unique<CountingSink>();
            // A plain pointer kept for comparison, as ownership of the sink passes to the source
            // and returns in the second callback.
            seen = sink.get();
            return std::unique_ptr<ContentSource::Sink>(std::move(sink));
        },
        [&](const ContentSource::Wanted&, std::unique_ptr<ContentSource::Sink> sink, Result<void> fetched) {
            EXPECT_EQ(sink.get(), seen) << "the sink comes back with its file";
            if (fetched) {
                EXPECT_EQ(static_cast<CountingSink&>(*sink).total, bytes.size());
                EXPECT_EQ(static_cast<CountingSink&>(*sink).digest.finishHex(), hash);
                EXPECT_GT(static_cast<CountingSink&>(*sink).writes, 1);
                // No single piece may reach 1 MiB, while the answer is 6 MiB, so it cannot have
                // been gathered first and handed over whole.
                EXPECT_LT(static_cast<CountingSink&>(*sink).largest, size_t{1} << 20);
            } else {
                // The file is refused, but what reached the sink before that must also stay within
                // the size in the index: 1 MiB of the 6 MiB served.
                EXPECT_LE(static_cast<CountingSink&>(*sink).total, GetParam().indexSize);
            }
            // Comes last because moving the result away would spoil the check of it above.
            outcome = std::move(fetched);
        },
        nullptr, never);
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(outcome->ok(), GetParam().arrives) << (outcome->ok() ? "" : outcome->error());
}

INSTANTIATE_TEST_SUITE_P(Answers, Streaming,
                         ::testing::Values(StreamCase{"AtItsSize", 6 << 20, 6 << 20, true},
                                           StreamCase{"LargerThanTheIndexSays", 6 << 20, 1 << 20, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// What arrives is in the cache only once its hash matches; a bad or dropped file leaves nothing.
TEST(ContentCacheIncoming, KeepsAFileOnlyWhenItsBytesMatchItsName) {
    testing::TempDataDir dir;
    const ContentCache cache(dir.path() / "cache");
    const std::string good = "intro\tПривет\tHello";
    const std::string hash = sha256Hex(good);
    struct Case {
        std::vector<std::string> pieces;
        bool finished;
        bool kept;
    };
    // The pieces are split between letters of one word to show that they are joined unchanged. The
    // second case has the right length but wrong letters. The third stops halfway and never calls
    // finish(), like a connection that drops.
    for (const Case& c :
         {Case{{"intro\tПри", "вет\tHello"}, true, true}, Case{{"intro\tПри", "вет\tHELLO"}, true, false},
          Case{{"intro\tПри"}, false, false}}) {
        // Without this, the good file kept by the first case would make the next ones look as if
        // they had kept theirs.
        cache.clear();
        {
            // Lives in a block of its own so that it is destroyed before the files are counted. In
            // the unfinished case its destruction is the only point at which the partial file can
            // be removed.
            Result<std::unique_ptr<ContentCache::Incoming>> incoming = cache.incoming(hash);
            ASSERT_TRUE(incoming.ok());
            for (const std::string& piece : c.pieces) ASSERT_TRUE((*incoming)->write(piece).ok());
            if (c.finished) {
                EXPECT_EQ((*incoming)->finish().ok(), c.kept);
            }
        }
        EXPECT_EQ(cache.has(hash, good.size()), c.kept);
        // Counts everything in the directory, whatever its name, so a leftover temporary shows up
        // even though has() would not report it.
        size_t files = 0;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path() / "cache")) {
            (void)entry;
            ++files;
        }
        EXPECT_EQ(files, c.kept ? 1u : 0u) << "no temporary is left behind";
    }
}

} // namespace
} // namespace amorelle
