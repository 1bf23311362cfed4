// What the SDL end-to-end tests push into SDL's queue from their player thread, as the window system
// would deliver it: left clicks and the window's close button.
#pragma once

#include <SDL.h>

namespace tsumugi::test {

// A left press and release at a window point.
inline void PushClick(int x, int y) {
    for (const bool down : {true, false}) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = x;
        e.button.y = y;
        SDL_PushEvent(&e);
    }
}

inline void PushCloseRequest() {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
}

}  // namespace tsumugi::test
