#pragma once

#include "server/wire/WireRecords.h"

#include <string_view>

namespace amorelle {

// Whether the configuration names a newer game than the installed one. Dot-separated parts are
// compared in order and the first that differs decides; a part the installed version lacks counts
// as 0, and a part that is not a number asks for no update.
bool isNeedUpdate(const ProtoConfig& config, std::string_view installedVersion);

} // namespace amorelle
