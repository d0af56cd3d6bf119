// The world pass: walk both scenes, key each drawable by its sort path, sort, emit.
#include "engine/render/WorldPass.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/Drawable.h"
#include "engine/render/SortGroup.h"

namespace engine {

namespace {

// A drawable's place in the order: (sort order, scene index) for each enclosing group, outermost
// first, then its own. Compared lexicographically, so a group sorts as one unit among its peers.
using SortStep = std::pair<int, int>;

struct Item {
    uint32_t offset;  // of its path among the walker's paths
    uint32_t length;
    const Drawable* drawable;
};

// Kept from frame to frame, so a walk reuses the memory of the last: the paths of all drawables lie
// one after another in one array.
struct Walker {
    std::vector<Item> items;
    std::vector<SortStep> paths;
    std::vector<SortStep> groups;
    int index = 0;

    void Clear() {
        items.clear();
        paths.clear();
        groups.clear();
        index = 0;
    }

    void Visit(const SceneObject& o) {
        if (!o.ActiveInHierarchy()) return;
        int self = index++;
        bool grouped = false;
        for (int i = 0; i < o.ComponentCount(); ++i) {
            auto* g = ComponentAs<const SortGroup>(o.ComponentAt(i));
            if (g && g->IsActiveAndEnabled()) {
                groups.emplace_back(g->SortOrder, self);
                grouped = true;
                break;
            }
        }
        for (int i = 0; i < o.ComponentCount(); ++i) {
            auto* d = ComponentAs<const Drawable>(o.ComponentAt(i));
            if (!d || !d->IsActiveAndEnabled()) continue;
            items.push_back(
                {static_cast<uint32_t>(paths.size()), static_cast<uint32_t>(groups.size() + 1), d});
            paths.insert(paths.end(), groups.begin(), groups.end());
            paths.emplace_back(d->SortOrder, index++);
        }
        for (int i = 0; i < o.ChildCount(); ++i) Visit(*o.Child(i));
        if (grouped) groups.pop_back();
    }

    bool Before(const Item& a, const Item& b) const {
        const SortStep* pa = paths.data() + a.offset;
        const SortStep* pb = paths.data() + b.offset;
        return std::lexicographical_compare(pa, pa + a.length, pb, pb + b.length);
    }
};

}  // namespace

void CollectWorld(Engine& engine, const Camera& camera, std::vector<DrawCommand>& out) {
    thread_local Walker w;
    w.Clear();
    for (Scene* scene : {&engine.PersistentScene(), &engine.ActiveScene()})
        for (int i = 0; i < scene->RootCount(); ++i) w.Visit(*scene->Root(i));
    // Every path ends in an index of its own, so the order is total and the sort's result unique.
    std::sort(w.items.begin(), w.items.end(), [&](const Item& a, const Item& b) { return w.Before(a, b); });
    for (const Item& item : w.items) item.drawable->Emit(camera, out);
}

}  // namespace engine
