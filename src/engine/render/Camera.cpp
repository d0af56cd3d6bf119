// Camera projection and the choice of the main camera.
#include "engine/render/Camera.h"

#include <algorithm>
#include <vector>

#include "engine/SceneObject.h"
#include "engine/render/Screen.h"

namespace engine {

namespace {
// Enabled cameras in the order they became enabled; entries of destroyed cameras read as empty.
std::vector<Ref<Camera>>& EnabledCameras() {
    static std::vector<Ref<Camera>> s_enabled;
    return s_enabled;
}
Ref<Camera>& Chosen() {
    static Ref<Camera> s_chosen;
    return s_chosen;
}
}  // namespace

Camera* Camera::Main() {
    // A chosen camera that is disabled is only passed over, not forgotten, so it becomes main
    // again once active.
    if (Camera* c = Chosen().Get(); c && c->IsActiveAndEnabled()) return c;
    auto& list = EnabledCameras();
    // Destroyed cameras must go first, because the loop below dereferences each entry unchecked.
    std::erase_if(list, [](const Ref<Camera>& r) { return !r; });
    for (const auto& r : list)
        if (r->IsActiveAndEnabled()) return r.Get();
    return nullptr;
}

void Camera::SetMain(Camera* camera) {
    Chosen() = Ref<Camera>(camera);
}

void Camera::OnEnable() {
    auto& list = EnabledCameras();
    // A camera already listed keeps its earlier place, which decides who is main when none is
    // chosen.
    if (std::find(list.begin(), list.end(), Ref<Camera>(this)) == list.end())
        list.push_back(Ref<Camera>(this));
}

void Camera::OnDisable() {
    auto& list = EnabledCameras();
    std::erase(list, Ref<Camera>(this));
}

int Camera::PixelWidth() const {
    return Screen::Width();
}
int Camera::PixelHeight() const {
    return Screen::Height();
}

float Camera::PixelsPerUnit() const {
    // The floor keeps a zero or negative size from dividing by zero or mirroring the view.
    float size = OrthographicSize > 1e-6f ? OrthographicSize : 1e-6f;
    // The size is half the visible height: size 5 on a 1000-pixel-high screen gives 100 pixels per
    // unit.
    return static_cast<float>(Screen::Height()) / (2 * size);
}

Vec3 Camera::ScreenToWorld(Vec2 screen, float height) const {
    Vec3 eye = Object().Position();
    float ppu = PixelsPerUnit();
    // Screen y grows towards lower z, hence the minus. At 100 pixels per unit, a pixel 200 above
    // the middle lies 2 units further along z.
    return {eye.x + (screen.x - static_cast<float>(Screen::Width()) / 2) / ppu, height,
            eye.z - (screen.y - static_cast<float>(Screen::Height()) / 2) / ppu};
}

Ray Camera::ScreenPointToRay(Vec2 screen) const {
    Vec3 eye = Object().Position();
    return {ScreenToWorld(screen, eye.y), {0, -1, 0}};
}

// Inverse of ScreenToWorld; the point's height has no effect.
Vec2 Camera::WorldToScreen(Vec3 world) const {
    Vec3 eye = Object().Position();
    float ppu = PixelsPerUnit();
    return {static_cast<float>(Screen::Width()) / 2 + (world.x - eye.x) * ppu,
            static_cast<float>(Screen::Height()) / 2 - (world.z - eye.z) * ppu};
}

}  // namespace engine
