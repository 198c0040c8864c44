#include "platform/ContentCache.h"

#include "platform/FileIO.h"
#include "platform/Sha256.h"

#include <atomic>
#include <fstream>
#include <system_error>
#include <unistd.h>

namespace amorelle {
namespace {

constexpr const char* indexFileName = "catalog.json";

// Written beside the target and renamed over it, so a reader sees the whole file or none. Unlike the
// save records there is no flush to disc: a file torn by a power cut fails its hash when it is next
// read, is deleted and comes down again, and a hundred flushes would slow a download to a crawl.
Result<void> writeReplacing(const std::filesystem::path& path, std::string_view bytes) {
    static std::atomic<unsigned> counter{0};
    const std::filesystem::path temporary =
        path.string() + ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            return Error{"cannot write " + temporary.string()};
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error) {
        std::filesystem::remove(temporary, error);
        return Error{"cannot replace " + path.string()};
    }
    return {};
}

} // namespace

ContentCache::ContentCache(std::filesystem::path folder) : folder_(std::move(folder)) {}

std::filesystem::path ContentCache::fileFor(const std::string& hash) const {
    if (!isSha256Hex(hash)) return {};
    return folder_ / hash;
}

bool ContentCache::has(const std::string& hash, uint64_t size) const {
    const std::filesystem::path path = fileFor(hash);
    std::error_code error;
    return !path.empty() && std::filesystem::is_regular_file(path, error) &&
           std::filesystem::file_size(path, error) == size && !error;
}

Result<std::string> ContentCache::read(const std::string& hash) const {
    const std::filesystem::path path = fileFor(hash);
    if (path.empty()) return Error{"'" + hash + "' is not a content file name"};
    Result<std::string> bytes = readWholeFile(path);
    if (!bytes) return bytes;
    if (sha256Hex(*bytes) != hash) {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
        return Error{"cached content file " + hash + " does not match its hash and was deleted"};
    }
    return bytes;
}

Result<void> ContentCache::store(const std::string& hash, std::string_view bytes) const {
    const std::filesystem::path path = fileFor(hash);
    if (path.empty()) return Error{"'" + hash + "' is not a content file name"};
    if (sha256Hex(bytes) != hash) return Error{"content file " + hash + " does not match its hash"};
    std::error_code error;
    std::filesystem::create_directories(folder_, error);
    return writeReplacing(path, bytes);
}

Result<std::string> ContentCache::readIndex() const {
    return readWholeFile(folder_ / indexFileName);
}

Result<void> ContentCache::storeIndex(std::string_view text) const {
    std::error_code error;
    std::filesystem::create_directories(folder_, error);
    return writeFileAtomically(folder_ / indexFileName, text);
}

void ContentCache::clear() const {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder_, error)) {
        const std::string name = entry.path().filename().string();
        // Temporaries left by an interrupted write go too; they start with the name they were for.
        const bool ours = isSha256Hex(name.substr(0, 64)) || name.starts_with(indexFileName);
        if (ours) std::filesystem::remove(entry.path(), error);
    }
}

} // namespace amorelle
