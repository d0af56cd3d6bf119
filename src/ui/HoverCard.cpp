// The hover card of troops, shop pieces and hidden islands.
#include "ui/HoverCard.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/Engine.h"
#include "engine/input/Input.h"
#include "engine/input/PointerTarget.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiRect.h"
#include "game/Agent.h"
#include "game/Map.h"
#include "game/Piece.h"
#include "game/Tile.h"
#include "game/TroopModel.h"
#include "managers/AgentManager.h"
#include "managers/GameManager.h"
#include "ui/GameOverPanel.h"
#include "util/Atlas.h"

namespace skerry {

namespace {

// The card's middle sits this far above the pointer, so a finger does not hide it.
constexpr float k_AboveThePointer = 84;

// The screen box of the troop's drawn body, its side margins (empty in the art) left out; false when it
// shows nothing.
bool BodyBox(const Agent& troop, const engine::Camera& cam, engine::Vec2& lo, engine::Vec2& hi) {
    // On a false return `lo` and `hi` may be left unset, so callers must test the result before
    // they read the box.
    const engine::SceneObject* model = troop._modelParent.Get();
    if (!model || !troop.Object().ActiveInHierarchy()) return false;
    for (const engine::SpriteRenderer* r : model->GetComponentsInChildren<engine::SpriteRenderer>(false)) {
        // The first enabled body renderer that has a sprite decides the box; other parts of the
        // model do not widen it.
        if (r->Object().Name() != TroopModel::k_BodyName || !r->GetSprite() || !r->Enabled()) continue;
        const engine::Sprite& s = *r->GetSprite();
        engine::Vec2 size = s.WorldSize();
        engine::Vec2 pivot = s.Pivot();
        auto corner = [&](float u, float v) {
            // `u` runs from the left and `v` from the top, both as fractions of the sprite, while
            // the pivot's y counts from the bottom, hence 1 - v. The sprite lies in the local x-z
            // plane. With a centred pivot and a 2 x 2 sprite, (0.2, 0.1) gives x = -0.6 and z =
            // 0.8.
            engine::Vec3 local{(u - pivot.x) * size.x, 0, (1 - v - pivot.y) * size.y};
            return cam.WorldToScreen(r->Object().TransformPoint(local));
        };
        // These two corners leave out a fifth of the width on each side and the top tenth; the box
        // reaches down to the sprite's bottom edge.
        engine::Vec2 a = corner(0.2f, 0.1f);
        engine::Vec2 b = corner(0.8f, 1.0f);
        // Sorted per axis, because the projected corners need not come out in low-to-high order.
        lo = {std::min(a.x, b.x), std::min(a.y, b.y)};
        hi = {std::max(a.x, b.x), std::max(a.y, b.y)};
        return hi.x > lo.x && hi.y > lo.y;
    }
    return false;
}

// The shop piece with a cell under the screen point, or null.
const Piece* PieceAt(const GameManager& gm, const engine::Camera& cam, engine::Vec2 screen) {
    // Tested cell by cell, so a gap in the piece's shape does not count as the piece. Slot A is
    // asked first and wins if both would match.
    for (bool slotA : {true, false}) {
        const Piece* piece = gm.OfferedPiece(slotA);
        if (!piece || !piece->Object().ActiveInHierarchy()) continue;
        for (const Tile* cell : piece->Cells())
            if (const auto* target = cell->Object().GetComponent<engine::PointerTarget>();
                target && target->ContainsScreenPoint(cam, screen))
                return piece;
    }
    return nullptr;
}

std::string Coins(int n) {
    return std::to_string(n) + (n == 1 ? " coin" : " coins");
}

HoverCard::Content PieceContent(const Piece& piece) {
    HoverCard::Content c;
    c.Kind = piece.IsClone() ? "clone" : "spawn";
    c.Price = piece.Price;
    c.Affordable = piece.CanAfford();
    // Without a player the purse counts as empty. The difference is used only when the piece
    // cannot be afforded: a price of 5 with 3 coins in hand reads "Troop: 2 coins short".
    const int have = GameManager::s_Player ? GameManager::s_Player->SoftCoins : 0;
    // What it brings always shows; the title says what the purse lacks, short enough for the card.
    if (c.Affordable)
        c.Title = std::string(piece.IsClone() ? "x2 piece" : "Troop piece") + ", " + Coins(c.Price);
    else
        c.Title = std::string(piece.IsClone() ? "x2" : "Troop") + ": " + Coins(c.Price - have) + " short";
    c.Detail = piece.IsClone() ? HoverCard::k_CloneDetail : HoverCard::k_SpawnDetail;
    return c;
}

}  // namespace

std::string HoverCard::KindName(const Agent& troop) {
    switch (troop.Data.Type) {
        case AgentType::PlayerMelee1:
        case AgentType::PlayerMelee2:
            return "Knight";
        case AgentType::PlayerRange1:
        case AgentType::PlayerRange2:
            return "Archer";
        case AgentType::EnemyMelee1:
        case AgentType::EnemyMelee2:
            return "Raider";
        case AgentType::EnemyRange1:
        case AgentType::EnemyRange2:
            return "Warlock";
        case AgentType::EnemyBoss:
            return "Boss";
    }
    // A type with no case above falls back to its InternalName, so a new troop kind still gets a
    // title.
    return troop.Data.InternalName;
}

// Goes from troops to shop pieces to islands and returns at the first match, so a troop standing
// over a hidden island hides that island's card. Without a camera no screen test is possible and
// the result is empty.
std::optional<HoverCard::Content> HoverCard::Find(engine::Vec2 screen) {
    engine::Camera* cam = GameManager::s_MainCamera.Get();
    AgentManager* agents = AgentManager::s_Instance.Get();
    if (!cam) return std::nullopt;
    const Agent* best = nullptr;
    float bestDistance = std::numeric_limits<float>::max();
    // Keeps the living troop whose box holds the point, edges included, and whose middle is
    // nearest. Where boxes overlap, distance to the middle settles which troop is meant.
    auto consider = [&](const Agent* a) {
        engine::Vec2 lo, hi;
        if (!a || a->IsDead() || !BodyBox(*a, *cam, lo, hi)) return;
        if (screen.x < lo.x || screen.x > hi.x || screen.y < lo.y || screen.y > hi.y) return;
        engine::Vec2 mid{(lo.x + hi.x) / 2, (lo.y + hi.y) / 2};
        float d = std::hypot(screen.x - mid.x, screen.y - mid.y);
        // The first listed wins a tie, so the choice never depends on anything but the game.
        if (d < bestDistance) {
            bestDistance = d;
            best = a;
        }
    };
    if (agents) {
        for (const engine::Ref<Agent>& ref : agents->Agents) consider(ref.Get());
        // The boss has its own reference and goes through the same test after the list. If it were
        // listed too, the second look would change nothing, since an equal distance does not
        // replace the best.
        consider(agents->Boss.Get());
    }
    if (best) {
        Content c;
        c.Kind = best->Data.InternalName;
        // Levels are stored from 0 and shown from 1: a player's knight with Level 2 reads "Knight,
        // level 3".
        c.Title = KindName(*best) + (best->IsPlayer ? "" : " (enemy)") + ", level " +
                  std::to_string(best->Data.Level + 1);
        c.Health = best->Health;
        c.TotalHealth = best->Data.TotalHealth;
        c.Attack = best->Attack;
        c.Detail = "Health " + std::to_string(c.Health) + "/" + std::to_string(c.TotalHealth) + "  Attack " +
                   std::to_string(c.Attack);
        return c;
    }
    GameManager* gm = GameManager::s_Instance.Get();
    if (!gm) return std::nullopt;
    if (const Piece* piece = PieceAt(*gm, *cam, screen)) return PieceContent(*piece);
    Map* map = gm->Map.Get();
    if (!map) return std::nullopt;
    Tile* t = map->TileAt(map->WorldToTileCoords(cam->ScreenToWorld(screen)));
    if (!t || t->Type != TileType::hidden) return std::nullopt;
    Content c;
    // Enemies are tested before the exit, so an exit island that shows skulls is described by its
    // enemies. An enemy island with no skulls to show falls through to the tests below.
    if (t->Contents == TileContents::enemies && t->ShownSkulls() > 0) {
        c.Kind = "island";
        c.Skulls = t->ShownSkulls();
        c.Title = "Enemy island";
        c.Detail = std::to_string(c.Skulls) +
                   (c.Skulls == 1 ? " skull: 1 enemy" : " skulls: " + std::to_string(c.Skulls) + " enemies");
    } else if (t->Contents == TileContents::reward && t->Chest && t->Chest->ActiveSelf()) {
        c.Kind = "chest";
        c.Title = "Chest";
        c.Detail = k_ChestDetail;
    } else if (t->IsExit()) {
        c.Kind = "exit";
        c.Title = "Exit island";
        c.Detail = k_ExitDetail;
    } else {
        return std::nullopt;
    }
    return c;
}

engine::Vec2 HoverCard::CardCentre(engine::Vec2 pointer, engine::Vec2 screen) {
    const engine::Vec2 half = k_CardSize * 0.5f;
    // The inner max keeps the upper bound from dropping below the lower one on a screen narrower
    // than the card, where std::clamp would be undefined.
    float x = std::clamp(pointer.x, half.x, std::max(half.x, screen.x - half.x));
    float y = pointer.y - k_AboveThePointer;
    // Near the top the card goes below the pointer instead.
    if (y < half.y) y = pointer.y + k_AboveThePointer;
    // The card is 96 high, so half is 48. A pointer at y = 100 would put the middle at 16, which
    // is too high, so it goes to 184 instead. From y = 132 downwards the card stays above the
    // pointer.
    return {x, std::clamp(y, half.y, std::max(half.y, screen.y - half.y))};
}

void HoverCard::OnCreate() {
    s_Instance = this;
    // Remembered so that OnLateFrame can tell a mouse that was moved from one that merely rests
    // where the game began.
    if (engine::Input* input = GetEngine().GetInput()) _startPosition = input->PointerPosition();
}

void HoverCard::OnLateFrame() {
    engine::Input* input = GetEngine().GetInput();
    if (!input || GameOverPanel::isOpen) return Hide();
    engine::Vec2 at = input->PointerPosition();
    bool asking = false;
    if (input->FromTouch()) {
        // A finger has no hover: it asks by staying down in one place.
        double now = GetEngine().GetTime().RealTime();
        if (input->PressedThisFrame()) {
            _pressedAt = now;
            _pressPosition = at;
        }
        engine::Vec2 moved = at - _pressPosition;
        // Lifting or straying cancels the press until the next one, since only a new press sets
        // the time again. A finger that drags away and comes back therefore does not bring up the
        // card.
        if (!input->Held() || std::hypot(moved.x, moved.y) > k_LongPressSlop) _pressedAt = -1;
        // The tiny allowance lets a wait that rounding leaves just short of the half second still
        // count.
        asking = _pressedAt >= 0 && now - _pressedAt + 1e-6 >= k_LongPressSeconds;
    } else {
        // A held button is a drag or a click on its way, and a mouse that has not moved since the game
        // began points at nothing in particular.
        _pressedAt = -1;
        // Once set, this stays set, so a mouse that returns to its exact starting point still gets
        // a card.
        if (at != _startPosition) _moved = true;
        asking = !input->Held() && _moved;
    }
    // Looked up again every frame while asking, so the text follows health and prices as they
    // change and the card goes when its subject does.
    std::optional<Content> found = asking ? Find(at) : std::nullopt;
    if (found)
        Show(*found, at);
    else
        Hide();
}

void HoverCard::Show(const Content& c, engine::Vec2 at) {
    // Stored before the card is looked up, so Shown() answers even when there is no card object to
    // draw.
    _shown = c;
    engine::SceneObject* card = Card.Get();
    if (!card) return;
    if (engine::Label* l = TitleLabel.Get()) l->Text = c.Title;
    if (engine::Label* l = DetailLabel.Get()) l->Text = c.Detail;
    engine::Vec2 screen{static_cast<float>(engine::Screen::Width()),
                        static_cast<float>(engine::Screen::Height())};
    if (auto* rect = card->GetComponent<engine::UiRect>()) rect->SetAnchoredPosition(CardCentre(at, screen));
    // Activated last, with text and position already in place, so the card does not appear with
    // its previous contents.
    if (!card->ActiveSelf()) card->SetActive(true);
}

void HoverCard::Hide() {
    _shown.reset();
    // Runs on every frame with nothing to show, so the card is switched off only if it is on.
    if (engine::SceneObject* card = Card.Get(); card && card->ActiveSelf()) card->SetActive(false);
}

HoverCard& BuildHoverCard(engine::SceneObject& canvas) {
    engine::SceneObject& root = canvas.CreateChild("HoverCard");
    // The component belongs to the root and only the child card is switched, so hiding the card
    // does not deactivate the object that runs the lookup.
    auto& hover = root.AddComponent<HoverCard>();
    engine::SceneObject& card = root.CreateChild("Card");
    // Anchored at the top-left corner, so its position is the pointer's in view pixels.
    engine::AddFixedRect(card, {0, 0}, HoverCard::k_CardSize, {0, 0});
    auto& plate = card.AddComponent<engine::Image>();
    plate.SetSprite(Atlas::GetSprite("UI", "dark_plate"));
    // The card never catches the pointer: it must not stand between a finger and the game.
    plate.RaycastTarget = false;
    engine::SceneObject& title = card.CreateChild("Title");
    // The title's box spans 34 pixels up from the card's middle and the detail's 30 pixels down
    // from it, so the two lines meet without overlapping. Both are 280 wide, 10 less than the card
    // on either side.
    engine::AddFixedRect(title, {0.5f, 0.5f}, {280, 34}, {0, -17});
    auto& titleLabel = title.AddComponent<engine::Label>();
    titleLabel.FontSize = 22;
    titleLabel.Color = engine::Rgba::White();
    engine::SceneObject& detail = card.CreateChild("Detail");
    engine::AddFixedRect(detail, {0.5f, 0.5f}, {280, 30}, {0, 15});
    auto& detailLabel = detail.AddComponent<engine::Label>();
    detailLabel.FontSize = 19;
    detailLabel.Color = {1.0f, 0.88f, 0.55f, 1};
    hover.Card = &card;
    hover.TitleLabel = &titleLabel;
    hover.DetailLabel = &detailLabel;
    card.SetActive(false);
    return hover;
}

}  // namespace skerry
