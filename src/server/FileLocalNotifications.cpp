/*
 * Keeps the whole list of scheduled notifications in memory and mirrors it to one JSON file. The
 * constructor fills the list once, from a text still queued in DurableWriter or else from disc;
 * from then on the methods work on the memory copy, and those that change it hand the complete
 * list to the writer. Delivery times are stored as absolute wall-clock seconds, so takeDue() can
 * compare them with the clock in a later run.
 */
#include "server/FileLocalNotifications.h"

#include "platform/DataDirectory.h"
#include "platform/DurableWriter.h"
#include "platform/FileIO.h"
#include "platform/Log.h"
#include "platform/WallClock.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <optional>

namespace amorelle {

FileLocalNotifications::FileLocalNotifications(const WallClock& clock)
    : clock_(clock), file_(DataDirectory::file(fileName)) {
    // A list written a moment ago may still wait for the writer.
    std::optional<std::string> text;
    // A queued text wins over the file, which would still hold the list from before that write.
    if (const DurableWriter* writer = DurableWriter::sharedIfStarted()) text = writer->pending(file_);
    if (!text) {
        auto onDisc = readWholeFile(file_);
        // No readable file, as on a first run, leaves the list empty without a warning.
        if (!onDisc) return;
        text = std::move(*onDisc);
    }
    // The last argument turns exceptions off: broken text gives a discarded value, which is no
    // array and so ends in the warning below.
    const nlohmann::json parsed = nlohmann::json::parse(*text, nullptr, false);
    if (!parsed.is_array()) {
        Log::warning("notifications: the file is not a list, starting without it");
        return;
    }
    for (const nlohmann::json& item : parsed) {
        // value() throws on anything but an object. A missing field takes its default, so an item
        // without "at" gets time 0 and is due at once.
        if (!item.is_object()) continue;
        Notification notification;
        notification.title = item.value("title", std::string());
        notification.text = item.value("text", std::string());
        notification.deliverAt = item.value("at", int64_t{0});
        notifications_.push_back(std::move(notification));
    }
}

std::vector<FileLocalNotifications::Notification> FileLocalNotifications::pending() const {
    return notifications_;
}

// Writes the full list rather than the change, so an empty list replaces the old content with [].
void FileLocalNotifications::write() const {
    nlohmann::json list = nlohmann::json::array();
    for (const Notification& notification : notifications_)
        list.push_back(
            {{"title", notification.title}, {"text", notification.text}, {"at", notification.deliverAt}});
    DurableWriter::shared().write(file_, list.dump());
}

void FileLocalNotifications::cancelAll() {
    notifications_.clear();
    write();
}

void FileLocalNotifications::schedule(const std::string& title, const std::string& text,
                                      int64_t delaySeconds) {
    // The delay becomes an absolute time here: 3600 asked for at 1000 is stored as 4600.
    notifications_.push_back({title, text, clock_.unixSeconds() + delaySeconds});
    write();
}

std::vector<FileLocalNotifications::Notification> FileLocalNotifications::takeDue() {
    std::vector<Notification> due;
    std::vector<Notification> later;
    const int64_t now = clock_.unixSeconds();
    // A time equal to now is due: at 100, the times 90 and 100 are taken and 101 stays. The
    // elements are moved from, so the list must be replaced by later before anything reads it.
    for (Notification& notification : notifications_)
        (notification.deliverAt <= now ? due : later).push_back(std::move(notification));
    notifications_ = std::move(later);
    // Nothing was taken, so the list is unchanged and needs no write.
    if (due.empty()) return due;
    // Stable, so notifications with equal times keep the order in which they were scheduled.
    std::stable_sort(due.begin(), due.end(),
                     [](const Notification& a, const Notification& b) { return a.deliverAt < b.deliverAt; });
    write();
    return due;
}

void FileLocalNotifications::deliveredByDevice(const std::string& title, const std::string& text) {
    // The earliest of the same words is the one whose time came: a later one is still to be shown.
    auto shown = notifications_.end();
    for (auto it = notifications_.begin(); it != notifications_.end(); ++it)
        if (it->title == title && it->text == text &&
            (shown == notifications_.end() || it->deliverAt < shown->deliverAt))
            shown = it;
    // No match, for instance after cancelAll(): nothing changes and nothing is written.
    if (shown == notifications_.end()) return;
    notifications_.erase(shown);
    write();
}

} // namespace amorelle
