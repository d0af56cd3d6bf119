// Button listeners and looks.
#include "engine/ui/Button.h"

#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "engine/render/ShaderParams.h"

namespace engine {

void Button::AddListener(std::function<void()> fn, const Tracked* owner) {
    _listeners.push_back({std::move(fn), Ref<Tracked>(owner), owner != nullptr});
}

void Button::Click() {
    if (!Interactable) return;
    if (const auto& any = GetEngine().OnAnyClick()) any();
    // A listener may remove or add listeners (a panel re-wiring its button); this click uses the list
    // as it was.
    auto listeners = _listeners;
    for (auto& l : listeners)
        if (l.fn && (!l.owned || l.owner)) l.fn();
}

void Button::OnPointerClick(const PointerEvent&) {
    Click();
}

void Button::OnLateFrame() {
    PointerState* input = GetEngine().GetPointer();
    Look look = Look::Normal;
    if (Interactable && input && input->PressedHandler() == this)
        look = Look::Pressed;
    else if (Interactable && (Selected || (LightsOnHover && input && input->HoveredHandler() == this)))
        look = Look::Highlighted;
    Show(look);
}

void Button::OnDisable() {
    // A button shown again starts from its plain look, not the press that hid it.
    Show(Look::Normal);
}

void Button::Show(Look look) {
    if (look == _look) return;
    _look = look;
    Graphic* g = TargetGraphic.Get();
    if (!g) g = Object().GetComponent<Graphic>();
    if (!g) return;
    g->Shade = look == Look::Pressed ? k_PressedShade : 1;
    // Only a button that has been lit gets a material of its own.
    if (look == Look::Highlighted || _lit) {
        _lit = true;
        g->OwnMaterial().SetFloat(k_Brightness, look == Look::Highlighted ? k_HighlightLight : 0);
    }
}

}  // namespace engine
