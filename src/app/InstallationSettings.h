#pragma once

#include "flow/Installation.h"
#include "server/wire/Result.h"
#include "server/AdNetwork.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace amorelle {

struct CommandLine;

// What an installation of the game is pointed at: the game server and its pinned key, where the content
// comes from, the advertisement units, and the addresses the windows open. assets/config.json holds the
// values out of the box; --config FILE, then the environment (AMORELLE_SERVER, AMORELLE_PIN,
// AMORELLE_CONTENT, AMORELLE_FEEDBACK_EMAIL), then --server, --pin and --content override them.
struct InstallationSettings {
    std::string server;
    std::string pinnedKey;
    std::string content;
    AdUnits adUnits;
    InstallationLinks links;

    using Environment = std::function<std::optional<std::string>(const char* name)>;

    // Values present in the text replace those already held; others stay.
    Result<bool> merge(std::string_view json, const std::string& origin);
    static Result<InstallationSettings> load(const CommandLine& options, const std::filesystem::path& builtIn,
                                             const Environment& environment);
    // The process's own environment; an empty variable counts as unset.
    static std::optional<std::string> processEnvironment(const char* name);
};

} // namespace amorelle
