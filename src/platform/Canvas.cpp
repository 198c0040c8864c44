/*
 * Converts between screen pixels and canvas units using one screen size shared by all canvases.
 */
#include "platform/Canvas.h"

namespace amorelle {
namespace {

// The window the game opens with, until a renderer says otherwise.
Vec2 currentScreenSize{414, 896};

} // namespace

Vec2 Canvas::screenSize() {
    return currentScreenSize;
}

void Canvas::setScreenSize(Vec2 size) {
    // A size with a zero or negative side is ignored, which keeps the scale safe to divide by.
    if (size.x > 0 && size.y > 0) currentScreenSize = size;
}

float Canvas::scale() {
    return currentScreenSize.x / referenceWidth;
}

Rect Canvas::rect() {
    // At 414 by 896 the scale is 0.5, giving 828 by 1792.
    return {0, 0, referenceWidth, currentScreenSize.y / scale()};
}

Vec2 Canvas::screenToCanvas(Vec2 screen) {
    return {screen.x / scale(), (currentScreenSize.y - screen.y) / scale()};
}

Vec2 Canvas::canvasToScreen(Vec2 canvas) {
    return {canvas.x * scale(), currentScreenSize.y - canvas.y * scale()};
}

Rect Canvas::canvasToScreen(const Rect& canvas) {
    const float s = scale();
    // The flip makes the canvas rectangle's top edge, yMax, the screen rectangle's y.
    return {canvas.x * s, currentScreenSize.y - canvas.yMax() * s, canvas.width * s, canvas.height * s};
}

} // namespace amorelle
