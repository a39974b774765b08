/*
 * Checks the region codes, the segment clipper and the tests of polygons against rectangles and
 * segments against boxes. Small tables fix the exact answers, including touching at a single
 * point, and degenerate input must meet nothing. Random shapes are then compared with two slower
 * methods that share no code with the clipper: separating axes for triangles, and walking along
 * the segment in small steps. Cases too close to touching are skipped there.
 */
#include "engine/physics/clip.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

#include "tests/engine/physics/physics_test_util.h"

namespace {

using physics_test::kNaN;

TEST(Clipping, RegionCodes) {
    // Unit rectangle and box; a point on a bound is inside.
    EXPECT_EQ(outcode_2d(0, 1, 0, 1, 0, 1), 0);
    EXPECT_EQ(outcode_2d(-1, 0.5f, 0, 1, 0, 1), OUT2_LEFT);
    EXPECT_EQ(outcode_2d(2, 2, 0, 1, 0, 1), OUT2_RIGHT | OUT2_ABOVE);
    // Plain numbers pin the bit values themselves and not just the names. Below alone is 2, and a
    // point both left and above carries two bits, 8 + 1 = 9.
    EXPECT_EQ(outcode_2d(0.5f, -1, 0, 1, 0, 1), 2);
    EXPECT_EQ(outcode_2d(-1, 2, 0, 1, 0, 1), 9);
    EXPECT_EQ(outcode_3d(1, 0, 0.5f, 0, 1, 0, 1, 0, 1), 0);
    EXPECT_EQ(outcode_3d(-1, 0.5f, 0.5f, 0, 1, 0, 1, 0, 1), 16);
    // One bit for each axis on which the point is outside: beyond in x gives 32 here, where the
    // point short of the box in x gave 16.
    EXPECT_EQ(outcode_3d(2, -1, 2, 0, 1, 0, 1, 0, 1), 32 | 4 | 1);
    EXPECT_EQ(outcode_3d(0.5f, 2, -1, 0, 1, 0, 1, 0, 1), 8 | 2);
}

// The clipper moves the ends in place, so the test hands it copies. Where check_ends is false the
// row leaves open where the ends finish up.
struct SegmentCase {
    const char* what;
    float x0, y0, x1, y1;
    bool meets;
    float cx0, cy0, cx1, cy1;  // the ends afterwards (checked when meeting or unchanged)
    bool check_ends;
};

TEST(Clipping, SegmentAgainstRectangle) {
    // The diagonal from below reaches y = 0 at x = 1 and is past the right bound from there on, so
    // both ends shrink to (1, 0), and that single point counts as meeting. The row with one end
    // left and one above follows y = x + 1.8 and passes x = 0 at 1.8, a miss although its ends
    // share no outside bound.
    const SegmentCase cases[] = {
        {"inside, unchanged", 0.2f, 0.2f, 0.8f, 0.6f, true, 0.2f, 0.2f, 0.8f, 0.6f, true},
        {"beyond one bound, unchanged", -2, 0, -1, 1, false, -2, 0, -1, 1, true},
        {"crossing horizontally", -1, 0.5f, 3, 0.5f, true, 0, 0.5f, 1, 0.5f, true},
        {"crossing diagonally from below", 0.5f, -1, 1.5f, 1, true, 1, 0, 1, 0, true},
        {"past the corner outside", -1, 1.5f, 0.5f, 3, false, 0, 0, 0, 0, false},
        {"past the corner, one end left and one above", -1, 0.8f, 0.2f, 2, false, 0, 0, 0, 0, false},
        {"along the diagonal", -1, 2, 1, 0, true, 0, 1, 1, 0, true},
    };
    for (const SegmentCase& c : cases) {
        SCOPED_TRACE(c.what);
        float x0 = c.x0, y0 = c.y0, x1 = c.x1, y1 = c.y1;
        ASSERT_EQ(clip_segment_2d(x0, y0, x1, y1, 0, 1, 0, 1), c.meets);
        if (c.check_ends) {
            EXPECT_NEAR(x0, c.cx0, 1e-6f);
            EXPECT_NEAR(y0, c.cy0, 1e-6f);
            EXPECT_NEAR(x1, c.cx1, 1e-6f);
            EXPECT_NEAR(y1, c.cy1, 1e-6f);
        }
    }
}

TEST(Clipping, DegenerateInputMeetsNothing) {
    float x0 = 0.5f, y0 = 0.5f, x1 = 0.6f, y1 = 0.6f;
    // An empty rectangle used to send the bound-hopping loop round forever.
    EXPECT_FALSE(clip_segment_2d(x0, y0, x1, y1, 1, 0, 0, 1));
    x0 = kNaN;
    EXPECT_FALSE(clip_segment_2d(x0, y0, x1, y1, 0, 1, 0, 1));
    Point2f square[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    // The x bounds run from 0.2 down to 0.1, so the rectangle is empty and even a square lying
    // over it meets nothing.
    EXPECT_FALSE(polygon_meets_rect(square, 4, 0.2f, 0.1f, 0, 1));
    // One NaN corner refuses the whole polygon, although the other three touch the rectangle.
    square[2].x = kNaN;
    EXPECT_FALSE(polygon_meets_rect(square, 4, 0, 1, 0, 1));
    EXPECT_FALSE(segment_meets_box({kNaN, 0, 0}, {1, 1, 1}, Box3{{0, 0, 0}, {1, 1, 1}}));
    EXPECT_FALSE(segment_meets_box({0.5f, 0.5f, 0.5f}, {0.6f, 0.5f, 0.5f}, Box3{{0, 0, 1}, {1, 1, 0}}));
}

struct PolygonCase {
    const char* what;
    std::vector<Point2f> points;
    bool meets;
};

TEST(Clipping, PolygonAgainstRectangle) {
    // Bounding boxes would not be enough for "round the corner": they overlap, but the slanted
    // edge y = x + 1.5 passes above the corner (0, 1). The enclosing triangle is the opposite
    // trap, with no point inside and no edge crossing.
    const PolygonCase cases[] = {
        {"no points", {}, false},
        {"all inside", {{0.1f, 0.1f}, {0.9f, 0.1f}, {0.5f, 0.9f}}, true},
        {"some inside", {{0.5f, 0.5f}, {3, 0.5f}, {3, 3}}, true},
        {"encloses the rectangle", {{-1, -1}, {3, -1}, {1, 4}}, true},
        {"spans x within the y bounds", {{-1, 0.4f}, {2, 0.4f}, {2, 0.6f}, {-1, 0.6f}}, true},
        {"spans y within the x bounds", {{0.4f, -1}, {0.6f, -1}, {0.6f, 2}, {0.4f, 2}}, true},
        {"beyond one bound", {{2, 0}, {3, 0}, {3, 1}}, false},
        {"round the corner, outside", {{-1, 0.5f}, {0.5f, 2}, {-1, 2}}, false},
        {"cutting a corner", {{-1, 1.5f}, {1.5f, -1}, {-1, -1}}, true},
    };
    for (const PolygonCase& c : cases) {
        SCOPED_TRACE(c.what);
        // For the row without points data() may be null, so the count of 0 has to settle the
        // answer before any point is read.
        EXPECT_EQ(polygon_meets_rect(c.points.data(), i32(c.points.size()), 0, 1, 0, 1), c.meets);
    }
}

// Separating-axis test of a triangle and the unit square, for the
// cross-check: the largest gap along the square's axes and the edge normals.
float triangle_square_gap(const Point2f* t) {
    float gap = -1e30f;
    auto along = [&](float ax, float ay) {
        // Unit length makes the gap a true distance, which the caller needs in order to compare it
        // with its tolerance. The triangle's edges must not have zero length.
        float len = std::sqrt(ax * ax + ay * ay);
        ax /= len;
        ay /= len;
        float tmin = 1e30f, tmax = -1e30f, smin = 1e30f, smax = -1e30f;
        for (int i = 0; i < 3; i++) {
            float v = t[i].x * ax + t[i].y * ay;
            tmin = std::fmin(tmin, v);
            tmax = std::fmax(tmax, v);
        }
        const Point2f square[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (const Point2f& p : square) {
            float v = p.x * ax + p.y * ay;
            smin = std::fmin(smin, v);
            smax = std::fmax(smax, v);
        }
        // Positive when the two spans are apart on this axis, negative by the depth of the overlap
        // otherwise. One positive axis is enough to separate the shapes, hence the largest value
        // over all axes.
        gap = std::fmax(gap, std::fmax(smin - tmax, tmin - smax));
    };
    along(1, 0);
    along(0, 1);
    for (int i = 0; i < 3; i++) {
        const Point2f &a = t[i], &b = t[(i + 1) % 3];
        // The edge turned by a right angle. For two convex shapes in the plane the edge normals
        // are the only axes that need trying.
        along(b.y - a.y, a.x - b.x);
    }
    return gap;
}

TEST(Clipping, RandomTrianglesAgreeWithSeparatingAxes) {
    physics_test::Cases rng;
    int meeting = 0, apart = 0;
    for (int n = 0; n < 400; n++) {
        Point2f t[3];
        for (Point2f& p : t) p = Point2f{rng.uniform(-2, 3), rng.uniform(-2, 3)};
        float gap = triangle_square_gap(t);
        if (std::fabs(gap) < 1e-3f) continue;
        SCOPED_TRACE(testing::Message() << "case " << n);
        EXPECT_EQ(polygon_meets_rect(t, 3, 0, 1, 0, 1), gap < 0);
        (gap < 0 ? meeting : apart)++;
    }
    EXPECT_GT(meeting, 50);
    EXPECT_GT(apart, 50);
}

// Segments against boxes, and against rectangles in 2D, checked by walking
// the segment in small steps.
TEST(Clipping, RandomSegmentsAgreeWithSampling) {
    physics_test::Cases rng;
    const Box3 box{{-1, -0.5f, 0}, {1.5f, 1, 2}};
    int meeting = 0, apart = 0;
    for (int n = 0; n < 400; n++) {
        D3DVECTOR a = rng.vec(-3, 3), b = rng.vec(-3, 3);
        float nearest = 1e30f;
        for (int i = 0; i <= 4000; i++) {
            D3DVECTOR p = physics_test::add(a, physics_test::scaled(physics_test::sub(b, a), i / 4000.0f));
            nearest = std::fmin(nearest, physics_test::point_box_distance(p, box));
        }
        // A segment is at most about 10.4 long, so samples lie no more than 0.0026 apart. One that
        // grazes the box between two samples still comes out well under 0.01 and is skipped, while
        // from 0.01 up it is a real miss.
        if (nearest > 0 && nearest < 0.01f) continue;
        SCOPED_TRACE(testing::Message() << "case " << n);
        bool meets = segment_meets_box(a, b, box);
        EXPECT_EQ(meets, nearest == 0);
        (meets ? meeting : apart)++;

        // The same segment flattened onto the xy rectangle of the box.
        Box3 flat{{box.min.x, box.min.y, 0}, {box.max.x, box.max.y, 0}};
        float nearest_2d = 1e30f;
        for (int i = 0; i <= 4000; i++) {
            D3DVECTOR p = physics_test::add(a, physics_test::scaled(physics_test::sub(b, a), i / 4000.0f));
            p.z = 0;
            nearest_2d = std::fmin(nearest_2d, physics_test::point_box_distance(p, flat));
        }
        if (nearest_2d > 0 && nearest_2d < 0.01f) continue;
        // The clipper overwrites its arguments, and a and b are still needed below as the original
        // line.
        float x0 = a.x, y0 = a.y, x1 = b.x, y1 = b.y;
        bool clipped = clip_segment_2d(x0, y0, x1, y1, box.min.x, box.max.x, box.min.y, box.max.y);
        ASSERT_EQ(clipped, nearest_2d == 0);
        if (clipped) {
            // The clipped ends lie in the rectangle and on the original line.
            for (Point2f p : {Point2f{x0, y0}, Point2f{x1, y1}}) {
                EXPECT_EQ(
                    outcode_2d(p.x, p.y, box.min.x - 1e-5f, box.max.x + 1e-5f, box.min.y - 1e-5f, box.max.y + 1e-5f),
                    0);
                // This is the point's distance from the line times the segment's length, so it is
                // zero on the line.
                float cross = (p.x - a.x) * (b.y - a.y) - (p.y - a.y) * (b.x - a.x);
                EXPECT_NEAR(cross, 0, 1e-4f);
            }
        }
    }
    EXPECT_GT(meeting, 50);
    EXPECT_GT(apart, 50);
}

}  // namespace
