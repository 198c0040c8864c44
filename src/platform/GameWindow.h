#pragma once

#include "platform/AcceleratedRenderer.h"
#include "platform/Engine.h"
#include "platform/FrameDifference.h"
#include "platform/SoftwareRenderer.h"
#include "server/wire/Result.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

struct SDL_Window;

namespace amorelle {

// The played game's window: portrait, resizable. Frames go through the GPU where SDL has a renderer
// for it; otherwise the software renderer draws straight into the window's surface, which is then
// shown. Screenshots are always the software renderer's, the same pixels headless runs give.
class GameWindow : public FrameRenderer {
public:
    static constexpr int startWidth = 414;
    static constexpr int startHeight = 896;

    enum class Drawing { GpuWhereAvailable, Software };

    // SDL_VIDEODRIVER chooses the video driver; with no display this fails with the reason.
    static Result<std::unique_ptr<GameWindow>> open(const std::string& title, int width = startWidth,
                                                    int height = startHeight,
                                                    Drawing drawing = Drawing::GpuWhereAvailable);
    ~GameWindow() override;
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;

    void render(Engine& engine) override;
    // The GPU renderer the window shows its frames through, or nothing when it draws in software.
    AcceleratedRenderer* accelerated() const { return accelerated_.get(); }
    SDL_Window* handle() const { return window_; }

    // Frames on the engine until it is asked to quit, or for the given number of frames, each paced to
    // the device's target frame rate.
    void run(Engine& engine, std::optional<int> frames = std::nullopt);
    // The mean time the last frames took to run and draw, in milliseconds (the pacing's wait apart).
    static double recentFrameMilliseconds();
    // The engine's frame now, drawn at the window's size by the software renderer.
    Result<void> saveScreenshot(Engine& engine, const std::filesystem::path& path);
    // The engine's frame now drawn through the GPU and by the software renderer, compared; an error when
    // the window draws in software, or where the shown frame cannot be read back (only the browser keeps
    // it, until the page's script returns).
    Result<FrameDifference> compareWithSoftware(Engine& engine);

private:
    GameWindow(SDL_Window* window, std::unique_ptr<AcceleratedRenderer> accelerated);

    SDL_Window* window_;
    std::unique_ptr<AcceleratedRenderer> accelerated_;
    SoftwareRenderer software_;
};

} // namespace amorelle
