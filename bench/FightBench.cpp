// Benchmark: one frame of a 30 against 30 fight on the first map (troop updates, crowd, late pass).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "engine/Engine.h"
#include "game/GameScenes.h"
#include "managers/AgentManager.h"
#include "managers/GameManager.h"

namespace {

using namespace skerry;

// The real game scene, every tile land, 30 troops a side facing each other, the fight under way.
std::unique_ptr<engine::Engine> StartFight() {
    setenv("ALSOFT_DRIVERS", "null", 0);
    engine::Engine::Options o;
    o.AssetsRoot = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "assets";
    o.SettingsDirectory = std::filesystem::temp_directory_path() / "skerry-bench-settings";
    o.Seed = 9;
    auto e = std::make_unique<engine::Engine>(o);
    GameManager::s_GameState = GameState::Init;
    RegisterGame(*e);
    e->LoadScene(k_FirstScene);
    for (int i = 0; i < 200 && GameManager::s_GameState != GameState::Explore; ++i) e->Frame();
    Map* map = GameManager::s_Instance->Map.Get();
    for (int y = 0; y < Map::k_mapSizeY; ++y)
        for (int x = 0; x < Map::k_mapSizeX; ++x)
            map->TileAt({x, y})->Setup(x, y, TileType::land, TileContents::empty);
    map->NavSurface->BuildNavMesh();
    AgentManager& m = *AgentManager::s_Instance;
    const AgentType sides[2][2] = {{AgentType::PlayerMelee1, AgentType::PlayerRange1},
                                   {AgentType::EnemyMelee1, AgentType::EnemyRange1}};
    for (int side = 0; side < 2; ++side)
        for (int i = 0; i < 30; ++i) {
            float x = -2.5f + static_cast<float>(i % 6);
            float z = (side == 0 ? -2.8f : 3.2f) + static_cast<float>(i / 6) * 0.4f;
            m.Spawn(*AgentData::Find(sides[side][i % 2]), side == 0, {x, 0, z}, true, true, false);
        }
    for (int i = 0; i < 10; ++i) e->Frame();  // past the scale-in
    GameManager::SetGameState(GameState::Combat);
    return e;
}

void BM_FightFrameThirtyAgainstThirty(benchmark::State& state) {
    std::unique_ptr<engine::Engine> e;
    int frames = 0;
    for (auto _ : state) {
        // A fresh fight every 150 frames (5 s), before the sides have thinned out much.
        if (!e || frames == 150) {
            state.PauseTiming();
            e.reset();
            e = StartFight();
            frames = 0;
            state.ResumeTiming();
        }
        e->Frame();
        ++frames;
    }
    state.counters["listed"] = static_cast<double>(AgentManager::s_Instance->Agents.size());
}
BENCHMARK(BM_FightFrameThirtyAgainstThirty)->Unit(benchmark::kMicrosecond)->Iterations(1500);

}  // namespace
