// One frame through the software renderer at the start window size, 414 x 896: 200 world sprites and
// 50 interface texts that do not change. The goal is a median of at most 4 ms; unchanged text is never
// laid out or rasterised again, which the counters show.
#include "platform/Camera.h"
#include "platform/Canvas.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/SoftwareRenderer.h"
#include "platform/SpriteRenderer.h"
#include "platform/Text.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

namespace amorelle {
namespace {

// A soft disc with an alpha edge, as character and item pictures have.
std::shared_ptr<Sprite> discSprite(int size) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_RGBA32);
    auto* pixels = static_cast<Uint32*>(surface->pixels);
    const float r = size / 2.0f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float dx = x + 0.5f - r, dy = y + 0.5f - r;
            const float d = std::sqrt(dx * dx + dy * dy) / r;
            const Uint8 alpha = d >= 1 ? 0 : static_cast<Uint8>(255 * std::min(1.0f, (1 - d) * 4));
            pixels[y * (surface->pitch / 4) + x] = SDL_MapRGBA(surface->format, 224, 82, 122, alpha);
        }
    return Sprite::whole(Texture::fromSurface(surface, "disc"));
}

void BM_SoftwareFrameWithSpritesAndTexts(benchmark::State& state) {
    Engine engine;
    SoftwareRenderer renderer(414, 896);
    engine.setRenderer(&renderer);
    engine.createObject("Camera").addComponent<Camera>().orthographicSize = 5;
    const auto disc = discSprite(64);
    for (int i = 0; i < 200; ++i) {
        GameObject& object = engine.createObject("sprite");
        const int row = i / 10;
        object.transform().setLocalPosition(
            {-2 + (i % 10) * 0.45f, -4.5f + static_cast<float>(row) * 0.45f, 0});
        auto& sprite = object.addComponent<SpriteRenderer>();
        sprite.sprite = disc;
        sprite.sortingOrder = i % 3;
        // Every fourth one fading, as dimmed options and fades are.
        if (i % 4 == 0) sprite.color = {1, 1, 1, 0.5f};
    }
    GameObject& canvas = engine.createObject("Canvas");
    canvas.addComponent<Canvas>();
    for (int i = 0; i < 50; ++i) {
        GameObject& label = canvas.createChild("label");
        label.addRectTransform().placeAt({0.5f, 1}, {700, 40}, {0, -20.0f - i * 35.0f});
        auto& text = label.addComponent<Text>();
        text.setFontSize(26);
        text.setText(i % 2 ? "Line " + std::to_string(i) + ": the story goes on"
                           : "Строка " + std::to_string(i));
    }
    engine.runFrames(2);
    const auto layouts = Text::layoutsMade(), rasters = Text::rastersMade();
    for (auto _ : state) engine.runFrame();
    state.counters["relayouts"] = static_cast<double>(Text::layoutsMade() - layouts);
    state.counters["rerasters"] = static_cast<double>(Text::rastersMade() - rasters);
}
BENCHMARK(BM_SoftwareFrameWithSpritesAndTexts)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace amorelle
