/*
 * Answers crossing, distance and side questions about 2D segments without keeping any state. The
 * integer routines widen coordinates to 64 bits before subtracting, so differences of 32-bit
 * values cannot overflow. segment_crosses_triangle builds on the others: it takes crossing
 * positions from segment_intersection as fractions and orders them with compare_fractions, so no
 * rounded division decides the result.
 */
#include "engine/nav/mesh_geometry.h"

#include <cmath>
#include <cstring>

#include "engine/base/misc.h"

i32 compare_fractions(i64 a, i64 b, i64 c, i64 d) {
    // The products of 32-bit fractions fit in 128 bits; compare them there.
    __int128 l = __int128(a) * d, r = __int128(c) * b;
    return l < r ? -1 : l > r ? 1 : 0;
}

i64 segment_intersection(Segment2 p, Segment2 q, LineCrossing<i64>* out) {
    const i32 a = p.x1, b = p.y1, c = p.x2, d = p.y2, e = q.x1, f = q.y1, g = q.x2, h = q.y2;
    i64 dn = (i64(d) - b) * (i64(g) - e) - (i64(c) - a) * (i64(h) - f);
    i64 u1 = (i64(f) - b) * (i64(g) - e) - (i64(e) - a) * (i64(h) - f);
    i64 u2 = (i64(c) - a) * (i64(f) - b) - (i64(d) - b) * (i64(e) - a);
    // u1/dn is the position along P and u2/dn along Q, so flipping all three signs keeps both
    // ratios while giving compare_fractions the positive denominator it needs. P (0,0)-(4,0) and Q
    // (1,-1)-(1,1) give -8, -2, -4, then 8, 2, 4: a quarter along P, halfway along Q.
    if (dn < 0) {
        dn = -dn;
        u1 = -u1;
        u2 = -u2;
    }
    *out = {dn, u1, u2};
    return dn;
}

bool shrink_segment(float* ax, float* ay, float* bx, float* by, float amount) {
    float dx = *bx - *ax, dy = *by - *ay;
    float len_sq = dx * dx + dy * dy;
    // Comparing squares also turns away a zero-length segment, even for an amount of 0, so the
    // division below never meets a zero length.
    if (4 * amount * amount >= len_sq) return false;
    float k = amount / std::sqrt(len_sq);
    *ax += dx * k;
    *ay += dy * k;
    *bx -= dx * k;
    *by -= dy * k;
    return true;
}

float segment_intersection_f(Segment2f p, Segment2f q, LineCrossing<float>* out) {
    const float a = p.x1, b = p.y1, c = p.x2, d = p.y2, e = q.x1, f = q.y1, g = q.x2, h = q.y2;
    float dn = (d - b) * (g - e) - (c - a) * (h - f);
    float u1 = (f - b) * (g - e) - (e - a) * (h - f);
    float u2 = (c - a) * (f - b) - (d - b) * (e - a);
    if (dn < 0) {
        dn = -dn;
        u1 = -u1;
        u2 = -u2;
    }
    *out = {dn, u1, u2};
    return dn;
}

i64 point_segment_distance_sq(i32 px, i32 py, i32 ax, i32 ay, i32 bx, i32 by) {
    const i64 dx = i64(bx) - ax, dy = i64(by) - ay;
    const i64 qx = i64(px) - ax, qy = i64(py) - ay;
    const i64 l = dx * dx + dy * dy;
    const i64 g = qx * dx + qy * dy;
    // g/l is the projection's position along the segment. Strictly inside, the squared cross
    // product over l is the squared distance, rounded down: (1,1) against (0,0)-(2,1) gives 1/5,
    // so 0. A zero-length segment has g = l = 0 and takes the end-point branch, avoiding the
    // division.
    if (g > 0 && g < l) {
        __int128 c = __int128(qx) * dy - __int128(qy) * dx;
        return i64(c * c / l);
    }
    if (g >= l) {
        const i64 ex = i64(px) - bx, ey = i64(py) - by;
        return ex * ex + ey * ey;
    }
    return qx * qx + qy * qy;
}

bool segment_crosses_triangle(Segment2 segment, Point2 corner1, Point2 corner2, Point2 corner3) {
    const i32 ax = segment.x1, ay = segment.y1, bx = segment.x2, by = segment.y2;
    const i32 x1 = corner1.x, y1 = corner1.y, x2 = corner2.x, y2 = corner2.y, x3 = corner3.x, y3 = corner3.y;
    const i32 lo_x = ax < bx ? ax : bx, hi_x = ax < bx ? bx : ax;
    const i32 lo_y = ay < by ? ay : by, hi_y = ay < by ? by : ay;
    if ((x1 < lo_x && x2 < lo_x && x3 < lo_x) || (x1 > hi_x && x2 > hi_x && x3 > hi_x) ||
        (y1 < lo_y && y2 < lo_y && y3 < lo_y) || (y1 > hi_y && y2 > hi_y && y3 > hi_y))
        return false;
    // The part of the segment still inside starts as 0/1 to 1/1, and each side can only narrow it.
    i64 enter_n = 0, enter_d = 1, leave_n = 1, leave_d = 1;
    const i32 vx[3] = {x1, x2, x3}, vy[3] = {y1, y2, y3};
    for (i32 k = 0; k < 3; k++) {
        const i32 sx = vx[k], sy = vy[k], ex = vx[(k + 1) % 3], ey = vy[(k + 1) % 3];
        const i64 edx = i64(ex) - sx, edy = i64(ey) - sy;
        // u and w are positive when the segment's start and end lie on the inner side, so the
        // corners must run in the order that makes the inside positive, as (0,0), (4,0), (0,4) do.
        // For that triangle, (-1,1)-(5,1) enters at 4/24 and leaves at 16/24, so it crosses.
        const i64 u = edx * (i64(ay) - ey) - edy * (i64(ax) - ex);
        const i64 w = edx * (i64(by) - ey) - edy * (i64(bx) - ex);
        if (u <= 0 && w <= 0) return false;
        LineCrossing<i64> x;
        if (u < 0 && w > 0) {
            if (segment_intersection(segment, {sx, sy, ex, ey}, &x) != 0 &&
                compare_fractions(x.t, x.den, enter_n, enter_d) > 0) {
                enter_n = x.t;
                enter_d = x.den;
            }
        } else if (w < 0 && u > 0) {
            if (segment_intersection(segment, {sx, sy, ex, ey}, &x) != 0 &&
                compare_fractions(x.t, x.den, leave_n, leave_d) < 0) {
                leave_n = x.t;
                leave_d = x.den;
            }
        }
    }
    return compare_fractions(enter_n, enter_d, leave_n, leave_d) < 0;
}

bool point_near_line(i32 ax, i32 ay, i32 bx, i32 by, i32 px, i32 py, i32 radius) {
    const i64 dx = i64(bx) - ax, dy = i64(by) - ay;
    const i64 l = dx * dx + dy * dy;
    const i64 h = (i64(px) - ax) * dx + (i64(py) - ay) * dy;
    const i64 r2 = i64(radius) * radius;
    if (l > 0) {
        // A point beyond either end fails here even if that end is within the radius.
        if (h < 0 || h > l) return false;
        const i64 fx = ax + i64(double(dx) * (double(h) / double(l)));
        const i64 fy = ay + i64(double(dy) * (double(h) / double(l)));
        const i64 ex = px - fx, ey = py - fy;
        return r2 >= ex * ex + ey * ey;
    }
    const i64 ex = i64(px) - bx, ey = i64(py) - by;
    return r2 >= ex * ex + ey * ey;
}

// Only the first 4 bytes of the entry are compared, so a record must begin with its key.
// Subtracting the keys instead could overflow.
i32 compare_int_key(const void* entry, const void* key) {
    i32 a, b;
    std::memcpy(&a, entry, 4);
    std::memcpy(&b, key, 4);
    return (a > b) - (a < b);
}
