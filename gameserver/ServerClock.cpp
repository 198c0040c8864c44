/*
 * Reads the wall clock in whole Unix seconds, dropping any fraction of one.
 */
#include "ServerClock.h"

#include <chrono>

namespace amorelle::gameserver {

int64_t SystemServerClock::now() const {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

} // namespace amorelle::gameserver
