#include "server/web/BrowserNotifications.h"

#include <emscripten.h>

namespace amorelle {

// clang-format off
void BrowserNotifications::cancelAll() {
    kept_.cancelAll();
    EM_ASM({
        if (Module["amorelleNotifications"]) Module["amorelleNotifications"].cancelAll();
    });
}

void BrowserNotifications::schedule(const std::string& title, const std::string& text, int64_t delaySeconds) {
    kept_.schedule(title, text, delaySeconds);
    EM_ASM({
        if (Module["amorelleNotifications"])
            Module["amorelleNotifications"].schedule(UTF8ToString($0), UTF8ToString($1), $2);
    }, title.c_str(), text.c_str(), static_cast<double>(delaySeconds));
}
// clang-format on

} // namespace amorelle
