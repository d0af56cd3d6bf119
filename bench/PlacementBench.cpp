// Benchmark: what a piece drop costs on the first map (landing frame, mesh rebuild frame, reveal flood),
// and the per-frame question whether a piece can still reach an island.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "game/GameScenes.h"
#include "game/Map.h"
#include "game/Piece.h"
#include "game/PieceTemplate.h"
#include "managers/AgentManager.h"
#include "managers/GameManager.h"

namespace {

using namespace skerry;

constexpr int k_Troops = 30;
constexpr int k_LandRows = 4;  // rows 0..3 are made land for the troops to walk on

// The real game scene on the first map, once the ship has docked and the shop is open.
std::unique_ptr<engine::Engine> StartExplore() {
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
    return e;
}

Map& TheMap() {
    return *GameManager::s_Instance->Map.Get();
}

engine::Vec3 TileCentre(int x, int y) {
    return TheMap().TileAt({x, y})->Object().Position();
}

// Explore with a band of land along the bottom and 30 troops walking across it to scattered tiles.
std::unique_ptr<engine::Engine> StartWithTroops() {
    auto e = StartExplore();
    Map& map = TheMap();
    for (int y = 0; y < k_LandRows; ++y)
        for (int x = 0; x < Map::k_mapSizeX; ++x)
            map.TileAt({x, y})->Setup(x, y, TileType::land, TileContents::empty);
    map.NavSurface->BuildNavMesh();
    AgentManager& m = *AgentManager::s_Instance;
    const AgentData& melee = *AgentData::Find(AgentType::PlayerMelee1);
    for (int i = 0; i < k_Troops; ++i) {
        Agent* a = m.Spawn(melee, true, TileCentre(i % Map::k_mapSizeX, i / Map::k_mapSizeX % k_LandRows),
                           true, true, false);
        // Each to a tile of the band far from where it starts, so their paths cross.
        if (a)
            a->SetDestination(TileCentre((i * 5 + 3) % Map::k_mapSizeX, (i * 3 + 2) % k_LandRows), false,
                              true);
    }
    for (int i = 0; i < 10; ++i) e->Frame();  // past the scale-in, and well under way
    return e;
}

// A fresh piece of `name` in a slot of its own, named by its first-frame hook.
Piece& MakePiece(engine::Engine& e, const std::string& name) {
    auto tmpl = e.GetAssets().Load<PieceTemplate>("Pieces/" + name);
    engine::SceneObject& slot = e.CreateObject("BenchSlot");
    slot.SetPosition({0, 0, -5.5f});
    Piece& piece = *e.Instantiate(*tmpl->Template, slot).GetComponent<Piece>();
    e.Frame();
    return piece;
}

// The first place, bottom row first, where the piece fits and reveals something; else the first fit.
std::optional<engine::Vec2i> PickPlacement(Map& map, const Piece& piece) {
    std::optional<engine::Vec2i> anyFit;
    for (int y = 0; y < Map::k_mapSizeY; ++y)
        for (int x = 0; x < Map::k_mapSizeX; ++x) {
            if (!map.CanAddPiece({x, y}, piece)) continue;
            if (map.GhostReveals() > 0) {
                map.ClearGhosts();
                return engine::Vec2i{x, y};
            }
            if (!anyFit) anyFit = engine::Vec2i{x, y};
        }
    map.ClearGhosts();
    return anyFit;
}

int RevealEvents(engine::Engine& e) {
    int n = 0;
    for (const auto& event : e.GetReport().Events())
        if (event.value("kind", "") == "reveal") ++n;
    return n;
}

// The L of the centre, the cell below it and the corner right of that one.
const char* const k_LPiece = "CornerDownRight";

// A scene with walking troops and an L piece in hand over a spot where it fits.
struct Drop {
    std::unique_ptr<engine::Engine> E;
    Piece* Held = nullptr;
    engine::Vec2i At;

    bool Prepare() {
        E.reset();  // the previous engine goes first: only one is current at a time
        E = StartWithTroops();
        Held = &MakePiece(*E, k_LPiece);
        std::optional<engine::Vec2i> at = PickPlacement(TheMap(), *Held);
        if (!at || Held->Cells().size() != 3) return false;
        At = *at;
        return true;
    }
};

// The frame in which a three-cell L lands among 30 walking troops: the placement itself (three tiles
// set up and dropped, every troop re-aimed three times, the reveal) and the whole frame that follows.
void BM_ThreeCellPieceLandingFrame(benchmark::State& state) {
    Drop drop;
    int revealed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!drop.Prepare()) {
            state.SkipWithError("no place for the piece");
            break;
        }
        const int before = RevealEvents(*drop.E);
        state.ResumeTiming();
        bool placed = TheMap().AddPiece(drop.At, *drop.Held);
        drop.E->Frame();
        state.PauseTiming();
        if (!placed) {
            state.SkipWithError("the piece was refused");
            break;
        }
        revealed = RevealEvents(*drop.E) - before;
        state.ResumeTiming();
    }
    state.counters["troops"] = static_cast<double>(AgentManager::s_Instance->AgentsPlayer.size());
    state.counters["revealed"] = revealed;
}
BENCHMARK(BM_ThreeCellPieceLandingFrame)->Unit(benchmark::kMicrosecond)->Iterations(30);

// How many frames after the landing frame the tiles' delayed rebuilds run: the first frame whose end
// sees the new squares in the mesh.
int FramesUntilRebuild() {
    Drop drop;
    if (!drop.Prepare()) return -1;
    engine::NavMeshSurface& surface = *TheMap().NavSurface;
    const int squares = surface.SquareCount();
    TheMap().AddPiece(drop.At, *drop.Held);
    drop.E->Frame();
    for (int frame = 1; frame <= 30; ++frame) {
        drop.E->Frame();
        if (surface.SquareCount() != squares) return frame;
    }
    return -1;
}

// The later frame (0.3 s after the drop) in which each of the three new tiles rebuilds the mesh.
void BM_ThreeCellPieceNavRebuildFrame(benchmark::State& state) {
    const int rebuildFrame = FramesUntilRebuild();
    if (rebuildFrame < 1) {
        state.SkipWithError("the mesh was never rebuilt");
        return;
    }
    Drop drop;
    int squaresAdded = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!drop.Prepare()) {
            state.SkipWithError("no place for the piece");
            break;
        }
        engine::NavMeshSurface& surface = *TheMap().NavSurface;
        const int squares = surface.SquareCount();
        TheMap().AddPiece(drop.At, *drop.Held);
        drop.E->Frame();
        for (int frame = 1; frame < rebuildFrame; ++frame) drop.E->Frame();
        if (surface.SquareCount() != squares) {
            state.SkipWithError("the mesh was rebuilt early");
            break;
        }
        state.ResumeTiming();
        drop.E->Frame();
        state.PauseTiming();
        squaresAdded = surface.SquareCount() - squares;
        if (squaresAdded == 0) {
            state.SkipWithError("the rebuild did not run in the expected frame");
            break;
        }
        state.ResumeTiming();
    }
    state.counters["framesAfterLanding"] = rebuildFrame;
    state.counters["squaresAdded"] = squaresAdded;
}
BENCHMARK(BM_ThreeCellPieceNavRebuildFrame)->Unit(benchmark::kMicrosecond)->Iterations(30);

// One placement of a single cell beside the starting land after every sea tile but that one was
// hidden: the reveal floods the whole map. Only the placement call is timed.
void BM_RevealFlood(benchmark::State& state) {
    std::unique_ptr<engine::Engine> e;
    const engine::Vec2i target{1, 0};  // left of the starting land
    int revealed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        e.reset();
        e = StartExplore();
        Map& map = TheMap();
        for (int y = 0; y < Map::k_mapSizeY; ++y)
            for (int x = 0; x < Map::k_mapSizeX; ++x) {
                Tile* t = map.TileAt({x, y});
                if (t->Type == TileType::empty && !(x == target.X && y == target.Y))
                    t->Setup(x, y, TileType::hidden, TileContents::empty);
            }
        map.NavSurface->BuildNavMesh();
        Piece& single = MakePiece(*e, "Single");
        const int before = RevealEvents(*e);
        state.ResumeTiming();
        bool placed = map.AddPiece(target, single);
        state.PauseTiming();
        if (!placed) {
            state.SkipWithError("the single cell was refused");
            break;
        }
        revealed = RevealEvents(*e) - before;
        state.ResumeTiming();
    }
    state.counters["revealed"] = revealed;
}
BENCHMARK(BM_RevealFlood)->Unit(benchmark::kMicrosecond)->Iterations(30);

// What the dead-end watch asks every frame the shop is open: whether a piece could still reach an
// island, on the first map as it starts and after its sea near the start has no island left to reach
// (every place is then looked at). The ghost's own preview of one place is the inner step of this.
void BM_RevealsAnywhere(benchmark::State& state) {
    auto e = StartExplore();
    Map& map = TheMap();
    const bool reachable = state.range(0) != 0;
    if (!reachable)
        for (int y = 0; y < Map::k_mapSizeY; ++y)
            for (int x = 0; x < Map::k_mapSizeX; ++x)
                if (map.TileAt({x, y})->Type == TileType::hidden) map.TileAt({x, y})->Type = TileType::empty;
    Piece& corner = MakePiece(*e, "CornerUpRight");
    bool reveals = false;
    for (auto _ : state) {
        reveals = map.RevealsAnywhere(corner);
        benchmark::DoNotOptimize(reveals);
    }
    if (reveals != reachable) state.SkipWithError("the answer is not the one this map should give");
}
BENCHMARK(BM_RevealsAnywhere)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace
