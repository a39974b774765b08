// Shapes swept against a fixed upright cylinder, and shapes swept against a
// fixed sphere. Box-shaped movers reverse the motion and ask the cylinder's
// or the sphere's own query against the box.
#include <cmath>

#include "engine/physics/sweep.h"
#include "platform/vmath.h"

// The queries tell whether a moving shape meets a resting one within the motion v, and give the
// contact as a fraction t of it. Some swap the two shapes and turn v round, which leaves t the
// same because only relative motion counts. The rest solve the ground plane as circles first,
// check the height at that moment, and try the caps only when the side gave nothing; these write t
// on contact alone.
static D3DVECTOR negated(const D3DVECTOR& v) { return D3DVECTOR{-v.x, -v.y, -v.z}; }

// Two height ranges overlap when one holds an end of the other.
static bool ranges_overlap(float a_lo, float a_hi, float b_lo, float b_hi) { return a_lo <= b_hi && b_lo <= a_hi; }

bool sweep_aabb_cylinder(float* t, const Box3& moving, D3DVECTOR v, const Cylinder3& fixed) {
    return sweep_cylinder_aabb(t, fixed, negated(v), moving);
}

// The centre and v go in by address to be turned into the box's frame, while radius and height
// stay as they were. The cylinder is then taken as upright along the box's own z, which fits a box
// turned about the vertical.
bool sweep_obb_cylinder(float* t, const OrientedBox3& moving, D3DVECTOR v, const Cylinder3& fixed) {
    if (!all_finite(moving, v, fixed)) return false;
    Cylinder3 local_cylinder = fixed;
    Box3 local;
    into_obb_frame(&local, &local_cylinder.centre, &v, moving);
    return sweep_cylinder_aabb(t, local_cylinder, negated(v), local);
}

bool sweep_cylinder_cylinder(float* t, const Cylinder3& moving, D3DVECTOR v, const Cylinder3& fixed) {
    if (!all_finite(moving, v, fixed)) return false;
    const D3DVECTOR &a = moving.centre, &b = fixed.centre;
    float ra = moving.radius, rb = fixed.radius, ha = moving.height / 2, hb = fixed.height / 2;
    if (!(ra > 0) || !(rb > 0) || !(ha > 0) || !(hb > 0)) return false;

    // From above both cylinders are circles. If these never meet, neither side nor caps can touch;
    // a purely vertical motion passes only when they overlap already, with hit 0.
    Sphere3 circle_a{{a.x, a.y, 0}, ra}, circle_b{{b.x, b.y, 0}, rb};
    D3DVECTOR flat{v.x, v.y, 0};
    float hit;
    if (!sweep_sphere_sphere(&hit, &circle_a, &flat, &circle_b)) return false;
    float a_lo = a.z - ha + v.z * hit, a_hi = a.z + ha + v.z * hit;
    // Resting on each other is not a contact through the side.
    if (ranges_overlap(a_lo, a_hi, b.z - hb, b.z + hb) && b.z - hb != a_hi && a_lo != b.z + hb) {
        *t = hit;
        return true;
    }

    // Through the caps: A's top reaching B's bottom, or its bottom B's top.
    if ((a.z > b.z && v.z > 0) || (a.z < b.z && v.z < 0) || v.z == 0) return false;
    // A is level with B or heading towards it here, and v.z is not 0. With A of height 2 at z 0, B
    // of height 2 at z 5 and v.z 6, from is 1, to is 4 and when is 0.5.
    float from, to;
    if (v.z > 0) {
        from = a.z + ha;
        to = b.z - hb;
        if (from > to) return false;
    } else {
        from = a.z - ha;
        to = b.z + hb;
        if (to > from) return false;
    }
    float when = (to - from) / v.z;
    if (when < 0 || when > 1) return false;
    float dx = a.x + v.x * when - b.x, dy = a.y + v.y * when - b.y;
    if (!(std::sqrt(dx * dx + dy * dy) < ra + rb)) return false;
    *t = when;
    return true;
}

bool sweep_sphere_cylinder(float* t, const Sphere3& moving, D3DVECTOR v, const Cylinder3& fixed) {
    if (!all_finite(moving, v, fixed)) return false;
    const D3DVECTOR &c = moving.centre, &k = fixed.centre;
    float r = moving.radius, R = fixed.radius, half = fixed.height / 2;
    if (!(r > 0) || !(R > 0) || !(half > 0)) return false;

    Sphere3 circle{{c.x, c.y, 0}, r}, cylinder_circle{{k.x, k.y, 0}, R};
    D3DVECTOR flat{v.x, v.y, 0};
    float hit;
    if (!sweep_sphere_sphere(&hit, &circle, &flat, &cylinder_circle)) return false;
    float z = c.z + v.z * hit;
    // The side counts only while the sphere's centre is level with it; from above or below, a cap
    // or its rim may still be touched.
    if (z >= k.z - half && z <= k.z + half) {
        *t = hit;
        return true;
    }

    // The caps, top first: the disc, then its rim; the bottom is asked when
    // the top gave no contact.
    const float cap_sign[2] = {1, -1};
    for (float sign : cap_sign) {
        float level = k.z + sign * half;
        // The normal points out of the cylinder. A bottom at z -1 gives the plane (0, 0, -1, -1),
        // and a centre at z -4 lies 3 in front of it.
        PlaneEq plane(0, 0, sign, -sign * level);
        if (!sweep_sphere_plane(&hit, c, r, v, plane)) continue;
        float dx = c.x + v.x * hit - k.x, dy = c.y + v.y * hit - k.y;
        if (std::sqrt(dx * dx + dy * dy) <= R) {
            *t = hit;
            return true;
        }
        if (sweep_sphere_circle(t, c, v, D3DVECTOR{k.x, k.y, level}, R, r)) return true;
    }
    return false;
}

bool cast_segment_cylinder(float* t, D3DVECTOR origin, D3DVECTOR direction, const Cylinder3& cylinder) {
    if (!all_finite(origin, direction, cylinder)) return false;
    const D3DVECTOR &o = origin, &d = direction, &k = cylinder.centre;
    float R = cylinder.radius, half = cylinder.height / 2;
    if (!(R > 0) || !(half > 0)) return false;

    float wx = k.x - o.x, wy = k.y - o.y;
    float dist2 = wx * wx + wy * wy;
    float hit;
    if (std::sqrt(dist2) <= R) {
        hit = 0;
    } else {
        float len = std::sqrt(d.x * d.x + d.y * d.y);
        if (!(len > 0)) return false;
        float proj = (d.x * wx + d.y * wy) / len;
        if (!(proj > 0)) return false;
        // g is the squared half chord the line cuts from the circle, negative on a miss. From (0,
        // 0) along (10, 0), with the centre at (5, 0) and R 3, proj is 5, g is 9, entry is 2 and
        // hit is 0.2.
        float g = R * R - (dist2 - proj * proj);
        if (g < 0) return false;
        float entry = proj - std::sqrt(g);
        if (entry > len) return false;
        hit = entry / len;
    }
    if (std::fabs(o.z + d.z * hit - k.z) <= half) {
        *t = hit;
        return true;
    }

    // An origin between the cap heights can enter only through the side, so it ends here without a
    // contact.
    float top = k.z + half, bottom = k.z - half;
    PlaneEq cap;
    if (o.z >= top)
        cap = PlaneEq(0, 0, 1, -top);
    else if (o.z <= bottom)
        cap = PlaneEq(0, 0, -1, bottom);
    else
        return false;
    if (!sweep_point_plane(&hit, o, d, cap)) return false;
    float dx = o.x + d.x * hit - k.x, dy = o.y + d.y * hit - k.y;
    if (!(std::sqrt(dx * dx + dy * dy) <= R)) return false;
    *t = hit;
    return true;
}

bool sweep_aabb_sphere(float* t, const Box3& moving, D3DVECTOR v, const Sphere3& fixed) {
    D3DVECTOR back = negated(v);
    return sweep_sphere_aabb(t, &fixed, &back, &moving);
}

// A sphere keeps its shape in a turned frame, so only its centre and v are converted.
bool sweep_obb_sphere(float* t, const OrientedBox3& moving, D3DVECTOR v, const Sphere3& fixed) {
    if (!all_finite(moving, v, fixed)) return false;
    Sphere3 local_sphere = fixed;
    Box3 local;
    into_obb_frame(&local, &local_sphere.centre, &v, moving);
    D3DVECTOR back = negated(v);
    return sweep_sphere_aabb(t, &local_sphere, &back, &local);
}

bool sweep_cylinder_sphere(float* t, const Cylinder3& moving, D3DVECTOR v, const Sphere3& fixed) {
    return sweep_sphere_cylinder(t, fixed, negated(v), moving);
}
