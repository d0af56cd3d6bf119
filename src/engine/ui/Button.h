// A clickable interface element: calls its listeners when pressed and released over it.
#pragma once

#include <functional>
#include <vector>

#include "engine/Component.h"
#include "engine/PointerHandler.h"
#include "engine/Ref.h"
#include "engine/ui/Graphic.h"

namespace engine {

// The button needs something that catches the pointer on its object or under it: a Graphic with
// RaycastTarget (usually its Image), or its own UiRect. A click is a press and a release over the
// button; moving in between does not cancel it, releasing elsewhere does.
//
// It shows its state on its graphic (TargetGraphic, else the first Graphic on its object): darker
// while the pointer holds it down, lighter while a mouse hovers over it or it is Selected (the
// keyboard's focus). The look is set in the late-frame pass, from the frame's input. A click first calls
// the engine's hook for every button (Engine::SetOnAnyClick).
class Button : public Component, public PointerHandler {
public:
    enum class Look { Normal, Highlighted, Pressed };
    // Colour multiplier while held down, and white light added while highlighted.
    static constexpr float k_PressedShade = 0.72f;
    static constexpr float k_HighlightLight = 0.22f;

    // When false the button ignores clicks.
    bool Interactable = true;
    // Shown as highlighted, as under a hovering mouse: the keyboard's focus.
    bool Selected = false;
    // Whether a hovering mouse lights the button. Off where one focus is shared by the mouse and the
    // keyboard: there only the focused (Selected) button is lit, never a second under a resting mouse.
    bool LightsOnHover = true;
    // The graphic that shows the button's look; empty: the first Graphic on the button's object.
    Ref<Graphic> TargetGraphic;

    // Adds `fn`, called on every click after the listeners added before it. With an `owner` the call
    // is skipped once the owner is destroyed.
    void AddListener(std::function<void()> fn, const Tracked* owner = nullptr);
    void RemoveAllListeners() { _listeners.clear(); }
    int ListenerCount() const { return static_cast<int>(_listeners.size()); }
    // Calls the listeners now, as a click would (if Interactable).
    void Click();
    // The look shown since the last late frame.
    Look CurrentLook() const { return _look; }

    void OnPointerClick(const PointerEvent& event) override;
    bool WantsDrag() const override { return false; }

protected:
    void OnLateFrame() override;
    void OnDisable() override;

private:
    struct Listener {
        std::function<void()> fn;
        Ref<Tracked> owner;
        bool owned;
    };
    void Show(Look look);

    std::vector<Listener> _listeners;
    Look _look = Look::Normal;
    bool _lit = false;
};

}  // namespace engine
