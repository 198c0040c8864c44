// Feeds arbitrary text to the text table reader and looks up every key it finds: a table from the
// content server must never crash the game, whatever it holds.
#include "content/EpisodeLocal.h"
#include "platform/Log.h"

#include <cstdint>
#include <string_view>

using namespace amorelle;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        Log::setEchoToStderr(false);
        return true;
    }();
    (void)quiet;
    const EpisodeLocal table(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const auto& [key, texts] : table.strings())
        for (int language = -1; language <= static_cast<int>(texts.size()); ++language)
            (void)table.getTextForKey(key, language);
    (void)table.getTextForKey("", 0);
    return 0;
}
