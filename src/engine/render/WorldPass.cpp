// The world pass: walk both scenes, key each drawable by its sort path, sort, emit.
#include "engine/render/WorldPass.h"

#include <algorithm>
#include <numeric>
#include <utility>

#include "engine/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/Drawable.h"
#include "engine/render/SortGroup.h"

namespace engine {

namespace {

// A drawable's place in the order: (sort order, scene index) for each enclosing group, outermost
// first, then its own. Compared lexicographically, so a group sorts as one unit among its peers.
using SortPath = std::vector<std::pair<int, int>>;

struct Item {
    SortPath path;
    const Drawable* drawable;
};

struct Walker {
    std::vector<Item> items;
    SortPath groups;
    int index = 0;

    void Visit(const SceneObject& o) {
        if (!o.ActiveInHierarchy()) return;
        int self = index++;
        bool grouped = false;
        for (int i = 0; i < o.ComponentCount(); ++i) {
            auto* g = dynamic_cast<const SortGroup*>(o.ComponentAt(i));
            if (g && g->IsActiveAndEnabled()) {
                groups.emplace_back(g->SortOrder, self);
                grouped = true;
                break;
            }
        }
        for (int i = 0; i < o.ComponentCount(); ++i) {
            auto* d = dynamic_cast<const Drawable*>(o.ComponentAt(i));
            if (!d || !d->IsActiveAndEnabled()) continue;
            SortPath path = groups;
            path.emplace_back(d->SortOrder, index++);
            items.push_back({std::move(path), d});
        }
        for (int i = 0; i < o.ChildCount(); ++i) Visit(*o.Child(i));
        if (grouped) groups.pop_back();
    }
};

}  // namespace

void CollectWorld(Engine& engine, const Camera& camera, std::vector<DrawCommand>& out) {
    Walker w;
    for (Scene* scene : {&engine.PersistentScene(), &engine.ActiveScene()})
        for (int i = 0; i < scene->RootCount(); ++i) w.Visit(*scene->Root(i));
    std::vector<size_t> order(w.items.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::sort(order.begin(), order.end(),
              [&](size_t a, size_t b) { return w.items[a].path < w.items[b].path; });
    for (size_t i : order) w.items[i].drawable->Emit(camera, out);
}

}  // namespace engine
