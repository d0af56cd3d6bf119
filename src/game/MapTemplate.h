// Map templates as files a designer edits by hand: a picture of the grid plus a legend of its letters.
#pragma once

#include <cstdint>
#include <filesystem>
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
//    "_0"}}, "rows": ["......", ...], "drawList": "DrawList"}
// `rows` is the grid as seen on screen: 9 rows of 6 letters, the top row (row 8) first. Each letter names
// a legend entry; "type" is required, "contents" defaults to "empty", "difficulty" to 5, "sprite" (the
// island sprite's prefix) to "1x1" and "suffix" to "". Every fault is reported with the file and the
// tile or field, and the template is then refused. "drawList" (optional) names the shop's draws this map
// plays with, a list under Pieces/ ("DrawList" unless told).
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

    static constexpr const char* k_DefaultDrawList = "DrawList";

    std::string Name;
    std::string DrawList = k_DefaultDrawList;  // the shop's draws: "Pieces/" + DrawList
    engine::Vec3 SpawnPosition, StartPosition, ExitLeftPosition, ExitRightPosition;
    engine::Vec3 BossPosition{0, 0, 2.5f};  // "bossPosition", optional: where the waiting boss stands
    std::vector<TileEntry> Tiles;           // 54, row by row from row 0, column 0
    // Builds the map object (Map, navigation surface, tiles, ship); position: the world origin.
    engine::PrefabRef Template;

    const TileEntry& At(int x, int y) const { return Tiles[static_cast<size_t>(y * 6 + x)]; }
    // The grid as the file draws it (row 8 first), for tools and notes.
    std::string Picture() const;

    static std::shared_ptr<MapTemplate> LoadAsset(engine::Assets& assets, const std::string& path,
                                                  std::string& error);
    // A map file anywhere (one the player names, outside the assets), `name` its template's name.
    static std::shared_ptr<MapTemplate> LoadFile(const std::filesystem::path& file, const std::string& name,
                                                 std::string& error);
    // Reads a map and refuses one that breaks its form or a rule of play (FindMapProblems, the first).
    static std::shared_ptr<MapTemplate> FromJson(const std::string& file, const std::string& text,
                                                 std::string& error);
    // The form alone, for tools that list every rule a map breaks; builds no prefab.
    static std::shared_ptr<MapTemplate> FormFromJson(const std::string& file, const std::string& text,
                                                     std::string& error);
};

// World position of a tile's centre on a map at the origin.
engine::Vec3 TileCenter(engine::Vec2i c);

}  // namespace skerry
