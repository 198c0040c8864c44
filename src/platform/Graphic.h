#pragma once

#include "platform/Component.h"
#include "platform/Math.h"

namespace amorelle {

class FramePainter;
struct UiElement;

// Something an interface object draws in its rectangle. A raycast target also catches pointer presses,
// so a panel over a button keeps the press from reaching it.
class Graphic : public Component {
public:
    Color color;
    bool raycastTarget = true;

    // What a button multiplies into the colour to show its state (pressed, disabled).
    void setStateTint(Color tint) { stateTint_ = tint; }
    Color drawnColor() const {
        return {color.r * stateTint_.r, color.g * stateTint_.g, color.b * stateTint_.b,
                color.a * stateTint_.a};
    }

    virtual void draw(FramePainter& painter, const UiElement& element) = 0;

private:
    Color stateTint_;
};

} // namespace amorelle
