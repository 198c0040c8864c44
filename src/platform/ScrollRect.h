#pragma once

#include "platform/Component.h"
#include "platform/Signal.h"

namespace amorelle {

class GameObject;

// A vertical scroll view: its own rectangle is the viewport and cuts what it holds; the content (a child
// hung from the viewport's top, pivot at its top) moves up and down under a drag. The normalised position
// is 1 with the content's top at the viewport's top and 0 at its bottom; pulling the content down past its
// top reads above 1, which the catalogue uses to refresh. Released past an end, the content springs back.
class ScrollRect : public Component {
public:
    // Called with the new normalised position whenever it moves.
    Signal<float> onValueChanged;
    // How fast the content springs back past an end, per second.
    float elasticity = 12;

    void setContent(GameObject* content);
    GameObject* content() const { return content_; }

    float normalizedPosition() const;
    void setNormalizedPosition(float position);
    // How far the content is moved up, in canvas pixels (0 with its top at the viewport's top).
    float scrollOffset() const;

    // What pointer input calls, in canvas pixels; a positive delta is the pointer moving up.
    void beginDrag();
    void dragBy(float canvasDeltaY);
    void endDrag();
    // The mouse wheel moves it directly, within its ends; positive moves toward the top.
    void scrollBy(float canvasDeltaY);

protected:
    void update(float deltaSeconds) override;

private:
    float viewportHeight() const;
    float scrollRange() const;
    void setOffset(float offset);

    GameObject* content_ = nullptr;
    bool dragging_ = false;
};

} // namespace amorelle
