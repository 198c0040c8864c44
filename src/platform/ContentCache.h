#pragma once

#include "platform/Result.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace amorelle {

// The download cache of content files: one file per content file, named by its SHA-256 and nothing
// else, plus the last index that was read. Safe to use from several threads at once.
class ContentCache {
public:
    explicit ContentCache(std::filesystem::path folder);

    // Present with the size the index gives; its hash is checked when it is read.
    bool has(const std::string& hash, uint64_t size) const;
    // The file's bytes once they match their hash; a file that does not is deleted.
    Result<std::string> read(const std::string& hash) const;
    // Checks the bytes against the hash and writes them atomically; bytes that do not match are refused.
    Result<void> store(const std::string& hash, std::string_view bytes) const;

    Result<std::string> readIndex() const;
    Result<void> storeIndex(std::string_view text) const;

    // Removes every cached file and the index, so that everything is downloaded again.
    void clear() const;

    const std::filesystem::path& folder() const { return folder_; }

private:
    std::filesystem::path fileFor(const std::string& hash) const;
    std::filesystem::path folder_;
};

} // namespace amorelle
