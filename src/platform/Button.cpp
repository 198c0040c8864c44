/*
 * Keeps the interactable and pressed flags and repaints the graphic's tint whenever one is set.
 * Pointer input calls press, then release, which clicks only if the press still held.
 */
#include "platform/Button.h"

#include "platform/GameObject.h"
#include "platform/Graphic.h"

namespace amorelle {

void Button::setInteractable(bool interactable) {
    interactable_ = interactable;
    if (!interactable) pressed_ = false;
    showState();
}

void Button::setTargetGraphic(Graphic* graphic) {
    // Done before target_ changes, or the old graphic would keep its pressed or disabled tint.
    if (Graphic* old = targetGraphic()) old->setStateTint({});
    target_ = graphic;
    showState();
}

Graphic* Button::targetGraphic() const {
    return target_ ? target_ : gameObject().getComponent<Graphic>();
}

void Button::press() {
    if (!interactable_ || !isActiveAndEnabled()) return;
    pressed_ = true;
    showState();
}

void Button::release(bool over) {
    const bool wasPressed = pressed_;
    // Cleared before the click, so onClick handlers already see the button released.
    pressed_ = false;
    showState();
    if (wasPressed && over) click();
}

void Button::cancelPress() {
    pressed_ = false;
    showState();
}

void Button::click() {
    if (interactable_ && isActiveAndEnabled()) onClick.emit();
}

void Button::onDisable() {
    cancelPress();
}

void Button::showState() {
    Graphic* graphic = targetGraphic();
    if (!graphic) return;
    graphic->setStateTint(!interactable_ ? disabledTint : pressed_ ? pressedTint : Color{});
}

} // namespace amorelle
