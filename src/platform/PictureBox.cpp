/*
 * Finds the box of pixels worth keeping in a decoded surface, and reads a picture's trimming and
 * size from PNG bytes without decoding them. A trimmed picture's box comes from its private chunk;
 * once the kept pixels' real size is known, holds tests it against that box. Nothing is shared
 * between calls: unusable bytes give no value, and a surface that cannot be trimmed gives its full
 * rectangle.
 */
#include "platform/PictureBox.h"
#include "platform/PngBytes.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>

namespace amorelle {
namespace {

// All four bytes must be zero, so a transparent pixel with colour left in it counts as content.
bool emptyPixel(const Uint8* row, int x) {
    Uint32 pixel;
    SDL_memcpy(&pixel, row + x * 4, 4);
    return pixel == 0;
}

} // namespace

PixelBox nonEmptyBox(const SDL_Surface* surface) {
    const PixelBox whole{0, 0, surface->w, surface->h};
    if (surface->format->BytesPerPixel != 4 || surface->format->Amask == 0 || SDL_MUSTLOCK(surface))
        return whole;
    // The edges start crossed, so the first non-empty row sets all four; a bottom still at -1
    // means no such row was found.
    int top = surface->h, bottom = -1, left = surface->w, right = -1;
    for (int y = 0; y < surface->h; ++y) {
        const Uint8* row = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch;
        int x = 0;
        while (x < surface->w && emptyPixel(row, x)) ++x;
        if (x == surface->w) continue;
        left = std::min(left, x);
        // Columns up to right are already in the box: with a width of 10 and right at 6, this row
        // checks columns 9 to 7 at most.
        int last = surface->w - 1;
        while (last > right && emptyPixel(row, last)) --last;
        right = std::max(right, last);
        top = std::min(top, y);
        bottom = y;
    }
    if (bottom < 0) return {0, 0, std::min(1, surface->w), std::min(1, surface->h)};
    return {left, top, right - left + 1, bottom - top + 1};
}

std::optional<PictureBox> PictureBox::readFrom(std::string_view bytes) {
    if (bytes.substr(0, pngSignature.size()) != pngSignature) return std::nullopt;
    // Each chunk: length, type, data, CRC. The box comes before the pixel data; libpng checks the CRC
    // when it decodes the picture.
    for (size_t at = pngSignature.size(); at + 12 <= bytes.size();) {
        const uint32_t length = bigEndian(bytes, at);
        const std::string_view type = bytes.substr(at + 4, 4);
        // The loop condition keeps at + 12 within the bytes, so this subtraction cannot wrap below
        // zero.
        if (type == "IDAT" || type == "IEND" || length > bytes.size() - at - 12) return std::nullopt;
        if (type == chunkType) {
            if (length != chunkSize) return std::nullopt;
            auto number = [&](size_t index) { return bigEndian(bytes, at + 8 + 4 * index); };
            constexpr uint32_t largest = 1u << 16;
            // A corner must lie inside the whole picture, which also turns away a whole width or
            // height of 0.
            if (number(0) > largest || number(1) > largest || number(2) >= number(0) ||
                number(3) >= number(1))
                return std::nullopt;
            return PictureBox{static_cast<int>(number(0)), static_cast<int>(number(1)),
                              static_cast<int>(number(2)), static_cast<int>(number(3))};
        }
        at += 12 + length;
    }
    return std::nullopt;
}

std::optional<PngSize> PngSize::readFrom(std::string_view bytes) {
    // The header chunk comes first: its length, "IHDR", then the width and height.
    constexpr size_t header = 8;
    // The 16 bytes after the signature are the length, the type, the width and the height.
    if (bytes.size() < header + 16 || bytes.substr(0, header) != pngSignature ||
        bytes.substr(header + 4, 4) != "IHDR")
        return std::nullopt;
    const uint32_t width = bigEndian(bytes, header + 8), height = bigEndian(bytes, header + 12);
    constexpr uint32_t largest = 1u << 16;
    if (width == 0 || height == 0 || width > largest || height > largest) return std::nullopt;
    return PngSize{static_cast<int>(width), static_cast<int>(height)};
}

bool PictureBox::holds(int keptWidth, int keptHeight) const {
    return keptWidth > 0 && keptHeight > 0 && left + keptWidth <= wholeWidth &&
           top + keptHeight <= wholeHeight;
}

} // namespace amorelle
