#include "engine/nav/way_points.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/nav/mesh_geometry.h"

namespace {

void expect_point(const WayPoint* w, float x, float y) {
    ASSERT_NE(w, nullptr);
    EXPECT_NEAR(w->point[0], x, 1e-3) << "y " << w->point[1];
    EXPECT_NEAR(w->point[1], y, 1e-3) << "x " << w->point[0];
}

TEST(WayPointList, OrderAndAccess) {
    WayPointList list;
    list.reset(0, 0, 0, 100, 0, 0);
    EXPECT_EQ(list.count(), 1);
    EXPECT_EQ(list.get(0), &list.origin);
    expect_point(list.get(1), 100, 0);
    EXPECT_EQ(list.get(2), nullptr);
    EXPECT_EQ(list.get(-1), nullptr);
    list.add_portal(40, -10, 0, 40, 10, 0);
    EXPECT_EQ(list.count(), 2);
    expect_point(list.get(1), 40, 0);
    expect_point(list.get(2), 100, 0);
    EXPECT_EQ(list.destination(), list.get(2));
    list.add_portal(1, 0, 0, 2, 0, 0);
    EXPECT_FLOAT_EQ(list.get(1)->point[0], 1.5f);

    list.set_destination(90, 5, 1);
    expect_point(list.get(3), 90, 5);
    EXPECT_EQ(list.get(3)->portal_a[1], 5);
    WayPoint w{{7, 8, 9}, {7, 8, 9}, {7, 8, 9}};
    list.push_destination(w);
    EXPECT_EQ(list.count(), 4);
    expect_point(list.get(4), 7, 8);
    expect_point(list.get(3), 90, 5);

    list.translate(10, 20, 0);
    expect_point(list.get(0), 10, 20);
    EXPECT_EQ(list.get(2)->portal_a[0], 40);  // portals stay
    list.scale(2, 1);
    expect_point(list.get(0), 20, 40);

    WayPointList copy;
    copy.copy(list);
    ASSERT_EQ(copy.count(), 4);
    EXPECT_EQ(std::memcmp(copy.get(2), list.get(2), sizeof(WayPoint)), 0);

    list.reset_f(1.5f, -2.5f, 0, 3.7f, 0, 0);
    EXPECT_EQ(list.origin.portal_a[0], 1);
    EXPECT_EQ(list.origin.portal_a[1], -2);
    EXPECT_FLOAT_EQ(list.origin.point[0], 1.5f);
}

TEST(WayPointList, PackedForm) {
    WayPointList list;
    list.reset(5, 6, 7, 100, 200, 3);
    list.add_portal(40, -10, 0, 40, 10, 0);
    list.add_portal(20, -10, 1, 20, 10, 1);
    list.get(1)->point[1] = 3.25f;
    EXPECT_EQ(list.write_packed(nullptr), 148);
    std::vector<u8> record(148, 0xCD);
    EXPECT_EQ(list.write_packed(record.data()), 148);
    EXPECT_EQ(record[0], 3);
    EXPECT_EQ(record[2], 36);

    WayPointList back;
    EXPECT_EQ(back.read_packed(record.data(), 148), 148);
    ASSERT_EQ(back.count(), 3);
    for (i32 i = 0; i <= 3; i++) EXPECT_EQ(std::memcmp(back.get(i), list.get(i), sizeof(WayPoint)), 0) << i;

    // A record shorter than its header promises is refused, not read past.
    EXPECT_EQ(back.read_packed(record.data(), 147), 0);
    EXPECT_EQ(back.count(), 0);
    EXPECT_EQ(back.read_packed(record.data(), 3), 0);

    WayPointList only;
    only.reset(1, 2, 3, 1, 2, 3);
    only.empty();
    std::vector<u8> small(only.write_packed(nullptr));
    ASSERT_EQ(small.size(), 40u);
    only.write_packed(small.data());
    EXPECT_EQ(back.read_packed(small.data(), 40), 40);
    EXPECT_EQ(back.count(), 0);
    expect_point(back.get(0), 1, 2);
}

TEST(WayPointGeometry, ShrinkAndCross) {
    float ax = 0, ay = 0, bx = 10, by = 0;
    EXPECT_FALSE(shrink_segment(&ax, &ay, &bx, &by, 5));
    EXPECT_EQ(bx, 10);
    bx = 12;
    EXPECT_TRUE(shrink_segment(&ax, &ay, &bx, &by, 5));
    EXPECT_FLOAT_EQ(ax, 5);
    EXPECT_FLOAT_EQ(bx, 7);

    LineCrossing<i64> x;
    EXPECT_EQ(segment_intersection({0, 0, 10, 0}, {5, 5, 5, -5}, &x), 100);
    EXPECT_EQ(x.den, 100);
    EXPECT_EQ(x.t, 50);
    EXPECT_EQ(x.u, 50);
    EXPECT_EQ(compare_fractions(1, 3, 2, 6), 0);
    EXPECT_LT(compare_fractions(1, 3, 1, 2), 0);
    EXPECT_EQ(point_segment_distance_sq(15, 3, 0, 0, 10, 0), 34);  // beyond B: to B
    EXPECT_EQ(point_segment_distance_sq(5, 3, 0, 0, 10, 0), 9);
    EXPECT_TRUE(point_near_line(0, 0, 10, 0, 5, 3, 3));
    EXPECT_FALSE(point_near_line(0, 0, 10, 0, 12, 0, 5));  // near the end but beyond the span

    struct Case {
        i32 ax, ay, bx, by;
        bool crosses;
    } cases[] = {
        {0, 0, 10, 0, false},     // along an edge
        {-5, 2, 15, 2, true},     // in across one edge, out across another
        {2, 2, 3, 3, true},       // wholly inside
        {-5, -5, 0, 0, false},    // touching a corner
        {-5, 12, 15, 12, false},  // beside it
        {5, -5, 5, 0, false},     // ending on an edge
    };
    for (const Case& c : cases)
        EXPECT_EQ(segment_crosses_triangle({c.ax, c.ay, c.bx, c.by}, {0, 0}, {10, 0}, {0, 10}), c.crosses)
            << c.ax << "," << c.ay << " " << c.bx << "," << c.by;
}

// A way through portals: origin, portals (a on the left), destination.
void make(WayPointList& list, i32 sx, i32 sy, i32 gx, i32 gy, std::initializer_list<std::array<i32, 4>> portals) {
    list.reset(sx, sy, 0, gx, gy, 0);
    // add_portal puts each new portal nearest the origin: add them backwards.
    std::vector<std::array<i32, 4>> p(portals);
    for (auto it = p.rbegin(); it != p.rend(); ++it) list.add_portal((*it)[0], (*it)[1], 0, (*it)[2], (*it)[3], 0);
}

TEST(WayPointSmoothing, FunnelCases) {
    WayPointList list;
    // A straight corridor: every way point stays in the middle of its portal.
    make(list, 0, 0, 400, 0, {{100, 50, 100, -50}, {200, 50, 200, -50}, {300, 50, 300, -50}});
    list.smooth(5, 0, 0, 0);
    ASSERT_EQ(list.count(), 4);
    for (i32 i = 1; i <= 3; i++) expect_point(list.get(i), float(100 * i), 0);
    make(list, 0, 0, 400, 0, {{100, 50, 100, -50}, {200, 50, 200, -50}, {300, 50, 300, -50}});
    list.smooth(5, 0, 20, 0);  // a band without an offset also keeps the middle
    for (i32 i = 1; i <= 3; i++) expect_point(list.get(i), float(100 * i), 0);

    // A turn to the left at once: the first way point lands on its portal's
    // left end, moved in by the radius.
    make(list, 0, 0, 0, 400, {{100, 50, 100, -50}, {-50, 200, -150, 200}});
    list.smooth(10, 0, 0, 0);
    expect_point(list.get(1), 100, 40);

    // A portal narrower than twice the radius keeps its midpoint.
    make(list, 0, 0, 400, 100, {{100, 4, 100, -4}});
    list.smooth(5, 0, 0, 0);
    expect_point(list.get(1), 100, 0);

    // With a band wider than the funnel, the offset chooses the side: the
    // next portal lies within half the band, so the look-ahead stops there.
    make(list, 0, 0, 400, 0, {{100, 50, 100, -50}, {110, 50, 110, -50}});
    list.smooth(0, 25, 100, 0);  // e = 62.5, d = 250: t = 0.25, toward the portal_a end
    expect_point(list.get(1), 100, 25);
    make(list, 0, 0, 400, 0, {{100, 50, 100, -50}, {110, 50, 110, -50}});
    list.smooth(0, -25, 100, 0);
    expect_point(list.get(1), 100, -25);
    // Without a band the offset does nothing.
    make(list, 0, 0, 400, 0, {{100, 50, 100, -50}, {110, 50, 110, -50}});
    list.smooth(0, 25, 0, 0);
    expect_point(list.get(1), 100, 0);

    // Way points on top of each other are merged; the destination stays.
    make(list, 0, 0, 100, 0, {{50, 10, 50, -10}, {50, 10, 50, -10}});
    list.smooth(0, 0, 0, 0);
    EXPECT_EQ(list.count(), 2);
    expect_point(list.get(2), 100, 0);

    // A destination alone is left as it is.
    list.reset(0, 0, 0, 9, 9, 0);
    list.smooth(5, 1, 1, 0);
    EXPECT_EQ(list.count(), 1);
    expect_point(list.get(1), 9, 9);
}

}  // namespace
