/*
 * Draws one frame from the draw list: collected afresh from the engine, world sprites first and
 * the interface over them. The order and the geometry are settled here, while the virtual
 * drawSprite, setClip and each Graphic's draw put down the pixels. The clip is state shared by all
 * drawing, so a frame clears it at both ends.
 */
#include "platform/FramePainter.h"

#include "platform/Camera.h"
#include "platform/Canvas.h"
#include "platform/GameObject.h"
#include "platform/Graphic.h"
#include "platform/Sprite.h"
#include "platform/SpriteRenderer.h"

#include <SDL_surface.h>

#include <cmath>

namespace amorelle {

// With x 10.4 and width 10.2 the edges round to 10 and 21, so the width is 11; a neighbour
// starting at 20.6 also begins at 21.
SDL_Rect pixelRect(const Rect& screen) {
    const int x = static_cast<int>(std::lround(screen.x));
    const int y = static_cast<int>(std::lround(screen.y));
    return {x, y, static_cast<int>(std::lround(screen.xMax())) - x,
            static_cast<int>(std::lround(screen.yMax())) - y};
}

// The texture must have a surface, which pixelsAtHand tells. For a region of 100x100 at 0,0 drawn
// to 200x200, with 50x50 kept pixels at 20,10, the target is 40,20 sized 100x100 and the source
// 0,0 sized 50x50. An empty region never intersects, so the divisions below are not by zero.
std::optional<KeptPart> keptPart(const Texture& texture, const SDL_Rect& from, const SDL_Rect& to) {
    const SDL_Surface* kept = texture.surface();
    const SDL_Rect keptArea{texture.keptLeft(), texture.keptTop(), kept->w, kept->h};
    SDL_Rect visible;
    if (!SDL_IntersectRect(&from, &keptArea, &visible)) return std::nullopt;
    const float scaleX = static_cast<float>(to.w) / static_cast<float>(from.w);
    const float scaleY = static_cast<float>(to.h) / static_cast<float>(from.h);
    const SDL_FRect target{static_cast<float>(to.x) + static_cast<float>(visible.x - from.x) * scaleX,
                           static_cast<float>(to.y) + static_cast<float>(visible.y - from.y) * scaleY,
                           static_cast<float>(visible.w) * scaleX, static_cast<float>(visible.h) * scaleY};
    // Moved to the kept pixels' coordinates only now, because the target above is measured from
    // the region's corner.
    visible.x -= keptArea.x;
    visible.y -= keptArea.y;
    return KeptPart{visible, target};
}

bool pixelsAtHand(const Texture& texture) {
    texture.wantPixels();
    return texture.surface() != nullptr;
}

void FramePainter::clipToCanvas(const Rect& canvas) {
    const SDL_Rect clip = pixelRect(Canvas::canvasToScreen(canvas));
    setClip(&clip);
}

void FramePainter::paintFrame(Engine& engine, int width, int height) {
    Canvas::setScreenSize({static_cast<float>(width), static_cast<float>(height)});
    clearClip();
    drawList_.collect(engine);
    paintWorld({static_cast<float>(width), static_cast<float>(height)});
    paintInterface();
    clearClip();
}

void FramePainter::paintWorld(Vec2 screenSize) {
    const Camera* camera = drawList_.camera();
    if (!camera) return;
    const float ppu = camera->pixelsPerUnit(screenSize);
    for (SpriteRenderer* renderer : drawList_.sprites()) {
        const Rect bounds = renderer->worldBounds();
        // World y grows upwards, so the top edge on screen is yMax.
        const Vec2 topLeft = camera->worldToScreen({bounds.x, bounds.yMax()}, screenSize);
        drawSprite(*renderer->sprite, {topLeft.x, topLeft.y, bounds.width * ppu, bounds.height * ppu},
                   renderer->color);
    }
}

void FramePainter::paintInterface() {
    for (const UiElement& element : drawList_.interface()) {
        // The clip is set at the first live graphic, so an element with nothing to draw costs no
        // clip change.
        bool clipped = false;
        for (const auto& component : element.object->components()) {
            auto* graphic = dynamic_cast<Graphic*>(component.get());
            if (!graphic || !graphic->isActiveAndEnabled()) continue;
            if (!clipped) {
                clipToCanvas(element.clip);
                clipped = true;
            }
            graphic->draw(*this, element);
        }
    }
}

} // namespace amorelle
