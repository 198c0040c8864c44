#include "platform/Sprite.h"

#include "platform/Assets.h"
#include "platform/FileIO.h"

#include <SDL.h>
#include <SDL_image.h>

namespace amorelle {

Result<std::shared_ptr<Texture>> Texture::decode(std::string_view encodedBytes, std::string name) {
    SDL_RWops* stream = SDL_RWFromConstMem(encodedBytes.data(), static_cast<int>(encodedBytes.size()));
    SDL_Surface* decoded = stream ? IMG_Load_RW(stream, 1) : nullptr;
    if (!decoded) return Error{"cannot decode picture " + name + ": " + IMG_GetError()};
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(decoded);
    if (!rgba) return Error{"cannot convert picture " + name + ": " + SDL_GetError()};
    return fromSurface(rgba, std::move(name));
}

std::shared_ptr<Texture> Texture::fromSurface(SDL_Surface* surface, std::string name) {
    return std::shared_ptr<Texture>(new Texture(surface, std::move(name)));
}

Texture::~Texture() {
    SDL_FreeSurface(surface_);
}

int Texture::width() const {
    return surface_->w;
}
int Texture::height() const {
    return surface_->h;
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
