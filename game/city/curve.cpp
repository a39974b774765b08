// Straight and Bezier curves and the array that owns them. A Bezier keeps
// its polynomial form (a, b, c beside the start) so that points and tangents
// along it cost a few multiplications.
#include "game/city/curve.h"

#include <initializer_list>

#include "engine/base/mem.h"
#include "engine/math/vector.h"
#include "engine/scene/view.h"
#include "game/city/city.h"
#include "game/city/city_array.h"
#include "game/city/world_hooks.h"
#include "game/res/id_list.h"

namespace {

D3DVECTOR operator+(const D3DVECTOR& u, const D3DVECTOR& v) { return {u.x + v.x, u.y + v.y, u.z + v.z}; }
D3DVECTOR operator-(const D3DVECTOR& u, const D3DVECTOR& v) { return {u.x - v.x, u.y - v.y, u.z - v.z}; }
D3DVECTOR operator*(const D3DVECTOR& u, float f) { return {u.x * f, u.y * f, u.z * f}; }

// The point's position on the render target; false when it is off the view.
bool screen_of(const CurvePoint& point, View* view, i32* x, i32* y) {
    // Two steps, each of which can refuse: projecting the world point into the view, then turning
    // view coordinates into render target ones.
    i32 vx = 0, vy = 0;
    if (!view->project_point(&point.p, &vx, &vy, nullptr)) return false;
    return view->to_target_coords(vx, vy, x, y);
}

// Swaps whole points, so the selected flag travels with its position when a curve is reversed.
void swap_points(CurvePoint* a, CurvePoint* b) {
    const CurvePoint kept = *a;
    *a = *b;
    *b = kept;
}

}  // namespace

// ---- Curve -------------------------------------------------------------------

void Curve::set_ends(const D3DVECTOR& start_point, const D3DVECTOR& end_point) {
    // Leaves both ends unselected and clears the city and place. CurveArray::add() fills those in
    // afterwards, so set() belongs before add(); on a listed curve it would wipe the ids that
    // remove() needs to find the lists.
    start = CurvePoint{0, start_point};
    end = CurvePoint{0, end_point};
    city_id = 0;
    place_id = 0;
}

bool Curve::picks(const CurvePoint& point, i32 x, i32 y, View* view) {
    i32 sx = 0, sy = 0;
    if (!screen_of(point, view, &sx, &sy)) return false;
    // Both limits are exclusive: with kPickPixels at 5, a click at x 100 accepts points from 96 to
    // 104.
    return sx > x - kPickPixels && sx < x + kPickPixels && sy > y - kPickPixels && sy < y + kPickPixels;
}

// Flips the flag, so a second drag over a selected point deselects it. The corners must come in
// ascending order; a reversed rectangle holds nothing.
void Curve::toggle_if_inside(CurvePoint* point, i32 x1, i32 y1, i32 x2, i32 y2, View* view) {
    i32 sx = 0, sy = 0;
    if (!screen_of(*point, view, &sx, &sy)) return;
    if (x1 < sx && sx < x2 && y1 < sy && sy < y2) point->selected ^= 1;
}

// ---- StraightCurve -----------------------------------------------------------

void StraightCurve::set(const D3DVECTOR& start_point, const D3DVECTOR& end_point) {
    set_ends(start_point, end_point);
    type = TYPE_STRAIGHT;
}

void StraightCurve::reverse() {
    swap_points(&start, &end);
    update();
}

// t runs from 0 at the start to 1 at the end and is not clamped, so values outside extend the
// line.
D3DVECTOR StraightCurve::point_at(float t) const { return start.p + (end.p - start.p) * t; }

// Not a unit vector: its length is the length of the line.
D3DVECTOR StraightCurve::tangent_at(float) const { return end.p - start.p; }

// The start is tested first and wins when both ends lie under the cursor. The number is set on a
// miss too, so callers need not clear it.
CurvePoint* StraightCurve::pick_point(i32 x, i32 y, View* view, u8* number) {
    *number = POINT_NONE;
    if (picks(start, x, y, view)) {
        *number = POINT_START;
        return &start;
    }
    if (picks(end, x, y, view)) {
        *number = POINT_END;
        return &end;
    }
    return nullptr;
}

void StraightCurve::deselect_all() { start.selected = end.selected = 0; }

void StraightCurve::select_all() { start.selected = end.selected = 1; }

void StraightCurve::toggle_all() {
    start.selected ^= 1;
    end.selected ^= 1;
}

bool StraightCurve::any_selected() const { return start.selected || end.selected; }

void StraightCurve::toggle_in_rect(i32 x1, i32 y1, i32 x2, i32 y2, View* view) {
    toggle_if_inside(&start, x1, y1, x2, y2, view);
    toggle_if_inside(&end, x1, y1, x2, y2, view);
}

void StraightCurve::move_selected(const D3DVECTOR& offset) {
    if (start.selected) start.p = start.p + offset;
    if (end.selected) end.p = end.p + offset;
    update();
}

i32 StraightCurve::view_test(View* view) const {
    Box3 box;
    box.set_point(&start.p);
    box.add_point(&end.p);
    return view->test_box(&box);
}

// ---- BezierCurve -------------------------------------------------------------

void BezierCurve::set(const D3DVECTOR& start_point, const D3DVECTOR& control_1, const D3DVECTOR& control_2,
                      const D3DVECTOR& end_point) {
    // Clears and sets the ends first; update() comes last because it derives the polynomial from
    // all four points.
    set_ends(start_point, end_point);
    type = TYPE_BEZIER;
    control1 = CurvePoint{0, control_1};
    control2 = CurvePoint{0, control_2};
    update();
}

// The order along the curve, shared by picking, selecting and moving. Any index other than 0 to 2
// gives the end.
CurvePoint* BezierCurve::walk_point(i32 i) {
    switch (i) {
    case 0: return &start;
    case 1: return &control1;
    case 2: return &control2;
    default: return &end;
    }
}

// Order matters, as b uses c and a uses both. On one axis, points 0, 1, 3, 4 give c = 3, b = 6 - 3
// = 3 and a = 4 - 3 - 3 = -2. Call it after any change to a point, or point_at() and tangent_at()
// keep following the old shape.
void BezierCurve::update() {
    c = (control1.p - start.p) * 3.0f;
    b = (control2.p - control1.p) * 3.0f - c;
    a = end.p - start.p - c - b;
}

// Swapping the ends and the controls retraces the same shape backwards. The coefficients are
// measured from the start, so they must be rebuilt.
void BezierCurve::reverse() {
    swap_points(&start, &end);
    swap_points(&control1, &control2);
    update();
}

// Nested form of at³ + bt² + ct + start. With a = -2, b = 3, c = 3 and start 0, t = 0.5 gives ((-1
// + 3) * 0.5 + 3) * 0.5 = 2.
D3DVECTOR BezierCurve::point_at(float t) const { return ((a * t + b) * t + c) * t + start.p; }

// The derivative 3at² + 2bt + c, not normalised. At t = 0 it is c, which is zero when the first
// control lies on the start.
D3DVECTOR BezierCurve::tangent_at(float t) const { return (a * (3.0f * t) + b * 2.0f) * t + c; }

CurvePoint* BezierCurve::pick_point(i32 x, i32 y, View* view, u8* number) {
    // Must stay in the order of walk_point(), since one index serves both. With overlapping points
    // the earliest in that order is picked.
    static constexpr u8 kNumbers[4] = {POINT_START, POINT_CONTROL_1, POINT_CONTROL_2, POINT_END};
    *number = POINT_NONE;
    for (i32 i = 0; i < 4; i++) {
        if (!picks(*walk_point(i), x, y, view)) continue;
        *number = kNumbers[i];
        return walk_point(i);
    }
    return nullptr;
}

void BezierCurve::deselect_all() {
    for (i32 i = 0; i < 4; i++) walk_point(i)->selected = 0;
}

void BezierCurve::select_all() {
    for (i32 i = 0; i < 4; i++) walk_point(i)->selected = 1;
}

void BezierCurve::toggle_all() {
    for (i32 i = 0; i < 4; i++) walk_point(i)->selected ^= 1;
}

bool BezierCurve::any_selected() const {
    return start.selected || control1.selected || control2.selected || end.selected;
}

void BezierCurve::toggle_in_rect(i32 x1, i32 y1, i32 x2, i32 y2, View* view) {
    // The ends first, then the controls.
    for (CurvePoint* point : {&start, &end, &control1, &control2}) toggle_if_inside(point, x1, y1, x2, y2, view);
}

void BezierCurve::move_selected(const D3DVECTOR& offset) {
    for (i32 i = 0; i < 4; i++) {
        CurvePoint* point = walk_point(i);
        if (point->selected) point->p = point->p + offset;
    }
    // Once, after all selected points have moved, so the coefficients come from their final
    // positions.
    update();
}

i32 BezierCurve::view_test(View* view) const {
    Box3 box;
    // For t from 0 to 1 a Bezier stays within the hull of its four points, so this box holds the
    // whole curve, though it can be larger than the curve itself.
    box.set_point(&start.p);
    box.add_point(&control1.p);
    box.add_point(&control2.p);
    box.add_point(&end.p);
    return view->test_box(&box);
}

// ---- CurveArray --------------------------------------------------------------

i32 CurveArray::add(Curve* curve, i16 city_id, i16 place_id) {
    // The array owns the curve from here on. Its id is also entered in the lists of its city and
    // its place where those exist, and the curve keeps both ids so that remove() can undo this.
    const i32 id = curves.add(&curve);
    curve->id = i16(id);
    curve->city_id = city_id;
    curve->place_id = place_id;
    if (City* city = city_array.get_city(city_id)) city->append_list_id(City::CURVES, id);
    if (DynArray* listed = world_hooks.place_curves(place_id)) id_list_append(*listed, id);
    return id;
}

i32 CurveArray::add_bezier(const D3DVECTOR& start_point, const D3DVECTOR& control_1, const D3DVECTOR& control_2,
                           const D3DVECTOR& end_point, i16 city_id, i16 place_id) {
    // Made with mem_new because the array later frees it with mem_delete.
    BezierCurve* curve = mem_new<BezierCurve>();
    curve->set(start_point, control_1, control_2, end_point);
    return add(curve, city_id, place_id);
}

i32 CurveArray::add_straight(const D3DVECTOR& start_point, const D3DVECTOR& end_point, i16 city_id, i16 place_id) {
    StraightCurve* curve = mem_new<StraightCurve>();
    curve->set(start_point, end_point);
    return add(curve, city_id, place_id);
}

// Null for an id out of range, and the slot's content otherwise. Loops over the array test the
// result because a slot may be empty.
Curve* CurveArray::get_curve(i32 id) const {
    if (id < 1 || id > curves.count) return nullptr;
    return *static_cast<Curve**>(curves.get(id));
}

void CurveArray::remove(i32 id) {
    Curve* curve = get_curve(id);
    if (!curve) return;
    // The lists are cleaned while the curve still exists, since its own city and place ids say
    // which lists hold it. Only then is it freed and its slot given up.
    if (City* city = city_array.get_city(curve->city_id)) city->remove_list_id(City::CURVES, id);
    if (DynArray* listed = world_hooks.place_curves(curve->place_id)) id_list_remove_all(*listed, id);
    curve->deinit();
    mem_delete(curve);
    curves.remove(id);
}

// Frees the curves without touching the city or place lists, unlike clear(), which goes through
// remove() and takes each id out of them.
CurveArray::~CurveArray() {
    for (i32 id = curves.count; id >= 1; --id)
        if (Curve* curve = get_curve(id)) mem_delete(curve);
}

void CurveArray::clear() {
    for (i32 id = curves.count; id >= 1; --id) remove(id);
    curves.clear(true);
}

void CurveArray::deselect_all() {
    for (i32 id = curves.count; id >= 1; --id)
        if (Curve* curve = get_curve(id)) curve->deselect_all();
}

void CurveArray::select_all() {
    for (i32 id = curves.count; id >= 1; --id)
        if (Curve* curve = get_curve(id)) curve->select_all();
}

void CurveArray::toggle_all() {
    for (i32 id = curves.count; id >= 1; --id)
        if (Curve* curve = get_curve(id)) curve->toggle_all();
}
