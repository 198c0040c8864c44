#pragma once

#include "platform/Component.h"
#include "platform/Routine.h"
#include "platform/Signal.h"

#include <string>

namespace amorelle {

class Text;

// A countdown shown as hours:minutes:seconds; when no time is left it shows a localised text and raises
// its event.
class UI_timer : public Component {
public:
    // Set in the scene: the localisation key shown when the time is up.
    std::string timesUPtext;
    bool started = false;
    Text* text = nullptr;
    // Seconds left.
    float time = 0;
    Signal<> TimesUpEvent;

    void timerStart(float seconds);
    // Restarts the display routine; there is never more than one.
    void launch();
    void draw();

    // "{0:00}:{1:00}:{2:00}" of the seconds left; hours may pass 99.
    static std::string format(float seconds);

protected:
    void start() override;
    void update(float deltaSeconds) override;

private:
    Routine showTime();
    void showTimesUp();

    double remaining_ = 0;
};

} // namespace amorelle
