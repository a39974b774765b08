/*
 * Answers plane questions for segments and points without storing anything: crossings come back as
 * fractions over a shared denominator, so that callers can test ranges before they divide. The
 * integer routines compute in 64 bits and cut each sum or product back to 32 through wrap(), while
 * the float crossing follows the same formulas directly. Results go through out pointers, and the
 * point routines also return theirs so that calls can be nested.
 */
#include "engine/nav/planar.h"

namespace {

// The 32-bit products of the mesh's integer geometry, wrapped the way the
// 32-bit program wraps them instead of overflowing.
i32 wrap(i64 v) { return i32(u32(u64(v))); }

}  // namespace

// Solves for the crossing with cross products. P from (0,0) to (4,4) and Q from (0,4) to (4,0)
// give d 32, tt 16 and uu 16, so both cross halfway, at (2,2). The output is written for parallel
// lines too.
bool segments_cross(Segment2 p, Segment2 q, LineCrossing<i32>* out) {
    const i32 x1 = p.x1, y1 = p.y1, x2 = p.x2, y2 = p.y2;
    const i32 x3 = q.x1, y3 = q.y1, x4 = q.x2, y4 = q.y2;
    i32 pdx = wrap(i64(x2) - x1), pdy = wrap(i64(y2) - y1);
    i32 qdx = wrap(i64(x4) - x3), qdy = wrap(i64(y4) - y3);
    i32 ox = wrap(i64(x3) - x1), oy = wrap(i64(y3) - y1);
    i32 d = wrap(wrap(i64(pdy) * qdx) - i64(wrap(i64(pdx) * qdy)));
    i32 tt = wrap(wrap(i64(oy) * qdx) - i64(wrap(i64(ox) * qdy)));
    i32 uu = wrap(wrap(i64(pdx) * oy) - i64(wrap(i64(pdy) * ox)));
    if (d < 0) {
        d = wrap(-i64(d));
        tt = wrap(-i64(tt));
        uu = wrap(-i64(uu));
    }
    *out = {d, tt, uu};
    return d != 0;
}

bool segments_cross_f(D3DVECTOR p1, D3DVECTOR p2, D3DVECTOR q1, D3DVECTOR q2, float* den, float* t, float* u) {
    float pdx = p2.x - p1.x, pdy = p2.y - p1.y;
    float qdx = q2.x - q1.x, qdy = q2.y - q1.y;
    float d = pdy * qdx - pdx * qdy;
    float tt = (q1.y - p1.y) * qdx - (q1.x - p1.x) * qdy;
    float uu = pdx * (q1.y - p1.y) - pdy * (q1.x - p1.x);
    if (d < 0) {
        d = -d;
        tt = -tt;
        uu = -uu;
    }
    *den = d;
    *t = tt;
    *u = uu;
    return d != 0;
}

float segment_distance_sq(float x1, float y1, float x2, float y2, float px, float py) {
    float bx = x2 - x1, by = y2 - y1;
    float ax = px - x1, ay = py - y1;
    float m = ax * bx + ay * by;
    float l = bx * bx + by * by;
    // m / l is how far along the segment the point projects. Inside it, the cross product gives
    // the distance: for (0,0) to (4,0) and point (1,3), c is -12 and 144 / 16 is 9. A segment of
    // length zero fails l > 0 and falls to the end points.
    if (m >= 0 && m <= l && l > 0) {
        float c = ax * by - ay * bx;
        return c * c / l;
    }
    float da = ax * ax + ay * ay;
    float ex = px - x2, ey = py - y2;
    float db = ex * ex + ey * ey;
    return da < db ? da : db;
}

Point2* point2_add(Point2* out, const Point2* a, const Point2* b) {
    // Each coordinate reads just its own inputs, so out may be the same point as a or b.
    out->x = wrap(i64(a->x) + b->x);
    out->y = wrap(i64(a->y) + b->y);
    return out;
}

Point2* point2_sub(Point2* out, const Point2* a, const Point2* b) {
    out->x = wrap(i64(a->x) - b->x);
    out->y = wrap(i64(a->y) - b->y);
    return out;
}

Point2* point2_scale(Point2* out, const Point2* a, float s) {
    out->x = i32(float(a->x) * s);
    out->y = i32(float(a->y) * s);
    return out;
}

Point2* point2_scale_by(Point2* out, float s, const Point2* a) { return point2_scale(out, a, s); }
