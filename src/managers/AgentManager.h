// The troop manager: creates, lists and drives every troop, and reports when a side has none left.
#pragma once

#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/Tasks.h"
#include "game/Agent.h"
#include "game/AgentData.h"
#include "game/GameContext.h"
#include "game/pools/PoolAgent.h"

namespace skerry {

class AgentManager : public engine::Component {
public:
    static constexpr Published<AgentManager, &GamePart::Troops> s_Instance{};

    // A troop waiting to be taken off the lists, with the listings it had when it left: a troop handed
    // out again by the pool before the late pass may have new ones by then, which must stay.
    struct Removal {
        engine::Ref<Agent> Troop;
        bool WasPlayer = false;
        bool WasInAgents = false;
        bool WasInSide = false;
    };

    engine::Ref<PoolAgent> Pool;
    std::vector<engine::Ref<Agent>> AgentsPlayer;
    std::vector<engine::Ref<Agent>> AgentsOpp;
    // Every listed troop of both sides, in update order.
    std::vector<engine::Ref<Agent>> Agents;
    std::vector<Removal> AgentsToRemove;
    engine::Ref<Agent> Boss;
    const std::vector<AgentType> _startAgents{AgentType::PlayerMelee1, AgentType::PlayerRange1};

    // The listed troops of a side still standing (alive and not dying): what a fight's counts show.
    int Standing(bool player) const;

    // Places the boss, idle and unlisted, at (0, 0, 2.5); called at every game start.
    void Init();
    // Puts the boss's agent on the navigation mesh; call once the map has built it after Init.
    void PlaceBossOnMesh();
    // A troop from the pool set up as `data` at `spawnPos`; listed (and announced) when `addToAgents`.
    // Null when the pool hands out nothing.
    Agent* Spawn(const AgentData& data, bool isPlayer, engine::Vec3 spawnPos, bool addToAgents,
                 bool enableAgent, bool fromShip);
    // Sends every listed player troop to `pos`; once the game is decided, only to the ship.
    void SetDestination(engine::Vec3 pos, bool movingToShip);
    // Unloads the starting troops at `spawnPos`, one every 0.3 s; they wait in a line behind the map's
    // start point, the first to land in front.
    void SpawnFromShip(engine::Vec3 spawnPos);
    // Boards a troop that has reached the ship: it shrinks away but stays listed.
    void EnterShip(Agent& a);
    // Puts the boss into play (listed among all troops and the enemies); once only.
    void ActivateBoss();
    void SpawnFromHole(const AgentData& data, bool isPlayer, engine::Vec3 spawnPos);
    // Queues a troop that died or left for the next late-frame pass. `wasPlayer` is its side then: a
    // troop handed out again by the pool before that pass may be on the other side by the time it runs.
    void QueueRemoval(Agent& troop, bool wasPlayer);

protected:
    void OnCreate() override;
    void OnFrame() override;
    // Takes the queued troops off the lists, then reports to the game controller what the lists show
    // (no player troop: Lose; no enemy: EnemiesGone). Idle while the game sets up (Init): removals wait.
    void OnLateFrame() override;

private:
    engine::Task SpawnFromShipCR(engine::Vec3 spawnPos);
};

}  // namespace skerry
