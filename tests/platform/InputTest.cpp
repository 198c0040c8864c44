/*
 * Drives buttons, a slider and the desktop keys with made-up SDL events and records which signals
 * fire. The input stores events until the input phase of the next frame, where presses go to the
 * topmost thing that catches them and keys become gestures. Tests therefore hand over events, run
 * a frame and then look at the recorded names. Screen positions are in pixels of a 414 x 896
 * screen, while sizes are in canvas units, two to a pixel.
 */
#include "platform/BackKey.h"
#include "platform/Button.h"
#include "platform/Canvas.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Image.h"
#include "platform/Input.h"
#include "platform/Slider.h"
#include "platform/SoftwareRenderer.h"

#include "support/SdlEvents.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace amorelle {
namespace {

SDL_Event mouse(Uint32 type, Vec2 at) {
    SDL_Event event{};
    event.type = type;
    // SDL_Event is a union, and motion and button events keep their position in different members,
    // so the member has to match the type.
    if (type == SDL_MOUSEMOTION) {
        event.motion.x = static_cast<Sint32>(at.x);
        event.motion.y = static_cast<Sint32>(at.y);
    } else {
        event.button.button = SDL_BUTTON_LEFT;
        event.button.x = static_cast<Sint32>(at.x);
        event.button.y = static_cast<Sint32>(at.y);
    }
    return event;
}

using testing::keyDown;

class InputTest : public ::testing::Test {
protected:
    Engine engine;
    // Sets the screen the canvas is laid out on: 414 x 896 pixels make a canvas of 828 x 1792
    // units.
    SoftwareRenderer renderer{414, 896};
    Input input{engine};
    GameObject* canvas = nullptr;
    std::vector<std::string> clicks;

    InputTest() {
        engine.setRenderer(&renderer);
        canvas = &engine.createObject("Canvas");
        canvas->addComponent<Canvas>();
    }
    // Adds a centred button whose clicks are logged under its name. The image gives it a surface
    // to be hit. The name is captured by copy, since the parameter may be a temporary that is gone
    // when the click comes.
    Button& button(GameObject& parent, const std::string& name, Vec2 size) {
        GameObject& object = parent.createChild(name);
        object.addRectTransform().placeAt({0.5f, 0.5f}, size);
        object.addComponent<Image>();
        auto& added = object.addComponent<Button>();
        added.onClick.connect([this, name] { clicks.push_back(name); });
        return added;
    }
    // Both events wait in the queue until the frame, so a whole click is handled in one go.
    void tapAt(Vec2 screen) {
        input.handle(mouse(SDL_MOUSEBUTTONDOWN, screen));
        input.handle(mouse(SDL_MOUSEBUTTONUP, screen));
        engine.runFrame();
    }
    const Vec2 centre{207, 448};
};

TEST_F(InputTest, TopMostButtonTakesThePressAndTheOneUnderItDoesNot) {
    // 828 x 1792 units cover the whole screen. The option, made later and so on top, covers 150 x
    // 50 pixels: x 132 to 282 and y 423 to 473.
    button(*canvas, "tap area", {828, 1792});
    button(*canvas, "option", {300, 100});
    tapAt(centre);
    EXPECT_EQ(clicks, (std::vector<std::string>{"option"}));
    // Beside the option only the full-screen area is there.
    tapAt({20, 20});
    EXPECT_EQ(clicks, (std::vector<std::string>{"option", "tap area"}));
}

TEST_F(InputTest, PanelOverAButtonKeepsThePressFromIt) {
    button(*canvas, "tap area", {828, 1792});
    GameObject& veil = canvas->createChild("veil");
    veil.addRectTransform().stretch();
    // Alpha is zero, so nothing is seen of the veil, yet it catches the press: visibility of the
    // colour plays no part in the hit test.
    veil.addComponent<Image>().color = {0, 0, 0, 0};
    tapAt(centre);
    EXPECT_TRUE(clicks.empty());
    // A picture that does not catch presses lets them through.
    veil.getComponent<Image>()->raycastTarget = false;
    tapAt(centre);
    EXPECT_EQ(clicks, (std::vector<std::string>{"tap area"}));
}

TEST_F(InputTest, TextOnAButtonPassesThePressToIt) {
    Button& option = button(*canvas, "option", {300, 100});
    GameObject& label = option.gameObject().createChild("label");
    label.addRectTransform().stretch();
    // This image lies over the button and is hit first. It has no button of its own, so the press
    // climbs to the parent.
    label.addComponent<Image>();
    tapAt(centre);
    EXPECT_EQ(clicks, (std::vector<std::string>{"option"}));
}

TEST_F(InputTest, ButtonThatTakesNoPressesOrIsHiddenGetsNoClick) {
    button(*canvas, "under", {828, 1792});
    Button& top = button(*canvas, "top", {300, 100});
    // A button that takes no presses still blocks what lies below it. Once it is hidden, the press
    // reaches the one underneath.
    top.setInteractable(false);
    tapAt(centre);
    EXPECT_TRUE(clicks.empty());
    top.gameObject().setActive(false);
    tapAt(centre);
    EXPECT_EQ(clicks, (std::vector<std::string>{"under"}));
}

TEST_F(InputTest, PressReleasedOutsideTheButtonIsNoClick) {
    Button& option = button(*canvas, "option", {300, 100});
    input.handle(mouse(SDL_MOUSEBUTTONDOWN, centre));
    // A frame is run between press and release so that the pressed state can be seen; the click is
    // decided only at the release.
    engine.runFrame();
    EXPECT_TRUE(option.pressed());
    input.handle(mouse(SDL_MOUSEBUTTONUP, {20, 20}));
    engine.runFrame();
    EXPECT_FALSE(option.pressed());
    EXPECT_TRUE(clicks.empty());
}

TEST_F(InputTest, OverlayButtonsAreAboveTheScene) {
    engine.scenes().registerScene("popup", [this](Scene& scene) {
        GameObject& root = scene.createObject("Canvas");
        root.addComponent<Canvas>();
        button(root, "popup ok", {300, 100});
    });
    button(*canvas, "scene button", {300, 100});
    engine.scenes().loadScene("popup", LoadMode::Overlay);
    // The load is carried out in a frame, so the popup's canvas exists before the tap. Both
    // buttons sit at the centre, and the overlay's wins.
    engine.runFrame();
    tapAt(centre);
    EXPECT_EQ(clicks, (std::vector<std::string>{"popup ok"}));
}

struct KeyCase {
    SDL_Keycode key;
    const char* heard;
};

// Shows the key's readable name in test output instead of the raw bytes of the case.
void PrintTo(const KeyCase& c, std::ostream* out) {
    *out << SDL_GetKeyName(c.key);
}

// Joins the existing fixture with a parameter, which TestWithParam could not do as it brings its
// own base.
class DesktopKeys : public InputTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(DesktopKeys, KeyStandsForItsGesture) {
    std::vector<std::string> heard;
    input.tap.connect([&] { heard.emplace_back("tap"); });
    input.option.connect([&](int n) { heard.push_back("option " + std::to_string(n)); });
    input.back.connect([&] { heard.emplace_back("back"); });
    input.handle(keyDown(GetParam().key));
    // Held keys repeat; a repeat is not a second gesture.
    input.handle(keyDown(GetParam().key, true));
    engine.runFrame();
    if (*GetParam().heard)
        EXPECT_EQ(heard, (std::vector<std::string>{GetParam().heard}));
    else
        EXPECT_TRUE(heard.empty());
}

INSTANTIATE_TEST_SUITE_P(Keys, DesktopKeys,
                         ::testing::Values(KeyCase{SDLK_SPACE, "tap"}, KeyCase{SDLK_RETURN, "tap"},
                                           KeyCase{SDLK_KP_ENTER, "tap"}, KeyCase{SDLK_1, "option 1"},
                                           KeyCase{SDLK_9, "option 9"}, KeyCase{SDLK_KP_3, "option 3"},
                                           KeyCase{SDLK_ESCAPE, "back"}, KeyCase{SDLK_0, ""},
                                           KeyCase{SDLK_a, ""}));

TEST_F(InputTest, EventsWaitForTheInputPhaseOfTheNextFrame) {
    bool tapped = false;
    input.tap.connect([&] { tapped = true; });
    input.handle(keyDown(SDLK_SPACE));
    // Handling an event only stores it, so listeners do not run in the middle of event reading.
    EXPECT_FALSE(tapped);
    engine.runFrame();
    EXPECT_TRUE(tapped);
}

TEST_F(InputTest, QuitAndFocusEventsReachTheEngine) {
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    // Focus changes come as a window event with a second code inside, so both type and
    // window.event have to be set.
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    input.handle(focus);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    input.handle(quit);
    engine.runFrame();
    EXPECT_FALSE(engine.hasFocus());
    EXPECT_TRUE(engine.quitRequested());
}

// Esc presses the back button that came on last, and only that one: closing a panel does not let the
// screen under it go back in the same press.
TEST_F(InputTest, EscPressesTheLatestBackButtonOnly) {
    Button& screenBack = button(*canvas, "screen", {100, 100});
    screenBack.gameObject().addComponent<BackKey>();
    GameObject& panel = canvas->createChild("panel");
    panel.addRectTransform().stretch();
    Button& panelClose = button(panel, "panel", {100, 100});
    panelClose.gameObject().addComponent<BackKey>();
    // Closing the panel inside the click is the case that matters: the other back button becomes
    // the latest while this Esc is still being handled, and must not answer to it.
    panelClose.onClick.connect([&panel] { panel.setActive(false); });
    engine.runFrame();

    input.handle(keyDown(SDLK_ESCAPE));
    engine.runFrame();
    EXPECT_EQ(clicks, std::vector<std::string>{"panel"});
    input.handle(keyDown(SDLK_ESCAPE));
    engine.runFrame();
    EXPECT_EQ(clicks, (std::vector<std::string>{"panel", "screen"}));
    // With the panel closed this is the only back button left. Esc does not get round its being
    // switched off, so the count stays at two.
    screenBack.setInteractable(false);
    input.handle(keyDown(SDLK_ESCAPE));
    engine.runFrame();
    EXPECT_EQ(clicks.size(), 2u) << "a button that takes no presses is not pressed by Esc either";
}

} // namespace
} // namespace amorelle

namespace amorelle {
namespace {

// The slider follows the finger from the press on, past its ends too, and tells the level it was let go at.
TEST_F(InputTest, SliderFollowsThePressAndTheDragAndReportsTheRelease) {
    // Larger than the track and below it, so a press that slipped past the slider would show up as
    // a click.
    button(*canvas, "under", {600, 200});
    GameObject& track = canvas->createChild("Volume");
    track.addRectTransform().placeAt({0.5f, 0.5f}, {400, 60});
    track.addComponent<Image>();
    auto& slider = track.addComponent<Slider>();
    // Set before the listeners are connected, so the starting level does not appear among the
    // recorded ones.
    slider.setValue(0.5f);
    std::vector<float> moved, released;
    slider.onValueChanged.connect([&](float value) { moved.push_back(value); });
    slider.onReleased.connect([&](float value) { released.push_back(value); });
    // The canvas is twice the screen: the track spans screen x 107 to 307.
    input.handle(mouse(SDL_MOUSEBUTTONDOWN, {157, 448}));
    // x 157 is 50 of 200 pixels along the track, giving 0.25, and 257 gives 0.75. Here y is 300,
    // far off the track, which does not matter once the slider has the press. x 400 lies past the
    // end at 307 and is held at 1.
    input.handle(mouse(SDL_MOUSEMOTION, {257, 300}));
    input.handle(mouse(SDL_MOUSEMOTION, {400, 448}));
    input.handle(mouse(SDL_MOUSEBUTTONUP, {400, 448}));
    engine.runFrame();
    EXPECT_EQ(moved, (std::vector<float>{0.25f, 0.75f, 1.0f}));
    EXPECT_EQ(released, (std::vector<float>{1.0f}));
    EXPECT_TRUE(clicks.empty()) << "the button under the slider is not pressed";
}

TEST_F(InputTest, AnUpwardSwipeIsNoTap) {
    // 800 x 1600 units are 400 x 800 pixels, x 7 to 407 and y 48 to 848. Every case below ends
    // inside, so a missing click is due to the swipe and not to leaving the button.
    button(*canvas, "story", {800, 1600});
    int swipes = 0;
    auto counted = input.swipeUp.connect([&] { ++swipes; });
    const struct {
        Vec2 to;
        int swipes;
        size_t clicks;
    } cases[] = {{{207, 348}, 1, 0}, {{207, 428}, 0, 1}, {{207, 548}, 0, 1}, {{357, 378}, 0, 1}};
    for (const auto& c : cases) {
        swipes = 0;
        clicks.clear();
        input.handle(mouse(SDL_MOUSEBUTTONDOWN, centre));
        input.handle(mouse(SDL_MOUSEMOTION, c.to));
        input.handle(mouse(SDL_MOUSEBUTTONUP, c.to));
        engine.runFrame();
        EXPECT_EQ(swipes, c.swipes) << c.to.x << "," << c.to.y;
        EXPECT_EQ(clicks.size(), c.clicks) << c.to.x << "," << c.to.y;
    }
}

} // namespace
} // namespace amorelle
