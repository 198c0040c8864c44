#include "platform/SoftwareRenderer.h"

#include "platform/Canvas.h"
#include "platform/Sprite.h"
#include "platform/Sprite.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <stdexcept>

namespace amorelle {
namespace {

SDL_Surface* makeSurface(int width, int height) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) throw std::runtime_error(std::string("cannot make a drawing surface: ") + SDL_GetError());
    return surface;
}

struct Tint {
    Uint32 r, g, b, a;
    bool whiteRgb() const { return r == 255 && g == 255 && b == 255; }
};

// How a source's pixels become colour: a picture keeps its own colour (times the tint); a mask, such as
// text drawn white, lends only its alpha to the tint's colour.
enum class Paint { Picture, Mask };

// x * y / 255 for bytes, exact to one step and without a division.
inline Uint32 scaleByte(Uint32 x, Uint32 y) {
    const Uint32 t = x * y + 128;
    return (t + (t >> 8)) >> 8;
}

// Straight-alpha "over" of one 0x..RRGGBB colour onto another, two channels per multiply. Frames are
// cleared opaque, so what is drawn over stays opaque.
inline Uint32 over(Uint32 colour, Uint32 alpha, Uint32 under) {
    const Uint32 a = alpha + (alpha >> 7);
    const Uint32 keep = 256 - a;
    const Uint32 rb = (((colour & 0xFF00FFu) * a + (under & 0xFF00FFu) * keep) >> 8) & 0xFF00FFu;
    const Uint32 g = (((colour & 0x00FF00u) * a + (under & 0x00FF00u) * keep) >> 8) & 0x00FF00u;
    return 0xFF000000u | rb | g;
}

// How a picture's pixels lie in memory: RGBA32 holds 0xAABBGGRR, ARGB8888 0xAARRGGBB, and RGB24 three
// bytes red, green and blue with no alpha (opaque backgrounds keep a quarter less memory so).
enum class Layout { Rgba32, Argb8888, Rgb24 };

struct Span {
    const Uint8* sourceRow;
    Uint32* targetRow;
    int fromX, toX;
    Uint32 fx, stepX;
};

// An opaque picture's row at its own size onto the frame: three bytes red, green and blue become
// 0xFFRRGGBB, each read as one four-byte word turned around, but the last, read alone so that nothing
// past the row is read.
void copyRgbRow(const Uint8* source, Uint32* target, int count) {
    for (int i = 0; i + 1 < count; ++i) {
        Uint32 word;
        std::memcpy(&word, source + 3 * i, 4);
        target[i] = 0xFF000000u | (__builtin_bswap32(word) >> 8);
    }
    if (count <= 0) return;
    const Uint8* last = source + 3 * (count - 1);
    target[count - 1] = 0xFF000000u | (Uint32{last[0]} << 16) | (Uint32{last[1]} << 8) | last[2];
}

// One row, with the choices that do not change along it made at compile time. At one source pixel per
// target pixel (pictures drawn at their own size, as backgrounds and figures are on a phone of the
// reference size) the source is read in order, which the compiler turns into wide loads and stores.
template <Layout layout, Paint paint, bool keepColour, bool fullAlpha, bool unitStep>
void blendRow(const Span& span, Tint tint) {
    const Uint32 first = span.fx >> 16;
    if constexpr (layout == Layout::Rgb24 && keepColour && fullAlpha && unitStep) {
        copyRgbRow(span.sourceRow + first * 3, span.targetRow + span.fromX, span.toX - span.fromX);
        return;
    }
    const Uint32 tintColour = (tint.r << 16) | (tint.g << 8) | tint.b;
    Uint32 fx = span.fx;
    for (int x = span.fromX; x < span.toX; ++x) {
        Uint32 column;
        if constexpr (unitStep) {
            column = first + static_cast<Uint32>(x - span.fromX);
        } else {
            column = fx >> 16;
            fx += span.stepX;
        }
        Uint32 a, colour;
        if constexpr (layout == Layout::Rgb24) {
            const Uint8* texel = span.sourceRow + column * 3;
            a = 255;
            colour = (Uint32{texel[0]} << 16) | (Uint32{texel[1]} << 8) | texel[2];
        } else {
            const Uint32 texel = reinterpret_cast<const Uint32*>(span.sourceRow)[column];
            a = texel >> 24;
            // Red and blue change places from RGBA32.
            if constexpr (layout == Layout::Rgba32)
                colour = (texel & 0x00FF00u) | ((texel & 0xFFu) << 16) | ((texel >> 16) & 0xFFu);
            else
                colour = texel & 0xFFFFFFu;
        }
        if constexpr (!fullAlpha) a = scaleByte(a, tint.a);
        // An opaque picture at full alpha only overwrites, with no test in the loop.
        constexpr bool overwrites = layout == Layout::Rgb24 && fullAlpha;
        if constexpr (!overwrites)
            if (a == 0) continue;
        if constexpr (paint == Paint::Mask) {
            colour = tintColour;
        } else if constexpr (!keepColour) {
            colour = (scaleByte((colour >> 16) & 0xFF, tint.r) << 16) |
                     (scaleByte((colour >> 8) & 0xFF, tint.g) << 8) | scaleByte(colour & 0xFF, tint.b);
        }
        if constexpr (overwrites)
            span.targetRow[x] = 0xFF000000u | colour;
        else
            span.targetRow[x] = a == 255 ? 0xFF000000u | colour : over(colour, a, span.targetRow[x]);
    }
}

using RowBlender = void (*)(const Span&, Tint);

template <Layout layout, Paint paint, bool keepColour, bool fullAlpha> RowBlender chooseRow(bool unitStep) {
    return unitStep ? blendRow<layout, paint, keepColour, fullAlpha, true>
                    : blendRow<layout, paint, keepColour, fullAlpha, false>;
}

template <Layout layout, Paint paint> RowBlender chooseRow(bool keepColour, bool fullAlpha, bool unitStep) {
    if (keepColour)
        return fullAlpha ? chooseRow<layout, paint, true, true>(unitStep)
                         : chooseRow<layout, paint, true, false>(unitStep);
    return fullAlpha ? chooseRow<layout, paint, false, true>(unitStep)
                     : chooseRow<layout, paint, false, false>(unitStep);
}

RowBlender chooseRow(Layout layout, Paint paint, bool keepColour, bool fullAlpha, bool unitStep) {
    if (paint == Paint::Mask)
        return layout == Layout::Rgba32
                   ? chooseRow<Layout::Rgba32, Paint::Mask>(keepColour, fullAlpha, unitStep)
                   : chooseRow<Layout::Argb8888, Paint::Mask>(keepColour, fullAlpha, unitStep);
    if (layout == Layout::Rgba32)
        return chooseRow<Layout::Rgba32, Paint::Picture>(keepColour, fullAlpha, unitStep);
    if (layout == Layout::Argb8888)
        return chooseRow<Layout::Argb8888, Paint::Picture>(keepColour, fullAlpha, unitStep);
    return chooseRow<Layout::Rgb24, Paint::Picture>(keepColour, fullAlpha, unitStep);
}

// Nearest-pixel scaling with straight-alpha blending, written out for the layouts pictures and text
// arrive in and the 32-bit layouts of our surfaces and of window surfaces; a frame of a story scene
// spends most of its time here. `from` is a region of the whole picture, whose pixels the source holds
// from `kept` on; target pixels whose sample falls outside them are left alone, as empty pixels would
// leave them. Gives false for any other layouts, which then go through SDL.
bool blendScaled(SDL_Surface* source, SDL_Point kept, const SDL_Rect& from, SDL_Surface* target,
                 const SDL_Rect& to, Tint tint, Paint paint) {
    if (SDL_BYTEORDER != SDL_LIL_ENDIAN) return false;
    const Uint32 sourceFormat = source->format->format;
    const Uint32 targetFormat = target->format->format;
    Layout layout;
    if (sourceFormat == SDL_PIXELFORMAT_RGBA32)
        layout = Layout::Rgba32;
    else if (sourceFormat == SDL_PIXELFORMAT_ARGB8888)
        layout = Layout::Argb8888;
    else if (sourceFormat == SDL_PIXELFORMAT_RGB24 && paint == Paint::Picture)
        layout = Layout::Rgb24;
    else
        return false;
    if (targetFormat != SDL_PIXELFORMAT_ARGB8888 && targetFormat != SDL_PIXELFORMAT_RGB888) return false;
    if (SDL_MUSTLOCK(source) || SDL_MUSTLOCK(target)) return false;
    SDL_Rect area;
    if (!SDL_IntersectRect(&to, &target->clip_rect, &area)) return true;
    const bool keepColour = paint == Paint::Picture && tint.whiteRgb();
    const bool fullAlpha = tint.a == 255;
    const Uint32 stepX = (static_cast<Uint32>(from.w) << 16) / static_cast<Uint32>(to.w);
    const RowBlender row = chooseRow(layout, paint, keepColour, fullAlpha, stepX == 0x10000u);
    const Uint32 stepY = (static_cast<Uint32>(from.h) << 16) / static_cast<Uint32>(to.h);
    // The whole picture's column or row that a target column or row samples.
    auto sampleX = [&](int x) {
        return from.x + static_cast<int>((static_cast<Uint32>(x - to.x) * stepX + stepX / 2) >> 16);
    };
    auto sampleY = [&](int y) {
        return from.y + static_cast<int>((static_cast<Uint32>(y - to.y) * stepY + stepY / 2) >> 16);
    };
    int fromX = area.x, toX = area.x + area.w;
    while (fromX < toX && sampleX(fromX) < kept.x) ++fromX;
    while (toX > fromX && sampleX(toX - 1) >= kept.x + source->w) --toX;
    int fromY = area.y, toY = area.y + area.h;
    while (fromY < toY && sampleY(fromY) < kept.y) ++fromY;
    while (toY > fromY && sampleY(toY - 1) >= kept.y + source->h) --toY;
    if (fromX == toX || fromY == toY) return true;
    Span span;
    span.fromX = fromX;
    span.toX = toX;
    span.stepX = stepX;
    // Counted from the kept pixels' first column; not negative, as the first column drawn samples them.
    span.fx = static_cast<Uint32>(static_cast<std::int64_t>(fromX - to.x) * stepX + stepX / 2 +
                                  (static_cast<std::int64_t>(from.x - kept.x) << 16));
    for (int y = fromY; y < toY; ++y) {
        const auto sy = static_cast<Uint32>(sampleY(y) - kept.y);
        span.sourceRow = static_cast<const Uint8*>(source->pixels) + sy * static_cast<Uint32>(source->pitch);
        span.targetRow = reinterpret_cast<Uint32*>(static_cast<Uint8*>(target->pixels) + y * target->pitch);
        row(span, tint);
    }
    return true;
}

Tint tintBytes(Color tint) {
    return {channelByte(tint.r), channelByte(tint.g), channelByte(tint.b), channelByte(tint.a)};
}

void applyTint(SDL_Surface* surface, Color tint) {
    SDL_SetSurfaceColorMod(surface, channelByte(tint.r), channelByte(tint.g), channelByte(tint.b));
    SDL_SetSurfaceAlphaMod(surface, channelByte(tint.a));
    SDL_SetSurfaceBlendMode(surface, SDL_BLENDMODE_BLEND);
}

// A region of a picture into a target rectangle. The pixels of a white mask times the colour are the
// colour, so SDL's own blit serves both for the layouts ours leave to it.
void drawRegion(SDL_Surface* target, const Texture& texture, const SDL_Rect& from, const SDL_Rect& to,
                Color tint, Paint paint) {
    if (to.w <= 0 || to.h <= 0 || from.w <= 0 || from.h <= 0) return;
    if (blendScaled(texture.surface(), {texture.keptLeft(), texture.keptTop()}, from, target, to,
                    tintBytes(tint), paint))
        return;
    const std::optional<KeptPart> part = keptPart(texture, from, to);
    if (!part) return;
    SDL_Rect kept = part->source;
    SDL_Rect onScreen = pixelRect({part->target.x, part->target.y, part->target.w, part->target.h});
    applyTint(texture.surface(), tint);
    SDL_BlitScaled(texture.surface(), &kept, target, &onScreen);
}

} // namespace

void SoftwareRenderer::SurfaceDeleter::operator()(SDL_Surface* surface) const {
    SDL_FreeSurface(surface);
}

SoftwareRenderer::SoftwareRenderer(int width, int height)
    : own_(makeSurface(width, height)), whitePixel_(makeSurface(1, 1)), target_(own_.get()) {
    SDL_FillRect(whitePixel_.get(), nullptr, 0xFFFFFFFF);
    Canvas::setScreenSize({static_cast<float>(width), static_cast<float>(height)});
}

SoftwareRenderer::~SoftwareRenderer() = default;

void SoftwareRenderer::setTarget(SDL_Surface* target) {
    target_ = target ? target : own_.get();
}

void SoftwareRenderer::resize(int width, int height) {
    const bool drawingOwn = target_ == own_.get();
    own_.reset(makeSurface(width, height));
    if (drawingOwn) target_ = own_.get();
}

int SoftwareRenderer::width() const {
    return target_->w;
}
int SoftwareRenderer::height() const {
    return target_->h;
}

void SoftwareRenderer::render(Engine& engine) {
    clearClip();
    clearPending_ = true;
    paintFrame(engine, target_->w, target_->h);
    clearUnlessCovered(nullptr);
}

void SoftwareRenderer::clearUnlessCovered(const SDL_Rect* opaque) {
    if (!clearPending_) return;
    clearPending_ = false;
    SDL_Rect covered;
    const SDL_Rect whole{0, 0, target_->w, target_->h};
    if (opaque && SDL_IntersectRect(opaque, &target_->clip_rect, &covered) &&
        SDL_RectEquals(&covered, &whole))
        return;
    SDL_Rect clip;
    SDL_GetClipRect(target_, &clip);
    SDL_SetClipRect(target_, nullptr);
    SDL_FillRect(target_, nullptr,
                 SDL_MapRGBA(target_->format, channelByte(background.r), channelByte(background.g),
                             channelByte(background.b), 255));
    SDL_SetClipRect(target_, &clip);
}

Result<void> SoftwareRenderer::savePng(const std::filesystem::path& path) const {
    if (IMG_SavePNG(target_, path.string().c_str()) != 0)
        return Error{"cannot write screenshot " + path.string() + ": " + IMG_GetError()};
    return {};
}

Color SoftwareRenderer::readPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= target_->w || y >= target_->h) return {0, 0, 0, 0};
    const auto* row = static_cast<const Uint8*>(target_->pixels) + y * target_->pitch;
    Uint32 value = 0;
    SDL_memcpy(&value, row + x * target_->format->BytesPerPixel, target_->format->BytesPerPixel);
    Uint8 r, g, b, a;
    SDL_GetRGBA(value, target_->format, &r, &g, &b, &a);
    return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
}

void SoftwareRenderer::drawSprite(const Sprite& sprite, const Rect& screen, Color tint) {
    if (tint.a <= 0 || !pixelsAtHand(*sprite.texture())) return;
    const Rect region = sprite.region();
    const SDL_Rect from{static_cast<int>(region.x), static_cast<int>(region.y),
                        static_cast<int>(region.width), static_cast<int>(region.height)};
    const SDL_Rect to = pixelRect(screen);
    const SDL_Surface* source = sprite.texture()->surface();
    // A picture with no transparency, whole inside its pixels, covers every pixel of its rectangle.
    const bool opaque = source->format->format == SDL_PIXELFORMAT_RGB24 && tintBytes(tint).a == 255 &&
                        from.x >= 0 && from.y >= 0 && from.x + from.w <= source->w &&
                        from.y + from.h <= source->h && from.w > 0 && from.h > 0;
    clearUnlessCovered(opaque ? &to : nullptr);
    if (opaque && copyAtRest(sprite.texture(), from, to, tint)) return;
    drawRegion(target_, *sprite.texture(), from, to, tint, Paint::Picture);
}

bool SoftwareRenderer::copyAtRest(const std::shared_ptr<Texture>& texture, const SDL_Rect& from,
                                  const SDL_Rect& to, Color tint) {
    SDL_Surface* source = texture->surface();
    const Tint bytes = tintBytes(tint);
    if (!bytes.whiteRgb()) return false;
    if (target_->format->format != SDL_PIXELFORMAT_ARGB8888 &&
        target_->format->format != SDL_PIXELFORMAT_RGB888)
        return false;
    if (to.w <= 0 || to.h <= 0) return false;
    SDL_Rect area;
    if (!SDL_IntersectRect(&to, &target_->clip_rect, &area)) return true;
    AtRest& kept = atRest_;
    const bool same = kept.texture.lock() == texture && SDL_RectEquals(&kept.from, &from) &&
                      SDL_RectEquals(&kept.to, &to) && SDL_RectEquals(&kept.area, &area);
    if (!same) {
        // Drawn somewhere new (a background sliding): drawn as it is, and remembered.
        kept = {texture, from, to, area, {}};
        return false;
    }
    if (kept.pixels.empty()) {
        kept.pixels.resize(static_cast<size_t>(area.w) * static_cast<size_t>(area.h));
        SDL_Surface* copy = SDL_CreateRGBSurfaceWithFormatFrom(kept.pixels.data(), area.w, area.h, 32,
                                                               area.w * 4, target_->format->format);
        if (!copy) {
            kept.pixels.clear();
            return false;
        }
        const SDL_Rect shifted{to.x - area.x, to.y - area.y, to.w, to.h};
        blendScaled(source, {0, 0}, from, copy, shifted, bytes, Paint::Picture);
        SDL_FreeSurface(copy);
    }
    for (int y = 0; y < area.h; ++y)
        std::memcpy(static_cast<Uint8*>(target_->pixels) + (area.y + y) * target_->pitch + area.x * 4,
                    kept.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(area.w),
                    static_cast<size_t>(area.w) * 4);
    return true;
}

void SoftwareRenderer::fillRect(const Rect& screen, Color color) {
    SDL_Rect to = pixelRect(screen);
    if (to.w <= 0 || to.h <= 0 || color.a <= 0) return;
    clearUnlessCovered(color.a >= 1 ? &to : nullptr);
    if (color.a >= 1) {
        SDL_FillRect(target_, &to,
                     SDL_MapRGBA(target_->format, channelByte(color.r), channelByte(color.g),
                                 channelByte(color.b), 255));
        return;
    }
    const SDL_Rect from{0, 0, 1, 1};
    if (blendScaled(whitePixel_.get(), {0, 0}, from, target_, to, tintBytes(color), Paint::Mask)) return;
    applyTint(whitePixel_.get(), color);
    SDL_BlitScaled(whitePixel_.get(), nullptr, target_, &to);
}

void SoftwareRenderer::drawMask(const Texture& mask, const Rect& screen, Color tint) {
    if (tint.a <= 0) return;
    clearUnlessCovered(nullptr);
    drawRegion(target_, mask, {0, 0, mask.width(), mask.height()}, pixelRect(screen), tint, Paint::Mask);
}

void SoftwareRenderer::setClip(const SDL_Rect* clip) {
    SDL_SetClipRect(target_, clip);
}

} // namespace amorelle
