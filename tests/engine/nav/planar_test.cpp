#include "engine/nav/planar.h"

#include <gtest/gtest.h>

namespace {

struct CrossCase {
    i32 p[4], q[4];
    bool crosses;
    i32 den, t, u;
};

TEST(Planar, SegmentsCrossGivesNonNegativeDenominator) {
    const CrossCase cases[] = {
        {{0, 0, 10, 0}, {5, -5, 5, 5}, true, 100, 50, 50},     // halfway along both
        {{0, 0, 10, 0}, {5, 5, 5, -5}, true, 100, 50, 50},     // den negative before the flip
        {{0, 0, 10, 0}, {0, 5, 10, 5}, false, 0, 50, 50},      // parallel
        {{0, 0, 10, 0}, {20, -5, 20, 5}, true, 100, 200, 50},  // lines cross beyond P's end
        {{0, 0, 4, 4}, {0, 4, 4, 0}, true, 32, 16, 16},
    };
    for (const CrossCase& c : cases) {
        LineCrossing<i32> x{-1, -1, -1};
        bool r = segments_cross({c.p[0], c.p[1], c.p[2], c.p[3]}, {c.q[0], c.q[1], c.q[2], c.q[3]}, &x);
        EXPECT_EQ(r, c.crosses) << c.q[0] << "," << c.q[1];
        EXPECT_EQ(x.den, c.den);
        if (c.crosses) {
            EXPECT_EQ(x.t, c.t);
            EXPECT_EQ(x.u, c.u);
        }

        float fd, ft, fu;
        bool rf = segments_cross_f({float(c.p[0]), float(c.p[1]), 7}, {float(c.p[2]), float(c.p[3]), -3},
                                   {float(c.q[0]), float(c.q[1]), 1}, {float(c.q[2]), float(c.q[3]), 9}, &fd, &ft, &fu);
        EXPECT_EQ(rf, c.crosses);
        EXPECT_FLOAT_EQ(fd, float(c.den));
        if (c.crosses) {
            EXPECT_FLOAT_EQ(ft, float(c.t));
            EXPECT_FLOAT_EQ(fu, float(c.u));
        }
    }
}

TEST(Planar, SegmentDistance) {
    struct Case {
        float px, py, expected;
    } cases[] = {
        {5, 3, 9},     // beside the segment
        {-3, 4, 25},   // nearer end a
        {13, -4, 25},  // nearer end b
        {10, 0, 0},    // on an end
        {0, -2, 4},    // projection exactly at a
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(segment_distance_sq(0, 0, 10, 0, c.px, c.py), c.expected) << c.px;
    // A segment of no length is its point, not a division by zero.
    EXPECT_FLOAT_EQ(segment_distance_sq(2, 2, 2, 2, 5, 6), 25);
}

TEST(Planar, PointArithmetic) {
    Point2 a{3, -3}, b{10, 20}, out{};
    EXPECT_EQ(point2_add(&out, &a, &b), &out);
    EXPECT_EQ(out.x, 13);
    EXPECT_EQ(out.y, 17);
    point2_sub(&out, &a, &b);
    EXPECT_EQ(out.x, -7);
    EXPECT_EQ(out.y, -23);
    point2_scale(&out, &a, 0.5f);  // truncated toward zero on both sides
    EXPECT_EQ(out.x, 1);
    EXPECT_EQ(out.y, -1);
    point2_scale_by(&out, 2.6f, &b);
    EXPECT_EQ(out.x, 26);
    EXPECT_EQ(out.y, 52);
}

}  // namespace
