#pragma once

#include "server/wire/Result.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace amorelle {

// What the player's program was asked to do, from its command line.
struct CommandLine {
    enum class Display { Window, Headless, Terminal };

    Display display = Display::Window;
    std::optional<std::string> dataDir;
    std::optional<std::string> configFile;
    std::optional<std::string> serverUrl;
    std::optional<std::string> pinnedKey;
    std::optional<std::string> content;
    std::optional<std::string> scene;
    struct Preview {
        std::string novel;
        int episode = 1;
        std::optional<int> node;
        // Story parameters set before the start, as earlier episodes would have set them.
        std::map<std::string, int32_t> parameters;
        // A player's data folder to take the other parameters from.
        std::optional<std::string> fromSave;
        // Play the episode again, at the node on screen, whenever the content folder is built again.
        bool watch = false;
        // The crystals paid options are paid from; none: the preview's own plenty.
        std::optional<int32_t> crystals;
    };
    std::optional<Preview> preview;
    std::optional<std::string> screenshot;
    std::optional<int> frames;
    std::optional<std::string> language;
    bool help = false;

    // A bad argument comes back as one line saying what is wrong.
    static Result<CommandLine> parse(const std::vector<std::string>& arguments);
    static std::string usage();
};

} // namespace amorelle
