#pragma once

#include "platform/Global.h"
#include "server/LocalNotifications.h"

#include <map>
#include <string>
#include <utility>

namespace amorelle {

class FileLocalNotifications;

// The browser's notifications beside the kept ones: a reward that comes due while the page is open but
// out of sight is shown by the browser (the Notifications API, web/pre.js), and the kept file greets
// the player at the next start as on a desktop, since a closed page cannot wake itself. One the browser
// has shown is taken out of the file, so the next start does not show it again.
class BrowserNotifications final : public LocalNotifications {
public:
    // The one the page's script reports shown notifications to.
    static constexpr Global<BrowserNotifications> instance{};

    explicit BrowserNotifications(FileLocalNotifications& kept);
    ~BrowserNotifications() override;

    void cancelAll() override;
    void schedule(const std::string& title, const std::string& text, int64_t delaySeconds) override;
    // The page's script showed the notification scheduled under this number.
    void shownByBrowser(int number);

private:
    FileLocalNotifications& kept_;
    // The words of each notification handed to the page, by the number the page reports it with.
    std::map<int, std::pair<std::string, std::string>> handed_;
    int nextNumber_ = 1;
};

} // namespace amorelle
