#pragma once
// Curves: 3D paths of a city or a place, either a straight segment or a
// cubic Bezier with two control points. The editors and place scripts make
// them; the views pick, select and drag their points one by one and draw
// them into the frame's overlay. Every curve lives in `curve_array`, and a
// city keeps the ids of its curves in its list of curves.
#include "engine/base/dyn_array.h"
#include "engine/base/types.h"
#include "platform/d3d9types.h"

class BezierCurve;
class StraightCurve;
class View;

// One point of a curve with its selection flag (1 when selected).
struct CurvePoint {
    u8 selected = 0;
    D3DVECTOR p{};
};

class Curve {
public:
    enum : u8 { TYPE_STRAIGHT = 1, TYPE_BEZIER = 2 };
    // Point numbers as pick_point answers them; 0 is none.
    enum : u8 { POINT_NONE = 0, POINT_START = 1, POINT_END = 2, POINT_CONTROL_1 = 3, POINT_CONTROL_2 = 4 };
    // A projected point is picked strictly within this many pixels in x and y.
    static constexpr i32 kPickPixels = 3;

    Curve() = default;
    virtual ~Curve() {}
    Curve(const Curve&) = delete;
    Curve& operator=(const Curve&) = delete;

    virtual void deinit() {}
    // Brings derived values up to date after a point changed.
    virtual void update() = 0;
    // Swaps the ends (and the controls) with their flags.
    virtual void reverse() = 0;
    virtual D3DVECTOR point_at(float t) const = 0;
    virtual D3DVECTOR tangent_at(float t) const = 0;
    // The point whose projection lies within kPickPixels of (x, y), in the
    // curve's test order, with its number in `number`; null and 0 for none.
    virtual CurvePoint* pick_point(i32 x, i32 y, View* view, u8* number) = 0;
    virtual void deselect_all() = 0;
    virtual void select_all() = 0;
    virtual void toggle_all() = 0;
    virtual bool any_selected() const = 0;
    // Inverts the flag of each point projected strictly inside the rectangle.
    virtual void toggle_in_rect(i32 x1, i32 y1, i32 x2, i32 y2, View* view) = 0;
    virtual void move_selected(const D3DVECTOR& offset) = 0;
    virtual BezierCurve* as_bezier() { return nullptr; }
    virtual StraightCurve* as_straight() { return nullptr; }
    // The view's test of the box round the curve's points: 0 outside.
    virtual i32 view_test(View* view) const = 0;

    // Copies both ends with cleared flags and clears the city and place.
    void set_ends(const D3DVECTOR& start_point, const D3DVECTOR& end_point);

    CurvePoint start;
    CurvePoint end;
    i16 id = 0;
    u8 type = 0;
    i16 city_id = 0;
    i16 place_id = 0;

protected:
    // Inverts the flag of the point when its projection is inside the rectangle.
    static void toggle_if_inside(CurvePoint* point, i32 x1, i32 y1, i32 x2, i32 y2, View* view);
    // The point when its projection lies within kPickPixels of (x, y).
    static bool picks(const CurvePoint& point, i32 x, i32 y, View* view);
};

class StraightCurve : public Curve {
public:
    void set(const D3DVECTOR& start_point, const D3DVECTOR& end_point);

    void deinit() override {}
    void update() override {}
    void reverse() override;
    D3DVECTOR point_at(float t) const override;
    D3DVECTOR tangent_at(float t) const override;
    CurvePoint* pick_point(i32 x, i32 y, View* view, u8* number) override;
    void deselect_all() override;
    void select_all() override;
    void toggle_all() override;
    bool any_selected() const override;
    void toggle_in_rect(i32 x1, i32 y1, i32 x2, i32 y2, View* view) override;
    void move_selected(const D3DVECTOR& offset) override;
    StraightCurve* as_straight() override { return this; }
    i32 view_test(View* view) const override;
};

class BezierCurve : public Curve {
public:
    void set(const D3DVECTOR& start_point, const D3DVECTOR& control_1, const D3DVECTOR& control_2,
             const D3DVECTOR& end_point);

    void deinit() override {}
    // The polynomial coefficients from the four points.
    void update() override;
    void reverse() override;
    D3DVECTOR point_at(float t) const override;
    D3DVECTOR tangent_at(float t) const override;
    CurvePoint* pick_point(i32 x, i32 y, View* view, u8* number) override;
    void deselect_all() override;
    void select_all() override;
    void toggle_all() override;
    bool any_selected() const override;
    void toggle_in_rect(i32 x1, i32 y1, i32 x2, i32 y2, View* view) override;
    void move_selected(const D3DVECTOR& offset) override;
    BezierCurve* as_bezier() override { return this; }
    i32 view_test(View* view) const override;

    CurvePoint control1;
    CurvePoint control2;
    // point_at(t) = ((a t + b) t + c) t + start.
    D3DVECTOR a{};
    D3DVECTOR b{};
    D3DVECTOR c{};

private:
    // The four points in the order picking and the flag operations walk
    // them: start, control 1, control 2, end.
    CurvePoint* walk_point(i32 i);
};

class CurveArray {
public:
    static constexpr i32 kGrowStep = 10;

    CurveArray() { curves.init(i32(sizeof(Curve*)), kGrowStep, 0, 0); }
    // At exit the cities may be gone already: only the curves are freed.
    ~CurveArray();
    CurveArray(const CurveArray&) = delete;
    CurveArray& operator=(const CurveArray&) = delete;

    // The game's in-game start: the array is ready from its construction.
    void init() {}
    i32 add_bezier(const D3DVECTOR& start_point, const D3DVECTOR& control_1, const D3DVECTOR& control_2,
                   const D3DVECTOR& end_point, i16 city_id, i16 place_id);
    i32 add_straight(const D3DVECTOR& start_point, const D3DVECTOR& end_point, i16 city_id, i16 place_id);
    void remove(i32 id);
    // Removes every curve, the last first, and empties the array.
    void clear();
    void deselect_all();
    void select_all();
    void toggle_all();
    // The curve of an id; null outside the array or for a removed one.
    Curve* get_curve(i32 id) const;
    i32 count() const { return curves.count; }

    DynArrayB curves;  // Curve pointers

private:
    i32 add(Curve* curve, i16 city_id, i16 place_id);
};

extern CurveArray curve_array;
