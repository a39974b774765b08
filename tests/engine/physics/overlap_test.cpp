#include "engine/physics/overlap.h"

#include <cmath>
#include <gtest/gtest.h>

#include "tests/engine/physics/physics_test_util.h"

namespace {

using physics_test::kNaN;

TEST(Overlap, SpheresAndCylinders) {
    EXPECT_TRUE(sphere_meets_sphere(Sphere3{{0, 0, 0}, 1}, Sphere3{{2, 0, 0}, 1}));  // touching
    EXPECT_FALSE(sphere_meets_sphere(Sphere3{{0, 0, 0}, 1}, Sphere3{{0, 0, 2.1f}, 1}));
    // Stacked: the upper bottom equals the lower top.
    EXPECT_TRUE(cylinder_meets_cylinder(Cylinder3{{0, 0, 0}, 1, 2}, Cylinder3{{1.5f, 0, 2}, 1, 2}));
    EXPECT_FALSE(cylinder_meets_cylinder(Cylinder3{{0, 0, 0}, 1, 2}, Cylinder3{{0, 0, 2.1f}, 1, 2}));
    EXPECT_FALSE(cylinder_meets_cylinder(Cylinder3{{0, 0, 0}, 1, 2}, Cylinder3{{2.1f, 0, 0}, 1, 2}));

    // A unit sphere just above the top (1) of a cylinder of radius 1: its
    // slice there has radius sqrt(0.75).
    const Cylinder3 post{{0, 0, 0}, 1, 2};
    EXPECT_TRUE(cylinder_meets_sphere(post, Sphere3{{1.85f, 0, 1.5f}, 1}));
    EXPECT_FALSE(cylinder_meets_sphere(post, Sphere3{{1.9f, 0, 1.5f}, 1}));
    EXPECT_FALSE(cylinder_meets_sphere(post, Sphere3{{0, 0, 2}, 1}));  // exactly top + r
    EXPECT_TRUE(cylinder_meets_sphere(post, Sphere3{{0, 0, -1.9f}, 1}));
}

TEST(Overlap, ShapesAgainstBoxes) {
    const Box3 box{{0, 0, 0}, {1, 1, 1}};
    // Beside a corner: within the grown rectangle but farther than R from it.
    EXPECT_FALSE(cylinder_meets_aabb(Cylinder3{{1.8f, 1.8f, 0.5f}, 1, 1}, box));
    EXPECT_TRUE(cylinder_meets_aabb(Cylinder3{{1.6f, 1.6f, 0.5f}, 1, 1}, box));
    EXPECT_TRUE(cylinder_meets_aabb(Cylinder3{{0.5f, 1.9f, 0.5f}, 1, 1}, box));
    EXPECT_FALSE(cylinder_meets_aabb(Cylinder3{{0.5f, 0.5f, 2.6f}, 1, 3}, box));  // above
    EXPECT_TRUE(cylinder_meets_aabb(Cylinder3{{0.5f, 0.5f, 2.5f}, 1, 3}, box));   // standing on it

    EXPECT_TRUE(sphere_meets_aabb(Sphere3{{1.5f, 1.5f, 1.5f}, 1}, box));
    EXPECT_FALSE(sphere_meets_aabb(Sphere3{{1.7f, 1.7f, 1.7f}, 1}, box));
    EXPECT_FALSE(sphere_meets_aabb(Sphere3{{2.1f, 0.5f, 0.5f}, 1}, box));
    // Beyond an edge with z within the box's range the test errs toward
    // contact: 1.27 from the edge, yet counted.
    EXPECT_TRUE(sphere_meets_aabb(Sphere3{{1.9f, 1.9f, 0.5f}, 1}, box));
}

TEST(Overlap, OrientedBoxesAgainstBoxes) {
    const Box3 box{{-3, -0.5f, 0}, {3, 0.5f, 1}};
    OrientedBox3 small{{0.2f, 0, 0}, {0, 0.2f, 0}, {0, 0, 0.2f}, {1, 0, 0.5f}};
    EXPECT_TRUE(obb_meets_aabb(small, box));  // wholly inside
    // The box wholly inside a big oriented box: found from the other side.
    D3DMATRIX turn;
    matrix_rotation_z(&turn, 0.5f);
    physics_test::Cases rng;
    OrientedBox3 big = rng.obb(D3DVECTOR{0, 0, 0.5f}, D3DVECTOR{20, 20, 20}, turn);
    EXPECT_FALSE(obb_edges_meet_aabb(big, Box3{{5, 5, 5}, {5.5f, 5.5f, 5.5f}}));
    EXPECT_TRUE(obb_meets_aabb(big, Box3{{5, 5, 5}, {5.5f, 5.5f, 5.5f}}));
    // Crossed like a plus sign, no corner or centre inside the other.
    OrientedBox3 cross = rng.obb(D3DVECTOR{0, 0, 1.4f}, D3DVECTOR{1, 6, 1}, turn);
    EXPECT_TRUE(obb_meets_aabb(cross, box));
    cross.centre.z = 2.1f;
    EXPECT_FALSE(obb_meets_aabb(cross, box));
}

TEST(Overlap, RandomShapesAgreeWithExactDistances) {
    physics_test::Cases rng;
    int meeting = 0, apart = 0;
    for (int n = 0; n < 400; n++) {
        SCOPED_TRACE(testing::Message() << "case " << n);
        D3DVECTOR lo = rng.vec(-2, 0), hi = physics_test::add(lo, rng.vec(0.2f, 3));
        Box3 box{lo, hi};
        // An upright cylinder against the box: apart in height or apart in
        // the plane.
        Cylinder3 c{rng.vec(-3, 3), rng.uniform(0.2f, 2), rng.uniform(0.2f, 3)};
        float dx = std::fmax(std::fmax(lo.x - c.centre.x, c.centre.x - hi.x), 0.0f);
        float dy = std::fmax(std::fmax(lo.y - c.centre.y, c.centre.y - hi.y), 0.0f);
        float plane_gap = std::sqrt(dx * dx + dy * dy) - c.radius;
        float height_gap = std::fabs(c.centre.z - (lo.z + hi.z) / 2) - (hi.z - lo.z + c.height) / 2;
        float gap = std::fmax(plane_gap, height_gap);
        if (std::fabs(gap) > 1e-4f) {
            EXPECT_EQ(cylinder_meets_aabb(c, box), gap < 0);
            (gap < 0 ? meeting : apart)++;
        }
        // A sphere against an upright cylinder.
        Sphere3 s{rng.vec(-4, 4), rng.uniform(0.2f, 2)};
        float rho = std::fmax(std::hypot(s.centre.x - c.centre.x, s.centre.y - c.centre.y) - c.radius, 0.0f);
        float dz = std::fmax(std::fabs(s.centre.z - c.centre.z) - c.height / 2, 0.0f);
        gap = std::sqrt(rho * rho + dz * dz) - s.radius;
        if (std::fabs(gap) > 1e-4f) {
            EXPECT_EQ(cylinder_meets_sphere(c, s), gap < 0);
        }
        // A turned box against the box, by separating axes.
        OrientedBox3 b = rng.obb(rng.vec(-4, 4), rng.vec(0.2f, 3), rng.rotation());
        gap = physics_test::obb_separation(b, physics_test::obb_of(box));
        if (std::fabs(gap) > 1e-3f) {
            EXPECT_EQ(obb_meets_aabb(b, box), gap < 0);
        }
    }
    EXPECT_GT(meeting, 50);
    EXPECT_GT(apart, 50);
}

TEST(Overlap, OrientedBoxAgainstOneFace) {
    const D3DVECTOR size{1, 1, 1};
    const PlaneEq top(0, 0, 1, -1), minus_x(-1, 0, 0, 0);
    OrientedBox3 cube{{0.2f, 0, 0}, {0, 0.2f, 0}, {0, 0, 0.2f}, {0.5f, 0.5f, 1}};
    EXPECT_TRUE(obb_meets_face(cube, top, size));  // the top face lies at height 1
    cube.centre.z = 0.5f;
    EXPECT_FALSE(obb_meets_face(cube, top, size));
    cube.centre = D3DVECTOR{0, 0.5f, 0.5f};
    EXPECT_TRUE(obb_meets_face(cube, minus_x, size));
    EXPECT_FALSE(obb_meets_face(cube, PlaneEq(0, 0, 0, 1), size));
    // A diamond off the face's corner: its corners lie on no single side of
    // the face, but the face lies wholly outside one of its own planes.
    OrientedBox3 diamond{{0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}, {0, 0, 0.4f}, {1.3f, 1.3f, 1}};
    EXPECT_FALSE(obb_meets_face(diamond, top, size));
    diamond.centre = D3DVECTOR{1.2f, 1.2f, 1};
    EXPECT_TRUE(obb_meets_face(diamond, top, size));
}

TEST(Overlap, NonFiniteShapesMeetNothing) {
    const Box3 box{{0, 0, 0}, {1, 1, 1}};
    EXPECT_FALSE(sphere_meets_sphere(Sphere3{{kNaN, 0, 0}, 1}, Sphere3{{0, 0, 0}, 1}));
    EXPECT_FALSE(cylinder_meets_cylinder(Cylinder3{{0, 0, 0}, kNaN, 1}, Cylinder3{{0, 0, 0}, 1, 1}));
    EXPECT_FALSE(cylinder_meets_sphere(Cylinder3{{0, 0, 0}, 1, 1}, Sphere3{{0, kNaN, 0}, 1}));
    EXPECT_FALSE(cylinder_meets_aabb(Cylinder3{{kNaN, 0.5f, 0.5f}, 1, 1}, box));
    EXPECT_FALSE(sphere_meets_aabb(Sphere3{{0.5f, 0.5f, kNaN}, 1}, box));
    EXPECT_FALSE(obb_meets_aabb(OrientedBox3{{kNaN, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.5f, 0.5f, 0.5f}}, box));
    EXPECT_FALSE(obb_meets_face(OrientedBox3{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.5f, 0.5f, kNaN}}, PlaneEq(0, 0, 1, -1),
                                D3DVECTOR{1, 1, 1}));
}

// A quarter of an upright cylinder: x >= 0 and y >= 0.
CutCylinder quarter() { return CutCylinder{{{0, 0, 0}, 2, 2}, {PlaneEq(1, 0, 0, 0), PlaneEq(0, 1, 0, 0)}}; }

TEST(CutShapes, CutCylinders) {
    // On the outer side of a plane by more than its radius, or by exactly it.
    EXPECT_FALSE(cut_cylinder_meets_cylinder(quarter(), Cylinder3{{-2.5f, 1, 0}, 1, 1}));
    EXPECT_TRUE(cut_cylinder_meets_cylinder(quarter(), Cylinder3{{-1, 1, 0}, 1, 1}));
    EXPECT_FALSE(cut_cylinder_meets_cylinder(quarter(), Cylinder3{{1, 1, 3}, 1, 1}));  // above
    EXPECT_FALSE(cut_cylinder_meets_cylinder(quarter(), Cylinder3{{2.5f, 2.5f, 0}, 1, 1}));
    // A cut that leaves nothing: the cut cylinder's own centre lies more
    // than R outside a plane.
    CutCylinder empty = quarter();
    empty.planes[0] = PlaneEq(1, 0, 0, -3);
    EXPECT_FALSE(cut_cylinder_meets_cylinder(empty, Cylinder3{{3, 1, 0}, 2, 1}));

    // Spheres above the top (1): the slice there decides; at top + r the
    // slice is a point and still counts.
    EXPECT_TRUE(cut_cylinder_meets_sphere(quarter(), Sphere3{{2.5f, 0.5f, 1.5f}, 1}));
    EXPECT_FALSE(cut_cylinder_meets_sphere(quarter(), Sphere3{{3, 0.5f, 1.5f}, 1}));
    EXPECT_TRUE(cut_cylinder_meets_sphere(quarter(), Sphere3{{1, 1, 2}, 1}));
    EXPECT_FALSE(cut_cylinder_meets_sphere(quarter(), Sphere3{{1, 1, 2.01f}, 1}));
    EXPECT_FALSE(cut_cylinder_meets_sphere(quarter(), Sphere3{{-1.5f, 1, 0}, 1}));
    EXPECT_FALSE(cut_cylinder_meets_sphere(quarter(), Sphere3{{kNaN, 1, 0}, 1}));
}

TEST(CutShapes, CylinderAgainstCutBox) {
    // The box [0, 4] x [0, 4] x [0, 2], cut to x <= 3 and x + y <= 6: the
    // rectangle loses its far corner and gains the corner (3, 3). Lines are
    // compared with radii as they stand, so the slanted one is normalised.
    const float k = std::sqrt(0.5f);
    CutBox cut{{PlaneEq(-1, 0, 0, 3), PlaneEq(-k, -k, 0, 6 * k)}, {{0, 0, 0}, {4, 4, 2}}};
    struct Case {
        const char* what;
        D3DVECTOR centre;
        float r;
        bool meets;
    };
    const Case cases[] = {
        {"inside", {1, 1, 1}, 0.5f, true},
        {"in the box but beyond a line by more than r", {3.8f, 2, 1}, 0.5f, false},
        {"beyond a line by less than r", {3.3f, 1, 1}, 0.5f, true},
        {"near the corner a line made", {3.3f, 3.3f, 1}, 0.5f, true},
        {"above the box", {1, 1, 3.1f}, 0.5f, false},
        {"beside the box's own corner", {-0.3f, -0.3f, 1}, 0.5f, true},
        {"off the box's own corner, within r of both sides", {-0.4f, -0.4f, 1}, 0.5f, false},
        {"non-finite", {kNaN, 1, 1}, 0.5f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(cylinder_meets_cut_box(Cylinder3{c.centre, c.r, 2}, cut), c.meets);
    }
}

TEST(CutShapes, LinesOutsideTheBoxLeaveTheBoxTest) {
    physics_test::Cases rng;
    const Box3 box{{-1, -1, 0}, {2, 1, 2}};
    const CutBox uncut{{PlaneEq(1, 0, 0, 100), PlaneEq(0, -1, 0, 100)}, box};
    for (int n = 0; n < 300; n++) {
        SCOPED_TRACE(testing::Message() << "case " << n);
        Cylinder3 c{rng.vec(-3.5f, 3.5f), rng.uniform(0.2f, 1.5f), rng.uniform(0.2f, 2)};
        // The bounding cylinder's height check stands in for the box's.
        c.centre.z = rng.uniform(-0.5f, 2.5f);
        EXPECT_EQ(cylinder_meets_cut_box(c, uncut), cylinder_meets_aabb(c, box));
    }
}

}  // namespace
