#pragma once

#include "server/LocalNotifications.h"

namespace amorelle {

// The browser's notifications beside the kept ones: a reward that comes due while the page is open but
// out of sight is shown by the browser (the Notifications API, web/pre.js), and the kept file greets
// the player at the next start as on a desktop, since a closed page cannot wake itself.
class BrowserNotifications final : public LocalNotifications {
public:
    explicit BrowserNotifications(LocalNotifications& kept) : kept_(kept) {}

    void cancelAll() override;
    void schedule(const std::string& title, const std::string& text, int64_t delaySeconds) override;

private:
    LocalNotifications& kept_;
};

} // namespace amorelle
