#include "platform/web/BrowserReachability.h"

#include <emscripten.h>

namespace amorelle {

bool BrowserReachability::isReachable() const {
    return EM_ASM_INT({ return (typeof navigator == = 'undefined' || navigator.onLine) ? 1 : 0; }) != 0;
}

} // namespace amorelle
