// Feeds arbitrary text to the dialogue graph loader, then walks whatever loads: content from the
// server must never crash playback, however malformed.
#include "platform/Log.h"
#include "story/GraphJson.h"

#include <cstdint>
#include <string_view>

using namespace amorelle;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        Log::setEchoToStderr(false);
        return true;
    }();
    (void)quiet;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Result<DialogueGraph> graph = parseGraphJson(text, "fuzz.json");
    if (!graph) return 0;
    graph->restartGraph(-1);
    for (int32_t step = 0; step < 256; ++step)
        if (!graph->getNextNode(step % 7 - 2)) break;
    return 0;
}
