/*
 * Checks how a terminal view turns the object tree into lines of text and numbers the buttons a
 * press can reach. The fixture builds a canvas out of small boxes, read() collects the view and
 * returns its lines, and press() turns a number from the last collection into pointer input. The
 * screen size is static canvas state, so the constructor sets it before anything is placed. Apart
 * from the press test, each test compares the whole list of lines, which checks order, numbering
 * and omissions together.
 */
#include "platform/TerminalView.h"

#include "platform/Button.h"
#include "platform/Canvas.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Image.h"
#include "platform/Input.h"
#include "platform/Scene.h"
#include "platform/SceneSystem.h"
#include "platform/Slider.h"
#include "platform/Text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace amorelle {
namespace {

using Lines = std::vector<std::string>;

class TerminalViewTest : public ::testing::Test {
protected:
    Engine engine;
    Input input{engine};
    TerminalView view;
    GameObject* canvas = nullptr;
    std::vector<std::string> clicks;

    TerminalViewTest() {
        Canvas::setScreenSize({414, 896});
        canvas = &engine.createObject("Canvas");
        canvas->addComponent<Canvas>();
    }
    // Canvas coordinates: 828 wide, 1792 high, y up; `top` is the distance of the top edge from the top.
    GameObject& box(GameObject& parent, const std::string& name, float top, Vec2 size = {600, 100},
                    float x = 0) {
        GameObject& object = parent.createChild(name);
        // With anchor and pivot both at the top middle, the offset runs from the parent's top edge
        // to the box's own: top 300 with height 100 covers 300 to 400 below the parent's top.
        object.addRectTransform().placeAt({0.5f, 1}, size, {x, -top});
        object.rectTransform()->pivot = {0.5f, 1};
        return object;
    }
    // The words are no raycast target, so a text lying over something pressable does not take its
    // press.
    Text& text(GameObject& parent, const std::string& name, float top, const std::string& words) {
        auto& added = box(parent, name, top).addComponent<Text>();
        added.setText(words);
        added.raycastTarget = false;
        return added;
    }
    // The Image gives the button a picture to press, and the caption is a stretched child text
    // that lets presses through. The lambda copies name because the click comes long after this
    // call has returned.
    Button& button(GameObject& parent, const std::string& name, float top, const std::string& caption = "") {
        GameObject& object = box(parent, name, top);
        object.addComponent<Image>();
        auto& added = object.addComponent<Button>();
        added.onClick.connect([this, name] { clicks.push_back(name); });
        if (!caption.empty()) {
            GameObject& label = object.createChild("Label");
            label.addRectTransform().stretch();
            auto& words = label.addComponent<Text>();
            words.setText(caption);
            words.raycastTarget = false;
        }
        return added;
    }
    // No frame is run here: collect() reads the tree as it stands, so a change made just before
    // read() shows in its lines.
    Lines read() {
        view.collect(engine);
        return view.lines();
    }
};

// Ok and Cancel share the top 900. Ok is centred 250 units left of the middle and spans x 64 to
// 264, Cancel spans 114 to 714, so Ok is read first although it was made later.
TEST_F(TerminalViewTest, TextsAndButtonsComeInReadingOrderWithButtonsNumbered) {
    // Made bottom first, so the hierarchy order is not the reading order.
    button(*canvas, "Cancel", 900, "Cancel");
    box(*canvas, "Ok", 900, {200, 100}, -250).addComponent<Image>();
    canvas->find("Ok")->addComponent<Button>().label = "OK";
    text(*canvas, "Body", 300, "Line one\nLine two");
    text(*canvas, "Title", 100, "Attention");
    EXPECT_EQ(read(), (Lines{"Attention", "Line one", "Line two", "[1] OK", "[2] Cancel"}));
}

// The button's own label beats its caption; without a label the texts below it are joined with a
// dot between them; with neither, the object's name stands in angle brackets.
TEST_F(TerminalViewTest, ButtonWordsFallBackFromLabelToItsTextsToItsName) {
    button(*canvas, "Labelled", 100, "ignored caption").label = "Settings";
    Button& paid = button(*canvas, "Paid", 300, "Buy the dress");
    GameObject& price = paid.gameObject().createChild("Price");
    price.addRectTransform().stretch();
    price.addComponent<Text>().setText("30");
    button(*canvas, "Home", 500);
    EXPECT_EQ(read(), (Lines{"[1] Settings", "[2] Buy the dress · 30", "[3] <Home>"}));
}

// Alpha 0, an empty string and an inactive object each remove a text. The disabled button is
// different: its caption can still be read, so it stays as a plain line and takes no number.
TEST_F(TerminalViewTest, WhatCannotBeSeenOrPressedIsLeftOut) {
    // A full-screen transparent tap area is Enter's, not a numbered button.
    GameObject& tapArea = canvas->createChild("TapArea");
    tapArea.addRectTransform().stretch();
    tapArea.addComponent<Image>().color = {0, 0, 0, 0};
    tapArea.addComponent<Button>();
    text(*canvas, "Faded", 100, "gone").color.a = 0;
    text(*canvas, "Empty", 200, "");
    GameObject& off = box(*canvas, "Off", 300);
    off.addComponent<Text>().setText("inactive");
    off.setActive(false);
    button(*canvas, "Disabled", 400, "Disabled").setInteractable(false);
    text(*canvas, "Shown", 500, "shown");
    EXPECT_EQ(read(), (Lines{"Disabled", "shown"}));
}

// Black is made last and so lies over both the story and Home. At alpha 1 nothing below it is
// listed; at 0.6 the words return, but Home has no number because the veil would take its press.
TEST_F(TerminalViewTest, OpaquePanelHidesWhatIsUnderItAndVeilKeepsButtonsOutOfReach) {
    text(*canvas, "Story", 100, "story line");
    button(*canvas, "Home", 300, "Home");
    GameObject& black = canvas->createChild("Black");
    black.addRectTransform().stretch();
    Image& cover = black.addComponent<Image>();
    cover.color = {0, 0, 0, 1};
    EXPECT_EQ(read(), Lines{});
    // A see-through veil shows the story but still takes the presses meant for what is under it.
    cover.color.a = 0.6f;
    // As a child of the veil this button lies above it, so it can be pressed and gets the first
    // number.
    button(black, "Ok", 900, "OK");
    EXPECT_EQ(read(), (Lines{"story line", "Home", "[1] OK"}));
}

// The popup's text is 100 below the top and the scene's 1500, so sorting by height alone would put
// the popup first. Lines are ordered within a scene, and the overlay's follow.
TEST_F(TerminalViewTest, OverlaySceneIsReadAfterTheSceneUnderIt) {
    text(*canvas, "Low", 1500, "scene text low");
    engine.scenes().registerScene("Popup", [](Scene& scene) {
        GameObject& overlay = scene.createObject("Canvas");
        overlay.addComponent<Canvas>();
        GameObject& card = overlay.createChild("Card");
        card.addRectTransform().placeAt({0.5f, 1}, {600, 100}, {0, -100});
        card.addComponent<Text>().setText("popup text high");
    });
    engine.scenes().loadScene("Popup", LoadMode::Overlay);
    engine.runFrame();
    EXPECT_EQ(read(), (Lines{"scene text low", "popup text high"}));
}

// A describer that returns a string replaces the object and its subtree with that one line, while
// nullopt leaves the object to the usual rules. Stage lines come before the rest, marked with a
// tilde. Mode keeps its number but gets no dimmed mark at alpha 0.8, since the describer's words
// stand as given.
TEST_F(TerminalViewTest, DimmedButtonIsMarkedAndDescriberSpeaksForASubtree) {
    button(*canvas, "Option", 100, "Walk away").targetGraphic()->color.a = 0.7f;
    GameObject& bubble = box(*canvas, "Bubble", 300, {700, 300});
    // Its own picture over its whole rectangle is its body, not a cover.
    GameObject& body = bubble.createChild("Picture");
    body.addRectTransform().stretch();
    body.addComponent<Image>().raycastTarget = false;
    text(bubble, "Name", 0, "Anna");
    text(bubble, "Line", 100, "Hello");
    view.addDescriber([](const GameObject& object) -> std::optional<std::string> {
        if (object.name() != "Bubble") return std::nullopt;
        return TerminalView::textsBelow(object) + " (speech)";
    });
    // A described button says its own state, faint or not.
    button(*canvas, "Mode", 500, "Hair").targetGraphic()->color.a = 0.8f;
    view.addDescriber([](const GameObject& object) -> std::optional<std::string> {
        if (object.name() != "Mode") return std::nullopt;
        return std::string("Hair");
    });
    view.addStageLines([](Engine&) { return std::vector<std::string>{"background: park"}; });
    EXPECT_EQ(read(),
              (Lines{"~ background: park", "[1] Walk away (dimmed)", "Anna · Hello (speech)", "[2] Hair"}));
}

// press() only sends the pointer input; the click is checked after the frame that follows. Numbers
// start at 1, so with two buttons both 0 and 3 are refused.
TEST_F(TerminalViewTest, NumberPressesThatButtonThroughPointerInput) {
    button(*canvas, "First", 100, "First");
    button(*canvas, "Second", 300, "Second");
    read();
    ASSERT_TRUE(view.press(2, input));
    engine.runFrame();
    EXPECT_EQ(clicks, (std::vector<std::string>{"Second"}));
    EXPECT_FALSE(view.press(3, input));
    EXPECT_FALSE(view.press(0, input));
    // A button gone since the view was read is not pressed.
    canvas->find("First")->destroy();
    engine.runFrame();
    // The view was not collected again, so 1 still stands for the destroyed First and must be
    // refused instead of reaching whatever is there now.
    EXPECT_FALSE(view.press(1, input));
}

// The view lists what a press would reach as pointer input finds it: a slider over the middle of a row
// takes the press there, so the row is no button to list.
TEST_F(TerminalViewTest, ARowWhoseMiddleASliderTakesIsNotListed) {
    Button& row = button(*canvas, "Row", 100, "Volume");
    GameObject& track = row.gameObject().createChild("Track");
    // The 300 by 60 track is centred in the 600 by 100 row and so covers the point where a press
    // on the row would land.
    track.addRectTransform().placeAt({0.5f, 0.5f}, {300, 60}, {});
    track.addComponent<Image>();
    Slider& slider = track.addComponent<Slider>();
    button(*canvas, "Done", 300, "Done");
    EXPECT_EQ(read(), (Lines{"Volume", "[1] Done"}));
    // The track's picture stays where it was, but without a working slider on it the press falls
    // to the row's button, which becomes number 1 and moves Done to 2.
    slider.setEnabled(false);
    EXPECT_EQ(read(), (Lines{"[1] Volume", "[2] Done"}));
}

} // namespace
} // namespace amorelle
