// Tile set-up and visuals.
#include "game/Tile.h"

#include <cstdio>

#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "util/Atlas.h"

namespace skerry {

namespace {
std::string PropName(const char* prefix, int n) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s%02d", prefix, n);
    return buf;
}
}  // namespace

std::string Tile::IslandSpriteName(const std::string& stage) const {
    return SpriteNamePrefix + stage + SpriteNameSuffix;
}

int Tile::ShownSkulls() const {
    int n = 0;
    for (auto& s : Skulls)
        if (s && s->ActiveSelf()) ++n;
    return n;
}

void Tile::Setup(int x, int y, TileType type, TileContents content) {
    Coordinates = {x, y};
    Type = type;
    Contents = content;
    Unlocked = false;
    Explored = false;
    if (auto* back = BackRenderer.Get()) back->SortOrder = 19 - y;
    if (auto* island = IslandRenderer.Get()) island->SortOrder = 20 - y;
    if (auto* props = _propsGroup.Get()) props->SortOrder = 21 - y;
    if (auto* island = IslandRenderer.Get()) {
        island->Object().SetActive(type != TileType::empty);
        // y is height in the top-down view, so this scale leaves the picture as drawn; the island art
        // already carries its tenth of a tile above and below.
        island->Object().SetLocalScale({1, 1.2f, 1});
    }
    if (auto* fog = FogRenderer.Get()) fog->SortOrder = 30;
    if (auto* chest = Chest.Get())
        chest->SetActive(type == TileType::hidden && content == TileContents::reward);
    if (auto* boss = Boss.Get()) boss->SetActive(false);
    if (type == TileType::hidden && content == TileContents::enemies) {
        for (size_t i = 0; i < Skulls.size(); ++i)
            if (auto* skull = Skulls[i].Get()) skull->SetActive(static_cast<int>(i) <= Difficulty);
    }
    if (type == TileType::land || type == TileType::hidden) SetProps();
    if (auto* back = BackRenderer.Get()) {
        float g = ((x + y) % 2 == 0 || type == TileType::land) ? 1.0f : 0.0f;
        float a = type == TileType::land ? 1.0f : 0.05f;
        back->Color = {g, g, g, a};
    }
    if (auto* fog = FogRenderer.Get()) fog->SetEnabled(true);
    if (auto* nav = NavModifier.Get())
        nav->Area =
            type == TileType::empty ? engine::NavModifier::k_NotWalkable : engine::NavModifier::k_Walkable;
}

void Tile::SetProps() {
    engine::Random& rng = engine::Engine::Current()->Rng();
    for (auto& ref : _props) {
        float r = rng.Value();
        std::string name;
        if (Contents == TileContents::boss) {
            if (r < 0.2f)
                name = PropName("boss2_prop_", rng.Range(2, 7));
            else if (r < 0.25f)
                name = PropName("boss2_prop_", rng.Range(0, 2));
        } else if (Contents == TileContents::reward) {
            if (r < 0.4f)
                name = PropName("boss_prop_", rng.Range(0, 7));
            else if (r < 0.5f)
                name = PropName("boss_prop_", 7);
        } else {
            if (r < 0.3f)
                name = PropName("prop_", rng.Range(0, 9));
            else if (r < 0.35f)
                name = PropName("prop_", rng.Range(9, 11));
        }
        if (!name.empty())
            if (auto* prop = ref.Get()) prop->SetSprite(Atlas::GetSprite("Props", name));
    }
}

Tile& Tile::BuildTemplate(engine::SceneObject& o) {
    Tile& tile = o.AddComponent<Tile>();
    tile.NavModifier = &o.AddComponent<engine::NavModifier>();

    auto& back = o.CreateChild("Back").AddComponent<engine::SpriteRenderer>();
    back.SetSprite(Atlas::GetSprite("Game", "tile_back"));
    tile.BackRenderer = &back;

    engine::SceneObject& islandObj = o.CreateChild("Island");
    auto& island = islandObj.AddComponent<engine::SpriteRenderer>();
    tile.IslandRenderer = &island;
    engine::SceneObject& shadowObj = islandObj.CreateChild("Shadow");
    shadowObj.SetLocalPosition({0.06f, 0, -0.1f});
    auto& shadow = shadowObj.AddComponent<engine::SpriteRenderer>();
    shadow.SetSprite(Atlas::GetSprite("Game", "island_shadow"));
    shadow.SortOrder = 10;  // under every row's back layer and island
    tile.Shadow = &shadow;

    engine::SceneObject& props = o.CreateChild("Props");
    tile._propsGroup = &props.AddComponent<engine::SortGroup>();
    const engine::Vec3 propSpots[] = {{-0.26f, 0, 0.12f}, {0.24f, 0, 0.24f}, {0.06f, 0, -0.22f}};
    for (const engine::Vec3& spot : propSpots) {
        engine::SceneObject& p = props.CreateChild("Prop");
        p.SetLocalPosition(spot);
        p.SetLocalScale({0.55f, 0.55f, 0.55f});
        tile._props.emplace_back(&p.AddComponent<engine::SpriteRenderer>());
    }

    auto marker = [&o](const char* name, const char* sprite, engine::Vec3 at,
                       float scale) -> engine::SceneObject& {
        engine::SceneObject& m = o.CreateChild(name);
        m.SetLocalPosition(at);
        m.SetLocalScale({scale, scale, scale});
        auto& r = m.AddComponent<engine::SpriteRenderer>();
        r.SetSprite(Atlas::GetSprite("Game", sprite));
        r.SortOrder = 25;
        m.SetActive(false);
        return m;
    };
    tile.Chest = &marker("Chest", "chest_closed", {0, 0, 0}, 0.8f);
    tile.Boss = &marker("Boss", "boss_marker", {0, 0, 0}, 1.0f);
    // The first skull in the middle, the others round it, so one to five read at a glance.
    const engine::Vec3 skullSpots[] = {
        {0, 0, 0.02f}, {-0.27f, 0, 0.24f}, {0.27f, 0, 0.24f}, {-0.27f, 0, -0.2f}, {0.27f, 0, -0.2f}};
    for (int i = 0; i < 5; ++i)
        tile.Skulls.emplace_back(
            &marker(("Skull" + std::to_string(i)).c_str(), "skull", skullSpots[i], 0.6f));
    return tile;
}

void Tile::RevealFoW() {
    if (Explored) return;
    Explored = true;
    if (auto* fog = FogRenderer.Get()) fog->SetEnabled(false);
}

void Tile::UpdateVisuals() {
    if (Type == TileType::empty) return;
    float c = Type == TileType::land ? 1.0f : 0.5f;
    if (auto* back = BackRenderer.Get()) back->Color = {c, c, c, 1};
    if (auto* island = IslandRenderer.Get()) {
        island->Object().SetActive(true);
        island->SetSprite(Atlas::GetSprite("Islands", "1x1_01"));
    }
}

}  // namespace skerry
