#pragma once

#include "platform/Component.h"

namespace amorelle {

class UI_timer;

// A button that shows a countdown until it can be used again; subclasses say how long and what a tap does.
class ButtonWithTimer_UI : public Component {
public:
    // Set in the scene.
    UI_timer* getTimer = nullptr;

    virtual void buttonTaped() {}
    // Starts the countdown when there is time left.
    virtual void updateUIForBonus();
    virtual float secondsToTimer() { return 0; }

protected:
    void start() override { updateUIForBonus(); }
};

} // namespace amorelle
