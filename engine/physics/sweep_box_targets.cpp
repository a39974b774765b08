// Spheres, upright cylinders and points swept against a fixed box. The
// sphere's centre is swept as a point against the box grown by its radius,
// feature by feature: faces first, then edges and corners.
#include <cmath>

#include "engine/physics/overlap.h"
#include "engine/physics/sweep.h"
#include "platform/vmath.h"

static D3DVECTOR at(const D3DVECTOR& c, const D3DVECTOR& v, float t) {
    return D3DVECTOR{c.x + t * v.x, c.y + t * v.y, c.z + t * v.z};
}

static bool within(float x, float lo, float hi) { return x >= lo && x <= hi; }

bool sweep_sphere_aabb(float* t, const Sphere3* sphere, const D3DVECTOR* v, const Box3* box) {
    if (!all_finite(*sphere, *v, *box) || !(sphere->radius > 0) || box->is_empty()) return false;
    const D3DVECTOR& c = sphere->centre;
    float r = sphere->radius;
    const D3DVECTOR &lo = box->min, &hi = box->max;
    float hit;

    // Faces pushed out by r; a face counts when the contact point lies over it.
    struct Face {
        PlaneEq plane;
        int axis;
    };
    const Face faces[6] = {{PlaneEq(-1, 0, 0, lo.x - r), 0}, {PlaneEq(1, 0, 0, -hi.x - r), 0},
                           {PlaneEq(0, -1, 0, lo.y - r), 1}, {PlaneEq(0, 1, 0, -hi.y - r), 1},
                           {PlaneEq(0, 0, -1, lo.z - r), 2}, {PlaneEq(0, 0, 1, -hi.z - r), 2}};
    for (const Face& face : faces) {
        if (!sweep_point_plane(&hit, c, *v, face.plane)) continue;
        D3DVECTOR p = at(c, *v, hit);
        bool over = (face.axis == 0 || within(p.x, lo.x, hi.x)) && (face.axis == 1 || within(p.y, lo.y, hi.y)) &&
                    (face.axis == 2 || within(p.z, lo.z, hi.z));
        if (over) {
            *t = hit;
            return true;
        }
    }

    // Edges as lines along an axis, then corners. A face that reports contact
    // is where the centre enters the grown box, but an edge or a corner can
    // also report a later time from inside it (a path that enters by one
    // edge and passes near another), so the earliest of them is the entry.
    bool found = false;
    float first = 0;
    auto keep = [&](float when) {
        if (!found || when < first) first = when;
        found = true;
    };
    struct Edge {
        D3DVECTOR point;
        i32 axis;
    };
    const Edge edges[12] = {{{lo.x, lo.y, 0}, AXIS_Z}, {{hi.x, lo.y, 0}, AXIS_Z}, {{hi.x, hi.y, 0}, AXIS_Z},
                            {{lo.x, hi.y, 0}, AXIS_Z}, {{lo.x, 0, lo.z}, AXIS_Y}, {{hi.x, 0, lo.z}, AXIS_Y},
                            {{hi.x, 0, hi.z}, AXIS_Y}, {{lo.x, 0, hi.z}, AXIS_Y}, {{0, lo.y, lo.z}, AXIS_X},
                            {{0, hi.y, lo.z}, AXIS_X}, {{0, hi.y, hi.z}, AXIS_X}, {{0, lo.y, hi.z}, AXIS_X}};
    for (const Edge& edge : edges) {
        if (!sweep_sphere_axis_line(&hit, c, *v, edge.point, r, edge.axis)) continue;
        D3DVECTOR p = at(c, *v, hit);
        bool along = edge.axis == AXIS_X   ? within(p.x, lo.x, hi.x)
                     : edge.axis == AXIS_Y ? within(p.y, lo.y, hi.y)
                                           : within(p.z, lo.z, hi.z);
        if (along) keep(hit);
    }

    const D3DVECTOR corners[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z},
                                  {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
    for (const D3DVECTOR& corner : corners) {
        Sphere3 around{corner, r};
        if (sweep_point_sphere(&hit, c, *v, &around)) keep(hit);
    }
    if (!found) return false;
    *t = first;
    return true;
}

bool sweep_sphere_obb(float* t, Sphere3 sphere, D3DVECTOR v, const OrientedBox3& box) {
    if (!all_finite(sphere, v, box)) return false;
    Box3 local;
    into_obb_frame(&local, &sphere.centre, &v, box);
    return sweep_sphere_aabb(t, &sphere, &v, &local);
}

bool sweep_cylinder_aabb(float* t, const Cylinder3& cylinder, D3DVECTOR v, const Box3& box) {
    if (!all_finite(cylinder, v, box) || box.is_empty()) return false;
    const D3DVECTOR& c = cylinder.centre;
    float r = cylinder.radius, h = cylinder.height, half = h / 2;
    if (!(r > 0) || !(h > 0)) return false;
    const D3DVECTOR &lo = box.min, &hi = box.max;

    // The cylinder's circle against a circle round the box's whole diagonal.
    float dx = hi.x - lo.x, dy = hi.y - lo.y;
    Sphere3 circle{{c.x, c.y, 0}, r},
        box_circle{{(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, 0}, std::sqrt(dx * dx + dy * dy)};
    float hit;
    if (v.x == 0 && v.y == 0 && v.z != 0) {
        if (!sphere_meets_sphere(circle, box_circle)) return false;
    } else {
        D3DVECTOR flat{v.x, v.y, 0};
        if (!sweep_sphere_sphere(&hit, &circle, &flat, &box_circle)) return false;
    }

    // Caps: the cylinder's top reaching the box's bottom, or its bottom the
    // box's top, over the footprint grown by r.
    bool capped = false;
    if (v.z > 0) {
        float gap = (lo.z - c.z) - half;
        if (gap >= 0 && gap < v.z) {
            hit = gap / v.z;
            capped = true;
        }
    } else if (v.z < 0) {
        float gap = (c.z - half) - hi.z;
        if (gap >= 0 && gap <= -v.z) {
            hit = -gap / v.z;
            capped = true;
        }
    }
    if (capped) {
        D3DVECTOR p = at(c, v, hit);
        if (within(p.x, lo.x - r, hi.x + r) && within(p.y, lo.y - r, hi.y + r)) {
            *t = hit;
            return true;
        }
    }

    auto heights_overlap = [&](const D3DVECTOR& p) {
        float bottom = p.z - half, top = p.z + half;
        return within(bottom, lo.z, hi.z) || within(top, lo.z, hi.z) || within(lo.z, bottom, top) ||
               within(hi.z, bottom, top);
    };

    // Sides pushed out by r, in the order +x, +y, -x, -y. A side whose
    // contact point misses it along its length but lies within r of its ends
    // hands its two vertical edges on.
    enum { EDGE_HI_HI, EDGE_HI_LO, EDGE_LO_LO, EDGE_LO_HI };
    struct Side {
        PlaneEq plane;
        int axis;     // 0 the side faces along x, 1 along y
        float bound;  // the box's bound on that axis
        float sign;   // +1 for the high side, -1 for the low one
        int edges[2];
    };
    const Side sides[4] = {{PlaneEq(1, 0, 0, -(hi.x + r)), 0, hi.x, 1, {EDGE_HI_LO, EDGE_HI_HI}},
                           {PlaneEq(0, 1, 0, -(hi.y + r)), 1, hi.y, 1, {EDGE_LO_HI, EDGE_HI_HI}},
                           {PlaneEq(-1, 0, 0, lo.x - r), 0, lo.x, -1, {EDGE_LO_HI, EDGE_LO_LO}},
                           {PlaneEq(0, -1, 0, lo.y - r), 1, lo.y, -1, {EDGE_LO_LO, EDGE_HI_LO}}};
    bool flagged[4] = {};
    for (const Side& side : sides) {
        // Distance of the centre beyond the side, outward.
        float beyond = side.sign * ((side.axis == 0 ? c.x : c.y) - side.bound);
        if (beyond < 0) continue;
        if (beyond < r) {
            hit = 0;
        } else if (!sweep_point_plane(&hit, c, v, side.plane)) {
            continue;
        }
        D3DVECTOR p = at(c, v, hit);
        if (!heights_overlap(p)) continue;
        float across = side.axis == 0 ? p.y : p.x;
        float across_lo = side.axis == 0 ? lo.y : lo.x, across_hi = side.axis == 0 ? hi.y : hi.x;
        if (within(across, across_lo, across_hi)) {
            *t = hit;
            return true;
        }
        if (within(across, across_lo - r, across_hi + r)) flagged[side.edges[0]] = flagged[side.edges[1]] = true;
    }

    // The flagged edges: as with the sphere, a path that rounds one edge may
    // pass within r of another later, so the earliest contact is the answer.
    const D3DVECTOR edge_points[4] = {{hi.x, hi.y, 0}, {hi.x, lo.y, 0}, {lo.x, lo.y, 0}, {lo.x, hi.y, 0}};
    bool found = false;
    float first = 0;
    for (int e = 0; e < 4; e++) {
        if (!flagged[e] || !sweep_sphere_axis_line(&hit, c, v, edge_points[e], r, AXIS_Z)) continue;
        if (heights_overlap(at(c, v, hit)) && (!found || hit < first)) {
            first = hit;
            found = true;
        }
    }
    if (!found) return false;
    *t = first;
    return true;
}

bool sweep_cylinder_obb(float* t, const Cylinder3& cylinder, D3DVECTOR v, const OrientedBox3& box) {
    if (!all_finite(cylinder, v, box)) return false;
    Cylinder3 local_cylinder = cylinder;
    Box3 local;
    into_obb_frame(&local, &local_cylinder.centre, &v, box);
    return sweep_cylinder_aabb(t, local_cylinder, v, local);
}

bool cast_segment_aabb(float* t, D3DVECTOR origin, D3DVECTOR direction, const Box3& box) {
    if (!all_finite(origin, direction, box) || box.is_empty()) return false;
    const float* o = &origin.x;
    const float* d = &direction.x;
    const float* lo = &box.min.x;
    const float* hi = &box.max.x;
    float enter = 0, exit = 1;
    for (int i = 0; i < 3; i++) {
        if (d[i] == 0) {
            if (!within(o[i], lo[i], hi[i])) return false;
            continue;
        }
        float t1 = (lo[i] - o[i]) / d[i], t2 = (hi[i] - o[i]) / d[i];
        enter = std::fmax(enter, std::fmin(t1, t2));
        exit = std::fmin(exit, std::fmax(t1, t2));
        if (exit < enter) return false;
    }
    *t = enter;
    return true;
}
