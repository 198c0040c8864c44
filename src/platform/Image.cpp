/*
 * Draws a sprite or a plain colour over the element's rectangle, fitting it in canvas units before
 * converting to the screen.
 */
#include "platform/Image.h"

#include "platform/Canvas.h"
#include "platform/DrawList.h"
#include "platform/FramePainter.h"

#include <algorithm>

namespace amorelle {

void Image::draw(FramePainter& painter, const UiElement& element) {
    const Color tint = drawnColor();
    if (tint.a <= 0) return;
    Rect area = element.rect;
    if (sprite && preserveAspect && sprite->pixelSize().x > 0 && sprite->pixelSize().y > 0) {
        const Vec2 pixels = sprite->pixelSize();
        // The smaller ratio wins: a 200 by 100 sprite in a 300 by 300 area scales by 1.5 to 300 by
        // 150, leaving 75 above and below.
        const float fit = std::min(area.width / pixels.x, area.height / pixels.y);
        const Vec2 size{pixels.x * fit, pixels.y * fit};
        area = {area.center().x - size.x / 2, area.center().y - size.y / 2, size.x, size.y};
    }
    const Rect screen = Canvas::canvasToScreen(area);
    if (sprite)
        painter.drawSprite(*sprite, screen, tint);
    else
        painter.fillRect(screen, tint);
}

} // namespace amorelle
