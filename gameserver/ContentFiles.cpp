/*
 * Loads a folder of published files into memory, with a gzip copy of those that gain from it, and
 * looks them up by name. load admits entries through isContentFileName, reads each one, and lets
 * isCompressedAlready and gzipCompress decide whether a second copy is kept. After that, find
 * answers from the map without touching the disk.
 */
#include "ContentFiles.h"

#include "Files.h"

#include <zlib.h>

namespace amorelle::gameserver {

// Accepts "catalog.json", or 64 lower-case hexadecimal digits with an optional extension of 1 to 8
// lower-case letters or digits. 64 digits plus ".webp" pass; with a bare "." they do not. No slash
// can pass, so a name never leads into another folder.
bool isContentFileName(std::string_view name) {
    if (name == "catalog.json") return true;
    if (name.size() < 64) return false;
    for (size_t i = 0; i < 64; ++i) {
        char c = name[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    if (name.size() == 64) return true;
    // The name has at least 65 characters here, so substr cannot throw; at exactly 65 the
    // extension is empty and is refused below.
    std::string_view extension = name.substr(65);
    if (name[64] != '.' || extension.empty() || extension.size() > 8) return false;
    for (char c : extension)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'))) return false;
    return true;
}

// Looks only at the leading bytes. substr shortens itself for a small file, which then simply does
// not match.
bool isCompressedAlready(std::string_view bytes) {
    static constexpr std::string_view signatures[] = {
        "\x89PNG",          "\xff\xd8\xff", "RIFF", "OggS",     "\x1f\x8b", "PK\x03\x04",
        "\x28\xb5\x2f\xfd", "fLaC",         "ID3",  "\xff\xfb", "GIF8"};
    for (std::string_view signature : signatures)
        if (bytes.substr(0, signature.size()) == signature) return true;
    return false;
}

// Gives an empty text on failure, which load takes as "keep no gzip copy".
std::string gzipCompress(std::string_view bytes) {
    z_stream stream{};
    // 15 + 16: a gzip header and trailer around the deflate stream.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    // With room for the worst case, a single deflate call can finish the stream.
    std::string out(deflateBound(&stream, bytes.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    int result = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return result == Z_STREAM_END ? out : std::string();
}

// Entries with other names are skipped, but one unreadable content file fails the whole load.
Result<ContentFiles> ContentFiles::load(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::directory_iterator entries(folder, error);
    if (error) return Error{"cannot read the content folder " + folder.string()};
    ContentFiles content;
    for (const auto& entry : entries) {
        std::string name = entry.path().filename().string();
        // A link could point outside the folder; the build never makes one.
        if (!isContentFileName(name) || entry.is_symlink(error) || !entry.is_regular_file(error)) continue;
        auto bytes = readFile(entry.path());
        if (!bytes) return Error{"cannot read " + entry.path().string()};
        File file;
        file.bytes = std::move(*bytes);
        if (name == "catalog.json") file.contentType = "application/json";
        if (!isCompressedAlready(file.bytes)) {
            std::string gzipped = gzipCompress(file.bytes);
            // Worth a header only when it saves a tenth.
            if (!gzipped.empty() && gzipped.size() < file.bytes.size() - file.bytes.size() / 10)
                file.gzipped = std::move(gzipped);
        }
        content.files_.emplace(std::move(name), std::move(file));
    }
    return content;
}

// The pointer leads into files_, so it must not outlive this object; null means no such file.
const ContentFiles::File* ContentFiles::find(std::string_view name) const {
    auto it = files_.find(name);
    return it == files_.end() ? nullptr : &it->second;
}

} // namespace amorelle::gameserver
