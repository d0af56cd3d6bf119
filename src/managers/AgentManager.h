// The troop manager: creates, lists and drives every troop, and watches for the end of a fight or game.
#pragma once

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"

namespace skerry {

// The troops themselves arrive with the troop work; for now the manager only takes its place in the
// game scene so the game start can call it.
class AgentManager : public engine::Component {
public:
    static engine::Ref<AgentManager> s_Instance;

    // Sets up the troop lists and places the boss; called by the game start.
    void Init() {}
    // Starts unloading the starting troops at `spawnPos` (the docked ship calls it).
    void SpawnFromShip(engine::Vec3 /*spawnPos*/) {}

protected:
    void OnCreate() override { s_Instance = this; }
};

}  // namespace skerry
