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
    // Present with the size the index gives, checked or not: a read then checks it. Reads no bytes.
    bool onDisc(const std::string& hash, uint64_t size) const { return onDiscWithSize(fileFor(hash), size); }
    // Checks a file left by an earlier run against its hash and size; one that does not match is
    // deleted. Reads the whole file, so it belongs on a worker thread.
    bool verify(const std::string& hash, uint64_t size) const;
    // The file's bytes once they match their hash; a file that does not is deleted and no longer
    // counts as present.
    Result<std::string> read(const std::string& hash) const;
    // A content file written as it arrives: hashed on the way, and in the cache only once finish finds
    // the bytes match the name. Dropped unfinished, nothing of it stays.
    class Incoming : public ContentSource::Sink {
    public:
        // Made by incoming, which names the file.
        Incoming(const ContentCache& cache, std::string hash, AtomicFileWriter file)
            : cache_(cache), hash_(std::move(hash)), file_(std::move(file)) {}
        Result<void> write(std::string_view bytes) override;
        Result<void> finish();
        // The bytes arrived but are not the ones the hash names: the file is damaged, not missing.
        bool damaged() const { return damaged_; }

    private:
        const ContentCache& cache_;
        std::string hash_;
        AtomicFileWriter file_;
        Sha256 digest_;
        bool damaged_ = false;
    };
    Result<std::unique_ptr<Incoming>> incoming(const std::string& hash) const;

    Result<std::string> readIndex() const;
    Result<void> storeIndex(std::string_view text) const;

    // Removes every cached file and the index, so that everything is downloaded again.
    void clear() const;

    const std::filesystem::path& folder() const { return folder_; }

private:
    std::filesystem::path fileFor(const std::string& hash) const;
    bool onDiscWithSize(const std::filesystem::path& path, uint64_t size) const;
    void markChecked(const std::string& hash, bool checked) const;

    std::filesystem::path folder_;
    mutable std::mutex checkedMutex_;
    mutable std::set<std::string> checked_;
};

} // namespace amorelle
