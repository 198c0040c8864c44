#include "PicturePreparation.h"

#include "platform/PictureBox.h"

#include <SDL.h>
#include <SDL_image.h>
#include <png.h>
#include <zlib.h>

#include <csetjmp>

#include <cstdint>
#include <memory>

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

// A big opaque picture (a background) is stored again without row filters when that costs little
// in size: it then decodes in well under half the time. Small ones and palette pictures stay as drawn.
Result<std::string> opaqueForFastDecoding(const SDL_Surface* decoded, const std::string& unchanged,
                                          const std::string& name) {
    constexpr int bigPixels = 256 * 256;
    if (decoded->format->format != SDL_PIXELFORMAT_RGB24 || decoded->w * decoded->h < bigPixels)
        return unchanged;
    Result<std::string> png = encodePng(decoded, name);
    if (!png) return png;
    return png->size() <= unchanged.size() + unchanged.size() / 4 ? *png : unchanged;
}

} // namespace

Result<std::string> preparePicture(std::string_view encodedBytes, const std::string& name) {
    const std::string unchanged(encodedBytes);
    if (encodedBytes.substr(0, 8) != std::string_view("\x89PNG\r\n\x1a\n", 8) ||
        PictureBox::readFrom(encodedBytes))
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
