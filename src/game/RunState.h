// The one reset of the game's run-wide statics.
#pragma once

namespace skerry {

// Puts every run-wide static of the game back to the value it has when the program starts: no manager
// published, state Init, no player, map count 0 and no map chosen over the run, no panel open, not paused,
// empty sprite and icon caches, the helpers' generator at its default seed. A new run calls it before its
// engine builds anything (RegisterGame does); tests call it between games. Never call it while a game is
// running: the live managers would lose their handles.
void ResetRunState();

}  // namespace skerry
