// Tests of NavMesh: squares on the lattice, what counts as on the ground, and which rebuilds change it.
#include "engine/nav/NavMesh.h"

#include <gtest/gtest.h>

#include <vector>

namespace engine {
namespace {

// The lattice of a 6 × 9 map at the world origin: column 0 at x = -2.5, row 0 at z = -2.8.
const NavMeshSettings k_MapLattice{{-2.5f, 0, -2.8f}, 64};

// Takes centres from the mesh itself, so the squares passed to Rebuild sit exactly on its lattice,
// with the given height as their y.
std::vector<Vec3> Squares(const NavMesh& mesh, std::initializer_list<Vec2i> cells, float height = 0) {
    std::vector<Vec3> centres;
    for (Vec2i cell : cells) centres.push_back(mesh.CellCentre(cell, height));
    return centres;
}

TEST(NavMeshTest, CellsFollowTheMapLattice) {
    NavMesh mesh(k_MapLattice);
    struct Case {
        Vec3 point;
        Vec2i cell;
    };
    // A point belongs to the cell whose centre is nearest, since the origin is the centre of cell
    // 0, 0 and not its corner. For x = -2.99 the offset from -2.5 is -0.49, which rounds to column
    // 0; -3.01 gives -0.51 and column -1, so cells may be negative. Height plays no part, as the
    // point at y = 7 shows.
    const Case cases[] = {
        {{-2.5f, 0, -2.8f}, {0, 0}},   {{2.5f, 0, 5.2f}, {5, 8}},   {{-2.99f, 0, -3.29f}, {0, 0}},
        {{-3.01f, 0, -2.8f}, {-1, 0}}, {{0.01f, 7, 0.01f}, {3, 3}}, {{-0.01f, 0, -0.31f}, {2, 2}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mesh.CellOf(c.point), c.cell) << c.point.x << ", " << c.point.z;
        // The round trip must hold for cells outside the map too, such as column -1.
        EXPECT_EQ(mesh.CellOf(mesh.CellCentre(c.cell)), c.cell);
    }
}

TEST(NavMeshTest, OnMeshWithinTolerances) {
    NavMesh mesh(k_MapLattice);
    mesh.Rebuild(Squares(mesh, {{0, 0}, {1, 0}}));
    const Vec3 a = mesh.CellCentre({0, 0});
    struct Case {
        const char* what;
        Vec3 point;
        bool onMesh;
    };
    // Squares reach 0.5 from their centres. With the default tolerances a point 0.03 past the
    // outer edge still counts and one 0.2 past does not; vertically, 0.3 is accepted either way
    // and 0.8 is refused. The corner case is 0.04 out along both axes, about 0.057 in a straight
    // line, and is already too far.
    const Case cases[] = {
        {"centre", a, true},
        {"seam between the squares", a + Vec3(0.5f, 0, 0), true},
        {"inside the outer edge", a + Vec3(-0.49f, 0, 0.49f), true},
        {"just past the edge", a + Vec3(-0.53f, 0, 0), true},
        {"a fifth past the edge", a + Vec3(-0.7f, 0, 0), false},
        {"past the corner along both axes", a + Vec3(-0.54f, 0, -0.54f), false},
        {"centre of a sea square", mesh.CellCentre({0, 1}), false},
        {"a little above", a + Vec3(0, 0.3f, 0), true},
        {"far above", a + Vec3(0, 0.8f, 0), false},
        {"a little below", a + Vec3(0, -0.3f, 0), true},
    };
    for (const Case& c : cases) EXPECT_EQ(mesh.IsOnMesh(c.point), c.onMesh) << c.what;
    // The point refused above with the default tolerances is 0.2 past the edge, so a sideways
    // tolerance of 0.25 takes it in.
    EXPECT_TRUE(mesh.IsOnMesh(a + Vec3(-0.7f, 0, 0), 0.25f, 0.5f));
}

TEST(NavMeshTest, NearestPointLiesOnTheEdgeWithinRange) {
    NavMesh mesh(k_MapLattice);
    mesh.Rebuild(Squares(mesh, {{2, 3}}));
    const Vec3 centre = mesh.CellCentre({2, 3});
    // The square's edge is at -0.5 in x, so this point is 0.4 outside it. Its z offset of 0.2 lies
    // within the square's span, so the nearest point keeps that z and moves along x alone. A range
    // of 0.5 reaches the edge and 0.3 falls short.
    const Vec3 outside = centre + Vec3(-0.9f, 0, 0.2f);

    const std::optional<Vec3> nearest = mesh.NearestPoint(outside, 0.5f, 0.5f);
    ASSERT_TRUE(nearest.has_value());
    EXPECT_NEAR(nearest->x, centre.x - 0.5f, 1e-4f);
    EXPECT_NEAR(nearest->z, outside.z, 1e-4f);
    EXPECT_FALSE(mesh.NearestPoint(outside, 0.3f, 0.5f).has_value());
}

TEST(NavMeshTest, GenerationCountsOnlyRebuildsThatChangeTheGround) {
    NavMesh mesh(k_MapLattice);
    EXPECT_EQ(mesh.Generation(), 0u);
    struct Step {
        const char* what;
        std::vector<Vec3> squares;
        int count;
        bool changes;
    };
    // The steps build on each other: whether one changes the ground is judged against the squares
    // left by the step before, so their order matters. Offsets up to 0.4 stay under half a square
    // and snap back to the same cells.
    const Step steps[] = {
        {"first squares", Squares(mesh, {{0, 0}, {1, 0}}), 2, true},
        {"same squares, other order", Squares(mesh, {{1, 0}, {0, 0}}), 2, false},
        {"centres off the lattice snap to it",
         {mesh.CellCentre({0, 0}) + Vec3(0.2f, 0, -0.3f), mesh.CellCentre({1, 0}) + Vec3(-0.4f, 0, 0.4f)},
         2,
         false},
        {"a duplicate counts once", Squares(mesh, {{0, 0}, {1, 0}, {0, 0}}), 2, false},
        {"one more square", Squares(mesh, {{0, 0}, {1, 0}, {1, 1}}), 3, true},
        {"a square changes height",
         {mesh.CellCentre({0, 0}, 0.5f), mesh.CellCentre({1, 0}), mesh.CellCentre({1, 1})},
         3,
         true},
        {"a square goes", {mesh.CellCentre({0, 0}, 0.5f), mesh.CellCentre({1, 1})}, 2, true},
        {"all go", {}, 0, true},
    };
    for (const Step& step : steps) {
        const std::uint32_t before = mesh.Generation();
        // Rebuild returns true even when the ground stays the same. Its result tells whether the
        // squares fitted, and a change shows in Generation instead.
        EXPECT_TRUE(mesh.Rebuild(step.squares)) << step.what;
        EXPECT_EQ(mesh.SquareCount(), step.count) << step.what;
        EXPECT_EQ(mesh.Generation() != before, step.changes) << step.what;
        // The centres are checked as they were passed in, so HasSquare must find the square for
        // the ones off the lattice as well.
        for (const Vec3& centre : step.squares) EXPECT_TRUE(mesh.HasSquare(centre)) << step.what;
    }
}

TEST(NavMeshTest, RebuildReplacesTheGroundEntirely) {
    NavMesh mesh(k_MapLattice);
    mesh.Rebuild(Squares(mesh, {{0, 0}, {1, 0}, {2, 0}}));
    // The two sets share square 2, 0, which must survive, while the other two from the first set
    // must go.
    mesh.Rebuild(Squares(mesh, {{2, 0}, {2, 1}}));
    EXPECT_FALSE(mesh.IsOnMesh(mesh.CellCentre({0, 0})));
    EXPECT_FALSE(mesh.IsOnMesh(mesh.CellCentre({1, 0})));
    EXPECT_TRUE(mesh.IsOnMesh(mesh.CellCentre({2, 0})));
    EXPECT_TRUE(mesh.IsOnMesh(mesh.CellCentre({2, 1})));
}

TEST(NavMeshTest, SquaresBeyondCapacityAreLeftOut) {
    // Room for four squares, while the rebuild below offers six.
    NavMesh mesh({{-2.5f, 0, -2.8f}, 4});
    EXPECT_FALSE(mesh.Rebuild(Squares(mesh, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}})));
    EXPECT_EQ(mesh.SquareCount(), 4);
    // The squares that made it are real ground.
    int onMesh = 0;
    // Counts the squares that are ground without fixing which four of the six were kept, so the
    // choice is left to the mesh.
    for (int x = 0; x < 6; ++x) onMesh += mesh.IsOnMesh(mesh.CellCentre({x, 0})) ? 1 : 0;
    EXPECT_EQ(onMesh, 4);
}

TEST(NavMeshTest, HeightOfASquareIsItsSurface) {
    NavMesh mesh(k_MapLattice);
    mesh.Rebuild(Squares(mesh, {{0, 0}}, 2.0f));
    const Vec3 centre = mesh.CellCentre({0, 0}, 2.0f);
    EXPECT_TRUE(mesh.IsOnMesh(centre));
    // The same place at y = 0 is 2 below the surface, far beyond the height tolerance, so a raised
    // square does not count as ground at the base level.
    EXPECT_FALSE(mesh.IsOnMesh(centre - Vec3(0, 2.0f, 0)));
    // The query is 0.3 above the surface, more than the 0.1 allowed sideways but within the 0.5
    // allowed in height. The answer must come back down to the square's own y.
    const std::optional<Vec3> nearest = mesh.NearestPoint(centre + Vec3(0, 0.3f, 0), 0.1f, 0.5f);
    ASSERT_TRUE(nearest.has_value());
    EXPECT_NEAR(nearest->y, 2.0f, 1e-3f);
}

}  // namespace
}  // namespace engine
