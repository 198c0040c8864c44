#pragma once

#include <SDL.h>

namespace amorelle::testing {

// A key pressed, as SDL reports it; repeat when the key was held down.
inline SDL_Event keyDown(SDL_Keycode key, bool repeat = false) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = key;
    event.key.repeat = repeat ? 1 : 0;
    return event;
}

} // namespace amorelle::testing
