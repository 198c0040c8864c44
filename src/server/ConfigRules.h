#pragma once

#include "server/wire/WireRecords.h"

#include <string_view>

namespace amorelle {

// Whether the configuration names a newer game than the installed one. Each dot-separated part of
// the configured version is compared on its own with the installed part at the same place; a part
// the installed version lacks counts as 0, and a part that is not a number asks for no update.
bool isNeedUpdate(const ProtoConfig& config, std::string_view installedVersion);

} // namespace amorelle
