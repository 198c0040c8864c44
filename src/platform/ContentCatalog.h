#pragma once

#include "platform/CatalogIndex.h"
#include "platform/ContentCache.h"
#include "platform/Lifetime.h"
#include "platform/MainThreadQueue.h"
#include "platform/Sprite.h"
#include "platform/WorkerPool.h"
#include "server/wire/Result.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <typeindex>
#include <vector>

namespace amorelle {

class CertificateHandler;
class ContentSource;

// Progress of one download of everything a key depends on. Read on the main thread.
class ContentDownload {
public:
    // Completed share of the bytes, 0 to 1; exactly 1 only once every file is in the cache and checked.
    float fraction() const;
    bool isDone() const { return done_; }
    // Every file arrived and matched its hash. Meaningful once done.
    bool succeeded() const { return succeeded_; }
    // A file arrived whole but did not match its hash: the content is damaged, the network was fine.
    bool damaged() const { return damaged_; }

private:
    friend class ContentCatalog;
    std::atomic<uint64_t> totalBytes_{0};
    std::atomic<uint64_t> cachedBytes_{0};
    std::atomic<uint64_t> receivedBytes_{0};
    std::atomic<uint64_t> verifiedBytes_{0};
    std::atomic<bool> sized_{false};
    std::atomic<bool> damaged_{false};
    bool done_ = false;
    bool succeeded_ = false;
};

// The content catalogue: assets by key and label, from an index and files named by their SHA-256,
// downloaded from a content server (or copied from a folder) into a cache in the data directory.
//
// Downloads run on one worker thread; every answer comes back through the main-thread queue, after the
// call that asked for it has returned. Keys and labels only ever select entries of the index: the
// cache names its files by hash, so nothing from the content can become a path.
class ContentCatalog {
public:
    using Handle = uint64_t;
    static constexpr Handle noHandle = 0;

    // The types every catalogue reads: text as it stands, pictures, sound clips.
    static constexpr const char* textType = "text";
    static constexpr const char* pictureType = "picture";
    static constexpr const char* soundType = "sound";

    // What a decoder gets: the asset's entry, its checked bytes, the other files of the index (checked
    // too) that the asset refers to, and where pictures decoded when first wanted are decoded.
    struct AssetData {
        const CatalogAsset& asset;
        const std::string& bytes;
        std::function<Result<std::string>(const std::string& file)> readFile;
        std::shared_ptr<PictureDecoding> pictures;
    };
    template <typename T> using Decoder = std::function<Result<std::shared_ptr<T>>(const AssetData&)>;

    // location: "http(s)://host/base" or a folder; the handler, when given, decides alone whether an
    // https server is trusted (content published by the game server under its pinned key).
    ContentCatalog(MainThreadQueue& queue, const std::string& location,
                   std::filesystem::path cacheFolder = defaultCacheFolder(),
                   std::shared_ptr<const CertificateHandler> certificateHandler = nullptr);
    ~ContentCatalog();
    ContentCatalog(const ContentCatalog&) = delete;
    ContentCatalog& operator=(const ContentCatalog&) = delete;

    static std::filesystem::path defaultCacheFolder();

    // The first download of a run reads a fresh index (falling back to the cached one when the source
    // cannot be reached), so a new index is a content update; files already cached are not fetched.
    std::shared_ptr<const ContentDownload> downloadDependencies(const std::string& key,
                                                                std::function<void(bool)> done);

    template <typename T> void registerType(const std::string& type, Decoder<T> decoder);

    // One asset of the type under the key; none (and no handle) when it cannot be had.
    template <typename T>
    void loadAsset(const std::string& type, const std::string& key,
                   std::function<void(Handle, std::shared_ptr<T>)> done);
    // The same from the cache alone, by the index at hand (the one read last time until this run has read
    // a fresh one), asking the content server nothing: none when the cache does not hold all it needs.
    // What a returning player is shown while a newer one is looked for.
    template <typename T>
    void loadCachedAsset(const std::string& type, const std::string& key,
                         std::function<void(Handle, std::shared_ptr<T>)> done);
    // Every asset of the type carrying the label, in index order; no list when any of them cannot be had.
    template <typename T>
    void loadAllWithLabel(const std::string& type, const std::string& label,
                          std::function<void(Handle, std::optional<std::vector<std::shared_ptr<T>>>)> done);

    // An asset no handle holds any more is forgotten at once.
    void release(Handle handle);
    // Empties the download cache, so that everything is downloaded again.
    void clearCache();

    // Assets currently kept in memory, for tests and diagnostics.
    size_t loadedCount() const { return loaded_.size(); }

private:
    struct TypeEntry {
        std::type_index cppType;
        std::function<Result<std::shared_ptr<void>>(const AssetData&)> decode;
    };
    struct Loaded {
        std::shared_ptr<void> object;
        int holders = 0;
    };
    using Job = std::function<void()>;
    using AssetSelector = std::function<std::vector<const CatalogAsset*>(const CatalogIndex&)>;
    using RawDone = std::function<void(Handle, std::optional<std::vector<std::shared_ptr<void>>>)>;

    // What one load asks for: a single asset under a key, or everything carrying a label.
    struct Selection {
        std::string type;
        std::string what;
        bool oneAsset = false;
        AssetSelector select;
    };

    void load(Selection selection, const std::type_index& cppType, RawDone done);
    void loadFromCache(Selection selection, const std::type_index& cppType, RawDone done);
    const TypeEntry& typeFor(const Selection& selection, const std::type_index& cppType) const;
    static Selection oneAsset(const std::string& type, const std::string& key);
    void fetchThenAnswer(Selection selection, RawDone done);
    // A cached file that fails its hash while decoding is fetched again once, then answered.
    enum class Refetch { Allowed, No };
    struct DecodeBatch;
    // Decodes what is not yet in memory on the decoding threads; the answer comes on the main thread.
    void decodeAndAnswer(const Selection& selection, const RawDone& done, Refetch refetch);
    void answer(const Selection& selection, const RawDone& done, DecodeBatch& batch, Refetch refetch);
    std::vector<std::string> filesOf(const CatalogIndex& index,
                                     const std::vector<const CatalogAsset*>& assets) const;
    bool allCached(const std::vector<std::string>& files) const;

    // Worker side.
    void enqueue(Job job);
    void runWorker();
    std::shared_ptr<const CatalogIndex> ensureIndex();
    bool fetchInto(ContentDownload& progress, const CatalogIndex& index,
                   const std::vector<std::string>& files);

    std::shared_ptr<const CatalogIndex> currentIndex();
    void setIndex(std::shared_ptr<const CatalogIndex> index);

    MainThreadQueue& queue_;
    ContentCache cache_;
    std::unique_ptr<ContentSource> source_;
    Lifetime lifetime_;

    std::map<std::string, TypeEntry> types_;
    std::map<std::string, Loaded> loaded_;
    std::map<Handle, std::vector<std::string>> handles_;
    Handle nextHandle_ = 1;

    std::mutex indexMutex_;
    std::shared_ptr<const CatalogIndex> index_;
    bool indexFetched_ = false;            // worker only
    std::shared_future<void> indexStored_; // worker only

    std::mutex jobsMutex_;
    std::condition_variable jobsChanged_;
    std::deque<Job> jobs_;
    std::atomic<bool> stopping_{false};
    std::thread worker_;
    // Last, so it stops before anything its jobs use goes away.
    WorkerPool decoders_{WorkerPool::defaultThreads()};
    // Pictures outliving the catalogue are no longer decoded, so this goes before the threads.
    std::shared_ptr<PictureDecoding> pictureDecoding_ = std::make_shared<PictureDecoding>(decoders_, queue_);
};

template <typename T> void ContentCatalog::registerType(const std::string& type, Decoder<T> decoder) {
    types_.insert_or_assign(type, TypeEntry{std::type_index(typeid(T)),
                                            [decoder = std::move(decoder)](
                                                const AssetData& data) -> Result<std::shared_ptr<void>> {
                                                Result<std::shared_ptr<T>> object = decoder(data);
                                                if (!object) return Error{object.error()};
                                                return std::static_pointer_cast<void>(*object);
                                            }});
}

template <typename T>
void ContentCatalog::loadAsset(const std::string& type, const std::string& key,
                               std::function<void(Handle, std::shared_ptr<T>)> done) {
    load(oneAsset(type, key), std::type_index(typeid(T)),
         [done = std::move(done)](Handle handle, std::optional<std::vector<std::shared_ptr<void>>> objects) {
             done(handle, objects ? std::static_pointer_cast<T>(objects->front()) : nullptr);
         });
}

template <typename T>
void ContentCatalog::loadCachedAsset(const std::string& type, const std::string& key,
                                     std::function<void(Handle, std::shared_ptr<T>)> done) {
    loadFromCache(
        oneAsset(type, key), std::type_index(typeid(T)),
        [done = std::move(done)](Handle handle, std::optional<std::vector<std::shared_ptr<void>>> objects) {
            done(handle, objects ? std::static_pointer_cast<T>(objects->front()) : nullptr);
        });
}

template <typename T>
void ContentCatalog::loadAllWithLabel(
    const std::string& type, const std::string& label,
    std::function<void(Handle, std::optional<std::vector<std::shared_ptr<T>>>)> done) {
    load(Selection{type, "the label '" + label + "'", false,
                   [type, label](const CatalogIndex& index) { return index.withLabel(type, label); }},
         std::type_index(typeid(T)),
         [done = std::move(done)](Handle handle, std::optional<std::vector<std::shared_ptr<void>>> objects) {
             if (!objects) return done(handle, std::nullopt);
             std::vector<std::shared_ptr<T>> typed;
             for (auto& object : *objects) typed.push_back(std::static_pointer_cast<T>(object));
             done(handle, std::move(typed));
         });
}

} // namespace amorelle
