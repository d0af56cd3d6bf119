// Gathers the world's drawables into one list in draw order.
#pragma once

#include <vector>

#include "engine/render/DrawCommand.h"

namespace engine {

class Camera;
class Engine;

// Appends the draw commands of every active, enabled drawable of `engine`'s persistent scene and
// loaded scene, seen through `camera`, in draw order (see Drawable and SortGroup). The order is
// deterministic: it depends only on sort orders and scene order.
void CollectWorld(Engine& engine, const Camera& camera, std::vector<DrawCommand>& out);

}  // namespace engine
