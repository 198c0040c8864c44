#pragma once

#include "ContentCheck.h"

#include "server/wire/Result.h"

#include <filesystem>

namespace amorelle::tool {

struct BuildSummary {
    size_t assets = 0;
    size_t files = 0;
    size_t filesWritten = 0;
    size_t filesRemoved = 0;
};

// Writes the checked sources as the content catalogue: catalog.json and every file named by its
// SHA-256. Text sources ship as the game reads them (UTF-8, LF, no byte-order mark). A file already
// there is not written again, so a rebuild writes only what changed; anything else in the folder
// (files of older builds, strays) is removed, so the folder holds exactly what catalog.json names.
// Only an empty folder or one that holds an earlier build is emptied, and never the sources' own.
Result<BuildSummary> buildContent(const ContentCheck& check, const std::filesystem::path& output);

} // namespace amorelle::tool
