// Piece shape recognition, dragging and dropping.
#include "game/Piece.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "engine/render/Camera.h"
#include "managers/GameManager.h"
#include "managers/SoundManager.h"
#include "ui/Tutorial.h"
#include "util/Atlas.h"

namespace skerry {

namespace {
// Cells of a piece lie within one step of its centre, so this gives 0 for the centre, 1 for a side
// neighbour and about 1.41 for a diagonal one. The square root of 1 is exact, so comparing with
// 1.0f is reliable.
float Length(engine::Vec2i c) {
    return std::sqrt(static_cast<float>(c.X * c.X + c.Y * c.Y));
}
constexpr engine::Rgba k_NoFit{1, 0.2f, 0.2f, 1};
// A drop that fits but reveals no island.
constexpr engine::Rgba k_NoReveal{1, 0.78f, 0.2f, 1};
}  // namespace

// White for an ordinary piece. A clone has its red and green multiplied by k_CloneTint while blue
// stays full. Code that resets the land's colour must use this and not plain white, or a clone
// would lose its look.
engine::Rgba Piece::LandTint() const {
    float c = IsClone() ? k_CloneTint : 1.0f;
    return {c, c, 1, 1};
}

// Gathered anew on each call, skipping empty places of the grid. A piece without a grid gives an
// empty list, so callers can loop over it without a check.
std::vector<Tile*> Piece::Cells() const {
    std::vector<Tile*> out;
    if (Grid3x3Reference* grid = Tiles.Get())
        for (auto& ref : grid->references)
            if (Tile* t = ref.Get()) out.push_back(t);
    return out;
}

void Piece::SetupTiles() {
    Grid3x3Reference* grid = Tiles.Get();
    if (!grid) return;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            if (Tile* t = grid->GetAt(row, col)) {
                // Turns grid places into offsets from the centre, with y pointing up: row 1,
                // column 1 becomes (0, 0) and row 0, column 2 becomes (1, 1).
                t->Setup(col - 1, 1 - row, TileType::land, TileContents::empty);
                t->Animate(IsClone());
            }
}

// GCC 12 misreads libstdc++'s inlined string copies here as overlapping (-Wrestrict false positive).
#if !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
// Works out the piece's shape from its cells' offsets and gives each cell the matching part of the
// island picture. Two cells make a bar and three an L; with any other count each cell keeps the
// "1x1" prefix.
void Piece::OnFirstFrame() {
    // Gives OnFrame a target to glide to before the first OnDrag sets one.
    _objectivePosition = Object().Position();
    std::vector<Tile*> cells = Cells();
    const size_t n = cells.size();
    const Tile* elbow = nullptr;
    const Tile* corner = nullptr;
    for (const Tile* t : cells) {
        float d = Length(t->Coordinates);
        // In an L that starts at the centre, the side neighbour is the bend and the diagonal cell
        // is the far end.
        if (!elbow && d == 1.0f) elbow = t;
        if (!corner && d > 1.0f) corner = t;
    }
    if (n == 2 && elbow) {
        _hor = std::abs(elbow->Coordinates.X) > std::abs(elbow->Coordinates.Y);
        _right = elbow->Coordinates.X > 0;
        _yDir = elbow->Coordinates.Y > 0;
    }
    if (n == 3 && elbow) {
        // The bend tells whether the L leaves the centre sideways or up and down; the far end
        // tells towards which side and height it goes.
        _hor = std::abs(elbow->Coordinates.X) > std::abs(elbow->Coordinates.Y);
        if (corner) {
            _right = corner->Coordinates.X > 0;
            _yDir = corner->Coordinates.Y > 0;
        }
    }
    int lNumber;
    // An L can be centred on either of its ends, and both must give the same number. Cells (0, 0),
    // (1, 0), (1, 1) go sideways, right and up: 1. The same shape centred on its upper end is (0,
    // 0), (0, -1), (-1, -1), which goes down and left: also 1.
    if (_hor && _right)
        lNumber = _yDir ? 1 : 4;
    else if (_hor)
        lNumber = _yDir ? 3 : 2;
    else if (_right)
        lNumber = _yDir ? 2 : 3;
    else
        lNumber = _yDir ? 4 : 1;

    for (Tile* t : cells) {
        if (engine::SpriteRenderer* shadow = t->Shadow.Get()) shadow->Object().SetActive(false);
        engine::SpriteRenderer* island = t->IslandRenderer.Get();
        // Lower rows get the higher order, 29 for y = 1 and 31 for y = -1, so they draw over the
        // row above.
        if (island) island->SortOrder = 30 - t->Coordinates.Y;
        t->SpriteNamePrefix = "1x1";
        float d = Length(t->Coordinates);
        if (n == 2) {
            t->SpriteNamePrefix = _hor ? "2x1" : "1x2";
            bool isN = d == 1.0f;
            // Part 0 is the left or upper cell and part 1 the right or lower one, whichever of
            // them is the centre. With the neighbour at (-1, 0), _right is false, so the neighbour
            // gets 0 and the centre 1.
            int v = ((_hor && _right == isN) || (!_hor && _yDir != isN)) ? 1 : 0;
            t->SpriteNameSuffix = "_" + std::to_string(v);
        } else if (n == 3) {
            // The bend keeps part 1 and the two ends take 0 and 2: cells (0, 0), (1, 0), (1, 1)
            // get _0, _1 and _2.
            int end = 1;
            if (d != 1.0f) {
                if (_hor && _right)
                    end = d < 1 ? 0 : 2;
                else if (d < 1)
                    end = _yDir ? 0 : 2;
                else
                    end = _yDir ? 2 : 0;
            }
            t->SpriteNamePrefix = "L" + std::to_string(lNumber);
            t->SpriteNameSuffix = "_" + std::to_string(end);
        }
        if (island) {
            island->Object().SetActive(true);
            island->SetSprite(Atlas::GetSprite("Islands", t->IslandSpriteName("_00")));
        }
    }
}
#if !defined(__clang__)
#pragma GCC diagnostic pop
#endif

// Remembers the look it painted, so that OnFrame calls it again only when the answer changes.
void Piece::ShowAffordable(bool affordable) {
    _lookShown = true;
    _looksUnaffordable = !affordable;
    TintCells(affordable ? LandTint() : k_Unaffordable);
    // The badge and the waiting troops keep their own alpha (shadows are see-through).
    const engine::Rgba dim = affordable ? engine::Rgba::White() : k_Unaffordable;
    for (engine::SpriteRenderer* r : Object().GetComponentsInChildren<engine::SpriteRenderer>(true)) {
        bool cell = false;
        // Land cells are left out because TintCells has just coloured them; painting them here
        // would replace a clone's tint with plain white.
        for (Tile* t : Cells()) cell = cell || r == t->IslandRenderer.Get();
        if (!cell) r->Color = {dim.r, dim.g, dim.b, r->Color.a};
    }
    if (engine::Label* price = PriceLabel.Get()) price->Color = affordable ? k_PriceOk : k_PriceShort;
}

// Affordability is not repainted during a drag, which leaves the tints of OnDrag in place.
void Piece::OnFrame() {
    if (!_dragging) {
        const bool affordable = CanAfford();
        if (!_lookShown || affordable == _looksUnaffordable) ShowAffordable(affordable);
        return;
    }
    // The share of the remaining way covered this frame: about a sixth at 60 frames a second. The
    // clamp makes a frame longer than 0.1 s land on the target instead of overshooting it.
    float t = std::clamp(GetEngine().GetTime().DeltaTime() * 10.0f, 0.0f, 1.0f);
    engine::Vec3 p = Object().Position();
    Object().SetPosition(p + (_objectivePosition - p) * t);
}

// A price equal to the coins held can be paid; without a player nothing can.
bool Piece::CanAfford() const {
    return GameManager::s_Player && GameManager::s_Player->SoftCoins >= Price;
}

// Uses the plane set by OnBeginDrag, so it has meaning only once a drag has begun. `hit` is left
// untouched when the result is false.
bool Piece::PointerPoint(engine::Vec2 screen, engine::Vec3& hit) const {
    const engine::Camera* cam = GetEngine().MainCamera();
    if (!cam) return false;
    engine::Ray ray = cam->ScreenPointToRay(screen);
    float enter = 0;
    if (!_dragPlane.Raycast(ray, enter)) return false;
    hit = ray.At(enter);
    return true;
}

void Piece::TintCells(engine::Rgba color) {
    for (Tile* t : Cells())
        if (engine::SpriteRenderer* island = t->IslandRenderer.Get()) island->Color = color;
}

void Piece::OnBeginDrag(const engine::PointerEvent&) {
    if (!CanAfford()) return;
    // A level plane at the height where the piece stood, so dragging moves the piece across the
    // map without lifting it.
    _dragPlane = engine::Plane::Through({0, 1, 0}, Object().Position());
    _startPosition = Object().Position();
    GetEngine().Tweens().Scale(Object(), 1.2f, 0.3f);
    _dragging = true;
}

void Piece::OnDrag(const engine::PointerEvent& e) {
    if (!CanAfford()) return;
    engine::Vec3 h;
    if (!PointerPoint(e.Position, h)) return;
    // Only the target is set here; OnFrame does the moving.
    _objectivePosition = h + _dragOffset;
    GameManager* gm = GameManager::s_Instance.Get();
    skerry::Map* map = gm ? gm->Map.Get() : nullptr;
    if (!map) return;
    // Taken from the pointer's own point, without _dragOffset: the tile under the finger counts,
    // not the one under the drawn piece.
    engine::Vec2i coords = map->WorldToTileCoords(h);
    // One test paints the ghost; every cell takes the same tint from it.
    bool fits = map->CanAddPiece(coords, *this);
    // GhostReveals must be read after CanAddPiece, since it speaks of the ghost that call has just
    // painted.
    TintCells(!fits ? k_NoFit : map->GhostReveals() > 0 ? LandTint() : k_NoReveal);
}

void Piece::OnEndDrag(const engine::PointerEvent& e) {
    if (!CanAfford()) return;
    _dragging = false;
    engine::Vec3 h;
    if (!PointerPoint(e.Position, h)) return;
    engine::Engine& en = GetEngine();
    GameManager* gm = GameManager::s_Instance.Get();
    skerry::Map* map = gm ? gm->Map.Get() : nullptr;
    engine::Vec2i coords = map ? map->WorldToTileCoords(h) : engine::Vec2i{};
    // The tile is found as in OnDrag, so the drop goes where the ghost was shown. Without a map
    // the drop counts as refused.
    bool placed = map && map->AddPiece(coords, *this);
    // Logs refused drops too. It reads the slot from the piece's parent, so it runs before the
    // shop is closed and the piece destroyed.
    LogPlace(coords, placed);
    if (placed) {
        SetTroopsDown(*map, coords);
        if (SoundManager* sound = SoundManager::s_Instance.Get()) sound->Play("Land_Drop", 0.7f, 1);
        Tutorial::PiecePlaced(GetEngine().GetSettings());
        // `placed` can be true only with a map, and the map came from gm, so gm needs no check
        // here.
        gm->CloseShop();
        gm->AddSoftCoin(-Price);
        if (OnPlace) OnPlace();
        if (OnEntityEnter) OnEntityEnter();
        engine::SceneObject* self = &Object();
        // Destroyed a moment later, so the object is not torn down while its own handler is still
        // running.
        en.Delay(this, 0.05f, [self] { self->Destroy(); });
        return;
    }
    if (SoundManager* sound = SoundManager::s_Instance.Get()) sound->Play("Drop_Refused", 0.6f, 1);
    // Put back directly: with _dragging off, OnFrame no longer moves the piece.
    Object().SetPosition(_startPosition);
    en.Tweens().Scale(Object(), 0.8f, 0.1f);
    // Needed because OnFrame repaints only when affordability changes; otherwise the tint of the
    // last OnDrag would stay on the piece.
    TintCells(LandTint());
    if (map) map->ClearGhosts();
}

void Piece::SetTroopsDown(const skerry::Map& map, engine::Vec2i coords) {
    const Tile* centre = map.TileAt(coords);
    if (!centre) return;
    // While dragged the piece is drawn a row above the finger and grown, and its waiting troops ride
    // on it there; set down, each stands where its place lies on the land the piece became.
    engine::Vec3 landing = centre->Object().Position();
    // The local position leaves out the piece's drag scale: a spot 1 unit from the centre lands 1
    // unit from the tile's centre, not 1.2.
    for (auto& ref : SpawnPositions)
        if (engine::SceneObject* spot = ref.Get()) spot->SetPosition(landing + spot->LocalPosition());
}

// GCC 12 misreads libstdc++'s inlined string copies here as overlapping (-Wrestrict false positive).
#if !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
void Piece::LogPlace(engine::Vec2i coords, bool ok) {
    GameManager* gm = GameManager::s_Instance.Get();
    const engine::SceneObject* parent = Object().Parent();
    // Stays empty when the piece hangs under neither shop slot.
    std::string slot;
    if (gm && parent == gm->ShopPieceAParent.Get()) slot = "A";
    if (gm && parent == gm->ShopPieceBParent.Get()) slot = "B";
    GetEngine().GetReport().LogEvent(
        "place", {{"slot", slot}, {"tile", {coords.X, coords.Y}}, {"ok", ok}, {"price", Price}});
}
#if !defined(__clang__)
#pragma GCC diagnostic pop
#endif

}  // namespace skerry
