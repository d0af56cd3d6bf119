// Base of the components the renderer draws in the world pass, ordered by sort order.
#pragma once

#include <vector>

#include "engine/Component.h"
#include "engine/render/DrawCommand.h"

namespace engine {

class Camera;

// The world pass draws every active, enabled drawable of the persistent scene and then of the loaded
// scene, in increasing sort order; equal orders keep scene order (depth-first), so later objects draw
// on top. A SortGroup on the object or a parent replaces the order (see SortGroup).
class Drawable : public Component {
public:
    static constexpr ComponentKind k_Kind = ComponentKind::Drawable;
    using KindClass = Drawable;
    Drawable() { AddKind(k_Kind); }

    // Larger draws on top.
    int SortOrder = 0;

    // Appends what this component shows through `camera` this frame. Runs in the draw phase; must not
    // change the scene.
    virtual void Emit(const Camera& camera, std::vector<DrawCommand>& out) const = 0;
};

}  // namespace engine
