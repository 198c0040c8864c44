#pragma once

#include "server/wire/Result.h"

#include <filesystem>

namespace amorelle::tool {

// Copies a folder of story sources to a new folder with every episode written as graph.json and text.tsv
// turned into a story script and its lock. Building the copy gives the catalogue the original gives.
// Gives the number of episodes converted.
Result<size_t> convertSources(const std::filesystem::path& source, const std::filesystem::path& output);

} // namespace amorelle::tool
