#include "platform/GameWindow.h"

#include "platform/Canvas.h"
#include "platform/DeviceServices.h"
#include "platform/Log.h"

#include <SDL.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <emscripten/html5.h>
#endif

namespace amorelle {

Result<std::unique_ptr<GameWindow>> GameWindow::open(const std::string& title, int width, int height,
                                                     Drawing drawing) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return Error{std::string("cannot start the display: ") + SDL_GetError()};
    // When the software renderer draws the window's surface itself, SDL left to choose how to show it
    // opens a trial OpenGL context, which loads the whole OpenGL driver only to put the same pixels on
    // screen; SDL_FRAMEBUFFER_ACCELERATION in the environment still decides otherwise.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
#ifdef __EMSCRIPTEN__
    // The page sizes the canvas (the whole screen); the window follows it in render(). The GPU path
    // draws through WebGL; a browser without it gets the software frames through a 2D canvas.
    const Uint32 flags = SDL_WINDOW_SHOWN;
#else
    const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN;
#endif
    SDL_Window* window =
        SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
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

namespace {

struct FrameTimes {
    static constexpr int kept = 60;
    double milliseconds[kept] = {};
    int count = 0;
    int next = 0;

    void add(double spent) {
        milliseconds[next] = spent;
        next = (next + 1) % kept;
        if (count < kept) ++count;
    }
};

FrameTimes& frameTimes() {
    static FrameTimes times;
    return times;
}

// One frame of the engine, timed.
void runTimedFrame(Engine& engine) {
    const Uint64 started = SDL_GetPerformanceCounter();
    engine.runFrame();
    frameTimes().add(static_cast<double>(SDL_GetPerformanceCounter() - started) * 1000.0 /
                     static_cast<double>(SDL_GetPerformanceFrequency()));
}

} // namespace

double GameWindow::recentFrameMilliseconds() {
    const FrameTimes& times = frameTimes();
    double sum = 0;
    for (int i = 0; i < times.count; ++i) sum += times.milliseconds[i];
    return times.count ? sum / times.count : 0;
}

#ifdef __EMSCRIPTEN__
namespace {

// The canvas's drawing size for the screen it fills: its size on the page at the device's pixel
// ratio, so a phone's screen shows it sharp, but never wider than the interface is drawn (828), where
// more pixels add no detail and only cost drawing time.
void followPage(SDL_Window* window) {
    double cssWidth = 0, cssHeight = 0;
    if (emscripten_get_element_css_size("#canvas", &cssWidth, &cssHeight) != EMSCRIPTEN_RESULT_SUCCESS ||
        cssWidth < 1 || cssHeight < 1)
        return;
    double scale = emscripten_get_device_pixel_ratio();
    if (cssWidth * scale > Canvas::referenceWidth) scale = Canvas::referenceWidth / cssWidth;
    const int width = static_cast<int>(cssWidth * scale + 0.5),
              height = static_cast<int>(cssHeight * scale + 0.5);
    int now = 0, nowHeight = 0;
    SDL_GetWindowSize(window, &now, &nowHeight);
    if (now != width || nowHeight != height) SDL_SetWindowSize(window, width, height);
}

} // namespace
#endif

void GameWindow::render(Engine& engine) {
#ifdef __EMSCRIPTEN__
    followPage(window_);
#endif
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

Result<FrameDifference> GameWindow::compareWithSoftware(Engine& engine) {
    if (!accelerated_) return Error{"the window draws in software"};
    // The very same frame twice: the engine's clock does not move between the two drawings.
    accelerated_->render(engine);
    auto read = accelerated_->readPixels();
    if (!read) return Error{read.error()};
    SDL_Surface* frame = read.value();
    software_.resize(accelerated_->width(), accelerated_->height());
    software_.render(engine);
    const FrameDifference difference = compareFrames(software_.target(), frame);
    SDL_FreeSurface(frame);
    return difference;
}

void GameWindow::run(Engine& engine, std::optional<int> frames) {
#ifdef __EMSCRIPTEN__
    // The browser calls each frame from its animation frame; a loop here would never let the page
    // draw. This does not return: the caller's stack stays as it is for the frames to come.
    (void)frames;
    emscripten_set_main_loop_arg(
        [](void* argument) {
            auto& played = *static_cast<Engine*>(argument);
            if (played.quitRequested()) {
                emscripten_cancel_main_loop();
                return;
            }
            runTimedFrame(played);
        },
        &engine, 0, 1);
#endif
    for (int frame = 0; !engine.quitRequested() && (!frames || frame < *frames); ++frame) {
        const Uint64 started = SDL_GetPerformanceCounter();
        runTimedFrame(engine);
        const int rate = DeviceServices::current().targetFrameRate();
        if (rate <= 0) continue;
        const double spent = static_cast<double>(SDL_GetPerformanceCounter() - started) /
                             static_cast<double>(SDL_GetPerformanceFrequency());
        const double left = 1.0 / rate - spent;
        if (left > 0) SDL_Delay(static_cast<Uint32>(left * 1000));
    }
}

} // namespace amorelle
