#pragma once

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Signal.h"

namespace amorelle {

class RectTransform;

// A level from 0 to 1 along a horizontal track: a press puts it where the finger is and a drag moves
// it along; the fill grows from the left and the knob rides on its end.
class Slider : public Component {
public:
    // Set in the scene; both optional.
    RectTransform* fill = nullptr;
    RectTransform* knob = nullptr;

    float value() const { return value_; }
    // Moves it without raising anything (the scene showing a stored level).
    void setValue(float value);

    // The player moved it.
    Signal<float> onValueChanged;
    // The player let go: the level to keep.
    Signal<float> onReleased;

    // What pointer input calls, in canvas pixels.
    void pointAt(Vec2 canvas);
    void release();

private:
    void show();

    float value_ = 1;
};

} // namespace amorelle
