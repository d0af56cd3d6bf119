// The trailing, squeezing hand.
#include "tools/HandFollow.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"

namespace skerry {

std::optional<PointerSample> RealPointer(const engine::Engine& engine) {
    const engine::Input* input = engine.GetInput();
    if (!input) return std::nullopt;
    return PointerSample{input->PressedThisFrame(), input->PointerPosition()};
}

void HandFollow::OnCreate() {
    engine::SceneObject* parent = Object().Parent();
    parentRectTransform = parent ? parent->GetComponent<engine::UiRect>() : nullptr;
    clickCounter = 0;
}

void HandFollow::OnEnable() {
    // A hand switched off over a scene change missed the new camera; the old one is gone by now.
    if (!mainCam) AssignCamera();
    if (_listening) return;
    _listening = true;
    // The engine drops the listener with this component; while switched off it ignores scene changes.
    GetEngine().OnSceneChanged(this, [this](const std::string&) {
        if (IsActiveAndEnabled()) AssignCamera();
    });
}

void HandFollow::AssignCamera() {
    mainCam = GetEngine().MainCamera();
    if (engine::Canvas* canvas = Object().GetComponentInParent<engine::Canvas>()) {
        canvas->RenderMode = engine::Canvas::Mode::ScreenCamera;
        canvas->RenderCamera = mainCam.Get();
    }
}

void HandFollow::OnFrame() {
    std::optional<PointerSample> pointer = Pointer ? Pointer() : RealPointer(GetEngine());
    if (pointer && pointer->PressedThisFrame) clickCounter = clickCounterBase;
    // The interface is drawn flat on the screen, so the mapping needs no camera: a missing one does not
    // stop the hand.
    engine::Vec2 local;
    if (pointer && parentRectTransform && parentRectTransform->ScreenPointToLocal(pointer->Position, local))
        objectivePosition = local;

    engine::Vec3 p = Object().LocalPosition();
    float d = std::hypot(objectivePosition.x - p.x, objectivePosition.y - p.y);
    float rate = std::min(d / 20.0f, 10.0f) + 5.0f;
    if (clickCounter >= 0) {
        clickCounter -= 1;
        rate *= k_Slowdown;
    }
    float dt = GetEngine().GetTime().DeltaTime();
    float blend = std::clamp(rate * dt, 0.0f, 1.0f);
    engine::Vec3 objective{objectivePosition.x, objectivePosition.y, 0};
    Object().SetLocalPosition(p + (objective - p) * blend);

    if (engine::SceneObject* h = hand.Get()) {
        float t = clickCounter > 0 ? k_Squeezed : 1.0f;
        engine::Vec3 s = h->LocalScale();
        h->SetLocalScale(s + (engine::Vec3{t, t, t} - s) * k_ScaleBlend);
    }
}

}  // namespace skerry
