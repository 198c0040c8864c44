#pragma once

namespace amorelle {

// The data directory of the web build lives in the browser's IndexedDB (IDBFS, mounted by the page
// before the game starts). A write is kept only once it has been copied there: this asks for that
// copy, from any thread, right after a file was atomically replaced. Copies run one at a time on the
// main thread; writes meanwhile are taken by the next one.
void keepInBrowserStorage();

} // namespace amorelle
