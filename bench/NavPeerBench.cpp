// The map's navigation mesh built our way (one quad per land square) against Recast's voxel pipeline
// over the same squares, from triangles to a Detour mesh ready for queries.
#include <benchmark/benchmark.h>

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <memory>
#include <vector>

#include "engine/nav/NavMesh.h"

namespace {

using engine::NavMesh;
using engine::Vec3;

// Times two ways of turning the same one-unit squares into a navigation mesh. Both benchmarks take
// their cell centres from the same lattice, either two rows or the whole map, so their times can
// be compared argument by argument. One hands the centres straight to Rebuild on a new NavMesh.
// The other turns each centre into two triangles before its timed loop, then times the full chain
// from voxels to an initialised dtNavMesh.
constexpr int k_Columns = 6;
constexpr int k_Rows = 9;
const engine::NavMeshSettings k_MapLattice{{-2.5f, 0, -2.8f}, 64};

// The land squares: the whole map, or its first `count` squares row by row.
std::vector<Vec3> Squares(const NavMesh& mesh, int count) {
    std::vector<Vec3> out;
    // Index 11 becomes column 5 of row 1, so a count of 12 is exactly two full rows; 54 is the
    // largest count that stays on the map.
    for (int i = 0; i < count; ++i) out.push_back(mesh.CellCentre({i % k_Columns, i / k_Columns}));
    return out;
}

// From nothing each time, as Recast's build below: a mesh given the squares it already has finds
// nothing changed and returns at once, which would time nothing.
void BM_OursRebuild(benchmark::State& state) {
    std::vector<Vec3> squares = Squares(NavMesh(k_MapLattice), static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // Building and destroying the mesh is timed along with the rebuild, just as the Recast
        // side pays for its own allocations and frees.
        NavMesh mesh(k_MapLattice);
        benchmark::DoNotOptimize(mesh.Rebuild(squares));
    }
    state.counters["squares"] = static_cast<double>(squares.size());
}
BENCHMARK(BM_OursRebuild)->Arg(12)->Arg(k_Columns* k_Rows)->Unit(benchmark::kMicrosecond);

// Detour meshes come from Detour's own allocator, so they must go back through dtFreeNavMesh, not
// delete.
struct DetourMeshFree {
    void operator()(dtNavMesh* m) const { dtFreeNavMesh(m); }
};

// Recast's usual single-mesh build: rasterise, filter, regions, contours, polygons, detail, Detour.
std::unique_ptr<dtNavMesh, DetourMeshFree> BuildWithRecast(rcContext& ctx, const std::vector<float>& verts,
                                                           const std::vector<int>& tris, float cellSize) {
    const int nverts = static_cast<int>(verts.size() / 3);
    const int ntris = static_cast<int>(tris.size() / 3);
    rcConfig cfg{};
    cfg.cs = cellSize;
    cfg.ch = 0.05f;
    cfg.walkableSlopeAngle = 45;
    // Height and climb are counted in voxels of 0.05: 4 is 0.2 units and 1 is 0.05, the same
    // values the Detour parameters below give in world units.
    cfg.walkableHeight = 4;
    cfg.walkableClimb = 1;
    cfg.walkableRadius = 0;  // the game's squares are walkable to their edges
    cfg.maxEdgeLen = 0;
    cfg.maxSimplificationError = 0.2f;
    cfg.minRegionArea = 0;
    // Counted in cells, so its reach depends on the cell size: 400 cells are four squares at 0.1
    // but a single square at 0.05.
    cfg.mergeRegionArea = 400;
    cfg.maxVertsPerPoly = 6;
    cfg.detailSampleDist = cellSize * 6;
    cfg.detailSampleMaxError = cfg.ch;
    rcCalcBounds(verts.data(), nverts, cfg.bmin, cfg.bmax);
    // Flat ground has a box of no height; one unit either way gives the voxel grid room above and
    // below it.
    cfg.bmin[1] -= 1;
    cfg.bmax[1] += 1;
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);

    rcHeightfield* solid = rcAllocHeightfield();
    rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch);
    std::vector<unsigned char> areas(static_cast<size_t>(ntris), RC_WALKABLE_AREA);
    rcRasterizeTriangles(&ctx, verts.data(), nverts, tris.data(), areas.data(), ntris, *solid,
                         cfg.walkableClimb);
    // The filters change which spans count as walkable, so they must run before the compact
    // heightfield is built from the walkable ones.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);
    rcCompactHeightfield* chf = rcAllocCompactHeightfield();
    rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf);
    rcFreeHeightField(solid);
    // The watershed split into regions reads this distance field, so it has to come first.
    rcBuildDistanceField(&ctx, *chf);
    rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea);
    rcContourSet* cset = rcAllocContourSet();
    rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset);
    rcPolyMesh* pmesh = rcAllocPolyMesh();
    rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh);
    rcPolyMeshDetail* dmesh = rcAllocPolyMeshDetail();
    rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh);
    // Kept until now because the detail mesh samples its heights from it.
    rcFreeCompactHeightfield(chf);
    rcFreeContourSet(cset);
    // Polygons come out with flags of 0, which Detour's default query filter rejects; any set bit
    // lets them through.
    for (int i = 0; i < pmesh->npolys; ++i) pmesh->flags[i] = 1;

    dtNavMeshCreateParams params{};
    params.verts = pmesh->verts;
    params.vertCount = pmesh->nverts;
    params.polys = pmesh->polys;
    params.polyAreas = pmesh->areas;
    params.polyFlags = pmesh->flags;
    params.polyCount = pmesh->npolys;
    params.nvp = pmesh->nvp;
    params.detailMeshes = dmesh->meshes;
    params.detailVerts = dmesh->verts;
    params.detailVertsCount = dmesh->nverts;
    params.detailTris = dmesh->tris;
    params.detailTriCount = dmesh->ntris;
    params.walkableHeight = 0.2f;
    params.walkableRadius = 0;
    params.walkableClimb = 0.05f;
    rcVcopy(params.bmin, pmesh->bmin);
    rcVcopy(params.bmax, pmesh->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    std::unique_ptr<dtNavMesh, DetourMeshFree> nav;
    // The data block gets its own copy of the polygons, so both Recast meshes can be freed below.
    // With no polygons the result stays null, which the caller checks.
    if (pmesh->npolys > 0 && dtCreateNavMeshData(&params, &data, &size)) {
        nav.reset(dtAllocNavMesh());
        // On success the mesh owns the block and frees it with itself; after a failed init it is
        // still ours to free.
        if (dtStatusFailed(nav->init(data, size, DT_TILE_FREE_DATA))) {
            dtFree(data);
            nav.reset();
        }
    }
    rcFreePolyMesh(pmesh);
    rcFreePolyMeshDetail(dmesh);
    return nav;
}

// cell size in hundredths of a square: 10 (the coarsest that keeps one-square corridors), 5
void BM_RecastVoxelBuild(benchmark::State& state) {
    NavMesh lattice(k_MapLattice);
    std::vector<Vec3> squares = Squares(lattice, static_cast<int>(state.range(0)));
    std::vector<float> verts;
    std::vector<int> tris;
    for (const Vec3& c : squares) {
        // Each square adds four vertices of its own, shared with no neighbour: the second has base
        // 4 and triangles 4, 6, 5 and 4, 7, 6.
        int base = static_cast<int>(verts.size() / 3);
        for (auto [dx, dz] : {std::pair{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}})
            verts.insert(verts.end(), {c.x + dx, c.y, c.z + dz});
        // Counter-clockwise seen from above (+y), as Recast takes walkable ground.
        tris.insert(tris.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
    }
    // False turns off Recast's logging and timers, which would otherwise add to the measured time.
    rcContext ctx(false);
    const float cellSize = static_cast<float>(state.range(1)) / 100.0f;
    int polys = 0;
    for (auto _ : state) {
        auto nav = BuildWithRecast(ctx, verts, tris, cellSize);
        if (!nav) {
            state.SkipWithError("Recast built no mesh");
            break;
        }
        const dtNavMesh& m = *nav;
        // A mesh initialised from a single data block has just one tile, at index 0.
        polys = m.getTile(0)->header->polyCount;
        benchmark::DoNotOptimize(polys);
    }
    state.counters["squares"] = static_cast<double>(squares.size());
    state.counters["polys"] = polys;
}
BENCHMARK(BM_RecastVoxelBuild)
    ->Args({12, 10})
    ->Args({k_Columns * k_Rows, 10})
    ->Args({k_Columns * k_Rows, 5})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
