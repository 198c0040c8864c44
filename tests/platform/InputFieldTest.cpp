/*
 * Feeds made-up SDL mouse, text and key events to one input field and checks its text, focus and
 * end-of-edit signal. Events are queued by the input and take effect in the next frame, so each
 * step hands over events and then runs a frame. A press on the field gives it the keyboard; text
 * typed before that goes nowhere.
 */
#include "platform/Canvas.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Image.h"
#include "platform/Input.h"
#include "platform/InputField.h"
#include "platform/Text.h"

#include "support/SdlEvents.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>

namespace amorelle {
namespace {

SDL_Event typed(const char* utf8) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    // The event starts zeroed and the last byte is never written, so the text stays terminated
    // even if the source is cut.
    std::strncpy(event.text.text, utf8, sizeof(event.text.text) - 1);
    return event;
}

using testing::keyDown;

SDL_Event click(Uint32 type, float x, float y) {
    SDL_Event event{};
    event.type = type;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.x = static_cast<Sint32>(x);
    event.button.y = static_cast<Sint32>(y);
    return event;
}

class InputFieldTest : public ::testing::Test {
protected:
    // Declared before the engine and so destroyed after it, which keeps it alive as long as the
    // field whose signal writes to it.
    std::vector<std::string> ended;
    Engine engine;
    Input input{engine};
    InputField* field = nullptr;
    Text* shown = nullptr;

    InputFieldTest() {
        // No renderer is set here, so the screen size has to be given by hand. Its middle is 207,
        // 448, where the anchor of 0.5, 0.5 centres the field; 20, 20 lies outside it.
        Canvas::setScreenSize({414, 896});
        GameObject& canvas = engine.createObject("Canvas");
        canvas.addComponent<Canvas>();
        GameObject& box = canvas.createChild("field");
        box.addRectTransform().placeAt({0.5f, 0.5f}, {600, 100});
        box.addComponent<Image>();
        field = &box.addComponent<InputField>();
        GameObject& label = box.createChild("text");
        label.addRectTransform().stretch();
        shown = &label.addComponent<Text>();
        field->setTextComponent(shown);
        field->onEndEdit.connect([this](const std::string& text) { ended.push_back(text); });
    }
    // Press and release are handled in the same frame, as in a quick tap.
    void pressAt(float x, float y) {
        input.handle(click(SDL_MOUSEBUTTONDOWN, x, y));
        input.handle(click(SDL_MOUSEBUTTONUP, x, y));
        engine.runFrame();
    }
};

TEST_F(InputFieldTest, TypingGoesToThePressedFieldOnly) {
    input.handle(typed("ignored"));
    engine.runFrame();
    EXPECT_EQ(field->text(), "");
    pressAt(207, 448);
    ASSERT_TRUE(field->focused());
    input.handle(typed("Код "));
    input.handle(typed("X1"));
    engine.runFrame();
    EXPECT_EQ(field->text(), "Код X1");
    EXPECT_EQ(shown->text(), "Код X1");
}

TEST_F(InputFieldTest, BackspaceRemovesOneCharacterEvenWhenItTakesTwoBytes) {
    pressAt(207, 448);
    input.handle(typed("ёж"));
    // Each of the two letters takes two bytes in UTF-8. Removing a single byte would leave three
    // bytes and a broken character.
    input.handle(keyDown(SDLK_BACKSPACE));
    engine.runFrame();
    EXPECT_EQ(field->text(), "ё");
}

TEST_F(InputFieldTest, KeysEditTheFieldInsteadOfActingAsGestures) {
    bool tapped = false;
    input.tap.connect([&] { tapped = true; });
    pressAt(207, 448);
    input.handle(typed("a b"));
    // The space in "a b" came with the text event. The space key itself must neither add another
    // nor count as a tap while the field has the keyboard.
    input.handle(keyDown(SDLK_SPACE));
    input.handle(keyDown(SDLK_RETURN));
    engine.runFrame();
    EXPECT_FALSE(tapped);
    EXPECT_FALSE(field->focused());
    EXPECT_EQ(ended, (std::vector<std::string>{"a b"}));
}

TEST_F(InputFieldTest, CharacterLimitCountsCharactersNotBytes) {
    field->characterLimit = 3;
    pressAt(207, 448);
    // Five letters in ten bytes: a limit of three bytes would cut inside the second letter, while
    // three characters keep six bytes.
    input.handle(typed("абвгд"));
    engine.runFrame();
    EXPECT_EQ(field->text(), "абв");
}

TEST_F(InputFieldTest, HiddenFieldLetsTheKeyboardGoWithoutEndingAnEdit) {
    pressAt(207, 448);
    // Focus is lost at once, without a frame in between, and hiding does not report the text as
    // finished.
    field->gameObject().setActive(false);
    EXPECT_FALSE(field->focused());
    EXPECT_EQ(input.focusedField(), nullptr);
    EXPECT_TRUE(ended.empty());
}

TEST_F(InputFieldTest, PressElsewhereEndsTheEdit) {
    pressAt(207, 448);
    pressAt(20, 20);
    EXPECT_FALSE(field->focused());
    EXPECT_EQ(ended.size(), 1u);
    EXPECT_EQ(input.focusedField(), nullptr);
}

} // namespace
} // namespace amorelle
