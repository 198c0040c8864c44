/*
 * Loads the default built-in scene into a software renderer and checks what reaches the screen,
 * from blended colours and wrapped text to a working button. SetUp registers the scenes, loads one
 * and runs two frames; only then do tests look up objects by path, convert their places into
 * pixels and compare those with the frame. Each test runs at two window sizes, so positions are
 * derived from the camera or the canvas scale and never written as fixed pixels.
 */
#include "flow/SceneNames.h"
#include "platform/Camera.h"
#include "platform/Canvas.h"
#include "platform/DrawList.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/SoftwareRenderer.h"
#include "platform/Text.h"
#include "scenes/BuiltInScenes.h"
#include "scenes/EngineCheckScene.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>

namespace amorelle {
namespace {

struct WindowSize {
    int width, height;
};

void PrintTo(const WindowSize& size, std::ostream* out) {
    *out << size.width << 'x' << size.height;
}

// Blends over an opaque background: at alpha 0.5, a red of 224 over 59 gives 141.5 out of 255. The
// result is opaque.
Color mix(Color over, Color under) {
    return {over.r * over.a + under.r * (1 - over.a), over.g * over.a + under.g * (1 - over.a),
            over.b * over.a + under.b * (1 - over.a), 1};
}

// Allows six steps of an 8-bit channel for rounding in blending and drawing; alpha is not
// compared.
void expectNear(Color actual, Color expected, const char* where) {
    const float tolerance = 6.0f / 255;
    EXPECT_NEAR(actual.r, expected.r, tolerance) << where;
    EXPECT_NEAR(actual.g, expected.g, tolerance) << where;
    EXPECT_NEAR(actual.b, expected.b, tolerance) << where;
}

// The sum of the channels runs from 0 to 3, so ink is darker than 0.4 on average. The button's
// pink sums to about 1.68 and does not count.
bool isInk(Color c) {
    return c.r + c.g + c.b < 1.2f;
}

class EngineCheckScene : public ::testing::TestWithParam<WindowSize> {
protected:
    Engine engine;
    SoftwareRenderer renderer{GetParam().width, GetParam().height};
    Input input{engine};

    // The scenes have to be registered before one can be loaded by name, and the frames must run
    // before scene() is asked for it.
    void SetUp() override {
        engine.setRenderer(&renderer);
        registerBuiltInScenes(engine.scenes());
        ASSERT_EQ(defaultSceneName(), sceneNames::engineCheck);
        engine.scenes().loadScene(std::string(defaultSceneName()), LoadMode::Single);
        engine.runFrames(2);
        ASSERT_NE(scene(), nullptr);
    }
    Scene* scene() { return engine.scenes().find(sceneNames::engineCheck); }
    Vec2 size() const {
        return {static_cast<float>(GetParam().width), static_cast<float>(GetParam().height)};
    }
    // The path must name an object that has a place on the canvas, as the result is used
    // unchecked. In the returned pixel rectangle y grows downwards, so yMax() is the bottom edge.
    Rect screenRectOf(const char* path) {
        const auto placed = DrawList::place(*scene()->find(path));
        return Canvas::canvasToScreen(placed->rect);
    }
    SDL_Event click(Uint32 type, Vec2 at) {
        SDL_Event event{};
        event.type = type;
        event.button.button = SDL_BUTTON_LEFT;
        event.button.x = static_cast<Sint32>(at.x);
        event.button.y = static_cast<Sint32>(at.y);
        return event;
    }
};

TEST_P(EngineCheckScene, HalfTransparentSpriteShowsTheBackgroundThroughIt) {
    const Camera& camera = *scene()->find("Camera")->getComponent<Camera>();
    // The orb stands in world units, so its pixel comes from the camera and the window size, not
    // from the canvas scale.
    const Vec2 orb = camera.worldToScreen(scene()->find("Orb")->transform().position().xy(), size());
    const Color plum = Color::rgb(0x3B2A4D);
    expectNear(renderer.readPixel(static_cast<int>(orb.x), static_cast<int>(orb.y)),
               mix(Color::rgb(0xE0527A, 0.5f), plum), "the orb's centre");
    // Half a unit beyond the orb's edge the sky is bare.
    const float ppu = camera.pixelsPerUnit(size());
    expectNear(renderer.readPixel(static_cast<int>(orb.x), static_cast<int>(orb.y - 1.5f * ppu)), plum,
               "above it");
}

TEST_P(EngineCheckScene, WrappedTextHasItsLineCountAndStaysInsideItsBox) {
    Text& text = *scene()->find("Canvas/Card/Text")->getComponent<Text>();
    // Two paragraphs, each too long for one line of the card.
    EXPECT_GE(text.lineCount(), 4);
    EXPECT_LE(text.preferredHeight(), DrawList::place(text.gameObject())->rect.height);

    // The canvas scale depends on the window, so the margin below is given in canvas units and
    // scaled to pixels.
    const Rect box = screenRectOf("Canvas/Card/Text");
    // On the card's paper, clear of its outline and round corners, every dark pixel is a letter; each must
    // lie inside the text's box.
    const float margin = 20 * Canvas::scale();
    // If no ink were found, these starting values would make the ink height negative, 896 - 1
    // above giving -896 for the small window, and the lower bound would fail.
    int top = GetParam().height, bottom = -1, inkOutside = 0;
    for (int y = static_cast<int>(box.y - margin); y < static_cast<int>(box.yMax() + margin); ++y)
        for (int x = static_cast<int>(box.x - margin); x < static_cast<int>(box.xMax() + margin); ++x) {
            if (!isInk(renderer.readPixel(x, y))) continue;
            top = std::min(top, y);
            bottom = std::max(bottom, y);
            // One pixel of slack on each side covers the rounding of the box's edges to whole
            // pixels.
            const bool inside =
                x >= box.x - 1 && x <= box.xMax() + 1 && y >= box.y - 1 && y <= box.yMax() + 1;
            inkOutside += inside ? 0 : 1;
        }
    EXPECT_EQ(inkOutside, 0);
    // The ink spans as many lines as were laid out: more than n - 1 line heights, at most n.
    const float lineHeight = text.layout().lineHeight() * Canvas::scale();
    const float inkHeight = static_cast<float>(bottom - top + 1);
    EXPECT_GT(inkHeight, (text.lineCount() - 1) * lineHeight);
    EXPECT_LE(inkHeight, text.lineCount() * lineHeight + 1);
}

TEST_P(EngineCheckScene, ButtonSitsAtTheBottomAndCountsPresses) {
    const Rect button = screenRectOf("Canvas/Button");
    const float scale = Canvas::scale();
    // Distances are in canvas units from the bottom of the window: at a scale of 0.5 and a height
    // of 896 the button's lower edge lies at 896 - 80 = 816.
    EXPECT_NEAR(button.yMax(), GetParam().height - 160 * scale, 1);
    EXPECT_NEAR(button.width, 740 * scale, 1);
    expectNear(
        renderer.readPixel(static_cast<int>(button.x + 100 * scale), static_cast<int>(button.center().y)),
        Color::rgb(0xE0527A), "the pill");

    // Press and release at the same point make one click; the label is read after the frame that
    // follows them.
    input.handle(click(SDL_MOUSEBUTTONDOWN, button.center()));
    input.handle(click(SDL_MOUSEBUTTONUP, button.center()));
    engine.runFrame();
    EXPECT_EQ(scene()->find("Canvas/Button/Label")->getComponent<Text>()->text(), "Pressed 1");
}

INSTANTIATE_TEST_SUITE_P(Windows, EngineCheckScene,
                         ::testing::Values(WindowSize{414, 896}, WindowSize{720, 1280}));

} // namespace
} // namespace amorelle
