#pragma once

#include "server/wire/Result.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace amorelle::gameserver {

Result<std::string> readFile(const std::filesystem::path& path);
// Opens a file for appending, made readable and writable by its owner only (and made so again
// when an older server left it readable by others); nothing when it cannot be opened.
std::FILE* openPrivateForAppend(const std::filesystem::path& path);
// Creates the file empty when it is missing, and leaves it readable and writable by its owner only.
Result<void> makePrivateFile(const std::filesystem::path& path);

// Through a temporary file and a rename, so a crash leaves the old file or the new one.
Result<void> writeFileAtomically(const std::filesystem::path& path, std::string_view bytes);

} // namespace amorelle::gameserver
