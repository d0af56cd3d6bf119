// The first-run lesson: until the player has placed a first piece, a hand acts out dragging the shop's
// spawn piece onto a tile of the map where it fits.
#pragma once

#include <optional>

#include <nlohmann/json.hpp>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "game/GameContext.h"
#include "tools/HandFollow.h"
#include "ui/DemoPointer.h"

namespace engine {
class Settings;
}

namespace skerry {

class Piece;

// Shows the hand (activates its object) while the shop is open with a piece in slot A, the player's
// finger is off the screen and a fitting tile exists; the hand then follows a DemoPointer from the
// piece to that tile. Once any piece has been placed it is stored in the settings and the hand stays
// hidden, in this run and every later one.
class Tutorial : public engine::Component {
public:
    // Stored setting: 1 once the player has placed a piece.
    static constexpr const char* k_DoneKey = "TUTORIAL_DONE";
    // The tutorial of the loaded game scene, if any.
    static constexpr Published<Tutorial, &GamePart::Hand> s_Instance{};

    engine::Ref<HandFollow> Hand;

    // Whether a piece has been placed, in this run or an earlier one (as `settings` keep it).
    static bool Done(engine::Settings& settings);
    // To be called on every successful drop, with the run's settings: stores the lesson as learnt and
    // hides the hand at once.
    static void PiecePlaced(engine::Settings& settings);

    bool HandVisible() const;
    // The map tile the demonstration carries slot A's piece to (where its centre cell lands); picked
    // again whenever slot A holds a new piece; empty when nothing fits or nothing was picked yet.
    std::optional<engine::Vec2i> Target() const { return _target; }
    // The demonstration finger of this frame (what the hand follows).
    const PointerSample& Sample() const { return _sample; }
    const DemoPointer& Demo() const { return _demo; }

protected:
    void OnCreate() override;
    void OnFrame() override;

private:
    void Hide();
    // Slot A's piece, unless the shop is closed or the piece is on its way out.
    static Piece* SpawnPiece();
    // Among the tiles where `piece` fits: one whose land would reveal a hidden island (that is what
    // brings the shop back), else any; the nearest to the shop first. Leaves no ghost on the map.
    static std::optional<engine::Vec2i> PickTarget(Piece& piece);
    // The demonstration's two screen points: the piece's centre cell and the finger point of the target.
    static bool ScreenPoints(const Piece& piece, engine::Vec2i target, engine::Vec2& from, engine::Vec2& to);

    DemoPointer _demo;
    PointerSample _sample;
    engine::Ref<Piece> _pickedFor;
    std::optional<engine::Vec2i> _target;
};

// Builds the tutorial and its hidden hand under `canvas`. Call it after what the hand points at and
// before the panels that must cover it: later children draw on top.
Tutorial& BuildTutorialHand(engine::SceneObject& canvas);

// The report's "hand" {visible, pos (screen pixels of the fingertip), scale} and "tutorialDone" of the
// game on `engine`.
void FillTutorialState(engine::Engine& engine, nlohmann::json& state);

}  // namespace skerry
