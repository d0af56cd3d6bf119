// What a component implements to receive pointer presses, drags and clicks.
#pragma once

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

// Positions are in logical screen pixels (see Screen): origin top-left, y downwards.
struct PointerEvent {
    Vec2 Position;       // where the pointer is now
    Vec2 PressPosition;  // where it went down
    Vec2 Delta;          // movement since the previous event of this press
    bool FromTouch = false;
};

// Mix into a Component: `class Piece : public engine::Component, public engine::PointerHandler`.
// A press goes to the nearest handler on the object under the pointer or on its parents; that object
// is found among interface elements first (see Graphic::RaycastTarget) and then among world objects
// with a PointerTarget. Every call runs in the input phase of a frame, before any frame hook.
//
// Order for one press: OnPointerDown; once the pointer has moved k_DragThreshold pixels, OnBeginDrag
// then OnDrag, and OnDrag on every later move (to the handler that took the drag, wherever the
// pointer goes); on release OnPointerUp, then OnEndDrag if a drag began, then OnPointerClick if the
// release is over the pressed handler and that handler did not take a drag.
class PointerHandler {
public:
    // Set on the component by the object it is attached to (see ComponentAs).
    static constexpr ComponentKind k_Kind = ComponentKind::PointerHandler;
    using KindClass = PointerHandler;
    static constexpr float k_DragThreshold = 4;

    virtual ~PointerHandler() = default;
    virtual void OnPointerDown(const PointerEvent&) {}
    virtual void OnPointerUp(const PointerEvent&) {}
    virtual void OnBeginDrag(const PointerEvent&) {}
    virtual void OnDrag(const PointerEvent&) {}
    virtual void OnEndDrag(const PointerEvent&) {}
    virtual void OnPointerClick(const PointerEvent&) {}
    // False lets a drag that starts on this handler go to the nearest parent handler that wants it
    // (buttons say false, so a shaky press still clicks).
    virtual bool WantsDrag() const { return true; }
};

// The pointer as the input tracks it, asked by interface elements that show hover and press. The input
// lives above the interface, so they ask through this rather than include it: Engine::GetPointer.
class PointerState {
public:
    // The handler the pointer pressed and still holds down, or null.
    virtual Component* PressedHandler() const = 0;
    // The nearest pointer handler under a mouse that is not pressed, or null.
    virtual Component* HoveredHandler() = 0;

protected:
    ~PointerState() = default;
};

}  // namespace engine
