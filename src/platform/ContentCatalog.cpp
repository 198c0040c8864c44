#include "platform/ContentCatalog.h"

#include "platform/AudioClip.h"
#include "platform/ContentSource.h"
#include "platform/DataDirectory.h"
#include "platform/Log.h"
#include "platform/Sprite.h"

#include <SDL_image.h>

#include <algorithm>
#include <condition_variable>
#include <future>
#include <mutex>
#include <set>

namespace amorelle {

float ContentDownload::fraction() const {
    if (!sized_) return 0;
    const uint64_t total = totalBytes_;
    if (verifiedBytes_ >= total) return 1;
    // Bytes still in flight count, but the last step to 1 waits for every hash to be checked.
    const uint64_t arrived = std::min(total, cachedBytes_ + receivedBytes_);
    return std::min(static_cast<float>(static_cast<double>(arrived) / static_cast<double>(total)), 0.999f);
}

ContentCatalog::ContentCatalog(MainThreadQueue& queue, const std::string& location,
                               std::filesystem::path cacheFolder,
                               std::shared_ptr<const CertificateHandler> certificateHandler)
    : queue_(queue), cache_(std::move(cacheFolder)),
      source_(ContentSource::forLocation(location, std::move(certificateHandler))) {
    registerType<std::string>(textType, [](const AssetData& data) -> Result<std::shared_ptr<std::string>> {
        return std::make_shared<std::string>(data.bytes);
    });
    registerType<Sprite>(pictureType,
                         [](const AssetData& data) { return Sprite::decode(data.bytes, data.asset.name); });
    registerType<AudioClip>(
        soundType, [](const AssetData& data) { return AudioClip::fromEncoded(data.bytes, data.asset.name); });
    // SDL_image sets its decoders up on first use; that happens here, before several threads decode.
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    worker_ = std::thread([this] { runWorker(); });
}

ContentCatalog::~ContentCatalog() {
    {
        std::lock_guard lock(jobsMutex_);
        stopping_ = true;
    }
    jobsChanged_.notify_all();
    worker_.join();
}

std::filesystem::path ContentCatalog::defaultCacheFolder() {
    return DataDirectory::path() / "content-cache";
}

std::shared_ptr<const CatalogIndex> ContentCatalog::currentIndex() {
    {
        std::lock_guard lock(indexMutex_);
        if (index_) return index_;
    }
    // Before the first download of the run, whatever was read last time lets the game play offline.
    Result<std::string> text = cache_.readIndex();
    if (!text) return nullptr;
    Result<CatalogIndex> parsed = parseCatalogIndex(*text);
    if (!parsed) {
        Log::warning("cached content index is unusable: " + parsed.error());
        return nullptr;
    }
    std::lock_guard lock(indexMutex_);
    if (!index_) index_ = std::make_shared<const CatalogIndex>(std::move(*parsed));
    return index_;
}

void ContentCatalog::setIndex(std::shared_ptr<const CatalogIndex> index) {
    std::lock_guard lock(indexMutex_);
    index_ = std::move(index);
}

std::shared_ptr<const ContentDownload> ContentCatalog::downloadDependencies(const std::string& key,
                                                                            std::function<void(bool)> done) {
    auto progress = std::make_shared<ContentDownload>();
    auto ticket = std::make_shared<MainThreadQueue::Ticket>(queue_.beginWork());
    enqueue([this, key, progress, ticket, done = std::move(done)]() mutable {
        bool ok = false;
        if (std::shared_ptr<const CatalogIndex> index = ensureIndex()) {
            auto dependencies = index->dependencies.find(key);
            if (dependencies == index->dependencies.end())
                Log::error("content key '" + key + "' is not in the catalogue");
            else
                ok = fetchInto(*progress, *index, dependencies->second);
        }
        // A download is done once the index it came with is kept too.
        if (indexStored_.valid()) indexStored_.wait();
        queue_.post([watch = lifetime_.watch(), progress, ok, done = std::move(done)]() mutable {
            if (!watch.alive()) return;
            progress->done_ = true;
            progress->succeeded_ = ok;
            if (auto callback = std::exchange(done, nullptr)) callback(ok);
        });
        ticket->release();
    });
    return progress;
}

void ContentCatalog::release(Handle handle) {
    auto found = handles_.find(handle);
    if (found == handles_.end()) return;
    for (const std::string& id : found->second) {
        // The last holder gone, the asset goes too: a replaced background is not kept to the episode's end.
        auto entry = loaded_.find(id);
        if (entry != loaded_.end() && --entry->second.holders <= 0) loaded_.erase(entry);
    }
    handles_.erase(found);
}

void ContentCatalog::clearCache() {
    // Through the worker, so a download already queued finishes before its files go.
    auto ticket = std::make_shared<MainThreadQueue::Ticket>(queue_.beginWork());
    enqueue([this, ticket] {
        cache_.clear();
        ticket->release();
    });
}

std::vector<std::string> ContentCatalog::filesOf(const CatalogIndex& index,
                                                 const std::vector<const CatalogAsset*>& assets) const {
    std::set<std::string> files;
    for (const CatalogAsset* asset : assets) {
        files.insert(asset->file);
        if (auto dependencies = index.dependencies.find(asset->key); dependencies != index.dependencies.end())
            files.insert(dependencies->second.begin(), dependencies->second.end());
    }
    return {files.begin(), files.end()};
}

bool ContentCatalog::allCached(const std::vector<std::string>& files) const {
    return std::all_of(files.begin(), files.end(),
                       [&](const std::string& file) { return cache_.checked(file); });
}

ContentCatalog::Selection ContentCatalog::oneAsset(const std::string& type, const std::string& key) {
    return Selection{type, "the key '" + key + "'", true, [type, key](const CatalogIndex& index) {
                         std::vector<const CatalogAsset*> found;
                         if (const CatalogAsset* asset = index.find(type, key)) found.push_back(asset);
                         return found;
                     }};
}

const ContentCatalog::TypeEntry& ContentCatalog::typeFor(const Selection& selection,
                                                         const std::type_index& cppType) const {
    auto entry = types_.find(selection.type);
    if (entry == types_.end() || entry->second.cppType != cppType)
        throw std::logic_error("content type '" + selection.type +
                               "' is not registered for this record type");
    return entry->second;
}

void ContentCatalog::load(Selection selection, const std::type_index& cppType, RawDone done) {
    typeFor(selection, cppType);

    // The usual case (everything prepared beforehand) decodes at once; anything missing is fetched first.
    if (std::shared_ptr<const CatalogIndex> index = currentIndex()) {
        const std::vector<std::string> files = filesOf(*index, selection.select(*index));
        if (allCached(files)) {
            decodeAndAnswer(selection, done, Refetch::Allowed);
            return;
        }
    }
    fetchThenAnswer(std::move(selection), std::move(done));
}

void ContentCatalog::loadFromCache(Selection selection, const std::type_index& cppType, RawDone done) {
    typeFor(selection, cppType);
    // Present is enough here, as for any load: the decoding reads every file and checks its hash. The
    // check is made here rather than on the worker, which may be busy with a download, and in a browser
    // answers a worker's every file call only once a frame.
    bool whole = false;
    if (std::shared_ptr<const CatalogIndex> index = currentIndex()) {
        const std::vector<const CatalogAsset*> assets = selection.select(*index);
        const std::vector<std::string> files = filesOf(*index, assets);
        whole = !assets.empty() && std::all_of(files.begin(), files.end(), [&](const std::string& file) {
            return cache_.onDisc(file, index->sizeOf(file));
        });
    }
    if (whole) {
        decodeAndAnswer(selection, done, Refetch::No);
        return;
    }
    // After the call has returned, as every answer.
    queue_.post([watch = lifetime_.watch(), done = std::move(done)]() {
        if (watch.alive()) done(noHandle, std::nullopt);
    });
}

void ContentCatalog::fetchThenAnswer(Selection selection, RawDone done) {
    auto ticket = std::make_shared<MainThreadQueue::Ticket>(queue_.beginWork());
    enqueue([this, selection = std::move(selection), done = std::move(done), ticket]() mutable {
        if (std::shared_ptr<const CatalogIndex> index = ensureIndex()) {
            ContentDownload progress;
            fetchInto(progress, *index, filesOf(*index, selection.select(*index)));
        }
        queue_.post([this, watch = lifetime_.watch(), selection, done]() {
            if (watch.alive()) decodeAndAnswer(selection, done, Refetch::No);
        });
        ticket->release();
    });
}

// One load's assets on their way through the decoding threads; the last one to finish hands the batch
// to the main thread.
struct ContentCatalog::DecodeBatch {
    struct Slot {
        std::string id;
        CatalogAsset asset;
        // The asset in memory already, or once decoded; empty with an error when it failed.
        std::shared_ptr<void> object;
        std::string error;
        // The asset's file, or one it names, failed its read or its hash, as opposed to failing to decode.
        bool unreadable = false;
    };
    std::vector<Slot> slots;
    std::atomic<size_t> remaining{0};
    MainThreadQueue::Ticket ticket;
};

void ContentCatalog::decodeAndAnswer(const Selection& selection, const RawDone& done, Refetch refetch) {
    const std::string& type = selection.type;
    std::shared_ptr<const CatalogIndex> index = currentIndex();
    if (!index) {
        Log::error("no content index: cannot load " + type + " under " + selection.what);
        queue_.post([watch = lifetime_.watch(), done]() {
            if (watch.alive()) done(noHandle, std::nullopt);
        });
        return;
    }
    auto batch = std::make_shared<DecodeBatch>();
    for (const CatalogAsset* asset : selection.select(*index))
        batch->slots.push_back(
            {asset->type + '\n' + asset->key + '\n' + asset->file, *asset, nullptr, {}, false});
    std::vector<size_t> toDecode;
    for (size_t i = 0; i < batch->slots.size(); ++i) {
        // Held here, so a release before the answer cannot take it away.
        if (auto loaded = loaded_.find(batch->slots[i].id); loaded != loaded_.end())
            batch->slots[i].object = loaded->second.object;
        else
            toDecode.push_back(i);
    }

    auto finish = [this, watch = lifetime_.watch(), selection, done, batch, refetch]() {
        if (watch.alive()) answer(selection, done, *batch, refetch);
    };
    if (toDecode.empty()) {
        queue_.post(std::move(finish));
        return;
    }
    // Pictures are decoded off the main thread, several at once; the frame goes on meanwhile.
    batch->remaining = toDecode.size();
    batch->ticket = queue_.beginWork();
    const auto decode = types_.at(type).decode;
    for (const size_t i : toDecode)
        decoders_.run([this, batch, i, decode, index, finish]() {
            DecodeBatch::Slot& slot = batch->slots[i];
            Result<std::string> bytes = cache_.read(slot.asset.file);
            if (!bytes) {
                slot.error = bytes.error();
                slot.unreadable = true;
            } else {
                bool dependencyUnreadable = false;
                AssetData data{
                    slot.asset, *bytes,
                    [this, index, &dependencyUnreadable](const std::string& file) -> Result<std::string> {
                        if (!index->files.contains(file))
                            return Error{"'" + file + "' is not a file of the catalogue"};
                        Result<std::string> read = cache_.read(file);
                        if (!read) dependencyUnreadable = true;
                        return read;
                    },
                    pictureDecoding_};
                Result<std::shared_ptr<void>> object = decode(data);
                if (object) {
                    slot.object = std::move(*object);
                } else {
                    slot.error = object.error();
                    // A file it names gone or damaged since it was checked: fetched again, like its own.
                    slot.unreadable = dependencyUnreadable;
                }
            }
            if (--batch->remaining == 0) {
                queue_.post(finish);
                batch->ticket.release();
            }
        });
}

void ContentCatalog::answer(const Selection& selection, const RawDone& done, DecodeBatch& batch,
                            Refetch refetch) {
    if (refetch == Refetch::Allowed)
        for (const DecodeBatch::Slot& slot : batch.slots)
            if (slot.unreadable && !loaded_.contains(slot.id)) {
                // Damaged since it was checked: it no longer counts as cached, so it comes down again
                // before anything is answered.
                Log::warning("content file of " + selection.type + " '" + slot.asset.key +
                             "' is fetched again: " + slot.error);
                fetchThenAnswer(selection, done);
                return;
            }
    std::optional<std::vector<std::shared_ptr<void>>> objects;
    objects.emplace();
    std::vector<std::string> ids;
    for (DecodeBatch::Slot& slot : batch.slots) {
        auto loaded = loaded_.find(slot.id);
        if (loaded == loaded_.end()) {
            if (!slot.object) {
                Log::error("cannot load " + selection.type + " '" + slot.asset.key + "': " + slot.error);
                objects.reset();
                break;
            }
            loaded = loaded_.emplace(slot.id, Loaded{std::move(slot.object), 0}).first;
        }
        objects->push_back(loaded->second.object);
        ids.push_back(slot.id);
    }
    // A label may carry nothing of a type (an episode without items); a key must name an asset.
    if (objects && objects->empty() && selection.oneAsset) {
        Log::error("no " + selection.type + " under " + selection.what + " in the catalogue");
        objects.reset();
    }

    Handle handle = noHandle;
    if (objects) {
        handle = nextHandle_++;
        for (const std::string& id : ids) ++loaded_.at(id).holders;
        handles_.emplace(handle, std::move(ids));
    }
    done(handle, std::move(objects));
}

void ContentCatalog::enqueue(Job job) {
    {
        std::lock_guard lock(jobsMutex_);
        jobs_.push_back(std::move(job));
    }
    jobsChanged_.notify_all();
}

void ContentCatalog::runWorker() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(jobsMutex_);
            jobsChanged_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (stopping_) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        job();
    }
}

std::shared_ptr<const CatalogIndex> ContentCatalog::ensureIndex() {
    if (indexFetched_) return currentIndex();
    Result<std::string> text = source_->fetchIndex();
    if (text) {
        Result<CatalogIndex> parsed = parseCatalogIndex(*text);
        if (parsed) {
            indexFetched_ = true;
            // Kept for playing offline later, written beside the download rather than before it.
            auto stored = std::make_shared<std::promise<void>>();
            indexStored_ = stored->get_future().share();
            decoders_.run([this, stored, text = std::move(*text)] {
                if (Result<void> written = cache_.storeIndex(text); !written)
                    Log::warning("content index not cached: " + written.error());
                stored->set_value();
            });
            setIndex(std::make_shared<const CatalogIndex>(std::move(*parsed)));
            return currentIndex();
        }
        Log::error("content index from the server is unusable: " + parsed.error());
    } else {
        Log::warning("content index not reachable, playing from the cache: " + text.error());
    }
    return currentIndex();
}

bool ContentCatalog::fetchInto(ContentDownload& progress, const CatalogIndex& index,
                               const std::vector<std::string>& files) {
    std::vector<ContentSource::Wanted> wanted;
    std::set<std::string> seen;
    uint64_t total = 0;
    uint64_t cached = 0;
    for (const std::string& file : files) {
        if (!seen.insert(file).second) continue;
        const uint64_t size = index.sizeOf(file);
        total += size;
        if (cache_.verify(file, size))
            cached += size;
        else
            wanted.push_back({file, size});
    }
    progress.totalBytes_ = total;
    progress.cachedBytes_ = cached;
    progress.verifiedBytes_ = cached;
    progress.sized_ = true;

    // Each file that arrives is hashed and written on the decoding threads, several at once, while
    // this thread goes on receiving the others. Arrivals wait while the files not yet written hold a
    // lot of memory.
    constexpr uint64_t mostBytesWaiting = 64 << 20;
    struct Checking {
        std::mutex mutex;
        std::condition_variable changed;
        int running = 0;
        uint64_t bytes = 0;
        int failures = 0;
    } checking;
    auto failed = [&](const ContentSource::Wanted& file, const std::string& why, bool damaged) {
        Log::error("content file " + file.file + " failed to download: " + why);
        if (damaged) progress.damaged_ = true;
        std::lock_guard lock(checking.mutex);
        ++checking.failures;
    };
    source_->fetchFiles(
        wanted,
        [this](const ContentSource::Wanted& file) -> Result<std::unique_ptr<ContentSource::Sink>> {
            Result<std::unique_ptr<ContentCache::Incoming>> incoming = cache_.incoming(file.file, file.size);
            if (!incoming) return Error{incoming.error()};
            return std::unique_ptr<ContentSource::Sink>(std::move(*incoming));
        },
        [&](const ContentSource::Wanted& file, std::unique_ptr<ContentSource::Sink> sink,
            Result<void> fetched) {
            if (!fetched) return failed(file, fetched.error(), false);
            std::shared_ptr<ContentCache::Incoming> incoming(
                static_cast<ContentCache::Incoming*>(sink.release()));
            {
                std::unique_lock lock(checking.mutex);
                checking.changed.wait(
                    lock, [&] { return checking.running == 0 || checking.bytes < mostBytesWaiting; });
                ++checking.running;
                checking.bytes += file.size;
            }
            decoders_.run([&, file, incoming] {
                if (Result<void> stored = incoming->finish(); !stored)
                    failed(file, stored.error(), incoming->damaged());
                else
                    progress.verifiedBytes_ += file.size;
                // Told under the lock: once running is 0 the waiter below may return and end
                // `checking`, condition variable and all, before a later notify reaches it.
                std::lock_guard lock(checking.mutex);
                --checking.running;
                checking.bytes -= file.size;
                checking.changed.notify_all();
            });
        },
        [&](uint64_t delta) { progress.receivedBytes_ += delta; }, stopping_);
    std::unique_lock lock(checking.mutex);
    checking.changed.wait(lock, [&] { return checking.running == 0; });
    return checking.failures == 0;
}

} // namespace amorelle
