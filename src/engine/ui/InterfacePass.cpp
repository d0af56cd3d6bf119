// The interface pass: canvases in order, elements depth-first with their frames and group alpha.
#include "engine/ui/InterfacePass.h"

#include <algorithm>
#include <functional>

#include "engine/Engine.h"
#include "engine/PointerHandler.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiRect.h"

namespace engine {

namespace {

// Drawing and pointer hits share one traversal, so the element drawn last is also the one hit
// first. Canvases gathers the outermost enabled canvases and sorts them, and Walk descends each
// one, working out every object's frame, group alpha and pointer blocking before handing them to a
// visitor. CollectInterface's visitor emits graphics, while RaycastInterface's remembers the
// latest object that catches the point.
struct CanvasEntry {
    const Canvas* canvas;
    int index;
};

// The search stops at an enabled canvas, because Walk later reaches any canvas nested in it;
// listing that one too would draw it twice.
void FindCanvases(SceneObject& o, int& index, std::vector<CanvasEntry>& out) {
    if (!o.ActiveInHierarchy()) return;
    ++index;
    if (const Canvas* c = o.GetComponent<Canvas>(); c && c->IsActiveAndEnabled()) {
        out.push_back({c, index});
        return;
    }
    for (int i = 0; i < o.ChildCount(); ++i) FindCanvases(*o.Child(i), index, out);
}

std::vector<CanvasEntry> Canvases(Engine& engine) {
    std::vector<CanvasEntry> out;
    int index = 0;
    for (Scene* scene : {&engine.PersistentScene(), &engine.ActiveScene()})
        for (int i = 0; i < scene->RootCount(); ++i) FindCanvases(*scene->Root(i), index, out);
    // Stability matters: canvases with equal SortOrder keep the order they were found in,
    // persistent scene first. Orders 1, 0, 1 for A, B, C come out as B, A, C.
    std::stable_sort(out.begin(), out.end(), [](const CanvasEntry& a, const CanvasEntry& b) {
        return a.canvas->SortOrder < b.canvas->SortOrder;
    });
    return out;
}

// Calls `visit(object, frame, alpha, catchesPointer)` for every active object of each canvas, in
// draw order.
using Visitor = std::function<void(SceneObject&, const UiFrame&, float, bool)>;

// Alpha and blocks are passed by value, so a group affects its own object and subtree but not its
// siblings. Two nested groups at 0.5 leave 0.25, and once an outer group stops blocking, an inner
// one cannot turn it back on.
void Walk(SceneObject& o, const UiFrame& parent, float alpha, bool blocks, bool isRoot,
          const Visitor& visit) {
    if (!o.ActiveInHierarchy()) return;
    UiFrame frame = isRoot || o.GetComponent<Canvas>() ? FrameOf(o) : ChildFrame(parent, o);
    for (int i = 0; i < o.ComponentCount(); ++i)
        if (auto* g = dynamic_cast<const CanvasGroup*>(o.ComponentAt(i)); g && g->IsActiveAndEnabled()) {
            alpha *= std::clamp(g->Alpha, 0.0f, 1.0f);
            blocks = blocks && g->BlocksRaycasts;
        }
    visit(o, frame, alpha, blocks);
    for (int i = 0; i < o.ChildCount(); ++i) Walk(*o.Child(i), frame, alpha, blocks, false, visit);
}

void WalkAll(Engine& engine, const Visitor& visit) {
    for (const CanvasEntry& e : Canvases(engine))
        Walk(e.canvas->Object(), ScreenFrame(), 1, true, true, visit);
}

}  // namespace

void CollectInterface(Engine& engine, std::vector<DrawCommand>& out) {
    WalkAll(engine, [&](SceneObject& o, const UiFrame& frame, float alpha, bool) {
        // Children are still visited, but they inherit the zero, since group factors only
        // multiply.
        if (alpha <= 0) return;
        for (int i = 0; i < o.ComponentCount(); ++i)
            if (auto* g = dynamic_cast<const Graphic*>(o.ComponentAt(i)); g && g->IsActiveAndEnabled())
                g->Emit(frame, alpha, out);
    });
}

SceneObject* RaycastInterface(Engine& engine, Vec2 screen) {
    SceneObject* top = nullptr;
    WalkAll(engine, [&](SceneObject& o, const UiFrame& frame, float, bool blocks) {
        if (!blocks) return;
        bool catches = false;
        // A graphic that is not a raycast target does not end the search; a later handler on the
        // same object can still catch.
        for (int i = 0; i < o.ComponentCount() && !catches; ++i) {
            const Component* c = o.ComponentAt(i);
            if (!c->IsActiveAndEnabled()) continue;
            if (auto* g = dynamic_cast<const Graphic*>(c))
                catches = g->RaycastTarget;
            else if (dynamic_cast<const PointerHandler*>(c))
                catches = o.GetComponent<UiRect>() != nullptr;
        }
        if (!catches) return;
        Affine2 inverse;
        // The point is taken into the element's own space, so rotated or scaled rectangles are
        // tested exactly; a transform without an inverse cannot be hit.
        if (!frame.ToScreen.Inverse(inverse) || !frame.Rect.Contains(inverse.Apply(screen))) return;
        // Later visits draw on top, so overwriting leaves the topmost match.
        top = &o;
    });
    return top;
}

DrawPass InterfaceDrawPass(Engine& engine) {
    return [&engine](std::vector<DrawCommand>& out) { CollectInterface(engine, out); };
}

}  // namespace engine
