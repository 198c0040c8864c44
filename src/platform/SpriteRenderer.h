#pragma once

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Sprite.h"

#include <memory>

namespace amorelle {

// A sprite in the world, placed by its object's transform at the sprite's pivot. Higher sorting orders
// draw later, over lower ones.
class SpriteRenderer : public Component {
public:
    std::shared_ptr<Sprite> sprite;
    Color color;
    int sortingOrder = 0;

    // Its corners in world units: the sprite's size times the object's scale, around the pivot.
    Rect worldBounds() const;
};

} // namespace amorelle
