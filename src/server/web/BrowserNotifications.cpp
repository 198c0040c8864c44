#include "server/web/BrowserNotifications.h"

#include "server/FileLocalNotifications.h"

#include <emscripten.h>

namespace amorelle {

BrowserNotifications::BrowserNotifications(FileLocalNotifications& kept) : kept_(kept) {
    instance.attach(*this);
}

BrowserNotifications::~BrowserNotifications() {
    instance.detach(*this);
}

// clang-format off
void BrowserNotifications::cancelAll() {
    kept_.cancelAll();
    handed_.clear();
    EM_ASM({
        if (Module["amorelleNotifications"]) Module["amorelleNotifications"].cancelAll();
    });
}

void BrowserNotifications::schedule(const std::string& title, const std::string& text, int64_t delaySeconds) {
    kept_.schedule(title, text, delaySeconds);
    const int number = nextNumber_++;
    handed_[number] = {title, text};
    EM_ASM({
        if (Module["amorelleNotifications"])
            Module["amorelleNotifications"].schedule(UTF8ToString($0), UTF8ToString($1), $2, $3);
    }, title.c_str(), text.c_str(), static_cast<double>(delaySeconds), number);
}
// clang-format on

void BrowserNotifications::shownByBrowser(int number) {
    const auto handed = handed_.find(number);
    // One cancelled before the page's report came is already out of the file.
    if (handed == handed_.end()) return;
    kept_.deliveredByDevice(handed->second.first, handed->second.second);
    handed_.erase(handed);
}

} // namespace amorelle

// The page's script (web/pre.js), on the main thread, when the browser has shown a notification.
extern "C" EMSCRIPTEN_KEEPALIVE void amorelle_notification_shown(int number) {
    if (amorelle::BrowserNotifications* notifications = amorelle::BrowserNotifications::instance)
        notifications->shownByBrowser(number);
}
