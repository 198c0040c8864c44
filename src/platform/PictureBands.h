#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

struct SDL_Surface;

namespace amorelle {

// A big opaque picture (a background) as the content tool writes it so that it decodes on several
// threads at once: an ordinary PNG of 8-bit RGB rows stored unfiltered in one IDAT chunk, whose
// compressed stream starts afresh (a full flush, no reference to earlier bytes) at the first row of each
// band. A private chunk ("amBd", before the pixel data) lists every band's first row and where its
// compressed bytes start in the stream. Any PNG decoder still reads the picture as it stands.
struct PictureBands {
    static constexpr std::string_view chunkType = "amBd";
    static constexpr size_t mostBands = 64;

    struct Band {
        int firstRow = 0;
        // Into `stream`; the first band starts right after the stream's two-byte header.
        size_t offset = 0;
    };
    int width = 0;
    int height = 0;
    std::vector<Band> bands;
    // The IDAT chunk's data: the zlib stream of every row, each led by its filter byte.
    std::string_view stream;

    // The table of a picture written so, checked against the header and the stream; none for any other
    // picture. The view points into the bytes given.
    static std::optional<PictureBands> readFrom(std::string_view encodedBytes);
};

// The picture as 24-bit RGB pixels, its bands inflated side by side on up to `threads` threads (the
// calling one among them). None when the stream does not hold the rows the table promises, or a row is
// filtered after all: the caller then decodes the bytes the usual way. Checksums are not looked at: the
// content is checked against its SHA-256 before it is decoded.
SDL_Surface* decodeBands(const PictureBands& picture, unsigned threads);

} // namespace amorelle
