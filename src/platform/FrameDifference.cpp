/*
 * Walks the area two surfaces share once, gathering a sum of channel differences and a count of
 * far pixels, then averages both.
 */
#include "platform/FrameDifference.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>

namespace amorelle {

FrameDifference compareFrames(const SDL_Surface* a, const SDL_Surface* b) {
    double sum = 0;
    long far = 0;
    const int width = std::min(a->w, b->w), height = std::min(a->h, b->h);
    for (int y = 0; y < height; ++y) {
        const auto* rowA =
            reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(a->pixels) + y * a->pitch);
        const auto* rowB =
            reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(b->pixels) + y * b->pitch);
        for (int x = 0; x < width; ++x) {
            int worst = 0;
            // Shifts 0, 8 and 16 cover blue, green and red; alpha is left out, hence the division
            // by 3 at the end.
            for (int shift = 0; shift < 24; shift += 8) {
                const int d = std::abs(static_cast<int>((rowA[x] >> shift) & 0xFF) -
                                       static_cast<int>((rowB[x] >> shift) & 0xFF));
                sum += d;
                worst = std::max(worst, d);
            }
            // Differences of 30, 0 and 0 make a pixel far; 24, 24 and 24 do not, though they add
            // more to the sum.
            if (worst > 24) ++far;
        }
    }
    const double pixels = static_cast<double>(width) * height;
    if (pixels <= 0) return {};
    return {sum / (pixels * 3), static_cast<double>(far) / pixels};
}

} // namespace amorelle
