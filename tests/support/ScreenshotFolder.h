#pragma once

#include <filesystem>
#include <string_view>

namespace amorelle::testing {

// Where screenshot tests keep their pictures for a look by eye: area/ under AMORELLE_SCREENSHOT_DIR,
// or under a folder of this user's in the temporary folder (never in the tree, and two users' runs on
// one machine do not write into each other's). Made when missing.
std::filesystem::path screenshotFolder(std::string_view area);

} // namespace amorelle::testing
