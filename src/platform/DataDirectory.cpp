/*
 * Holds the process's one data folder and a flag that says whether writing there has failed. The
 * folder is settled by setPath, or by the first call that needs it, and file names are then joined
 * to it. A folder that cannot be made is logged and flagged but does not throw, so the game can
 * run on without saving. The flag is atomic because any thread may raise it.
 */
#include "platform/DataDirectory.h"

#include "platform/Log.h"

#include <atomic>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>

namespace amorelle {
namespace {

std::optional<std::filesystem::path>& chosen() {
    static std::optional<std::filesystem::path> path;
    return path;
}

std::atomic<bool> writeFailure{false};

void ensureExists(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::create_directories(path, error);
    if (error) {
        Log::error("cannot create the data directory " + path.string() + ": " + error.message());
        writeFailure = true;
    }
}

} // namespace

std::filesystem::path DataDirectory::defaultPath() {
#ifdef __EMSCRIPTEN__
    // Where the page mounts the browser's IndexedDB (web/pre.js).
    return "/data";
#endif
    // A variable that is set but empty counts as unset.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "amorelle";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "amorelle";
    return std::filesystem::current_path() / "amorelle-data";
}

void DataDirectory::setPath(const std::filesystem::path& path) {
    // Made absolute, so a later change of the working directory does not move the folder.
    chosen() = std::filesystem::absolute(path);
    ensureExists(*chosen());
}

const std::filesystem::path& DataDirectory::path() {
    if (!chosen()) setPath(defaultPath());
    return *chosen();
}

std::filesystem::path DataDirectory::file(std::string_view name) {
    // "a/b" is refused for its slash, ".." because it would name the parent folder.
    if (name.empty() || name.find('/') != std::string_view::npos || name == "." || name == "..")
        throw std::invalid_argument("not a file name in the data directory: " + std::string(name));
    return path() / std::string(name);
}

void DataDirectory::noteWriteFailure() {
    writeFailure = true;
}

bool DataDirectory::writeFailed() {
    return writeFailure;
}

void DataDirectory::forgetWriteFailures() {
    writeFailure = false;
}

} // namespace amorelle
