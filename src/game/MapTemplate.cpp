// Reading and checking map template files, and building the map object they describe.
#include "game/MapTemplate.h"

#include <fstream>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/Assets.h"
#include "engine/NavMeshSurface.h"
#include "engine/SceneObject.h"
#include "engine/render/SpriteRenderer.h"
#include "game/Map.h"
#include "game/Ship.h"
#include "game/Tile.h"
#include "util/Atlas.h"

namespace skerry {

engine::Vec3 TileCenter(engine::Vec2i c) {
    return {-2.5f + static_cast<float>(c.X), 0, -2.8f + static_cast<float>(c.Y)};
}

std::string MapTemplate::Picture() const {
    std::string out;
    for (int y = 8; y >= 0; --y) {
        for (int x = 0; x < 6; ++x) out += At(x, y).Letter;
        out += '\n';
    }
    return out;
}

namespace {

bool ReadVec3(const nlohmann::json& doc, const char* field, engine::Vec3& out, std::string& why) {
    if (!doc.contains(field)) {
        why = std::string(field) + ": missing";
        return false;
    }
    const auto& v = doc[field];
    if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number()) {
        why = std::string(field) + ": must be [x, y, z]";
        return false;
    }
    out = {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
    return true;
}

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

        engine::SceneObject& tiles = root.CreateChild("Tiles");
        map.TileParent = &tiles;
        for (const MapTemplate::TileEntry& cell : data->Tiles) {
            engine::SceneObject& o = tiles.CreateChild("Tile_" + std::to_string(cell.Coordinates.X) + "_" +
                                                       std::to_string(cell.Coordinates.Y));
            o.SetLocalPosition(TileCenter(cell.Coordinates));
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
            float g = (cell.Coordinates.X + cell.Coordinates.Y) % 2 == 0 ? 1.0f : 0.0f;
            gridSprite.Color = {g, g, g, 0.05f};
            gridSprite.SortOrder = 5;  // under every island, its shadow and the ghost
            if (cell.Type == TileType::empty)
                tile.IslandRenderer->Object().SetActive(false);
            else
                tile.IslandRenderer->SetSprite(Atlas::GetSprite("Islands", tile.IslandSpriteName("_01")));
        }
        map.PieceParent = &root.CreateChild("Pieces");

        engine::SceneObject& dock = root.CreateChild("Dock");
        dock.SetLocalPosition({0, 0, -3.75f});
        auto& dockSprite = dock.AddComponent<engine::SpriteRenderer>();
        dockSprite.SetSprite(Atlas::GetSprite("Game", "dock"));
        dockSprite.SortOrder = 21;
        map.Dock = &dock;

        engine::SceneObject& ship = root.CreateChild("Ship");
        ship.SetLocalPosition({-10, 0, -4.6f});
        auto& shipSprite = ship.AddComponent<engine::SpriteRenderer>();
        shipSprite.SetSprite(Atlas::GetSprite("Game", "ship"));
        shipSprite.SortOrder = 22;
        map.Ship = &ship.AddComponent<Ship>();
    };
    return p;
}

}  // namespace

std::shared_ptr<MapTemplate> MapTemplate::FromJson(const std::string& file, const std::string& text,
                                                   std::string& error) {
    auto fail = [&](const std::string& where, const std::string& why) -> std::shared_ptr<MapTemplate> {
        error = file + ": " + where + ": " + why;
        return nullptr;
    };
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded()) return fail("(file)", "not valid JSON");
    if (!doc.is_object()) return fail("(file)", "must be a JSON object");
    auto t = std::make_shared<MapTemplate>();
    std::string why;
    for (auto [field, out] :
         {std::pair{"spawnPosition", &t->SpawnPosition}, std::pair{"startPosition", &t->StartPosition},
          std::pair{"exitLeftPosition", &t->ExitLeftPosition},
          std::pair{"exitRightPosition", &t->ExitRightPosition}})
        if (!ReadVec3(doc, field, *out, why)) return fail(field, why.substr(why.find(':') + 2));

    if (!doc.contains("legend") || !doc["legend"].is_object())
        return fail("legend", "missing or not an object");
    std::map<char, TileEntry> legend;
    for (auto& [key, entry] : doc["legend"].items()) {
        std::string where = "legend \"" + key + "\"";
        if (key.size() != 1) return fail(where, "a legend key is one letter");
        if (!entry.is_object()) return fail(where, "must be an object");
        TileEntry cell;
        cell.Letter = key[0];
        if (!entry.contains("type") || !entry["type"].is_string()) return fail(where + ".type", "missing");
        auto type = ParseTileType(entry["type"].get<std::string>());
        if (!type)
            return fail(where + ".type",
                        "unknown type \"" + entry["type"].get<std::string>() + "\" (empty, land or hidden)");
        cell.Type = *type;
        if (entry.contains("contents")) {
            auto contents = entry["contents"].is_string()
                                ? ParseTileContents(entry["contents"].get<std::string>())
                                : std::nullopt;
            if (!contents)
                return fail(where + ".contents",
                            "unknown contents (empty, entrance, enemies, boss, reward, exit_r or exit_l)");
            cell.Contents = *contents;
        }
        if (entry.contains("difficulty")) {
            if (!entry["difficulty"].is_number_integer())
                return fail(where + ".difficulty", "must be a whole number");
            cell.Difficulty = entry["difficulty"].get<int>();
        }
        if (cell.Contents == TileContents::enemies && (cell.Difficulty < -1 || cell.Difficulty > 5))
            return fail(where + ".difficulty",
                        "an enemies tile shows difficulty + 1 skulls, at most five: -1 (none) to 5");
        for (auto [field, out] :
             {std::pair{"sprite", &cell.SpritePrefix}, std::pair{"suffix", &cell.SpriteSuffix}}) {
            if (!entry.contains(field)) continue;
            if (!entry[field].is_string()) return fail(where + "." + field, "must be a string");
            *out = entry[field].get<std::string>();
        }
        for (auto& [f, v] : entry.items())
            if (f != "type" && f != "contents" && f != "difficulty" && f != "sprite" && f != "suffix")
                return fail(where + "." + f, "unknown field");
        legend[cell.Letter] = cell;
    }

    if (!doc.contains("rows") || !doc["rows"].is_array()) return fail("rows", "missing or not a list");
    const auto& rows = doc["rows"];
    if (rows.size() != 9)
        return fail("rows", "has " + std::to_string(rows.size()) +
                                " rows; a map has 9 (cells would be missing or outside the grid)");
    t->Tiles.resize(54);
    for (size_t i = 0; i < rows.size(); ++i) {
        int y = 8 - static_cast<int>(i);
        std::string where = "rows[" + std::to_string(i) + "] (row " + std::to_string(y) + ")";
        if (!rows[i].is_string()) return fail(where, "must be a string of 6 letters");
        std::string row = rows[i].get<std::string>();
        if (row.size() != 6)
            return fail(where, "has " + std::to_string(row.size()) + " tiles; a row has 6 (" +
                                   (row.size() > 6 ? "tiles outside the grid" : "cells missing") + ")");
        for (int x = 0; x < 6; ++x) {
            auto it = legend.find(row[static_cast<size_t>(x)]);
            if (it == legend.end())
                return fail("tile (" + std::to_string(x) + ", " + std::to_string(y) + ")",
                            std::string("letter '") + row[static_cast<size_t>(x)] + "' is not in the legend");
            TileEntry cell = it->second;
            cell.Coordinates = {x, y};
            t->Tiles[static_cast<size_t>(y * 6 + x)] = cell;
        }
    }
    // Troops are sent to each of these points, so each must be on walkable ground (land or an island).
    for (auto [field, pos] :
         {std::pair{"spawnPosition", t->SpawnPosition}, std::pair{"startPosition", t->StartPosition},
          std::pair{"exitLeftPosition", t->ExitLeftPosition},
          std::pair{"exitRightPosition", t->ExitRightPosition}}) {
        int x = static_cast<int>(std::lround(pos.x + 2.5f));
        int y = static_cast<int>(std::lround(pos.z + 2.8f));
        bool onGrid = x >= 0 && x < 6 && y >= 0 && y < 9;
        if (!onGrid || t->At(x, y).Type == TileType::empty)
            return fail(field, "must lie on land or an island of the map, not on the sea");
    }
    return t;
}

std::shared_ptr<MapTemplate> MapTemplate::LoadAsset(engine::Assets& assets, const std::string& path,
                                                    std::string& error) {
    std::filesystem::path file = assets.Resolve(path, {".json"}, error);
    if (file.empty()) return nullptr;
    std::ifstream in(file, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    auto t = FromJson(file.string(), buffer.str(), error);
    if (!t) return nullptr;
    t->Name = path.substr(path.find_last_of('/') + 1);
    // The prefab keeps its own copy of the data: holding `t` itself would make a cycle through Template.
    t->Template = BuildPrefab(std::make_shared<const MapTemplate>(*t));
    return t;
}

}  // namespace skerry
