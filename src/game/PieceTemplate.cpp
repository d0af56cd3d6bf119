// Reading and checking piece template files and the shop's draw list, and building the piece object.
#include "game/PieceTemplate.h"

#include <cmath>
#include <cstdint>
#include <span>

#include <nlohmann/json.hpp>

#include "engine/Assets.h"
#include "engine/DataReader.h"
#include "engine/SceneObject.h"
#include "engine/input/PointerTarget.h"
#include "engine/render/SortGroup.h"
#include "engine/render/SpriteRenderer.h"
#include "game/Grid3x3Reference.h"
#include "game/Map.h"
#include "game/Piece.h"
#include "game/Tile.h"
#include "util/Atlas.h"

namespace skerry {

namespace {
// Above every troop on the map (their orders stay below about 320).
constexpr int k_PieceSortOrder = 400;
}  // namespace

namespace {

constexpr int k_SpawnCount = 5;
constexpr int k_MaxPrice = 999;

// A cell's offset from the centre, with y up: row 0 is the top of the frame.
engine::Vec2i CellCoordinates(int index) {
    return {index % 3 - 1, 1 - index / 3};
}

// Empty when the island art can draw the cells, else why not.
std::string ShapeFault(const std::array<bool, 9>& cells) {
    std::vector<engine::Vec2i> present;
    for (int i = 0; i < 9; ++i)
        if (cells[static_cast<size_t>(i)] && i != 4) present.push_back(CellCoordinates(i));
    auto isSide = [](engine::Vec2i c) { return std::abs(c.X) + std::abs(c.Y) == 1; };
    switch (present.size()) {
        case 0:
            return "";
        case 1:
            return isSide(present[0]) ? ""
                                      : "two cells must be the centre and a side neighbour, not a corner";
        case 2: {
            engine::Vec2i side = present[0], corner = present[1];
            if (!isSide(side)) std::swap(side, corner);
            // The corner must sit one step across from the side neighbour, making an L of the three.
            engine::Vec2i step = corner - side;
            bool isL = isSide(side) && !isSide(corner) && std::abs(step.X) + std::abs(step.Y) == 1 &&
                       (step.X == 0) != (side.X == 0);
            if (!isL)
                return "three cells must be an L: the centre, a side neighbour and the corner next to it";
            // The island art draws this L (a 2 × 2 block without its lower-left cell) only when it is
            // held by the upper-left end; held by the lower-right end it has no sprites.
            if (side == engine::Vec2i{0, 1} && corner == engine::Vec2i{-1, 1})
                return "this L (the centre, the cell above it and the upper-left corner) has no island art "
                       "(the same L held by its other end, [\"...\", \".##\", \"..#\"], is drawable)";
            return "";
        }
        default:
            return "";  // four or more cells are drawn as single cells, in any layout
    }
}

engine::PrefabRef BuildPrefab(std::shared_ptr<const PieceTemplate> data) {
    auto p = std::make_shared<engine::Prefab>();
    p->Name = "Piece_" + data->Name;
    p->Build = [data](engine::SceneObject& root) {
        auto& piece = root.AddComponent<Piece>();
        auto& holder = root.AddComponent<Grid3x3Reference>();
        // A piece is drawn as one unit over the whole map, troops included, so a dragged piece never
        // slips under what stands on the land it passes over.
        root.AddComponent<engine::SortGroup>().SortOrder = k_PieceSortOrder;
        piece.Tiles = &holder;
        piece.Price = data->Price;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) {
                size_t index = static_cast<size_t>(r * 3 + c);
                if (!data->Cells[index]) continue;
                engine::SceneObject& o =
                    root.CreateChild("Cell_" + std::to_string(r) + "_" + std::to_string(c));
                engine::Vec2i at = CellCoordinates(static_cast<int>(index));
                o.SetLocalPosition({static_cast<float>(at.X), 0, static_cast<float>(at.Y)});
                Tile& tile = Tile::BuildTemplate(o);
                tile.Coordinates = at;
                tile.Type = TileType::land;
                tile.Contents = TileContents::empty;
                // A piece is only its islands; the sea square behind them belongs to the map.
                tile.BackRenderer->SetEnabled(false);
                // The piece is picked up by any of its cells, above the map's tiles.
                auto& target = o.AddComponent<engine::PointerTarget>();
                target.Area = engine::PointerTarget::Shape::Box;
                target.Size = {1, 1};
                target.SortOrder = 30;
                holder.references[index] = &tile;
            }
        for (size_t i = 0; i < data->SpawnPositions.size(); ++i) {
            engine::SceneObject& s = root.CreateChild("Spawn" + std::to_string(i));
            s.SetLocalPosition(data->SpawnPositions[i]);
            piece.SpawnPositions.emplace_back(&s);
        }
        engine::SceneObject& x2 = root.CreateChild("x2");
        x2.SetLocalPosition({0.55f, 0, -0.45f});
        x2.SetLocalScale({0.6f, 0.6f, 0.6f});
        auto& badge = x2.AddComponent<engine::SpriteRenderer>();
        badge.SetSprite(Atlas::GetSprite("UI", "x2_badge"));
        badge.SortOrder = 40;
        piece.x2Text = &x2;
    };
    return p;
}

}  // namespace

std::shared_ptr<PieceTemplate> PieceTemplate::FromJson(const std::string& file, const std::string& text,
                                                       std::string& error) {
    engine::DataReader reader(file, error);
    engine::DataField doc = reader.ParseObject(text);
    if (!reader.Ok()) return nullptr;
    // First, so that a misspelt field is named as such rather than reported missing.
    if (!doc.OnlyFields({"cells", "price", "spawnPositions"},
                        "unknown field (cells, price or spawnPositions)"))
        return nullptr;

    auto t = std::make_shared<PieceTemplate>();
    engine::DataField cells = doc["cells"];
    if (!cells.Exists()) return cells.Fail("missing");
    if (!cells.IsArray() || cells.Size() != 3)
        return cells.Fail("must be a list of 3 rows of 3 characters, top row first");
    for (size_t r = 0; r < 3; ++r) {
        std::string row;
        if (!cells[r].Read(row, "must be a string of 3 characters, '#' for land or '.' for none"))
            return nullptr;
        if (row.size() != 3)
            return cells[r].Fail("must be a string of 3 characters, '#' for land or '.' for none");
        for (size_t c = 0; c < 3; ++c) {
            if (row[c] != '#' && row[c] != '.')
                return cells[r].Fail(std::string("character '") + row[c] +
                                     "' is neither '#' (land) nor '.' (none)");
            t->Cells[r * 3 + c] = row[c] == '#';
        }
    }
    if (!t->Cells[4])
        return cells[1].Fail("the centre cell must be land: the piece is held and placed by it");
    if (std::string why = ShapeFault(t->Cells); !why.empty()) return cells.Fail(why);

    if (!doc["price"].ReadOptional(t->Price, 0, k_MaxPrice, "must be a whole number of coins",
                                   "must be 0 to " + std::to_string(k_MaxPrice) + " coins"))
        return nullptr;

    engine::DataField spawns = doc["spawnPositions"];
    if (!spawns.Exists()) return spawns.Fail("missing");
    if (!spawns.IsArray()) return spawns.Fail("must be a list of 5 points [x, z]");
    if (spawns.Size() != k_SpawnCount)
        return spawns.Fail("has " + std::to_string(spawns.Size()) +
                           " points; a piece has 5, one for each waiting troop");
    for (size_t i = 0; i < spawns.Size(); ++i) {
        double p[2];
        if (!spawns[i].ReadList(std::span<double>(p), "must be a point [x, z] of two numbers"))
            return nullptr;
        const double x = p[0], z = p[1];
        // A cell covers one tile round its middle, edges included.
        bool onLand = false;
        for (int i2 = 0; i2 < 9 && !onLand; ++i2) {
            engine::Vec2i c = CellCoordinates(i2);
            onLand =
                t->Cells[static_cast<size_t>(i2)] && std::abs(x - c.X) <= 0.5 && std::abs(z - c.Y) <= 0.5;
        }
        if (!onLand)
            return spawns[i].Fail(
                "lies on no land cell of the piece (x right, z up, in tiles from the centre)");
        t->SpawnPositions.push_back({static_cast<float>(x), 0, static_cast<float>(z)});
    }
    return t;
}

std::shared_ptr<PieceTemplate> PieceTemplate::LoadAsset(engine::Assets& assets, const std::string& path,
                                                        std::string& error) {
    std::filesystem::path file = assets.Resolve(path, {".json"}, error);
    if (file.empty()) return nullptr;
    std::string text;
    if (!engine::Assets::ReadText(file, text, error)) return nullptr;
    auto t = FromJson(file.string(), text, error);
    if (!t) return nullptr;
    t->Name = path.substr(path.find_last_of('/') + 1);
    // The prefab keeps its own copy of the data: holding `t` itself would make a cycle through Template.
    t->Template = BuildPrefab(std::make_shared<const PieceTemplate>(*t));
    return t;
}

std::shared_ptr<DrawList> DrawList::LoadAsset(engine::Assets& assets, const std::string& path,
                                              std::string& error) {
    std::filesystem::path file = assets.Resolve(path, {".json"}, error);
    if (file.empty()) return nullptr;
    std::string text;
    if (!engine::Assets::ReadText(file, text, error)) return nullptr;
    return FromJson(assets, file.string(), text, error);
}

std::shared_ptr<DrawList> DrawList::FromJson(engine::Assets& assets, const std::string& file,
                                             const std::string& text, std::string& error) {
    engine::DataReader reader(file, error);
    engine::DataField doc = reader.ParseObject(text);
    if (!reader.Ok()) return nullptr;
    if (!doc.OnlyFields({"draws"}, "unknown field (draws)")) return nullptr;
    engine::DataField draws = doc["draws"];
    if (!draws.Exists()) return draws.Fail("missing");
    if (!draws.IsArray() || draws.Size() == 0)
        return draws.Fail("must be a list of at least one draw {\"A\": piece, \"B\": piece}");

    auto list = std::make_shared<DrawList>();
    for (size_t i = 0; i < draws.Size(); ++i) {
        engine::DataField entry = draws[i];
        if (!entry.IsObject()) return entry.Fail("must be an object {\"A\": piece, \"B\": piece}");
        if (!entry.OnlyFields({"A", "B"}, "unknown field (A or B)")) return nullptr;
        std::string names[2];
        std::shared_ptr<PieceTemplate> pieces[2];
        for (int slot = 0; slot < 2; ++slot) {
            engine::DataField at = entry[slot == 0 ? "A" : "B"];
            std::string name;
            if (!at.Exists()) return at.Fail("missing");
            if (!at.ReadName(name, "must be the name of a piece template")) return nullptr;
            if (name.find_first_of("/\\.") != std::string::npos)
                return at.Fail(
                    "\"" + name +
                    "\" must be a piece name, not a path (\"Single\", not \"Pieces/Single.json\")");
            std::string why;
            pieces[slot] = assets.Load<PieceTemplate>("Pieces/" + name, why);
            if (!pieces[slot])
                return at.Fail("piece \"" + name + "\" cannot be used (" +
                               (why.empty() ? "not loaded" : why) + ")");
            names[slot] = name;
        }
        list->Draws.push_back({pieces[0]->Template, pieces[1]->Template});
        list->Names.emplace_back(names[0], names[1]);
    }
    return list;
}

}  // namespace skerry
