/*
 * Holds terrain heights at the corners of width x height cells, generates them by midpoint
 * displacement, and reads heights and slopes between them. In generation 0 means a point not yet
 * set and non-zero points inside are kept, so a fresh terrain starts from a grid created with 0.
 * Both generating calls seed the random numbers, then walk the grid depth first or breadth first,
 * using level and scale to shrink the displacement. The interpolators find their cell through
 * cell_of, while offset and smooth_range change points in place.
 */
#include "engine/base/height_grid.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/base/error.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"

namespace {

constexpr float near = 0.001f;

// Finite difference at position i of the values h(0..n): central inside,
// second-order one-sided at the ends. A line of one cell has only the plain
// difference, and a single point no slope: the wider stencils would read
// beyond the line.
template <typename H>
float difference(H h, i32 i, i32 n) {
    if (n <= 0) return 0.0f;
    if (n == 1) return h(1) - h(0);
    // Exact for parabolas: heights 0, 1, 4 give (4 - 4 - 0) / 2 = 0 here and (0 - 4 + 12) / 2 = 4
    // at the far end.
    if (i == 0) return (4 * h(1) - h(2) - 3 * h(0)) / 2;
    if (i == n) return (h(n - 2) - 4 * h(n - 1) + 3 * h(n)) / 2;
    return (h(i + 1) - h(i - 1)) / 2;
}

i32 clamp_height(i32 v) { return v < 1 ? 1 : v > 255 ? 255 : v; }

// Cubic Hermite basis on [0, 1]: values 0 and 1 (v0, v1), unit slopes at 0
// and 1 (s0, s1), and their derivatives.
struct Hermite {
    float v0, v1, s0, s1;
    float dv0, dv1, ds0, ds1;
    explicit Hermite(float t) {
        float t2 = t * t, t3 = t2 * t;
        v0 = 2 * t3 - 3 * t2 + 1;
        v1 = -2 * t3 + 3 * t2;
        s0 = t3 - 2 * t2 + t;
        s1 = t3 - t2;
        dv0 = 6 * t2 - 6 * t;
        dv1 = -6 * t2 + 6 * t;
        ds0 = 3 * t2 - 4 * t + 1;
        ds1 = 3 * t2 - 2 * t;
    }
};

}  // namespace

void Plasma::init() {
    width = 0;
    height = 0;
    points = nullptr;
    roughness = 0;
    scale = 0;
    level = 0;
}

void Plasma::free() {
    if (points) MEM_DEL(points);
    points = nullptr;
    width = 0;
    height = 0;
}

void Plasma::init_copy(const Plasma& other) {
    // assign frees the old points, so the pointer must be null before it runs.
    init();
    assign(other);
}

void Plasma::assign(const Plasma& other) {
    if (&other == this) return;
    free();
    width = other.width;
    height = other.height;
    roughness = other.roughness;
    scale = other.scale;
    level = other.level;
    if (other.points) {
        i32 bytes = (width + 1) * (height + 1) * 2;
        points = static_cast<i16*>(MEM_ALLOC(bytes));
        memcpy(points, other.points, size_t(bytes));
    }
}

void Plasma::create(i32 new_width, i32 new_height, i16 value) {
    free();
    // The product is taken in 64 bits: 32767 x 32767 cells need 2147483648 bytes, one more than an
    // i32 holds.
    if (new_width < 0 || new_height < 0 || new_width > 32767 || new_height > 32767 ||
        i64(new_width + 1) * (new_height + 1) * 2 > 0x7FFFFFF0)
        error.fatal("Plasma : bad grid size %d x %d.", new_width, new_height);
    width = i16(new_width);
    height = i16(new_height);
    i32 count = (width + 1) * (height + 1);
    points = static_cast<i16*>(MEM_ALLOC(count * 2));
    misc.fill_words(points, u16(value), count);
}

float Plasma::slope_x(i32 x, i32 y) const {
    return difference([&](i32 k) { return float(get(k, y)); }, x, width);
}

float Plasma::slope_y(i32 x, i32 y) const {
    return difference([&](i32 k) { return float(get(x, k)); }, y, height);
}

float Plasma::slope_xy(i32 x, i32 y) const {
    return difference([&](i32 k) { return slope_x(x, k); }, y, height);
}

// The cell holding (x, y), clamped to the grid, and the position within it.
void Plasma::cell_of(float x, float y, i32& cx, i32& cy, float& a, float& b) const {
    // The negated test sends NaN to cell 0 instead of letting it reach the cast. The cell is
    // clamped but a and b are not: with width 4, x = 4 gives cell 3 and a = 1, and x = 5.5 gives a
    // = 2.5, which extends that cell's surface.
    cx = !(x >= 0) ? 0 : x >= width - 1 ? width - 1 : i32(x);
    cy = !(y >= 0) ? 0 : y >= height - 1 ? height - 1 : i32(y);
    a = x - float(cx);
    b = y - float(cy);
}

float Plasma::height_at(float x, float y, i32 mode) const {
    if (!has_cells() || (mode != 0 && mode != 1)) return 0.0f;
    i32 cx, cy;
    float a, b;
    cell_of(x, y, cx, cy, a, b);
    float h00 = get(cx, cy), h10 = get(cx + 1, cy), h01 = get(cx, cy + 1), h11 = get(cx + 1, cy + 1);
    if (mode == 0) {
        // Mode 0 cuts the cell from h10 to h01. With h00 = 10, h10 = 20, h01 = 30, a = 0.25 and b
        // = 0.5 the result is 10 + 2.5 + 10 = 22.5.
        if (a + b <= 1) return h00 + (h10 - h00) * a + (h01 - h00) * b;
        return h11 + (h10 - h11) * (1 - b) + (h01 - h11) * (1 - a);
    }
    // Mode 1 cuts from h00 to h11; on the cut, where a = b, both formulas give the same height.
    if (b <= a) return h10 + (h00 - h10) * (1 - a) + (h11 - h10) * b;
    return h01 + (h00 - h01) * (1 - b) + (h11 - h01) * a;
}

float Plasma::height_smooth(float x, float y, float* out_slope_x, float* out_slope_y) const {
    float sx = 0, sy = 0, h = 0;
    if (has_cells()) {
        i32 cx, cy;
        float a, b;
        cell_of(x, y, cx, cy, a, b);
        bool a0 = std::fabs(a) < near, b0 = std::fabs(b) < near;
        bool a1 = std::fabs(a - 1) < near, b1 = std::fabs(b - 1) < near;
        // On a grid point the grid's own height and slopes are exact.
        i32 px = -1, py = -1;
        if (a0 && b0) {
            px = cx, py = cy;
        } else if (a1 || b1) {
            if (b0)
                px = cx + 1, py = cy;
            else if (a0)
                px = cx, py = cy + 1;
            else if (a1 && b1)
                px = cx + 1, py = cy + 1;
        }
        if (px >= 0) {
            h = get(px, py);
            sx = slope_x(px, py);
            sy = slope_y(px, py);
        } else {
            Hermite ha(a), hb(b);
            const float va[2] = {ha.v0, ha.v1}, sa[2] = {ha.s0, ha.s1};
            const float dva[2] = {ha.dv0, ha.dv1}, dsa[2] = {ha.ds0, ha.ds1};
            const float vb[2] = {hb.v0, hb.v1}, sb[2] = {hb.s0, hb.s1};
            const float dvb[2] = {hb.dv0, hb.dv1}, dsb[2] = {hb.ds0, hb.ds1};
            // Sums the height, two slopes and cross slope of the four corners, weighted by the
            // basis in both directions. sx takes the derivatives along a and sy those along b.
            // Neighbouring cells share these corner values, so they meet without a crease.
            for (i32 i = 0; i < 2; i++) {
                for (i32 j = 0; j < 2; j++) {
                    i32 gx = cx + i, gy = cy + j;
                    float f = get(gx, gy), fx = slope_x(gx, gy), fy = slope_y(gx, gy), fxy = slope_xy(gx, gy);
                    h += f * va[i] * vb[j] + fx * sa[i] * vb[j] + fy * va[i] * sb[j] + fxy * sa[i] * sb[j];
                    sx += f * dva[i] * vb[j] + fx * dsa[i] * vb[j] + fy * dva[i] * sb[j] + fxy * dsa[i] * sb[j];
                    sy += f * va[i] * dvb[j] + fx * sa[i] * dvb[j] + fy * va[i] * dsb[j] + fxy * sa[i] * dsb[j];
                }
            }
        }
    }
    if (out_slope_x) *out_slope_x = sx;
    if (out_slope_y) *out_slope_y = sy;
    return h;
}

// ---- Generation ----

void Plasma::set_corners() {
    const i32 corners[4][2] = {{0, 0}, {width, 0}, {width, height}, {0, height}};
    // A raw 32767 gives 127 * 255 >> 7 = 253, plus 1 is 254; adding 1 keeps a raw 0 from leaving
    // the corner unset.
    for (const auto& c : corners) set(c[0], c[1], i16(((misc.random_raw() / 256) * 255 >> 7) + 1));
}

// A point still unset gets the mean of two points, displaced by a random
// amount that shrinks with the subdivision level.
void Plasma::set_midpoint(i32 x, i32 y, i32 px, i32 py, i32 qx, i32 qy) {
    // Keeps preset points, and edge midpoints already done by a neighbouring rectangle. No random
    // number is drawn for them, so presets shift the sequence for later points.
    if (get(x, y) != 0) return;
    i64 r = misc.random_raw();
    i64 shift = (r - 16383) * roughness * scale;
    // With roughness 8, scale 160 and a raw 32767, 16384 * 8 * 160 >> 18 adds 80 to the rounded
    // mean; one level deeper it adds 40.
    i32 v = i32(shift >> 18) + ((get(px, py) + get(qx, qy) + 1) >> 1);
    set(x, y, i16(clamp_height(v)));
}

// Edge midpoints top, right, bottom, left, then the centre from them.
void Plasma::set_centre(i32 x1, i32 y1, i32 x2, i32 y2) {
    i32 mx = (x1 + x2) / 2, my = (y1 + y2) / 2;
    set_midpoint(mx, y1, x1, y1, x2, y1);
    set_midpoint(x2, my, x2, y1, x2, y2);
    set_midpoint(mx, y2, x1, y2, x2, y2);
    set_midpoint(x1, my, x1, y1, x1, y2);
    if (get(mx, my) == 0) set(mx, my, i16((get(mx, y1) + get(x2, my) + get(mx, y2) + get(x1, my) + 2) >> 2));
}

void Plasma::subdivide(i32 x1, i32 y1, i32 x2, i32 y2) {
    if (x2 - x1 <= 1 && y2 - y1 <= 1) return;
    level++;
    scale = 320 >> level;
    set_centre(x1, y1, x2, y2);
    i32 mx = (x1 + x2) / 2, my = (y1 + y2) / 2;
    // The order of the four calls decides which random number a point gets, so changing it changes
    // the terrain of a seed.
    subdivide(x1, y1, mx, my);
    subdivide(mx, y1, x2, my);
    subdivide(mx, my, x2, y2);
    subdivide(x1, my, mx, y2);
    level--;
}

// Breadth first: every rectangle of one depth is done before any of the
// next. The rectangles split at the same places as in the depth-first walk.
void Plasma::subdivide_levels() {
    std::vector<i32> xs = {0, width}, ys = {0, height};
    for (level = 1;; level++) {
        scale = 320 >> level;
        for (size_t j = 0; j + 1 < ys.size(); j++) {
            for (size_t i = 0; i + 1 < xs.size(); i++) {
                i32 x1 = xs[i], x2 = xs[i + 1], y1 = ys[j], y2 = ys[j + 1];
                i32 mx = (x1 + x2) / 2, my = (y1 + y2) / 2;
                if (get(mx, my) == 0) {
                    set_centre(x1, y1, x2, y2);
                } else {
                    set_midpoint(x2, my, x2, y1, x2, y2);
                    set_midpoint(mx, y2, x1, y2, x2, y2);
                }
            }
        }
        // Tested after the pass, because the last cuts still need their midpoints. For width 5 the
        // cuts go 0 5, then 0 2 5, then 0 1 2 3 5, and pass 3 fills point 4 before 8 > 5 allows
        // the break.
        if ((1 << level) > width && (1 << level) > height) break;
        auto split = [](std::vector<i32>& cuts) {
            std::vector<i32> finer;
            for (size_t k = 0; k + 1 < cuts.size(); k++) {
                finer.push_back(cuts[k]);
                i32 mid = (cuts[k] + cuts[k + 1]) / 2;
                // A gap of 1 has its midpoint on its left cut; adding it would duplicate the cut.
                if (mid != cuts[k]) finer.push_back(mid);
            }
            finer.push_back(cuts.back());
            cuts.swap(finer);
        };
        split(xs);
        split(ys);
    }
    level = 0;
}

void Plasma::generate(i32 mode, i32 new_roughness, i32 seed) {
    if (!points) return;
    misc.set_random_seed(seed);
    set_corners();
    displace(mode, new_roughness);
}

// The corners should already hold heights, since the other points derive from them. They take no
// random numbers here, so a seed gives another terrain than in generate.
void Plasma::generate_keep_corners(i32 mode, i32 new_roughness, i32 seed) {
    if (!points) return;
    misc.set_random_seed(seed);
    displace(mode, new_roughness);
}

void Plasma::displace(i32 mode, i32 new_roughness) {
    roughness = 8 * new_roughness;
    level = 0;
    if (mode == 0)
        subdivide(0, 0, width, height);
    else
        subdivide_levels();
}

// ---- Filters ----

void Plasma::offset(i32 delta) {
    if (!points) return;
    i32 count = (width + 1) * (height + 1);
    // Points at 0 become at least 1 and so count as set. Clamping loses detail: 250 and 254 raised
    // by 10 both become 255.
    for (i32 i = 0; i < count; i++) points[i] = i16(clamp_height(points[i] + delta));
}

void Plasma::histogram(i32 n, const i32* thresholds, i32* counts) const {
    for (i32 i = 0; i < n; i++) counts[i] = 0;
    if (!points) return;
    i32 count = (width + 1) * (height + 1);
    for (i32 p = 0; p < count; p++) {
        // Counts a point in the last class whose threshold it reaches, so thresholds must ascend:
        // with 1, 100, 200 a height of 150 goes to class 1. Points below the first threshold are
        // not counted.
        for (i32 i = n - 1; i >= 0; i--) {
            if (points[p] >= thresholds[i]) {
                counts[i]++;
                break;
            }
        }
    }
}

void Plasma::smooth_range(i32 low, i32 high, float factor) {
    if (!points) return;
    // Border points lack a full set of neighbours and stay as they are. Results are written in
    // place, so later points are tested against changed neighbours.
    for (i32 y = 1; y < height; y++) {
        for (i32 x = 1; x < width; x++) {
            bool inside = true;
            for (i32 dy = -1; dy <= 1 && inside; dy++)
                for (i32 dx = -1; dx <= 1 && inside; dx++) {
                    i32 v = get(x + dx, y + dy);
                    inside = v >= low && v <= high;
                }
            if (!inside) continue;
            float u = get(x, y);
            float v = factor >= 0 ? low + factor * (u - low) : high + factor * (high - u);
            // Overshoot is reflected off the bounds: in the range 100 to 200, 340 becomes 60, then
            // 140. The clamps below catch what one reflection at each bound cannot bring back.
            if (v > high) v = 2.0f * high - v;
            if (v < low) v = 2.0f * low - v;
            if (v > high) v = float(high);
            if (v < low) v = float(low);
            set(x, y, i16(v));
        }
    }
}
