// The generic pool: set-up, order of hand-out, growth and the inactive pool.
#include <gtest/gtest.h>

#include "support/EngineFixture.h"
#include "tools/Pool.h"

using namespace engine;
using skerry::Pool;
using skerry_test::EngineFixture;

namespace {

class Pooled : public Component {};

class PoolTest : public EngineFixture {
protected:
    // Returns the pool with its template set but nothing built yet, so each test picks its own
    // first call: Setup for a filled pool, or Create alone.
    Pool<Pooled>& MakePool() {
        auto prefab = std::make_shared<Prefab>();
        prefab->Name = "Thing";
        prefab->Position = {7, 7, 7};  // the pool's position wins
        prefab->Build = [](SceneObject& o) { o.AddComponent<Pooled>(); };
        SceneObject& holder = E().CreateObject("Pool");
        holder.SetPosition({1, 0, 2});
        auto& pool = holder.AddComponent<Pool<Pooled>>();
        pool.Template = prefab;
        return pool;
    }
};

TEST_F(PoolTest, SetupMakesInactiveNamedChildrenAtThePoolsPosition) {
    auto& pool = MakePool();
    pool.Setup(30);
    ASSERT_EQ(pool.poolObjects.size(), 30u);
    for (int i = 0; i < 30; ++i) {
        SceneObject& o = pool.poolObjects[static_cast<size_t>(i)]->Object();
        EXPECT_EQ(o.Name(), "Object[" + std::to_string(i) + "]");
        EXPECT_FALSE(o.ActiveSelf());
        EXPECT_EQ(o.Parent(), &pool.Object());
        EXPECT_EQ(o.Position(), (Vec3{1, 0, 2}));
    }
}

TEST_F(PoolTest, HandsOutLowestFreeAndGrowsByOne) {
    auto& pool = MakePool();
    pool.Setup(30);
    Pooled* first = pool.Retrieve();
    EXPECT_EQ(pool.Retrieve(), first);  // not activated yet: still free
    for (auto& r : pool.poolObjects) r->Object().SetActive(true);
    // All 30 are active, so none is free and Retrieve has to build one. Its number is the old
    // size, 30, and it comes back inactive like the rest.
    Pooled* grown = pool.Retrieve();
    ASSERT_EQ(pool.poolObjects.size(), 31u);
    EXPECT_EQ(grown->Object().Name(), "Object[30]");
    EXPECT_FALSE(grown->Object().ActiveSelf());
    // Without this, Object[30] would still count as free and the next Retrieve would return it
    // instead of building Object[31].
    grown->Object().SetActive(true);
    EXPECT_EQ(pool.Retrieve()->Object().Name(), "Object[31]");
    // Freed in the order 7, then 3, so getting 3 back could also mean the latest freed; the
    // earlier growth checks do not depend on that order.
    pool.poolObjects[7]->Object().SetActive(false);
    pool.poolObjects[3]->Object().SetActive(false);
    EXPECT_EQ(pool.Retrieve(), pool.poolObjects[3].Get());
    // 29 of the 32 objects are active here: 3 and 7 were switched off, and Object[31] was never
    // switched on.
    pool.Reset();
    for (auto& r : pool.poolObjects) EXPECT_FALSE(r->Object().ActiveSelf());
}

TEST_F(PoolTest, PoolBeforeSetupHandsOutNothing) {
    auto& pool = MakePool();
    // Create adds an object to the list, but Retrieve still returns null: a non-empty list is not
    // enough without Setup.
    pool.Create();
    EXPECT_EQ(pool.poolObjects.size(), 1u);
    EXPECT_EQ(pool.Retrieve(), nullptr);
}

}  // namespace
