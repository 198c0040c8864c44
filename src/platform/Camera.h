#pragma once

#include "platform/Component.h"
#include "platform/Math.h"

namespace amorelle {

// The orthographic view of the world: it shows orthographicSize world units above and below its
// position, and as much sideways as the window's aspect allows.
class Camera : public Component {
public:
    float orthographicSize = 5;

    // Screen pixels from the top-left, y down, for a frame of the given size.
    Vec2 worldToScreen(Vec2 world, Vec2 screenSize) const;
    Vec2 screenToWorld(Vec2 screen, Vec2 screenSize) const;
    float pixelsPerUnit(Vec2 screenSize) const { return screenSize.y / (2 * orthographicSize); }
    float aspect(Vec2 screenSize) const { return screenSize.x / screenSize.y; }
};

} // namespace amorelle
