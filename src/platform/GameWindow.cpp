#include "platform/GameWindow.h"

#include "platform/DeviceServices.h"
#include "platform/Log.h"

#include <SDL.h>

namespace amorelle {

Result<std::unique_ptr<GameWindow>> GameWindow::open(const std::string& title, int width, int height,
                                                     Drawing drawing) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return Error{std::string("cannot start the display: ") + SDL_GetError()};
    // When the software renderer draws the window's surface itself, SDL left to choose how to show it
    // opens a trial OpenGL context, which loads the whole OpenGL driver only to put the same pixels on
    // screen; SDL_FRAMEBUFFER_ACCELERATION in the environment still decides otherwise.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Window* window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          width, height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN);
    if (!window) {
        const std::string reason = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return Error{"cannot open a window: " + reason};
    }
    std::unique_ptr<AcceleratedRenderer> accelerated;
    if (drawing == Drawing::GpuWhereAvailable) {
        auto made = AcceleratedRenderer::create(window, AcceleratedRenderer::Output::Window);
        if (made) {
            accelerated = std::move(made.value());
            Log::info("the window draws through the GPU (" + accelerated->driverName() + ")");
        } else {
            Log::info(made.error() + "; the window draws in software");
        }
    }
    // Typed text goes to a field only while one has the keyboard.
    SDL_StopTextInput();
    return std::unique_ptr<GameWindow>(new GameWindow(window, std::move(accelerated)));
}

GameWindow::GameWindow(SDL_Window* window, std::unique_ptr<AcceleratedRenderer> accelerated)
    : window_(window), accelerated_(std::move(accelerated)), software_(startWidth, startHeight) {
    int width = 0, height = 0;
    SDL_GetWindowSize(window_, &width, &height);
    software_.resize(width, height);
}

GameWindow::~GameWindow() {
    software_.setTarget(nullptr);
    accelerated_.reset();
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void GameWindow::render(Engine& engine) {
    if (accelerated_) {
        accelerated_->render(engine);
        return;
    }
    // The window's surface changes when the window is resized, so it is asked for every frame.
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface) {
        Log::warning(std::string("the window has no surface to draw on: ") + SDL_GetError());
        return;
    }
    software_.setTarget(surface);
    software_.render(engine);
    SDL_UpdateWindowSurface(window_);
}

Result<void> GameWindow::saveScreenshot(Engine& engine, const std::filesystem::path& path) {
    if (accelerated_) {
        if (software_.width() != accelerated_->width() || software_.height() != accelerated_->height())
            software_.resize(accelerated_->width(), accelerated_->height());
        software_.render(engine);
    }
    return software_.savePng(path);
}

void GameWindow::run(Engine& engine, std::optional<int> frames) {
    for (int frame = 0; !engine.quitRequested() && (!frames || frame < *frames); ++frame) {
        const Uint64 started = SDL_GetPerformanceCounter();
        engine.runFrame();
        const int rate = DeviceServices::current().targetFrameRate();
        if (rate <= 0) continue;
        const double spent = static_cast<double>(SDL_GetPerformanceCounter() - started) /
                             static_cast<double>(SDL_GetPerformanceFrequency());
        const double left = 1.0 / rate - spent;
        if (left > 0) SDL_Delay(static_cast<Uint32>(left * 1000));
    }
}

} // namespace amorelle
