#include "platform/ContentCache.h"

#include "platform/FileIO.h"
#include "platform/Sha256.h"

#include <fstream>
#include <sys/stat.h>
#include <system_error>

namespace amorelle {
namespace {

constexpr const char* indexFileName = "catalog.json";

} // namespace

ContentCache::ContentCache(std::filesystem::path folder) : folder_(std::move(folder)) {}

std::filesystem::path ContentCache::fileFor(const std::string& hash) const {
    if (!isSha256Hex(hash)) return {};
    return folder_ / hash;
}

bool ContentCache::onDiscWithSize(const std::filesystem::path& path, uint64_t size) const {
    // One call: in a browser each one a worker makes waits for the page's thread.
    struct stat status {};
    return !path.empty() && ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
           static_cast<uint64_t>(status.st_size) == size;
}

void ContentCache::markChecked(const std::string& hash, bool checked) const {
    std::lock_guard lock(checkedMutex_);
    if (checked)
        checked_.insert(hash);
    else
        checked_.erase(hash);
}

bool ContentCache::checked(const std::string& hash) const {
    std::lock_guard lock(checkedMutex_);
    return checked_.contains(hash);
}

bool ContentCache::has(const std::string& hash, uint64_t size) const {
    return checked(hash) && onDiscWithSize(fileFor(hash), size);
}

bool ContentCache::verify(const std::string& hash, uint64_t size) const {
    if (has(hash, size)) return true;
    const std::filesystem::path path = fileFor(hash);
    if (!onDiscWithSize(path, size)) return false;
    // Hashed piece by piece: a large file is never held whole just to be checked.
    std::ifstream file(path, std::ios::binary);
    Sha256 digest;
    std::string buffer(64 * 1024, '\0');
    while (file) {
        file.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        digest.update(std::string_view(buffer.data(), static_cast<size_t>(file.gcount())));
    }
    const bool matches = !file.bad() && digest.finishHex() == hash;
    markChecked(hash, matches);
    if (!matches) {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }
    return matches;
}

Result<std::string> ContentCache::read(const std::string& hash) const {
    const std::filesystem::path path = fileFor(hash);
    if (path.empty()) return Error{"'" + hash + "' is not a content file name"};
    Result<std::string> bytes = readWholeFile(path);
    if (!bytes) {
        markChecked(hash, false);
        return bytes;
    }
    if (sha256Hex(*bytes) != hash) {
        markChecked(hash, false);
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
        return Error{"cached content file " + hash + " does not match its hash and was deleted"};
    }
    markChecked(hash, true);
    return bytes;
}

Result<std::unique_ptr<ContentCache::Incoming>> ContentCache::incoming(const std::string& hash,
                                                                       uint64_t expectedSize) const {
    std::filesystem::path path = fileFor(hash);
    if (path.empty()) return Error{"'" + hash + "' is not a content file name"};
    std::error_code error;
    std::filesystem::create_directories(folder_, error);
    return std::make_unique<Incoming>(*this, hash, std::move(path), takeBuffer(expectedSize));
}

std::string ContentCache::takeBuffer(uint64_t size) const {
    std::string buffer;
    {
        std::lock_guard lock(buffersMutex_);
        if (!buffers_.empty()) {
            buffer = std::move(buffers_.back());
            buffers_.pop_back();
        }
    }
    buffer.clear();
    buffer.reserve(static_cast<size_t>(size));
    return buffer;
}

void ContentCache::giveBack(std::string buffer) const {
    // As many as the downloads and checks running at once use; a very large one is let go.
    constexpr size_t keptBuffers = 16;
    constexpr size_t largestKept = 8 << 20;
    if (buffer.capacity() > largestKept) return;
    std::lock_guard lock(buffersMutex_);
    if (buffers_.size() < keptBuffers) buffers_.push_back(std::move(buffer));
}

ContentCache::Incoming::~Incoming() {
    cache_.giveBack(std::move(bytes_));
}

Result<void> ContentCache::Incoming::write(std::string_view bytes) {
    bytes_.append(bytes);
    return {};
}

Result<void> ContentCache::Incoming::finish() {
    if (sha256Hex(bytes_) != hash_) {
        damaged_ = true;
        return Error{"content file " + hash_ + " does not match its hash"};
    }
    // A torn file fails its hash when next checked, is deleted and comes down again.
    Result<void> written = writeFileAtomically(path_, bytes_, Durability::Unflushed);
    if (written) cache_.markChecked(hash_, true);
    return written;
}

Result<std::string> ContentCache::readIndex() const {
    return readWholeFile(folder_ / indexFileName);
}

Result<void> ContentCache::storeIndex(std::string_view text) const {
    std::error_code error;
    std::filesystem::create_directories(folder_, error);
    // Written as the content files are, whole and in place by a rename but not flushed: a download
    // waits for its index, and a flush costs more than the whole download of a few small files. A
    // process killed at any point keeps it; only a power cut can leave it torn, and a torn index does
    // not read, so the next start fetches it again as it would a first time.
    return writeFileAtomically(folder_ / indexFileName, text, Durability::Unflushed);
}

void ContentCache::clear() const {
    {
        std::lock_guard lock(checkedMutex_);
        checked_.clear();
    }
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder_, error)) {
        const std::string name = entry.path().filename().string();
        // Temporaries left by an interrupted write go too; they start with the name they were for.
        const bool ours = isSha256Hex(name.substr(0, 64)) || name.starts_with(indexFileName);
        if (ours) std::filesystem::remove(entry.path(), error);
    }
}

} // namespace amorelle
