// A fight set up directly on the real game scene: all land, chosen troops at chosen points, Combat.
#pragma once

#include <memory>
#include <vector>

#include "engine/Engine.h"
#include "game/Agent.h"
#include "support/EngineFixture.h"

namespace skerry_test {

// Starts the real game on the first map, waits for Explore, makes every tile walkable land and rebuilds
// the mesh. Troops added with Add are listed at once; the two starting troops are taken away when the
// first troop is added (add a player troop first, or the empty squad ends the game), so only the chosen
// ones fight. The boss stands unlisted on the mesh at (0, 0, 2.5), an obstacle to walk around.
class FightHarness {
public:
    explicit FightHarness(uint64_t seed = 5);
    ~FightHarness();

    engine::Engine& E() { return *_engine; }
    // A listed troop of `type` standing at `pos` with its navigation agent on.
    skerry::Agent* Add(skerry::AgentType type, bool isPlayer, engine::Vec3 pos);
    // Makes `troop` (switched off) the next object the troop pool hands out.
    void HandOutNext(skerry::Agent* troop);
    // Waits out the troops' scale-in, then sets the state to Combat.
    void StartFight();
    void Step(int frames = 1);
    void StepSeconds(double seconds);
    int CountEvents(const std::string& kind) const;

private:
    TempDir _dir;
    std::unique_ptr<engine::Engine> _engine;
    bool _startersGone = false;
};

}  // namespace skerry_test
