// The SDL event pump: every waiting event goes to the window and to the input.
#pragma once

namespace engine {

class Input;
class Window;

// Takes every waiting SDL event: each goes to `window` (see Window::HandleEvent) and its pointer
// presses, moves and releases (mouse or touch) and keys to `input` (may be null), to be handled in the
// next frame (see FeedSdlEvent). False once the user has asked to close the window.
bool PumpEvents(Window& window, Input* input);
// Sleeps until an event comes or `timeoutMs` has passed, then takes the waiting events as PumpEvents
// does: the loop of a window nobody can see.
bool WaitEvents(Window& window, Input* input, int timeoutMs);

}  // namespace engine
