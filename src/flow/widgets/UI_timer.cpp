/*
 * Counts time down in update, while a routine redraws it about once a second. The two share time
 * and started: update subtracts only while started is set, and the routine clears it once time
 * runs out, then shows the final text and emits the event.
 */
#include "flow/widgets/UI_timer.h"

#include "platform/Localization.h"
#include "platform/Text.h"

#include <cmath>
#include <cstdio>

namespace amorelle {

// For example, 3725 seconds are 1 hour with 125 left, then 2 minutes and 5 seconds: 01:02:05.
std::string UI_timer::format(float seconds) {
    const double hours = std::floor(seconds / 3600.0);
    const double rest = seconds - hours * 3600.0;
    const double minutes = std::floor(rest / 60.0);
    const double secs = std::floor(std::fmod(rest, 60.0));
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%02.0f:%02.0f:%02.0f", hours, minutes, secs);
    return buffer;
}

void UI_timer::start() {
    showTimesUp();
}

void UI_timer::update(float deltaSeconds) {
    if (!started) return;
    // Counted in double, so that hours of 1/60 s frames do not drift by seconds; a time set from
    // outside is taken over.
    if (time != static_cast<float>(remaining_)) remaining_ = time;
    remaining_ -= deltaSeconds;
    time = static_cast<float>(remaining_);
}

void UI_timer::timerStart(float seconds) {
    time = seconds;
    draw();
    started = true;
    launch();
}

void UI_timer::launch() {
    // A second routine left running would emit TimesUpEvent a second time.
    stopAllRoutines();
    startRoutine(showTime());
}

void UI_timer::draw() {
    if (text) text->setText(format(time));
}

Routine UI_timer::showTime() {
    while (time > 0) {
        draw();
        co_await WaitSeconds{1};
    }
    started = false;
    showTimesUp();
    TimesUpEvent.emit();
}

void UI_timer::showTimesUp() {
    if (text) text->setText(Localization::instance().getText(timesUPtext));
}

} // namespace amorelle
