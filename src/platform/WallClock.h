#pragma once

#include <cstdint>

namespace amorelle {

// Unix time in seconds. Reward timers compare stored Unix times with it, so tests inject a clock
// they move by hand instead of waiting hours.
class WallClock {
public:
    virtual ~WallClock() = default;
    virtual std::int64_t unixSeconds() const = 0;
};

class SystemWallClock final : public WallClock {
public:
    std::int64_t unixSeconds() const override;
};

class ManualWallClock final : public WallClock {
public:
    explicit ManualWallClock(std::int64_t start = 1'800'000'000) : now_(start) {}
    std::int64_t unixSeconds() const override { return now_; }
    void set(std::int64_t seconds) { now_ = seconds; }
    void advance(std::int64_t seconds) { now_ += seconds; }

private:
    std::int64_t now_;
};

} // namespace amorelle
