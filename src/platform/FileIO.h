#pragma once

#include "platform/Result.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace amorelle {

// Whole-file reads and writes for everything the game keeps on disc.
Result<std::string> readWholeFile(const std::filesystem::path& path);

// Writes to a temporary file beside the target, flushes it to disc and renames it over the target,
// so a crash or power cut leaves either the old file or the new one, never a torn one.
Result<void> writeFileAtomically(const std::filesystem::path& path, std::string_view bytes);

// Removes the temporaries that writes cut short by a crash left in the folder and below it; a
// temporary of a process still running is left alone. Returns how many were removed.
int removeInterruptedWrites(const std::filesystem::path& folder);

} // namespace amorelle
