/*
 * Checks the conversions between Box3 and OrientedBox3, and the frame that carries an oriented box
 * onto a local box with one corner at the origin. An OrientedBox3 holds full edge vectors and a
 * centre, so its corners lie half an edge to either side of the centre. The frame tests share one
 * corner check and run it on random turned boxes and on boxes with edges of zero length.
 */
#include "engine/physics/shapes.h"

#include <cmath>
#include <gtest/gtest.h>

#include "tests/engine/physics/physics_test_util.h"

namespace {

using physics_test::add;
using physics_test::scaled;

// A tolerance of 0 demands exact equality, which the tests use where the inputs are small whole
// numbers.
void expect_near(const D3DVECTOR& a, const D3DVECTOR& b, float tolerance) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// Each corner of the box, carried by the frame, lands on the matching corner
// of the local box.
void expect_frame_maps_corners(const OrientedBox3& b, float tolerance) {
    Box3 local;
    D3DMATRIX m;
    obb_local_frame(&local, &m, b);
    // The three low bits of i pick the side along each edge. For i = 5 the corner is centre +
    // edge0/2 - edge1/2 + edge2/2, and it must land on (max.x, 0, max.z).
    for (int i = 0; i < 8; i++) {
        float s0 = i & 1, s1 = i >> 1 & 1, s2 = i >> 2 & 1;
        D3DVECTOR corner =
            add(b.centre, add(scaled(b.edge0, s0 - 0.5f), add(scaled(b.edge1, s1 - 0.5f), scaled(b.edge2, s2 - 0.5f))));
        D3DVECTOR mapped;
        point_transform(&mapped, &corner, &m);
        expect_near(mapped, D3DVECTOR{s0 * local.max.x, s1 * local.max.y, s2 * local.max.z}, tolerance);
    }
}

// The centre (1, 2, 3) is half of the edges 2, 4 and 6, so the lowest corner already sits at the
// origin and the frame must be the identity.
TEST(BoxFrames, AxisAlignedBoxStartsAtTheOrigin) {
    OrientedBox3 b{{2, 0, 0}, {0, 4, 0}, {0, 0, 6}, {1, 2, 3}};
    Box3 local;
    D3DMATRIX m;
    obb_local_frame(&local, &m, b);
    expect_near(local.min, D3DVECTOR{0, 0, 0}, 0);
    expect_near(local.max, D3DVECTOR{2, 4, 6}, 0);
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++) EXPECT_EQ(m.m[r][c], r == c ? 1.0f : 0.0f) << r << "," << c;
}

TEST(BoxFrames, TurnedBoxesMapOntoTheirLocalBox) {
    physics_test::Cases rng;
    for (int n = 0; n < 100; n++) {
        SCOPED_TRACE(testing::Message() << "case " << n);
        OrientedBox3 b = rng.obb(rng.vec(-50, 50), rng.vec(0.1f, 10), rng.rotation());
        expect_frame_maps_corners(b, 2e-4f);
        // And back: the box made from the local box by the inverse frame.
        Box3 local;
        D3DMATRIX m, back;
        obb_local_frame(&local, &m, b);
        ASSERT_TRUE(matrix_inverse(&back, &m));
        OrientedBox3 again;
        obb_from_box_transformed(&again, local, back);
        expect_near(again.centre, b.centre, 2e-4f);
        expect_near(again.edge0, b.edge0, 2e-4f);
        expect_near(again.edge2, b.edge2, 2e-4f);
    }
}

// An edge of zero length has no direction, and normalising it would divide by zero, so the frame
// needs a finite axis from elsewhere.
TEST(BoxFrames, FlatAndEmptyBoxesKeepAFiniteFrame) {
    const OrientedBox3 boxes[] = {
        {{0, 0, 0}, {0, 3, 0}, {0, 0, 2}, {1, 1, 1}},  // a wall without thickness
        {{1, 1, 0}, {0, 0, 0}, {0, 0, 0}, {5, 0, 0}},  // a stick
        {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {2, 3, 4}},  // a point
    };
    for (const OrientedBox3& b : boxes) {
        Box3 local;
        D3DMATRIX m;
        obb_local_frame(&local, &m, b);
        for (int r = 0; r < 4; r++)
            for (int c = 0; c < 4; c++) EXPECT_TRUE(std::isfinite(m.m[r][c]));
        expect_frame_maps_corners(b, 1e-5f);
    }
}

TEST(BoxFrames, BoxToOrientedBoxAndTransform) {
    Box3 box{{1, 2, 3}, {3, 6, 9}};
    OrientedBox3 b;
    obb_from_box(&b, box);
    expect_near(b.edge0, D3DVECTOR{2, 0, 0}, 0);
    expect_near(b.edge1, D3DVECTOR{0, 4, 0}, 0);
    expect_near(b.edge2, D3DVECTOR{0, 0, 6}, 0);
    expect_near(b.centre, D3DVECTOR{2, 4, 6}, 0);

    // A quarter turn about z and a move: edges turn, the centre also moves.
    D3DMATRIX m;
    matrix_rotation_z(&m, 3.14159265f / 2);
    // Vectors are rows here, so _41 is the x part of the move; it shifts the centre but must not
    // reach the edges.
    m._41 = 10;
    obb_from_box_transformed(&b, box, m);
    expect_near(b.edge0, D3DVECTOR{0, 2, 0}, 1e-6f);
    expect_near(b.edge1, D3DVECTOR{-4, 0, 0}, 1e-6f);
    // The turn takes (x, y) to (-y, x), so the centre (2, 4, 6) becomes (-4, 2, 6) before 10 is
    // added to x.
    expect_near(b.centre, D3DVECTOR{10 - 4, 2, 6}, 1e-5f);
    // The circle lies in the xy plane: half the diagonal of the 2 by 4 footprint, with the height
    // of 6 left out. A turn about z keeps it, so both forms of the box agree.
    EXPECT_NEAR(obb_circle_radius(b), std::sqrt(20.0f) / 2, 1e-6f);
    EXPECT_NEAR(box_circle_radius(box), std::sqrt(20.0f) / 2, 1e-6f);
}

}  // namespace
