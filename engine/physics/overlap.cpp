// Overlap queries of spheres, upright cylinders and boxes.
#include "engine/physics/overlap.h"

#include <cmath>

#include "engine/physics/clip.h"
#include "platform/vmath.h"

// Squares are compared, so no root is needed, and touching counts: radii 1 and 2 with centres 3
// apart give 9 >= 9.
bool sphere_meets_sphere(const Sphere3& a, const Sphere3& b) {
    float dx = a.centre.x - b.centre.x, dy = a.centre.y - b.centre.y, dz = a.centre.z - b.centre.z;
    float r = a.radius + b.radius;
    return r * r >= dx * dx + dy * dy + dz * dz;
}

// Both axes are upright, so the test splits into circles seen from above and height ranges.
// Heights are whole, hence the half of their sum.
bool cylinder_meets_cylinder(const Cylinder3& a, const Cylinder3& b) {
    float dx = a.centre.x - b.centre.x, dy = a.centre.y - b.centre.y;
    float r = a.radius + b.radius;
    return r * r >= dx * dx + dy * dy && (a.height + b.height) / 2 >= std::fabs(a.centre.z - b.centre.z);
}

// The radius of the sphere's slice at the cylinder's nearest height: r within
// the height range, shrinking to 0 at r beyond a cap (that end excluded).
// False when the sphere is out of reach in height.
static bool sphere_slice_radius(float* slice, const Cylinder3& cylinder, const Sphere3& sphere, bool ends_count) {
    float bottom = cylinder.centre.z - cylinder.height / 2, top = cylinder.centre.z + cylinder.height / 2;
    float z = sphere.centre.z, r = sphere.radius;
    // A sphere of radius 5 centred 3 above the top cap has a slice of sqrt(25 - 9) = 4 at the cap.
    // ends_count decides whether a sphere that just touches a cap is in reach, with a slice of 0.
    if (z >= bottom && z <= top) {
        *slice = r;
    } else if (z > top && (z < top + r || (ends_count && z == top + r))) {
        *slice = std::sqrt(r * r - (z - top) * (z - top));
    } else if (z < bottom && (z > bottom - r || (ends_count && z == bottom - r))) {
        *slice = std::sqrt(r * r - (bottom - z) * (bottom - z));
    } else {
        return false;
    }
    return true;
}

// Once the slice is known, the question is that of two circles seen from above. Passing false
// means a sphere that only grazes a cap from above or below does not meet the cylinder.
bool cylinder_meets_sphere(const Cylinder3& cylinder, const Sphere3& sphere) {
    float slice;
    if (!sphere_slice_radius(&slice, cylinder, sphere, false)) return false;
    float dx = cylinder.centre.x - sphere.centre.x, dy = cylinder.centre.y - sphere.centre.y;
    float r = cylinder.radius + slice;
    return r * r >= dx * dx + dy * dy;
}

// The bound of [lo, hi] nearer to v, for a v outside the range.
static float nearer_bound(float v, float lo, float hi) { return v < lo ? lo : hi; }

bool cylinder_meets_aabb(const Cylinder3& cylinder, const Box3& box) {
    const D3DVECTOR& k = cylinder.centre;
    float R = cylinder.radius, half = cylinder.height / 2;
    // The comparisons here and in the next line are written to be negated, so a NaN coordinate
    // makes them fail and answers false.
    if (!(box.min.z <= k.z + half && box.max.z >= k.z - half)) return false;
    if (!(box.min.x - R <= k.x && k.x <= box.max.x + R && box.min.y - R <= k.y && k.y <= box.max.y + R)) return false;
    // With the centre inside one of the box's ranges, the nearest point lies straight across on
    // the other axis, and the grown rectangle above has already checked that distance.
    if (k.x >= box.min.x && k.x <= box.max.x) return true;
    if (k.y >= box.min.y && k.y <= box.max.y) return true;
    // The centre is now diagonally off a corner. For a corner at (0, 0) and a centre at (-3, -4),
    // a radius of 4.5 passes the grown rectangle but fails here, as 20.25 < 25; a radius of 5
    // touches.
    float dx = k.x - nearer_bound(k.x, box.min.x, box.max.x), dy = k.y - nearer_bound(k.y, box.min.y, box.max.y);
    return R * R >= dx * dx + dy * dy;
}

bool sphere_meets_aabb(const Sphere3& sphere, const Box3& box) {
    const D3DVECTOR& c = sphere.centre;
    float r = sphere.radius;
    // Rejects a centre outside the box grown by the radius on each side; a NaN fails here as well.
    if (!(box.min.x - r <= c.x && c.x <= box.max.x + r && box.min.y - r <= c.y && c.y <= box.max.y + r &&
          box.min.z - r <= c.z && c.z <= box.max.z + r))
        return false;
    if (c.x >= box.min.x && c.x <= box.max.x) return true;
    if (c.y >= box.min.y && c.y <= box.max.y) return true;
    if (c.z >= box.min.z && c.z <= box.max.z) return true;
    // The centre is outside all three ranges by now, as nearer_bound requires, so the nearest
    // point of the box is a corner.
    float dx = c.x - nearer_bound(c.x, box.min.x, box.max.x), dy = c.y - nearer_bound(c.y, box.min.y, box.max.y),
          dz = c.z - nearer_bound(c.z, box.min.z, box.max.z);
    return r * r >= dx * dx + dy * dy + dz * dz;
}

// Corner (i, j, k) of the box: each index picks - (0) or + (1) half an edge.
static D3DVECTOR obb_corner(const OrientedBox3& b, int i, int j, int k) {
    // The edge vectors span the whole box from side to side, so each corner is half of each edge
    // away from the centre.
    float si = i ? 0.5f : -0.5f, sj = j ? 0.5f : -0.5f, sk = k ? 0.5f : -0.5f;
    return D3DVECTOR{b.centre.x + si * b.edge0.x + sj * b.edge1.x + sk * b.edge2.x,
                     b.centre.y + si * b.edge0.y + sj * b.edge1.y + sk * b.edge2.y,
                     b.centre.z + si * b.edge0.z + sj * b.edge1.z + sk * b.edge2.z};
}

// Looks only at the oriented box's centre and its twelve edges, so a false answer alone does not
// prove the boxes apart; obb_meets_aabb asks again with the roles swapped.
bool obb_edges_meet_aabb(const OrientedBox3& obb, const Box3& box) {
    if (!all_finite(obb, box)) return false;
    if (box.contains(&obb.centre)) return true;
    auto meets = [&](const D3DVECTOR& p, const D3DVECTOR& q) { return segment_meets_box(p, q, box); };
    for (int i = 0; i < 2; i++)
        for (int j = 0; j < 2; j++)
            for (int k = 0; k < 2; k++) {
                D3DVECTOR p = obb_corner(obb, i, j, k);
                // Each edge is tested once, from the end whose index is 0: four starting corners
                // for each of three directions make twelve.
                if (i == 0 && meets(p, obb_corner(obb, 1, j, k))) return true;
                if (j == 0 && meets(p, obb_corner(obb, i, 1, k))) return true;
                if (k == 0 && meets(p, obb_corner(obb, i, j, 1))) return true;
            }
    return false;
}

bool obb_meets_aabb(const OrientedBox3& obb, const Box3& box) {
    // Misses a thin box that pierces a face of the oriented one. A rod along x from 4 to 20
    // entering a cube of edge 10 at the origin touches none of the cube's edges and does not hold
    // its centre.
    if (obb_edges_meet_aabb(obb, box)) return true;
    Box3 local;
    D3DMATRIX m;
    // In the oriented box's own frame it is the axis-aligned one and the other box is turned, so
    // the same edge test now runs the edges of the other box, such as the rod's, against it.
    obb_local_frame(&local, &m, obb);
    OrientedBox3 other;
    obb_from_box_transformed(&other, box, m);
    return obb_edges_meet_aabb(other, local);
}

// The face is a rectangle across one axis, reaching from 0 to size on the other two. The first
// non-zero normal component picks that axis, so the plane is taken to be square to it, and size
// must not be negative on the other two.
bool obb_meets_face(const OrientedBox3& obb, const PlaneEq& plane, D3DVECTOR size) {
    if (!all_finite(obb, plane, size)) return false;
    // The face as a flat box: a single coordinate on the plane's axis.
    int axis;
    float level;
    if (plane.a != 0) {
        axis = 0;
        // The plane equation solved for its one coordinate: a = 2 and d = -6 put the face at x =
        // 3.
        level = -plane.d / plane.a;
    } else if (plane.b != 0) {
        axis = 1;
        level = -plane.d / plane.b;
    } else if (plane.c != 0) {
        axis = 2;
        level = -plane.d / plane.c;
    } else {
        return false;
    }
    float lo[3] = {0, 0, 0}, hi[3] = {size.x, size.y, size.z};
    // The size along the face's own axis is overwritten and has no effect.
    lo[axis] = hi[axis] = level;

    i32 all = ~0;
    for (int i = 0; i < 2; i++)
        for (int j = 0; j < 2; j++)
            for (int k = 0; k < 2; k++) {
                D3DVECTOR p = obb_corner(obb, i, j, k);
                all &= outcode_3d(p.x, p.y, p.z, lo[0], hi[0], lo[1], hi[1], lo[2], hi[2]);
            }
    // A bit left in all eight corners means the whole box lies beyond one bound of the face, or on
    // one side of its plane.
    if (all) return false;

    // The face's four corners.
    D3DVECTOR rect[4];
    for (int n = 0; n < 4; n++) {
        float q[3];
        int other = 0;
        for (int d = 0; d < 3; d++) {
            if (d == axis) {
                q[d] = level;
            } else {
                // The bits of n choose the ends of the two free axes in turn. With the face across
                // y, n = 2 takes x from bit 0 and z from bit 1, giving (0, level, size.z).
                q[d] = (n >> other & 1) ? hi[d] : 0;
                other++;
            }
        }
        rect[n] = D3DVECTOR{q[0], q[1], q[2]};
    }

    const D3DVECTOR* edges[3] = {&obb.edge0, &obb.edge1, &obb.edge2};
    // These opposite corners touch three sides of the box each, so with the edges negated for the
    // low one they supply a point and an outward normal for all six sides. This relies on the
    // edges being at right angles to each other.
    D3DVECTOR low = obb_corner(obb, 0, 0, 0), high = obb_corner(obb, 1, 1, 1);
    for (int side = 0; side < 2; side++)
        for (int e = 0; e < 3; e++) {
            D3DVECTOR normal = *edges[e];
            if (side == 0) vec3_negate(&normal, &normal);
            PlaneEq face_plane;
            plane_from_point_normal(&face_plane, side == 0 ? &low : &high, &normal);
            bool all_in_front = true;
            for (const D3DVECTOR& q : rect)
                if (!(plane_dot_coord(&face_plane, &q) > 0)) all_in_front = false;
            if (all_in_front) return false;
        }
    return true;
}
