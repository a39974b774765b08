/*
 * Checks the vector, matrix, box, sphere, cylinder, plane, segment and quaternion helpers on small
 * inputs whose answers can be worked out by hand. Many helpers write through an out pointer and
 * also return it, so a call can be nested straight into a check. Edge cases are pinned on purpose:
 * touching shapes, empty boxes, NaN, axes that are not unit length, and parameters past a
 * segment's ends. Each test builds its own values; the one storage seen to outlive a call is the
 * matrix that heading_matrix hands back for computed headings.
 */
#include "engine/math/vector.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

D3DVECTOR V(float x, float y, float z) { return D3DVECTOR{x, y, z}; }

// The tolerance is absolute, which suits the small values used here. From 128 upwards neighbouring
// floats lie more than 1e-5 apart, so larger expected values would have to match exactly.
void expect_vec(const D3DVECTOR& v, float x, float y, float z) {
    EXPECT_NEAR(v.x, x, 1e-5);
    EXPECT_NEAR(v.y, y, 1e-5);
    EXPECT_NEAR(v.z, z, 1e-5);
}

}  // namespace

TEST(Vector, Arithmetic) {
    D3DVECTOR a = V(1, 2, 3), b = V(4, -5, 6), out;
    expect_vec(*vec3_add(&out, &a, &b), 5, -3, 9);
    expect_vec(*vec3_sub(&out, &a, &b), -3, 7, -3);
    expect_vec(*vec3_negate(&out, &a), -1, -2, -3);
    expect_vec(*vec3_scalar_mul(&out, 2, &a), 2, 4, 6);
    expect_vec(*vec3_negate_y(&out, &a), 1, -2, 3);
    // The assignment inside the argument also replaces a for the lines after it. (3, 0, 4) has
    // length 5, giving (0.6, 0, 0.8), and the in-place add then makes (3, 0, 4) + (4, -5, 6) = (7,
    // -5, 10).
    expect_vec(*vec3_normalize_copy(&out, &(a = V(3, 0, 4))), 0.6f, 0, 0.8f);
    vec3_add_to(&a, &b);
    expect_vec(a, 7, -5, 10);
    // NaN differs from itself, so equality must compare as floats do: a shortcut on equal pointers
    // or equal bits would fail here.
    D3DVECTOR n = V(NAN, 0, 0);
    EXPECT_FALSE(vec3_equal(&n, &n));
    EXPECT_TRUE(vec3_not_equal(&n, &n));
}

TEST(Matrix, AccessorsAndBuilders) {
    D3DMATRIX m;
    D3DVECTOR t = V(1, 2, 3), out;
    matrix_translation(&m, &t);
    D3DVECTOR p = V(10, 10, 10);
    D3DXVec3TransformCoord(&out, &p, &m);
    expect_vec(out, 11, 12, 13);
    expect_vec(*matrix_get_translation(&out, &m), 1, 2, 3);

    D3DMATRIX r;
    // An angle of 0.5 leaves both _21 and _22 nonzero, so a missing sign flip in the second row
    // would show.
    matrix_rotation_z(&r, 0.5f);
    matrix_negate_row2(&m, &r);
    EXPECT_FLOAT_EQ(m._21, -r._21);
    EXPECT_FLOAT_EQ(m._22, -r._22);
    EXPECT_FLOAT_EQ(m._11, r._11);

    D3DMATRIX dst;
    // The 9s mark what the copy must not touch: _14 and _41 lie outside the 3x3 rotation part and
    // keep them, while _12 comes from r.
    for (int i = 0; i < 16; i++) (&dst._11)[i] = 9;
    matrix_copy_rotation(&dst, &r);
    EXPECT_FLOAT_EQ(dst._12, r._12);
    EXPECT_FLOAT_EQ(dst._14, 9);
    EXPECT_FLOAT_EQ(dst._41, 9);
}

TEST(Matrix, AnglesRoundTrip) {
    D3DMATRIX m;
    float h, p, r;
    matrix_to_angles(matrix_rotation_z(&m, 0.5f), &h, &p, &r);
    EXPECT_NEAR(h, 0.5f, 1e-6);
    EXPECT_NEAR(p, 0, 1e-6);
    EXPECT_NEAR(r, 0, 1e-6);

    matrix_from_angles(&m, 0.3f, 0.2f, 0.1f);
    matrix_to_angles(&m, &h, &p, &r);
    EXPECT_NEAR(h, 0.3f, 1e-5);
    // Pitch and roll are compared by size alone, so their signs are not pinned by this round trip;
    // the heading must come back with its sign.
    EXPECT_NEAR(std::fabs(p), 0.2f, 1e-5);
    EXPECT_NEAR(std::fabs(r), 0.1f, 1e-5);

    // Straight-down first row: heading from the second row.
    D3DMATRIX d = {};
    // With _11 and _12 both zero the first row has no horizontal part to give a heading. Its _13
    // of -1 must read as a pitch of plus a quarter turn, so down is positive, with a roll of
    // exactly 0.
    d._13 = -1;
    d._21 = 0;
    d._22 = 1;
    d._33 = 1;
    matrix_to_angles(&d, &h, &p, &r);
    EXPECT_NEAR(h, 0, 1e-6);
    EXPECT_NEAR(p, 1.5707963f, 1e-6);
    EXPECT_EQ(r, 0);
}

TEST(Matrix, OrbitCameraLooksAtTargetFromDistance) {
    D3DMATRIX m;
    matrix_orbit_camera(&m, 0, 0, 0, 10);
    // Axis-swap start: third row (1, 0, 0), so the camera sits 10 back along -x.
    expect_vec(V(m._31, m._32, m._33), 1, 0, 0);
    // The position is the third row times minus the distance: -10 * (1, 0, 0).
    expect_vec(V(m._41, m._42, m._43), -10, 0, 0);
    expect_vec(V(m._11, m._12, m._13), 0, -1, 0);
}

TEST(Matrix, HeadingMatrixFixedAndComputed) {
    ByteAngle a;
    // A full turn is 256 steps, so 32 is 45 degrees and 64 is 90. These two are compared exactly:
    // a float cosine of 90 degrees would leave a tiny remainder instead of 0.
    a.set(32);
    const D3DMATRIX* m = heading_matrix(a);
    EXPECT_EQ(m->_11, 0.70710677f);
    EXPECT_EQ(m->_12, 0.70710677f);
    EXPECT_EQ(m->_21, -0.70710677f);
    a.set(64);
    m = heading_matrix(a);
    EXPECT_EQ(m->_11, 0.0f);
    EXPECT_EQ(m->_12, 1.0f);
    a.set(33);
    // Copied by value because the next computed heading overwrites the storage. Headings 34 and 35
    // below return the same pointer, so a caller may not keep it across calls.
    D3DMATRIX first = *heading_matrix(a);
    EXPECT_NEAR(first._11, std::cos(33 * 2 * M_PI / 256), 1e-6);
    a.set(34);
    const D3DMATRIX* shared = heading_matrix(a);
    EXPECT_NE(shared->_11, first._11);
    a.set(35);
    EXPECT_EQ(heading_matrix(a), shared);
}

TEST(Matrix, AxisAngle) {
    D3DMATRIX m;
    matrix_rotation_z(&m, 1.0f);
    D3DVECTOR axis;
    float angle;
    matrix_to_axis_angle(&m, &axis, &angle);
    EXPECT_NEAR(angle, 1.0f, 1e-5);
    EXPECT_NEAR(axis.x, 0, 1e-6);
    // The axis is not unit length: it is as long as the sine of half the angle, here sin(0.5),
    // about 0.479. Its sign is left open.
    EXPECT_NEAR(std::fabs(axis.z), std::sin(0.5f), 1e-5);
}

TEST(Box, EmptyPointAndMerge) {
    // A zeroed box is not empty but holds the origin, so adding (2, -1, 3) stretches it from
    // there. To start from nothing, min must lie above max, as in e below, whose first point
    // becomes both corners.
    Box3 b = {};
    EXPECT_FALSE(b.is_empty());
    D3DVECTOR p = V(2, -1, 3);
    b.add_point(&p);
    expect_vec(b.min, 0, -1, 0);
    expect_vec(b.max, 2, 0, 3);

    Box3 e = {V(1, 1, 1), V(0, 0, 0)};
    EXPECT_TRUE(e.is_empty());
    Box3 before = b;
    b.merge(&e);
    expect_vec(b.min, before.min.x, before.min.y, before.min.z);
    expect_vec(b.max, before.max.x, before.max.y, before.max.z);
    e.add_point(&p);
    expect_vec(e.min, 2, -1, 3);
    expect_vec(e.max, 2, -1, 3);

    Box3 empty = {V(1, 1, 1), V(0, 0, 0)};
    empty.merge(&b);
    expect_vec(empty.max, 2, 0, 3);

    // Boxes are closed: sharing the face at x = 1 counts as meeting, and a gap of 0.01 does not.
    Box3 u = {V(0, 0, 0), V(1, 1, 1)}, face = {V(1, 0, 0), V(2, 1, 1)}, apart = {V(1.01f, 0, 0), V(2, 1, 1)};
    EXPECT_TRUE(u.intersects(&face));
    EXPECT_TRUE(face.intersects(&u));
    EXPECT_FALSE(u.intersects(&apart));
    D3DVECTOR corner = V(1, 1, 1), outside = V(1, 1, 1.001f);
    EXPECT_TRUE(u.contains(&corner));
    EXPECT_FALSE(u.contains(&outside));

    Box3 o = {V(0, 0, 0), V(2, 2, 2)}, q = {V(1, -1, 1), V(3, 1, 5)};
    // Works in place, taking the larger min and the smaller max on each axis: y runs from max(0,
    // -1) = 0 to min(2, 1) = 1.
    o.intersection(&q);
    expect_vec(o.min, 1, 0, 1);
    expect_vec(o.max, 2, 1, 2);
}

TEST(Box, SphereAndCylinder) {
    // Touching counts: the radii 2 + 1 equal the distance 3, while 3.1 is too far.
    Sphere s = {V(0, 0, 0), 2}, t = {V(3, 0, 0), 1}, far = {V(3.1f, 0, 0), 1};
    EXPECT_TRUE(s.intersects(&t));
    EXPECT_FALSE(s.intersects(&far));
    D3DVECTOR edge = V(0, 2, 0);
    EXPECT_TRUE(s.contains(&edge));
    Box3 b;
    s.to_box(&b);
    expect_vec(b.min, -2, -2, -2);

    // Centre (1, 1, 5), radius 2 and full height 4, so z runs from 3 to 7. The side point is 1.5
    // off on both axes, about 2.12 from the axis: outside the cylinder though inside its box.
    Cylinder c = {1, 1, 5, 2, 4};
    D3DVECTOR in = V(2, 2, 6.9f), top = V(1, 1, 7.1f), side = V(2.5f, 2.5f, 5);
    EXPECT_TRUE(c.contains(&in));
    EXPECT_FALSE(c.contains(&top));
    EXPECT_FALSE(c.contains(&side));
    c.to_box(&b);
    expect_vec(b.min, -1, -1, 3);
    expect_vec(b.max, 3, 3, 7);
}

TEST(Plane, FromPointsAndBoxDistances) {
    D3DXPLANE pl;
    D3DVECTOR a = V(0, 0, 2), b = V(1, 0, 2), c = V(0, 1, 2);
    plane_from_points(&pl, &a, &b, &c);
    EXPECT_NEAR(pl.c, 1, 1e-6);
    EXPECT_NEAR(pl.d, -2, 1e-6);
    D3DVECTOR p = V(5, 5, 5);
    EXPECT_NEAR(plane_dot_coord(&pl, &p), 3, 1e-6);

    // The normal is used as given, not normalised: d = -(2 * 2) = -4, and distances from this
    // plane come out doubled.
    D3DVECTOR n = V(0, 0, 2);
    plane_from_point_normal(&pl, &a, &n);
    EXPECT_FLOAT_EQ(pl.d, -4);

    D3DXPLANE h(0, 0, 1, -0.5f);
    Box3 unit = {V(0, 0, 0), V(1, 1, 1)};
    float nd, fd;
    plane_box_distances(&h, &unit, &nd, &fd);
    EXPECT_FLOAT_EQ(nd, -0.5f);
    EXPECT_FLOAT_EQ(fd, 0.5f);
    D3DXPLANE neg(-1, 0, 0, 0);
    D3DVECTOR corner;
    // The near corner gives the smallest plane value, here x = 1 for -1. On axes where the normal
    // is 0, near takes the min and far the max, so the two corners are opposite.
    EXPECT_FLOAT_EQ(plane_box_near_distance(&neg, &unit, &corner), -1);
    expect_vec(corner, 1, 0, 0);
    EXPECT_FLOAT_EQ(plane_box_far_distance(&neg, &unit, &corner), 0);
    expect_vec(corner, 0, 1, 1);
}

TEST(Segment, PlaneAndAxisCrossings) {
    D3DXPLANE z0(0, 0, 1, 0);
    Segment in = {V(0, 0, 0), V(1, 0, 0)}, parallel = {V(0, 0, 1), V(1, 0, 1)}, cross = {V(0, 0, -1), V(0, 0, 3)};
    float t = 99;
    // The result is -1 when the segment lies in the plane, 0 when it is parallel and off it, and 1
    // when its line crosses.
    EXPECT_EQ(segment_intersect_plane(&t, &in, &z0), -1);
    EXPECT_EQ(segment_intersect_plane(&t, &parallel, &z0), 0);
    EXPECT_EQ(segment_intersect_plane(&t, &cross, &z0), 1);
    EXPECT_FLOAT_EQ(t, 0.25f);
    EXPECT_EQ(segment_cross_x(&t, &in, 0.5f), 1);
    EXPECT_FLOAT_EQ(t, 0.5f);
    EXPECT_EQ(segment_cross_y(&t, &in, 0), -1);
    EXPECT_EQ(segment_cross_z(&t, &in, 1), 0);
    // A 1 does not mean the crossing is within the segment: from z = -1 to 3, z = 7 is reached at
    // t = 8 / 4 = 2. The closest parameter below is not clamped either.
    EXPECT_EQ(segment_cross_z(&t, &cross, 7), 1);
    EXPECT_FLOAT_EQ(t, 2);
    D3DVECTOR p = V(5, 3, 0);
    EXPECT_FLOAT_EQ(segment_closest_param(&in, &p), 5);
    D3DVECTOR at;
    expect_vec(*segment_point_at(&at, &cross, 0.5f), 0, 0, 1);
}

TEST(Segment, BoxAndSphere) {
    Box3 unit = {V(0, 0, 0), V(1, 1, 1)};
    Segment through = {V(-1, 0.5f, 0.5f), V(2, 0.5f, 0.5f)};
    Segment miss_span = {V(2, 2, 2), V(3, 3, 3)};
    Segment diag_miss = {V(-1, 0.5f, 0.5f), V(0.5f, 2.5f, 0.5f)};  // spans overlap, passes outside the corner
    Segment from_inside = {V(0.5f, 0.5f, 0.5f), V(9, 9, 9)};
    EXPECT_TRUE(segment_intersects_box(&through, &unit));
    EXPECT_FALSE(segment_intersects_box(&miss_span, &unit));
    // The line climbs past y = 1 at x = -0.625, before it reaches the box at x = 0, so overlapping
    // spans alone must not count as a hit.
    EXPECT_FALSE(segment_intersects_box(&diag_miss, &unit));
    EXPECT_TRUE(segment_intersects_box(&from_inside, &unit));

    Sphere s = {V(0, 0, 0), 1};
    Segment past = {V(-5, 0.5f, 0), V(5, 0.5f, 0)}, wide = {V(-5, 2, 0), V(5, 2, 0)};
    EXPECT_TRUE(segment_intersects_sphere(&past, &s));
    EXPECT_FALSE(segment_intersects_sphere(&wide, &s));
    // Beside the line beyond the end still counts.
    Segment short_seg = {V(3, 0.5f, 0), V(5, 0.5f, 0)};
    // The segment starts at x = 3, clear of the unit sphere, yet counts because its line passes
    // 0.5 from the centre.
    EXPECT_TRUE(segment_intersects_sphere(&short_seg, &s));
}

TEST(Segment, Triangle) {
    const D3DVECTOR tri[3] = {V(0, 0, 0), V(1, 0, 0), V(0, 1, 0)};
    // e1 x e2 points to +z; the front face is hit by a segment going toward -z... det = e1.(dir x e2).
    Segment down = {V(0.25f, 0.25f, 1), V(0.25f, 0.25f, -1)};
    Segment up = {V(0.25f, 0.25f, -1), V(0.25f, 0.25f, 1)};
    Segment outside = {V(0.9f, 0.9f, 1), V(0.9f, 0.9f, -1)};
    float t = 0, u = 0, v = 0;
    Segment front = down, back = up;
    {
        // Find which direction is the front face: exactly one of the two hits one-sided.
        int hd = segment_intersects_triangle(&t, &down, tri, &u, &v, false);
        int hu = segment_intersects_triangle(&t, &up, tri, &u, &v, false);
        ASSERT_EQ(hd + hu, 1);
        // After this, front is whichever segment hits one-sided, so the checks below do not depend
        // on the winding convention.
        if (hu) std::swap(front, back);
    }
    ASSERT_EQ(segment_intersects_triangle(&t, &front, tri, &u, &v, false), 1);
    EXPECT_FLOAT_EQ(t, 0.5f);
    EXPECT_FLOAT_EQ(u, 0.25f);
    EXPECT_FLOAT_EQ(v, 0.25f);
    EXPECT_EQ(segment_intersects_triangle(&t, &back, tri, &u, &v, false), 0);
    EXPECT_EQ(segment_intersects_triangle(&t, &back, tri, &u, &v, true), 1);
    EXPECT_FLOAT_EQ(t, 0.5f);
    // u and v would each be 0.9, within 0 to 1, but their sum of 1.8 lies beyond the slanted edge.
    EXPECT_EQ(segment_intersects_triangle(&t, &outside, tri, &u, &v, true), 0);
}

TEST(Quaternion, UnitAxes) {
    D3DXQUATERNION q;
    quaternion_rotation_y(&q, 1.0f);
    EXPECT_FLOAT_EQ(q.x, 0);
    EXPECT_FLOAT_EQ(q.y, std::sin(0.5f));
    EXPECT_FLOAT_EQ(q.w, std::cos(0.5f));
    D3DVECTOR axis = V(0, 0, 2);
    quaternion_rotation_axis(&q, &axis, 1.0f);
    // The axis is scaled, not normalised, so a caller must pass a unit axis to get a unit
    // quaternion.
    EXPECT_FLOAT_EQ(q.z, 2 * std::sin(0.5f));
}
