// Overlap queries of shapes cut by two half-spaces: a sector of an upright
// cylinder, and a box limited by two vertical lines.
#include <cmath>

#include "engine/physics/clip.h"
#include "engine/physics/overlap.h"
#include "engine/physics/roots.h"

static bool cut_finite(const CutCylinder& cut) { return all_finite(cut.cylinder, cut.planes[0], cut.planes[1]); }

static float plane_at(const PlaneEq& plane, const D3DVECTOR& p) { return plane_dot_coord(&plane, &p); }

bool cut_cylinder_meets_cylinder(const CutCylinder& cut, const Cylinder3& cylinder) {
    if (!cut_finite(cut) || !is_finite(cylinder)) return false;
    const D3DVECTOR &k = cut.cylinder.centre, &c = cylinder.centre;
    float R = cut.cylinder.radius, r = cylinder.radius;
    for (const PlaneEq& plane : cut.planes)
        if (plane_at(plane, c) + r < 0) return false;
    // A cut that leaves nothing of the cut cylinder itself.
    for (const PlaneEq& plane : cut.planes)
        if (plane_at(plane, k) < -R) return false;
    float dx = k.x - c.x, dy = k.y - c.y;
    if ((R + r) * (R + r) < dx * dx + dy * dy) return false;
    float half_k = cut.cylinder.height / 2, half_c = cylinder.height / 2;
    return k.z - half_k <= c.z + half_c && c.z - half_c <= k.z + half_k;
}

bool cut_cylinder_meets_sphere(const CutCylinder& cut, const Sphere3& sphere) {
    if (!cut_finite(cut) || !is_finite(sphere)) return false;
    const D3DVECTOR &k = cut.cylinder.centre, &s = sphere.centre;
    float bottom = k.z - cut.cylinder.height / 2, top = k.z + cut.cylinder.height / 2, r = sphere.radius;
    float slice;
    if (s.z >= bottom && s.z <= top)
        slice = r;
    else if (s.z >= bottom - r && s.z < bottom)
        slice = std::sqrt(r * r - (bottom - s.z) * (bottom - s.z));
    else if (s.z > top && s.z <= top + r)
        slice = std::sqrt(r * r - (s.z - top) * (s.z - top));
    else
        return false;
    for (const PlaneEq& plane : cut.planes)
        if (plane_at(plane, s) + slice < 0) return false;
    float dx = k.x - s.x, dy = k.y - s.y, reach = cut.cylinder.radius + slice;
    return reach * reach >= dx * dx + dy * dy;
}

namespace {

// The box's rectangle cut by at most two lines: a convex polygon that each
// cut grows by at most one corner.
struct CutPolygon {
    static constexpr int kMaxCorners = 8;
    Point2f corners[kMaxCorners];
    int count = 0;
};

// The line through p and q as A x + B y + C = 0, positive on the inside of
// a polygon walked like the box's rectangle.
void edge_line(float* A, float* B, float* C, const Point2f& p, const Point2f& q) {
    *A = q.y - p.y;
    *B = p.x - q.x;
    *C = (q.x - p.x) * p.y - (q.y - p.y) * p.x;
}

float line_at(const PlaneEq& line, float x, float y) { return line.a * x + line.b * y + line.d; }

// Keeps the part of the polygon where the line is >= 0; false when nothing
// is left.
bool cut_polygon(CutPolygon* poly, const PlaneEq& line) {
    bool outside[CutPolygon::kMaxCorners];
    int out_count = 0;
    for (int i = 0; i < poly->count; i++) {
        outside[i] = line_at(line, poly->corners[i].x, poly->corners[i].y) < 0;
        out_count += outside[i];
    }
    if (out_count == poly->count) return false;
    if (out_count == 0) return true;

    CutPolygon result;
    auto add_crossing = [&](const Point2f& p, const Point2f& q) {
        float A, B, C, x, y;
        edge_line(&A, &B, &C, p, q);
        if (result.count < CutPolygon::kMaxCorners && solve_lines_2d(&x, &y, line.a, line.b, line.d, A, B, C))
            result.corners[result.count++] = Point2f{x, y};
    };
    int n = poly->count;
    for (int i = 0; i < n; i++) {
        const Point2f& p = poly->corners[i];
        if (!outside[i]) {
            if (result.count < CutPolygon::kMaxCorners) result.corners[result.count++] = p;
            continue;
        }
        int prev = (i + n - 1) % n, next = (i + 1) % n;
        if (!outside[prev]) add_crossing(poly->corners[prev], p);
        if (!outside[next]) add_crossing(p, poly->corners[next]);
    }
    *poly = result;
    return true;
}

}  // namespace

bool cylinder_meets_cut_box(const Cylinder3& cylinder, const CutBox& cut) {
    if (!all_finite(cylinder, cut.planes[0], cut.planes[1], cut.box)) return false;
    const Box3& box = cut.box;
    const D3DVECTOR& c = cylinder.centre;
    float r = cylinder.radius;

    // The box's bounding cylinder settles the height and the far cases.
    Cylinder3 bound;
    box.center(&bound.centre);
    float hx = bound.centre.x - box.min.x, hy = bound.centre.y - box.min.y;
    bound.radius = std::sqrt(hx * hx + hy * hy);
    bound.height = box.max.z - box.min.z;
    if (!cylinder_meets_cylinder(cylinder, bound)) return false;

    float d[2];
    for (int i = 0; i < 2; i++) {
        d[i] = line_at(cut.planes[i], c.x, c.y);
        if (d[i] < -r) return false;
    }
    for (const PlaneEq& line : cut.planes)
        if (line_at(line, bound.centre.x, bound.centre.y) < -bound.radius) return false;

    CutPolygon poly;
    poly.corners[0] = Point2f{box.min.x, box.min.y};
    poly.corners[1] = Point2f{box.min.x, box.max.y};
    poly.corners[2] = Point2f{box.max.x, box.max.y};
    poly.corners[3] = Point2f{box.max.x, box.min.y};
    poly.count = 4;
    for (int i = 0; i < 2; i++)
        if (!(r < d[i]) && !cut_polygon(&poly, cut.planes[i])) return false;

    bool flagged[CutPolygon::kMaxCorners] = {};
    bool any_flagged = false;
    for (int i = 0; i < poly.count; i++) {
        float A, B, C;
        edge_line(&A, &B, &C, poly.corners[i], poly.corners[(i + 1) % poly.count]);
        float len = std::sqrt(A * A + B * B);
        // A cut through a corner can leave two corners on one spot.
        if (!(len > 0)) continue;
        float s = (A * c.x + B * c.y + C) / len;
        if (s < -r) return false;
        if (s < 0) flagged[i] = any_flagged = true;
    }
    if (any_flagged) {
        for (int i = 0; i < poly.count; i++) {
            int prev = (i + poly.count - 1) % poly.count;
            if (!flagged[i] || !flagged[prev]) continue;
            float dx = poly.corners[i].x - c.x, dy = poly.corners[i].y - c.y;
            if (dx * dx + dy * dy > r * r) return false;
        }
    }
    return true;
}
