#pragma once

#include "server/LocalNotifications.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace amorelle {

class WallClock;

// The desktop's local notifications: kept in a file of the data directory and shown when the game
// starts after their time, since a desktop game cannot wake itself. The file is read once, when made;
// every change is written by the game's writer thread, so the main thread never waits for the disc.
class FileLocalNotifications final : public LocalNotifications {
public:
    static constexpr const char* fileName = "notifications.json";

    struct Notification {
        std::string title;
        std::string text;
        int64_t deliverAt = 0; // device Unix seconds
    };

    explicit FileLocalNotifications(const WallClock& clock);

    void cancelAll() override;
    void schedule(const std::string& title, const std::string& text, int64_t delaySeconds) override;

    // The notifications whose time has come, oldest first; they are taken out of the file.
    std::vector<Notification> takeDue();
    // The device showed one itself (a browser's page out of sight): the next start does not show it again.
    void deliveredByDevice(const std::string& title, const std::string& text);
    std::vector<Notification> pending() const;

private:
    void write() const;

    const WallClock& clock_;
    std::filesystem::path file_;
    std::vector<Notification> notifications_;
};

} // namespace amorelle
