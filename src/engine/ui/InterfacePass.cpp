// The interface pass: canvases in order, elements depth-first with their frames and group alpha.
#include "engine/ui/InterfacePass.h"

#include <algorithm>
#include <functional>
#include <tuple>
#include <vector>

#include "engine/Engine.h"
#include "engine/PointerHandler.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiRect.h"

namespace engine {

namespace {

struct CanvasEntry {
    const Canvas* canvas;
    std::vector<int> place;  // scene (persistent first), then the index at each level down to it
};

// Every canvas that was ever enabled and is still alive, of every engine.
std::vector<Ref<Canvas>>& Listed() {
    static std::vector<Ref<Canvas>> canvases;
    return canvases;
}

std::vector<int> PlaceInScene(Engine& engine, const SceneObject& o) {
    std::vector<int> place;
    const SceneObject* at = &o;
    for (; at->Parent(); at = at->Parent()) {
        const SceneObject& parent = *at->Parent();
        for (int i = 0; i < parent.ChildCount(); ++i)
            if (parent.Child(i) == at) place.push_back(i);
    }
    const Scene* scene = at->GetScene();
    for (int i = 0; scene && i < scene->RootCount(); ++i)
        if (scene->Root(i) == at) place.push_back(i);
    place.push_back(scene == &engine.PersistentScene() ? 0 : 1);
    std::reverse(place.begin(), place.end());
    return place;
}

// The active canvases that are not inside another one, in drawing order: by sort order, ties in
// scene order (depth-first, the persistent scene first).
std::vector<CanvasEntry> Canvases(Engine& engine) {
    std::vector<Ref<Canvas>>& listed = Listed();
    std::erase_if(listed, [](const Ref<Canvas>& c) { return !c.Get(); });
    std::vector<CanvasEntry> out;
    for (const Ref<Canvas>& ref : listed) {
        const Canvas* c = ref.Get();
        const SceneObject& o = c->Object();
        // An object's first canvas is the one that counts, as GetComponent finds it.
        if (!c->IsActiveAndEnabled() || o.GetEngine() != &engine || o.GetComponent<Canvas>() != c) continue;
        bool inner = false;
        for (const SceneObject* p = o.Parent(); p && !inner; p = p->Parent())
            if (const Canvas* outer = p->GetComponent<Canvas>(); outer && outer->IsActiveAndEnabled())
                inner = true;
        if (!inner) out.push_back({c, PlaceInScene(engine, o)});
    }
    std::sort(out.begin(), out.end(), [](const CanvasEntry& a, const CanvasEntry& b) {
        return std::tie(a.canvas->SortOrder, a.place) < std::tie(b.canvas->SortOrder, b.place);
    });
    return out;
}

// Calls `visit(object, frame, alpha, catchesPointer)` for every active object of each canvas, in
// draw order.
using Visitor = std::function<void(SceneObject&, const UiFrame&, float, bool)>;

void Walk(SceneObject& o, const UiFrame& parent, float alpha, bool blocks, bool isRoot,
          const Visitor& visit) {
    if (!o.ActiveInHierarchy()) return;
    UiFrame frame = isRoot || o.GetComponent<Canvas>() ? FrameOf(o) : ChildFrame(parent, o);
    for (int i = 0; i < o.ComponentCount(); ++i)
        if (auto* g = ComponentAs<const CanvasGroup>(o.ComponentAt(i)); g && g->IsActiveAndEnabled()) {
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
        if (alpha <= 0) return;
        for (int i = 0; i < o.ComponentCount(); ++i)
            if (auto* g = ComponentAs<const Graphic>(o.ComponentAt(i)); g && g->IsActiveAndEnabled())
                g->Emit(frame, alpha, out);
    });
}

SceneObject* RaycastInterface(Engine& engine, Vec2 screen) {
    SceneObject* top = nullptr;
    WalkAll(engine, [&](SceneObject& o, const UiFrame& frame, float, bool blocks) {
        if (!blocks) return;
        bool catches = false;
        for (int i = 0; i < o.ComponentCount() && !catches; ++i) {
            const Component* c = o.ComponentAt(i);
            if (!c->IsActiveAndEnabled()) continue;
            if (auto* g = ComponentAs<const Graphic>(c))
                catches = g->RaycastTarget;
            else if (ComponentAs<const PointerHandler>(c))
                catches = o.GetComponent<UiRect>() != nullptr;
        }
        if (!catches) return;
        Affine2 inverse;
        if (!frame.ToScreen.Inverse(inverse) || !frame.Rect.Contains(inverse.Apply(screen))) return;
        top = &o;
    });
    return top;
}

void Canvas::OnEnable() {
    std::vector<Ref<Canvas>>& listed = Listed();
    if (std::find(listed.begin(), listed.end(), Ref<Canvas>(this)) == listed.end()) listed.emplace_back(this);
}

DrawPass InterfaceDrawPass(Engine& engine) {
    return [&engine](std::vector<DrawCommand>& out) { CollectInterface(engine, out); };
}

}  // namespace engine
