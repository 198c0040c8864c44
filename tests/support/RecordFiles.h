#pragma once

#include "persistence/DiscSaveable.h"
#include "platform/DurableWriter.h"

#include <filesystem>
#include <string>

namespace amorelle::testing {

// Both look at the disc itself, so they wait for the writer thread first.
inline bool recordFileExists(const std::string& name) {
    DurableWriter::shared().flush();
    return std::filesystem::exists(DiscSaveable::recordPath(name));
}

inline void removeRecordFile(const std::string& name) {
    DurableWriter::shared().flush();
    std::filesystem::remove(DiscSaveable::recordPath(name));
}

} // namespace amorelle::testing
