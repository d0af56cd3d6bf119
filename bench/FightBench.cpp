// Benchmark: one frame of a fight on the first map (troop updates, crowd, late pass) by the number of
// troops, half a side; 60 is thirty against thirty.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/NavMeshSurface.h"
#include "engine/render/OffscreenTarget.h"
#include "engine/render/Renderer.h"
#include "engine/ui/InterfacePass.h"
#include "game/GameScenes.h"
#include "managers/AgentManager.h"
#include "managers/GameManager.h"

namespace {

using namespace skerry;

// Rows of 11 and 10 troops in turn, half a column apart, so no two troops touch at the start.
constexpr int k_WideRow = 11;
constexpr float k_Column = 0.5f;
constexpr float k_Row = 0.22f;
// The front rows of the two sides, 3.1 apart across the middle of the map (the boss stands at z 2.5).
constexpr float k_PlayerFront = -0.2f;
constexpr float k_EnemyFront = 2.9f;

// Where the i-th troop of a side stands: front rows first, each row from its middle outwards.
engine::Vec3 Place(int i, bool isPlayer) {
    int row = 0;
    for (;;) {
        const int width = row % 2 == 0 ? k_WideRow : k_WideRow - 1;
        if (i < width) {
            const int fromMiddle = (i + 1) / 2 * (i % 2 == 0 ? 1 : -1);
            const float x = static_cast<float>(fromMiddle) * k_Column + (row % 2 == 0 ? 0.0f : 0.25f);
            const float z = isPlayer ? k_PlayerFront - k_Row * static_cast<float>(row)
                                     : k_EnemyFront + k_Row * static_cast<float>(row);
            return {x, 0, z};
        }
        i -= width;
        ++row;
    }
}

// The real game scene, every tile land, `troops` troops split evenly between the sides facing each
// other (the two starting troops taken away), the fight under way.
std::unique_ptr<engine::Engine> StartFight(int troops) {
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
    std::vector<Agent*> starters;
    for (auto& r : m.AgentsPlayer) starters.push_back(r.Get());
    const AgentType sides[2][2] = {{AgentType::PlayerMelee1, AgentType::PlayerRange1},
                                   {AgentType::EnemyMelee1, AgentType::EnemyRange1}};
    for (int side = 0; side < 2; ++side)
        for (int i = 0; i < troops / 2; ++i)
            m.Spawn(*AgentData::Find(sides[side][i % 2]), side == 0, Place(i, side == 0), true, true, false);
    for (Agent* s : starters) s->Remove();
    for (int i = 0; i < 10; ++i) e->Frame();  // past the scale-in, and the starters delisted
    // Straight into the fight: a benchmark times frames, not the report of how the state came about.
    GameManager::s_GameState = GameState::Combat;
    return e;
}

int OnMesh(const AgentManager& m) {
    int n = 0;
    for (const auto& r : m.Agents)
        if (const Agent* a = r.Get(); a && a->_agent && a->_agent->IsOnNavMesh()) ++n;
    return n;
}

// One timed frame, apart from the frames that set a fight up, so a profiler can single it out
// (valgrind --tool=callgrind --toggle-collect='*::FightFrame(*').
[[gnu::noinline]] void FightFrame(engine::Engine& e) {
    e.Frame();
}

void BM_FightFrame(benchmark::State& state) {
    const int troops = static_cast<int>(state.range(0));
    std::unique_ptr<engine::Engine> e;
    int frames = 0;
    int players = 0, enemies = 0, onMesh = 0;
    for (auto _ : state) {
        // A fresh fight every 150 frames (5 s), before the sides have thinned out much.
        if (!e || frames == 150) {
            state.PauseTiming();
            e.reset();
            e = StartFight(troops);
            AgentManager& m = *AgentManager::s_Instance;
            players = static_cast<int>(m.AgentsPlayer.size());
            enemies = static_cast<int>(m.AgentsOpp.size());
            onMesh = OnMesh(m);
            frames = 0;
            state.ResumeTiming();
        }
        FightFrame(*e);
        ++frames;
    }
    // What the fights started with: the sides as listed, and how many troops stood on the mesh.
    state.counters["players"] = players;
    state.counters["enemies"] = enemies;
    state.counters["onMesh"] = onMesh;
}
BENCHMARK(BM_FightFrame)
    ->Arg(10)
    ->Arg(30)
    ->Arg(60)
    ->Arg(120)
    ->Arg(256)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(1500);

// A fight's frame as a window draws it: the frame, then SDL's software renderer drawing the world and
// the interface into a surface of its own (540 × 960 as the window, 1080 × 1920 as a fullscreen
// portrait display), changed places only as a window does (troops walking, striking, flashing and
// falling in smoke). `drawn` counts the commands drawn a frame, `skipped` the pixels left out a frame
// under covering pictures.
void BM_FightFrameDrawn(benchmark::State& state) {
    const int troops = static_cast<int>(state.range(0));
    const int width = static_cast<int>(state.range(1));
    std::unique_ptr<engine::Engine> e;
    std::unique_ptr<engine::OffscreenTarget> target;
    std::unique_ptr<engine::Renderer> renderer;
    int frames = 0;
    long drawn = 0;
    long skipped = 0;
    for (auto _ : state) {
        if (!e || frames == 150) {
            state.PauseTiming();
            renderer.reset();
            e.reset();
            e = StartFight(troops);
            std::string error;
            target = engine::OffscreenTarget::Create(width, width * 16 / 9, error);
            if (!target) {
                state.SkipWithError(error.c_str());
                return;
            }
            renderer = std::make_unique<engine::Renderer>(
                *e, target->Sdl(), std::vector<engine::DrawPass>{engine::InterfaceDrawPass(*e)});
            renderer->SetPartialRedraw(true);
            renderer->SetDrawEveryFrame(true);
            FightFrame(*e);  // the first picture is drawn whole
            frames = 0;
            state.ResumeTiming();
        }
        FightFrame(*e);
        drawn += renderer->CommandsDrawn();
        skipped += renderer->PixelsSkipped();
        ++frames;
    }
    state.counters["drawn"] =
        benchmark::Counter(static_cast<double>(drawn), benchmark::Counter::kAvgIterations);
    state.counters["skipped"] =
        benchmark::Counter(static_cast<double>(skipped), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FightFrameDrawn)
    ->ArgNames({"troops", "width"})
    ->Args({20, 540})
    ->Args({60, 540})
    ->Args({20, 1080})
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(600);

}  // namespace
