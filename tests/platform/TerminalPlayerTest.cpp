/*
 * Checks that a terminal player turns typed bytes into button presses, taps, back signals and
 * field text, and shows on its screen what can be pressed. The fixture makes the player the
 * engine's renderer and hands it a temporary file as the terminal. Bytes go in through type(),
 * which then runs a frame; results come back in clicks, taps and backs, and shown() reads the
 * drawn screen from the file.
 */
#include "platform/TerminalPlayer.h"

#include "platform/Button.h"
#include "platform/Canvas.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Image.h"
#include "platform/Input.h"
#include "platform/InputField.h"
#include "platform/Text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace amorelle {
namespace {

class TerminalPlayerTest : public ::testing::Test {
protected:
    Engine engine;
    Input input{engine};
    std::FILE* screen = std::tmpfile();
    TerminalPlayer player{input, screen};
    GameObject* canvas = nullptr;
    std::vector<int> clicks;
    int taps = 0, backs = 0;
    // Declared after input and the counters, so both connections are destroyed before the things
    // their lambdas touch.
    Signal<>::ScopedConnection tapped, wentBack;

    TerminalPlayerTest() {
        engine.setRenderer(&player);
        canvas = &engine.createObject("Canvas");
        canvas->addComponent<Canvas>();
        tapped = input.tap.connect([this] { ++taps; });
        wentBack = input.back.connect([this] { ++backs; });
    }
    ~TerminalPlayerTest() override { std::fclose(screen); }
    // Button i sits 120 * i units below the canvas top, 1 at -120 and 2 at -240, so reading from
    // top to bottom gives button i the number i.
    void buttons(int count) {
        for (int i = 1; i <= count; ++i) {
            GameObject& object = canvas->createChild(std::string("B").append(std::to_string(i)));
            object.addRectTransform().placeAt({0.5f, 1}, {600, 100}, {0, -120.0f * i});
            object.addComponent<Image>();
            auto& button = object.addComponent<Button>();
            button.label = "button " + std::to_string(i);
            button.onClick.connect([this, i] { clicks.push_back(i); });
        }
        engine.runFrame();
    }
    void type(std::string_view bytes) {
        player.feed(bytes);
        engine.runFrame();
    }
    // The file gathers one screen after another, so the current one is the text behind the last
    // clear sequence, whose length is the 4 added here.
    std::string shown() {
        std::fflush(screen);
        std::rewind(screen);
        std::string all;
        for (int c; (c = std::fgetc(screen)) != EOF;) all += static_cast<char>(c);
        return all.substr(all.rfind("\x1b[2J") + 4);
    }
};

struct NumberCase {
    const char* name;
    int buttons;
    const char* keys;
    std::vector<int> pressed;
    const char* pending;
};

class TerminalPlayerNumbers : public TerminalPlayerTest, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(TerminalPlayerNumbers, DigitsPressAButtonOnceNoLongerNumberCanFollow) {
    const NumberCase& c = GetParam();
    buttons(c.buttons);
    type(c.keys);
    EXPECT_EQ(clicks, c.pressed);
    EXPECT_EQ(player.pendingNumber(), c.pending);
    EXPECT_EQ(taps, 0);
    EXPECT_EQ(backs, 0);
}

// With 12 buttons a 1 may still become 10, 11 or 12 and waits, while a 3 could only grow to 30 or
// more and presses at once. The backspace literal is split because its hex escape would otherwise
// swallow the 3.
INSTANTIATE_TEST_SUITE_P(TerminalKeys, TerminalPlayerNumbers,
                         ::testing::Values(NumberCase{"FewButtonsPressAtOnce", 3, "2", {2}, ""},
                                           NumberCase{"DigitThatCouldGrowWaits", 12, "1", {}, "1"},
                                           NumberCase{"EnterEndsTheNumber", 12, "1\r", {1}, ""},
                                           NumberCase{"SecondDigitPresses", 12, "12", {12}, ""},
                                           NumberCase{"BackspaceTakesADigitBack",
                                                      12,
                                                      "1\x7f"
                                                      "3",
                                                      {3},
                                                      ""},
                                           NumberCase{"EscapeDropsTheNumber", 12, "1\x1b", {}, ""},
                                           NumberCase{"NoSuchButtonPressesNothing", 3, "7", {}, ""},
                                           NumberCase{"LeadingZeroIsIgnored", 3, "02", {2}, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// The bytes are Enter, space, a lone Escape, then the Up and Down arrow sequences. Those start
// with the Escape byte too, so backs would pass 1 if they were not recognised whole.
TEST_F(TerminalPlayerTest, EnterAndSpaceTapEscapeGoesBackAndArrowKeysDoNothing) {
    buttons(2);
    type("\r \x1b\x1b[A\x1bOB");
    EXPECT_EQ(taps, 2);
    EXPECT_EQ(backs, 1);
    EXPECT_TRUE(clicks.empty());
}

// The button lies near the top and the field in the middle, which makes the field number 2. Once
// it has the keyboard, digits are text and Enter ends the typing without counting as a tap.
TEST_F(TerminalPlayerTest, FieldWithTheKeyboardTakesTheKeysUntilEnter) {
    GameObject& object = canvas->createChild("Code");
    object.addRectTransform().placeAt({0.5f, 0.5f}, {600, 100});
    object.addComponent<Image>();
    auto& field = object.addComponent<InputField>();
    buttons(1);
    ASSERT_NE(shown().find("[2] type: \n"), std::string::npos) << shown();
    type("2");
    EXPECT_TRUE(field.focused());
    type("к12\x7f");
    EXPECT_EQ(field.text(), "к1");
    EXPECT_NE(shown().find("type: к1_"), std::string::npos) << shown();
    type("\r");
    EXPECT_FALSE(field.focused());
    EXPECT_EQ(taps, 0);
    EXPECT_TRUE(clicks.empty());
}

TEST_F(TerminalPlayerTest, ScreenShowsTheViewAndTheNumberBeingTyped) {
    buttons(12);
    type("1");
    const std::string screen = shown();
    EXPECT_EQ(screen.find("[1] button 1\n[2] button 2\n"), 0u) << screen;
    EXPECT_NE(screen.find("> 1\n"), std::string::npos) << screen;
}

} // namespace
} // namespace amorelle
