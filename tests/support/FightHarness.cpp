// The fight harness.
#include "support/FightHarness.h"

#include <nlohmann/json.hpp>

#include "support/GameEngine.h"
#include "support/GameStateSeam.h"

#include "game/GameScenes.h"
#include "managers/AgentManager.h"
#include "managers/GameManager.h"
#include "util/Atlas.h"

#include <gtest/gtest.h>

namespace skerry_test {

using namespace skerry;

// Builds fights on a live game: the constructor lays the map out as land, Add spawns troops
// through the agent manager, StartFight forces Combat, and the steps run the engine by whole
// frames. The game's managers go with the engine, so agents handed out by Add must not be used
// after the harness is gone.
FightHarness::FightHarness(uint64_t seed) {
    _engine = MakeGameEngine(_dir.Path(), seed);
    // Stops at 200 frames, so a start that never reaches Explore cannot hang the test.
    for (int i = 0; i < 200 && GameManager::s_GameState != GameState::Explore; ++i) _engine->Frame();
    Map* map = GameManager::s_Instance->Map.Get();
    for (int y = 0; y < Map::k_mapSizeY; ++y)
        for (int x = 0; x < Map::k_mapSizeX; ++x) {
            Tile* t = map->TileAt({x, y});
            t->Setup(x, y, TileType::land, TileContents::empty);
            t->IslandRenderer->SetSprite(Atlas::GetSprite("Islands", "1x1_01"));
        }
    map->NavSurface->BuildNavMesh();
}

FightHarness::~FightHarness() {
    _engine.reset();
}

Agent* FightHarness::Add(AgentType type, bool isPlayer, engine::Vec3 pos) {
    AgentManager* m = AgentManager::s_Instance.Get();
    Agent* a = m->Spawn(*AgentData::Find(type), isPlayer, pos, true, true, false);
    if (!_startersGone) {
        _startersGone = true;
        // Gathered first, so the walk over AgentsPlayer has ended before Remove can change that
        // list.
        std::vector<Agent*> starters;
        for (auto& r : m->AgentsPlayer)
            if (r.Get() != a) starters.push_back(r.Get());
        for (Agent* s : starters) s->Remove();
    }
    return a;
}

void FightHarness::HandOutNext(Agent* troop) {
    AgentManager* m = AgentManager::s_Instance.Get();
    PoolAgent* pool = m->Pool.Get();
    auto firstFree = [pool]() -> Agent* {
        for (auto& r : pool->poolObjects)
            if (Agent* a = r.Get(); a && !a->Object().ActiveInHierarchy()) return a;
        return nullptr;
    };
    // Unlisted troops fill every free object ahead of `troop`, as if the pool had handed them out. Each
    // spawn takes one of the objects there are now, so past that many `troop` would never come next.
    const size_t most = pool->poolObjects.size();
    // One pass more than there are spawns: with 3 pool objects, passes 0 to 2 may spawn and pass 3
    // only checks what the last spawn left.
    for (size_t spawned = 0; spawned <= most; ++spawned) {
        Agent* next = firstFree();
        if (!next || next == troop) return;
        if (spawned < most)
            m->Spawn(*AgentData::Find(AgentType::PlayerMelee1), true, {2.4f, 0, -3}, false, false, false);
    }
    ADD_FAILURE() << "the troop pool did not come to the chosen troop in " << most << " spawns";
}

void FightHarness::StartFight() {
    StepSeconds(0.3);  // the scale-in of 0.25 s
    skerry_test::GameStateSeam::Set(GameState::Combat);
}

void FightHarness::Step(int frames) {
    for (int i = 0; i < frames; ++i) _engine->Frame();
}

void FightHarness::StepSeconds(double seconds) {
    // Rounds to the nearest frame at 30 a second: StartFight's 0.3 s gives 9.5, cut to 9 frames,
    // which covers the 7.5 of the scale-in.
    Step(static_cast<int>(seconds * 30 + 0.5));
}

int FightHarness::CountEvents(const std::string& kind) const {
    int n = 0;
    for (auto& e : _engine->GetReport().Events()) n += e["kind"] == kind;
    return n;
}

}  // namespace skerry_test
