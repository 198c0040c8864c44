// One frame of the story scene with its drawing, at the reference phone size of 828 x 1792: every
// component, routine and tween of the stage while lines keep coming (a tap whenever the story takes one,
// so the bubble, the presenters and the background are moving as in play), over the demo novels'
// background with a person on stage, then drawn.
//
// Goals: on the software renderer a median of at most 4 ms; through the GPU (SDL's OpenGL renderer on
// Xvfb's llvmpipe) at most 2 ms of the main thread's CPU as a median and 6 ms at the 99th percentile.
// Each sits beside its floor in the same run, one full-screen copy on the same path. The counters
// give per-frame medians and 99th percentiles in milliseconds: cpu_* the main thread's own CPU time,
// wall_* the time the frame took. The GPU cases need a display (scripts/bench starts Xvfb when there
// is none).
#include "FrameTimes.h"
#include "StoryBench.h"

#include "platform/AcceleratedRenderer.h"
#include "platform/SoftwareRenderer.h"
#include "platform/Transform.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <vector>

namespace amorelle {
namespace {

using bench::FrameTimes;

constexpr int frameWidth = 828, frameHeight = 1792;

// At rest the background stays where it is; sliding, it moves a pixel every frame, as in a pan.
enum class Background { AtRest, Sliding };

void playFrames(benchmark::State& state, bench::StoryBench& story,
                Background background = Background::AtRest) {
    FrameTimes times;
    Transform& backgroundPlace = story.controller->bgSprite->gameObject().transform();
    const Vec3 rest = backgroundPlace.localPosition();
    int frame = 0;
    for (auto _ : state) {
        if (background == Background::Sliding)
            backgroundPlace.setLocalPosition(
                {rest.x + 0.01f * static_cast<float>(frame++ % 200), rest.y, rest.z});
        times.time([&] {
            if (story.controller->CanITouchThis()) story.controller->screen_taped();
            story.engine.runFrame();
        });
    }
    times.report(state);
    state.counters["lines"] = story.controller->currentIndexInfo;
}

void BM_StoryFrameSoftware(benchmark::State& state) {
    bench::StoryBench story(100'000, bench::StoryBench::Pictures::Demo);
    SoftwareRenderer renderer(frameWidth, frameHeight);
    story.engine.setRenderer(&renderer);
    story.engine.runFrames(2);
    playFrames(state, story);
    story.engine.setRenderer(nullptr);
}
BENCHMARK(BM_StoryFrameSoftware)->Unit(benchmark::kMillisecond);

// The same while the background slides: it is converted anew every frame.
void BM_StoryFrameSoftwareSlidingBackground(benchmark::State& state) {
    bench::StoryBench story(100'000, bench::StoryBench::Pictures::Demo);
    SoftwareRenderer renderer(frameWidth, frameHeight);
    story.engine.setRenderer(&renderer);
    story.engine.runFrames(2);
    playFrames(state, story, Background::Sliding);
    story.engine.setRenderer(nullptr);
}
BENCHMARK(BM_StoryFrameSoftwareSlidingBackground)->Unit(benchmark::kMillisecond);

// The software path's floor: one opaque full-screen picture copied onto the frame.
void BM_FullScreenCopySoftware(benchmark::State& state) {
    SDL_Surface* from =
        SDL_CreateRGBSurfaceWithFormat(0, frameWidth, frameHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* to =
        SDL_CreateRGBSurfaceWithFormat(0, frameWidth, frameHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(from, nullptr, 0xFF3B2A4D);
    SDL_SetSurfaceBlendMode(from, SDL_BLENDMODE_NONE);
    FrameTimes times;
    for (auto _ : state) times.time([&] { SDL_BlitSurface(from, nullptr, to, nullptr); });
    times.report(state);
    benchmark::DoNotOptimize(to->pixels);
    SDL_FreeSurface(from);
    SDL_FreeSurface(to);
}
BENCHMARK(BM_FullScreenCopySoftware)->Unit(benchmark::kMillisecond);

// A window of the frame's size on the display, its frames shown through SDL's GPU renderer.
struct GpuWindow {
    GpuWindow(benchmark::State& state) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            state.SkipWithError(("no display: " + std::string(SDL_GetError())).c_str());
            return;
        }
        window = SDL_CreateWindow("story frame", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, frameWidth,
                                  frameHeight, SDL_WINDOW_SHOWN);
        if (!window) {
            state.SkipWithError(("no window: " + std::string(SDL_GetError())).c_str());
            return;
        }
        auto made = AcceleratedRenderer::create(window, AcceleratedRenderer::Output::Window);
        if (!made) {
            state.SkipWithError(made.error().c_str());
            return;
        }
        renderer = std::move(made.value());
        state.SetLabel(renderer->driverName());
    }
    ~GpuWindow() {
        renderer.reset();
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    SDL_Window* window = nullptr;
    std::unique_ptr<AcceleratedRenderer> renderer;
};

void BM_StoryFrameGpu(benchmark::State& state) {
    GpuWindow gpu(state);
    if (!gpu.renderer) return;
    bench::StoryBench story(100'000, bench::StoryBench::Pictures::Demo);
    story.engine.setRenderer(gpu.renderer.get());
    story.engine.runFrames(2);
    playFrames(state, story);
    story.engine.setRenderer(nullptr);
}
BENCHMARK(BM_StoryFrameGpu)->Unit(benchmark::kMillisecond);

// The GPU path's floor: one opaque full-screen picture drawn and the frame shown.
void BM_FullScreenCopyGpu(benchmark::State& state) {
    GpuWindow gpu(state);
    if (!gpu.renderer) return;
    SDL_Renderer* renderer = SDL_GetRenderer(gpu.window);
    SDL_Surface* picture =
        SDL_CreateRGBSurfaceWithFormat(0, frameWidth, frameHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(picture, nullptr, 0xFF3B2A4D);
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, picture);
    SDL_FreeSurface(picture);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    FrameTimes times;
    for (auto _ : state)
        times.time([&] {
            SDL_RenderCopy(renderer, texture, nullptr, nullptr);
            SDL_RenderPresent(renderer);
        });
    times.report(state);
    SDL_DestroyTexture(texture);
}
BENCHMARK(BM_FullScreenCopyGpu)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace amorelle
