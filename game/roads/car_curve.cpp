/*
 * Keeps a sliding window of four points with tangents and evaluates the cubic between the middle
 * two. set_point fills the window and refreshes tangents, hermite_segment reads it, and shift
 * frees the last place for the next point.
 */
#include "game/roads/car_curve.h"

#include <cstring>

void CarCurve::reset() { std::memset(this, 0, sizeof *this); }

void CarCurve::set_point(i32 k, const D3DVECTOR& p) {
    if (k < 0 || k >= kPoints) return;
    points[k] = p;
    set[k] = 1;
    update_tangent(k);
    // Point k is the next neighbour of k - 1. A point already set at k + 1 is not refreshed, so
    // points go in by rising index.
    if (k > 0) update_tangent(k - 1);
}

D3DVECTOR spline_tangent(const D3DVECTOR& prev, const D3DVECTOR& p, const D3DVECTOR& next, float bias) {
    const float a = (1.0f + bias) * 0.5f, b = (1.0f - bias) * 0.5f;
    return D3DVECTOR{a * (p.x - prev.x) + b * (next.x - p.x), a * (p.y - prev.y) + b * (next.y - p.y),
                     a * (p.z - prev.z) + b * (next.z - p.z)};
}

void CarCurve::update_tangent(i32 k) {
    if (k < 0 || k >= kPoints) return;
    // For x values 0, 10 and 20 the middle tangent is 10; without the last point it is 5.
    const i32 prev = k - 1 >= 0 && set[k - 1] ? k - 1 : k;
    const i32 next = k + 1 < kPoints && set[k + 1] ? k + 1 : k;
    tangents[k] = spline_tangent(points[prev], points[k], points[next], 0.0f);
}

bool CarCurve::hermite_segment(float t, D3DVECTOR* position, D3DVECTOR* tangent) const {
    if (!set[1] || !set[2]) return false;
    if (t <= 0) {
        *position = points[1];
        *tangent = tangents[1];
        return true;
    }
    if (t >= 1) {
        *position = points[2];
        *tangent = tangents[2];
        return true;
    }
    const float t2 = t * t, t3 = t2 * t;
    const float h1 = 2 * t3 - 3 * t2 + 1, h2 = t3 - 2 * t2 + t, h3 = t3 - t2, h4 = -2 * t3 + 3 * t2;
    // These are the derivatives by t, numbered differently: d1 to d4 belong to h1, h4, h2 and h3.
    const float d1 = 6 * t2 - 6 * t, d2 = -6 * t2 + 6 * t, d3 = 3 * t2 - 4 * t + 1, d4 = 3 * t2 - 2 * t;
    const D3DVECTOR &p1 = points[1], &p2 = points[2], &m1 = tangents[1], &m2 = tangents[2];
    *position = D3DVECTOR{h1 * p1.x + h2 * m1.x + h3 * m2.x + h4 * p2.x, h1 * p1.y + h2 * m1.y + h3 * m2.y + h4 * p2.y,
                          h1 * p1.z + h2 * m1.z + h3 * m2.z + h4 * p2.z};
    *tangent = D3DVECTOR{d1 * p1.x + d2 * p2.x + d3 * m1.x + d4 * m2.x, d1 * p1.y + d2 * p2.y + d3 * m1.y + d4 * m2.y,
                         d1 * p1.z + d2 * p2.z + d3 * m1.z + d4 * m2.z};
    return true;
}

void CarCurve::shift() {
    for (i32 i = 1; i < kPoints; ++i) {
        points[i - 1] = points[i];
        // Tangents move unchanged, so the new first one still reflects the point that dropped out.
        tangents[i - 1] = tangents[i];
        set[i - 1] = set[i];
    }
    points[kPoints - 1] = D3DVECTOR{0, 0, 0};
    tangents[kPoints - 1] = D3DVECTOR{0, 0, 0};
    set[kPoints - 1] = 0;
}
