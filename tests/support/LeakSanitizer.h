#pragma once

// Whether the build runs LeakSanitizer, and its interface when it does: tests that open the window system
// or the GL driver turn it off around their calls, since those libraries keep blocks until the process ends.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define AMORELLE_HAS_LSAN 1
#endif
#elif defined(__SANITIZE_ADDRESS__)
#define AMORELLE_HAS_LSAN 1
#endif
#ifdef AMORELLE_HAS_LSAN
#include <sanitizer/lsan_interface.h>
#endif
