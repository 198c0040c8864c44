#pragma once

#include "platform/FramePainter.h"
#include "platform/Math.h"
#include "server/wire/Result.h"

#include <SDL_rect.h>
#include <SDL_stdinc.h>

#include <filesystem>
#include <memory>
#include <vector>

struct SDL_Surface;

namespace amorelle {

// Draws a frame into an SDL software surface: the window's surface when one is open, or a surface of
// its own with no display at all (screenshots, tests, benchmarks). Both go through this same code.
class SoftwareRenderer : public FramePainter {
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

    void drawSprite(const Sprite& sprite, const Rect& screen, Color tint) override;
    void fillRect(const Rect& screen, Color color) override;
    void drawMask(const Texture& mask, const Rect& screen, Color tint) override;

protected:
    void setClip(const SDL_Rect* clip) override;

private:
    struct SurfaceDeleter {
        void operator()(SDL_Surface* surface) const;
    };
    using OwnedSurface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

    // The frame is cleared to the background colour before the first thing drawn on it, unless that
    // covers it all with opaque pixels (a background): clearing is then a whole frame's writes for
    // nothing.
    void clearUnlessCovered(const SDL_Rect* opaque);

    // An opaque picture (a background) drawn to the same place in two frames running is kept in the
    // frame's own layout from the second on, and copied row by row while it stays: converting and
    // scaling it anew is most of a story frame. Gives false when the picture is to be drawn as usual;
    // only for pictures that cover their rectangle.
    bool copyAtRest(const std::shared_ptr<Texture>& texture, const SDL_Rect& from, const SDL_Rect& to,
                    Color tint);
    struct AtRest {
        std::weak_ptr<Texture> texture;
        SDL_Rect from, to, area;
        std::vector<Uint32> pixels;
    };

    OwnedSurface own_;
    OwnedSurface whitePixel_;
    SDL_Surface* target_;
    AtRest atRest_{};
    bool clearPending_ = false;
};

} // namespace amorelle
