// A clickable interface element: calls its listeners when pressed and released over it.
#pragma once

#include <functional>
#include <vector>

#include "engine/Component.h"
#include "engine/PointerHandler.h"
#include "engine/Ref.h"

namespace engine {

// The button needs something that catches the pointer on its object or under it: a Graphic with
// RaycastTarget (usually its Image), or its own UiRect. A click is a press and a release over the
// button; moving in between does not cancel it, releasing elsewhere does.
class Button : public Component, public PointerHandler {
public:
    // When false the button ignores clicks.
    bool Interactable = true;

    // Adds `fn`, called on every click after the listeners added before it. With an `owner` the call
    // is skipped once the owner is destroyed.
    void AddListener(std::function<void()> fn, const Tracked* owner = nullptr);
    void RemoveAllListeners() { _listeners.clear(); }
    int ListenerCount() const { return static_cast<int>(_listeners.size()); }
    // Calls the listeners now, as a click would (if Interactable).
    void Click();

    void OnPointerClick(const PointerEvent& event) override;
    bool WantsDrag() const override { return false; }

private:
    struct Listener {
        std::function<void()> fn;
        Ref<Tracked> owner;
        bool owned;
    };
    std::vector<Listener> _listeners;
};

}  // namespace engine
