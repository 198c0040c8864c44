#pragma once

#include <chrono>

namespace amorelle {

// Where a frame's duration comes from: the real clock for a played window, or fixed 1/60 s steps
// for headless runs and tests, which then run in microseconds and always the same way.
class FrameClock {
public:
    enum class Mode { Real, Virtual };
    static constexpr double virtualFrameSeconds = 1.0 / 60.0;
    // A long stall (a dragged window, a debugger) must not make the story jump ahead.
    static constexpr double longestRealFrameSeconds = 0.1;

    explicit FrameClock(Mode mode) : mode_(mode), last_(std::chrono::steady_clock::now()) {}

    Mode mode() const { return mode_; }
    bool isVirtual() const { return mode_ == Mode::Virtual; }
    // The duration of the frame about to run.
    double nextFrameSeconds();

private:
    Mode mode_;
    std::chrono::steady_clock::time_point last_;
};

} // namespace amorelle
