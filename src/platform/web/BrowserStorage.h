#pragma once

#include <cstdint>

namespace amorelle {

// The data directory of the web build lives in the browser's IndexedDB (IDBFS, mounted by the page
// before the game starts). A write is kept only once it has been copied there: this asks for that
// copy, from any thread, right after a file was atomically replaced, and returns the write's number.
// Copies run one at a time on the main thread; writes meanwhile are taken by the next one. The page
// learns when every write so far is kept through Module.amorelleWritesKept() (web/pre.js), which a
// reload waits for.
uint64_t keepInBrowserStorage();

} // namespace amorelle
