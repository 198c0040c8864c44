/*
 * Virtual mode returns the fixed step without reading the clock; real mode measures from the
 * previous call, clamped at both ends.
 */
#include "platform/FrameClock.h"

#include <algorithm>

namespace amorelle {

double FrameClock::nextFrameSeconds() {
    if (mode_ == Mode::Virtual) return virtualFrameSeconds;
    const auto now = std::chrono::steady_clock::now();
    const double seconds = std::chrono::duration<double>(now - last_).count();
    last_ = now;
    return std::clamp(seconds, 0.0, longestRealFrameSeconds);
}

} // namespace amorelle
