#pragma once

#include "server/wire/Result.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace amorelle::gameserver {

// How a file of the built web version (scripts/web) is served under "/play/".
struct WebFileRule {
    std::string contentType;
    std::string cacheControl;
};

// Files named by their content's hash ("amorelle.<16 hex>.wasm") never change: cached for ever.
// index.html names them and is asked for on every visit. Anything but the page's own kinds of file, or
// a name that could leave the folder, gets none (404).
std::optional<WebFileRule> webFileRule(std::string_view name);

// The built web version's folder, read once when the server starts, as the content is: each file the
// rule serves in memory, and gzip-compressed once where that shrinks it.
class WebFiles {
public:
    struct File {
        WebFileRule rule;
        std::string bytes;
        std::string gzipped; // empty: sent as it is
    };

    static Result<WebFiles> load(const std::filesystem::path& folder);
    // Null for a name that is not served.
    const File* find(std::string_view name) const;

private:
    std::map<std::string, File, std::less<>> files_;
};

} // namespace amorelle::gameserver
