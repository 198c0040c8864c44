#include "platform/SoftwareRenderer.h"

#include "platform/Camera.h"
#include "platform/Canvas.h"
#include "platform/GameObject.h"
#include "platform/Graphic.h"
#include "platform/Sprite.h"
#include "platform/SpriteRenderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace amorelle {
namespace {

SDL_Surface* makeSurface(int width, int height) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) throw std::runtime_error(std::string("cannot make a drawing surface: ") + SDL_GetError());
    return surface;
}

Uint8 channel(float value) {
    return static_cast<Uint8>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255));
}

// Rounds both edges rather than the size, so rectangles that touch in canvas units touch on screen.
SDL_Rect pixelRect(const Rect& screen) {
    const int x = static_cast<int>(std::lround(screen.x));
    const int y = static_cast<int>(std::lround(screen.y));
    return {x, y, static_cast<int>(std::lround(screen.xMax())) - x,
            static_cast<int>(std::lround(screen.yMax())) - y};
}

void applyTint(SDL_Surface* surface, Color tint) {
    SDL_SetSurfaceColorMod(surface, channel(tint.r), channel(tint.g), channel(tint.b));
    SDL_SetSurfaceAlphaMod(surface, channel(tint.a));
    SDL_SetSurfaceBlendMode(surface, SDL_BLENDMODE_BLEND);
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
    Canvas::setScreenSize({static_cast<float>(target_->w), static_cast<float>(target_->h)});
    clearClip();
    SDL_FillRect(target_, nullptr,
                 SDL_MapRGBA(target_->format, channel(background.r), channel(background.g),
                             channel(background.b), 255));
    drawList_.collect(engine);
    drawWorld();
    drawInterface();
    clearClip();
}

void SoftwareRenderer::drawWorld() {
    const Camera* camera = drawList_.camera();
    if (!camera) return;
    const Vec2 screenSize{static_cast<float>(target_->w), static_cast<float>(target_->h)};
    const float ppu = camera->pixelsPerUnit(screenSize);
    for (SpriteRenderer* renderer : drawList_.sprites()) {
        const Rect bounds = renderer->worldBounds();
        const Vec2 topLeft = camera->worldToScreen({bounds.x, bounds.yMax()}, screenSize);
        drawSprite(*renderer->sprite, {topLeft.x, topLeft.y, bounds.width * ppu, bounds.height * ppu},
                   renderer->color);
    }
}

void SoftwareRenderer::drawInterface() {
    for (const UiElement& element : drawList_.interface()) {
        bool clipped = false;
        for (const auto& component : element.object->components()) {
            auto* graphic = dynamic_cast<Graphic*>(component.get());
            if (!graphic || !graphic->isActiveAndEnabled()) continue;
            if (!clipped) {
                clipToCanvas(element.clip);
                clipped = true;
            }
            graphic->draw(*this, element);
        }
    }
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
    if (tint.a <= 0) return;
    SDL_Surface* source = sprite.texture()->surface();
    const Rect region = sprite.region();
    SDL_Rect from{static_cast<int>(region.x), static_cast<int>(region.y), static_cast<int>(region.width),
                  static_cast<int>(region.height)};
    SDL_Rect to = pixelRect(screen);
    if (to.w <= 0 || to.h <= 0 || from.w <= 0 || from.h <= 0) return;
    applyTint(source, tint);
    SDL_BlitScaled(source, &from, target_, &to);
}

void SoftwareRenderer::fillRect(const Rect& screen, Color color) {
    SDL_Rect to = pixelRect(screen);
    if (to.w <= 0 || to.h <= 0 || color.a <= 0) return;
    if (color.a >= 1) {
        SDL_FillRect(target_, &to,
                     SDL_MapRGBA(target_->format, channel(color.r), channel(color.g), channel(color.b), 255));
        return;
    }
    applyTint(whitePixel_.get(), color);
    SDL_BlitScaled(whitePixel_.get(), nullptr, target_, &to);
}

void SoftwareRenderer::drawSurface(SDL_Surface* surface, int x, int y, Color tint) {
    if (!surface || tint.a <= 0) return;
    applyTint(surface, tint);
    SDL_Rect to{x, y, surface->w, surface->h};
    SDL_BlitSurface(surface, nullptr, target_, &to);
}

void SoftwareRenderer::clipToCanvas(const Rect& canvas) {
    const SDL_Rect clip = pixelRect(Canvas::canvasToScreen(canvas));
    SDL_SetClipRect(target_, &clip);
}

void SoftwareRenderer::clearClip() {
    SDL_SetClipRect(target_, nullptr);
}

} // namespace amorelle
