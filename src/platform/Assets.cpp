/*
 * Finds the built-in files' folder afresh on each call: a root set in code wins, then a non-empty
 * AMORELLE_ASSETS, then the compiled-in default.
 */
#include "platform/Assets.h"

#include <cstdlib>
#include <optional>
#include <string>

namespace amorelle {
namespace {

std::optional<std::filesystem::path>& chosenRoot() {
    // Being local, it is built on first use, whatever the order of static initialization.
    static std::optional<std::filesystem::path> root;
    return root;
}

} // namespace

std::filesystem::path Assets::root() {
    if (chosenRoot()) return *chosenRoot();
    if (const char* fromEnvironment = std::getenv("AMORELLE_ASSETS"); fromEnvironment && *fromEnvironment)
        return fromEnvironment;
    return AMORELLE_DEFAULT_ASSETS_DIR;
}

void Assets::setRoot(const std::filesystem::path& root) {
    chosenRoot() = root;
}

std::filesystem::path Assets::file(std::string_view relativePath) {
    return root() / std::string(relativePath);
}

} // namespace amorelle
