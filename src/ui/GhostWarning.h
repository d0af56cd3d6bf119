// The warning under the map while a dragged piece's ghost shows a drop that would reveal no island.
#pragma once

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/SceneObject.h"
#include "engine/ui/Label.h"
#include "game/GameContext.h"

namespace skerry {

// A drop that reaches no hidden island is allowed, but the shop only comes back when a fight starts or a
// chest opens, so after it no new pieces come. While the ghost of such a drop shows (Map::GhostFits with
// Map::GhostReveals 0, its amber look), this plate says so in the gap between the map's bottom row and
// the shop, where it covers no cell the player could aim at.
class GhostWarning : public engine::Component {
public:
    static constexpr const char* k_Title = "Reveals no island";
    static constexpr const char* k_Detail = "No new pieces would follow";
    static constexpr engine::Vec2 k_Size{320, 62};
    // The plate's middle, in view pixels from the top: below the map's bottom edge (706) and above the
    // shop's slots (785).
    static constexpr float k_CentreY = 746;

    static constexpr Published<GhostWarning, &GamePart::Ghost> s_Instance{};

    engine::Ref<engine::SceneObject> Plate;
    engine::Ref<engine::Label> TitleLabel;
    engine::Ref<engine::Label> DetailLabel;

    // Whether a piece of the shop is being dragged with the ghost of a drop that fits and would reveal no
    // island (never while the game-over panel is open).
    static bool Warranted();
    // Whether the plate shows now.
    bool Shown() const;

protected:
    void OnCreate() override;
    void OnLateFrame() override;
};

// Builds the warning under `canvas` (an object with a Canvas), hidden.
GhostWarning& BuildGhostWarning(engine::SceneObject& canvas);

}  // namespace skerry
