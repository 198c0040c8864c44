#include "WebFiles.h"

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

} // namespace amorelle::gameserver
