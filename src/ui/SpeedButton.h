// The fast-forward button of fights and the waits round them: 1×, 2×, 3×, on a click, a touch or its key.
#pragma once

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "game/GameContext.h"

namespace skerry {

// Shows only while the game makes the player wait (GameManager::Waiting: from a drop's reveals through
// the fight to the camera's return to the whole map). Each click or press of k_KeyName steps the speed
// 1 → 2 → 3 → 1; when the waiting ends the speed goes back to 1. The speed is only asked for: the main
// loop reads Speed() and runs that many fixed steps per shown frame, so a fight at 3× is the same
// fight (a longer step or a time scale would change it). Each change is a "speed" event of the report.
class SpeedButton : public engine::Component {
public:
    static constexpr int k_MaxSpeed = 3;
    static constexpr const char* k_KeyName = "F";
    static constexpr const char* k_Name = "Speed";

    static constexpr Published<SpeedButton, &GamePart::Speed> s_Instance{};

    // The button's object: shown while it can be used, hidden otherwise.
    engine::Ref<engine::SceneObject> ButtonObject;
    engine::Ref<engine::Button> Button;
    engine::Ref<engine::Label> Caption;

    // Steps per shown frame that the current game asks for: 1 to k_MaxSpeed; 1 with no game.
    static int Speed();
    // Whether the speed can be changed now: the game is making the player wait.
    static bool Usable();
    // The next speed (3 wraps to 1). Does nothing while not Usable.
    void Cycle();
    int Current() const { return _speed; }

protected:
    void OnCreate() override;
    void OnFirstFrame() override;
    void OnFrame() override;

private:
    void Set(int speed);
    void Refresh();

    int _speed = 1;
    engine::Input::Key _key = 0;
};

// Builds the button under `canvas` (an object with a Canvas), in the top-left corner, hidden.
SpeedButton& BuildSpeedButton(engine::SceneObject& canvas);

}  // namespace skerry
