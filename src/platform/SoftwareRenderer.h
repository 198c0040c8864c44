#pragma once

#include "platform/DrawList.h"
#include "platform/Engine.h"
#include "platform/Math.h"
#include "platform/Result.h"

#include <filesystem>
#include <memory>

struct SDL_Surface;

namespace amorelle {

class Sprite;

// Draws a frame into an SDL software surface: the window's surface when one is open, or a surface of
// its own with no display at all (screenshots, tests, benchmarks). Both go through this same code.
class SoftwareRenderer : public FrameRenderer {
public:
    // Draws into a surface of its own of this size.
    SoftwareRenderer(int width, int height);
    ~SoftwareRenderer() override;
    SoftwareRenderer(const SoftwareRenderer&) = delete;
    SoftwareRenderer& operator=(const SoftwareRenderer&) = delete;

    // Draws into a surface someone else owns (the window's) from the next frame on; nullptr goes back to
    // the renderer's own surface.
    void setTarget(SDL_Surface* target);
    void resize(int width, int height);
    SDL_Surface* target() const { return target_; }
    int width() const;
    int height() const;

    Color background = Color::rgb(0x000000);

    void render(Engine& engine) override;

    Result<void> savePng(const std::filesystem::path& path) const;
    Color readPixel(int x, int y) const;

    // Drawing in screen pixels from the top-left, y down; the colour tints and fades what is drawn.
    void drawSprite(const Sprite& sprite, const Rect& screen, Color tint);
    void fillRect(const Rect& screen, Color color);
    // A white picture (rasterised text) lends its alpha to the colour.
    void drawMask(SDL_Surface* surface, const Rect& screen, Color color);
    // Drawing stays inside this canvas rectangle until the next call.
    void clipToCanvas(const Rect& canvas);
    void clearClip();

private:
    struct SurfaceDeleter {
        void operator()(SDL_Surface* surface) const;
    };
    using OwnedSurface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

    void drawWorld();
    void drawInterface();

    OwnedSurface own_;
    OwnedSurface whitePixel_;
    SDL_Surface* target_;
    DrawList drawList_;
};

} // namespace amorelle
