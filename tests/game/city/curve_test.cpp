// Curves: the Bezier's polynomial form, reversing, picking points on the
// screen, moving selected points, and the array that files them in their
// city's list.
#include "game/city/curve.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/scene/camera_params.h"
#include "engine/scene/view.h"
#include "tests/game/city/city_fixture.h"
#include "tests/support/top_down_view.h"

namespace {

// Compares by component with a tolerance, for results of curve arithmetic where rounding may
// differ; a failure then shows which axis is off.
void expect_near(const D3DVECTOR& got, const D3DVECTOR& want, float tolerance = 1e-3f) {
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
}

// Exact comparison, for coordinates that are copied or summed without rounding and for
// coefficients that must come back bit for bit.
bool same(const D3DVECTOR& a, const D3DVECTOR& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// Adds a camera looking straight down to the city fixture, so that tests can turn world points
// into pixels and pick or toggle curve points there.
class CurveTest : public CityFixture {
protected:
    void SetUp() override {
        CityFixture::SetUp();
        set_up_top_down_view(&view, 200, 100);
    }
    void TearDown() override {
        // The view is released before the base fixture is torn down, the reverse of the order in
        // SetUp.
        view.free();
        CityFixture::TearDown();
    }
    // Where a world point lands on the render target.
    void screen_of(const D3DVECTOR& p, i32* x, i32* y) {
        // Projection gives coordinates within the view, which are then converted to those of the
        // render target, the ones picking and rectangle selection take. The results go out through
        // pointers because the ASSERT macros need a function that returns void.
        i32 vx = 0, vy = 0;
        ASSERT_TRUE(view.project_point(&p, &vx, &vy, nullptr));
        ASSERT_TRUE(view.to_target_coords(vx, vy, x, y));
    }
    View view;
};

TEST_F(CurveTest, ABezierWithControlsAtThirdsIsTheStraightLine) {
    BezierCurve curve;
    curve.set({0, 0, 0}, {30, 60, 3}, {60, 120, 6}, {90, 180, 9});
    expect_near(curve.point_at(0.5f), {45, 90, 4.5f});
    expect_near(curve.point_at(0.0f), {0, 0, 0});
    expect_near(curve.point_at(1.0f), {90, 180, 9});
    // Evenly spaced controls give an even speed: the tangent is constant.
    expect_near(curve.tangent_at(0.25f), {90, 180, 9});
    // With controls at thirds the squared and cubic terms cancel. In x the linear coefficient is 3
    // * (30 - 0) = 90, the squared one 3 * (60 - 30) - 90 = 0 and the cubic one 90 - 90 - 0 = 0.
    expect_near(curve.a, {0, 0, 0});
    expect_near(curve.b, {0, 0, 0});

    StraightCurve line;
    line.set({10, 0, 0}, {20, 40, 0});
    expect_near(line.point_at(0.25f), {12.5f, 10, 0});
    // A straight curve's tangent is end minus start, (20 - 10, 40 - 0, 0), whatever the parameter.
    expect_near(line.tangent_at(0.9f), {10, 40, 0});
    EXPECT_EQ(line.type, Curve::TYPE_STRAIGHT);
    EXPECT_EQ(curve.type, Curve::TYPE_BEZIER);
    EXPECT_EQ(line.as_straight(), &line);
    EXPECT_EQ(line.as_bezier(), nullptr);
    EXPECT_EQ(curve.as_bezier(), &curve);
}

TEST_F(CurveTest, ReversingTwiceRestoresTheCurveWithItsFlags) {
    BezierCurve curve;
    curve.set({0, 0, 0}, {10, 50, 0}, {70, -20, 5}, {100, 0, 10});
    // One control and one end are flagged, so the checks can tell whether flags travel with their
    // points or stay with the slots.
    curve.control1.selected = 1;
    curve.end.selected = 1;
    const D3DVECTOR a = curve.a, b = curve.b, c = curve.c;
    const D3DVECTOR quarter = curve.point_at(0.25f);

    curve.reverse();
    // Start swaps with end and control 1 with control 2, each taking its flag along. The path
    // itself is unchanged but runs the other way, so the old point at 0.25 is now at 1 - 0.25 =
    // 0.75.
    EXPECT_TRUE(same(curve.start.p, {100, 0, 10}));
    EXPECT_EQ(curve.start.selected, 1);
    EXPECT_TRUE(same(curve.control2.p, {10, 50, 0}));
    EXPECT_EQ(curve.control2.selected, 1);
    expect_near(curve.point_at(0.75f), quarter);

    curve.reverse();
    EXPECT_TRUE(same(curve.start.p, {0, 0, 0}));
    EXPECT_TRUE(same(curve.control1.p, {10, 50, 0}));
    EXPECT_TRUE(same(curve.control2.p, {70, -20, 5}));
    EXPECT_TRUE(same(curve.end.p, {100, 0, 10}));
    EXPECT_EQ(curve.start.selected, 0);
    EXPECT_EQ(curve.control1.selected, 1);
    EXPECT_EQ(curve.control2.selected, 0);
    EXPECT_EQ(curve.end.selected, 1);
    // The coefficients must equal the saved ones exactly, not just nearly: the same four points
    // have to give the same values again.
    EXPECT_TRUE(same(curve.a, a) && same(curve.b, b) && same(curve.c, c));
}

TEST_F(CurveTest, APointIsPickedOnlyStrictlyWithinThreePixels) {
    BezierCurve curve;
    curve.set({-600, 50, 0}, {-200, 150, 0}, {100, 50, 0}, {600, -50, 0});
    i32 x = 0, y = 0;
    screen_of(curve.control2.p, &x, &y);
    struct Case {
        i32 dx, dy;
        u8 number;
    };
    // Offsets are in pixels from control 2. An offset of 2 on both axes still picks it, while 3 on
    // either axis misses, so the limit itself is excluded.
    const Case cases[] = {{0, 0, Curve::POINT_CONTROL_2},
                          {2, -2, Curve::POINT_CONTROL_2},
                          {3, 0, Curve::POINT_NONE},
                          {0, -3, Curve::POINT_NONE},
                          {-3, 3, Curve::POINT_NONE}};
    for (const Case& c : cases) {
        // Starts at a value that is no point number, so a miss passes only if pick_point writes
        // POINT_NONE itself.
        u8 number = 99;
        CurvePoint* picked = curve.pick_point(x + c.dx, y + c.dy, &view, &number);
        EXPECT_EQ(number, c.number) << c.dx << "," << c.dy;
        // This relies on POINT_NONE being zero: a miss must return null as well as report no
        // number.
        EXPECT_EQ(picked, c.number ? &curve.control2 : nullptr) << c.dx << "," << c.dy;
    }

    // The straight curve tests its start before its end.
    StraightCurve line;
    // Both ends lie on the same spot, so either could answer and the result shows which is tested
    // first.
    line.set({100, 50, 0}, {100, 50, 0});
    screen_of(line.start.p, &x, &y);
    u8 number = 0;
    EXPECT_EQ(line.pick_point(x, y, &view, &number), &line.start);
    EXPECT_EQ(number, Curve::POINT_START);
}

TEST_F(CurveTest, ARectangleTogglesThePointsProjectedInsideIt) {
    BezierCurve curve;
    curve.set({-600, 50, 0}, {-200, 150, 0}, {100, 50, 0}, {600, -50, 0});
    i32 x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    screen_of(curve.control1.p, &x1, &y1);
    screen_of(curve.control2.p, &x2, &y2);
    // The rectangle is one pixel larger than the box around the two controls, so the result does
    // not hang on whether its edges count as inside. The start and end, at x = -600 and 600, stay
    // well out of it.
    const i32 left = std::min(x1, x2) - 1, right = std::max(x1, x2) + 1;
    const i32 top = std::min(y1, y2) - 1, bottom = std::max(y1, y2) + 1;
    // Control 2 is selected beforehand to show that the rectangle flips the flags rather than
    // setting them: it ends up off while control 1 comes on.
    curve.control2.selected = 1;
    curve.toggle_in_rect(left, top, right, bottom, &view);
    EXPECT_EQ(curve.control1.selected, 1);
    EXPECT_EQ(curve.control2.selected, 0);
    EXPECT_EQ(curve.start.selected, 0);
    EXPECT_EQ(curve.end.selected, 0);
    EXPECT_TRUE(curve.any_selected());
    curve.toggle_all();
    // Control 1 was the one point selected, so flipping every flag leaves the other three on.
    EXPECT_EQ(curve.start.selected + curve.control2.selected + curve.end.selected, 3);
    curve.deselect_all();
    EXPECT_FALSE(curve.any_selected());

    // The view test rejects a curve out of sight.
    EXPECT_NE(curve.view_test(&view), 0);
    StraightCurve far_away;
    far_away.set({50000, 50000, 0}, {50100, 50000, 0});
    EXPECT_EQ(far_away.view_test(&view), 0);
}

TEST_F(CurveTest, MovingControlTwoChangesAAndBButNotC) {
    BezierCurve curve;
    curve.set({0, 0, 0}, {10, 50, 0}, {70, -20, 5}, {100, 0, 10});
    const D3DVECTOR a = curve.a, b = curve.b, c = curve.c;
    curve.control2.selected = 1;
    curve.move_selected({5, 5, 5});
    EXPECT_TRUE(same(curve.control2.p, {75, -15, 10}));
    // The linear coefficient is 3 * (control 1 - start), in which control 2 has no part. In x it
    // stays 30, while the squared one goes from 150 to 165 and the cubic one from -80 to -95.
    // Their sum is still 100, so the curve keeps its end.
    EXPECT_TRUE(same(curve.c, c));
    EXPECT_FALSE(same(curve.b, b));
    EXPECT_FALSE(same(curve.a, a));
    expect_near(curve.point_at(1.0f), {100, 0, 10});

    StraightCurve line;
    line.set({0, 0, 0}, {10, 0, 0});
    line.end.selected = 1;
    line.move_selected({0, 4, 0});
    EXPECT_TRUE(same(line.start.p, {0, 0, 0}));
    EXPECT_TRUE(same(line.end.p, {10, 4, 0}));
}

TEST_F(CurveTest, TheArrayFilesCurvesInTheirCitysListOnly) {
    const i32 city_id = add_test_city(8, 8);
    const i32 first = curve_array.add_bezier({0, 0, 0}, {1, 1, 0}, {2, 2, 0}, {3, 3, 0}, i16(city_id), 0);
    // No city has this id. The curve is still stored in the array under its own id, but is filed
    // in no city's list, which is why the list below holds two curves and not three.
    const i32 lost = curve_array.add_straight({0, 0, 0}, {5, 0, 0}, i16(city_id + 7), 0);
    const i32 third = curve_array.add_straight({0, 0, 0}, {9, 0, 0}, i16(city_id), 0);
    ASSERT_NE(curve_array.get_curve(lost), nullptr);
    EXPECT_EQ(curve_array.get_curve(lost)->city_id, city_id + 7);
    EXPECT_EQ(curve_array.get_curve(first)->id, first);
    City* c = city(city_id);
    ASSERT_EQ(c->list_count(City::CURVES), 2);
    EXPECT_EQ(c->list_id(City::CURVES, 1), first);
    EXPECT_EQ(c->list_id(City::CURVES, 2), third);

    curve_array.remove(first);
    EXPECT_EQ(curve_array.get_curve(first), nullptr);
    ASSERT_EQ(c->list_count(City::CURVES), 1);
    // Removing a curve also takes it out of the city's list, where the later entry moves up to
    // position 1.
    EXPECT_EQ(c->list_id(City::CURVES, 1), third);
    // Ids start at 1, so 0 and an id past the count both give null.
    EXPECT_EQ(curve_array.get_curve(0), nullptr);
    EXPECT_EQ(curve_array.get_curve(curve_array.count() + 1), nullptr);

    curve_array.clear();
    EXPECT_EQ(curve_array.count(), 0);
    // Clearing the array must empty the city's list too, or the list would go on naming curves
    // that no longer exist.
    EXPECT_EQ(c->list_count(City::CURVES), 0);
}

}  // namespace
