#pragma once

#include <atomic>
#include <cstdint>

namespace amorelle::gameserver {

// The server's clock in Unix seconds: every timer of the economy reads it, and so does the
// "Date" header, so the game's estimate of server time matches the rules applied to it.
class ServerClock {
public:
    virtual ~ServerClock() = default;
    virtual int64_t now() const = 0;
};

class SystemServerClock final : public ServerClock {
public:
    int64_t now() const override;
};

// A clock the tests set and move by hand.
class ManualServerClock final : public ServerClock {
public:
    explicit ManualServerClock(int64_t start) : now_(start) {}
    int64_t now() const override { return now_.load(); }
    void advance(int64_t seconds) { now_.fetch_add(seconds); }

private:
    std::atomic<int64_t> now_;
};

} // namespace amorelle::gameserver
