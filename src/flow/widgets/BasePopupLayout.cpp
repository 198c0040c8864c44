/*
 * Fits a popup to the canvas by setting its size and position again every frame, so changes in
 * canvas size are followed.
 */
#include "flow/widgets/BasePopupLayout.h"

#include "platform/Canvas.h"
#include "platform/GameObject.h"
#include "platform/RectTransform.h"

namespace amorelle {

// Takes the smaller value on each axis: desired 800, margin -20 and screen 600 give 600 - 40 =
// 560.
Vec2 BasePopupLayout::sizeFor(Vec2 desired, Vec2 margins, Vec2 screen) {
    const float widest = screen.x + 2 * margins.x;
    const float tallest = screen.y + 2 * margins.y;
    return {desired.x < widest ? desired.x : widest, desired.y < tallest ? desired.y : tallest};
}

void BasePopupLayout::start() {
    notification = gameObject().rectTransform();
}

void BasePopupLayout::update(float) {
    if (!notification) return;
    const Rect canvas = Canvas::rect();
    notification->sizeDelta =
        sizeFor({desiredWithd, desiredHeight}, {xMargins, yMargins}, {canvas.width, canvas.height});
    notification->anchoredPosition = {0, yMargins};
}

} // namespace amorelle
