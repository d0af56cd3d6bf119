// The first-run tutorial hand: when it shows, where it leads, and when it is done for good.
#include "ui/Tutorial.h"

#include <cmath>

#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "engine/Settings.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiRect.h"
#include "game/Map.h"
#include "game/Piece.h"
#include "managers/GameManager.h"
#include "util/Atlas.h"

namespace skerry {

namespace {
// The hand picture's size on screen (the sprite is 128 × 160) and its fingertip, from the top-left.
constexpr engine::Vec2 k_HandSize{104, 130};
constexpr engine::Vec2 k_Fingertip{26.0f / 128, 8.0f / 160};

double Thousandths(float v) {
    return std::round(static_cast<double>(v) * 1000) / 1000;
}
}  // namespace

bool Tutorial::Done(engine::Settings& settings) {
    return settings.GetInt(k_DoneKey, 0) != 0;
}

void Tutorial::PiecePlaced(engine::Settings& settings) {
    // Written once: every write goes to disk.
    if (!Done(settings)) settings.SetInt(k_DoneKey, 1);
    if (Tutorial* t = s_Instance.Get()) t->Hide();
}

void Tutorial::OnCreate() {
    s_Instance = this;
}

bool Tutorial::HandVisible() const {
    const HandFollow* h = Hand.Get();
    return h && h->Object().ActiveInHierarchy();
}

void Tutorial::Hide() {
    if (HandFollow* h = Hand.Get(); h && h->Object().ActiveSelf()) h->Object().SetActive(false);
    _demo.Restart();
}

Piece* Tutorial::SpawnPiece() {
    GameManager* gm = GameManager::s_Instance.Get();
    Piece* p = gm && gm->ShopOpen() ? gm->OfferedPiece(true) : nullptr;
    return p && !p->Cells().empty() ? p : nullptr;
}

std::optional<engine::Vec2i> Tutorial::PickTarget(Piece& piece) {
    GameManager* gm = GameManager::s_Instance.Get();
    Map* map = gm ? gm->Map.Get() : nullptr;
    if (!map) return std::nullopt;
    const engine::Vec3 shop = piece.Object().Position();
    std::optional<engine::Vec2i> best;
    bool bestReveals = false;
    float bestDistance = 0;
    for (int y = 0; y < Map::k_mapSizeY; ++y)
        for (int x = 0; x < Map::k_mapSizeX; ++x) {
            // The map's own test, so the lesson never shows a drop the game would refuse.
            if (!map->CanAddPiece({x, y}, piece)) continue;
            const bool reveals = map->GhostReveals() > 0;
            const engine::Vec3 p = map->TileAt({x, y})->Object().Position();
            const float distance = std::hypot(p.x - shop.x, p.z - shop.z);
            if (!best || (reveals && !bestReveals) || (reveals == bestReveals && distance < bestDistance)) {
                best = engine::Vec2i{x, y};
                bestReveals = reveals;
                bestDistance = distance;
            }
        }
    // The test paints a ghost; the player must never see one they did not drag.
    map->ClearGhosts();
    return best;
}

bool Tutorial::ScreenPoints(const Piece& piece, engine::Vec2i target, engine::Vec2& from, engine::Vec2& to) {
    const engine::Camera* cam = piece.GetEngine().MainCamera();
    GameManager* gm = GameManager::s_Instance.Get();
    const Map* map = gm ? gm->Map.Get() : nullptr;
    const Tile* tile = map ? map->TileAt(target) : nullptr;
    std::vector<Tile*> cells = piece.Cells();
    if (!cam || !tile || cells.empty()) return false;
    const Tile* held = cells.front();
    for (const Tile* t : cells)
        if (t->Coordinates.X == 0 && t->Coordinates.Y == 0) held = t;
    from = cam->WorldToScreen(held->Object().Position());
    // A drop reads the tile under the finger with a bias of k_padding (see Map::WorldToTileCoords): the
    // middle of what reads as this tile is a quarter tile up and right of the tile's middle.
    constexpr float k_ToReadMiddle = 0.5f - Map::k_padding;
    to = cam->WorldToScreen(tile->Object().Position() + engine::Vec3{k_ToReadMiddle, 0, k_ToReadMiddle});
    return true;
}

void Tutorial::OnFrame() {
    HandFollow* follow = Hand.Get();
    if (!follow) return;
    Piece* piece = Done(GetEngine().GetSettings()) ? nullptr : SpawnPiece();
    const engine::Input* input = GetEngine().GetInput();
    // A finger on the screen is the player at work: the lesson waits, and never repaints the map
    // under their drag.
    const bool held = input && input->Held();
    if (piece && !held && piece != _pickedFor.Get()) {
        _pickedFor = piece;
        _target = PickTarget(*piece);
    }
    engine::Vec2 from;
    engine::Vec2 to;
    if (!piece || held || !_target || !ScreenPoints(*piece, *_target, from, to)) {
        Hide();
        return;
    }
    if (!follow->Object().ActiveSelf()) {
        follow->Object().SetActive(true);
        // It appears on the piece rather than flying in from wherever it was last hidden.
        engine::Vec2 local;
        if (auto* rect = Object().GetComponent<engine::UiRect>();
            rect && rect->ScreenPointToLocal(from, local)) {
            follow->Object().SetLocalPosition({local.x, local.y, 0});
            follow->objectivePosition = local;
        }
        if (engine::SceneObject* picture = follow->hand.Get()) picture->SetLocalScale({1, 1, 1});
    }
    _sample = _demo.Step(from, to);
}

Tutorial& BuildTutorialHand(engine::SceneObject& canvas) {
    engine::SceneObject& root = canvas.CreateChild("TutorialHand");
    // A canvas of its own, so the hand's camera is set on it and not on the one it sits in.
    root.AddComponent<engine::Canvas>();
    auto& area = root.AddComponent<engine::UiRect>();
    area.AnchorMin = {0, 0};
    area.AnchorMax = {1, 1};
    area.SizeDelta = {0, 0};

    engine::SceneObject& followObject = root.CreateChild("HandFollow");
    followObject.SetActive(false);
    engine::SceneObject& picture = followObject.CreateChild("Hand");
    auto& rect = picture.AddComponent<engine::UiRect>();
    rect.SizeDelta = k_HandSize;
    // Squeezes about the fingertip, which stays on the point it shows.
    rect.Pivot = k_Fingertip;
    auto& image = picture.AddComponent<engine::Image>();
    image.SetSprite(Atlas::GetSprite("UI", "hand"));
    // Never in the way of the piece it points at.
    image.RaycastTarget = false;

    auto& follow = followObject.AddComponent<HandFollow>();
    follow.hand = &picture;
    auto& tutorial = root.AddComponent<Tutorial>();
    tutorial.Hand = &follow;
    follow.Pointer = [owner = engine::Ref<Tutorial>(&tutorial)]() -> std::optional<PointerSample> {
        if (const Tutorial* t = owner.Get()) return t->Sample();
        return std::nullopt;
    };
    return tutorial;
}

void FillTutorialState(engine::Engine& engine, nlohmann::json& state) {
    const Tutorial* t = Tutorial::s_Instance.Get();
    const HandFollow* h = t ? t->Hand.Get() : nullptr;
    nlohmann::json hand = {{"visible", false}, {"pos", nullptr}, {"scale", nullptr}};
    if (h) {
        engine::Vec2 tip = engine::FrameOf(h->Object()).ToScreen.Apply({0, 0});
        const engine::SceneObject* picture = h->hand.Get();
        hand = {{"visible", t->HandVisible()},
                {"pos", {Thousandths(tip.x), Thousandths(tip.y)}},
                {"scale", picture ? nlohmann::json(Thousandths(picture->LocalScale().x)) : nlohmann::json()}};
    }
    state["hand"] = std::move(hand);
    state["tutorialDone"] = Tutorial::Done(engine.GetSettings());
}

}  // namespace skerry
