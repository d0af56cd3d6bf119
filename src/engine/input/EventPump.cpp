// The SDL event pump.
#include "engine/input/EventPump.h"

#include <SDL.h>

#include "engine/input/SdlPointer.h"
#include "engine/render/Window.h"

namespace engine {

// Drains SDL's event queue into the window and then the input, carrying on past a close request so
// that the events behind it still arrive.
bool PumpEvents(Window& window, Input* input) {
    bool open = true;
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        if (!window.HandleEvent(ev)) open = false;
        if (input) FeedSdlEvent(*input, ev);
    }
    return open;
}

bool WaitEvents(Window& window, Input* input, int timeoutMs) {
    bool open = true;
    SDL_Event ev;
    if (SDL_WaitEventTimeout(&ev, timeoutMs)) {
        if (!window.HandleEvent(ev)) open = false;
        if (input) FeedSdlEvent(*input, ev);
    }
    // PumpEvents stands first so that && cannot skip it after a close.
    return PumpEvents(window, input) && open;
}

}  // namespace engine
