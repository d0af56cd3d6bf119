// Walkable ground for navigation agents: a tiled Detour mesh made of 1 × 1 squares on the x–z plane.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "engine/Math.h"

class dtNavMesh;
class dtNavMeshQuery;

namespace engine {

class NavCrowd;

struct NavMeshSettings {
    // The centre of any one square of the lattice; every square handed to Rebuild is snapped to this
    // lattice. A map whose column 0 is centred at x = -2.5 and row 0 at z = -2.8 passes (-2.5, 0, -2.8).
    Vec3 LatticeOrigin{0, 0, 0};
    // The most squares the mesh holds at once; fixed for the life of the mesh.
    int MaxSquares = 256;
};

// The ground is a Detour mesh with one tile per square, each tile a single quad whose four edges are
// portals; Detour links the portals of side-by-side squares, so agents walk from square to square.
// Squares are plain quads we write ourselves rather than Recast voxelisation of geometry: the ground
// is exactly a set of lattice squares, a tile costs about a microsecond to make and add, and replacing
// tiles one by one leaves the polygons of every other square (and the paths of the agents on them)
// untouched, so crowds live on across rebuilds.
// Squares are not shrunk by the agents' radius: shrinking only the sea-facing sides would make each
// square depend on its neighbours. Agents' centres may therefore reach the very edge of the ground.
class NavMesh {
public:
    static constexpr float k_SquareSize = 1.0f;
    // Default tolerances of IsOnMesh: how far off the ground a point may be and still count as on it.
    static constexpr float k_OnMeshHorizontal = 0.05f;
    static constexpr float k_OnMeshVertical = 0.5f;
    // Neighbouring squares join only when their heights differ by at most this much.
    static constexpr float k_MaxStep = 0.25f;

    explicit NavMesh(const NavMeshSettings& settings = {});
    // Every NavCrowd made over this mesh must be destroyed first.
    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    // Makes the ground exactly the given squares, each named by its centre (y is the height of its
    // surface), at once. A centre is snapped to the lattice; of several centres in one lattice cell the
    // first counts. Squares that stay keep their polygons; only the ones that come, go or change height
    // are touched, and every crowd over the mesh is told before this returns. Returns false when some
    // squares did not fit in MaxSquares (those are left out). Must not be called from inside a crowd's
    // Update.
    bool Rebuild(std::span<const Vec3> squareCentres);

    // Number of squares in the mesh.
    int SquareCount() const { return static_cast<int>(_squares.size()); }
    // The lattice cell (X along x, Y along z) whose square contains the point; may hold no square.
    Vec2i CellOf(Vec3 point) const;
    // The centre of a lattice cell at the given height.
    Vec3 CellCentre(Vec2i cell, float height = 0) const;
    // Whether the square of the point's lattice cell is walkable (the point's height is ignored).
    bool HasSquare(Vec3 point) const;

    // Whether the point lies on the ground: a point of the mesh is at most horizontalTolerance away
    // across the x–z plane and at most verticalTolerance above or below it.
    bool IsOnMesh(Vec3 point, float horizontalTolerance = k_OnMeshHorizontal,
                  float verticalTolerance = k_OnMeshVertical) const;
    // The point of the ground nearest to the given one, looking at most horizontalRange away across the
    // x–z plane and verticalRange up or down; empty when there is no ground in that box.
    std::optional<Vec3> NearestPoint(Vec3 point, float horizontalRange, float verticalRange) const;

    // Counts the rebuilds that changed the ground, starting at 0.
    std::uint32_t Generation() const { return _generation; }
    const NavMeshSettings& Settings() const { return _settings; }

    // The Detour mesh, for code that queries it directly; valid for the life of this object.
    const dtNavMesh* DetourMesh() const { return _mesh.get(); }

private:
    friend class NavCrowd;

    struct DetourDeleter {
        void operator()(dtNavMesh* mesh) const;
        void operator()(dtNavMeshQuery* query) const;
    };
    struct Square {
        float Height = 0;
        std::uint64_t TileRef = 0;
    };
    using Cell = std::pair<int, int>;

    bool AddSquare(Cell cell, float height);
    void AttachCrowd(NavCrowd* crowd);
    void DetachCrowd(NavCrowd* crowd);

    NavMeshSettings _settings;
    Vec3 _corner;  // the low corner of cell (0, 0)
    std::unique_ptr<dtNavMesh, DetourDeleter> _mesh;
    std::unique_ptr<dtNavMeshQuery, DetourDeleter> _query;
    std::map<Cell, Square> _squares;
    std::vector<NavCrowd*> _crowds;
    std::uint32_t _generation = 0;
};

}  // namespace engine
