#include <cmath>
#include <gtest/gtest.h>

#include "engine/physics/sweep.h"
#include "tests/engine/physics/physics_test_util.h"

namespace {

using physics_test::add;
using physics_test::scaled;

using physics_test::kNaN;
using physics_test::kUntouchedT;

struct FaceCase {
    const char* what;
    OrientedBox3 box;
    D3DVECTOR v;
    PlaneEq plane;
    bool hit;
    float t;
};

TEST(SweptBoxFace, LandingOnAFaceByCornerEdgeOrFace) {
    const float c30 = std::cos(0.5236f), s30 = std::sin(0.5236f), k = std::sqrt(0.5f);
    const PlaneEq floor(0, 0, 1, 0);  // the face z = 0 of the unit box, from above
    const D3DVECTOR down{0, 0, -4};
    // Tilted 30 degrees about x: edge e0 lies along the floor, so an edge lands.
    const OrientedBox3 tilted{{1, 0, 0}, {0, c30, s30}, {0, -s30, c30}, {0.5f, 0.5f, 3}};
    const float tilted_half = (s30 + c30) / 2;
    // Tilted about x and y: a corner lands.
    D3DMATRIX turn, turn_y;
    matrix_rotation_x(&turn, 0.5f);
    matrix_rotation_y(&turn_y, 0.4f);
    matrix_multiply(&turn, &turn_y);
    physics_test::Cases rng;
    const OrientedBox3 corner = rng.obb(D3DVECTOR{0.5f, 0.5f, 3}, D3DVECTOR{1, 1, 1}, turn);
    const float corner_half = (std::fabs(corner.edge0.z) + std::fabs(corner.edge1.z) + std::fabs(corner.edge2.z)) / 2;

    const FaceCase cases[] = {
        {"a cube lands flat", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.5f, 0.5f, 3}}, down, floor, true, 0.625f},
        {"a cube lands flat beside the face", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {5, 5, 3}}, down, floor, false, 0},
        {"turned about z, still flat", {{k, k, 0}, {-k, k, 0}, {0, 0, 1}, {0.5f, 0.5f, 3}}, down, floor, true, 0.625f},
        {"an edge lands", tilted, down, floor, true, (3 - tilted_half) / 4},
        {"an edge lands beside the face",
         {tilted.edge0, tilted.edge1, tilted.edge2, {2.1f, 0.5f, 3}},
         down,
         floor,
         false,
         0},
        {"a corner lands", corner, down, floor, true, (3 - corner_half) / 4},
        {"a corner lands beside the face",
         {corner.edge0, corner.edge1, corner.edge2, {1.9f, 0.5f, 3}},
         down,
         floor,
         false,
         0},
        // Projection 0.00005 across the plane counts as lying along it (the
        // bottom face lands and overlaps x in [0, 0.2]); 0.0002 does not, and
        // the edge that lands, at x = -0.8, misses.
        {"nearly flat counts as flat",
         {{1, 0, 0.00005f}, {0, 1, 0}, {0, 0, 1}, {-0.3f, 0.5f, 3}},
         down,
         floor,
         true,
         0.625f},
        {"a small tilt lands an edge",
         {{1, 0, 0.0002f}, {0, 1, 0}, {0, 0, 1}, {-0.3f, 0.5f, 3}},
         down,
         floor,
         false,
         0},
        {"the plane beyond the step", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.5f, 0.5f, 3}}, {0, 0, -2}, floor, false, 0},
        {"from the -x side",
         {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {-2, 0.5f, 0.5f}},
         {3, 0, 0},
         PlaneEq(-1, 0, 0, 0),
         true,
         0.5f},
        // Already reaching the plane: a box moving into the face touches it at
        // once, one at rest or moving away does not.
        {"at the start, moving in", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.5f, 0.5f, 0.4f}}, {0, 0, -1}, floor, true, 0},
        {"at the start, at rest along the axis",
         {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.5f, 0.5f, 0.4f}},
         {1, 0, 0},
         floor,
         false,
         0},
        {"at the start, moving away",
         {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.5f, 0.5f, 0.4f}},
         {0, 0, 1},
         floor,
         false,
         0},
        {"at the start from -x, moving in",
         {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {-0.3f, 0.5f, 0.5f}},
         {1, 0, 0},
         PlaneEq(-1, 0, 0, 0),
         true,
         0},
        {"at the start beside the face", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {3, 3, 0.4f}}, {0, 0, -1}, floor, false, 0},
        {"non-finite", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.5f, kNaN, 3}}, down, floor, false, 0},
    };
    for (const FaceCase& c : cases) {
        SCOPED_TRACE(c.what);
        float t = kUntouchedT;
        ASSERT_EQ(sweep_obb_face(&t, c.box, c.v, c.plane, D3DVECTOR{1, 1, 1}), c.hit);
        EXPECT_NEAR(t, c.hit ? c.t : kUntouchedT, 1e-5f);
    }
}

TEST(SweptBoxes, AxisAlignedSlabs) {
    struct Case {
        const char* what;
        D3DVECTOR a0, a1, v;
        bool hit;
        float t;
    };
    // The fixed box is the unit cube.
    const Case cases[] = {
        {"touching at the start", {1, 0, 0}, {2, 1, 1}, {5, 0, 0}, true, 0},
        {"meets halfway", {3, 0, 0}, {4, 1, 1}, {-4, 0, 0}, true, 0.5f},
        {"stops just short", {3, 0, 0}, {4, 1, 1}, {-1.9f, 0, 0}, false, 0},
        {"passes above", {3, 0, 2}, {4, 1, 3}, {-8, 0, 0}, false, 0},
        // Standing still in y with a range wider than the fixed box's: the
        // ranges overlap, so the fall onto it is a contact.
        {"wider than the box, falling onto it", {-1, -1, 3}, {2, 2, 4}, {0, 0, -4}, true, 0.5f},
        {"diagonal", {2, 2, 0}, {3, 3, 1}, {-2, -2, 0}, true, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        float t = kUntouchedT;
        ASSERT_EQ(sweep_aabb_aabb(&t, c.a0, c.a1, c.v, D3DVECTOR{0, 0, 0}, D3DVECTOR{1, 1, 1}), c.hit);
        EXPECT_NEAR(t, c.hit ? c.t : kUntouchedT, 1e-6f);
    }
}

TEST(SweptBoxes, OneWayQueryAndItsStartCheck) {
    const Box3 box{{0, 0, 0}, {2, 2, 2}};
    const OrientedBox3 inside{{0.5f, 0, 0}, {0, 0.5f, 0}, {0, 0, 0.5f}, {1, 1, 1}};
    float t = kUntouchedT;
    EXPECT_TRUE(sweep_obb_into_aabb(&t, inside, D3DVECTOR{5, 0, 0}, box, true));
    EXPECT_EQ(t, 0);
    // Without the start check the faces only see boxes coming from outside.
    t = kUntouchedT;
    EXPECT_FALSE(sweep_obb_into_aabb(&t, inside, D3DVECTOR{5, 0, 0}, box, false));
    EXPECT_EQ(t, kUntouchedT);
    // A corner poking into the box counts at the start as well.
    OrientedBox3 poking = inside;
    poking.centre = D3DVECTOR{2.2f, 2.2f, 1};
    t = kUntouchedT;
    EXPECT_TRUE(sweep_obb_into_aabb(&t, poking, D3DVECTOR{5, 0, 0}, box, true));
    EXPECT_EQ(t, 0);
    // Falling onto the top face from off the origin.
    const Box3 raised{{10, 10, 5}, {12, 12, 7}};
    OrientedBox3 above = inside;
    above.centre = D3DVECTOR{11, 11, 9.25f};
    EXPECT_TRUE(sweep_obb_into_aabb(&t, above, D3DVECTOR{0, 0, -4}, raised, false));
    EXPECT_NEAR(t, 0.5f, 1e-6f);
}

TEST(SweptBoxes, CirclePreCheck) {
    const Box3 box{{0, 0, 0}, {1, 1, 1}};
    const OrientedBox3 cube{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {10, 0.5f, 0.5f}};
    float t = kUntouchedT;
    // Far apart in the plane: no contact whatever the heights.
    EXPECT_FALSE(sweep_obb_aabb(&t, cube, D3DVECTOR{0, 0, -50}, box));
    // Overlapping circles set the start check for both directions: resting
    // side by side and moving apart still counts as touching at the start.
    OrientedBox3 beside = cube;
    beside.centre.x = 1.5f;
    EXPECT_TRUE(sweep_obb_aabb(&t, beside, D3DVECTOR{1, 0, 0}, box));
    EXPECT_EQ(t, 0);
    t = kUntouchedT;
    EXPECT_TRUE(sweep_obb_aabb(&t, cube, D3DVECTOR{-10, 0, 0}, box));
    EXPECT_NEAR(t, 0.85f, 1e-5f);
    // A degenerate box (all edges zero) has no circle and meets nothing.
    OrientedBox3 point{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {10, 0.5f, 0.5f}};
    EXPECT_FALSE(sweep_obb_aabb(&t, point, D3DVECTOR{-10, 0, 0}, box));
}

// Boxes turned about z and moving in the ground plane always first touch
// corner to face, which the one-way queries from both sides find: each sweep
// agrees with the first overlap found by small time steps.
TEST(SweptBoxes, RandomTurnedBoxesAgreeWithBruteForce) {
    physics_test::Cases rng;
    physics_test::SweepTally tally;
    for (int n = 0; n < 300; n++) {
        SCOPED_TRACE(testing::Message() << "case " << n);
        D3DMATRIX turn_a, turn_b;
        matrix_rotation_z(&turn_a, rng.uniform(-3.1f, 3.1f));
        matrix_rotation_z(&turn_b, rng.uniform(-3.1f, 3.1f));
        OrientedBox3 a =
            rng.obb(D3DVECTOR{rng.uniform(-6, 6), rng.uniform(-6, 6), rng.uniform(0, 1)}, rng.vec(0.3f, 3), turn_a);
        OrientedBox3 b = rng.obb(D3DVECTOR{0, 0, 0.5f}, rng.vec(0.3f, 3), turn_b);
        Box3 fixed{{-rng.uniform(0.2f, 2), -rng.uniform(0.2f, 2), 0}, {rng.uniform(0.2f, 2), rng.uniform(0.2f, 2), 1}};
        D3DVECTOR v{rng.uniform(-12, 12), rng.uniform(-12, 12), 0};

        struct Sweep {
            const char* what;
            OrientedBox3 fixed_obb;
            std::function<bool(float*)> query;
        };
        const Sweep sweeps[] = {
            {"obb into aabb", physics_test::obb_of(fixed), [&](float* t) { return sweep_obb_aabb(t, a, v, fixed); }},
            {"obb into obb", b, [&](float* t) { return sweep_obb_obb(t, a, v, b); }},
        };
        for (const Sweep& s : sweeps) {
            SCOPED_TRACE(s.what);
            auto gap = [&](float t) {
                return physics_test::obb_separation(physics_test::moved(a, scaled(v, t)), s.fixed_obb);
            };
            float t;
            physics_test::expect_first_contact(gap, s.query, &tally, &t);
        }
        // The axis-aligned box moving against the oriented one is the same
        // contact with the roles exchanged.
        float t1 = kUntouchedT, t2 = kUntouchedT;
        D3DVECTOR back{-v.x, -v.y, 0};
        OrientedBox3 fixed_moved = physics_test::obb_of(fixed);
        bool forward = sweep_obb_aabb(&t1, a, v, fixed);
        bool reverse = sweep_aabb_obb(&t2, fixed, back, a);
        if (physics_test::obb_separation(a, fixed_moved) > 1e-3f && forward && reverse) {
            EXPECT_NEAR(t1, t2, 5e-4f);
        }
    }
    EXPECT_GT(tally.hits, 50);
    EXPECT_GT(tally.misses, 50);
}

}  // namespace
