#include "server/FileLocalNotifications.h"

#include "platform/DataDirectory.h"
#include "platform/FileIO.h"
#include "platform/Log.h"
#include "platform/WallClock.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace amorelle {

FileLocalNotifications::FileLocalNotifications(const WallClock& clock)
    : clock_(clock), file_(DataDirectory::file(fileName)) {}

std::vector<FileLocalNotifications::Notification> FileLocalNotifications::pending() const {
    std::vector<Notification> notifications;
    auto text = readWholeFile(file_);
    if (!text) return notifications;
    const nlohmann::json parsed = nlohmann::json::parse(*text, nullptr, false);
    if (!parsed.is_array()) {
        Log::warning("notifications: the file is not a list, starting without it");
        return notifications;
    }
    for (const nlohmann::json& item : parsed) {
        if (!item.is_object()) continue;
        Notification notification;
        notification.title = item.value("title", std::string());
        notification.text = item.value("text", std::string());
        notification.deliverAt = item.value("at", int64_t{0});
        notifications.push_back(std::move(notification));
    }
    return notifications;
}

void FileLocalNotifications::write(const std::vector<Notification>& notifications) const {
    nlohmann::json list = nlohmann::json::array();
    for (const Notification& notification : notifications)
        list.push_back(
            {{"title", notification.title}, {"text", notification.text}, {"at", notification.deliverAt}});
    if (auto written = writeFileAtomically(file_, list.dump()); !written)
        Log::warning("notifications: could not be written: " + written.error());
}

void FileLocalNotifications::cancelAll() {
    write({});
}

void FileLocalNotifications::schedule(const std::string& title, const std::string& text,
                                      int64_t delaySeconds) {
    std::vector<Notification> notifications = pending();
    notifications.push_back({title, text, clock_.unixSeconds() + delaySeconds});
    write(notifications);
}

std::vector<FileLocalNotifications::Notification> FileLocalNotifications::takeDue() {
    std::vector<Notification> due;
    std::vector<Notification> later;
    const int64_t now = clock_.unixSeconds();
    for (Notification& notification : pending())
        (notification.deliverAt <= now ? due : later).push_back(std::move(notification));
    if (due.empty()) return due;
    std::stable_sort(due.begin(), due.end(),
                     [](const Notification& a, const Notification& b) { return a.deliverAt < b.deliverAt; });
    write(later);
    return due;
}

} // namespace amorelle
