// A land piece of the shop: one to nine island cells in a 3 × 3 frame, a price, and the places its
// waiting troops stand on. The player drags it from its slot onto the map.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/PointerHandler.h"
#include "engine/Ref.h"
#include "engine/render/Ray.h"
#include "engine/ui/Label.h"
#include "game/Grid3x3Reference.h"
#include "game/Map.h"

namespace skerry {

class Piece : public engine::Component, public engine::PointerHandler {
public:
    // The cells, row-major from the top-left; a present cell's Coordinates are its offset from the centre.
    engine::Ref<Grid3x3Reference> Tiles;
    int32_t Price = 5;
    // Where the waiting troops of a spawn piece stand (the first five are used).
    std::vector<engine::Ref<engine::SceneObject>> SpawnPositions;
    // The "x2" mark of a clone piece.
    engine::Ref<engine::SceneObject> x2Text;
    // The shop's price label beside this piece; shown in k_PriceShort while the purse cannot pay.
    engine::Ref<engine::Label> PriceLabel;
    // Run once the piece has been placed: OnPlace first, then OnEntityEnter. A piece with OnEntityEnter
    // set is a clone piece (its land is tinted light blue).
    std::function<void()> OnPlace;
    std::function<void()> OnEntityEnter;

    engine::Vec3 _dragOffset{0, 0, 1};
    engine::Plane _dragPlane;
    engine::Vec3 _objectivePosition;
    engine::Vec3 _startPosition;
    bool _dragging = false;
    bool _hor = false;
    bool _right = false;
    bool _yDir = false;

    static constexpr float k_CloneTint = 0.9f;
    // A piece the purse cannot pay for: greyed, its price in red; it cannot be picked up.
    static constexpr engine::Rgba k_Unaffordable{0.55f, 0.55f, 0.6f, 1};
    static constexpr engine::Rgba k_PriceShort{1, 0.42f, 0.38f, 1};
    static constexpr engine::Rgba k_PriceOk{1, 1, 1, 1};

    bool IsClone() const { return static_cast<bool>(OnEntityEnter); }
    // The light-blue tint of clone land, or white.
    engine::Rgba LandTint() const;
    // Authoring: writes every present cell's coordinates (its offset from the centre), land, empty, and
    // plays its drop animation. The running game never calls it.
    void SetupTiles();
    // The present cells in array order (top row first, left to right).
    std::vector<Tile*> Cells() const;
    // The purse holds the price.
    bool CanAfford() const;
    // Whether the piece shows now as one the purse cannot pay for.
    bool LooksUnaffordable() const { return _looksUnaffordable; }

    void OnBeginDrag(const engine::PointerEvent& e) override;
    void OnDrag(const engine::PointerEvent& e) override;
    void OnEndDrag(const engine::PointerEvent& e) override;

protected:
    // Recognises the shape and gives every cell its shop sprite.
    void OnFirstFrame() override;
    // Follows the finger while dragged.
    void OnFrame() override;

private:
    // Greys the piece (cells, badge, waiting troops) and reddens its price while the purse is short.
    void ShowAffordable(bool affordable);
    // Where the pointer's ray meets the drag plane; false when it misses.
    bool PointerPoint(engine::Vec2 screen, engine::Vec3& hit) const;
    void TintCells(engine::Rgba color);
    // Moves the waiting troops' places onto the map cells the piece landed on (centre at `coords`).
    void SetTroopsDown(const skerry::Map& map, engine::Vec2i coords);
    void LogPlace(engine::Vec2i coords, bool ok);

    bool _looksUnaffordable = false;
    bool _lookShown = false;
};

}  // namespace skerry
