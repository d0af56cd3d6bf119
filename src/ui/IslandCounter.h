// The island counter beside the purse: which map of the run is being played ("Island 3").
#pragma once

#include <string>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/SceneObject.h"
#include "engine/ui/Label.h"
#include "game/GameContext.h"

namespace skerry {

// Shows "Island N", N = GameManager::s_MapCount + 1: the first map is island 1, and each "Continue"
// after a victory adds one. The count only changes between games, so the text is set once, in the
// first frame of the game scene.
class IslandCounter : public engine::Component {
public:
    static constexpr Published<IslandCounter, &GamePart::Islands> s_Instance{};

    // Where the plate sits, in view pixels from the top-left corner (its centre), and its size.
    static constexpr engine::Vec2 k_Centre{84, 48};
    static constexpr engine::Vec2 k_Size{160, 46};

    engine::Ref<engine::Label> Label;
    // The plate with the caption: hidden while a fight lasts, when the speed button has its corner.
    engine::Ref<engine::SceneObject> Plate;

    // The largest count of islands spelled out; a larger one is shown as this and a "+", so that
    // every caption and line that counts islands fits its box.
    static constexpr long long k_MostShown = 9999;
    // `n` as the game shows a count of islands: "12", "9999+".
    static std::string Count(long long n);
    // "Island N" for a run that has won `mapCount` maps in a row.
    static std::string Caption(int mapCount);

protected:
    void OnCreate() override;
    void OnFirstFrame() override;
    void OnFrame() override;
};

// Builds the counter under `canvas` (an object with a Canvas), in the top-left corner.
IslandCounter& BuildIslandCounter(engine::SceneObject& canvas);

}  // namespace skerry
