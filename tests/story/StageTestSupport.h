#pragma once

#include "platform/AudioClip.h"
#include "platform/Math.h"
#include "platform/Sprite.h"

#include <SDL.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

namespace amorelle::testing {

// A picture of one colour; sizes in pixels, measured in world units at the given pixels per unit.
inline std::shared_ptr<Sprite> solidSprite(Color color, int width = 1, int height = 1,
                                           std::string name = "solid",
                                           float pixelsPerUnit = Sprite::defaultPixelsPerUnit) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(surface, nullptr,
                 SDL_MapRGBA(surface->format, static_cast<Uint8>(std::lround(color.r * 255)),
                             static_cast<Uint8>(std::lround(color.g * 255)),
                             static_cast<Uint8>(std::lround(color.b * 255)),
                             static_cast<Uint8>(std::lround(color.a * 255))));
    auto texture = Texture::fromSurface(surface, name);
    return std::make_shared<Sprite>(texture,
                                    Rect{0, 0, static_cast<float>(width), static_cast<float>(height)},
                                    Vec2{0.5f, 0.5f}, pixelsPerUnit, std::move(name));
}

// A silent WAV of the given length: enough for the null audio device to know when it ends.
inline std::shared_ptr<AudioClip> silentClip(std::string name, double seconds) {
    const std::uint32_t rate = 8000;
    const auto samples = static_cast<std::uint32_t>(seconds * rate);
    std::string bytes;
    auto put32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    auto put16 = [&](std::uint16_t v) {
        bytes.push_back(static_cast<char>(v & 0xFF));
        bytes.push_back(static_cast<char>(v >> 8));
    };
    bytes += "RIFF";
    put32(36 + samples);
    bytes += "WAVEfmt ";
    put32(16);
    put16(1); // PCM
    put16(1); // mono
    put32(rate);
    put32(rate); // bytes per second at 8 bits
    put16(1);
    put16(8);
    bytes += "data";
    put32(samples);
    bytes.append(samples, static_cast<char>(128));
    return AudioClip::fromEncoded(std::move(bytes), std::move(name)).value();
}

} // namespace amorelle::testing
