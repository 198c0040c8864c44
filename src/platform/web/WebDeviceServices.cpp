#include "platform/web/WebDeviceServices.h"

#include <emscripten.h>

namespace amorelle {

// clang-format off
bool WebDeviceServices::shareText(const std::string& text) {
    // The game runs on the page's thread, so the browser sees the tap that asked for it.
    const int shared = EM_ASM_INT({
        if (!navigator.share) return 0;
        var data = {text: UTF8ToString($0)};
        if (navigator.canShare && !navigator.canShare(data)) return 0;
        navigator.share(data).catch(function (error) {
            // The player closing the share sheet is an answer, not a fault.
            if (error && error.name != "AbortError") console.warn("amorelle: sharing failed: " + error);
        });
        return 1;
    }, text.c_str());
    return shared ? true : DeviceServices::shareText(text);
}

void WebDeviceServices::setClipboardText(const std::string& text) {
    SdlDeviceServices::setClipboardText(text);
    EM_ASM({
        if (!navigator.clipboard || !navigator.clipboard.writeText) return;
        navigator.clipboard.writeText(UTF8ToString($0)).catch(function (error) {
            console.warn("amorelle: the clipboard refused the text: " + error);
        });
    }, text.c_str());
}
// clang-format on

} // namespace amorelle
