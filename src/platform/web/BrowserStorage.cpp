#include "platform/web/BrowserStorage.h"

#include <emscripten.h>
#include <emscripten/threading.h>

namespace amorelle {

void keepInBrowserStorage() {
    // The page's script (web/pre.js) runs the sync and tells the player once when the browser refuses it.
    MAIN_THREAD_ASYNC_EM_ASM({
        if (Module["amorelleKeepStorage"]) Module["amorelleKeepStorage"]();
    });
}

} // namespace amorelle
