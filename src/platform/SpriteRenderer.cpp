/*
 * Measures the unrotated box a sprite covers in the world from its object's position and scale.
 */
#include "platform/SpriteRenderer.h"

#include "platform/Transform.h"

#include <cmath>

namespace amorelle {

Rect SpriteRenderer::worldBounds() const {
    if (!sprite) return {};
    const Vec3 position = transform().position();
    const Vec3 scale = transform().lossyScale();
    // Mirrored objects have a negative scale; a size must stay positive.
    const Vec2 size = sprite->worldSize() * Vec2{std::abs(scale.x), std::abs(scale.y)};
    const Vec2 pivot = sprite->pivot();
    return {position.x - pivot.x * size.x, position.y - pivot.y * size.y, size.x, size.y};
}

} // namespace amorelle
