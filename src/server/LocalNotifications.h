#pragma once

#include <cstdint>
#include <string>

namespace amorelle {

// The device's local notifications that call the player back when a reward is due.
class LocalNotifications {
public:
    virtual ~LocalNotifications() = default;
    // Cancels every notification of the game that is still scheduled.
    virtual void cancelAll() = 0;
    virtual void schedule(const std::string& title, const std::string& text, int64_t delaySeconds) = 0;
};

} // namespace amorelle
