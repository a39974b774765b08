// Boxes swept against boxes. The oriented cases come down to one one-way
// query, an oriented box against the six faces of an axis-aligned box in the
// latter's own frame, asked from both sides after a cheap swept-circle
// pre-check in the ground plane.
#include <algorithm>

#include "engine/physics/sweep.h"
#include "platform/vmath.h"

bool sweep_aabb_aabb(float* t, D3DVECTOR a0, D3DVECTOR a1, D3DVECTOR v, D3DVECTOR b0, D3DVECTOR b1) {
    if (!all_finite(a0, a1, v, b0, b1)) return false;
    const float* a_lo = &a0.x;
    const float* a_hi = &a1.x;
    const float* b_lo = &b0.x;
    const float* b_hi = &b1.x;
    const float* vel = &v.x;
    float enter = 0, exit = 1;
    for (int i = 0; i < 3; i++) {
        if (vel[i] == 0) {
            // Standing still on this axis: the ranges must overlap now.
            if (a_lo[i] > b_hi[i] || a_hi[i] < b_lo[i]) return false;
            continue;
        }
        float times[4] = {(b_lo[i] - a_hi[i]) / vel[i], (b_lo[i] - a_lo[i]) / vel[i], (b_hi[i] - a_hi[i]) / vel[i],
                          (b_hi[i] - a_lo[i]) / vel[i]};
        enter = std::max(enter, *std::min_element(times, times + 4));
        exit = std::min(exit, *std::max_element(times, times + 4));
        if (exit < enter) return false;
    }
    *t = enter;
    return true;
}

// The six faces of the box from the origin to `size`: top, bottom, +x, +y,
// -x, -y. Asked in this order; the first that reports contact decides.
static void box_face_planes(PlaneEq planes[6], const D3DVECTOR& size) {
    planes[0] = PlaneEq(0, 0, 1, -size.z);
    planes[1] = PlaneEq(0, 0, -1, 0);
    planes[2] = PlaneEq(1, 0, 0, -size.x);
    planes[3] = PlaneEq(0, 1, 0, -size.y);
    planes[4] = PlaneEq(-1, 0, 0, 0);
    planes[5] = PlaneEq(0, -1, 0, 0);
}

bool sweep_obb_into_aabb(float* t, const OrientedBox3& box, D3DVECTOR v, const Box3& fixed, bool check_start) {
    if (!all_finite(box, v, fixed) || fixed.is_empty()) return false;
    if (check_start) {
        bool touching = fixed.contains(&box.centre);
        for (int s0 = -1; s0 <= 1 && !touching; s0 += 2)
            for (int s1 = -1; s1 <= 1 && !touching; s1 += 2)
                for (int s2 = -1; s2 <= 1 && !touching; s2 += 2) {
                    D3DVECTOR corner{box.centre.x - (s0 * box.edge0.x + s1 * box.edge1.x + s2 * box.edge2.x) / 2,
                                     box.centre.y - (s0 * box.edge0.y + s1 * box.edge1.y + s2 * box.edge2.y) / 2,
                                     box.centre.z - (s0 * box.edge0.z + s1 * box.edge1.z + s2 * box.edge2.z) / 2};
                    touching = fixed.contains(&corner);
                }
        if (touching) {
            *t = 0;
            return true;
        }
    }
    D3DVECTOR size;
    vec3_sub(&size, &fixed.max, &fixed.min);
    OrientedBox3 moved = box;
    vec3_sub(&moved.centre, &box.centre, &fixed.min);
    PlaneEq planes[6];
    box_face_planes(planes, size);
    for (const PlaneEq& plane : planes)
        if (sweep_obb_face(t, moved, v, plane, size)) return true;
    return false;
}

// The swept circles of the two boxes in the ground plane: false when they
// never meet; otherwise whether they already overlap at the start.
static bool circles_meet(bool* at_start, const D3DVECTOR& a, float ra, const D3DVECTOR& v, const D3DVECTOR& b,
                         float rb) {
    Sphere3 moving{{a.x, a.y, 0}, ra}, fixed{{b.x, b.y, 0}, rb};
    D3DVECTOR flat{v.x, v.y, 0};
    float t;
    if (!sweep_sphere_sphere(&t, &moving, &flat, &fixed)) return false;
    *at_start = t == 0;
    return true;
}

static D3DVECTOR negated(const D3DVECTOR& v) { return D3DVECTOR{-v.x, -v.y, -v.z}; }

bool sweep_obb_aabb(float* t, const OrientedBox3& moving, D3DVECTOR v, const Box3& fixed) {
    D3DVECTOR fixed_centre;
    fixed.center(&fixed_centre);
    bool check_start;
    if (!circles_meet(&check_start, moving.centre, obb_circle_radius(moving), v, fixed_centre,
                      box_circle_radius(fixed)))
        return false;
    if (sweep_obb_into_aabb(t, moving, v, fixed, check_start)) return true;

    // The fixed box moving the other way into the moving box's own frame.
    Box3 local;
    D3DMATRIX m;
    obb_local_frame(&local, &m, moving);
    OrientedBox3 other;
    obb_from_box_transformed(&other, fixed, m);
    D3DVECTOR back = negated(v);
    vector_transform(&back, &back, &m);
    return sweep_obb_into_aabb(t, other, back, local, check_start);
}

bool sweep_aabb_obb(float* t, const Box3& moving, D3DVECTOR v, const OrientedBox3& fixed) {
    D3DVECTOR moving_centre;
    moving.center(&moving_centre);
    bool check_start;
    if (!circles_meet(&check_start, moving_centre, box_circle_radius(moving), v, fixed.centre,
                      obb_circle_radius(fixed)))
        return false;
    if (sweep_obb_into_aabb(t, fixed, negated(v), moving, check_start)) return true;

    Box3 local;
    D3DMATRIX m;
    obb_local_frame(&local, &m, fixed);
    OrientedBox3 other;
    obb_from_box_transformed(&other, moving, m);
    vector_transform(&v, &v, &m);
    return sweep_obb_into_aabb(t, other, v, local, check_start);
}

bool sweep_obb_obb(float* t, const OrientedBox3& moving, D3DVECTOR v, const OrientedBox3& fixed) {
    bool check_start;
    if (!circles_meet(&check_start, moving.centre, obb_circle_radius(moving), v, fixed.centre,
                      obb_circle_radius(fixed)))
        return false;
    Box3 local;
    D3DMATRIX m;
    OrientedBox3 other;
    D3DVECTOR motion;

    obb_local_frame(&local, &m, fixed);
    transform_obb_copy(&other, moving, m);
    vector_transform(&motion, &v, &m);
    if (sweep_obb_into_aabb(t, other, motion, local, check_start)) return true;

    obb_local_frame(&local, &m, moving);
    transform_obb_copy(&other, fixed, m);
    motion = negated(v);
    vector_transform(&motion, &motion, &m);
    return sweep_obb_into_aabb(t, other, motion, local, check_start);
}
