// Turns SDL's mouse and touch events into the pointer's presses, moves and releases, and keys into keys.
#pragma once

#include <cstdint>

union SDL_Event;

namespace engine {

class Input;

// Expects the events of a window whose renderer has a logical size (see Window): SDL then reports the
// mouse in logical pixels and fingers normalised over the logical view. Mouse events that SDL makes up
// from touches are dropped, so a tap counts once; only the first finger down is followed.
// Key presses (not their repeats) go to `input` as keys, with Shift and Alt if held. The window losing
// focus, or being minimised or hidden, cancels a press and, once it has had focus since it was last
// shown, counts as the window left behind (see Input::WindowLeftThisFrame). Returns true when the event
// reached `input`.
bool FeedSdlEvent(Input& input, const SDL_Event& event);

}  // namespace engine
