#include "platform/Sprite.h"

#include "platform/Assets.h"
#include "platform/FileIO.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>

namespace amorelle {
namespace {

bool emptyPixel(const Uint8* row, int x) {
    Uint32 pixel;
    SDL_memcpy(&pixel, row + x * 4, 4);
    return pixel == 0;
}

// The smallest box around every pixel that is not fully transparent black. Only 32-bit pictures with
// an alpha channel are trimmed: in any other layout a zero pixel is opaque black.
SDL_Rect keptBox(const SDL_Surface* surface) {
    const SDL_Rect whole{0, 0, surface->w, surface->h};
    if (surface->format->BytesPerPixel != 4 || surface->format->Amask == 0 || SDL_MUSTLOCK(surface))
        return whole;
    int top = surface->h, bottom = -1, left = surface->w, right = -1;
    for (int y = 0; y < surface->h; ++y) {
        const Uint8* row = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch;
        int x = 0;
        while (x < surface->w && emptyPixel(row, x)) ++x;
        if (x == surface->w) continue;
        left = std::min(left, x);
        int last = surface->w - 1;
        while (last > right && emptyPixel(row, last)) --last;
        right = std::max(right, last);
        top = std::min(top, y);
        bottom = y;
    }
    // A picture of nothing keeps one empty pixel, so it still has pixels to sample.
    if (bottom < 0) return {0, 0, std::min(1, surface->w), std::min(1, surface->h)};
    return {left, top, right - left + 1, bottom - top + 1};
}

} // namespace

Result<std::shared_ptr<Texture>> Texture::decode(std::string_view encodedBytes, std::string name) {
    SDL_RWops* stream = SDL_RWFromConstMem(encodedBytes.data(), static_cast<int>(encodedBytes.size()));
    SDL_Surface* decoded = stream ? IMG_Load_RW(stream, 1) : nullptr;
    if (!decoded) return Error{"cannot decode picture " + name + ": " + IMG_GetError()};
    // A colour key (an RGB picture's one transparent colour) becomes alpha in the conversion.
    const Uint32 format = decoded->format->format;
    if ((format == SDL_PIXELFORMAT_RGBA32 || format == SDL_PIXELFORMAT_RGB24) && !SDL_HasColorKey(decoded))
        return fromSurface(decoded, std::move(name));
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(decoded);
    if (!rgba) return Error{"cannot convert picture " + name + ": " + SDL_GetError()};
    return fromSurface(rgba, std::move(name));
}

std::shared_ptr<Texture> Texture::fromSurface(SDL_Surface* surface, std::string name) {
    const int width = surface->w, height = surface->h;
    const SDL_Rect box = keptBox(surface);
    if (box.w != width || box.h != height) {
        SDL_Surface* kept = SDL_CreateRGBSurfaceWithFormat(0, box.w, box.h, 32, surface->format->format);
        // Without room for the smaller copy the whole picture stays as it is.
        if (kept) {
            for (int y = 0; y < box.h; ++y)
                SDL_memcpy(static_cast<Uint8*>(kept->pixels) + y * kept->pitch,
                           static_cast<const Uint8*>(surface->pixels) + (box.y + y) * surface->pitch +
                               box.x * 4,
                           static_cast<size_t>(box.w) * 4);
            SDL_FreeSurface(surface);
            return std::shared_ptr<Texture>(new Texture(kept, width, height, box.x, box.y, std::move(name)));
        }
    }
    return std::shared_ptr<Texture>(new Texture(surface, width, height, 0, 0, std::move(name)));
}

Texture::~Texture() {
    SDL_FreeSurface(surface_);
}

Sprite::Sprite(std::shared_ptr<Texture> texture, Rect region, Vec2 pivot, float pixelsPerUnit,
               std::string name)
    : texture_(std::move(texture)), region_(region), pivot_(pivot), pixelsPerUnit_(pixelsPerUnit),
      name_(std::move(name)) {}

Result<std::shared_ptr<Sprite>> Sprite::decode(std::string_view encodedBytes, std::string name) {
    auto texture = Texture::decode(encodedBytes, std::move(name));
    if (!texture) return Error{texture.error()};
    return whole(std::move(texture.value()));
}

std::shared_ptr<Sprite> Sprite::whole(std::shared_ptr<Texture> texture) {
    const Rect region{0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
    std::string name = texture->name();
    return std::make_shared<Sprite>(std::move(texture), region, Vec2{0.5f, 0.5f}, defaultPixelsPerUnit,
                                    std::move(name));
}

Result<std::shared_ptr<Sprite>> Sprite::loadBuiltIn(std::string_view relativePath) {
    auto bytes = readWholeFile(Assets::file(relativePath));
    if (!bytes) return Error{bytes.error()};
    return decode(*bytes, std::string(relativePath));
}

} // namespace amorelle
