// Feeds arbitrary bytes to the record file decoder and the record readers behind it: a damaged or
// hostile save file must give an error, never a crash, a leak or a read out of bounds.
#include "persistence/EpisodeData.h"
#include "persistence/FloatSaveData.h"
#include "persistence/IntSaveData.h"
#include "persistence/Nrbf.h"
#include "persistence/StringSaveData.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace amorelle;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    Result<nrbf::Document> document = nrbf::decode(bytes);
    if (!document) return 0;
    (void)IntSaveData::fromNrbf(*document).ok();
    (void)FloatSaveData::fromNrbf(*document).ok();
    (void)StringSaveData::fromNrbf(*document).ok();
    (void)EpisodeData::fromNrbf(*document).ok();
    // Whatever we accept we must be able to write back in a form we accept again.
    if (!nrbf::decode(nrbf::encode(*document)).ok()) std::abort();
    return 0;
}
