// Map templates as files a designer edits by hand: a picture of the grid plus a legend of its letters.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Prefab.h"
#include "game/TileType.h"

namespace engine {
class Assets;
}

namespace skerry {

// "Map/NAME.json":
//   {"spawnPosition": [x, y, z], "startPosition": [...], "exitLeftPosition": [...], "exitRightPosition":
//   [...],
//    "legend": {"a": {"type": "hidden", "contents": "enemies", "difficulty": 1, "sprite": "2x1", "suffix":
//    "_0"}}, "rows": ["......", ...]}
// `rows` is the grid as seen on screen: 9 rows of 6 letters, the top row (row 8) first. Each letter names
// a legend entry; "type" is required, "contents" defaults to "empty", "difficulty" to 5, "sprite" (the
// island sprite's prefix) to "1x1" and "suffix" to "". Every fault is reported with the file and the
// tile or field, and the template is then refused.
struct MapTemplate {
    struct TileEntry {
        engine::Vec2i Coordinates;
        TileType Type = TileType::empty;
        TileContents Contents = TileContents::empty;
        int Difficulty = 5;
        std::string SpritePrefix = "1x1";
        std::string SpriteSuffix;
        char Letter = '.';
    };

    // The ranges a file's numbers must lie in. Positions are world units from the map's centre: the
    // grid spans 6 × 9 and every point must lie on it anyway, so ±100 only keeps the arithmetic of that
    // check finite. A tile shows difficulty + 1 skulls, five at most.
    static constexpr float k_MaxOffset = 100;
    static constexpr int k_MinDifficulty = -1;
    static constexpr int k_MaxDifficulty = 5;

    std::string Name;
    engine::Vec3 SpawnPosition, StartPosition, ExitLeftPosition, ExitRightPosition;
    std::vector<TileEntry> Tiles;  // 54, row by row from row 0, column 0
    // Builds the map object (Map, navigation surface, tiles, ship); position: the world origin.
    engine::PrefabRef Template;

    const TileEntry& At(int x, int y) const { return Tiles[static_cast<size_t>(y * 6 + x)]; }
    // The grid as the file draws it (row 8 first), for tools and notes.
    std::string Picture() const;

    static std::shared_ptr<MapTemplate> LoadAsset(engine::Assets& assets, const std::string& path,
                                                  std::string& error);
    static std::shared_ptr<MapTemplate> FromJson(const std::string& file, const std::string& text,
                                                 std::string& error);
};

// The difficulty an enemies island drawn with `difficulty` plays at when `mapCount` maps have been won in
// a row: as drawn on the first two maps, then one skull more for each further map up to five skulls
// (difficulty 4); an island of one or two skulls gains one every second map, up to three. An island
// already drawn with more keeps them.
int DifficultyForMapCount(int difficulty, int32_t mapCount);

// World position of a tile's centre on a map at the origin.
engine::Vec3 TileCenter(engine::Vec2i c);

}  // namespace skerry
