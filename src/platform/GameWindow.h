#pragma once

#include "platform/Engine.h"
#include "platform/Result.h"
#include "platform/SoftwareRenderer.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

struct SDL_Window;

namespace amorelle {

// The played game's window: portrait, resizable. Each frame the software renderer draws straight into
// the window's surface, which is then shown, so the window shows exactly what a screenshot holds.
class GameWindow : public FrameRenderer {
public:
    static constexpr int startWidth = 414;
    static constexpr int startHeight = 896;

    // SDL_VIDEODRIVER chooses the video driver; with no display this fails with the reason.
    static Result<std::unique_ptr<GameWindow>> open(const std::string& title, int width = startWidth,
                                                    int height = startHeight);
    ~GameWindow() override;
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;

    void render(Engine& engine) override;
    SoftwareRenderer& renderer() { return renderer_; }
    SDL_Window* handle() const { return window_; }

    // Frames on the engine until it is asked to quit, or for the given number of frames, each paced to
    // the device's target frame rate.
    void run(Engine& engine, std::optional<int> frames = std::nullopt);
    // The mean time the last frames took to run and draw, in milliseconds (the pacing's wait apart).
    static double recentFrameMilliseconds();
    // The frame last shown.
    Result<void> saveScreenshot(const std::filesystem::path& path) const { return renderer_.savePng(path); }

private:
    explicit GameWindow(SDL_Window* window);

    SDL_Window* window_;
    SoftwareRenderer renderer_;
};

} // namespace amorelle
