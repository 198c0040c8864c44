/*
 * Drives a scrolling list with made-up SDL mouse events and checks where the content ends up and
 * which presses reach the button on it. The fixture builds a canvas, a viewport, its content and
 * one item, and records clicks and position changes through their signals. Screen y grows
 * downwards, while the normalized position is 1 at the top of the list and 0 at the bottom, so
 * moving the pointer up lowers the position.
 */
#include "platform/Button.h"
#include "platform/Canvas.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Image.h"
#include "platform/Input.h"
#include "platform/ScrollRect.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace amorelle {
namespace {

SDL_Event mouse(Uint32 type, float x, float y) {
    SDL_Event event{};
    event.type = type;
    // SDL_Event is a union, and motion and button events keep their coordinates in different
    // members, so the one that matches the type has to be filled. The casts drop fractions because
    // SDL 2 reports mouse coordinates as whole numbers.
    if (type == SDL_MOUSEMOTION) {
        event.motion.x = static_cast<Sint32>(x);
        event.motion.y = static_cast<Sint32>(y);
    } else {
        event.button.button = SDL_BUTTON_LEFT;
        event.button.x = static_cast<Sint32>(x);
        event.button.y = static_cast<Sint32>(y);
    }
    return event;
}

// A 600-high viewport over a 1600-high list, with a button on the list; the screen is 414 x 896 (half scale).
class ScrollRectTest : public ::testing::Test {
protected:
    Engine engine;
    // Built from engine, so it has to be declared after it; it is then also destroyed first.
    Input input{engine};
    ScrollRect* scroll = nullptr;
    Button* item = nullptr;
    std::vector<float> positions;
    int clicks = 0;

    ScrollRectTest() {
        // At half scale the canvas is 828 x 1792 and its middle lies at screen position 207, 448.
        // The pointer events all use x 207, the centre line of the list.
        Canvas::setScreenSize({414, 896});
        GameObject& canvas = engine.createObject("Canvas");
        canvas.addComponent<Canvas>();
        GameObject& view = canvas.createChild("view");
        view.addRectTransform().placeAt({0.5f, 0.5f}, {600, 600});
        view.addComponent<Image>();
        scroll = &view.addComponent<ScrollRect>();
        GameObject& content = view.createChild("content");
        content.addRectTransform().placeAt({0.5f, 1}, {600, 1600});
        scroll->setContent(&content);
        GameObject& button = content.createChild("item");
        button.addRectTransform().placeAt({0.5f, 1}, {600, 200});
        button.addComponent<Image>();
        item = &button.addComponent<Button>();
        item->onClick.connect([this] { ++clicks; });
        scroll->onValueChanged.connect([this](float y) { positions.push_back(y); });
    }
    // Screen y of a canvas y, at half scale.
    void drag(float fromY, float toY) {
        input.handle(mouse(SDL_MOUSEBUTTONDOWN, 207, fromY));
        // Moves in four equal steps that end exactly on toY: a drag from 500 to 400 passes 475,
        // 450 and 425.
        for (int step = 1; step <= 4; ++step)
            input.handle(mouse(SDL_MOUSEMOTION, 207, fromY + (toY - fromY) * static_cast<float>(step) / 4));
        input.handle(mouse(SDL_MOUSEBUTTONUP, 207, toY));
        engine.runFrame();
    }
};

TEST_F(ScrollRectTest, PositionIsOneAtTheTopAndZeroAtTheBottom) {
    EXPECT_FLOAT_EQ(scroll->normalizedPosition(), 1);
    scroll->setNormalizedPosition(0);
    // The range is the content height less the viewport height, 1600 - 600 = 1000, and the offset
    // is (1 - position) * 1000. Position 0 gives 1000 and 0.5 gives 500.
    EXPECT_FLOAT_EQ(scroll->scrollOffset(), 1000);
    EXPECT_FLOAT_EQ(scroll->normalizedPosition(), 0);
    scroll->setNormalizedPosition(0.5f);
    EXPECT_FLOAT_EQ(scroll->scrollOffset(), 500);
    // Each set notifies once; reading the position adds no entry.
    EXPECT_EQ(positions, (std::vector<float>{0, 0.5f}));
}

TEST_F(ScrollRectTest, DragMovesTheContentAndTakesThePressFromTheButton) {
    // Pointer up by 100 screen pixels (200 canvas): the list moves up with it.
    drag(500, 400);
    EXPECT_NEAR(scroll->scrollOffset(), 200, 1);
    // An offset of 200 out of 1000 leaves 1 - 0.2 = 0.8.
    EXPECT_NEAR(scroll->normalizedPosition(), 0.8f, 0.01f);
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(item->pressed());
}

TEST_F(ScrollRectTest, PullPastTheTopReadsAboveOneThenSpringsBack) {
    // The viewport covers screen y 298 to 598, so the press at 300 lands just inside its top edge.
    // Moving down by 100 pulls a list that is already at its top further down.
    input.handle(mouse(SDL_MOUSEBUTTONDOWN, 207, 300));
    input.handle(mouse(SDL_MOUSEMOTION, 207, 400));
    engine.runFrame();
    EXPECT_GT(scroll->normalizedPosition(), 1);
    // While held it stays pulled.
    engine.runFor(0.5);
    EXPECT_GT(scroll->normalizedPosition(), 1);
    input.handle(mouse(SDL_MOUSEBUTTONUP, 207, 400));
    engine.runFor(1.0);
    EXPECT_FLOAT_EQ(scroll->normalizedPosition(), 1);
    EXPECT_FLOAT_EQ(positions.back(), 1);
}

TEST_F(ScrollRectTest, ShortPressOnAnItemStillClicksIt) {
    // Starts from the screen's middle at 448, goes up half the viewport (300 canvas units, 150
    // pixels) to its top edge at 298, then 50 units down into the item, which gives 323. The move
    // of 2 pixels that follows is small enough to stay a click.
    const float itemScreenY = 448 - 300 * 0.5f + 50 * 0.5f;
    drag(itemScreenY, itemScreenY + 2);
    EXPECT_EQ(clicks, 1);
    EXPECT_FLOAT_EQ(scroll->scrollOffset(), 0);
}

TEST_F(ScrollRectTest, ItemsScrolledOutOfTheViewCannotBePressed) {
    scroll->setNormalizedPosition(0);
    // The item now sits above the viewport; a press there hits nothing of the list.
    const float aboveView = 448 - 300 * 0.5f - 20;
    // The press is at 448 - 150 - 20 = 278, which is 20 pixels above the viewport's top edge at
    // 298.
    input.handle(mouse(SDL_MOUSEBUTTONDOWN, 207, aboveView));
    input.handle(mouse(SDL_MOUSEBUTTONUP, 207, aboveView));
    engine.runFrame();
    EXPECT_EQ(clicks, 0);
}

} // namespace
} // namespace amorelle
