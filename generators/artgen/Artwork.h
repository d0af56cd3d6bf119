// The painters of the game's atlases and the reviewers' contact sheet.
#pragma once

#include "SpriteAtlas.h"

#include <filesystem>
#include <string>
#include <vector>

namespace artgen {

// Pixels per world unit of the map art: one tile is one unit.
constexpr int k_IslandPpu = 128;
// An island cell's sprite reaches past its tile by a tenth of a tile above and below (rounded
// to whole pixels, so the tile square sits on pixel rows): the front face hangs below the
// tile, and a lower row, drawn over the upper one, covers the join with the same land.
constexpr int k_IslandSkirt = (k_IslandPpu + 5) / 10;
constexpr int k_IslandCellHeight = k_IslandPpu + 2 * k_IslandSkirt;

// The stage part of an island's silhouette ("2x1_back_0"): the tile's back layer and the ghost.
inline constexpr const char* k_IslandBackStage = "_back";

// Stage parts of island names: "_00" in the shop, "_01" on the map.
const std::vector<std::string>& IslandStages();

void PaintIslands(SpriteAtlas& atlas);
void PaintProps(SpriteAtlas& atlas);
void PaintGame(SpriteAtlas& atlas);
void PaintTroops(SpriteAtlas& atlas);
void PaintUi(SpriteAtlas& atlas);
// The boot screen's own small atlas: it is loaded before anything else, so it holds only what that screen
// shows.
void PaintBoot(SpriteAtlas& atlas);
// The soft shadow under a troop's feet, shared by the troop frames and the game atlas.
void DrawTroopShadow(cairo_t* cr, double cx, double cy, double rx, double ry);

// The sprite shown for any name an atlas lacks.
void PaintNullSprite(SpriteAtlas& atlas);

// Every piece shape in both stages, assembled as the game shows them on the sea.
Surface PaintIslandPreview(const SpriteAtlas& islands);

// The program's icon (a square PNG) from the sprites of `atlases`, for the window and the desktop.
void WriteIcon(const std::vector<SpriteAtlas>& atlases, const std::filesystem::path& file);

// Every sprite of every atlas on one sheet with its name underneath, then the pictures in
// `extras` (title, image) below them.
void WriteContactSheet(const std::vector<const SpriteAtlas*>& atlases,
                       const std::vector<std::pair<std::string, const Surface*>>& extras,
                       const std::filesystem::path& file);

}  // namespace artgen
