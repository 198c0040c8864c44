#pragma once

#include "platform/Component.h"
#include "platform/Math.h"

namespace amorelle {

class RectTransform;

// Keeps a popup at its desired size on screens large enough for it, and at the screen plus the margins
// (negative margins leave a border) on smaller ones; it sits margin-high above the centre.
class BasePopupLayout : public Component {
public:
    // Set in the scene.
    float desiredWithd = 0;
    float desiredHeight = 0;
    float xMargins = 0;
    float yMargins = 0;
    RectTransform* notification = nullptr;

    // The size for a screen of the given size in canvas pixels.
    static Vec2 sizeFor(Vec2 desired, Vec2 margins, Vec2 screen);

protected:
    void start() override;
    void update(float deltaSeconds) override;
};

// The notification panels' name for the same sizing.
class NotificationLayout : public BasePopupLayout {};

} // namespace amorelle
