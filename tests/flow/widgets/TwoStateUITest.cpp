/*
 * Checks a two-state widget that swaps a picture and a localized text together, and a switch that
 * drives such a widget from a button click. The fixture builds the widget in its off state and
 * runs one frame, so each test begins after the first draw. Expected texts depend on the selected
 * language, which is shared by the whole process.
 */
#include "flow/widgets/TwoStateUI.h"

#include "flow/widgets/switchUI.h"
#include "platform/Button.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Image.h"
#include "platform/Localization.h"
#include "platform/RectTransform.h"
#include "platform/Sprite.h"
#include "platform/Text.h"

#include <gtest/gtest.h>

namespace amorelle {
namespace {

// The sprite has no texture, because the tests compare sprites only by pointer.
std::shared_ptr<Sprite> blank(const char* name) {
    return std::make_shared<Sprite>(nullptr, Rect{0, 0, 10, 10}, Vec2{0.5f, 0.5f},
                                    Sprite::defaultPixelsPerUnit, name);
}

class TwoStateUITest : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before every test, as the literal "OK" and "Cancel" hold only for language 1.
        Localization::instance().setSelectedIndex(1);
        GameObject& object = engine.createObject("Toggle");
        object.addRectTransform();
        image = &object.addComponent<Image>();
        widget = &object.addComponent<TwoStateImgText>();
        widget->enabledSprite = on;
        widget->disabledSprite = off;
        GameObject& label = object.createChild("Label");
        label.addRectTransform();
        text = &label.addComponent<Text>();
        widget->text = &label.addComponent<TwoStateText>();
        widget->text->enabledStr = "ok";
        widget->text->disabledStr = "cancel";
        engine.runFrame();
    }

    Engine engine;
    std::shared_ptr<Sprite> on = blank("on"), off = blank("off");
    // These point into objects held by the engine above and are valid only while it lives.
    Image* image = nullptr;
    Text* text = nullptr;
    TwoStateImgText* widget = nullptr;
};

TEST_F(TwoStateUITest, ThePictureAndTheTextFollowTheState) {
    EXPECT_EQ(image->sprite, off) << "drawn once when it starts";
    EXPECT_EQ(text->text(), "Cancel");
    widget->setStateOf(true);
    EXPECT_EQ(image->sprite, on);
    EXPECT_EQ(text->text(), "OK");
    widget->switchState();
    EXPECT_EQ(image->sprite, off);
}

TEST_F(TwoStateUITest, TheSameStateAgainDrawsNothing) {
    // The cleared sprite is a marker: a redraw would put the off sprite back, so a null afterwards
    // shows that setting the same state drew nothing.
    image->sprite = nullptr;
    widget->setStateOf(false);
    EXPECT_EQ(image->sprite, nullptr);
}

TEST_F(TwoStateUITest, ARedrawLooksTheTextUpInTheNewLanguage) {
    Localization::instance().setSelectedIndex(0);
    widget->updateUIState();
    EXPECT_EQ(text->text(), Localization::instance().getText("cancel"));
    // Guards the check above, which would prove no new lookup if both languages had the same text.
    EXPECT_NE(text->text(), "Cancel");
    Localization::instance().setSelectedIndex(1);
}

TEST_F(TwoStateUITest, TheSwitchKnobJumpsToTheMirroredSide) {
    GameObject& object = engine.createObject("Switch");
    object.addRectTransform();
    object.addComponent<Image>();
    auto& button = object.addComponent<Button>();
    auto& control = object.addComponent<switchUI>();
    GameObject& knob = object.createChild("Knob");
    control.switchToogle = &knob.addRectTransform();
    // Mirroring negates x and keeps y: (40, 3) becomes (-40, 3) when switched on, and x returns to
    // 40 when switched off.
    control.switchToogle->anchoredPosition = {40, 3};
    control.togleImageText = widget;
    // The switch was added after the fixture's frame, so it needs one of its own before the click.
    engine.runFrame();
    button.click();
    EXPECT_TRUE(control.isSwitched);
    EXPECT_EQ(control.switchToogle->anchoredPosition.x, -40);
    EXPECT_EQ(control.switchToogle->anchoredPosition.y, 3);
    EXPECT_TRUE(widget->StateOf());
    control.setSwitched(false);
    EXPECT_EQ(control.switchToogle->anchoredPosition.x, 40);
    EXPECT_FALSE(widget->StateOf());
}

} // namespace
} // namespace amorelle
