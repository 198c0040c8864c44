/*
 * Decides by name alone which files of a web build may be served and with which headers, and loads
 * those files into memory. Loading asks the rule about each directory entry, reads the accepted
 * ones and keeps a gzip copy where it is smaller. Later lookups go to the map only, so a name that
 * was not loaded is never looked for on disk.
 */
#include "WebFiles.h"

#include "ContentFiles.h"
#include "Files.h"

#include <algorithm>
#include <array>
#include <utility>

namespace amorelle::gameserver {
namespace {

bool isHashPart(std::string_view part) {
    return part.size() == 16 && std::all_of(part.begin(), part.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

} // namespace

std::optional<WebFileRule> webFileRule(std::string_view name) {
    if (name == "index.html") return WebFileRule{"text/html; charset=utf-8", "no-store"};
    // "<stem>.<hash>.<kind>" with a plain stem: no dots, slashes or other surprises.
    const size_t firstDot = name.find('.');
    if (firstDot == std::string_view::npos || firstDot == 0) return std::nullopt;
    const std::string_view stem = name.substr(0, firstDot);
    if (!std::all_of(stem.begin(), stem.end(), [](char c) { return (c >= 'a' && c <= 'z') || c == '-'; }))
        return std::nullopt;
    const std::string_view rest = name.substr(firstDot + 1);
    const size_t secondDot = rest.find('.');
    // In "game.0123456789abcdef.worker.js" the hash lies between the first two dots and the kind
    // is all that follows, "worker.js", so it must match a whole entry below.
    if (secondDot == std::string_view::npos || !isHashPart(rest.substr(0, secondDot))) return std::nullopt;
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kinds = {{
        {"js", "text/javascript"},
        {"worker.js", "text/javascript"},
        {"wasm", "application/wasm"},
        {"data", "application/octet-stream"},
    }};
    const std::string_view kind = rest.substr(secondDot + 1);
    for (const auto& [ending, type] : kinds)
        if (kind == ending) return WebFileRule{std::string(type), "public, max-age=31536000, immutable"};
    return std::nullopt;
}

Result<WebFiles> WebFiles::load(const std::filesystem::path& folder) {
    WebFiles web;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        auto rule = webFileRule(name);
        // The link test is needed because is_regular_file follows links and would accept one that
        // points outside the folder.
        if (!rule || entry.is_symlink(error) || !entry.is_regular_file(error)) continue;
        auto bytes = readFile(entry.path());
        // An accepted file that cannot be read fails the whole load, so the page is not served
        // with a part absent.
        if (!bytes) return Error{bytes.error()};
        File file{std::move(*rule), std::move(*bytes), {}};
        if (!isCompressedAlready(file.bytes)) {
            std::string gzipped = gzipCompress(file.bytes);
            if (gzipped.size() < file.bytes.size()) file.gzipped = std::move(gzipped);
        }
        web.files_.emplace(name, std::move(file));
    }
    // A folder that cannot be opened yields no entries, so the loop is passed over and the failure
    // is reported here.
    if (error) return Error{"--web: cannot read " + folder.string() + ": " + error.message()};
    if (!web.find("index.html"))
        return Error{"--web: " + folder.string() + " holds no index.html (./scripts/web builds it)"};
    return web;
}

const WebFiles::File* WebFiles::find(std::string_view name) const {
    auto found = files_.find(name);
    return found == files_.end() ? nullptr : &found->second;
}

} // namespace amorelle::gameserver
