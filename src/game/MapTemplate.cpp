// Reading and checking map template files, and building the map object they describe.
#include "game/MapTemplate.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <span>

#include <nlohmann/json.hpp>

#include "engine/Assets.h"
#include "engine/DataReader.h"
#include "engine/NavMeshSurface.h"
#include "engine/SceneObject.h"
#include "engine/render/SpriteRenderer.h"
#include "game/Map.h"
#include "game/MapRules.h"
#include "game/Ship.h"
#include "game/Tile.h"
#include "util/Atlas.h"

namespace skerry {

// Tiles are one unit apart, with cell (0, 0) centred at (-2.5, 0, -2.8) and cell (5, 8) at (2.5,
// 0, 5.2). FormFromJson and FindMapProblems go the other way by adding 2.5 and 2.8 and rounding,
// so the offsets must change in all three together.
engine::Vec3 TileCenter(engine::Vec2i c) {
    return {-2.5f + static_cast<float>(c.X), 0, -2.8f + static_cast<float>(c.Y)};
}

// Needs a filled grid, since At does not check its index. Each of the 9 lines ends in a newline,
// the last one too, which makes 63 characters.
std::string MapTemplate::Picture() const {
    std::string out;
    for (int y = 8; y >= 0; --y) {
        for (int x = 0; x < 6; ++x) out += At(x, y).Letter;
        out += '\n';
    }
    return out;
}

namespace {

// One letter's entry of the legend, over the defaults already in `cell`.
bool ReadLegendEntry(const engine::DataField& entry, MapTemplate::TileEntry& cell) {
    std::string type;
    if (!entry["type"].Read(type, "missing")) return false;
    if (auto parsed = ParseTileType(type))
        cell.Type = *parsed;
    else
        return entry["type"].Fail("unknown type \"" + type + "\" (empty, land or hidden)");
    // A value that is not a string leaves `parsed` empty, just as an unknown word does, so both
    // end in the one message that lists the choices.
    if (entry["contents"].Exists()) {
        std::string contents;
        auto parsed = entry["contents"].IsString() && entry["contents"].Read(contents)
                          ? ParseTileContents(contents)
                          : std::nullopt;
        if (!parsed)
            return entry["contents"].Fail(
                "unknown contents (empty, entrance, enemies, boss, reward, exit_r or exit_l)");
        // Stored before the difficulty is read, because the message for a bad difficulty is chosen
        // by cell.Contents.
        cell.Contents = *parsed;
    }
    // Every tile keeps a difficulty (5 unless told), though only an enemies tile shows it.
    if (!entry["difficulty"].ReadOptional(
            cell.Difficulty, MapTemplate::k_MinDifficulty, MapTemplate::k_MaxDifficulty,
            "must be a whole number",
            cell.Contents == TileContents::enemies
                ? "an enemies tile shows difficulty + 1 skulls, at most five: -1 (none) to 5"
                : "must be a whole number from -1 to 5"))
        return false;
    // The chain stops at the first failure, so an unknown field is reported only once the known
    // ones have read well.
    return entry["sprite"].ReadOptional(cell.SpritePrefix) &&
           entry["suffix"].ReadOptional(cell.SpriteSuffix) &&
           entry.OnlyFields({"type", "contents", "difficulty", "sprite", "suffix"});
}

// Makes no scene objects itself: it stores a function that fills in whatever root it is given when
// Build is called. The function holds `data` by shared pointer, so the template data lives at
// least as long as the prefab.
engine::PrefabRef BuildPrefab(std::shared_ptr<const MapTemplate> data) {
    auto p = std::make_shared<engine::Prefab>();
    p->Name = "Map_" + data->Name;
    p->Build = [data](engine::SceneObject& root) {
        auto& map = root.AddComponent<Map>();
        map.NavSurface = &root.AddComponent<engine::NavMeshSurface>();
        map.SpawnPosition = data->SpawnPosition;
        map.StartPosition = data->StartPosition;
        map.ExitLeftPosition = data->ExitLeftPosition;
        map.ExitRightPosition = data->ExitRightPosition;
        map.BossPosition = data->BossPosition;

        // Tiles are created in the order of data->Tiles, row by row from the bottom left, each
        // named after its cell, such as "Tile_2_7".
        engine::SceneObject& tiles = root.CreateChild("Tiles");
        map.TileParent = &tiles;
        for (const MapTemplate::TileEntry& cell : data->Tiles) {
            engine::SceneObject& o = tiles.CreateChild("Tile_" + std::to_string(cell.Coordinates.X) + "_" +
                                                       std::to_string(cell.Coordinates.Y));
            // A local position: it equals the tile's world position only while the root stands at
            // the origin.
            o.SetLocalPosition(TileCenter(cell.Coordinates));
            // Comes first in the setup of a tile, because the back and island renderers used below
            // are reached through the Tile it returns.
            Tile& tile = Tile::BuildTemplate(o);
            tile.Coordinates = cell.Coordinates;
            tile.Type = cell.Type;
            tile.Contents = cell.Contents;
            tile.Difficulty = cell.Difficulty;
            tile.SpriteNamePrefix = cell.SpritePrefix;
            tile.SpriteNameSuffix = cell.SpriteSuffix;
            // As the editor would leave a template tile: islands show the map stage of their sprite, and
            // the back layer is off until a dragged piece paints its ghost there. The sea's faint
            // checkerboard is a layer of its own, so a passing ghost never wipes it.
            tile.BackRenderer->Color = {1, 1, 1, 0.05f};
            tile.BackRenderer->SetEnabled(false);
            engine::SceneObject& grid = o.CreateChild("Grid");
            auto& gridSprite = grid.AddComponent<engine::SpriteRenderer>();
            gridSprite.SetSprite(Atlas::GetSprite("Game", "tile_back"));
            // Cells whose X + Y is even get white and the others black: (0, 0) is white, (1, 0)
            // and (0, 1) are black. Tiles that share a side differ by one in that sum, so they
            // never get the same shade.
            float g = (cell.Coordinates.X + cell.Coordinates.Y) % 2 == 0 ? 1.0f : 0.0f;
            gridSprite.Color = {g, g, g, 0.05f};
            gridSprite.SortOrder = 5;  // under every island, its shadow and the ghost
            // A sea tile keeps its island renderer and only has that object switched off, so
            // IslandRenderer is there for sea as well as for land.
            if (cell.Type == TileType::empty)
                tile.IslandRenderer->Object().SetActive(false);
            else
                tile.IslandRenderer->SetSprite(Atlas::GetSprite("Islands", tile.IslandSpriteName("_01")));
        }
        map.PieceParent = &root.CreateChild("Pieces");

        engine::SceneObject& dock = root.CreateChild("Dock");
        // Row 0 is centred at z = -2.8 and reaches down to -3.3, so the dock's centre lies below
        // the grid.
        dock.SetLocalPosition({0, 0, -3.75f});
        auto& dockSprite = dock.AddComponent<engine::SpriteRenderer>();
        dockSprite.SetSprite(Atlas::GetSprite("Game", "dock"));
        dockSprite.SortOrder = 21;
        map.Dock = &dock;

        engine::SceneObject& ship = root.CreateChild("Ship");
        // Starts left of the grid, whose left edge is at x = -3.
        ship.SetLocalPosition({-10, 0, -4.6f});
        // The picture sits a little up its lane and smaller, so the docked ship stays between the
        // starting land and the shop's slots; the lane itself is where the ship sails.
        engine::SceneObject& hull = ship.CreateChild("Hull");
        // Added to the ship's own z of -4.6, this puts the picture at -4.15.
        hull.SetLocalPosition({0, 0, 0.45f});
        hull.SetLocalScale({0.7f, 0.7f, 0.7f});
        auto& shipSprite = hull.AddComponent<engine::SpriteRenderer>();
        shipSprite.SetSprite(Atlas::GetSprite("Game", "ship"));
        shipSprite.SortOrder = 22;
        // The component sits on the parent, not on Hull, so moving the ship carries the picture
        // along with its offset and scale unchanged.
        map.Ship = &ship.AddComponent<Ship>();
    };
    return p;
}

}  // namespace

// Works in two stages, and the order matters: FindMapProblems looks cells up by index and needs
// all 54 tiles, which only a template that passed FormFromJson is sure to have. On refusal the
// result is null and `error` holds the reason.
std::shared_ptr<MapTemplate> MapTemplate::FromJson(const std::string& file, const std::string& text,
                                                   std::string& error) {
    std::shared_ptr<MapTemplate> t = FormFromJson(file, text, error);
    if (!t) return nullptr;
    // A map that reads well but cannot be played is refused as firmly: it would end in silence.
    std::vector<MapProblem> problems = FindMapProblems(*t);
    // Only the first problem is reported, so the order in FindMapProblems decides which: a map
    // with neither land nor boss is refused for its missing start.
    if (!problems.empty()) {
        engine::DataReader reader(file, error);
        return reader.Fail(problems.front().Where(), problems.front().Rule);
    }
    return t;
}

// Stops at the first fault. The steps build on each other: the legend must be read before the rows
// that use its letters, and the grid must be filled before the points are checked against its
// tiles.
std::shared_ptr<MapTemplate> MapTemplate::FormFromJson(const std::string& file, const std::string& text,
                                                       std::string& error) {
    engine::DataReader reader(file, error);
    engine::DataField doc = reader.ParseObject(text);
    if (!reader.Ok()) return nullptr;
    if (!doc.OnlyFields({"spawnPosition", "startPosition", "exitLeftPosition", "exitRightPosition", "legend",
                         "bossPosition", "rows", "drawList"},
                        "unknown field (spawnPosition, startPosition, exitLeftPosition, exitRightPosition, "
                        "bossPosition, legend, rows or drawList)"))
        return nullptr;
    auto t = std::make_shared<MapTemplate>();
    // The pointers lead into *t, so reading a field writes straight into the template. The same
    // list is walked again at the end, when the tiles are known.
    const std::pair<const char*, engine::Vec3*> positions[] = {{"spawnPosition", &t->SpawnPosition},
                                                               {"startPosition", &t->StartPosition},
                                                               {"exitLeftPosition", &t->ExitLeftPosition},
                                                               {"exitRightPosition", &t->ExitRightPosition},
                                                               {"bossPosition", &t->BossPosition}};
    for (auto [field, out] : positions) {
        float v[3];
        // Only the boss's point has a default: where the boss of the first maps stands.
        if (!doc[field].Exists() && out == &t->BossPosition) continue;
        // The other four points have no default, so leaving one out refuses the file.
        if (!doc[field].Exists()) return doc[field].Fail("missing");
        if (!doc[field].ReadList(std::span<float>(v), -k_MaxOffset, k_MaxOffset, "must be [x, y, z]",
                                 "must be [x, y, z], each from -100 to 100"))
            return nullptr;
        *out = {v[0], v[1], v[2]};
    }

    if (!doc["legend"].IsObject()) return doc["legend"].Fail("missing or not an object");
    std::map<char, TileEntry> legend;
    for (const engine::DataField& member : doc["legend"].Members()) {
        engine::DataField entry = member.Named("legend \"" + member.Key() + "\"");
        // The size is counted in bytes, so an accented letter, two bytes in UTF-8, is refused like
        // an empty or longer key. Rows are measured and indexed by byte too, and the two must
        // agree.
        if (member.Key().size() != 1) return entry.Fail("a legend key is one letter");
        if (!entry.IsObject()) return entry.Fail("must be an object");
        // A fresh entry for each letter, so a field left out falls back to the defaults of
        // TileEntry and not to the previous letter's value.
        TileEntry cell;
        cell.Letter = member.Key()[0];
        if (!ReadLegendEntry(entry, cell)) return nullptr;
        legend[cell.Letter] = cell;
    }

    engine::DataField rows = doc["rows"];
    if (!rows.IsArray()) return rows.Fail("missing or not a list");
    if (rows.Size() != 9)
        return rows.Fail("has " + std::to_string(rows.Size()) +
                         " rows; a map has 9 (cells would be missing or outside the grid)");
    // Sized once the row count is known to be 9. With 6 letters checked in each row, every one of
    // the 54 entries is overwritten before the template is returned.
    t->Tiles.resize(54);
    for (size_t i = 0; i < rows.Size(); ++i) {
        // The file lists the top row first while y counts from the bottom: rows[0] is y = 8 and
        // rows[8] is y = 0.
        int y = 8 - static_cast<int>(i);
        engine::DataField at = rows[i].Named(rows[i].Path() + " (row " + std::to_string(y) + ")");
        std::string row;
        if (!at.Read(row, "must be a string of 6 letters")) return nullptr;
        if (row.size() != 6)
            return at.Fail("has " + std::to_string(row.size()) + " tiles; a row has 6 (" +
                           (row.size() > 6 ? "tiles outside the grid" : "cells missing") + ")");
        for (int x = 0; x < 6; ++x) {
            // No letter has a meaning of its own: even '.' must have an entry in the legend.
            auto it = legend.find(row[static_cast<size_t>(x)]);
            if (it == legend.end())
                return reader.Fail(
                    "tile (" + std::to_string(x) + ", " + std::to_string(y) + ")",
                    std::string("letter '") + row[static_cast<size_t>(x)] + "' is not in the legend");
            // A copy, because many cells can share one legend entry and differ only in their
            // coordinates.
            TileEntry cell = it->second;
            cell.Coordinates = {x, y};
            // The same index as in At. The third letter of the second row listed is x = 2, y = 7,
            // so it goes to entry 44.
            t->Tiles[static_cast<size_t>(y * 6 + x)] = cell;
        }
    }
    // Without the field the template keeps k_DefaultDrawList.
    if (doc["drawList"].Exists()) {
        if (!doc["drawList"].ReadName(t->DrawList, "must name a draw list under Pieces/ (\"DrawList\")"))
            return nullptr;
        // The name is later joined to "Pieces/", so separators and dots are refused: both
        // "Pieces/DrawList" and "DrawList.json" fail here.
        if (t->DrawList.find_first_of("/\\.") != std::string::npos)
            return doc["drawList"].Fail("\"" + t->DrawList +
                                        "\" must be a list's name, not a path (\"DrawList\", not "
                                        "\"Pieces/DrawList.json\")");
    }
    // Troops are sent to each of these points, so each must be on walkable ground (land or an island).
    for (auto [field, pos] : positions) {
        if (pos == &t->BossPosition) continue;  // on the boss's own island: a rule of play (MapRules)
        // Undoes TileCenter and takes the nearest tile: a point at x = -1.2, z = 0.4 gives 1.3 and
        // 3.2, so tile (1, 3). Halves round away from zero, so x = -3 gives -1 and x = 3 gives 6,
        // both off the grid.
        int x = static_cast<int>(std::lround(pos->x + 2.5f));
        int y = static_cast<int>(std::lround(pos->z + 2.8f));
        bool onGrid = x >= 0 && x < 6 && y >= 0 && y < 9;
        // onGrid must be tested first: At does not check its index, and x = 6, y = 0 would quietly
        // read tile (0, 1).
        if (!onGrid || t->At(x, y).Type == TileType::empty)
            return doc[field].Fail("must lie on land or an island of the map, not on the sea");
    }
    return t;
}

std::shared_ptr<MapTemplate> MapTemplate::LoadAsset(engine::Assets& assets, const std::string& path,
                                                    std::string& error) {
    std::filesystem::path file = assets.Resolve(path, {".json"}, error);
    if (file.empty()) return nullptr;
    // The name is the part after the last slash: "Map/NAME" gives "NAME". Without a slash
    // find_last_of returns npos, adding 1 wraps it to 0, and the whole path is the name.
    return LoadFile(file, path.substr(path.find_last_of('/') + 1), error);
}

// The step that sets Name and Template; a template taken straight from FromJson or FormFromJson
// has neither.
std::shared_ptr<MapTemplate> MapTemplate::LoadFile(const std::filesystem::path& file, const std::string& name,
                                                   std::string& error) {
    std::string text;
    if (!engine::Assets::ReadText(file, text, error)) return nullptr;
    auto t = FromJson(file.string(), text, error);
    if (!t) return nullptr;
    // Set before BuildPrefab, which uses it for the prefab's name and copies it with the rest of
    // the data. Changes made to the returned template afterwards do not reach the prefab.
    t->Name = name;
    // The prefab keeps its own copy of the data: holding `t` itself would make a cycle through Template.
    t->Template = BuildPrefab(std::make_shared<const MapTemplate>(*t));
    return t;
}

}  // namespace skerry
