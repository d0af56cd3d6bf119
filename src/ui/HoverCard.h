// The hover card: what a troop, an island still hidden or a shop piece is, shown under the mouse or a
// long press.
#pragma once

#include <optional>
#include <string>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/SceneObject.h"
#include "engine/ui/Label.h"
#include "game/GameContext.h"

namespace skerry {

class Agent;
class Tile;

// Each frame, after the troops have moved, looks for what lies under the pointer: the mouse while no
// button is held, or a finger held still for k_LongPressSeconds. A troop (its drawn body) names its kind,
// health and attack; a shop piece what it brings and its price; a hidden island what it holds (an enemy
// island its skull count, the chest, the exit). The card floats above the pointer, kept on the screen.
// It only reads the game: nothing it does changes a fight.
class HoverCard : public engine::Component {
public:
    static constexpr float k_LongPressSeconds = 0.5f;
    // A finger that moves further than this (pixels) from where it went down is dragging, not asking.
    static constexpr float k_LongPressSlop = 12.0f;
    static constexpr engine::Vec2 k_CardSize{300, 96};

    // What the card shows; Kind is the troop's InternalName, "island" (enemies), "chest", "exit", or a
    // shop piece's kind, "spawn" or "clone" (with its Price and whether the purse pays it).
    struct Content {
        std::string Kind;
        std::string Title;
        std::string Detail;
        int Health = 0;
        int TotalHealth = 0;
        int Attack = 0;
        int Skulls = 0;
        int Price = 0;
        bool Affordable = false;
    };
    static constexpr const char* k_ChestDetail = "Levels up your squad";
    static constexpr const char* k_ExitDetail = "Reach it to win this map";
    static constexpr const char* k_SpawnDetail = "Brings one more troop";
    static constexpr const char* k_CloneDetail = "Doubles the squad";

    static constexpr Published<HoverCard, &GamePart::Hover> s_Instance{};

    engine::Ref<engine::SceneObject> Card;
    engine::Ref<engine::Label> TitleLabel;
    engine::Ref<engine::Label> DetailLabel;

    // What the card shows now; empty while it is hidden.
    const std::optional<Content>& Shown() const { return _shown; }
    // What the card would show for the pointer at `screen` (view pixels): the troop whose body is under
    // it and nearest its middle, else the shop piece under it, else the hidden island under it (enemies,
    // chest or exit). Empty over anything else.
    static std::optional<Content> Find(engine::Vec2 screen);
    // Where the card's middle goes for the pointer at `pointer` on a screen of `screen` pixels: above
    // it, or below it near the top edge, and always wholly on the screen.
    static engine::Vec2 CardCentre(engine::Vec2 pointer, engine::Vec2 screen);
    // Readable name of a troop kind ("Archer", "Raider", ...).
    static std::string KindName(const Agent& troop);

protected:
    void OnCreate() override;
    void OnLateFrame() override;

private:
    void Show(const Content& c, engine::Vec2 at);
    void Hide();

    std::optional<Content> _shown;
    double _pressedAt = -1;
    engine::Vec2 _pressPosition;
    engine::Vec2 _startPosition;
    bool _moved = false;
};

// Builds the card under `canvas` (an object with a Canvas), hidden. Build it late, so it draws over the
// game's interface (the game-over panel still covers it).
HoverCard& BuildHoverCard(engine::SceneObject& canvas);

}  // namespace skerry
