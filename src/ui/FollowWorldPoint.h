// Keeps an interface element over a world object as the camera or the object moves.
#pragma once

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/SceneObject.h"

namespace skerry {

class FollowWorldPoint : public engine::Component {
public:
    engine::Ref<engine::SceneObject> Target;
    // Offset in screen pixels from the target's screen point.
    engine::Vec2 ScreenOffset;

    // Moves the element now (also done after every frame's movement).
    void Follow();

protected:
    void OnEnable() override { Follow(); }
    void OnLateFrame() override { Follow(); }
};

}  // namespace skerry
