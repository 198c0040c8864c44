#pragma once

#include "content/PictureSizes.h"
#include "platform/Sprite.h"

namespace amorelle::stageGeometry {

// The story and the appearance editor show the heroine on one stage: the camera shows 10 world units
// of height, and a background fills the view's height.
inline constexpr float viewHalfHeight = 5;
inline constexpr float backgroundScale =
    2 * viewHalfHeight / (pictureSize::backgroundHeight / Sprite::defaultPixelsPerUnit);

// The scale at which a person picture of pictureSize::personHeight pixels stands this many units tall.
constexpr float figureScaleFor(float unitsTall) {
    return unitsTall / (pictureSize::personHeight / Sprite::defaultPixelsPerUnit);
}

} // namespace amorelle::stageGeometry
