#pragma once

#include "platform/Graphic.h"
#include "platform/Sprite.h"

#include <memory>

namespace amorelle {

// An interface picture stretched over its rectangle, tinted by its colour; with no sprite it fills the
// rectangle with the colour (veils, bars).
class Image : public Graphic {
public:
    std::shared_ptr<Sprite> sprite;
    // Fits the sprite inside the rectangle without stretching it, centred.
    bool preserveAspect = false;

    void draw(FramePainter& painter, const UiElement& element) override;
};

} // namespace amorelle
