// Ends a game that can no longer move as a defeat, so the player is never left before a still map.
#pragma once

#include "engine/Component.h"

namespace skerry {

// The shop comes back only when a fight starts or a chest opens. A placement that reaches nothing, a
// purse too small for both pieces or a map with no room for them leaves the game with no way on and no
// way to lose; this watch calls such a game lost, with the reason on the defeat panel.
class DeadEndWatch : public engine::Component {
public:
    // How long a game must have had no move before it is lost: longer than the longest wait for the
    // game to move by itself after a drop (the island acts 2.5 s after it and a fight starts 2 s after
    // that; a chest's draw comes 1.5 s after it opens; a fight's last coin lands 0.6 s after its end).
    static constexpr float k_Seconds = 6.0f;

    // Why the game has no move left, as the defeat panel says it, or null while a move is left (or the
    // game is not exploring). Looks at the shop, the purse and the map.
    static const char* Reason();

protected:
    void OnFrame() override;

private:
    float _stillFor = 0;
};

}  // namespace skerry
