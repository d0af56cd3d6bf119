// Reports a game that can no longer move as lost, so the player is never left before a still map.
#pragma once

#include "engine/Component.h"

namespace skerry {

// The shop comes back only when a fight starts or a chest opens. A placement that reaches nothing, a
// purse too small for the pieces or a map with no room for them leaves the game with no way on and no
// way to lose; this watch reports such a game lost to the game controller (GameManager::Lose), with the
// reason for the defeat panel.
class DeadEndWatch : public engine::Component {
public:
    // How long a game must have had no move before it is lost: longer than the longest wait for the
    // game to move by itself after a drop (the island acts 2.5 s after it and a fight starts 2 s after
    // that; a chest's draw comes 1.5 s after it opens; a fight's last coin lands 0.6 s after its end).
    static constexpr float k_Seconds = 6.0f;

    // The reasons, as the defeat panel says them. With the shop away after a drop: no place of any
    // piece the purse could pay for would have reached a hidden island; the piece reached none, though
    // another place would have; the islands it reached held nothing to fight or open. With the shop
    // open: neither piece fits anywhere; a piece fits, but the purse pays for none that does.
    static constexpr const char* k_NoIslandInReach = "No island in reach";
    static constexpr const char* k_NoIslandReached = "No island reached";
    static constexpr const char* k_EmptyIslands = "Empty islands found";
    static constexpr const char* k_NoRoom = "No room for a piece";
    static constexpr const char* k_NotEnoughCoins = "Not enough coins";

    // Why the game has no move left, as the defeat panel says it, or null while a move is left (or the
    // game is not exploring). Looks at the shop, the purse and the map, and at what this watch saw of
    // them the last frame the shop was open.
    const char* Reason() const;

protected:
    void OnFrame() override;

private:
    // Seen each frame the shop is open, for the reason once a drop has sent it away: whether some
    // piece the purse could pay for fitted where its drop would reveal a hidden island, and how many
    // hidden tiles the map had.
    bool _islandInReach = true;
    int _hiddenTiles = -1;
    float _stillFor = 0;
};

}  // namespace skerry
