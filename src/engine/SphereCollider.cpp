// Sphere colliders.
#include "engine/SphereCollider.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/SceneObject.h"

namespace engine {

// Derives the sphere's world size and place from its object's transform, and registers it with the
// engine's physics while enabled.
float SphereCollider::WorldRadius() const {
    Vec3 s = Object().LossyScale();
    // Absolute values keep a mirrored scale from giving a negative radius: Radius 0.5 at scale (1,
    // -3, 2) gives 1.5.
    return Radius * std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
}

Vec3 SphereCollider::WorldCenter() const {
    return Object().Position();
}

void SphereCollider::OnEnable() {
    if (Engine* e = Object().GetEngine()) e->GetPhysics().Add(*this);
}

void SphereCollider::OnDisable() {
    if (Engine* e = Object().GetEngine()) e->GetPhysics().Remove(*this);
}

}  // namespace engine
