/*
 * Converts between world and screen positions, measured from the camera's own position at the
 * screen's centre.
 */
#include "platform/Camera.h"

#include "platform/Transform.h"

namespace amorelle {

Vec2 Camera::worldToScreen(Vec2 world, Vec2 screenSize) const {
    const Vec2 eye = transform().position().xy();
    const float ppu = pixelsPerUnit(screenSize);
    // With size 5 on a 400 by 800 screen, one unit above the eye lands at (200, 320).
    return {screenSize.x / 2 + (world.x - eye.x) * ppu, screenSize.y / 2 - (world.y - eye.y) * ppu};
}

Vec2 Camera::screenToWorld(Vec2 screen, Vec2 screenSize) const {
    const Vec2 eye = transform().position().xy();
    const float ppu = pixelsPerUnit(screenSize);
    return {eye.x + (screen.x - screenSize.x / 2) / ppu, eye.y + (screenSize.y / 2 - screen.y) / ppu};
}

} // namespace amorelle
