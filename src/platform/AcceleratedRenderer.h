#pragma once

#include "platform/FramePainter.h"
#include "platform/Math.h"
#include "server/wire/Result.h"
#include "platform/Sprite.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Window;

namespace amorelle {

// Draws a frame through SDL's renderer on the GPU (OpenGL on a desktop, OpenGL ES on a phone, WebGL in
// a browser) from the same draw list the software renderer draws. Each picture and each text line is
// uploaded once, the first time it is drawn, and kept beside the picture until the picture goes.
class AcceleratedRenderer : public FramePainter {
public:
    // Where the frames go: shown in the window, or kept in a picture of the renderer's own of the size
    // asked for, read back with readPixels (the comparison with the software renderer, benchmarks).
    enum class Output { Window, Offscreen };

    // An error when SDL has no GPU renderer for the window (its software renderer does not count: the
    // software path is ours).
    static Result<std::unique_ptr<AcceleratedRenderer>> create(SDL_Window* window, Output output,
                                                               int width = 0, int height = 0);
    ~AcceleratedRenderer() override;
    AcceleratedRenderer(const AcceleratedRenderer&) = delete;
    AcceleratedRenderer& operator=(const AcceleratedRenderer&) = delete;

    Color background = Color::rgb(0x000000);

    // Draws the frame; on the window it is then shown.
    void render(Engine& engine) override;
    // The backend SDL chose ("opengl", "opengles2").
    const std::string& driverName() const { return driverName_; }
    int width() const { return width_; }
    // Pictures go up in square tiles of at most this side; the GPU's own limit holds whatever is asked.
    void limitTextureSize(int side);
    int height() const { return height_; }
    // The last frame drawn off screen, as an ARGB8888 surface the caller frees; the window's frame is
    // gone once shown, except in a browser until the page's script returns.
    Result<SDL_Surface*> readPixels() const;

    // Textures whose pictures have gone, to be freed on the drawing thread.
    struct Released {
        std::mutex mutex;
        std::vector<SDL_Texture*> textures;
    };

    void drawSprite(const Sprite& sprite, const Rect& screen, Color tint) override;
    void fillRect(const Rect& screen, Color color) override;
    void drawMask(const Texture& mask, const Rect& screen, Color tint) override;

protected:
    void setClip(const SDL_Rect* clip) override;

private:
    struct RendererDeleter {
        void operator()(SDL_Renderer* renderer) const;
    };
    AcceleratedRenderer(std::unique_ptr<SDL_Renderer, RendererDeleter> renderer, Output output,
                        SDL_Texture* target, std::string driverName);
    void freeReleased();
    void drawRegion(const Texture& texture, const SDL_Rect& from, const SDL_Rect& to, Color tint);
    const Texture::Uploaded& uploaded(const Texture& texture);

    // SDL frees every texture left with the renderer.
    std::unique_ptr<SDL_Renderer, RendererDeleter> renderer_;
    std::shared_ptr<Released> released_;
    Output output_;
    SDL_Texture* target_;
    std::string driverName_;
    int width_ = 0, height_ = 0;
    // 0 while the GPU has said nothing of a limit.
    int largestTexture_ = 0;
};

} // namespace amorelle
