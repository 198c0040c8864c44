/*
 * A scroll view that moves its content by writing the vertical anchored position, called the
 * offset here: 0 shows the top and scrollRange() the bottom. Drags, the wheel, the spring and
 * direct positioning all go through setOffset, which tells the listeners. A drag may leave that
 * range, and update brings the content back once the drag has ended.
 */
#include "platform/ScrollRect.h"

#include "platform/DrawList.h"
#include "platform/GameObject.h"

#include <algorithm>
#include <cmath>

namespace amorelle {

void ScrollRect::setContent(GameObject* content) {
    content_ = content;
    if (RectTransform* rt = content_ ? content_->rectTransform() : nullptr) {
        // Anchors and pivot at the top make the anchored position equal the distance scrolled; the
        // horizontal layout is left alone.
        rt->anchorMin.y = rt->anchorMax.y = 1;
        rt->pivot.y = 1;
    }
}

float ScrollRect::viewportHeight() const {
    const std::optional<UiElement> placed = DrawList::place(gameObject());
    return placed ? placed->localRect.height : 0;
}

// Content 900 high in a viewport of 600 gives 300; content shorter than the viewport gives 0,
// never a negative range.
float ScrollRect::scrollRange() const {
    if (!content_ || !content_->rectTransform()) return 0;
    const std::optional<UiElement> placed = DrawList::place(*content_);
    const float contentHeight = placed ? placed->localRect.height : 0;
    return std::max(0.0f, contentHeight - viewportHeight());
}

float ScrollRect::scrollOffset() const {
    const RectTransform* rt = content_ ? content_->rectTransform() : nullptr;
    return rt ? rt->anchoredPosition.y : 0;
}

// With a range of 300, offset 0 reads 1, offset 300 reads 0 and a pull to -60 reads 1.2.
float ScrollRect::normalizedPosition() const {
    const float range = scrollRange();
    // With nothing to scroll, a pull still reads above 1, measured against the viewport.
    const float span = range > 0 ? range : viewportHeight();
    return span > 0 ? 1 - scrollOffset() / span : 1;
}

void ScrollRect::setNormalizedPosition(float position) {
    setOffset((1 - position) * scrollRange());
}

void ScrollRect::setOffset(float offset) {
    RectTransform* rt = content_ ? content_->rectTransform() : nullptr;
    // Listeners are called only on a real change, so one that sets the same offset again does not
    // set off another round.
    if (!rt || rt->anchoredPosition.y == offset) return;
    rt->anchoredPosition.y = offset;
    onValueChanged.emit(normalizedPosition());
}

void ScrollRect::beginDrag() {
    dragging_ = true;
}

// The whole step is halved if its full length would end outside: with a range of 300, a move of 20
// from 290 would reach 310, so it moves 10, to 300.
void ScrollRect::dragBy(float canvasDeltaY) {
    const float offset = scrollOffset();
    const float range = scrollRange();
    // Past an end the content follows the finger at half speed, so an over-scroll feels held back.
    const bool outside = offset + canvasDeltaY < 0 || offset + canvasDeltaY > range;
    setOffset(offset + (outside ? canvasDeltaY / 2 : canvasDeltaY));
}

void ScrollRect::endDrag() {
    dragging_ = false;
}

// The sign is opposite to dragBy: a positive delta lowers the offset.
void ScrollRect::scrollBy(float canvasDeltaY) {
    setOffset(std::clamp(scrollOffset() - canvasDeltaY, 0.0f, scrollRange()));
}

void ScrollRect::update(float deltaSeconds) {
    if (dragging_ || !content_) return;
    const float offset = scrollOffset();
    const float target = std::clamp(offset, 0.0f, scrollRange());
    if (offset == target) return;
    // At elasticity 12 and a frame of 1/60 second the step is 0.2, so -50 becomes -40. The cap of
    // 1 keeps a long frame from overshooting the target.
    const float step = std::min(1.0f, elasticity * deltaSeconds);
    const float next = offset + (target - offset) * step;
    setOffset(std::abs(next - target) < 0.5f ? target : next);
}

} // namespace amorelle
