// The rectangle of an interface element: anchors in its parent's rectangle, pivot, size, position.
#pragma once

#include <array>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/render/DrawCommand.h"

namespace engine {

class SceneObject;

// Interface coordinates are screen pixels (see Screen): x to the right, y downwards; anchors and pivots
// are normalised with (0, 0) at the top-left and (1, 1) at the bottom-right. A positive rotation about
// z turns an element clockwise.
//
// The object's local position is the offset of its pivot from its parent's pivot, and its local
// rotation and scale turn and scale it about its pivot; the anchored position is the same offset
// measured from the anchor point instead. So moving or shaking the object's local position moves the
// element, and anchors only say where AnchoredPosition 0 is and how the size follows the parent: set
// anchors and pivot first, then the anchored position.
class UiRect : public Component {
public:
    static constexpr ComponentKind k_Kind = ComponentKind::UiRect;
    using KindClass = UiRect;
    UiRect() { AddKind(k_Kind); }

    Vec2 AnchorMin{0.5f, 0.5f};
    Vec2 AnchorMax{0.5f, 0.5f};
    Vec2 Pivot{0.5f, 0.5f};
    // Size beyond what the anchors give: the size itself when both anchors coincide.
    Vec2 SizeDelta{100, 100};

    // Width and height in pixels (before any scale): parent size × (AnchorMax − AnchorMin) + SizeDelta.
    Vec2 Size() const;
    // Changes SizeDelta so that Size() becomes `size`.
    void SetSize(Vec2 size);
    // The rectangle in the element's own local plane, its pivot at (0, 0).
    LocalRect Rect() const;
    Vec2 AnchoredPosition() const;
    void SetAnchoredPosition(Vec2 position);
    // Sets both anchors, keeping the element's size and place on the screen.
    void SetAnchors(Vec2 anchorMin, Vec2 anchorMax);

    // The map from the local plane to screen pixels, through every parent up to the canvas.
    Affine2 LocalToScreen() const;
    // The four corners in screen pixels: top-left, top-right, bottom-right, bottom-left (as drawn).
    std::array<Vec2, 4> WorldCorners() const;
    // The screen point in the local plane (pivot at the origin). False when the element is scaled to
    // nothing, leaving `local` unchanged. The camera is not needed: the interface is drawn on the screen.
    bool ScreenPointToLocal(Vec2 screen, Vec2& local) const;
    bool ContainsScreenPoint(Vec2 screen) const;
};

// Adds a fixed-size rectangle to `o`, anchored at one point of its parent (both anchors at `anchor`),
// with its pivot `position` pixels from there. The usual way to lay out an element.
UiRect& AddFixedRect(SceneObject& o, Vec2 anchor, Vec2 size, Vec2 position);

// Where an element lies: its local rectangle and the map from its local plane to the screen.
struct UiFrame {
    LocalRect Rect;
    Affine2 ToScreen;
};

// The frame of the whole screen as the root of an interface (a canvas's own frame).
UiFrame ScreenFrame(Vec2 pivot = {0.5f, 0.5f});
// The frame of `object` under a parent whose frame is `parent`. An object without a UiRect is a plain
// container: it passes its parent's rectangle on, moved, turned and scaled by its own transform.
UiFrame ChildFrame(const UiFrame& parent, const SceneObject& object);
// The frame of `object`, through its parents: a canvas starts from the whole screen, and a top-level
// object outside any canvas hangs from the screen's top-left corner.
UiFrame FrameOf(const SceneObject& object);

}  // namespace engine
