#pragma once

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Signal.h"

#include <string>

namespace amorelle {

class Graphic;

// Raises onClick when a press that began on it ends on it. The graphic it tints (by default the first
// graphic on its object) shows the pressed and disabled states.
class Button : public Component {
public:
    Signal<> onClick;
    Color pressedTint{0.85f, 0.85f, 0.85f, 1};
    Color disabledTint{1, 1, 1, 0.5f};
    // What the button does in words, for the terminal player and screen readers; when empty they take
    // the button's own texts.
    std::string label;

    bool interactable() const { return interactable_; }
    void setInteractable(bool interactable);
    void setTargetGraphic(Graphic* graphic);
    Graphic* targetGraphic() const;

    // What pointer input calls.
    void press();
    void release(bool over);
    void cancelPress();
    bool pressed() const { return pressed_; }
    // Clicks as a finished press would, if the button takes presses now.
    void click();

protected:
    void onDisable() override;

private:
    void showState();

    bool interactable_ = true;
    bool pressed_ = false;
    Graphic* target_ = nullptr;
};

} // namespace amorelle
