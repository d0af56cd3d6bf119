// The painters of the game's atlases and the reviewers' contact sheet.
#pragma once

#include "SpriteAtlas.h"

#include <filesystem>
#include <string>
#include <vector>

namespace artgen {

// Pixels per world unit of the map art: one tile is one unit.
constexpr int k_IslandPpu = 128;
// The game shows island tiles at a local scale of (1, 1.2); the island art is drawn for it.
constexpr double k_TileStretch = 1.2;

// Stage parts of island names: "_00" in the shop, "_01" on the map.
const std::vector<std::string>& IslandStages();

void PaintIslands(SpriteAtlas& atlas);
void PaintProps(SpriteAtlas& atlas);
void PaintGame(SpriteAtlas& atlas);
void PaintTroops(SpriteAtlas& atlas);
void PaintUi(SpriteAtlas& atlas);
// The soft shadow under a troop's feet, shared by the troop frames and the game atlas.
void DrawTroopShadow(cairo_t* cr, double cx, double cy, double rx, double ry);

// The sprite shown for any name an atlas lacks.
void PaintNullSprite(SpriteAtlas& atlas);

// Every piece shape in both stages, assembled and stretched as the game shows them on the sea.
Surface PaintIslandPreview(const SpriteAtlas& islands);

struct SheetSection {
  const SpriteAtlas* Atlas;
  double YStretch = 1.0;  // sprites the game shows stretched are shown stretched
};

// Every sprite of every atlas on one sheet with its name underneath, then the pictures in
// `extras` (title, image) below them.
void WriteContactSheet(const std::vector<SheetSection>& sections,
                       const std::vector<std::pair<std::string, const Surface*>>& extras,
                       const std::filesystem::path& file);

}  // namespace artgen
