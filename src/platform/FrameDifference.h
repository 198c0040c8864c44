#pragma once

struct SDL_Surface;

namespace amorelle {

// How far two drawings of the same frame (software and GPU) are apart, pixel by pixel.
struct FrameDifference {
    // Mean of every channel's difference, in steps of 255.
    double mean = 0;
    // Pixels where some channel differs by more than a few steps: an edge a pixel off, or something
    // missing or misplaced.
    double farShare = 0;
};

// Both surfaces ARGB8888 of the same size.
FrameDifference compareFrames(const SDL_Surface* a, const SDL_Surface* b);

} // namespace amorelle
