#pragma once

#include "ContentCheck.h"

#include "platform/Result.h"

#include <filesystem>

namespace amorelle::tool {

struct BuildSummary {
    size_t assets = 0;
    size_t files = 0;
    size_t filesWritten = 0;
};

// Writes the checked sources as the content catalogue: catalog.json and every file named by its
// SHA-256. Files already in the output folder are left as they are, so a rebuild rewrites only
// what changed and a content server keeps serving the old files to players with the old index.
Result<BuildSummary> buildContent(const ContentCheck& check, const std::filesystem::path& output);

} // namespace amorelle::tool
