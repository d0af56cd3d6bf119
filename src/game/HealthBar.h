// The thin bar over a troop that has been hit: its side's colour, as long as the health it has left.
#pragma once

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/render/SpriteRenderer.h"

namespace skerry {

class Agent;

// Lives on a child of the troop's object. After the troops have moved it shows the bar of a troop that
// is in play, alive and short of its full health, and hides it otherwise; it keeps the bar unmirrored
// whichever side the troop faces. It only reads the troop.
class HealthBar : public engine::Component {
public:
    // Over every troop (a bar is never under a body), under shots and a dragged piece.
    static constexpr int k_SortOrder = 390;
    // How far over the top of the troop's standing picture the bar sits, in the troop's own units.
    static constexpr float k_OverHead = 0.08f;
    static constexpr engine::Rgba k_PlayerColor{0.24f, 0.55f, 1.0f, 1};
    static constexpr engine::Rgba k_EnemyColor{0.89f, 0.24f, 0.23f, 1};

    engine::Ref<Agent> Troop;
    engine::Ref<engine::SpriteRenderer> Back;
    engine::Ref<engine::SpriteRenderer> Fill;

    // The bar is drawn now.
    bool Shown() const;
    // Whether `troop` wants its bar: in play, alive and hurt.
    static bool Wanted(const Agent& troop);

    // Builds the bar under the troop template's object `o`, hidden.
    static HealthBar& Build(engine::SceneObject& o, Agent& troop);

protected:
    void OnLateFrame() override;

private:
    void SetShown(bool shown);
    // Puts the bar over the head of the model the troop shows now; measured once per model, on its
    // standing picture, so the bar does not follow a raised weapon or a bob.
    void PlaceOverHead(const Agent& troop);

    engine::Ref<engine::SceneObject> _measuredModel;
};

}  // namespace skerry
