#include "PicturePreparation.h"

#include "platform/PictureBands.h"
#include "platform/PictureBox.h"

#include <SDL.h>
#include <SDL_image.h>
#include <png.h>
#include <zlib.h>

#include <csetjmp>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace amorelle::tool {
namespace {

struct SurfaceFree {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceFree>;

void appendBigEndian(std::string& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((value >> shift) & 0xff));
}

void appendToString(png_structp png, png_bytep data, png_size_t size) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), size);
}

// libpng reports a failure by jumping back to where the write began; nothing with a destructor lives
// between the two. False when the picture could not be written.
bool writePng(const SDL_Surface* surface, std::string* out, const char** failure) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        *failure = "out of memory";
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        *failure = "libpng failed";
        return false;
    }
    png_set_write_fn(png, out, appendToString, nullptr);
    const bool alpha = surface->format->BytesPerPixel == 4;
    png_set_IHDR(png, info, static_cast<png_uint_32>(surface->w), static_cast<png_uint_32>(surface->h), 8,
                 alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Rows stored as they are: undoing the predicting filters is much of a PNG's decoding time, and
    // the strongest compression wins back most of what they saved.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    for (int y = 0; y < surface->h; ++y)
        png_write_row(png, static_cast<png_const_bytep>(surface->pixels) + y * surface->pitch);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

// 32-bit RGBA or 24-bit RGB pixels as a PNG that decodes fast.
Result<std::string> encodePng(const SDL_Surface* surface, const std::string& name) {
    std::string png;
    const char* failure = nullptr;
    if (!writePng(surface, &png, &failure)) return Error{"cannot encode picture " + name + ": " + failure};
    return png;
}

// The box chunk goes right after the header chunk (signature 8 bytes, IHDR 25), before any pixel data.
std::string withBoxChunk(std::string png, const PictureBox& box) {
    std::string chunk;
    appendBigEndian(chunk, PictureBox::chunkSize);
    chunk += PictureBox::chunkType;
    for (const int number : {box.wholeWidth, box.wholeHeight, box.left, box.top})
        appendBigEndian(chunk, static_cast<uint32_t>(number));
    const uLong crc =
        crc32(0, reinterpret_cast<const Bytef*>(chunk.data() + 4), static_cast<uInt>(chunk.size() - 4));
    appendBigEndian(chunk, static_cast<uint32_t>(crc));
    png.insert(8 + 25, chunk);
    return png;
}

void appendChunk(std::string& png, std::string_view type, std::string_view data) {
    appendBigEndian(png, static_cast<uint32_t>(data.size()));
    const size_t typeAt = png.size();
    png.append(type);
    png.append(data);
    const uLong crc =
        crc32(0, reinterpret_cast<const Bytef*>(png.data() + typeAt), static_cast<uInt>(png.size() - typeAt));
    appendBigEndian(png, static_cast<uint32_t>(crc));
}

// Compresses what is given so far into the stream, with the flush asked for; false when zlib fails.
bool deflateInto(z_stream& stream, std::string& out, const unsigned char* bytes, size_t size, int flush) {
    stream.next_in = const_cast<Bytef*>(bytes);
    stream.avail_in = static_cast<uInt>(size);
    unsigned char buffer[64 * 1024];
    int result = Z_OK;
    do {
        stream.next_out = buffer;
        stream.avail_out = sizeof buffer;
        result = deflate(&stream, flush);
        if (result == Z_STREAM_ERROR) return false;
        out.append(reinterpret_cast<const char*>(buffer), sizeof buffer - stream.avail_out);
    } while (stream.avail_out == 0 || (flush == Z_FINISH && result != Z_STREAM_END));
    return stream.avail_in == 0;
}

// 24-bit RGB rows unfiltered as a PNG in bands (see PictureBands): each band's compressed bytes start
// afresh, so the game inflates the bands side by side.
Result<std::string> encodeBandedPng(const SDL_Surface* surface, const std::string& name) {
    // As many bands as a phone has cores to spare, each a good run of rows.
    constexpr int mostBands = 8, fewestRowsInABand = 128;
    const int bands = std::clamp(surface->h / fewestRowsInABand, 1, mostBands);
    z_stream stream{};
    if (deflateInit(&stream, 9) != Z_OK) return Error{"cannot encode picture " + name + ": zlib failed"};
    std::string compressed, table;
    appendBigEndian(table, static_cast<uint32_t>(bands));
    std::vector<unsigned char> row(1 + static_cast<size_t>(surface->w) * 3, 0);
    bool ok = true;
    for (int band = 0; ok && band < bands; ++band) {
        const int first = surface->h * band / bands, end = surface->h * (band + 1) / bands;
        // The first band starts after the stream's header, which deflate writes with the first bytes.
        appendBigEndian(table, static_cast<uint32_t>(first));
        appendBigEndian(table, static_cast<uint32_t>(band == 0 ? 2 : compressed.size()));
        for (int y = first; ok && y < end; ++y) {
            SDL_memcpy(row.data() + 1, static_cast<const Uint8*>(surface->pixels) + y * surface->pitch,
                       row.size() - 1);
            const bool last = y + 1 == end;
            const int flush = !last ? Z_NO_FLUSH : band + 1 == bands ? Z_FINISH : Z_FULL_FLUSH;
            ok = deflateInto(stream, compressed, row.data(), row.size(), flush);
        }
    }
    deflateEnd(&stream);
    if (!ok) return Error{"cannot encode picture " + name + ": zlib failed"};

    std::string png("\x89PNG\r\n\x1a\n", 8), header;
    appendBigEndian(header, static_cast<uint32_t>(surface->w));
    appendBigEndian(header, static_cast<uint32_t>(surface->h));
    // 8 bits, RGB, deflate, adaptive filtering (each row says "none"), not interlaced.
    header += std::string("\x08\x02\x00\x00\x00", 5);
    appendChunk(png, "IHDR", header);
    appendChunk(png, PictureBands::chunkType, table);
    appendChunk(png, "IDAT", compressed);
    appendChunk(png, "IEND", "");
    return png;
}

// A big opaque picture (a background) is stored again without row filters, in bands, when that costs
// little in size: it then decodes in well under half the time, and on several threads at once. Small
// ones and palette pictures stay as drawn.
Result<std::string> opaqueForFastDecoding(const SDL_Surface* decoded, const std::string& unchanged,
                                          const std::string& name) {
    constexpr int bigPixels = 256 * 256;
    if (decoded->format->format != SDL_PIXELFORMAT_RGB24 || decoded->w * decoded->h < bigPixels)
        return unchanged;
    Result<std::string> png = encodeBandedPng(decoded, name);
    if (!png) return png;
    return png->size() <= unchanged.size() + unchanged.size() / 4 ? *png : unchanged;
}

} // namespace

Result<std::string> preparePicture(std::string_view encodedBytes, const std::string& name) {
    const std::string unchanged(encodedBytes);
    if (encodedBytes.substr(0, 8) != std::string_view("\x89PNG\r\n\x1a\n", 8) ||
        PictureBox::readFrom(encodedBytes) || PictureBands::readFrom(encodedBytes))
        return unchanged;
    SDL_RWops* stream = SDL_RWFromConstMem(encodedBytes.data(), static_cast<int>(encodedBytes.size()));
    SurfacePtr decoded(stream ? IMG_Load_RW(stream, 1) : nullptr);
    if (!decoded) return Error{"cannot decode picture " + name + ": " + IMG_GetError()};
    if (decoded->format->Amask == 0 && !SDL_HasColorKey(decoded.get()))
        return opaqueForFastDecoding(decoded.get(), unchanged, name);
    SurfacePtr rgba(SDL_ConvertSurfaceFormat(decoded.get(), SDL_PIXELFORMAT_RGBA32, 0));
    if (!rgba) return Error{"cannot convert picture " + name + ": " + SDL_GetError()};

    const PixelBox box = nonEmptyBox(rgba.get());
    if (box.width == rgba->w && box.height == rgba->h) return unchanged;
    SurfacePtr kept(SDL_CreateRGBSurfaceWithFormat(0, box.width, box.height, 32, SDL_PIXELFORMAT_RGBA32));
    if (!kept) return Error{"cannot trim picture " + name + ": " + SDL_GetError()};
    for (int y = 0; y < box.height; ++y)
        SDL_memcpy(static_cast<Uint8*>(kept->pixels) + y * kept->pitch,
                   static_cast<const Uint8*>(rgba->pixels) + (box.top + y) * rgba->pitch + box.left * 4,
                   static_cast<size_t>(box.width) * 4);
    Result<std::string> png = encodePng(kept.get(), name);
    if (!png) return png;
    return withBoxChunk(std::move(*png), PictureBox{rgba->w, rgba->h, box.left, box.top});
}

} // namespace amorelle::tool
