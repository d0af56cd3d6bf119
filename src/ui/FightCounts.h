// Who is winning: the badges that count each side's standing troops while a fight lasts.
#pragma once

#include <optional>
#include <utility>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/SceneObject.h"
#include "engine/ui/Label.h"
#include "game/GameContext.h"

namespace skerry {

// Who is winning: how many troops of each side still stand, on two badges (a knight and its number,
// a skull and its number) while a fight lasts. It only reads the troop manager.
class FightCounts : public engine::Component {
public:
    static constexpr Published<FightCounts, &GamePart::Fights> s_Instance{};
    static constexpr engine::Vec2 k_BadgeSize{58, 84};

    engine::Ref<engine::SceneObject> Plate;
    engine::Ref<engine::Label> PlayerLabel;
    engine::Ref<engine::Label> EnemyLabel;

    // The counts to show now, {squad, enemies}: empty outside a fight.
    static std::optional<std::pair<int, int>> Counts();

protected:
    void OnCreate() override;
    void OnLateFrame() override;
};

// Builds the counts' plate under `canvas`, hidden until a fight.
FightCounts& BuildFightCounts(engine::SceneObject& canvas);

}  // namespace skerry
