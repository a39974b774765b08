// Way-point lists: building, moving, packing and the funnel smoothing that
// pulls each way point along its portal so that the way runs straight where
// it can and rounds corners at the mover's radius.
#include "engine/nav/way_points.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

#include "engine/base/misc.h"
#include "engine/nav/mesh_geometry.h"

namespace {

constexpr float kBandScale = 2.5f;
constexpr i32 kLookAhead = 8;
// Way points closer than this on x and y to their predecessor are dropped.
constexpr float kMergeDistance = 0.5f;

// Positive when b lies counter-clockwise of a, with x to the right and y up: (1,0) and (0,1) give
// 1. The funnel tests in smooth() rest on this sign.
float cross(float ax, float ay, float bx, float by) { return ax * by - ay * bx; }

}  // namespace

void set_way_point(WayPoint& w, i32 x, i32 y, i32 z) {
    w.point[0] = float(x);
    w.point[1] = float(y);
    w.point[2] = float(z);
    // Both portal ends fall on the point itself, a portal of no width.
    for (i32* p : {w.portal_a, w.portal_b}) {
        p[0] = x;
        p[1] = y;
        p[2] = z;
    }
}

// The point keeps its fractions, while the integer portal ends lose theirs: 2.7 becomes 2 there.
void set_way_point_f(WayPoint& w, float x, float y, float z) {
    w.point[0] = x;
    w.point[1] = y;
    w.point[2] = z;
    for (i32* p : {w.portal_a, w.portal_b}) {
        p[0] = i32(x);
        p[1] = i32(y);
        p[2] = i32(z);
    }
}

void WayPointList::init() {
    entries.init(i32(sizeof(WayPoint)), kGrowStep, 0);
    std::memset(&origin, 0, sizeof origin);
}

void WayPointList::copy(const WayPointList& other) {
    entries.release();
    init();
    assign(other);
}

void WayPointList::assign(const WayPointList& other) {
    // other must be a different list, since clearing would empty the source before it is copied.
    entries.clear(false);
    origin = other.origin;
    for (i32 i = 1; i <= other.entries.count; i++) entries.append(other.entries.get(i));
}

void WayPointList::reset(i32 sx, i32 sy, i32 sz, i32 gx, i32 gy, i32 gz) {
    entries.clear(true);
    set_way_point(origin, sx, sy, sz);
    WayPoint goal;
    set_way_point(goal, gx, gy, gz);
    // The goal takes slot 1 and portals are appended behind it, so the array runs from the goal
    // back to the start. get() turns that order round.
    entries.append(&goal);
}

void WayPointList::reset_f(float sx, float sy, float sz, float gx, float gy, float gz) {
    entries.clear(true);
    set_way_point_f(origin, sx, sy, sz);
    WayPoint goal;
    set_way_point_f(goal, gx, gy, gz);
    entries.append(&goal);
}

void WayPointList::set_destination(i32 x, i32 y, i32 z) {
    if (entries.count == 0) return;
    set_way_point(*static_cast<WayPoint*>(entries.get(1)), x, y, z);
}

void WayPointList::add_portal(i32 ax, i32 ay, i32 az, i32 bx, i32 by, i32 bz) {
    WayPoint w;
    w.portal_a[0] = ax;
    w.portal_a[1] = ay;
    w.portal_a[2] = az;
    w.portal_b[0] = bx;
    w.portal_b[1] = by;
    w.portal_b[2] = bz;
    // The sum is made in 64 bits so that large coordinates cannot overflow, and halved as a float:
    // 3 and 4 give 3.5.
    w.point[0] = float(i64(ax) + bx) / 2;
    w.point[1] = float(i64(ay) + by) / 2;
    w.point[2] = float(i64(az) + bz) / 2;
    entries.append(&w);
}

void WayPointList::append(const WayPoint& w) { entries.append(&w); }

// Slot 1 is the walk's end, so w becomes the new destination and the old one turns into the way
// point before it.
void WayPointList::push_destination(const WayPoint& w) { entries.insert_at(1, &w); }

// Numbers the points in walking order: 0 is the origin and count the destination. With three
// entries, 1 reads slot 3 and 3 reads slot 1. Beyond the ends it returns null.
WayPoint* WayPointList::get(i32 i) {
    if (i == 0) return &origin;
    if (i < 1 || i > entries.count) return nullptr;
    return static_cast<WayPoint*>(entries.get(entries.count - i + 1));
}

// Moves the origin and the points but leaves the portals where they were. smooth() combines both,
// so it needs them in the same coordinates.
void WayPointList::translate(float dx, float dy, float dz) {
    for (i32 i = 0; i <= entries.count; i++) {
        WayPoint* w = get(i);
        w->point[0] += dx;
        w->point[1] += dy;
        w->point[2] += dz;
    }
}

void WayPointList::scale(float s, float sz) {
    for (i32 i = 0; i <= entries.count; i++) {
        WayPoint* w = get(i);
        w->point[0] *= s;
        w->point[1] *= s;
        w->point[2] *= sz;
    }
}

// With a null record it just reports the size, so a caller can allocate first. The header holds
// the entry count and the entry size as 16-bit values; the origin follows, then the entries in
// array order, destination first.
i32 WayPointList::write_packed(void* record) const {
    const i32 size = kPackedHeader + i32(sizeof(WayPoint)) * (entries.count + 1);
    if (!record) return size;
    u8* out = static_cast<u8*>(record);
    i16 n = i16(entries.count), s = i16(sizeof(WayPoint));
    std::memcpy(out, &n, 2);
    std::memcpy(out + 2, &s, 2);
    std::memcpy(out + kPackedHeader, &origin, sizeof(WayPoint));
    for (i32 i = 1; i <= entries.count; i++)
        std::memcpy(out + kPackedHeader + i32(sizeof(WayPoint)) * i, entries.get(i), sizeof(WayPoint));
    return size;
}

i32 WayPointList::read_packed(const void* record, i32 size) {
    const u8* in = static_cast<const u8*>(record);
    i16 n = 0, s = 0;
    // Each entry is read at the stored pitch; a pitch shorter than a way
    // point, or a record shorter than what its header promises, is refused.
    if (size >= kPackedHeader) {
        std::memcpy(&n, in, 2);
        std::memcpy(&s, in + 2, 2);
    }
    if (size < kPackedHeader || n < 0 || s < i32(sizeof(WayPoint)) || kPackedHeader + i64(s) * (n + 1) > size) {
        entries.clear(false);
        return 0;
    }
    // Copies by bytes, so the record needs no alignment, and steps by the stored pitch, so extra
    // bytes at the end of a longer entry are skipped.
    auto record_at = [&](i32 k) {
        WayPoint w;
        std::memcpy(&w, in + kPackedHeader + i64(s) * k, sizeof w);
        return w;
    };
    WayPoint o = record_at(0);
    if (n == 0) {
        reset(i32(o.point[0]), i32(o.point[1]), i32(o.point[2]), i32(o.point[0]), i32(o.point[1]), i32(o.point[2]));
        // reset() has added a goal at the origin, which is taken out again because the record
        // holds no entries.
        entries.clear(false);
        return kPackedHeader + s;
    }
    WayPoint d = record_at(1);
    reset(i32(o.point[0]), i32(o.point[1]), i32(o.point[2]), i32(d.point[0]), i32(d.point[1]), i32(d.point[2]));
    for (i32 k = 2; k <= n; k++) {
        WayPoint w = record_at(k);
        add_portal(w.portal_a[0], w.portal_a[1], w.portal_a[2], w.portal_b[0], w.portal_b[1], w.portal_b[2]);
        // Replaces the midpoint that add_portal() worked out with the stored way point, so a
        // smoothed position survives with its fractions. The origin and the destination pass
        // through integers above and lose theirs.
        entries.update(&w, entries.count);
    }
    return kPackedHeader + s * (n + 1);
}

// Moves the points between origin and destination in walking order, so each one starts from its
// predecessor's new position. Relative to that position, a and b bound the funnel of directions
// still open through portal i, and up to eight later portals narrow it. t picks the target between
// them: 0 at a, 1 at b, 0.5 in the middle when no corner forces a side.
void WayPointList::smooth(float radius, float offset, float band, float) {
    const float e = kBandScale * offset, d = kBandScale * band;
    const i32 n = count();
    for (i32 i = 1; i < n; i++) {
        const WayPoint* prev = get(i - 1);
        WayPoint* w = get(i);
        const float px = prev->point[0], py = prev->point[1];
        const float l0x = float(w->portal_a[0]) - px, l0y = float(w->portal_a[1]) - py;
        const float r0x = float(w->portal_b[0]) - px, r0y = float(w->portal_b[1]) - py;
        float ax = l0x, ay = l0y, bx = r0x, by = r0y;
        // When the portal cannot be shrunk by the radius, the way point stays where it is.
        if (!shrink_segment(&ax, &ay, &bx, &by, radius)) continue;
        float t = 0.5f;
        for (i32 j = i + 1; j <= i + kLookAhead && j <= n; j++) {
            const WayPoint* next = get(j);
            float cx = float(next->portal_a[0]) - px, cy = float(next->portal_a[1]) - py;
            float dx = float(next->portal_b[0]) - px, dy = float(next->portal_b[1]) - py;
            if (!shrink_segment(&cx, &cy, &dx, &dy, radius)) {
                // A later portal that cannot be shrunk is treated as its midpoint, so the way
                // still aims through it.
                cx = dx = (cx + dx) / 2;
                cy = dy = (cy + dy) / 2;
            }
            // The whole next portal lies past side a, so the way has to bend round that corner and
            // the search stops. The test after it does the same for side b.
            if (cross(dx, dy, ax, ay) < 0) {
                t = 0;
                break;
            }
            if (cross(cx, cy, bx, by) > 0) {
                t = 1;
                break;
            }
            LineCrossing<float> x;
            // If the next portal's end lies inside the funnel, it becomes the new side; otherwise
            // the side is carried on to where it meets that portal. Narrowing stops when less than
            // half of d would remain, except at the destination.
            if (cross(cx, cy, ax, ay) > 0) {
                if (j != n && d != 0 && d / 2 > std::hypot(cx - bx, cy - by)) break;
                ax = cx;
                ay = cy;
            } else if (segment_intersection_f({0, 0, ax, ay}, {cx, cy, dx, dy}, &x) != 0) {
                ax = cx + (dx - cx) * x.u / x.den;
                ay = cy + (dy - cy) * x.u / x.den;
            }
            if (cross(dx, dy, bx, by) < 0) {
                if (j != n && d != 0 && d / 2 > std::hypot(ax - dx, ay - dy)) break;
                bx = dx;
                by = dy;
            } else if (segment_intersection_f({0, 0, bx, by}, {cx, cy, dx, dy}, &x) != 0) {
                bx = cx + (dx - cx) * x.u / x.den;
                by = cy + (dy - cy) * x.u / x.den;
            }
        }
        const float width = std::hypot(ax - bx, ay - by);
        // Places the target within a lane of width d and shifts it by e. With d 10, width 40 and e
        // 0, a corner at a gives t 10 * 0.5 / 40, or 0.125, five units off the corner; at b it is
        // 0.875. A positive e shifts towards a.
        if (d != 0 && width != 0) {
            if (d > width)
                t = float(misc.clamp_float(-e / d + 0.5, 0, 1));
            else if (t == 0)
                t = d * float(misc.clamp_float(-e / d + 0.5, 0, 1)) / width;
            else if (t == 0.5f)
                t = 0.5f + d * float(misc.clamp_float(-e / d, -0.5, 0.5)) / width;
            else if (t == 1)
                t = 1 - d * (1 - float(misc.clamp_float(-e / d + 0.5, 0, 1))) / width;
        }
        const float tx = ax + (bx - ax) * t, ty = ay + (by - ay) * t;
        LineCrossing<float> x;
        // The target may lie on a later portal, so the line to it is crossed with this way point's
        // own, unshrunk portal. The resulting fraction also sets z, which keeps the point at the
        // portal's height.
        segment_intersection_f({0, 0, tx, ty}, {l0x, l0y, r0x, r0y}, &x);
        if (x.den != 0 && x.u < x.den) {
            for (i32 k = 0; k < 3; k++)
                w->point[k] = float(w->portal_a[k]) + (float(w->portal_b[k]) - float(w->portal_a[k])) * x.u / x.den;
        }
    }
    // Runs backwards so that a removal does not renumber the points still to be checked. The
    // origin and the destination are not candidates.
    for (i32 i = n - 1; i >= 1; i--) {
        const WayPoint* w = get(i);
        auto near = [&](const WayPoint* o) {
            return std::fabs(w->point[0] - o->point[0]) < kMergeDistance &&
                   std::fabs(w->point[1] - o->point[1]) < kMergeDistance;
        };
        // The last point before the destination is also compared with the destination. That
        // happens in the first round, before any removal, so n still names it.
        if (near(get(i - 1)) || (i == n - 1 && near(get(n)))) remove(i);
    }
}
