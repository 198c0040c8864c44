#pragma once

#include <filesystem>
#include <string_view>

namespace amorelle {

// The game's built-in files (interface pictures, the global text table, built-in sounds, config
// defaults): the source tree's assets/ folder unless AMORELLE_ASSETS names another.
class Assets {
public:
    static std::filesystem::path root();
    static void setRoot(const std::filesystem::path& root);
    // A file below the root by its relative path, as the code names it.
    static std::filesystem::path file(std::string_view relativePath);
};

} // namespace amorelle
