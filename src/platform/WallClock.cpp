/*
 * Reads the system clock as whole seconds since the Unix epoch.
 */
#include "platform/WallClock.h"

#include <chrono>

namespace amorelle {

std::int64_t SystemWallClock::unixSeconds() const {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

} // namespace amorelle
