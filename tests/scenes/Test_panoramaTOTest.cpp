/*
 * Drives the panorama tuning scene as a user would, with mouse events on its slider, text field
 * and play button, and checks where the background ends up. The fixture loads the registered scene
 * into its own engine, and its helpers turn an object's path into a screen point, feed SDL events
 * to the input and run a frame after each. One test compares the slider's label with the
 * background's place; the other plays a typed move string twice.
 */
#include "scenes/Test_panoramaTO.h"

#include "flow/SceneNames.h"
#include "platform/Canvas.h"
#include "platform/DrawList.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/InputField.h"
#include "platform/SoftwareRenderer.h"
#include "platform/SpriteRenderer.h"
#include "platform/Text.h"
#include "scenes/BuiltInScenes.h"
#include "story/BG_Mover.h"
#include "support/TempDataDir.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

namespace amorelle {
namespace {

class Test_panoramaTOScene : public ::testing::Test {
protected:
    testing::TempDataDir dataDir;
    Engine engine;
    SoftwareRenderer renderer{414, 896};
    Input input{engine};
    Scene* scene = nullptr;
    Test_panoramaTO* tuning = nullptr;
    GameObject* background = nullptr;

    void SetUp() override {
        engine.setRenderer(&renderer);
        registerBuiltInScenes(engine.scenes());
        ASSERT_TRUE(engine.scenes().isRegistered(sceneNames::testPanorama));
        engine.scenes().loadScene(sceneNames::testPanorama, LoadMode::Single);
        engine.runFrames(2);
        scene = engine.scenes().find(sceneNames::testPanorama);
        ASSERT_NE(scene, nullptr);
        tuning = scene->find("Canvas")->getComponent<Test_panoramaTO>();
        background = scene->find("Background");
        ASSERT_NE(tuning, nullptr);
    }
    // The object's rectangle is laid out in canvas units, so it is converted to screen pixels, the
    // unit in which mouse events arrive.
    Vec2 screenCentreOf(const char* path) {
        return Canvas::canvasToScreen(DrawList::place(*scene->find(path))->rect).center();
    }
    // SDL_Event is a union, so the coordinates must go into the member that matches the type:
    // motion for moves, button for press and release. The frame run afterwards lets the scene
    // react before the caller looks.
    void pointer(Uint32 type, Vec2 at) {
        SDL_Event event{};
        event.type = type;
        if (type == SDL_MOUSEMOTION) {
            event.motion.x = static_cast<Sint32>(at.x);
            event.motion.y = static_cast<Sint32>(at.y);
        } else {
            event.button.button = SDL_BUTTON_LEFT;
            event.button.x = static_cast<Sint32>(at.x);
            event.button.y = static_cast<Sint32>(at.y);
        }
        input.handle(event);
        engine.runFrame();
    }
    void tap(const char* path) {
        pointer(SDL_MOUSEBUTTONDOWN, screenCentreOf(path));
        pointer(SDL_MOUSEBUTTONUP, screenCentreOf(path));
    }
    float x() const { return background->transform().localPosition().x; }
    // Half of what the picture is wider than the view.
    float overhang() const {
        // The view is as wide as its aspect ratio times its height, 414 / 896 * 10, about 4.62
        // world units. A picture 10 units wide would overhang by (10 - 4.62) / 2 = 2.69 on each
        // side.
        const float view = 2 * (414.0f / 896) * 5;
        return (background->getComponent<SpriteRenderer>()->worldBounds().width - view) / 2;
    }
};

TEST_F(Test_panoramaTOScene, DraggingTheSliderShowsItsValueAndPlacesTheBackground) {
    EXPECT_EQ(tuning->currentSliderValue->text(), "0.00");
    const Vec2 start = screenCentreOf("Canvas/Slider");
    pointer(SDL_MOUSEBUTTONDOWN, start);
    // Screen y grows downward, so a negative offset drags up. The release comes at the last move's
    // point and so adds no movement of its own.
    pointer(SDL_MOUSEMOTION, start + Vec2{0, -40});
    pointer(SDL_MOUSEMOTION, start + Vec2{0, -100});
    pointer(SDL_MOUSEBUTTONUP, start + Vec2{0, -100});

    const std::string shown = tuning->currentSliderValue->text();
    // Position 1 is a pan by one whole overhang, and the background moves against it: a label of
    // 0.50 puts x at half an overhang to the left.
    const float position = std::stof(shown);
    EXPECT_GT(position, 0) << "dragging the knob up pans towards the right edge";
    // The label rounds to two decimals.
    EXPECT_NEAR(x(), -position * overhang(), 0.005f * overhang() + 1e-4f) << shown;
}

TEST_F(Test_panoramaTOScene, PlayRunsTheTypedMoveStringAndAnEmptyFieldPlaysTheLastOneAgain) {
    BG_Mover& mover = *background->getComponent<BG_Mover>();
    // Seconds of panning need no drawing.
    engine.setRenderer(nullptr);
    tuning->inputField->setText("1");
    tap("Canvas/Play");
    EXPECT_TRUE(mover.isLocked());
    // The pan locks the mover until it is over, and two seconds are enough for this one to end.
    engine.runFor(2);
    EXPECT_FALSE(mover.isLocked());
    EXPECT_NEAR(x(), -overhang(), 1e-3);
    EXPECT_EQ(tuning->parametrs, "1");

    // Back to the centre first; otherwise the background would already stand where the second run
    // should take it, and the last check would prove nothing.
    mover.setBGOffset(0);
    tuning->inputField->setText("");
    tap("Canvas/Play");
    EXPECT_TRUE(mover.isLocked()) << "the last string, once more";
    engine.runFor(2);
    EXPECT_NEAR(x(), -overhang(), 1e-3);
}

} // namespace
} // namespace amorelle
