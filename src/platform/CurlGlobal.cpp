/*
 * Runs libcurl's global set-up behind a once-flag; callers arriving meanwhile wait for it to
 * finish.
 */
#include "platform/CurlGlobal.h"

#include <curl/curl.h>

#include <mutex>

namespace amorelle {

void initialiseCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace amorelle
