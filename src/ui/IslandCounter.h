// The island counter under the purse: which map of the run is being played ("Island 3").
#pragma once

#include <string>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/ui/Label.h"

namespace skerry {

// Shows "Island N", N = GameManager::s_MapCount + 1: the first map is island 1, and each "Continue"
// after a victory adds one. The count only changes between games, so the text is set once, in the
// first frame of the game scene.
class IslandCounter : public engine::Component {
public:
    static engine::Ref<IslandCounter> s_Instance;

    engine::Ref<engine::Label> Label;

    // "Island N" for a run that has won `mapCount` maps in a row.
    static std::string Caption(int mapCount);

protected:
    void OnCreate() override;
    void OnFirstFrame() override;
};

// Builds the counter under `canvas` (an object with a Canvas), at the top, below the coin counter.
IslandCounter& BuildIslandCounter(engine::SceneObject& canvas);

}  // namespace skerry
