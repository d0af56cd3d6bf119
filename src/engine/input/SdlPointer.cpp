// SDL pointer events to Input.
#include "engine/input/SdlPointer.h"

#include <SDL.h>

#include "engine/input/Input.h"
#include "engine/render/Screen.h"

namespace engine {

namespace {
constexpr SDL_FingerID k_NoFinger = -1;
SDL_FingerID s_finger = k_NoFinger;
bool s_hadFocus = false;

Vec2 FingerPosition(const SDL_TouchFingerEvent& f) {
    return {f.x * static_cast<float>(Screen::Width()), f.y * static_cast<float>(Screen::Height())};
}
}  // namespace

bool FeedSdlEvent(Input& input, const SDL_Event& ev) {
    switch (ev.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT) return false;
            input.Queue(ev.type == SDL_MOUSEBUTTONDOWN ? Input::Phase::Down : Input::Phase::Up,
                        {static_cast<float>(ev.button.x), static_cast<float>(ev.button.y)});
            return true;
        case SDL_MOUSEMOTION:
            if (ev.motion.which == SDL_TOUCH_MOUSEID) return false;
            input.Queue(Input::Phase::Move,
                        {static_cast<float>(ev.motion.x), static_cast<float>(ev.motion.y)});
            return true;
        case SDL_FINGERDOWN:
            if (ev.tfinger.touchId == SDL_MOUSE_TOUCHID || s_finger != k_NoFinger) return false;
            s_finger = ev.tfinger.fingerId;
            input.Queue(Input::Phase::Down, FingerPosition(ev.tfinger), true);
            return true;
        case SDL_FINGERMOTION:
            if (ev.tfinger.touchId == SDL_MOUSE_TOUCHID || ev.tfinger.fingerId != s_finger) return false;
            input.Queue(Input::Phase::Move, FingerPosition(ev.tfinger), true);
            return true;
        case SDL_FINGERUP:
            if (ev.tfinger.touchId == SDL_MOUSE_TOUCHID || ev.tfinger.fingerId != s_finger) return false;
            s_finger = k_NoFinger;
            input.Queue(Input::Phase::Up, FingerPosition(ev.tfinger), true);
            return true;
        case SDL_KEYDOWN:
            // A held key repeats; only the press counts.
            if (ev.key.repeat) return false;
            input.QueueKey(static_cast<Input::Key>(ev.key.keysym.sym),
                           ((ev.key.keysym.mod & KMOD_SHIFT) ? Input::Shift : Input::NoModifiers) |
                               ((ev.key.keysym.mod & KMOD_ALT) ? Input::Alt : Input::NoModifiers));
            return true;
        case SDL_WINDOWEVENT:
            // A window being set up is shown, hidden and shown again before it first gets focus; only a
            // window the player has had can be left.
#ifdef __EMSCRIPTEN__
            // A page is made in view, with no window manager's dance: a page in view is the player's.
            if (ev.window.event == SDL_WINDOWEVENT_SHOWN) s_hadFocus = true;
#else
            if (ev.window.event == SDL_WINDOWEVENT_SHOWN) s_hadFocus = false;
#endif
            if (ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) s_hadFocus = true;
            if (ev.window.event != SDL_WINDOWEVENT_FOCUS_LOST &&
                ev.window.event != SDL_WINDOWEVENT_MINIMIZED && ev.window.event != SDL_WINDOWEVENT_HIDDEN)
                return false;
            // A press in progress ends with no click; if the player has gone elsewhere, the game pauses.
            s_finger = k_NoFinger;
            input.QueueCancel();
            if (s_hadFocus) input.QueueWindowLeft();
            return true;
        default:
            return false;
    }
}

}  // namespace engine
