/*
 * Picks the root folder, appends the area and creates the whole path before handing it back.
 */
#include "ScreenshotFolder.h"

#include <unistd.h>

#include <cstdlib>
#include <string>

namespace amorelle::testing {

std::filesystem::path screenshotFolder(std::string_view area) {
    const char* chosen = std::getenv("AMORELLE_SCREENSHOT_DIR");
    // A variable set to nothing counts as unset, so the pictures do not land in the working
    // directory.
    const std::filesystem::path root =
        chosen && *chosen
            ? std::filesystem::path(chosen)
            : std::filesystem::temp_directory_path() / ("amorelle-screenshots-" + std::to_string(::getuid()));
    std::filesystem::path folder = root / area;
    std::filesystem::create_directories(folder);
    return folder;
}

} // namespace amorelle::testing
