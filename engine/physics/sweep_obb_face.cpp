// An oriented box swept against one face of an axis-aligned box: when does it
// reach the face's plane, and does the part that reaches it first (a corner,
// an edge or a whole face of the box) land on the face rectangle?
#include <cmath>

#include "engine/physics/clip.h"
#include "engine/physics/overlap.h"
#include "engine/physics/sweep.h"
#include "platform/vmath.h"

// Below this projection across the plane an edge counts as lying along it.
static constexpr float kParallelEdge = 0.0001f;

static float component(const D3DVECTOR& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

bool sweep_obb_face(float* t, const OrientedBox3& box, D3DVECTOR v, PlaneEq plane, D3DVECTOR size) {
    if (!all_finite(box, v, plane, size)) return false;
    int axis;
    float n;
    if (plane.a != 0) {
        axis = 0;
        n = plane.a;
    } else if (plane.b != 0) {
        axis = 1;
        n = plane.b;
    } else if (plane.c != 0) {
        axis = 2;
        n = plane.c;
    } else {
        return false;
    }
    const D3DVECTOR* e[3] = {&box.edge0, &box.edge1, &box.edge2};
    float p[3];
    for (int i = 0; i < 3; i++) p[i] = n * component(*e[i], axis);
    float half = (std::fabs(p[0]) + std::fabs(p[1]) + std::fabs(p[2])) / 2;

    float hit;
    if (!sweep_sphere_plane(&hit, box.centre, half, v, plane)) return false;

    if (hit == 0) {
        // Already reaching the plane: only a box moving into the face can
        // touch it now.
        if (!(n * component(v, axis) < 0)) return false;
        if (!obb_meets_face(box, plane, size)) return false;
        *t = 0;
        return true;
    }

    // The face rectangle in the plane's two coordinates.
    int u_axis = axis == 0 ? 1 : 0, w_axis = axis == 2 ? 1 : 2;
    float u_max = component(size, u_axis), w_max = component(size, w_axis);
    auto plane_point = [&](const D3DVECTOR& q) { return Point2f{component(q, u_axis), component(q, w_axis)}; };

    float s[3];
    bool parallel[3];
    int parallel_count = 0;
    for (int i = 0; i < 3; i++) {
        s[i] = p[i] >= 0 ? 1.0f : -1.0f;
        parallel[i] = std::fabs(p[i]) < kParallelEdge;
        parallel_count += parallel[i];
    }
    D3DVECTOR k{box.centre.x + hit * v.x, box.centre.y + hit * v.y, box.centre.z + hit * v.z};
    // k - (a e0 + b e1 + c e2) / 2.
    auto point = [&](float a, float b, float c) {
        return D3DVECTOR{k.x - 0.5f * (a * e[0]->x + b * e[1]->x + c * e[2]->x),
                         k.y - 0.5f * (a * e[0]->y + b * e[1]->y + c * e[2]->y),
                         k.z - 0.5f * (a * e[0]->z + b * e[1]->z + c * e[2]->z)};
    };

    bool meets;
    if (parallel_count == 0) {
        Point2f q = plane_point(point(s[0], s[1], s[2]));
        meets = q.x >= 0 && q.x <= u_max && q.y >= 0 && q.y <= w_max;
    } else if (parallel_count == 1) {
        float f0[3] = {s[0], s[1], s[2]}, f1[3] = {s[0], s[1], s[2]};
        for (int j = 0; j < 3; j++)
            if (parallel[j]) {
                f0[j] = 1;
                f1[j] = -1;
            }
        Point2f a = plane_point(point(f0[0], f0[1], f0[2])), b = plane_point(point(f1[0], f1[1], f1[2]));
        meets = clip_segment_2d(a.x, a.y, b.x, b.y, 0, u_max, 0, w_max);
    } else {
        // The first two parallel edges span the face that lands; with all
        // three parallel (a degenerate box) that is e0 and e1.
        int i = -1, j = -1;
        for (int m = 0; m < 3; m++)
            if (parallel[m]) {
                if (i < 0)
                    i = m;
                else if (j < 0)
                    j = m;
            }
        int kk = 3 - i - j;
        float f[3];
        f[kk] = s[kk];
        const float signs[4][2] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
        Point2f corners[4];
        for (int c = 0; c < 4; c++) {
            f[i] = signs[c][0];
            f[j] = signs[c][1];
            corners[c] = plane_point(point(f[0], f[1], f[2]));
        }
        meets = polygon_meets_rect(corners, 4, 0, u_max, 0, w_max);
    }
    if (!meets) return false;
    *t = hit;
    return true;
}
