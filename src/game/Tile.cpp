// Tile set-up and visuals.
#include "game/Tile.h"

#include <cstdio>

#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "engine/ParticleEffect.h"
#include "engine/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTweens.h"
#include "game/Map.h"
#include "managers/AgentManager.h"
#include "managers/FXManager.h"
#include "managers/GameManager.h"
#include "managers/SoundManager.h"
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

void Tile::ShapeBackLike(const Tile& from) {
    if (engine::SpriteRenderer* back = BackRenderer.Get())
        back->SetSprite(Atlas::GetSprite("Islands", from.IslandSpriteName(k_BackStage)));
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
    if (auto* exit = ExitMarker.Get()) {
        exit->SetActive(type == TileType::hidden && IsExit());
        // The board points off the map, the way the ship leaves.
        if (auto* r = exit->GetComponent<engine::SpriteRenderer>())
            r->FlipX = content == TileContents::exit_l;
    }
    if (type == TileType::hidden && content == TileContents::boss) StandBossOnIsland();
    if (type == TileType::hidden && content == TileContents::enemies) {
        for (size_t i = 0; i < Skulls.size(); ++i)
            if (auto* skull = Skulls[i].Get()) skull->SetActive(static_cast<int>(i) <= Difficulty);
    }
    if (type == TileType::land || type == TileType::hidden) SetProps();
    // An island still to be reached shows what it holds, and nothing else there: its props wait until
    // it is land (they are drawn all the same, so the run's random numbers are the same either way).
    bool marked =
        type == TileType::hidden && (content == TileContents::enemies || content == TileContents::reward ||
                                     content == TileContents::boss || IsExit());
    for (auto& ref : _props)
        if (engine::SpriteRenderer* prop = ref.Get()) prop->SetEnabled(!marked);
    if (type != TileType::empty) ShapeBackLike(*this);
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
    engine::Random& rng = GetEngine().Rng();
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
    // Low on the tile: a tall prop grows up the picture, and must not reach into the row above.
    const engine::Vec3 propSpots[] = {{-0.26f, 0, 0.0f}, {0.26f, 0, 0.08f}, {0.04f, 0, -0.26f}};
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
    tile.ExitMarker = &marker("Exit", "exit_marker", {0, 0, -0.1f}, 0.8f);
    // The first skull in the middle, the others round it, so one to five read at a glance.
    const engine::Vec3 skullSpots[] = {
        {0, 0, 0.02f}, {-0.27f, 0, 0.24f}, {0.27f, 0, 0.24f}, {-0.27f, 0, -0.2f}, {0.27f, 0, -0.2f}};
    for (int i = 0; i < 5; ++i)
        tile.Skulls.emplace_back(
            &marker(("Skull" + std::to_string(i)).c_str(), "skull", skullSpots[i], 0.6f));

    engine::SceneObject& drop = o.CreateChild("DropPS");
    // A missing effect file is reported by the loader; the effect then ends at once. A prefab is built
    // off-scene, so no object leads to an engine yet: the run's engine loads it.
    drop.AddComponent<engine::ParticleEffect>().Data =
        engine::Engine::Current()->GetAssets().Load<engine::ParticleEffectData>("Effects/Drop");
    drop.SetActive(false);
    tile.DropPS = &drop;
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

// ---- drop and reveal

void Tile::Animate(bool mult) {
    engine::Engine& e = GetEngine();
    engine::SceneObject& o = Object();
    engine::Vec3 p = o.LocalPosition();
    o.SetLocalScale({1.3f, 1.3f, 1.3f});
    if (engine::SpriteRenderer* island = IslandRenderer.Get()) {
        island->Object().SetActive(true);
        island->SetSprite(Atlas::GetSprite("Islands", IslandSpriteName("_01")));
        float c = mult ? 0.9f : 1.0f;
        island->Color = {c, c, 1, 1};
    }
    o.SetLocalPosition({p.x, p.y + 1, p.z});
    e.Tweens().LocalMove(o, p, 0.1f).SetEase(engine::Ease::InQuart);
    e.Tweens().Scale(o, 1.0f, 0.1f).SetEase(engine::Ease::InQuart).OnComplete([this] {
        if (engine::SceneObject* drop = DropPS.Get()) drop->SetActive(true);
    });
    // Each dropped tile asks for its own rebuild of the map it belongs to; they all land in one frame.
    // A piece's own cell belongs to no map and rebuilds nothing.
    e.Delay(this, 0.3f, [this] {
        if (Map* map = Object().GetComponentInParent<Map>())
            if (engine::NavMeshSurface* surface = map->NavSurface.Get()) surface->BuildNavMesh();
    });
}

void Tile::StandBossOnIsland() {
    AgentManager* agents = AgentManager::s_Instance.Get();
    Agent* boss = agents ? agents->Boss.Get() : nullptr;
    engine::SceneObject* model = boss ? boss->_modelParent.Get() : nullptr;
    // Its size when it stands: it may still be growing in from nothing.
    float scale = boss ? boss->Data.Scale * Agent::k_BaseScaleX : 0;
    if (!model || scale <= 0) return;
    // The boss waits at a fixed point near the top edge of its island; drawn there, its body would
    // stand over the sea. Its picture alone moves down to the lower half of this tile.
    float feet = Object().Position().z - 0.25f;
    model->SetLocalPosition({0, 0, (feet - boss->Object().Position().z) / scale});
}

void Tile::FocusCamera(float ox, float oz, float size) {
    engine::Engine& e = GetEngine();
    engine::Vec3 here = Object().Position();
    if (engine::Camera* cam = GameManager::s_MainCamera.Get()) {
        e.Tweens().MoveAxis(cam->Object(), 0, here.x + ox, 0.5f).SetEase(engine::Ease::OutQuart);
        e.Tweens().MoveAxis(cam->Object(), 2, here.z + oz, 0.5f).SetEase(engine::Ease::OutQuart);
        engine::TweenOrthoSize(e.Tweens(), *cam, size, 0.5f).SetEase(engine::Ease::OutQuart);
    }
    if (AgentManager* agents = AgentManager::s_Instance.Get()) agents->SetDestination(here, false);
}

void Tile::ShrinkTroops() {
    AgentManager* agents = AgentManager::s_Instance.Get();
    if (!agents) return;
    for (auto& ref : agents->Agents) {
        Agent* a = ref.Get();
        if (!a) continue;
        // On the side it faces, not the sign its scale has now (an enemy spawned for this close-up is
        // still at 0), and kept there if it turns while it shrinks.
        a->ScaleTo(a->Data.Scale * 0.5f * Agent::k_BaseScaleX, 0.5f);
    }
}

void Tile::Reveal() {
    engine::Engine& e = GetEngine();
    e.GetReport().LogEvent("act",
                           {{"x", Coordinates.X}, {"y", Coordinates.Y}, {"contents", ToString(Contents)}});
    AgentManager* agents = AgentManager::s_Instance.Get();
    GameManager* gm = GameManager::s_Instance.Get();
    // Reached, the island is land like any other and shows its props.
    for (auto& ref : _props)
        if (engine::SpriteRenderer* prop = ref.Get()) prop->SetEnabled(true);
    if (engine::SceneObject* exit = ExitMarker.Get()) exit->SetActive(false);
    // Whether a reached island still acts is the game's to say (a decided game stays decided).
    if (!gm || !gm->MayAct(*this)) return;
    switch (Contents) {
        case TileContents::enemies: {
            FocusCamera(0, -0.3f, 1);
            size_t spawnCount = 0;
            for (auto& ref : Skulls) {
                engine::SceneObject* skull = ref.Get();
                if (!skull || !skull->ActiveInHierarchy() || spawnCount >= _skullEnemies.size()) continue;
                skull->SetActive(false);
                const AgentData* entry = AgentData::Find(_skullEnemies[spawnCount]);
                if (entry && agents) agents->Spawn(*entry, false, skull->Position(), true, true, false);
                ++spawnCount;
            }
            ShrinkTroops();
            gm->EnemiesFound(RevealedBy);
            break;
        }
        case TileContents::boss: {
            FocusCamera(-0.5f, -0.1f, 2);
            if (SoundManager* sound = SoundManager::s_Instance.Get()) sound->Play("Boss_Wake", 0.9f, 1);
            if (engine::SceneObject* marker = Boss.Get()) e.Tweens().Scale(*marker, 0.0f, 0.3f);
            Agent* boss = agents ? agents->Boss.Get() : nullptr;
            // Awake, the boss is drawn where it stands again: it fights from there.
            if (engine::SceneObject* model = boss ? boss->_modelParent.Get() : nullptr)
                e.Tweens().LocalMove(*model, {0, 0, 0}, 0.3f);
            for (int i = 0; i < 2 && boss; ++i) {
                engine::Vec3 r = e.Rng().InsideUnitSphere();
                engine::Vec3 at = boss->Object().Position() + engine::Vec3{r.x * 0.4f, 0, r.z * 0.4f};
                AgentType kind = _skullEnemies[static_cast<size_t>(
                    e.Rng().Range(0, static_cast<int>(_skullEnemies.size())))];
                if (const AgentData* entry = AgentData::Find(kind))
                    agents->Spawn(*entry, false, at, true, true, false);
            }
            if (agents) agents->ActivateBoss();
            ShrinkTroops();
            gm->EnemiesFound(RevealedBy);
            break;
        }
        case TileContents::reward: {
            FocusCamera(0, -0.3f, 1);
            engine::SceneObject* chest = Chest.Get();
            ShrinkTroops();
            if (!chest) break;
            e.Tweens().Scale(*chest, 0.3f, 0.3f);
            e.Tweens().ShakeRotation(*chest, 0.5f, {0, 0, 3}, 50, 90, true).SetDelay(1.0f);
            e.Tweens().Scale(*chest, 0.4f, 0.5f).SetDelay(1.0f).OnComplete([this, chest] {
                engine::Engine& en = GetEngine();
                if (FXManager* fx = FXManager::s_Instance.Get()) fx->UpgradeFX(chest->Position());
                if (SoundManager* sound = SoundManager::s_Instance.Get()) sound->Play("Chest_Open", 0.8f, 1);
                if (AgentManager* m = AgentManager::s_Instance.Get())
                    for (auto& ref : m->AgentsPlayer)
                        if (Agent* a = ref.Get())
                            en.Delay(a, en.Rng().Range(0.0f, 0.2f), [a] { a->LevelUp(); });
                en.Tweens().Scale(*chest, 0.0f, 0.2f).SetEase(engine::Ease::InBack);
                if (GameManager* g = GameManager::s_Instance.Get()) g->ChestOpened(RevealedBy);
            });
            break;
        }
        case TileContents::exit_r:
        case TileContents::exit_l:
            gm->ExitReached(Contents == TileContents::exit_r);
            break;
        case TileContents::empty:
        case TileContents::entrance:
            break;
    }
}

}  // namespace skerry
