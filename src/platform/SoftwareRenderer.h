#pragma once

#include "platform/DrawList.h"
#include "platform/Engine.h"
#include "platform/Math.h"
#include "platform/Result.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <tuple>

struct SDL_Surface;

namespace amorelle {

class Sprite;
class Texture;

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

    // A picture drawn at the same size two frames running is smoothed once (bilinear) and kept while it
    // stays on screen at that size; one whose size changes every frame (a tween) is sampled directly.
    struct ScaledKey {
        const Texture* texture;
        int x, y, w, h, toW, toH;
        auto tie() const { return std::tie(texture, x, y, w, h, toW, toH); }
        bool operator<(const ScaledKey& other) const { return tie() < other.tie(); }
    };
    struct ScaledCopy {
        std::weak_ptr<Texture> texture;
        OwnedSurface surface;
        std::uint64_t lastFrame = 0;
    };
    SDL_Surface* smoothCopy(const Sprite& sprite, const ScaledKey& key);
    void forgetUnusedCopies();

    void drawWorld();
    void drawInterface();

    OwnedSurface own_;
    OwnedSurface whitePixel_;
    SDL_Surface* target_;
    DrawList drawList_;
    std::map<ScaledKey, ScaledCopy> scaled_;
    std::uint64_t frame_ = 0;
};

} // namespace amorelle
