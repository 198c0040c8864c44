#include "platform/web/BrowserStorage.h"

#include "platform/DurableWriter.h"

#include <emscripten.h>
#include <emscripten/threading.h>

#include <atomic>

namespace amorelle {
namespace {

// Writes asked to be copied, and those whose copy has ended, kept or refused by the browser.
std::atomic<uint64_t> asked{0};
std::atomic<uint64_t> answered{0};
std::atomic<bool> everRefused{false};

} // namespace

uint64_t keepInBrowserStorage() {
    // Counted here, on the writing thread, before the writer calls the file written, so the page never
    // sees a write neither waiting in the writer nor asked.
    const uint64_t write = ++asked;
    // The page's script (web/pre.js) runs the copy and tells the player once when the browser refuses it.
    MAIN_THREAD_ASYNC_EM_ASM(
        {
            if (Module["amorelleKeepStorage"]) Module["amorelleKeepStorage"]($0);
        },
        static_cast<double>(write));
    return write;
}

} // namespace amorelle

// The page's script, when a copy that held every write up to the given number has ended.
extern "C" EMSCRIPTEN_KEEPALIVE void amorelle_storage_answered(double upTo, int kept) {
    const auto write = static_cast<uint64_t>(upTo);
    uint64_t now = amorelle::answered.load();
    while (now < write && !amorelle::answered.compare_exchange_weak(now, write)) {
    }
    if (!kept) amorelle::everRefused = true;
}

// Writes the game made that the browser has not kept yet: those still waiting for the writer's thread
// and those written but not yet copied; -1 once the browser refused a copy (the game plays from memory).
extern "C" EMSCRIPTEN_KEEPALIVE int amorelle_writes_unkept() {
    if (amorelle::everRefused) return -1;
    const amorelle::DurableWriter* writer = amorelle::DurableWriter::sharedIfStarted();
    const size_t waiting = writer ? writer->waiting() : 0;
    const uint64_t asked = amorelle::asked.load(), answered = amorelle::answered.load();
    return static_cast<int>(waiting + (asked > answered ? asked - answered : 0));
}
