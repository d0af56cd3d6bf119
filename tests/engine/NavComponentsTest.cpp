// Navigation as the game uses it: a surface built from tile modifiers, agents on objects.
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/NavAgent.h"
#include "engine/NavMeshSurface.h"
#include "engine/NavModifier.h"
#include "support/EngineFixture.h"

using namespace engine;
using skerry_test::EngineFixture;

namespace {

// A 6 × 9 lattice of tiles like the map's: column X at x = -2.5 + X, row Y at z = -2.8 + Y.
class NavComponentsTest : public EngineFixture {
protected:
    // Hangs all 54 tiles under the surface's own object and keeps each modifier in tiles, so that
    // a test can change areas later. No mesh is built here: each test marks its cells and then
    // calls BuildNavMesh itself.
    void SetUp() override {
        EngineFixture::SetUp();
        SceneObject& map = E().CreateObject("Map");
        surface = &map.AddComponent<NavMeshSurface>();
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 6; ++x) {
                SceneObject& tile = map.CreateChild("Tile");
                tile.SetPosition({-2.5f + x, 0, -2.8f + y});
                tiles[x][y] = &tile.AddComponent<NavModifier>();
            }
    }
    // Marks add up over calls, since nothing turns a cell back, and they reach the mesh only at
    // the next BuildNavMesh. Cells must lie within x 0 to 5 and y 0 to 8, the bounds of tiles.
    void Walkable(std::initializer_list<std::pair<int, int>> cells) {
        for (auto [x, y] : cells) tiles[x][y]->Area = NavModifier::k_Walkable;
    }
    // Has to use the same offsets as SetUp, so that it gives the centre of a tile: At(2, 2) is
    // (-0.5, 0, -0.8).
    static Vec3 At(int x, int y) { return {-2.5f + x, 0, -2.8f + y}; }
    NavAgent& MakeAgent(Vec3 pos) {
        SceneObject& o = E().CreateObject("Troop");
        o.SetPosition(pos);
        // The object is off while the agent is added and set up, so the agent first comes on with
        // its position, distance and speed in place. Tests check IsOnNavMesh straight after this,
        // without a Step, so the mesh must be built first.
        o.SetActive(false);
        auto& a = o.AddComponent<NavAgent>();
        a.SetStoppingDistance(0.1f);
        a.SetSpeed(1.0f);
        o.SetActive(true);
        return a;
    }

    NavMeshSurface* surface = nullptr;
    NavModifier* tiles[6][9] = {};
};

TEST_F(NavComponentsTest, AgentWalksAroundAnLAndStopsWithinItsStoppingDistance) {
    Walkable({{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}});
    surface->BuildNavMesh();
    EXPECT_EQ(surface->SquareCount(), 5);
    NavAgent& a = MakeAgent(At(0, 0));
    ASSERT_TRUE(a.IsOnNavMesh());
    ASSERT_TRUE(a.SetDestination(At(2, 2)));
    // The inner corner is at lattice point (1.5, 0.5). Each leg is the root of 1.5² + 0.5², about
    // 1.58, which makes 3.16 for both.
    float start = a.RemainingDistance();
    EXPECT_GT(start, 3.1f);  // round the inner corner (3.16), not the straight 2.83 across the sea
    StepSeconds(8);
    Vec3 p = a.Object().Position();
    EXPECT_LE((p - At(2, 2)).Magnitude(), 0.1f + 0.02f);
    EXPECT_LT(a.Velocity().SqrMagnitude(), 0.01f);
}

TEST_F(NavComponentsTest, AgentOnSeaAttachesAfterTheTileBecomesLandAndItIsSwitchedOffAndOn) {
    Walkable({{0, 0}, {1, 0}});
    surface->BuildNavMesh();
    NavAgent& a = MakeAgent(At(3, 3));
    EXPECT_FALSE(a.IsOnNavMesh());
    // The target is land, but an agent that is off the mesh takes no destination.
    EXPECT_FALSE(a.SetDestination(At(0, 0)));
    Walkable({{3, 3}});
    surface->BuildNavMesh();
    Step();
    EXPECT_FALSE(a.IsOnNavMesh());  // still detached until switched off and on
    a.SetEnabled(false);
    a.SetEnabled(true);
    EXPECT_TRUE(a.IsOnNavMesh());
    EXPECT_TRUE(a.SetDestination(At(3, 3) + Vec3{0.3f, 0, 0}));
}

TEST_F(NavComponentsTest, RebuildDuringAWalkKeepsTheAgentGoingToTheSameDestination) {
    Walkable({{0, 4}, {1, 4}, {2, 4}, {3, 4}, {4, 4}, {5, 4}});
    surface->BuildNavMesh();
    NavAgent& a = MakeAgent(At(0, 4));
    ASSERT_TRUE(a.SetDestination(At(5, 4)));
    // The path is 5 long and the speed 1, so the rebuild below falls in mid-walk.
    StepSeconds(1.5);
    float before = a.RemainingDistance();
    Walkable({{2, 5}, {3, 5}});  // a piece lands beside the path
    surface->BuildNavMesh();
    EXPECT_NEAR(a.Destination().x, At(5, 4).x, 1e-3);
    StepSeconds(0.5);
    EXPECT_LT(a.RemainingDistance(), before);
    StepSeconds(5);
    EXPECT_LE((a.Object().Position() - At(5, 4)).Magnitude(), 0.12f);
}

TEST_F(NavComponentsTest, MovingTheObjectByHandMovesTheAgent) {
    Walkable({{0, 0}, {1, 0}, {2, 0}});
    surface->BuildNavMesh();
    NavAgent& a = MakeAgent(At(0, 0));
    Step();
    a.Object().SetPosition(At(2, 0));
    Step();
    EXPECT_NEAR(a.Object().Position().x, At(2, 0).x, 1e-3);
    a.ResetPath();
    EXPECT_FALSE(a.PathPending());
}

}  // namespace
