// Tests of NavCrowd on real Detour meshes: walking, stopping, path budgets, rebuilds and attaching.
#include "engine/nav/NavCrowd.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/nav/NavMesh.h"

namespace engine {
namespace {

// Simulated time per frame. The tests pass it to Update themselves, so the results do not hang on
// the real clock.
constexpr float k_Dt = 1.0f / 30.0f;
// One lattice serves all the tests, which name squares by column and row and let the mesh turn
// those into world positions. Neighbouring centres are one unit apart.
const NavMeshSettings k_MapLattice{{-2.5f, 0, -2.8f}, 64};

// Rebuild takes the centres of the squares that are land, and it replaces the whole set, so a test
// that adds a square lists the old ones again.
std::vector<Vec3> Squares(const NavMesh& mesh, std::initializer_list<Vec2i> cells, float height = 0) {
    std::vector<Vec3> centres;
    for (Vec2i cell : cells) centres.push_back(mesh.CellCentre(cell, height));
    return centres;
}

// Leaves height out, so a difference in y does not count as being away from the goal.
float Horizontal(Vec3 a, Vec3 b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

// A mesh and a crowd over it, declared so that the crowd goes first.
struct World {
    // Members are made in the order they are declared, so the mesh exists before the crowd is
    // built on it, and they go in the reverse order.
    NavMesh Mesh{k_MapLattice};
    NavCrowd Crowd;

    // The crowd is built over a mesh that has no squares yet and learns of the land from the
    // rebuild. The tests that rebuild later depend on the same link and tell the crowd nothing
    // themselves.
    explicit World(std::initializer_list<Vec2i> cells, const NavCrowdSettings& settings = {})
        : Crowd(Mesh, settings) {
        Mesh.Rebuild(Squares(Mesh, cells));
    }
    Vec3 At(Vec2i cell) const { return Mesh.CellCentre(cell); }

    // Steps until done() holds, checking every frame; false if it never did within the time.
    bool StepUntil(const std::function<bool()>& done, float seconds, const std::function<void()>& each = {}) {
        // The number of frames is rounded down. Each pass updates, then calls `each`, then asks
        // `done`, so at least one frame runs even if the condition held beforehand, and `each`
        // also sees the frame that ends the wait.
        for (int frame = 0; frame < static_cast<int>(seconds / k_Dt); ++frame) {
            Crowd.Update(k_Dt);
            if (each) each();
            if (done()) return true;
        }
        return false;
    }
    void Step(float seconds) {
        // A condition that is never met makes the loop run for its full time, so the false it
        // returns means nothing here.
        StepUntil([] { return false; }, seconds);
    }
    // Speed under 0.01 units a second counts as standing, which leaves room for the small remains
    // of braking.
    bool Stopped(NavAgentId id) const { return Crowd.Velocity(id).Magnitude() < 0.01f; }
};

// An L of five squares: along row 0 from column 0 to 2, then up column 2 to row 2.
const std::initializer_list<Vec2i> k_LShape = {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}};
// From the centre of (0,0) to the centre of (2,2) the path bends at the inner corner, 1.5 across and 0.5
// up from the start: two legs of sqrt(1.5² + 0.5²).
const float k_LPathLength = 2.0f * std::sqrt(2.5f);

TEST(NavCrowdTest, WalksAroundTheCornerAndStopsWithinItsStoppingDistance) {
    for (float stop : {0.0f, 0.3f, 0.6f}) {
        World world(k_LShape);
        NavAgentParams params;
        params.StoppingDistance = stop;
        const NavAgentId agent = world.Crowd.AddAgent(world.At({0, 0}), params);
        ASSERT_TRUE(world.Crowd.SetDestination(agent, world.At({2, 2})));

        bool stayedOnLand = true;
        // Waits for both nearness and standstill: the agent can come within the distance while
        // still moving, and its resting place is what gets measured.
        const bool arrived = world.StepUntil(
            [&] { return world.Crowd.RemainingDistance(agent) <= stop + 1e-4f && world.Stopped(agent); },
            15.0f, [&] { stayedOnLand = stayedOnLand && world.Mesh.HasSquare(world.Crowd.Position(agent)); });
        ASSERT_TRUE(arrived) << "stopping distance " << stop;
        EXPECT_TRUE(stayedOnLand) << "stopping distance " << stop;
        const float left = Horizontal(world.Crowd.Position(agent), world.At({2, 2}));
        // With a stopping distance of 0.6 the agent must rest between 0.5 and 0.62 from the
        // centre. For 0 the lower bound is negative and holds by itself.
        EXPECT_LE(left, stop + 0.02f) << "stopping distance " << stop;
        // It brakes to the edge of the stopping circle instead of walking on to the centre.
        EXPECT_GE(left, stop - 0.1f) << "stopping distance " << stop;
        // Arriving does not drop the path; in these tests it goes through ClearPath, being
        // switched off, or losing the ground.
        EXPECT_TRUE(world.Crowd.HasPath(agent));

        // Standing at its stop, it stays there.
        const Vec3 rest = world.Crowd.Position(agent);
        world.Step(1.0f);
        EXPECT_LT(Horizontal(world.Crowd.Position(agent), rest), 0.01f) << "stopping distance " << stop;
    }
}

TEST(NavCrowdTest, RemainingDistanceIsThePathLengthAndShrinksAlongTheWalk) {
    World world(k_LShape);
    const NavAgentId agent = world.Crowd.AddAgent(world.At({0, 0}));
    ASSERT_TRUE(world.Crowd.SetDestination(agent, world.At({2, 2})));
    // The default budget plans this path inside SetDestination, so the distance is the real path
    // length before the first update.
    ASSERT_FALSE(world.Crowd.IsPathPending(agent));
    EXPECT_NEAR(world.Crowd.RemainingDistance(agent), k_LPathLength, 1e-3f);

    float previous = world.Crowd.RemainingDistance(agent);
    float walked = 0;
    Vec3 last = world.Crowd.Position(agent);
    bool shrinking = true;
    bool matchesWalk = true;
    // The result of the wait is not checked here; the last line of the test fails if the agent did
    // not arrive. The end is an exact 0, not a small number, because the distance is set to 0 on
    // arrival.
    world.StepUntil([&] { return world.Crowd.RemainingDistance(agent) == 0; }, 15.0f,
                    [&] {
                        const float remaining = world.Crowd.RemainingDistance(agent);
                        shrinking = shrinking && remaining <= previous + 1e-4f;
                        // Adds up the way really walked, frame by frame. If the remaining distance
                        // were wrong, the sum with it would leave the band around 3.16 even while
                        // it kept shrinking.
                        walked += Vec3::Distance(world.Crowd.Position(agent), last);
                        last = world.Crowd.Position(agent);
                        // Walked plus remaining never falls short of the path, and only exceeds it by corner
                        // rounding.
                        matchesWalk = matchesWalk && walked + remaining >= k_LPathLength - 0.02f &&
                                      walked + remaining <= k_LPathLength + 0.3f;
                        previous = remaining;
                    });
    EXPECT_TRUE(shrinking);
    EXPECT_TRUE(matchesWalk);
    EXPECT_EQ(world.Crowd.RemainingDistance(agent), 0.0f);
}

TEST(NavCrowdTest, PathIsPendingOnlyWhenTheFrameBudgetRunsOut) {
    struct Case {
        int iterationsPerFrame;
        bool pendingAtOnce;
    };
    // 500 iterations cover the whole plan within the call, while one iteration cannot cover five
    // squares.
    for (const Case c : {Case{500, false}, Case{1, true}}) {
        World world(k_LShape);
        world.Crowd.SetPathIterationsPerFrame(c.iterationsPerFrame);
        const NavAgentId agent = world.Crowd.AddAgent(world.At({0, 0}));
        ASSERT_TRUE(world.Crowd.SetDestination(agent, world.At({2, 2})));
        EXPECT_EQ(world.Crowd.IsPathPending(agent), c.pendingAtOnce) << c.iterationsPerFrame;
        // A waiting agent already counts as having a path, so code that needs to know whether the
        // route is planned must ask IsPathPending as well.
        EXPECT_TRUE(world.Crowd.HasPath(agent));
        if (c.pendingAtOnce) {
            // Until planned, the straight line to the destination stands in for the path.
            EXPECT_NEAR(world.Crowd.RemainingDistance(agent), 2.0f * std::sqrt(2.0f), 1e-3f);
            // This frame brings one more iteration, still too few for the L, so planning has to
            // carry over from frame to frame.
            world.Crowd.Update(k_Dt);
            EXPECT_TRUE(world.Crowd.IsPathPending(agent)) << "one iteration a frame cannot plan the L";
            ASSERT_TRUE(world.StepUntil([&] { return !world.Crowd.IsPathPending(agent); }, 1.0f));
            // It stood still while waiting, so all of the path is left.
            EXPECT_NEAR(world.Crowd.RemainingDistance(agent), k_LPathLength, 0.05f);
        } else {
            EXPECT_NEAR(world.Crowd.RemainingDistance(agent), k_LPathLength, 1e-3f);
        }
        EXPECT_TRUE(world.StepUntil([&] { return world.Crowd.RemainingDistance(agent) == 0; }, 15.0f));
    }
}

TEST(NavCrowdTest, AgentsShareTheFrameBudgetFirstComeFirstServed) {
    // A plan across the L takes one iteration for each of its five squares: ten plan two of three.
    World world(k_LShape);
    // The first two plans use 5 + 5 = 10 iterations, and the third finds nothing left.
    world.Crowd.SetPathIterationsPerFrame(10);
    std::vector<NavAgentId> agents;
    for (int i = 0; i < 3; ++i)
        agents.push_back(world.Crowd.AddAgent(world.At({0, 0}) + Vec3(0, 0, 0.3f * i - 0.3f)));
    for (NavAgentId id : agents) ASSERT_TRUE(world.Crowd.SetDestination(id, world.At({2, 2})));
    EXPECT_FALSE(world.Crowd.IsPathPending(agents[0]));
    EXPECT_FALSE(world.Crowd.IsPathPending(agents[1]));
    EXPECT_TRUE(world.Crowd.IsPathPending(agents[2]));

    // The new frame brings ten fresh iterations, and the waiting agent takes five of them.
    world.Crowd.Update(k_Dt);
    EXPECT_FALSE(world.Crowd.IsPathPending(agents[2]));
    // This agent starts 0.3 up from the centre. Its straight line would be sqrt(2² + 1.7²), about
    // 2.62, and its path round the corner about 3.09, so more than 3 shows that it has the planned
    // one.
    EXPECT_GT(world.Crowd.RemainingDistance(agents[2]), 3.0f);
    // The waiting one was planned with the new frame's budget, so this frame has room for one more.
    const NavAgentId late = world.Crowd.AddAgent(world.At({1, 0}));
    // From (1,0) the way crosses four squares, which fits into the five iterations left in this
    // frame.
    ASSERT_TRUE(world.Crowd.SetDestination(late, world.At({2, 2})));
    EXPECT_FALSE(world.Crowd.IsPathPending(late));
}

TEST(NavCrowdTest, ClearPathStopsTheAgentWhereItIs) {
    World world({{0, 0}, {1, 0}, {2, 0}, {3, 0}});
    const NavAgentId agent = world.Crowd.AddAgent(world.At({0, 0}));
    ASSERT_TRUE(world.Crowd.SetDestination(agent, world.At({3, 0})));
    world.Step(1.0f);
    // Makes sure the agent is really under way; otherwise the zero speed checked below would prove
    // nothing.
    ASSERT_GT(world.Crowd.Velocity(agent).Magnitude(), 0.5f);

    world.Crowd.ClearPath(agent);
    const Vec3 stop = world.Crowd.Position(agent);
    // No update runs between ClearPath and these checks, so speed, path and distance must be reset
    // by the call itself, and the destination becomes the agent's own position.
    EXPECT_EQ(world.Crowd.Velocity(agent), Vec3{});
    EXPECT_FALSE(world.Crowd.HasPath(agent));
    EXPECT_FALSE(world.Crowd.IsPathPending(agent));
    EXPECT_EQ(world.Crowd.RemainingDistance(agent), 0.0f);
    EXPECT_EQ(world.Crowd.Destination(agent), stop);
    world.Step(1.0f);
    EXPECT_LT(Horizontal(world.Crowd.Position(agent), stop), 0.01f);
    // Clearing the path is not switching off: the agent stays on the mesh and can be sent off
    // again.
    EXPECT_TRUE(world.Crowd.IsOnMesh(agent));
}

TEST(NavCrowdTest, AgentOnTheSeaAttachesAfterGroundAppearsAndItIsSwitchedOffAndOn) {
    World world({{0, 0}, {1, 0}});
    const Vec3 sea = world.At({2, 0});
    const NavAgentId agent = world.Crowd.AddAgent(sea);
    // Enabled is what was asked for and on the mesh is what came of it. An agent over the sea has
    // the first without the second, and SetDestination refuses it.
    EXPECT_TRUE(world.Crowd.IsEnabled(agent));
    EXPECT_FALSE(world.Crowd.IsOnMesh(agent));
    EXPECT_FALSE(world.Crowd.SetDestination(agent, world.At({0, 0})));
    world.Step(0.5f);
    EXPECT_EQ(world.Crowd.Position(agent), sea);

    // Switching while there is still no ground changes nothing.
    world.Crowd.SetEnabled(agent, false);
    world.Crowd.SetEnabled(agent, true);
    EXPECT_FALSE(world.Crowd.IsOnMesh(agent));

    world.Mesh.Rebuild(Squares(world.Mesh, {{0, 0}, {1, 0}, {2, 0}}));
    // Time passes after the new ground appears, which shows that updates do not attach the agent
    // either.
    world.Step(0.1f);
    EXPECT_FALSE(world.Crowd.IsOnMesh(agent))
        << "ground under an agent that is off the mesh does not attach it";

    world.Crowd.SetEnabled(agent, false);
    EXPECT_FALSE(world.Crowd.IsOnMesh(agent));
    // Switching on is what tries to attach, and this time there is ground. The agent must be
    // attached where it stands, not moved to a square's centre.
    world.Crowd.SetEnabled(agent, true);
    ASSERT_TRUE(world.Crowd.IsOnMesh(agent));
    EXPECT_LT(Horizontal(world.Crowd.Position(agent), sea), 1e-4f);
    ASSERT_TRUE(world.Crowd.SetDestination(agent, world.At({0, 0})));
    EXPECT_TRUE(world.StepUntil([&] { return world.Crowd.RemainingDistance(agent) == 0; }, 10.0f));
}

TEST(NavCrowdTest, RebuildDuringAWalkKeepsTheAgentWalkingToTheSameDestination) {
    const std::initializer_list<Vec2i> corridor = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}};
    struct Case {
        const char* what;
        std::vector<Vec2i> added;
        float raise;  // new height of the square the agent is on
    };
    const Case cases[] = {
        {"squares away from the path", {{0, 5}, {1, 5}}, 0},
        {"squares beside the path", {{1, 1}, {2, 1}, {3, 1}}, 0},
        {"nothing new", {}, 0},
        {"the square underfoot is raised a little", {}, 0.1f},
    };
    for (const Case& c : cases) {
        World world(corridor);
        const NavAgentId agent = world.Crowd.AddAgent(world.At({0, 0}));
        ASSERT_TRUE(world.Crowd.SetDestination(agent, world.At({4, 0})));
        world.Step(1.0f);
        const Vec3 position = world.Crowd.Position(agent);
        const Vec3 velocity = world.Crowd.Velocity(agent);
        const Vec3 destination = world.Crowd.Destination(agent);
        ASSERT_GT(velocity.Magnitude(), 0.5f);
        const Vec2i underfoot = world.Mesh.CellOf(position);
        // The raised case lifts the square under the agent, so the test first makes sure which
        // square that is after a second of walking.
        ASSERT_EQ(underfoot, Vec2i(1, 0));

        std::vector<Vec3> squares;
        for (Vec2i cell : corridor)
            squares.push_back(world.Mesh.CellCentre(cell, cell == underfoot ? c.raise : 0));
        for (Vec2i cell : c.added) squares.push_back(world.At(cell));
        world.Mesh.Rebuild(squares);

        // These checks come before the next update, so the rebuild alone must carry over the
        // position, speed, path and destination. Height is the one thing that may change, by the
        // amount the ground rose.
        EXPECT_TRUE(world.Crowd.IsOnMesh(agent)) << c.what;
        EXPECT_EQ(world.Crowd.Position(agent), position + Vec3(0, c.raise, 0)) << c.what;
        EXPECT_EQ(world.Crowd.Velocity(agent), velocity) << c.what;
        EXPECT_EQ(world.Crowd.Destination(agent), destination) << c.what;
        EXPECT_TRUE(world.Crowd.HasPath(agent)) << c.what;
        world.Crowd.Update(k_Dt);
        // The first frame after the rebuild must keep more than 80 percent of the old speed along
        // the old direction, so an agent that halts to plan again would fail here.
        EXPECT_GT(Vec3::Dot(world.Crowd.Velocity(agent), velocity), 0.8f * velocity.SqrMagnitude()) << c.what;
        EXPECT_TRUE(world.StepUntil([&] { return world.Crowd.RemainingDistance(agent) == 0; }, 10.0f))
            << c.what;
        EXPECT_LT(Horizontal(world.Crowd.Position(agent), world.At({4, 0})), 0.02f) << c.what;
    }
}

TEST(NavCrowdTest, RebuildReaimsAnAgentAtTheDestinationItWasGiven) {
    // Sent to a sea square, the agent heads for the nearest shore; once the square is land it goes on.
    World world({{0, 0}, {0, 1}});
    const NavAgentId agent = world.Crowd.AddAgent(world.At({0, 0}));
    const Vec3 goal = world.At({1, 0});
    ASSERT_TRUE(world.Crowd.SetDestination(agent, goal));
    // The goal is the centre of a sea square next to land, so the nearest shore is the shared
    // edge, half a unit short of it.
    EXPECT_NEAR(world.Crowd.Destination(agent).x, goal.x - 0.5f, 1e-4f);
    world.Step(0.3f);

    world.Mesh.Rebuild(Squares(world.Mesh, {{0, 0}, {0, 1}, {1, 0}}));
    // Nobody sends the agent again. The crowd has to remember the point it was asked for apart
    // from the reachable point it settled on, and go back to the former once the square is land.
    EXPECT_LT(Horizontal(world.Crowd.Destination(agent), goal), 1e-4f);
    EXPECT_TRUE(world.StepUntil([&] { return world.Crowd.RemainingDistance(agent) == 0; }, 10.0f));
    EXPECT_LT(Horizontal(world.Crowd.Position(agent), goal), 0.02f);
}

TEST(NavCrowdTest, AgentWhoseGroundGoesAwayDropsOffTheMeshUntilSwitchedOffAndOn) {
    World world({{0, 0}, {1, 0}, {2, 0}});
    const NavAgentId walker = world.Crowd.AddAgent(world.At({0, 0}));
    const NavAgentId stayer = world.Crowd.AddAgent(world.At({2, 0}));
    // The target lies 0.3 past the centre of the middle square, so the walk carries the agent well
    // onto the square that is about to vanish.
    ASSERT_TRUE(world.Crowd.SetDestination(walker, world.At({1, 0}) + Vec3(0.3f, 0, 0)));
    ASSERT_TRUE(world.StepUntil(
        [&] { return world.Mesh.CellOf(world.Crowd.Position(walker)) == Vec2i(1, 0); }, 5.0f));
    // A little more walking takes it inwards from the edge it has just crossed, away from the land
    // that stays.
    world.Step(0.2f);
    const Vec3 where = world.Crowd.Position(walker);
    const Vec3 stayerAt = world.Crowd.Position(stayer);

    // Leaves out the middle square. The walker keeps its position but loses its path and speed,
    // while the agent on a square that remains must not notice.
    world.Mesh.Rebuild(Squares(world.Mesh, {{0, 0}, {2, 0}}));
    EXPECT_FALSE(world.Crowd.IsOnMesh(walker));
    EXPECT_TRUE(world.Crowd.IsEnabled(walker));
    EXPECT_EQ(world.Crowd.Position(walker), where);
    EXPECT_EQ(world.Crowd.Velocity(walker), Vec3{});
    EXPECT_FALSE(world.Crowd.HasPath(walker));
    EXPECT_TRUE(world.Crowd.IsOnMesh(stayer));
    world.Step(0.5f);
    EXPECT_EQ(world.Crowd.Position(walker), where);
    EXPECT_EQ(world.Crowd.Position(stayer), stayerAt);

    // The ground coming back is not enough, just as for an agent that was added over the sea.
    world.Mesh.Rebuild(Squares(world.Mesh, {{0, 0}, {1, 0}, {2, 0}}));
    EXPECT_FALSE(world.Crowd.IsOnMesh(walker));
    world.Crowd.SetEnabled(walker, false);
    world.Crowd.SetEnabled(walker, true);
    EXPECT_TRUE(world.Crowd.IsOnMesh(walker));
    EXPECT_EQ(world.Crowd.Position(walker), where);
}

TEST(NavCrowdTest, OnlySideBySideSquaresOfSimilarHeightJoin) {
    struct Case {
        const char* what;
        Vec2i other;
        float otherHeight;
        bool reachable;
    };
    // A height difference of 0.2 still joins two squares and 0.5 does not. Squares that touch only
    // at a corner do not join even when level.
    const Case cases[] = {
        {"side by side", {1, 0}, 0.0f, true},
        {"side by side, a small step up", {1, 0}, 0.2f, true},
        {"side by side, a cliff", {1, 0}, 0.5f, false},
        {"corner to corner", {1, 1}, 0.0f, false},
    };
    for (const Case& c : cases) {
        NavMesh mesh(k_MapLattice);
        NavCrowd crowd(mesh);
        const Vec3 start = mesh.CellCentre({0, 0});
        const Vec3 goal = mesh.CellCentre(c.other, c.otherHeight);
        mesh.Rebuild(std::vector<Vec3>{start, goal});
        const NavAgentId agent = crowd.AddAgent(start);
        // An unreachable goal that lies on the mesh is accepted too. The difference shows later:
        // the agent does not get into that square and its remaining distance does not come down to
        // 0.
        ASSERT_TRUE(crowd.SetDestination(agent, goal)) << c.what;
        for (int frame = 0; frame < 150; ++frame) crowd.Update(k_Dt);
        EXPECT_EQ(mesh.CellOf(crowd.Position(agent)) == c.other, c.reachable) << c.what;
        EXPECT_EQ(crowd.RemainingDistance(agent) == 0, c.reachable) << c.what;
    }
}

TEST(NavCrowdTest, AgentsPassEachOtherInAOneSquareCorridor) {
    // With a strong separation weight (2) both of these lock up head-on in the middle of the corridor.
    struct Case {
        float radius;
        int perSide;
    };
    // The corridor is one unit wide and an agent's centre may go right up to its edge. Two agents
    // of radius 0.35 need their centres 0.7 apart, so they can pass if both move aside.
    for (const Case c : {Case{0.35f, 1}, Case{0.25f, 2}}) {
        World world({{0, 4}, {1, 4}, {2, 4}, {3, 4}, {4, 4}, {5, 4}});
        NavAgentParams params;
        params.Radius = c.radius;
        params.StoppingDistance = 0.1f;
        const Vec3 west = world.At({0, 4});
        const Vec3 east = world.At({5, 4});
        std::vector<NavAgentId> eastbound;
        std::vector<NavAgentId> westbound;
        for (int i = 0; i < c.perSide; ++i) {
            // Agents on one side start 0.3 apart, closer than two radii of 0.25, so in the second
            // case they also have to sort themselves out.
            eastbound.push_back(world.Crowd.AddAgent(west + Vec3(0.3f * i, 0, 0), params));
            westbound.push_back(world.Crowd.AddAgent(east - Vec3(0.3f * i, 0, 0), params));
        }
        for (NavAgentId id : eastbound) ASSERT_TRUE(world.Crowd.SetDestination(id, east));
        for (NavAgentId id : westbound) ASSERT_TRUE(world.Crowd.SetDestination(id, west));
        const bool allPassed = world.StepUntil(
            [&] {
                bool passed = true;
                // Agents of one side share a single goal and cannot all stand on it, so having
                // passed means being within one unit of the far centre or beyond it.
                for (NavAgentId id : eastbound) passed = passed && world.Crowd.Position(id).x > east.x - 1.0f;
                for (NavAgentId id : westbound) passed = passed && world.Crowd.Position(id).x < west.x + 1.0f;
                return passed;
            },
            15.0f);
        EXPECT_TRUE(allPassed) << "radius " << c.radius << ", " << c.perSide << " a side";
    }
}

TEST(NavCrowdTest, SwitchingOffKeepsThePositionAndWarpPlacesTheAgent) {
    World world({{0, 0}, {1, 0}});
    // The last argument adds the agent switched off. It has a position but is not on the mesh and
    // takes no destination until it is enabled.
    const NavAgentId agent = world.Crowd.AddAgent(world.At({0, 0}), {}, false);
    EXPECT_FALSE(world.Crowd.IsEnabled(agent));
    EXPECT_FALSE(world.Crowd.IsOnMesh(agent));
    EXPECT_FALSE(world.Crowd.SetDestination(agent, world.At({1, 0})));

    struct Case {
        Vec3 to;
        bool onMesh;
    };
    world.Crowd.SetEnabled(agent, true);
    // The cases run in order on one agent. The second point is 0.7 from the centre, 0.2 past the
    // edge, and is pulled back by that much, within the 0.25 allowed below. The third leaves the
    // agent off the mesh at the place asked for, and the fourth shows that a warp onto land
    // attaches it again without switching it off and on.
    const Case cases[] = {
        {world.At({1, 0}), true},
        {world.At({1, 0}) + Vec3(0.7f, 0, 0), true},  // a fifth of a square off the shore snaps onto it
        {world.At({3, 0}), false},
        {world.At({0, 0}), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(world.Crowd.Warp(agent, c.to), c.onMesh) << c.to.x;
        EXPECT_EQ(world.Crowd.IsOnMesh(agent), c.onMesh) << c.to.x;
        EXPECT_LT(Horizontal(world.Crowd.Position(agent), c.to), 0.25f) << c.to.x;
    }

    ASSERT_TRUE(world.Crowd.SetDestination(agent, world.At({1, 0})));
    world.Step(0.5f);
    const Vec3 where = world.Crowd.Position(agent);
    // Switching off in the middle of a walk drops the path and the speed at once but keeps the
    // position, so the agent can be switched on again in the same place.
    world.Crowd.SetEnabled(agent, false);
    EXPECT_EQ(world.Crowd.Position(agent), where);
    EXPECT_EQ(world.Crowd.Velocity(agent), Vec3{});
    EXPECT_FALSE(world.Crowd.HasPath(agent));
    world.Step(0.5f);
    EXPECT_EQ(world.Crowd.Position(agent), where);
}

TEST(NavCrowdTest, RemovedAgentIdStaysGoneWhenItsSlotIsReused) {
    World world({{0, 0}});
    const NavAgentId first = world.Crowd.AddAgent(world.At({0, 0}));
    world.Crowd.RemoveAgent(first);
    EXPECT_FALSE(world.Crowd.Contains(first));
    const NavAgentId second = world.Crowd.AddAgent(world.At({0, 0}) + Vec3(0.2f, 0, 0));
    // The slot number is the same, so the ids must differ in something other than the index. That
    // is how a kept old id can be told from the new agent's.
    EXPECT_EQ(second.Index, first.Index);
    EXPECT_NE(second, first);
    EXPECT_TRUE(world.Crowd.Contains(second));
    EXPECT_EQ(world.Crowd.AgentCount(), 1);
    // Calls on the old id leave the new agent alone.
    world.Crowd.SetEnabled(first, false);
    world.Crowd.RemoveAgent(first);
    EXPECT_TRUE(world.Crowd.IsOnMesh(second));
    EXPECT_EQ(world.Crowd.AgentCount(), 1);
}

TEST(NavCrowdTest, SameInputsGiveTheSameWalk) {
    auto run = [] {
        World world({{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {1, 2}, {2, 2}});
        world.Crowd.SetAvoidancePredictionTime(5.0f);
        world.Crowd.SetPathIterationsPerFrame(20);
        std::vector<NavAgentId> agents;
        for (int i = 0; i < 8; ++i) {
            // The start squares repeat after six agents, so agents 6 and 7 begin exactly where 0
            // and 1 do. Agents that coincide must also be moved apart in the same way in both
            // runs.
            agents.push_back(world.Crowd.AddAgent(world.At({i % 3, i / 3 % 2}) + Vec3(0.1f * (i % 2), 0, 0)));
        }
        std::vector<Vec3> trail;
        for (int frame = 0; frame < 120; ++frame) {
            // New goals are given at frames 0, 30, 60 and 90. At frame 0 agent 2 is sent to (0,2),
            // which is still sea.
            if (frame % 30 == 0) {
                for (std::size_t i = 0; i < agents.size(); ++i) {
                    world.Crowd.SetDestination(agents[i],
                                               world.At({int(2 - (i + frame / 30) % 3), 2 - int(i % 2)}));
                }
            }
            // The rebuild falls between two rounds of goals, while agents walk, and adds the
            // missing square (0,2).
            if (frame == 45)
                world.Mesh.Rebuild(Squares(
                    world.Mesh, {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}}));
            world.Crowd.Update(k_Dt);
            for (NavAgentId id : agents) trail.push_back(world.Crowd.Position(id));
        }
        return trail;
    };
    const std::vector<Vec3> first = run();
    const std::vector<Vec3> second = run();
    ASSERT_EQ(first.size(), second.size());
    // Samples are compared without a tolerance, and the number of the first one that differs gives
    // the frame and the agent: eight samples to a frame.
    for (std::size_t i = 0; i < first.size(); ++i) ASSERT_EQ(first[i], second[i]) << "sample " << i;
}

TEST(NavCrowdTest, GrowingTheCrowdUnderWalkingAgentsChangesNothingAboutTheWalk) {
    // Agents of two kinds join in waves while the earlier ones walk, wait for paths or stand, so the
    // crowd grows under every state an agent can be in; each run records every agent every frame.
    auto run = [](int initialCapacity, int* capacity) {
        NavCrowdSettings settings;
        settings.InitialCapacity = initialCapacity;
        World world({{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}}, settings);
        // The low budget keeps some agents waiting for a path when the next wave joins, one of the
        // states the growth has to preserve.
        world.Crowd.SetPathIterationsPerFrame(12);
        NavAgentParams quick;
        quick.Speed = 1.6f;
        quick.Radius = 0.1f;
        quick.StoppingDistance = 0.2f;
        std::vector<NavAgentId> agents;
        std::vector<Vec3> trail;
        for (int frame = 0; frame < 150; ++frame) {
            // Waves of six come at frames 0, 25, 50 and 75, which makes 24 agents. The frames
            // after that let them walk on with the crowd at its final size.
            if (frame % 25 == 0 && frame < 100) {
                for (int i = 0; i < 6; ++i) {
                    // The wave number picks the row. The first three agents stand 0.1 to the left
                    // of their centres and the other three 0.1 to the right.
                    const Vec3 at = world.At({i % 3, frame / 25 % 3}) + Vec3(0.2f * (i / 3) - 0.1f, 0, 0.15f);
                    agents.push_back(world.Crowd.AddAgent(at, i % 2 ? quick : NavAgentParams{}));
                }
                // About a quarter of the agents get no new goal in a wave: at frame 0 these are 0
                // and 4, at frame 25 they are 3, 7 and 11. Some therefore stand while others are
                // sent off.
                for (std::size_t i = 0; i < agents.size(); ++i)
                    if ((i + frame) % 4 != 0)
                        world.Crowd.SetDestination(agents[i],
                                                   world.At({int(i + frame / 25) % 3, int(2 - i % 3)}));
            }
            world.Crowd.Update(k_Dt);
            for (NavAgentId id : agents) {
                trail.push_back(world.Crowd.Position(id));
                trail.push_back(world.Crowd.Velocity(id));
                trail.push_back(world.Crowd.Destination(id));
                // Packs the remaining distance and the pending flag into a vector, so one
                // comparison covers them along with the rest.
                trail.push_back({world.Crowd.RemainingDistance(id), float(world.Crowd.IsPathPending(id)), 0});
            }
        }
        *capacity = world.Crowd.Capacity();
        return trail;
    };
    int roomy = 0;
    // Room for 64 is more than the 24 agents need, so this run does not grow and serves as the
    // standard for the others.
    const std::vector<Vec3> reference = run(64, &roomy);
    EXPECT_EQ(roomy, 64);
    for (int initial : {1, 5}) {
        int grown = 0;
        const std::vector<Vec3> trail = run(initial, &grown);
        // 24 agents: doubled from 1 to 32, or from 5 to 40.
        EXPECT_EQ(grown, initial == 1 ? 32 : 40);
        ASSERT_EQ(trail.size(), reference.size());
        for (std::size_t i = 0; i < trail.size(); ++i)
            ASSERT_EQ(trail[i], reference[i]) << "starting room " << initial << ", sample " << i;
    }
}

TEST(NavCrowdTest, AnAgentPastTheMostIsRefusedAndSaysSoOnceUntilThereIsRoom) {
    NavCrowdSettings settings;
    settings.InitialCapacity = 1;
    settings.MostAgents = 3;
    World world({{0, 0}, {1, 0}}, settings);
    std::vector<NavAgentId> agents;
    for (int i = 0; i < 3; ++i)
        agents.push_back(world.Crowd.AddAgent(world.At({0, 0}) + Vec3(0.3f * i - 0.3f, 0, 0)));
    for (NavAgentId id : agents) EXPECT_TRUE(world.Crowd.IsOnMesh(id));
    // Doubling from 1 gives 2 and then 4, but the limit holds the room at 3.
    EXPECT_EQ(world.Crowd.Capacity(), 3);

    testing::internal::CaptureStderr();
    // The refused agent still gets a working id and stays enabled. What it is denied is a place on
    // the mesh, much like an agent over the sea.
    const NavAgentId late = world.Crowd.AddAgent(world.At({1, 0}));
    // A waiting troop switches its agent off and on every frame; that is still one refusal.
    for (int i = 0; i < 5; ++i) {
        world.Crowd.SetEnabled(late, false);
        world.Crowd.SetEnabled(late, true);
        world.Crowd.Update(k_Dt);
    }
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(world.Crowd.IsEnabled(late));
    EXPECT_FALSE(world.Crowd.IsOnMesh(late));
    EXPECT_FALSE(world.Crowd.SetDestination(late, world.At({0, 0})));
    // Adding the agent and switching it on five times makes six attempts, yet the message must
    // appear once. Agent 3 is the fourth one added, as counting starts at 0.
    EXPECT_EQ(said,
              "skerry: navigation: agent 3 may not stand on the mesh: the crowd already holds its most "
              "agents on the mesh, 3\n");

    // Removing an agent makes room but does not attach the waiting one; that takes another switch
    // off and on.
    world.Crowd.RemoveAgent(agents[0]);
    world.Crowd.SetEnabled(late, false);
    world.Crowd.SetEnabled(late, true);
    EXPECT_TRUE(world.Crowd.IsOnMesh(late));
    EXPECT_TRUE(world.Crowd.SetDestination(late, world.At({0, 0})));
}

TEST(NavCrowdTest, FollowingSlidesThePathsEndAndSearchesOnlyForAFarMoveOrAWallInTheWay) {
    // With no budget left every search waits, so a pending path shows that one was asked for.
    // A U round two squares of sea, open at the top.
    const std::initializer_list<Vec2i> u = {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {0, 1}, {0, 2}};
    struct Case {
        const char* what;
        Vec3 planned;  // where the path was planned to, as an offset from a square's centre
        Vec2i plannedSquare;
        Vec3 moved;
        Vec2i movedSquare;
        bool searched;
    };
    // The first three moves are about 0.36, 0.5 and 0.85 long, under the re-plan distance of 1.5.
    // The third rounds the corner where (1,0) and (2,1) meet. The fourth covers 2 units. The last
    // is 1.1 long, but the way round by land is far longer, so nearness alone must not decide it.
    const Case cases[] = {
        {"a step within the end's square", {}, {2, 0}, {0.3f, 0, 0.2f}, {2, 0}, false},
        {"across a way onto the next square", {0, 0, 0.3f}, {2, 0}, {0, 0, -0.2f}, {2, 1}, false},
        {"round a corner close by", {-0.4f, 0, 0}, {2, 1}, {0, 0, 0.4f}, {1, 0}, false},
        {"further than the re-plan distance", {}, {2, 0}, {}, {2, 2}, true},
        {"near, but across the sea", {0.45f, 0, 0}, {0, 2}, {-0.45f, 0, 0}, {2, 2}, true},
    };
    for (const Case& c : cases) {
        World world(u);
        const NavAgentId agent = world.Crowd.AddAgent(world.At({1, 0}));
        ASSERT_TRUE(world.Crowd.FollowDestination(agent, world.At(c.plannedSquare) + c.planned, 1.5f))
            << c.what;
        ASSERT_FALSE(world.Crowd.IsPathPending(agent)) << c.what;
        world.Step(0.2f);
        // The first path was planned with the normal budget. From here a new frame has no
        // iterations to spend, so a search that is asked for cannot finish and stays visible as
        // pending.
        world.Crowd.SetPathIterationsPerFrame(0);
        world.Crowd.Update(k_Dt);

        const Vec3 target = world.At(c.movedSquare) + c.moved;
        ASSERT_TRUE(world.Crowd.FollowDestination(agent, target, 1.5f)) << c.what;
        EXPECT_EQ(world.Crowd.IsPathPending(agent), c.searched) << c.what;
        // The destination must be the new target at once, whether the path's end was slid there or
        // a search is still waiting.
        EXPECT_LT(Horizontal(world.Crowd.Destination(agent), target), 1e-4f) << c.what;
        // Slid or searched, the agent gets there.
        world.Crowd.SetPathIterationsPerFrame(100);
        EXPECT_TRUE(
            world.StepUntil([&] { return Horizontal(world.Crowd.Position(agent), target) < 0.02f; }, 10.0f))
            << c.what;
    }
}

}  // namespace
}  // namespace engine
