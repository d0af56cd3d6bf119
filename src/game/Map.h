// The playing field: a 6 × 9 grid of tiles, the navigation surface, the ship and the reference points.
#pragma once

#include <array>
#include <functional>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/NavMeshSurface.h"
#include "engine/Prefab.h"
#include "engine/Ref.h"
#include "game/Ship.h"
#include "game/Tile.h"

namespace skerry {

class Piece;

class Map : public engine::Component {
public:
    static constexpr float k_tileSize = 1.0f;
    static constexpr int k_mapSizeX = 6;
    static constexpr int k_mapSizeY = 9;
    static constexpr float k_padding = 0.25f;
    static constexpr float k_mapOffsetZ = -1.2f;
    // The ghost's three looks: a fit whose drop reveals an island, a fit that reveals none (a drop
    // that leaves the shop away for good), and no fit.
    static constexpr engine::Rgba k_GhostFits{0, 0, 0, 0.4f};
    static constexpr engine::Rgba k_GhostRevealsNothing{1, 0.78f, 0.1f, 0.75f};
    static constexpr engine::Rgba k_GhostNoFit{1, 0, 0, 0.4f};

    // What a drop would reveal, found on a copy of the tiles' kinds by the flood the drop itself uses.
    struct RevealPreview {
        // The hidden tiles the drop turns into land, in the order its reveal reaches them.
        std::vector<engine::Vec2i> Tiles;
        // How many hidden islands (groups of hidden tiles side by side) those tiles belong to.
        int Islands = 0;
    };

    // Tiles[X][Y]; an entry is empty when the map has no active tile there.
    std::array<std::array<engine::Ref<Tile>, k_mapSizeY>, k_mapSizeX> Tiles;
    engine::PrefabRef TileTemplate;
    engine::Ref<engine::NavMeshSurface> NavSurface;
    engine::Ref<engine::SceneObject> TileParent;
    engine::Ref<engine::SceneObject> PieceParent;
    engine::Vec3 SpawnPosition;
    engine::Vec3 StartPosition;
    engine::Vec3 ExitLeftPosition;
    engine::Vec3 ExitRightPosition;
    // Where the boss waits and fights from: near the top edge of its island.
    engine::Vec3 BossPosition{0, 0, 2.5f};
    engine::Ref<skerry::Ship> Ship;
    engine::Ref<engine::SceneObject> Dock;
    std::vector<engine::Ref<Tile>> checkedTiles;

    // Builds the grid, sets every tile up, builds the navigation mesh and brings the ship in;
    // `onComplete` runs once, 1 s (real time) after the ship reaches the dock.
    void Init(std::function<void()> onComplete);
    // Rebuilds the grid from the map's active tiles, sets each up again and rebuilds the mesh at once.
    void RefreshMap();
    bool IsInsideMap(engine::Vec2i coords) const;
    // The tile coordinates under a world position (y ignored); may lie outside the grid.
    engine::Vec2i WorldToTileCoords(engine::Vec3 worldPos) const;
    // The tile at coordinates inside the grid, or null.
    Tile* TileAt(engine::Vec2i coords) const;

    // Would `piece` fit with its centre cell on `coords`: every cell on sea inside the map, and one of
    // them beside land that is not an exit. Paints the ghost on the cells looked at (k_GhostFits,
    // k_GhostRevealsNothing or k_GhostNoFit); a cell outside the map ends the test at once, with no
    // ghost painted.
    bool CanAddPiece(engine::Vec2i coords, const Piece& piece);
    // Whether `piece` fits anywhere on the map (the same test, with no ghost painted).
    bool FitsAnywhere(const Piece& piece) const;
    // What dropping `piece` with its centre on `coords` would reveal; the map is left as it is. Nothing
    // where it does not fit.
    RevealPreview PreviewReveal(engine::Vec2i coords, const Piece& piece) const;
    // Whether `piece` fits somewhere its drop would reveal a hidden island.
    bool RevealsAnywhere(const Piece& piece) const;
    // Places `piece` if it fits: its cells become land with their drop animation, the squad is sent
    // there and the islands they touch are revealed. Returns whether it was placed.
    bool AddPiece(engine::Vec2i coords, const Piece& piece);
    // Takes the ghost away.
    void ClearGhosts();
    // The middle of the map tiles the piece would cover, 1 lower in z. Every cell must lie inside the map.
    engine::Vec3 GetPieceCentralPoint(engine::Vec2i coords, const Piece& piece) const;
    // Whether the last placement test found a fit (the colour of the ghost it painted).
    bool GhostFits() const { return _ghostFits; }
    // An exit island has been reached (revealed, so its tile is land): the game is won once it acts.
    bool ExitRevealed() const;
    // How many hidden islands the drop tested last would reveal (RevealPreview::Islands); 0 when it did
    // not fit.
    int GhostReveals() const { return _ghostReveals; }

private:
    // Tile kinds by [X][Y] (a cell with no tile reads as sea): what a reveal flood reads and changes.
    using TypeGrid = std::array<std::array<TileType, k_mapSizeY>, k_mapSizeX>;
    using Visit = std::function<void(engine::Vec2i)>;

    void CollectTiles(bool setUp);
    // One signpost for each exit island still hidden: on its cell furthest the way the exit leaves
    // (left for exit_l, right for exit_r), none on the others.
    void MarkExits();
    TypeGrid Types() const;
    // The placement test of cells placed round `coords`.
    bool Fits(engine::Vec2i coords, const std::vector<Tile*>& cells) const;
    // What the drop of cells placed round `coords`, which must fit, would reveal from the map `before`.
    static RevealPreview Preview(engine::Vec2i coords, const std::vector<Tile*>& cells,
                                 const TypeGrid& before);
    // The reveal flood from new land at `from`: each hidden tile it reaches becomes land in `types`,
    // `reached` is told at once and `left` once the flood beyond it is over. Depth first; of the tiles
    // below and above a tile only the first hidden one is taken. The drop and its preview both run it.
    static void Flood(TypeGrid& types, engine::Vec2i from, const Visit& reached, const Visit& left);
    // Turns every hidden tile reachable from (x, y) into land, depth first, and has each act 2.5 s later.
    void RevealNearby(int x, int y);

    bool _ghostFits = false;
    int _ghostReveals = 0;
};

}  // namespace skerry
