// Feeds arbitrary bytes to the reader of pictures written in bands, and whatever table it accepts to
// the decoder that inflates the bands side by side: downloaded pictures reach both before any other
// decoder sees them, so neither may read or write past what the bytes and the surface hold.
#include "platform/PictureBands.h"

#include <SDL.h>

#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace amorelle;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::optional<PictureBands> picture = PictureBands::readFrom(bytes);
    if (!picture) return 0;
    // A table that passed promises rows in order inside the picture and offsets inside the stream.
    for (size_t i = 0; i < picture->bands.size(); ++i) {
        const PictureBands::Band& band = picture->bands[i];
        if (band.firstRow >= picture->height || band.offset >= picture->stream.size()) std::abort();
        if (i > 0 &&
            (band.firstRow <= picture->bands[i - 1].firstRow || band.offset <= picture->bands[i - 1].offset))
            std::abort();
    }
    // Huge sides are legal PNG; their surface alone would be the run's memory, not a fault found.
    if (static_cast<int64_t>(picture->width) * picture->height > 4096 * 4096) return 0;
    if (SDL_Surface* surface = decodeBands(*picture, 2)) {
        if (surface->w != picture->width || surface->h != picture->height) std::abort();
        SDL_FreeSurface(surface);
    }
    return 0;
}
