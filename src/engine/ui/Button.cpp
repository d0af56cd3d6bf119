// Button listeners.
#include "engine/ui/Button.h"

namespace engine {

void Button::AddListener(std::function<void()> fn, const Tracked* owner) {
    _listeners.push_back({std::move(fn), Ref<Tracked>(owner), owner != nullptr});
}

void Button::Click() {
    if (!Interactable) return;
    // A listener may remove or add listeners (a panel re-wiring its button); this click uses the list
    // as it was.
    auto listeners = _listeners;
    for (auto& l : listeners)
        if (l.fn && (!l.owned || l.owner)) l.fn();
}

void Button::OnPointerClick(const PointerEvent&) {
    Click();
}

}  // namespace engine
