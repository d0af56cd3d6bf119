// The SDL event pump.
#include "engine/input/EventPump.h"

#include <SDL.h>

#include "engine/input/SdlPointer.h"
#include "engine/render/Window.h"

namespace engine {

bool PumpEvents(Window& window, Input* input) {
    bool open = true;
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        if (!window.HandleEvent(ev)) open = false;
        if (input) FeedSdlEvent(*input, ev);
    }
    return open;
}

}  // namespace engine
