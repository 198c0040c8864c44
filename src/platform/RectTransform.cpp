/*
 * Turns anchors, pivot, size delta and offset into a rectangle: the size comes first, then the
 * pivot's place in the parent, then the corner, found by stepping back from the pivot.
 */
#include "platform/RectTransform.h"

namespace amorelle {

Vec2 RectTransform::size(const Rect& parent) const {
    return {(anchorMax.x - anchorMin.x) * parent.width + sizeDelta.x,
            (anchorMax.y - anchorMin.y) * parent.height + sizeDelta.y};
}

Rect RectTransform::resolve(const Rect& parent) const {
    const Vec2 own = size(parent);
    // The anchor point the pivot hangs from: where the pivot falls between the two anchors.
    const float anchorX = parent.x + (anchorMin.x + (anchorMax.x - anchorMin.x) * pivot.x) * parent.width;
    const float anchorY = parent.y + (anchorMin.y + (anchorMax.y - anchorMin.y) * pivot.y) * parent.height;
    const float pivotX = anchorX + anchoredPosition.x;
    const float pivotY = anchorY + anchoredPosition.y;
    return {pivotX - pivot.x * own.x, pivotY - pivot.y * own.y, own.x, own.y};
}

void RectTransform::placeAt(Vec2 anchorAndPivot, Vec2 boxSize, Vec2 offset) {
    anchorMin = anchorMax = pivot = anchorAndPivot;
    sizeDelta = boxSize;
    anchoredPosition = offset;
}

void RectTransform::stretch(float left, float bottom, float right, float top) {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    pivot = {0.5f, 0.5f};
    // With margins of 10 left and 30 right in a parent 200 wide at x 0, the width is 160 and the
    // pivot sits at 100 - 10 = 90, so the box runs from 10 to 170.
    sizeDelta = {-(left + right), -(bottom + top)};
    anchoredPosition = {(left - right) / 2, (bottom - top) / 2};
}

} // namespace amorelle
