// Feeds arbitrary text to the content index reader. Whatever it accepts must name files only by
// hash (so nothing can become a path) and must read back the same after being written out again.
#include "platform/CatalogIndex.h"
#include "platform/Sha256.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace amorelle;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Result<CatalogIndex> index =
        parseCatalogIndex(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!index) return 0;
    for (const auto& [file, bytes] : index->files)
        if (!isSha256Hex(file)) std::abort();
    for (const CatalogAsset& asset : index->assets)
        if (!index->files.contains(asset.file)) std::abort();
    Result<CatalogIndex> again = parseCatalogIndex(writeCatalogIndex(*index));
    if (!again || again->assets.size() != index->assets.size() || again->files != index->files ||
        again->dependencies != index->dependencies)
        std::abort();
    return 0;
}
