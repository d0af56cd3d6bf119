// World pick areas.
#include "engine/input/PointerTarget.h"

#include "engine/SceneObject.h"
#include "engine/render/Camera.h"

namespace engine {

bool PointerTarget::ContainsScreenPoint(const Camera& camera, Vec2 screen) const {
    const SceneObject& o = Object();
    // The centre's world height picks the level at which the screen point is turned into a world
    // position.
    float height = o.TransformPoint(Center).y;
    Vec3 d = o.InverseTransformPoint(camera.ScreenToWorld(screen, height)) - Center;
    if (Area == Shape::Circle) return d.x * d.x + d.z * d.z <= Radius * Radius;
    // Edges count as inside: a Size.x of 1 accepts d.x from -0.5 to 0.5.
    return d.x >= -Size.x / 2 && d.x <= Size.x / 2 && d.z >= -Size.y / 2 && d.z <= Size.y / 2;
}

}  // namespace engine
