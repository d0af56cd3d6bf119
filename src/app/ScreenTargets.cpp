// Screen points of pieces, tiles and buttons for scripted input.
#include "app/ScreenTargets.h"

#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/InterfacePass.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiRect.h"
#include "game/Piece.h"
#include "managers/GameManager.h"

namespace skerry_app {

namespace {
bool ToScreen(engine::Vec3 world, engine::Vec2& out, std::string& why) {
    const engine::Camera* cam = skerry::GameManager::s_MainCamera.Get();
    if (!cam) {
        why = "there is no camera";
        return false;
    }
    out = cam->WorldToScreen(world);
    return true;
}

bool Matches(const engine::Button& b, const std::string& caption) {
    if (b.Object().Name() == caption) return true;
    for (engine::Label* l : b.Object().GetComponentsInChildren<engine::Label>())
        if (l->Text == caption) return true;
    return false;
}

void FindButtons(engine::SceneObject& o, const std::string& caption, std::vector<engine::Button*>& found) {
    if (!o.ActiveInHierarchy()) return;
    if (auto* b = o.GetComponent<engine::Button>();
        b && b->IsActiveAndEnabled() && b->Interactable && Matches(*b, caption)) {
        found.push_back(b);
        return;
    }
    for (int i = 0; i < o.ChildCount(); ++i) FindButtons(*o.Child(i), caption, found);
}

// The middle of the button's rectangle on the screen; false if it has none.
bool Middle(const engine::Button& b, engine::Vec2& out) {
    engine::UiRect* rect = b.Object().GetComponent<engine::UiRect>();
    if (!rect) return false;
    auto corners = rect->WorldCorners();
    out = (corners[0] + corners[2]) * 0.5f;
    return true;
}

// A press at `point` reaches `b`: nothing drawn over it (a menu's dimmer) takes it.
bool Reaches(engine::Engine& engine, const engine::Button& b, engine::Vec2 point) {
    for (engine::SceneObject* o = engine::RaycastInterface(engine, point); o; o = o->Parent())
        if (o == &b.Object()) return true;
    return false;
}
}  // namespace

bool SlotPiecePoint(const std::string& slot, engine::Vec2& out, std::string& why) {
    skerry::GameManager* gm = skerry::GameManager::s_Instance.Get();
    skerry::Piece* piece = gm ? gm->OfferedPiece(slot == "A") : nullptr;
    std::vector<skerry::Tile*> cells = piece ? piece->Cells() : std::vector<skerry::Tile*>{};
    if (cells.empty()) {
        why = "shop slot " + slot + " holds no piece";
        return false;
    }
    skerry::Tile* held = cells.front();
    for (skerry::Tile* t : cells)
        if (t->Coordinates.X == 0 && t->Coordinates.Y == 0) held = t;
    return ToScreen(held->Object().Position(), out, why);
}

bool TilePoint(engine::Vec2i tile, engine::Vec2& out, std::string& why) {
    skerry::GameManager* gm = skerry::GameManager::s_Instance.Get();
    skerry::Map* map = gm ? gm->Map.Get() : nullptr;
    skerry::Tile* t = map ? map->TileAt(tile) : nullptr;
    if (!t) {
        why = map ? "no tile (" + std::to_string(tile.X) + ", " + std::to_string(tile.Y) + ") on the map"
                  : "there is no map";
        return false;
    }
    // The drop reads a tile from the finger's point with a biased rounding: tile n covers offsets
    // [n - k_padding, n + 1 - k_padding) from its position (row and column 0 only [0, 1 - k_padding)),
    // so the tile's own position lies on the edge for row and column 0. Aim at the middle of the area
    // the drop reads as this tile, a quarter tile up and right of its middle.
    constexpr float k_ToReadMiddle = 0.5f - skerry::Map::k_padding;
    return ToScreen(t->Object().Position() + engine::Vec3{k_ToReadMiddle, 0, k_ToReadMiddle}, out, why);
}

bool ButtonPoint(engine::Engine& engine, const std::string& caption, engine::Vec2& out, std::string& why) {
    std::vector<engine::Button*> found;
    // The active scene first: its panels are what the player looks at.
    for (engine::Scene* scene : {&engine.ActiveScene(), &engine.PersistentScene()})
        for (int i = 0; i < scene->RootCount(); ++i) FindButtons(*scene->Root(i), caption, found);
    // Of the buttons that match, the first a finger can reach: one under an open menu cannot be.
    bool covered = false;
    for (engine::Button* b : found) {
        engine::Vec2 at;
        if (!Middle(*b, at)) continue;
        if (Reaches(engine, *b, at)) {
            out = at;
            return true;
        }
        covered = true;
    }
    why = covered ? "the button \"" + caption + "\" is covered by something drawn over it"
                  : "no visible button \"" + caption + "\"";
    return false;
}

}  // namespace skerry_app
