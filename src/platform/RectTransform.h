#pragma once

#include "platform/Math.h"

namespace amorelle {

// Placement of an interface object inside its parent's rectangle, as common UI systems do it:
// anchors are fractions of the parent (min and max), the pivot a fraction of the object's own rectangle,
// the size delta what the object adds to its anchors' span, and the anchored position the pivot's
// offset from the anchor point. Units are canvas pixels, y up.
class RectTransform {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 sizeDelta{100, 100};
    Vec2 anchoredPosition{};

    // The object's rectangle in its parent's coordinates, given the parent's rectangle.
    Rect resolve(const Rect& parent) const;
    // Its width and height for the given parent (equal to sizeDelta when both anchors meet).
    Vec2 size(const Rect& parent) const;

    // A fixed-size box whose anchor point and pivot are the same fraction (common for centred items).
    void placeAt(Vec2 anchorAndPivot, Vec2 size, Vec2 offset = {});
    // Fills the parent with the given margins.
    void stretch(float left = 0, float bottom = 0, float right = 0, float top = 0);
};

} // namespace amorelle
