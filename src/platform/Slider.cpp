/*
 * Turns pointer positions into a level along the track and shows it through the anchors of the
 * fill and knob.
 */
#include "platform/Slider.h"

#include "platform/DrawList.h"
#include "platform/GameObject.h"
#include "platform/RectTransform.h"

#include <algorithm>

namespace amorelle {

void Slider::setValue(float value) {
    value_ = std::clamp(value, 0.0f, 1.0f);
    show();
}

void Slider::show() {
    if (fill) fill->anchorMax.x = value_;
    if (knob) {
        knob->anchorMin.x = value_;
        knob->anchorMax.x = value_;
    }
}

void Slider::pointAt(Vec2 canvas) {
    const std::optional<UiElement> placed = DrawList::place(gameObject());
    if (!placed || placed->rect.width <= 0) return;
    // On a track 200 wide from x 100, a press at 150 gives 0.25; one at 320 gives 1.
    const float value = std::clamp((canvas.x - placed->rect.x) / placed->rect.width, 0.0f, 1.0f);
    if (value == value_) return;
    value_ = value;
    show();
    onValueChanged.emit(value_);
}

void Slider::release() {
    onReleased.emit(value_);
}

} // namespace amorelle
