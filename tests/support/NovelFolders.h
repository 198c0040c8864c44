#pragma once

#include <filesystem>

namespace amorelle::testing {

// The demo novels of the repository, as the content tool builds them.
inline const std::filesystem::path novelsDir = std::filesystem::path(AMORELLE_SOURCE_DIR) / "novels";

// The small novel of the fixtures the content tool's tests check and build.
inline const std::filesystem::path fixtureNovel =
    std::filesystem::path(AMORELLE_FIXTURES_DIR) / "content" / "novel";

} // namespace amorelle::testing
