#pragma once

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

} // namespace amorelle::gameserver
