/*
 * Shapes progress with closed formulas that run from 0 to 1 and do not clamp t.
 */
#include "platform/Ease.h"

#include <cmath>
#include <numbers>

namespace amorelle {

float applyEase(Ease ease, float t) {
    constexpr float pi = std::numbers::pi_v<float>;
    switch (ease) {
    case Ease::Linear:
        return t;
    case Ease::OutQuad:
        // Fast at first: t = 0.5 gives 1 - 0.25 = 0.75.
        return 1 - (1 - t) * (1 - t);
    case Ease::OutSine:
        return std::sin(t * pi / 2);
    case Ease::InOutSine:
        return -(std::cos(pi * t) - 1) / 2;
    }
    return t;
}

} // namespace amorelle
