#include "server/ConfigRules.h"

#include <charconv>
#include <optional>
#include <vector>

namespace amorelle {
namespace {

std::vector<std::string_view> parts(std::string_view version) {
    std::vector<std::string_view> split;
    while (true) {
        const size_t dot = version.find('.');
        split.push_back(version.substr(0, dot));
        if (dot == std::string_view::npos) return split;
        version.remove_prefix(dot + 1);
    }
}

std::optional<long long> decimal(std::string_view text) {
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

} // namespace

bool isNeedUpdate(const ProtoConfig& config, std::string_view installedVersion) {
    const std::vector<std::string_view> newest = parts(config.v);
    const std::vector<std::string_view> installed = parts(installedVersion);
    for (size_t i = 0; i < newest.size(); ++i) {
        const std::optional<long long> newer = decimal(newest[i]);
        const std::optional<long long> current = i < installed.size() ? decimal(installed[i]) : 0LL;
        if (!newer || !current) return false;
        // The first part that differs decides: a game newer than the published version is never
        // sent to the store for an "update" to an older one.
        if (*newer != *current) return *newer > *current;
    }
    return false;
}

} // namespace amorelle
