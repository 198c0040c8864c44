#include "platform/web/BrowserReachability.h"

#include <emscripten.h>

namespace amorelle {

bool BrowserReachability::isReachable() const {
    // clang-format off: the script is JavaScript, where the formatter splits "==="
    return EM_ASM_INT({ return (typeof navigator == "undefined" || navigator.onLine) ? 1 : 0; }) != 0;
    // clang-format on
}

} // namespace amorelle
