#pragma once

namespace amorelle {

enum class Ease { Linear, OutQuad, OutSine, InOutSine };

// Maps a tween's progress (0 to 1) to the fraction of the way its value has gone.
float applyEase(Ease ease, float progress);

} // namespace amorelle
