#pragma once

#include "platform/DrawList.h"
#include "platform/Engine.h"
#include "platform/Math.h"

#include <SDL_rect.h>

#include <optional>

namespace amorelle {

class Sprite;
class Texture;

// Rounds both edges rather than the size, so rectangles that touch in canvas units touch on screen.
SDL_Rect pixelRect(const Rect& screen);

// Only a picture's kept pixels exist to be copied: the part of a region that holds them, in the kept
// pixels' own coordinates, and its share of the target rectangle.
struct KeptPart {
    SDL_Rect source;
    SDL_FRect target;
};
std::optional<KeptPart> keptPart(const Texture& texture, const SDL_Rect& from, const SDL_Rect& to);

// Whether a picture has pixels to draw. One still encoded is asked for and shows as nothing until its
// pixels arrive: a frame never waits for a decode.
bool pixelsAtHand(const Texture& texture);

// What a frame is drawn with: the software renderer into a surface, or the accelerated one through the
// GPU. Both walk the same draw list in the same order with the same pixel rectangles, so they show the
// same picture.
class FramePainter : public FrameRenderer {
public:
    // Drawing in screen pixels from the top-left, y down; the colour tints and fades what is drawn.
    virtual void drawSprite(const Sprite& sprite, const Rect& screen, Color tint) = 0;
    virtual void fillRect(const Rect& screen, Color color) = 0;
    // A white picture (rasterised text) lends its alpha to the colour.
    virtual void drawMask(const Texture& mask, const Rect& screen, Color color) = 0;
    // Drawing stays inside this canvas rectangle until the next call.
    void clipToCanvas(const Rect& canvas);
    void clearClip() { setClip(nullptr); }

protected:
    // The frame's world sprites, then its interface, into a frame of this many pixels already cleared.
    void paintFrame(Engine& engine, int width, int height);
    virtual void setClip(const SDL_Rect* clip) = 0;

private:
    void paintWorld(Vec2 screenSize);
    void paintInterface();

    DrawList drawList_;
};

} // namespace amorelle
