/*
 * Logs which change was made off the owning thread, then aborts, so fail never returns.
 */
#include "platform/MainThreadCheck.h"

#include "platform/Log.h"

#include <cstdlib>
#include <string>

namespace amorelle {

void MainThreadCheck::fail(const char* change) {
    Log::error(std::string(change) + " off the main thread; post the work to the main-thread queue instead");
    std::abort();
}

} // namespace amorelle
