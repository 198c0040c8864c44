/*
 * Starts the attached UI_timer with the seconds a subclass reports; zero or less leaves the timer
 * untouched.
 */
#include "flow/widgets/ButtonWithTimer_UI.h"

#include "flow/widgets/UI_timer.h"

namespace amorelle {

void ButtonWithTimer_UI::updateUIForBonus() {
    const float seconds = secondsToTimer();
    if (seconds <= 0 || !getTimer) return;
    getTimer->time = seconds;
    getTimer->draw();
    getTimer->started = true;
    getTimer->launch();
}

} // namespace amorelle
