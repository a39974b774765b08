/*
 * Decides whether segments and polygons reach into a rectangle or box by giving each point a code
 * of the bounds it lies beyond. No bits on any point means inside, a bit shared by all points
 * means a miss, and anything else is cut at a bound and judged again. Segments have one end moved
 * per step, while polygons are cut in x and then in y. The clipping functions refuse non-finite
 * input before coding it, because a NaN fails every comparison and would be coded as inside.
 */
#include "engine/physics/clip.h"

#include <cmath>
#include <vector>

// Each clipping step puts one end on a bound and clears that bound's bit, so
// a segment settles within a handful of steps; the cap only guards against
// rounding that keeps flipping a bit.
static constexpr int kMaxClipSteps = 16;

// Equal bounds pass, so a rectangle may be flat or a single point; only min above max is refused.
static bool finite_rect(float xmin, float xmax, float ymin, float ymax) {
    return std::isfinite(xmin) && std::isfinite(xmax) && std::isfinite(ymin) && std::isfinite(ymax) && xmin <= xmax &&
           ymin <= ymax;
}

// Bits of both axes combine: with bounds 0 to 10 on each axis, the point (12, -1) gives 4 | 2 = 6.
// Strict comparisons keep a point on a bound at 0.
i32 outcode_2d(float x, float y, float xmin, float xmax, float ymin, float ymax) {
    i32 code = 0;
    if (x < xmin) code |= OUT2_LEFT;
    if (x > xmax) code |= OUT2_RIGHT;
    if (y < ymin) code |= OUT2_BELOW;
    if (y > ymax) code |= OUT2_ABOVE;
    return code;
}

i32 outcode_3d(float x, float y, float z, float xmin, float xmax, float ymin, float ymax, float zmin, float zmax) {
    i32 code = 0;
    if (x < xmin) code |= OUT3_XMIN;
    if (x > xmax) code |= OUT3_XMAX;
    if (y < ymin) code |= OUT3_YMIN;
    if (y > ymax) code |= OUT3_YMAX;
    if (z < zmin) code |= OUT3_ZMIN;
    if (z > zmax) code |= OUT3_ZMAX;
    return code;
}

// For bounds 0 to 10, the segment (-5, 5) to (5, 5) starts with codes 8 and 0; the first end moves
// to (0, 5), its code becomes 0 and the next round answers true.
bool clip_segment_2d(float& x0, float& y0, float& x1, float& y1, float xmin, float xmax, float ymin, float ymax) {
    if (!finite_rect(xmin, xmax, ymin, ymax) || !std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) ||
        !std::isfinite(y1))
        return false;
    i32 c0 = outcode_2d(x0, y0, xmin, xmax, ymin, ymax);
    i32 c1 = outcode_2d(x1, y1, xmin, xmax, ymin, ymax);
    for (int step = 0; step < kMaxClipSteps; step++) {
        if ((c0 | c1) == 0) return true;
        // A shared bit puts both ends beyond the same bound. Passing this test also keeps the
        // divisions below from dividing by zero: the end being moved is beyond the chosen bound
        // and the other is not, so they differ on that axis.
        if (c0 & c1) return false;
        i32 code = c0 ? c0 : c1;
        float x, y;
        if (code & OUT2_ABOVE) {
            y = ymax;
            x = x0 + (x1 - x0) * (ymax - y0) / (y1 - y0);
        } else if (code & OUT2_BELOW) {
            y = ymin;
            x = x0 + (x1 - x0) * (ymin - y0) / (y1 - y0);
        } else if (code & OUT2_RIGHT) {
            x = xmax;
            y = y0 + (y1 - y0) * (xmax - x0) / (x1 - x0);
        } else {
            x = xmin;
            y = y0 + (y1 - y0) * (xmin - x0) / (x1 - x0);
        }
        // The comparison is unambiguous: the second end is picked only when c0 is 0, and code is
        // never 0 here.
        if (code == c0) {
            x0 = x;
            y0 = y;
            c0 = outcode_2d(x0, y0, xmin, xmax, ymin, ymax);
        } else {
            x1 = x;
            y1 = y;
            c1 = outcode_2d(x1, y1, xmin, xmax, ymin, ymax);
        }
    }
    // A segment still unsettled after the last step counts as a miss.
    return false;
}

namespace {

// The working lists of the polygon test: on the stack for the small polygons
// the box queries clip (a face has four corners), on the heap beyond that.
class PointList {
public:
    // The capacity is fixed here and push does not check it, so the caller must pass an upper
    // bound on the points to come. data_ may point into the object itself, which is why lists are
    // handed on by pointer.
    explicit PointList(i32 capacity) {
        if (capacity > kInline) {
            heap_.resize(static_cast<size_t>(capacity));
            data_ = heap_.data();
        }
    }
    void push(float x, float y) { data_[count_++] = Point2f{x, y}; }
    const Point2f& operator[](i32 i) const { return data_[i]; }
    i32 count() const { return count_; }
    const Point2f* data() const { return data_; }

private:
    static constexpr i32 kInline = 32;
    Point2f inline_[kInline];
    std::vector<Point2f> heap_;
    Point2f* data_ = inline_;
    i32 count_ = 0;
};

struct Rect {
    float xmin, xmax, ymin, ymax;
    i32 code(const Point2f& p) const { return outcode_2d(p.x, p.y, xmin, xmax, ymin, ymax); }
};

enum class Verdict { Out, In, Clip };

Verdict classify(const Point2f* points, i32 count, const Rect& r) {
    // all keeps the bits common to every point and any collects the bits of at least one. With no
    // points all stays non-zero, so an empty polygon is Out.
    i32 all = ~0, any = 0;
    for (i32 i = 0; i < count; i++) {
        i32 c = r.code(points[i]);
        all &= c;
        any |= c;
    }
    if (all) return Verdict::Out;
    if (any == 0) return Verdict::In;
    return Verdict::Clip;
}

// One Sutherland-Hodgman pass against the two bounds of one axis. low_bit and
// high_bit are the region bits beyond the low and high bound.
void clip_pass(const Point2f* in, i32 n, const Rect& r, bool along_x, PointList* out) {
    i32 low_bit = along_x ? OUT2_LEFT : OUT2_BELOW, high_bit = along_x ? OUT2_RIGHT : OUT2_ABOVE;
    float low = along_x ? r.xmin : r.ymin, high = along_x ? r.xmax : r.ymax;
    // Called only for edges whose ends lie on different sides of the bound, so the divisor is not
    // zero. The clipped coordinate is set to the bound itself, so rounding cannot leave the new
    // point outside on that axis.
    auto emit_at = [&](const Point2f& a, const Point2f& b, float bound) {
        if (along_x)
            out->push(bound, a.y + (b.y - a.y) * (bound - a.x) / (b.x - a.x));
        else
            out->push(a.x + (b.x - a.x) * (bound - a.y) / (b.y - a.y), bound);
    };
    // Each edge contributes its start, or the place where it comes into range, and then the place
    // where it leaves. Its end is left to the next edge. With x bounds 0 to 10, the edge (-5, 0)
    // to (15, 0) emits (0, 0) and (10, 0).
    for (i32 j = 0; j < n; j++) {
        const Point2f& a = in[j];
        const Point2f& b = in[(j + 1) % n];
        i32 ca = r.code(a), cb = r.code(b);
        if (ca & low_bit) {
            if (cb & low_bit) continue;
            emit_at(a, b, low);
        } else if (ca & high_bit) {
            if (cb & high_bit) continue;
            emit_at(a, b, high);
        } else {
            out->push(a.x, a.y);
        }
        if (cb & low_bit)
            emit_at(a, b, low);
        else if (cb & high_bit)
            emit_at(a, b, high);
    }
}

}  // namespace

bool polygon_meets_rect(const Point2f* points, i32 count, float xmin, float xmax, float ymin, float ymax) {
    if (count < 0 || !finite_rect(xmin, xmax, ymin, ymax)) return false;
    for (i32 i = 0; i < count; i++)
        if (!std::isfinite(points[i].x) || !std::isfinite(points[i].y)) return false;
    Rect r{xmin, xmax, ymin, ymax};
    Verdict v = classify(points, count, r);
    if (v != Verdict::Clip) return v == Verdict::In;

    // Every edge emits at most two points, so each pass may double the list.
    PointList after_x(2 * count);
    clip_pass(points, count, r, true, &after_x);
    // The x pass leaves only y bits, so a polygon whose remaining part is wholly above or below is
    // settled here without a second pass.
    v = classify(after_x.data(), after_x.count(), r);
    if (v != Verdict::Clip) return v == Verdict::In;

    PointList after_y(2 * after_x.count());
    clip_pass(after_x.data(), after_x.count(), r, false, &after_y);
    // The second pass emits only points within both ranges, so a single one proves the overlap.
    return after_y.count() > 0;
}

bool segment_meets_box(const D3DVECTOR& from, const D3DVECTOR& to, const Box3& box) {
    const float xmin = box.min.x, xmax = box.max.x, ymin = box.min.y, ymax = box.max.y;
    const float zmin = box.min.z, zmax = box.max.z;
    if (!finite_rect(xmin, xmax, ymin, ymax) || !std::isfinite(zmin) || !std::isfinite(zmax) || zmin > zmax)
        return false;
    // Arrays let the axis be picked by index, and the clipping works on these copies.
    float a[3] = {from.x, from.y, from.z}, b[3] = {to.x, to.y, to.z};
    for (int i = 0; i < 3; i++)
        if (!std::isfinite(a[i]) || !std::isfinite(b[i])) return false;
    auto code_of = [&](const float* p) { return outcode_3d(p[0], p[1], p[2], xmin, xmax, ymin, ymax, zmin, zmax); };
    // The bits in the order they are cleared, with their axis and bound.
    struct Bound {
        i32 bit;
        int axis;
        float value;
    };
    const Bound bounds[6] = {{OUT3_ZMAX, 2, zmax}, {OUT3_ZMIN, 2, zmin}, {OUT3_YMIN, 1, ymin},
                             {OUT3_YMAX, 1, ymax}, {OUT3_XMIN, 0, xmin}, {OUT3_XMAX, 0, xmax}};
    i32 c0 = code_of(a), c1 = code_of(b);
    for (int step = 0; step < kMaxClipSteps; step++) {
        if ((c0 | c1) == 0) return true;
        if (c0 & c1) return false;
        i32 code = c0 ? c0 : c1;
        // code is not 0 and the table holds all six bits, so the search ends inside it.
        const Bound* bound = bounds;
        while (!(code & bound->bit)) bound++;
        // With z bounds 0 to 4, a segment from z = -2 to 6 has its start moved first, at t = 2 / 8
        // = 0.25. The next round measures from that new start: t = 4 / 6 for the other end.
        float t = (bound->value - a[bound->axis]) / (b[bound->axis] - a[bound->axis]);
        float p[3];
        for (int i = 0; i < 3; i++) p[i] = i == bound->axis ? bound->value : a[i] + (b[i] - a[i]) * t;
        if (code == c0) {
            for (int i = 0; i < 3; i++) a[i] = p[i];
            c0 = code_of(a);
        } else {
            for (int i = 0; i < 3; i++) b[i] = p[i];
            c1 = code_of(b);
        }
    }
    return false;
}
