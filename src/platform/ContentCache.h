#pragma once

#include "platform/ContentSource.h"
#include "platform/FileIO.h"
#include "server/wire/Result.h"
#include "platform/Sha256.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace amorelle {

// The download cache of content files: one file per content file, named by its SHA-256 and nothing
// else, plus the last index that was read. Safe to use from several threads at once.
//
// A file on disc counts as present only once its hash has been checked in this run, when it was
// written or by verify: a file damaged between runs, whatever its size, is then fetched again before
// anything uses it.
class ContentCache {
public:
    explicit ContentCache(std::filesystem::path folder);

    // Present with the size the index gives, and checked in this run. Reads no file's bytes.
    bool has(const std::string& hash, uint64_t size) const;
    // Checked in this run, without asking the disc (which the main thread must not wait on): a file
    // gone since then fails its read, and the load fetches it again.
    bool checked(const std::string& hash) const;
    // Present with the size the index gives, checked or not: a read then checks it. Reads no bytes.
    bool onDisc(const std::string& hash, uint64_t size) const { return onDiscWithSize(fileFor(hash), size); }
    // Checks a file left by an earlier run against its hash and size; one that does not match is
    // deleted. Reads the whole file, so it belongs on a worker thread.
    bool verify(const std::string& hash, uint64_t size) const;
    // The file's bytes once they match their hash; a file that does not is deleted and no longer
    // counts as present.
    Result<std::string> read(const std::string& hash) const;
    // A content file as it arrives, held in a buffer the cache reuses from file to file; finish hashes
    // it and writes it in one piece, and it is in the cache only once the bytes match the name. finish
    // may run on another thread than the one the bytes came on. Dropped unfinished, nothing of it stays.
    class Incoming : public ContentSource::Sink {
    public:
        // Made by incoming, which names the file.
        Incoming(const ContentCache& cache, std::string hash, std::filesystem::path path, std::string buffer)
            : cache_(cache), hash_(std::move(hash)), path_(std::move(path)), bytes_(std::move(buffer)) {}
        ~Incoming() override;
        Incoming(const Incoming&) = delete;
        Incoming& operator=(const Incoming&) = delete;
        Result<void> write(std::string_view bytes) override;
        Result<void> finish();
        // The bytes arrived but are not the ones the hash names: the file is damaged, not missing.
        bool damaged() const { return damaged_; }

    private:
        const ContentCache& cache_;
        std::string hash_;
        std::filesystem::path path_;
        std::string bytes_;
        bool damaged_ = false;
    };
    // expectedSize: what the index says, so the buffer need not grow on the way.
    Result<std::unique_ptr<Incoming>> incoming(const std::string& hash, uint64_t expectedSize = 0) const;

    Result<std::string> readIndex() const;
    Result<void> storeIndex(std::string_view text) const;

    // Removes every cached file and the index, so that everything is downloaded again.
    void clear() const;

    const std::filesystem::path& folder() const { return folder_; }

private:
    std::filesystem::path fileFor(const std::string& hash) const;
    bool onDiscWithSize(const std::filesystem::path& path, uint64_t size) const;
    void markChecked(const std::string& hash, bool checked) const;

    std::string takeBuffer(uint64_t size) const;
    void giveBack(std::string buffer) const;

    std::filesystem::path folder_;
    mutable std::mutex checkedMutex_;
    mutable std::set<std::string> checked_;
    // Buffers of files already written, kept for the next ones: fresh memory for every file costs a
    // page fault every 4 KiB.
    mutable std::mutex buffersMutex_;
    mutable std::vector<std::string> buffers_;
};

} // namespace amorelle
