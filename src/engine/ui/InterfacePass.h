// Walks the canvases of both scenes: draw commands for the interface, and what lies under a point.
#pragma once

#include <vector>

#include "engine/Math.h"
#include "engine/render/DrawCommand.h"
#include "engine/render/DrawPass.h"

namespace engine {

class Engine;
class SceneObject;

// Appends the draw commands of every canvas of the persistent and the loaded scene, in draw order.
void CollectInterface(Engine& engine, std::vector<DrawCommand>& out);
// CollectInterface as a renderer's pass (see Renderer); `engine` must outlive the renderer.
DrawPass InterfaceDrawPass(Engine& engine);
// The topmost interface element under `screen` that catches the pointer (a Graphic with RaycastTarget,
// or a UiRect whose object has a pointer handler), or null.
SceneObject* RaycastInterface(Engine& engine, Vec2 screen);

}  // namespace engine
