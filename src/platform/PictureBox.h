#pragma once

#include <optional>
#include <string_view>

struct SDL_Surface;

namespace amorelle {

struct PixelBox {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// The smallest box around every pixel that is not fully transparent black. Only 32-bit pictures with
// an alpha channel are trimmed: in any other layout a zero pixel is opaque black. A picture of nothing
// keeps one empty pixel, so it still has pixels to sample.
PixelBox nonEmptyBox(const SDL_Surface* surface);

// Where a picture trimmed by the content tool sits in the picture it was cut from. The tool keeps only
// the box around a picture's non-empty pixels and records the box in a private PNG chunk ("amTr"), so
// the game draws the picture exactly where the whole one would have been without scanning it.
struct PictureBox {
    static constexpr std::string_view chunkType = "amTr";
    // Four big-endian 32-bit numbers: the whole picture's width and height, then the box's left and top.
    static constexpr size_t chunkSize = 16;

    int wholeWidth = 0;
    int wholeHeight = 0;
    int left = 0;
    int top = 0;

    // The box recorded in PNG bytes, looked for among the chunks before the pixel data; none for a
    // picture that was not trimmed or is not a PNG. Sizes are checked against the kept size by the
    // caller once the picture is decoded.
    static std::optional<PictureBox> readFrom(std::string_view encodedBytes);
    // Whether a kept picture of this size fits the box inside the whole picture.
    bool holds(int keptWidth, int keptHeight) const;
};

// The size a PNG's header gives, read without decoding it; none for bytes that are not a PNG.
struct PngSize {
    int width = 0;
    int height = 0;
    static std::optional<PngSize> readFrom(std::string_view encodedBytes);
};

} // namespace amorelle
