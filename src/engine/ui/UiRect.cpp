// Interface rectangle geometry.
#include "engine/ui/UiRect.h"

#include "engine/SceneObject.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"

namespace engine {

namespace {

// Works out where interface elements lie, from their anchors, pivot, size and the transforms of
// their parents. FrameOf climbs recursively to a canvas or a top-level object, and ChildFrame then
// multiplies the transforms on the way back down. Sizes and anchored positions need the parent's
// rectangle, which ParentRect takes from the same climb. Nothing is cached, so a change to a
// parent shows in the next call, at the cost of a walk up the tree each time.
Affine2 LocalAffine(const SceneObject& o) {
    Vec3 p = o.LocalPosition();
    Vec3 s = o.LocalScale();
    Quat q = o.LocalRotation();
    Vec3 x = q.Rotate({s.x, 0, 0});
    Vec3 y = q.Rotate({0, s.y, 0});
    return {{p.x, p.y}, {x.x, x.y}, {y.x, y.y}};
}

Vec2 Mul(Vec2 a, Vec2 b) {
    return {a.x * b.x, a.y * b.y};
}

LocalRect ParentRect(const SceneObject& o) {
    if (o.GetComponent<Canvas>()) return ScreenFrame().Rect;
    return o.Parent() ? FrameOf(*o.Parent()).Rect : LocalRect{0, 0, Screen::Size().x, Screen::Size().y};
}

// The point in the parent's local plane where the pivot sits at anchored position 0.
Vec2 AnchorReference(const UiRect& r, const LocalRect& parent) {
    // Lerps between the two anchor points by the pivot. With parent.X = -400, parent.W = 800 and
    // anchors 0 and 0.25, lo.x is -400 and hi.x is -200, so a pivot of 0.5 gives -300.
    Vec2 lo{parent.X + parent.W * r.AnchorMin.x, parent.Y + parent.H * r.AnchorMin.y};
    Vec2 hi{parent.X + parent.W * r.AnchorMax.x, parent.Y + parent.H * r.AnchorMax.y};
    return lo + Mul(hi - lo, r.Pivot);
}

Vec2 SizeIn(const UiRect& r, const LocalRect& parent) {
    return Mul({parent.W, parent.H}, r.AnchorMax - r.AnchorMin) + r.SizeDelta;
}

}  // namespace

UiFrame ScreenFrame(Vec2 pivot) {
    Vec2 size = Screen::Size();
    Vec2 at = Mul(size, pivot);
    // The rectangle starts at -at and the map adds at, so its top-left corner lands on pixel (0,
    // 0) whatever the pivot.
    return {{-at.x, -at.y, size.x, size.y}, Affine2::Translation(at)};
}

UiFrame ChildFrame(const UiFrame& parent, const SceneObject& object) {
    Affine2 toScreen = parent.ToScreen * LocalAffine(object);
    const UiRect* r = object.GetComponent<UiRect>();
    if (!r) return {parent.Rect, toScreen};
    Vec2 size = SizeIn(*r, parent.Rect);
    return {{-size.x * r->Pivot.x, -size.y * r->Pivot.y, size.x, size.y}, toScreen};
}

UiFrame FrameOf(const SceneObject& object) {
    if (object.GetComponent<Canvas>()) {
        const UiRect* r = object.GetComponent<UiRect>();
        return ScreenFrame(r ? r->Pivot : Vec2{0.5f, 0.5f});
    }
    UiFrame parent = object.Parent() ? FrameOf(*object.Parent())
                                     : UiFrame{{0, 0, Screen::Size().x, Screen::Size().y}, Affine2{}};
    return ChildFrame(parent, object);
}

Vec2 UiRect::Size() const {
    if (Object().GetComponent<Canvas>()) return Screen::Size();
    return SizeIn(*this, ParentRect(Object()));
}

void UiRect::SetSize(Vec2 size) {
    // SizeDelta counts one to one in the size, so adding the difference is enough. If the anchors
    // give 400 and SizeDelta is 100, asking for 300 adds -200 and leaves SizeDelta at -100.
    SizeDelta = SizeDelta + (size - Size());
}

LocalRect UiRect::Rect() const {
    Vec2 size = Size();
    return {-size.x * Pivot.x, -size.y * Pivot.y, size.x, size.y};
}

Vec2 UiRect::AnchoredPosition() const {
    Vec3 p = Object().LocalPosition();
    return Vec2{p.x, p.y} - AnchorReference(*this, ParentRect(Object()));
}

void UiRect::SetAnchoredPosition(Vec2 position) {
    Vec2 at = AnchorReference(*this, ParentRect(Object())) + position;
    Vec3 p = Object().LocalPosition();
    Object().SetLocalPosition({at.x, at.y, p.z});
}

void UiRect::SetAnchors(Vec2 anchorMin, Vec2 anchorMax) {
    // Must be read before the anchors change, as Size() depends on them.
    Vec2 size = Size();
    AnchorMin = anchorMin;
    AnchorMax = anchorMax;
    // The local position does not depend on the anchors, so only the size needs keeping.
    SetSize(size);
}

Affine2 UiRect::LocalToScreen() const {
    return FrameOf(Object()).ToScreen;
}

std::array<Vec2, 4> UiRect::WorldCorners() const {
    UiFrame f = FrameOf(Object());
    const LocalRect& r = f.Rect;
    return {f.ToScreen.Apply({r.X, r.Y}), f.ToScreen.Apply({r.X + r.W, r.Y}),
            f.ToScreen.Apply({r.X + r.W, r.Y + r.H}), f.ToScreen.Apply({r.X, r.Y + r.H})};
}

bool UiRect::ScreenPointToLocal(Vec2 screen, Vec2& local) const {
    Affine2 inverse;
    // A map that flattens the plane has no inverse, so no local point can be given.
    if (!LocalToScreen().Inverse(inverse)) return false;
    local = inverse.Apply(screen);
    return true;
}

bool UiRect::ContainsScreenPoint(Vec2 screen) const {
    UiFrame f = FrameOf(Object());
    Affine2 inverse;
    if (!f.ToScreen.Inverse(inverse)) return false;
    // Testing in the local plane lets one upright rectangle test serve turned and scaled elements
    // too.
    return f.Rect.Contains(inverse.Apply(screen));
}

UiRect& AddFixedRect(SceneObject& o, Vec2 anchor, Vec2 size, Vec2 position) {
    auto& r = o.AddComponent<UiRect>();
    // The position comes last because it is measured from the anchor point. With both anchors
    // equal the parent's size drops out, and SetSize makes SizeDelta equal to size.
    r.SetAnchors(anchor, anchor);
    r.SetSize(size);
    r.SetAnchoredPosition(position);
    return r;
}

}  // namespace engine
