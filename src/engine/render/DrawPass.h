// The seam through which the renderer takes the layers it draws over the world, such as the interface.
#pragma once

#include <functional>
#include <vector>

#include "engine/render/DrawCommand.h"

namespace engine {

// Appends one layer's draw commands, in draw order, after the world's and the layers' before it. Runs
// inside Renderer::Render; it must not change the scenes.
using DrawPass = std::function<void(std::vector<DrawCommand>& out)>;

}  // namespace engine
