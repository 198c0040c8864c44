#pragma once

#include "Result.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace amorelle::gameserver {

Result<std::string> readFile(const std::filesystem::path& path);
// Through a temporary file and a rename, so a crash leaves the old file or the new one.
Result<void> writeFileAtomically(const std::filesystem::path& path, std::string_view bytes);

} // namespace amorelle::gameserver
