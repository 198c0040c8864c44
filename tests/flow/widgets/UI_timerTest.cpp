/*
 * Checks a countdown that shows hours, minutes and seconds, then a localized text and an event
 * when time runs out. The fixture counts those events, so tests can tell a single ending from a
 * repeated one. The formatting is also checked alone, and a button is checked for starting the
 * countdown from the seconds it supplies.
 */
#include "flow/widgets/UI_timer.h"

#include "flow/widgets/ButtonWithTimer_UI.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Localization.h"
#include "platform/Text.h"

#include <gtest/gtest.h>

namespace amorelle {
namespace {

class UI_timerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Localization::instance().setSelectedIndex(1);
        GameObject& object = engine.createObject("Timer");
        object.addRectTransform();
        timer = &object.addComponent<UI_timer>();
        timer->text = &object.addComponent<Text>();
        timer->timesUPtext = "ok";
        // Connected before the first frame, so an event raised merely by starting up would show in
        // the counts.
        timer->TimesUpEvent.connect([this] { ++timesUp; });
        engine.runFrame();
    }

    Engine engine;
    UI_timer* timer = nullptr;
    int timesUp = 0;
};

TEST_F(UI_timerTest, ItStartsOnTheTimeIsUpText) {
    EXPECT_EQ(timer->text->text(), "OK");
}

TEST_F(UI_timerTest, AnHourAndABitCountsDownToItsEventOnce) {
    // 3725 is 1 * 3600 + 2 * 60 + 5. After 2.5 seconds the display has dropped by two whole
    // seconds, to 3723.
    timer->timerStart(3725);
    EXPECT_EQ(timer->text->text(), "01:02:05");
    engine.runFor(2.5);
    EXPECT_EQ(timer->text->text(), "01:02:03");
    // Runs well past the end, so an event that repeated would push the count above one.
    engine.runFor(3725);
    EXPECT_EQ(timer->text->text(), "OK");
    EXPECT_FALSE(timer->started);
    EXPECT_EQ(timesUp, 1);
}

TEST_F(UI_timerTest, NoTimeLeftEndsAtOnce) {
    timer->timerStart(0);
    engine.runFrame();
    EXPECT_EQ(timer->text->text(), "OK");
    EXPECT_EQ(timesUp, 1);
}

TEST_F(UI_timerTest, StartingTwiceKeepsOneDisplay) {
    timer->timerStart(3);
    // The second start must replace the first. Two countdowns side by side would both end within
    // the four seconds and raise the event twice.
    timer->timerStart(3);
    engine.runFor(4);
    EXPECT_EQ(timesUp, 1);
}

TEST(UI_timerFormatTest, HoursMayPassNinetyNine) {
    EXPECT_EQ(UI_timer::format(0), "00:00:00");
    // Fractions are cut, not rounded: 59.9 stays at 59 and does not become a minute.
    EXPECT_EQ(UI_timer::format(59.9f), "00:00:59");
    EXPECT_EQ(UI_timer::format(100 * 3600 + 61), "100:01:01");
}

class EightHours final : public ButtonWithTimer_UI {
public:
    // 28800 seconds, shown as 08:00:00; after 1.5 seconds one whole second is gone, which gives
    // 07:59:59.
    float secondsToTimer() override { return 8 * 3600; }
};

TEST(ButtonWithTimer_UITest, AButtonWithTimeLeftStartsItsCountdown) {
    Engine engine;
    GameObject& object = engine.createObject("Button");
    object.addRectTransform();
    auto& timer = object.addComponent<UI_timer>();
    timer.text = &object.addComponent<Text>();
    object.addComponent<EightHours>().getTimer = &timer;
    engine.runFrames(2);
    EXPECT_TRUE(timer.started);
    EXPECT_EQ(timer.text->text(), "08:00:00");
    engine.runFor(1.5);
    EXPECT_EQ(timer.text->text(), "07:59:59");
}

} // namespace
} // namespace amorelle
