// Makes a world object catch the pointer: an area on the x–z plane, picked through the main camera.
#pragma once

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

class Camera;

// The area lies in the object's local x–z plane around Center, so it moves, turns and scales with the
// object. The press goes to the nearest PointerHandler on this object or its parents. When several
// areas lie under the pointer the one with the highest SortOrder wins, then the later in scene order.
class PointerTarget : public Component {
public:
    static constexpr ComponentKind k_Kind = ComponentKind::PointerTarget;
    using KindClass = PointerTarget;
    PointerTarget() { AddKind(k_Kind); }

    enum class Shape { Box, Circle };
    Shape Area = Shape::Box;
    Vec3 Center;
    // Box: width along local x and depth along local z.
    Vec2 Size{1, 1};
    // Circle: radius in local units.
    float Radius = 0.5f;
    int SortOrder = 0;

    // True when the screen point, seen through `camera`, falls inside the area.
    bool ContainsScreenPoint(const Camera& camera, Vec2 screen) const;
};

}  // namespace engine
