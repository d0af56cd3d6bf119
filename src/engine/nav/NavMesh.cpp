// Walkable ground for navigation agents: builds one Detour tile per square and keeps crowds informed.
#include "engine/nav/NavMesh.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <cassert>
#include <cmath>

#include "engine/nav/NavCrowd.h"

namespace engine {

namespace {

// Detour's default filter skips polygons whose flags are 0.
constexpr unsigned short k_WalkableFlag = 1;
// Quad corners are stored in cells of 1/16 of a square, which is exact in binary.
constexpr unsigned short k_CellsPerSide = 16;
constexpr float k_CellSize = NavMesh::k_SquareSize / k_CellsPerSide;
// Heights of two squares that count as the same height.
constexpr float k_SameHeight = 1e-4f;
// Our own query only looks for nearest polygons, which needs no search nodes; Detour wants some.
constexpr int k_QueryNodes = 64;

const dtQueryFilter& Filter() {
    static const dtQueryFilter s_filter;
    return s_filter;
}

}  // namespace

void NavMesh::DetourDeleter::operator()(dtNavMesh* mesh) const {
    dtFreeNavMesh(mesh);
}
void NavMesh::DetourDeleter::operator()(dtNavMeshQuery* query) const {
    dtFreeNavMeshQuery(query);
}

NavMesh::NavMesh(const NavMeshSettings& settings)
    : _settings(settings),
      _corner(settings.LatticeOrigin - Vec3(k_SquareSize * 0.5f, 0, k_SquareSize * 0.5f)),
      _mesh(dtAllocNavMesh()),
      _query(dtAllocNavMeshQuery()) {
    _settings.MaxSquares = std::max(1, _settings.MaxSquares);
    dtNavMeshParams params{};
    params.orig[0] = _corner.x;
    params.orig[1] = _corner.y;
    params.orig[2] = _corner.z;
    params.tileWidth = k_SquareSize;
    params.tileHeight = k_SquareSize;
    params.maxTiles = _settings.MaxSquares;
    params.maxPolys = 1;
    [[maybe_unused]] dtStatus status = _mesh->init(&params);
    assert(dtStatusSucceed(status));
    status = _query->init(_mesh.get(), k_QueryNodes);
    assert(dtStatusSucceed(status));
}

NavMesh::~NavMesh() {
    assert(_crowds.empty() && "a NavCrowd outlives its NavMesh");
}

Vec2i NavMesh::CellOf(Vec3 point) const {
    // Doubles keep points that sit exactly on a lattice line from flipping cells by rounding.
    return {static_cast<int>(std::floor((double(point.x) - _corner.x) / k_SquareSize)),
            static_cast<int>(std::floor((double(point.z) - _corner.z) / k_SquareSize))};
}

Vec3 NavMesh::CellCentre(Vec2i cell, float height) const {
    return {static_cast<float>(_corner.x + (cell.X + 0.5) * k_SquareSize), height,
            static_cast<float>(_corner.z + (cell.Y + 0.5) * k_SquareSize)};
}

bool NavMesh::HasSquare(Vec3 point) const {
    const Vec2i cell = CellOf(point);
    return _squares.contains({cell.X, cell.Y});
}

bool NavMesh::Rebuild(std::span<const Vec3> squareCentres) {
    std::map<Cell, float> wanted;
    for (const Vec3& centre : squareCentres) {
        const Vec2i cell = CellOf(centre);
        wanted.emplace(Cell{cell.X, cell.Y}, centre.y);
    }

    bool changed = false;
    // Removing first frees tile slots for the squares that come in.
    for (auto it = _squares.begin(); it != _squares.end();) {
        auto want = wanted.find(it->first);
        if (want != wanted.end() && std::fabs(want->second - it->second.Height) <= k_SameHeight) {
            ++it;
            continue;
        }
        _mesh->removeTile(static_cast<dtTileRef>(it->second.TileRef), nullptr, nullptr);
        it = _squares.erase(it);
        changed = true;
    }
    bool allFit = true;
    for (const auto& [cell, height] : wanted) {
        if (_squares.contains(cell)) continue;
        if (AddSquare(cell, height)) {
            changed = true;
        } else {
            allFit = false;
        }
    }

    if (changed) {
        ++_generation;
        for (NavCrowd* crowd : _crowds) crowd->OnMeshChanged();
    }
    return allFit;
}

bool NavMesh::AddSquare(Cell cell, float height) {
    // Corners run clockwise seen from above, as Detour expects; edge j goes from corner j to j + 1.
    const unsigned short n = k_CellsPerSide;
    const unsigned short verts[4 * 3] = {0, 0, 0, 0, 0, n, n, 0, n, n, 0, 0};
    // Every edge is a portal (0x8000 | side: 0 = -x, 1 = +z, 2 = +x, 3 = -z); one without a neighbour
    // links to nothing, and Detour treats it as a wall.
    const unsigned short polys[2 * 4] = {0, 1, 2, 3, 0x8000 | 0, 0x8000 | 1, 0x8000 | 2, 0x8000 | 3};
    const unsigned short flags[1] = {k_WalkableFlag};
    const unsigned char areas[1] = {0};

    dtNavMeshCreateParams params{};
    params.verts = verts;
    params.vertCount = 4;
    params.polys = polys;
    params.polyFlags = flags;
    params.polyAreas = areas;
    params.polyCount = 1;
    params.nvp = 4;
    params.tileX = cell.first;
    params.tileY = cell.second;
    params.tileLayer = 0;
    params.bmin[0] = static_cast<float>(double(_corner.x) + cell.first * double(k_SquareSize));
    params.bmin[1] = height;
    params.bmin[2] = static_cast<float>(double(_corner.z) + cell.second * double(k_SquareSize));
    params.bmax[0] = params.bmin[0] + k_SquareSize;
    params.bmax[1] = height + k_CellSize;
    params.bmax[2] = params.bmin[2] + k_SquareSize;
    params.walkableHeight = 1.0f;
    params.walkableRadius = 0.0f;
    // Detour joins two portals whose heights differ by up to twice the climb.
    params.walkableClimb = k_MaxStep * 0.5f;
    params.cs = k_CellSize;
    params.ch = k_CellSize;
    // One polygon: a bounding-volume tree would only add a lookup.
    params.buildBvTree = false;

    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&params, &data, &size)) return false;
    dtTileRef ref = 0;
    if (dtStatusFailed(_mesh->addTile(data, size, DT_TILE_FREE_DATA, 0, &ref))) {
        dtFree(data);
        return false;
    }
    _squares[cell] = Square{height, ref};
    return true;
}

bool NavMesh::IsOnMesh(Vec3 point, float horizontalTolerance, float verticalTolerance) const {
    const std::optional<Vec3> nearest = NearestPoint(point, horizontalTolerance, verticalTolerance);
    if (!nearest) return false;
    const float dx = nearest->x - point.x;
    const float dz = nearest->z - point.z;
    // The search box reaches further along its diagonals than the tolerance allows.
    return dx * dx + dz * dz <= horizontalTolerance * horizontalTolerance * 1.0001f + 1e-10f &&
           std::fabs(nearest->y - point.y) <= verticalTolerance;
}

std::optional<Vec3> NavMesh::NearestPoint(Vec3 point, float horizontalRange, float verticalRange) const {
    const float centre[3] = {point.x, point.y, point.z};
    const float extents[3] = {std::max(horizontalRange, 1e-4f), std::max(verticalRange, 1e-4f),
                              std::max(horizontalRange, 1e-4f)};
    dtPolyRef ref = 0;
    float nearest[3] = {point.x, point.y, point.z};
    if (dtStatusFailed(_query->findNearestPoly(centre, extents, &Filter(), &ref, nearest)) || ref == 0) {
        return std::nullopt;
    }
    return Vec3(nearest[0], nearest[1], nearest[2]);
}

void NavMesh::AttachCrowd(NavCrowd* crowd) {
    _crowds.push_back(crowd);
}

void NavMesh::DetachCrowd(NavCrowd* crowd) {
    std::erase(_crowds, crowd);
}

}  // namespace engine
