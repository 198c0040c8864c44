#include "PicturePreparation.h"

#include "platform/PictureBox.h"

#include <SDL.h>
#include <SDL_image.h>
#include <zlib.h>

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

// SDL writes the PNG through a stream; this one appends to a string.
size_t appendToString(SDL_RWops* stream, const void* data, size_t size, size_t count) {
    static_cast<std::string*>(stream->hidden.unknown.data1)
        ->append(static_cast<const char*>(data), size * count);
    return count;
}

Result<std::string> encodePng(SDL_Surface* surface, const std::string& name) {
    std::string png;
    SDL_RWops* stream = SDL_AllocRW();
    if (!stream) return Error{"cannot encode picture " + name + ": " + SDL_GetError()};
    stream->type = SDL_RWOPS_UNKNOWN;
    stream->hidden.unknown.data1 = &png;
    stream->write = appendToString;
    stream->size = [](SDL_RWops*) -> Sint64 { return -1; };
    stream->seek = [](SDL_RWops*, Sint64, int) -> Sint64 { return -1; };
    stream->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    stream->close = [](SDL_RWops* self) {
        SDL_FreeRW(self);
        return 0;
    };
    if (IMG_SavePNG_RW(surface, stream, 1) != 0)
        return Error{"cannot encode picture " + name + ": " + IMG_GetError()};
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

} // namespace

Result<std::string> preparePicture(std::string_view encodedBytes, const std::string& name) {
    const std::string unchanged(encodedBytes);
    if (encodedBytes.substr(0, 8) != std::string_view("\x89PNG\r\n\x1a\n", 8) ||
        PictureBox::readFrom(encodedBytes))
        return unchanged;
    SDL_RWops* stream = SDL_RWFromConstMem(encodedBytes.data(), static_cast<int>(encodedBytes.size()));
    SurfacePtr decoded(stream ? IMG_Load_RW(stream, 1) : nullptr);
    if (!decoded) return Error{"cannot decode picture " + name + ": " + IMG_GetError()};
    if (decoded->format->Amask == 0 && !SDL_HasColorKey(decoded.get())) return unchanged;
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
