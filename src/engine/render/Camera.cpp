// Camera projection, and the listing of enabled cameras the engine picks its main camera from.
#include "engine/render/Camera.h"

#include <algorithm>
#include <vector>

#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "engine/render/Screen.h"

namespace engine {

// Enabling and disabling keep one entry for this camera in the engine's list. The conversions
// between logical pixels and the x–z plane share PixelsPerUnit and take the object's position as
// the screen's centre, so each undoes the other.
void Camera::OnEnable() {
    auto& list = GetEngine()._enabledCameras;
    if (std::find(list.begin(), list.end(), Ref<Camera>(this)) == list.end())
        list.push_back(Ref<Camera>(this));
}

void Camera::OnDisable() {
    std::erase(GetEngine()._enabledCameras, Ref<Camera>(this));
}

int Camera::PixelWidth() const {
    return Screen::Width();
}
int Camera::PixelHeight() const {
    return Screen::Height();
}

float Camera::PixelsPerUnit() const {
    // The floor keeps a zero or negative size from dividing by zero or flipping the view. Size 5
    // on a 600-pixel-high screen gives 60 pixels per unit.
    float size = OrthographicSize > 1e-6f ? OrthographicSize : 1e-6f;
    return static_cast<float>(Screen::Height()) / (2 * size);
}

Vec3 Camera::ScreenToWorld(Vec2 screen, float height) const {
    Vec3 eye = Object().Position();
    float ppu = PixelsPerUnit();
    // Subtracts because screen y runs down while world z runs up: at 600 pixels and size 5, y = 0
    // gives eye.z + 5.
    return {eye.x + (screen.x - static_cast<float>(Screen::Width()) / 2) / ppu, height,
            eye.z - (screen.y - static_cast<float>(Screen::Height()) / 2) / ppu};
}

Ray Camera::ScreenPointToRay(Vec2 screen) const {
    Vec3 eye = Object().Position();
    return {ScreenToWorld(screen, eye.y), {0, -1, 0}};
}

Vec2 Camera::WorldToScreen(Vec3 world) const {
    Vec3 eye = Object().Position();
    float ppu = PixelsPerUnit();
    return {static_cast<float>(Screen::Width()) / 2 + (world.x - eye.x) * ppu,
            static_cast<float>(Screen::Height()) / 2 - (world.z - eye.z) * ppu};
}

}  // namespace engine
