#pragma once

#include "server/wire/Result.h"

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace amorelle::gameserver {

// The built content folder, read once when the server starts: the catalogue index and the files
// named by their hash, each kept in memory as it is and, where it shrinks, gzip-compressed once,
// so no request reads the disk or compresses anything. Pictures and sounds are compressed already
// and are kept as they are. Content is published by restarting the servers, as prices are.
class ContentFiles {
public:
    struct File {
        std::string bytes;
        std::string gzipped; // empty: sent as it is whatever the client accepts
        const char* contentType = "application/octet-stream";
    };

    static Result<ContentFiles> load(const std::filesystem::path& folder);

    // Null for a name that is not served.
    const File* find(std::string_view name) const;
    size_t size() const { return files_.size(); }

private:
    std::map<std::string, File, std::less<>> files_;
};

// Only the catalogue index and files named by their hash are served, one plain name each, so a
// request can never reach outside the content folder.
bool isContentFileName(std::string_view name);

// True when the bytes start like a format that is compressed already (PNG, JPEG, GIF, WebP and other
// RIFF files, Ogg, gzip, zip, zstd, FLAC, MP3), so compressing them again only spends time.
bool isCompressedAlready(std::string_view bytes);

// gzip (RFC 1952) at the highest level.
std::string gzipCompress(std::string_view bytes);

} // namespace amorelle::gameserver
