// A sphere on an object that overlap triggers can notice; a trigger sphere reports who enters it.
#pragma once

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

class Physics;

// The sphere sits at the object's world position; its radius scales with the object's largest world
// scale. A collider switched off (or on an inactive object) overlaps nothing.
class SphereCollider : public Component {
public:
    float Radius = 0.5f;
    // Triggers run OnOverlapEnter on their object's components when another collider starts to overlap.
    bool IsTrigger = false;

    float WorldRadius() const;
    Vec3 WorldCenter() const;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
