// Speed of navigation: rebuilding the map's mesh and stepping a crowd of troops for one frame.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/nav/NavCrowd.h"
#include "engine/nav/NavMesh.h"

namespace {

using engine::NavAgentId;
using engine::NavAgentParams;
using engine::NavCrowd;
using engine::NavMesh;
using engine::Vec2i;
using engine::Vec3;

constexpr int k_Columns = 6;
constexpr int k_Rows = 9;
constexpr float k_Dt = 1.0f / 30.0f;
const engine::NavMeshSettings k_MapLattice{{-2.5f, 0, -2.8f}, 64};

std::vector<Vec3> MapSquares(const NavMesh& mesh, int skipFrom = k_Columns * k_Rows) {
    std::vector<Vec3> squares;
    for (int y = 0; y < k_Rows; ++y) {
        for (int x = 0; x < k_Columns; ++x) {
            if (y * k_Columns + x < skipFrom) squares.push_back(mesh.CellCentre({x, y}));
        }
    }
    return squares;
}

// Spreads destinations over the map so that agents cross each other's paths.
Vec3 Destination(const NavMesh& mesh, int agent, int round) {
    return mesh.CellCentre({(agent * 7 + round * 5) % k_Columns, (agent * 5 + round * 3) % k_Rows});
}

// A crowd set up the way the game sets its navigation up.
struct Battlefield {
    NavMesh Mesh{k_MapLattice};
    NavCrowd Crowd{Mesh};
    std::vector<NavAgentId> Agents;
    std::vector<int> Rounds;

    explicit Battlefield(int agents) {
        Mesh.Rebuild(MapSquares(Mesh));
        Crowd.SetPathIterationsPerFrame(500);
        Crowd.SetAvoidancePredictionTime(5.0f);
        NavAgentParams params;
        params.StoppingDistance = 0.1f;
        for (int i = 0; i < agents; ++i) {
            const Vec3 start = Mesh.CellCentre({i % k_Columns, i / k_Columns % k_Rows}) +
                               Vec3(0.25f * (i / (k_Columns * k_Rows)), 0, 0);
            Agents.push_back(Crowd.AddAgent(start, params));
            Rounds.push_back(0);
            Crowd.SetDestination(Agents.back(), Destination(Mesh, i, 0));
        }
        // Let them get going and spread out before measuring.
        for (int frame = 0; frame < 60; ++frame) Step();
    }
    void Retarget() {
        for (std::size_t i = 0; i < Agents.size(); ++i) {
            if (Crowd.RemainingDistance(Agents[i]) <= 0.1f && !Crowd.IsPathPending(Agents[i])) {
                Crowd.SetDestination(Agents[i], Destination(Mesh, static_cast<int>(i), ++Rounds[i]));
            }
        }
    }
    void Step() {
        Retarget();
        Crowd.Update(k_Dt);
    }
};

// The whole map made walkable from nothing.
void BM_BuildWholeMap(benchmark::State& state) {
    NavMesh mesh(k_MapLattice);
    const std::vector<Vec3> squares = MapSquares(mesh);
    for (auto _ : state) {
        state.PauseTiming();
        mesh.Rebuild({});
        state.ResumeTiming();
        mesh.Rebuild(squares);
    }
    state.counters["squares"] = static_cast<double>(mesh.SquareCount());
}
BENCHMARK(BM_BuildWholeMap)->Unit(benchmark::kMicrosecond);

// A three-square piece lands on the map while a crowd walks (every agent is re-aimed).
void BM_RebuildPieceLandsUnderCrowd(benchmark::State& state) {
    Battlefield field(static_cast<int>(state.range(0)));
    const std::vector<Vec3> before = MapSquares(field.Mesh, k_Columns * k_Rows - 3);
    const std::vector<Vec3> after = MapSquares(field.Mesh);
    for (auto _ : state) {
        state.PauseTiming();
        field.Mesh.Rebuild(before);
        field.Crowd.Update(k_Dt);
        state.ResumeTiming();
        field.Mesh.Rebuild(after);
    }
}
BENCHMARK(BM_RebuildPieceLandsUnderCrowd)->Arg(0)->Arg(30)->Unit(benchmark::kMicrosecond);

// The same squares again: every tile of a piece asks for its own rebuild.
void BM_RebuildUnchanged(benchmark::State& state) {
    NavMesh mesh(k_MapLattice);
    const std::vector<Vec3> squares = MapSquares(mesh);
    mesh.Rebuild(squares);
    for (auto _ : state) mesh.Rebuild(squares);
}
BENCHMARK(BM_RebuildUnchanged)->Unit(benchmark::kMicrosecond);

// One frame of a crowd walking to destinations; new destinations are handed out between frames.
void BM_CrowdUpdate(benchmark::State& state) {
    Battlefield field(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        field.Retarget();
        state.ResumeTiming();
        field.Crowd.Update(k_Dt);
    }
}
BENCHMARK(BM_CrowdUpdate)->Arg(30)->Arg(60)->Unit(benchmark::kMicrosecond);

// One frame of a fight: every agent re-aims at another, moving agent, then the crowd steps. Every
// second each agent picks a new one to chase, so the crowd does not settle into pairs.
void BM_CrowdChaseFrame(benchmark::State& state) {
    Battlefield field(static_cast<int>(state.range(0)));
    const std::size_t count = field.Agents.size();
    std::size_t frame = 0;
    for (auto _ : state) {
        const std::size_t shift = count / 2 + frame / 30 % (count / 2);
        for (std::size_t i = 0; i < count; ++i) {
            const NavAgentId target = field.Agents[(i + shift) % count];
            field.Crowd.SetDestination(field.Agents[i], field.Crowd.Position(target));
        }
        field.Crowd.Update(k_Dt);
        ++frame;
    }
}
BENCHMARK(BM_CrowdChaseFrame)->Arg(30)->Arg(60)->Unit(benchmark::kMicrosecond);

}  // namespace
