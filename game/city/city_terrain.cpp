// The terrain queries of a city: heights over cell rectangles, the ground
// plane and height under a world point (each cell split into two triangles
// along the diagonal from its (1, 0) corner to its (0, 1) corner), the tilt
// of the ground under a heading and the normals at the grid points.
#include <algorithm>
#include <cmath>

#include "engine/math/vector.h"
#include "game/city/city.h"

namespace {

// The point where grid lines x and y meet, with its height taken from cell (x, y). Callers pass cx
// + 1 and cy + 1, so cell() must also answer for one more column and row than the grid has cells.
D3DVECTOR corner(const City& city, i32 x, i32 y) {
    return {float(x * CITY_CELL_SIZE), float(y * CITY_CELL_SIZE), city.cell(x, y)->height};
}

// The unit normal of the triangle a, b, c (the plane rule's normal).
D3DVECTOR triangle_normal(const D3DVECTOR& a, const D3DVECTOR& b, const D3DVECTOR& c) {
    D3DXPLANE plane;
    plane_from_points(&plane, &a, &b, &c);
    return {plane.a, plane.b, plane.c};
}

D3DVECTOR lower_normal(const City& city, i32 cx, i32 cy) {
    return triangle_normal(corner(city, cx, cy), corner(city, cx + 1, cy), corner(city, cx, cy + 1));
}

// Starts from the opposite corner, so the points turn the same way round as in lower_normal() and
// both normals face the same side of the ground. In another order the two would cancel in sums.
D3DVECTOR upper_normal(const City& city, i32 cx, i32 cy) {
    return triangle_normal(corner(city, cx + 1, cy + 1), corner(city, cx, cy + 1), corner(city, cx + 1, cy));
}

// Normalised, so a cell that gives both triangles weighs as much in get_vertex_normal() as a cell
// that gives one.
D3DVECTOR both_normals(const City& city, i32 cx, i32 cy) {
    D3DVECTOR sum;
    const D3DVECTOR lower = lower_normal(city, cx, cy), upper = upper_normal(city, cx, cy);
    vec3_add(&sum, &lower, &upper);
    D3DVECTOR out;
    return *vec3_normalize_copy(&out, &sum);
}

}  // namespace

// Takes cells, both ends included, but reads their corners, hence the + 1: cells 2 to 3 read the
// heights at columns 2, 3 and 4. The other height queries use the same rule.
float City::min_height(i32 x0, i32 y0, i32 x1, i32 y1) const {
    float h = cell(x0, y0)->height;
    for (i32 y = y0; y <= y1 + 1; ++y)
        for (i32 x = x0; x <= x1 + 1; ++x) h = std::min(h, cell(x, y)->height);
    return h;
}

float City::max_height(i32 x0, i32 y0, i32 x1, i32 y1) const {
    float h = cell(x0, y0)->height;
    for (i32 y = y0; y <= y1 + 1; ++y)
        for (i32 x = x0; x <= x1 + 1; ++x) h = std::max(h, cell(x, y)->height);
    return h;
}

float City::average_height(i32 x0, i32 y0, i32 x1, i32 y1) const {
    float sum = 0;
    i32 n = 0;
    for (i32 y = y0; y <= y1 + 1; ++y)
        for (i32 x = x0; x <= x1 + 1; ++x, ++n) sum += cell(x, y)->height;
    // A single cell averages four corners. The count is 0 only when the rectangle is reversed far
    // enough for a loop not to run, and then the result is 0.
    return n ? sum / float(n) : 0;
}

bool City::height_span_within(i32 x0, i32 y0, i32 x1, i32 y1, float limit) const {
    return max_height(x0, y0, x1, y1) - min_height(x0, y0, x1, y1) <= limit;
}

// First every column must be level along y, then the rise from column to column must stay the
// same. Heights 0, 2, 4 pass and 0, 2, 5 fail; flat ground passes with a step of 0. The comparison
// is exact, without tolerance.
bool City::is_ramp_x(i32 x0, i32 y0, i32 x1, i32 y1) const {
    for (i32 x = x0; x <= x1 + 1; ++x)
        for (i32 y = y0 + 1; y <= y1 + 1; ++y)
            if (cell(x, y)->height != cell(x, y0)->height) return false;
    const float step = cell(x0 + 1, y0)->height - cell(x0, y0)->height;
    for (i32 x = x0 + 1; x <= x1; ++x)
        if (cell(x + 1, y0)->height - cell(x, y0)->height != step) return false;
    return true;
}

bool City::is_ramp_y(i32 x0, i32 y0, i32 x1, i32 y1) const {
    for (i32 y = y0; y <= y1 + 1; ++y)
        for (i32 x = x0 + 1; x <= x1 + 1; ++x)
            if (cell(x, y)->height != cell(x0, y)->height) return false;
    const float step = cell(x0, y0 + 1)->height - cell(x0, y0)->height;
    for (i32 y = y0 + 1; y <= y1; ++y)
        if (cell(x0, y + 1)->height - cell(x0, y)->height != step) return false;
    return true;
}

// The limit is inclusive, and height is tested against zero at the first corner only. A negative
// flag refuses the place; it is read last, after the other tests pass.
bool City::can_place(i32 x0, i32 y0, i32 x1, i32 y1, const i8* flag, float limit) const {
    return cells_free(x0, y0, x1, y1) && height_span_within(x0, y0, x1, y1, limit) && cell(x0, y0)->height >= 0 &&
           *flag >= 0;
}

City::GroundTriangle City::ground_triangle(float x, float y) const {
    // Points off the grid are clamped to the nearest edge cell, so their height comes from
    // extending that cell's triangle outwards.
    const i32 cx = std::clamp(i32(x / float(CITY_CELL_SIZE)), 0, std::max(0, width - 1));
    const i32 cy = std::clamp(i32(y / float(CITY_CELL_SIZE)), 0, std::max(0, height - 1));
    // The diagonal is where x + y is constant. With a cell size of 10, cell (2, 3) has it at 60:
    // point (28, 37) sums to 65 and is in the upper triangle, (22, 33) sums to 55 and is in the
    // lower. On the diagonal itself both triangles give the same height.
    if (x + y > float(CITY_CELL_SIZE * cx + CITY_CELL_SIZE + CITY_CELL_SIZE * cy))
        return {{corner(*this, cx + 1, cy + 1), corner(*this, cx, cy + 1), corner(*this, cx + 1, cy)}};
    return {{corner(*this, cx, cy), corner(*this, cx + 1, cy), corner(*this, cx, cy + 1)}};
}

void City::get_ground_plane(D3DXPLANE* out, float x, float y) const {
    const GroundTriangle t = ground_triangle(x, y);
    plane_from_points(out, &t.corners[0], &t.corners[1], &t.corners[2]);
}

// Solves ax + by + cz + d = 0 for z. The division works because a ground triangle always covers
// half a cell seen from above, so its plane is never vertical.
void City::get_ground_height(float x, float y, float* out) const {
    D3DXPLANE plane;
    get_ground_plane(&plane, x, y);
    *out = (-plane.a * x - plane.b * y - plane.d) / plane.c;
}

void City::get_ground_height_and_tilt(float x, float y, float* out, float heading, float* first, float* second) const {
    D3DXPLANE plane;
    get_ground_plane(&plane, x, y);
    *out = (-plane.a * x - plane.b * y - plane.d) / plane.c;
    ground_tilt(plane, heading, first, second);
}

void City::get_vertex_normal(D3DVECTOR* out, i32 x, i32 y, bool skip) const {
    D3DVECTOR sum{0, 0, 0};
    if (!skip) {
        auto add = [&sum](const D3DVECTOR& n) { vec3_add_to(&sum, &n); };
        // Which triangles touch the point depends on the corner it forms in each cell. It is the
        // (1, 1) corner of the cell before it on both axes, so only the upper triangle counts; in
        // the two side cells it lies on the diagonal and both count; in its own cell only the
        // lower does. Cells outside the grid are left out.
        if (in_grid(x - 1, y - 1)) add(upper_normal(*this, x - 1, y - 1));
        if (in_grid(x - 1, y)) add(both_normals(*this, x - 1, y));
        if (in_grid(x, y - 1)) add(both_normals(*this, x, y - 1));
        if (in_grid(x, y)) add(lower_normal(*this, x, y));
    }
    vec3_normalize_copy(out, &sum);
}
