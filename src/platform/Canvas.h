#pragma once

#include "platform/Component.h"
#include "platform/Math.h"

namespace amorelle {

// The root of an interface tree. The canvas is 828 canvas pixels wide whatever the window, and its height
// follows the window's shape, so a portrait layout keeps its proportions on every phone. Canvas
// coordinates have y up from the bottom-left; screen pixels have y down from the top-left.
class Canvas : public Component {
public:
    static constexpr float referenceWidth = 828;

    // The size in pixels of the frame being drawn (the window, or the screenshot surface).
    static Vec2 screenSize();
    static void setScreenSize(Vec2 size);
    // Screen pixels per canvas pixel.
    static float scale();
    static Rect rect();

    static Vec2 screenToCanvas(Vec2 screen);
    static Vec2 canvasToScreen(Vec2 canvas);
    // A canvas rectangle in screen pixels, from its top-left corner, y down.
    static Rect canvasToScreen(const Rect& canvas);
};

} // namespace amorelle
