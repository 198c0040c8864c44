#pragma once

#include <filesystem>
#include <string_view>

namespace amorelle {

// The writable folder the game keeps its records, settings, cache and log in:
// $XDG_DATA_HOME/amorelle (or ~/.local/share/amorelle) unless --data-dir names another.
class DataDirectory {
public:
    static std::filesystem::path defaultPath();

    // Chooses the folder and creates it when missing.
    static void setPath(const std::filesystem::path& path);
    // The chosen folder; the default one until setPath is called.
    static const std::filesystem::path& path();
    // A file directly in the folder. The name is the caller's own constant or a record name,
    // never a path, so it cannot leave the folder.
    static std::filesystem::path file(std::string_view name);

    // Any thread: the folder could not be made, or a record or the settings could not be written to
    // it. The game tells the player once that progress is not being kept.
    static void noteWriteFailure();
    static bool writeFailed();
    // A test's fresh folder starts with nothing failed.
    static void forgetWriteFailures();
};

} // namespace amorelle
