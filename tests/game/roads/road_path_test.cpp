// Evaluating road-path segments: where a point s along a straight or an arc
// lies and which way it travels there.
#include "game/roads/road_path.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr float kNear = 1e-3f;

// Headings are compared as plain numbers, so 360 does not pass for 0: a path must report the
// wrapped value.
void expect_point(const RoadPath& path, float s, float x, float y, float heading) {
    EXPECT_NEAR(path.x_at(s), x, kNear) << "at " << s;
    EXPECT_NEAR(path.y_at(s), y, kNear) << "at " << s;
    EXPECT_NEAR(path.heading_at(s), heading, kNear) << "at " << s;
}

TEST(RoadPath, StraightsHeadTheirWayAndClampToTheirEnds) {
    struct Case {
        float x0, y0, x1, y1, heading;
    };
    // Headings run clockwise with y growing downward: up is 0, +x is 90, +y is 180. The last case
    // goes 30 right and 40 up, so its length is 50 and its heading atan2(30, 40), about 36.87.
    const Case cases[] = {
        {0, 256, 0, 0, 0},   {0, 0, 256, 0, 90},        {0, 0, 0, 256, 180},
        {256, 0, 0, 0, 270}, {824, 480, 200, 480, 270}, {0, 0, 30, -40, 36.8699f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.x0 << ", " << c.y0 << ") to (" << c.x1 << ", " << c.y1 << ")");
        const RoadPathStraight path(c.x0, c.y0, c.x1, c.y1, 0);
        const float length = std::hypot(c.x1 - c.x0, c.y1 - c.y0);
        EXPECT_NEAR(path.length, length, kNear);
        expect_point(path, -10, c.x0, c.y0, c.heading);
        expect_point(path, 0, c.x0, c.y0, c.heading);
        expect_point(path, length / 2, (c.x0 + c.x1) / 2, (c.y0 + c.y1) / 2, c.heading);
        expect_point(path, length, c.x1, c.y1, c.heading);
        expect_point(path, length + 10, c.x1, c.y1, c.heading);
    }
}

TEST(RoadPath, ArcsTurnAboutTheirCentre) {
    // Around (0, 0), radius 128, bearing 90 to 180: from +x round to +y.
    const RoadPathArc forward(0, 0, 128, 90, 180, 0);
    EXPECT_NEAR(forward.length, 201.062f, kNear);
    // Bearings count like headings, so 90 is the +x side of the centre. While they rise, the
    // heading is the bearing plus 90: 180 at the start, 135 + 90 = 225 halfway and 270 at the end.
    expect_point(forward, -5, 128, 0, 180);
    expect_point(forward, 0, 128, 0, 180);
    expect_point(forward, forward.length / 2, 128 * std::sqrt(0.5f), 128 * std::sqrt(0.5f), 225);
    expect_point(forward, forward.length, 0, 128, 270);
    expect_point(forward, forward.length + 5, 0, 128, 270);

    // The same arc the other way subtracts the quarter turn instead.
    const RoadPathArc back(0, 0, 128, 180, 90, 0);
    EXPECT_NEAR(back.length, forward.length, kNear);
    // With falling bearings the heading is the bearing minus 90: 180 gives 90, and 90 gives 0.
    expect_point(back, 0, 0, 128, 90);
    expect_point(back, back.length, 128, 0, 0);

    // A walkway arc at a landing of a large piece.
    const RoadPathArc landing(910, 512, 32, 0, 90, 0);
    EXPECT_NEAR(landing.length, 16 * 3.1415927f, kNear);
    expect_point(landing, 0, 910, 480, 90);
    expect_point(landing, landing.length, 942, 512, 180);

    // The upper quadrant is 270 to 360; headings stay below 360.
    const RoadPathArc top(512, 512, 112, 270, 360, 0);
    // 270 + 90 is 360 and must come back as 0; at the end 360 + 90 = 450 comes back as 90.
    expect_point(top, 0, 400, 512, 0);
    expect_point(top, top.length, 512, 400, 90);
}

TEST(RoadPath, SegmentsOfNoLengthStayAtTheirStart) {
    const RoadPathStraight point(5, 7, 5, 7, 0);
    const RoadPathArc no_radius(10, 20, 0, 90, 180, 0);
    const RoadPathArc no_sweep(10, 20, 30, 90, 90, 0);
    for (const float s : {-1.0f, 0.0f, 3.0f}) {
        SCOPED_TRACE(s);
        expect_point(point, s, 5, 7, 0);
        expect_point(no_radius, s, 10, 20, 180);
        // Equal bearings count as not rising, so the heading is 90 - 90 = 0, while the point still
        // lies a radius out from the centre: 10 + 30 = 40.
        expect_point(no_sweep, s, 40, 20, 0);
    }
    EXPECT_EQ(point.length, 0);
    EXPECT_EQ(no_radius.length, 0);
    EXPECT_EQ(no_sweep.length, 0);
}

TEST(RoadPath, KindsAnswerOnlyForThemselves) {
    RoadPathStraight straight(0, 0, 1, 0, 1);
    RoadPathArc arc(0, 0, 1, 0, 90, 0);
    RoadPath& as_straight = straight;
    RoadPath& as_arc = arc;
    EXPECT_EQ(as_straight.as_straight(), &straight);
    EXPECT_EQ(as_straight.as_arc(), nullptr);
    EXPECT_EQ(as_arc.as_arc(), &arc);
    EXPECT_EQ(as_arc.as_straight(), nullptr);
    EXPECT_EQ(straight.junction, 1);
    EXPECT_EQ(straight.list_position, 0);
}

TEST(RoadPath, AnglesWrapIntoOneTurn) {
    const struct {
        float in, out;
    } cases[] = {{0, 0}, {359.5f, 359.5f}, {360, 0}, {725, 5}, {-90, 270}, {-450, 270}, {-1e-6f, 0}};
    // -450 needs two turns: -450 + 720 = 270. For -1e-6f, adding 360 in float rounds to 360
    // itself, which must still end up as 0 to stay inside the range.
    for (const auto& c : cases) {
        const float wrapped = road_path_wrap_degrees(c.in);
        EXPECT_NEAR(wrapped, c.out, kNear) << c.in;
        EXPECT_TRUE(wrapped >= 0 && wrapped < 360) << c.in;
    }
}

}  // namespace
