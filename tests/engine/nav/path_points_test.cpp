// Way points of the path graph: the point list and its straightening, the
// straight-run probe it checks shortcuts with, and the way-point route.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/nav/path_nodes.h"
#include "engine/nav/path_points.h"
#include "tests/engine/nav/path_graph_fixtures.h"

namespace {

using path_test::add_link;
using path_test::add_node;

constexpr i32 kRouteBudget = 50;

// An empty list and a list of one both answer last_index() 0, so the loop tests count as well;
// without that it would go on to read the first point of an empty list.
std::vector<D3DVECTOR> positions(const PathPoints& p) {
    std::vector<D3DVECTOR> out;
    for (i32 i = 0; i <= p.last_index() && p.count; i++) out.push_back(p.get(i)->position);
    return out;
}

TEST(PathPointList, ListOperations) {
    PathPoints p;
    EXPECT_EQ(p.last_index(), 0);
    EXPECT_EQ(p.last(), nullptr);
    p.add(1, 0, 0, 0, 0);
    p.set_last({9, 9, 9}, 4);
    EXPECT_EQ(p.get(0)->position.x, 1) << "a list of one point keeps it";
    p.add(3, 0, 0, 2, 7);
    // The fifth argument is the place, counted from 1 whereas get() counts from 0: place 2 puts x
    // = 2 between 1 and 3. The 99 of the next call lies past the end and appends.
    p.insert_at(2, 0, 0, 0, 2, 0);
    p.insert_at(4, 0, 0, 0, 99, 0);
    EXPECT_EQ(p.last_index(), 3);
    for (i32 i = 0; i < 4; i++) EXPECT_EQ(p.get(i)->position.x, float(i + 1)) << i;
    EXPECT_EQ(p.get(-1), nullptr);
    EXPECT_EQ(p.get(4), nullptr);
    EXPECT_EQ(p.get(2)->extra, 7);
    p.set_last({5, 5, 5}, 1);
    EXPECT_EQ(p.last()->position.x, 5);
    EXPECT_EQ(p.last()->point_type, 1);
    // Four points less the one at index 0 leave three, so the last index of 2 below also proves
    // that remove(-1) took nothing away.
    p.remove(0);
    p.remove(-1);
    EXPECT_EQ(p.get(0)->position.x, 2);
    EXPECT_EQ(p.last_index(), 2);

    PathRecordList a;
    u8 record[PathRecordList::kRecordBytes];
    for (u8 k = 1; k <= 3; k++) {
        std::memset(record, k, sizeof record);
        a.append(record);
    }
    PathRecordList b(a);
    // c holds four records before the assignment, one more than a, so a count of 3 shows that
    // assigning replaces the old contents. Records are read from place 1, unlike the points above.
    PathRecordList c;
    c.append(record);
    c.append(record);
    c.append(record);
    c.append(record);
    c = a;
    for (const PathRecordList* copy : {&b, &c}) {
        ASSERT_EQ(copy->count, 3);
        for (i32 k = 1; k <= 3; k++) EXPECT_EQ(std::memcmp(copy->get(k), a.get(k), sizeof record), 0) << k;
    }
}

TEST(PathPointList, StraighteningDropsFreeCornersAndKeepsTypedOnes) {
    PathNodes g;
    g.init();
    add_node(g, 0, 0, 0, 100);  // one wide open area
    struct Case {
        i32 middle_type;
        i32 left;
    };
    // All three points lie within the open area, so the direct run from (0,0) to (20,0) is clear
    // in both cases. The type of the middle point decides: 0 lets it go and leaves 2 points, 3
    // holds it and leaves 3.
    for (const Case c : {Case{0, 2}, Case{3, 3}}) {
        PathPoints p;
        p.add(0, 0, 0, 0, 0);
        p.add(10, 5, 0, c.middle_type, 0);
        p.add(20, 0, 0, 0, 0);
        p.straighten(g, 0, 0);
        EXPECT_EQ(p.count, c.left) << c.middle_type;
    }
}

TEST(PathPointList, StraighteningGivesUpOnAnAnchorAfterSixFailedShortcuts) {
    PathNodes g;
    g.init();
    add_node(g, 0, 0, 0, 100);
    // The origin, then `far` points outside the area, then two inside it:
    // the shortcut from the origin to the first point inside is free, but it
    // is the (far + 1)th try.
    struct Case {
        i32 far;
        bool reached;
    };
    for (const Case c : {Case{6, true}, Case{7, false}}) {
        PathPoints p;
        p.add(0, 0, 0, 0, 0);
        for (i32 k = 1; k <= c.far; k++) p.add(1000, float(k), 0, 0, 0);
        p.add(50, 0, 0, 0, 0);
        p.add(60, 0, 0, 0, 0);
        p.straighten(g, 0, 0);
        // Untouched, the list has far + 3 points: 9 in the first case, 10 in the second. The
        // second must keep all 10, so the later anchors out at x = 1000 may not find a shortcut of
        // their own either.
        EXPECT_EQ(p.count < c.far + 3, c.reached) << c.far << " points away: " << p.count << " left";
    }
}

TEST(PathProbe, StraightRunsThroughNodesAndLanes) {
    PathNodes g;
    g.init();
    PathNode* a = add_node(g, 0, 0, 0, 5);
    PathNode* b = add_node(g, 1000, 0, 0, 5);
    add_link(g, a, b, 10);
    add_node(g, 0, 500, 0, 1);
    add_node(g, 0, 800, 0, 1.5f);
    // Directions have length 1, so results are plain distances. A lane reaches its link width to
    // either side of the line: going across from (500,0), width 10 allows 10, and a radius of 2
    // leaves 8. In the second case the run at y = 3 leaves the far circle at 1000 + sqrt(25 - 9) =
    // 1004, which is 994 from x = 10.
    struct Case {
        const char* what;
        D3DVECTOR start, direction;
        float length, radius, result;
    };
    // Two answers are easily misread: a length of 0 gives 1 inside an area, and a stretch of
    // exactly 1 gives the same 0 as a start outside.
    const Case cases[] = {
        {"along the lane's middle", {0, 0, 0}, {1, 0, 0}, 500, 0, 500},
        {"parallel to the lane side: its end and the far circle", {10, 3, 0}, {1, 0, 0}, 5000, 0, 994},
        {"across the lane", {500, 0, 0}, {0, 1, 0}, 100, 0, 10},
        {"across the lane, less the radius", {500, 0, 0}, {0, 1, 0}, 100, 2, 8},
        {"length 0", {0, 0, 0}, {1, 0, 0}, 0, 0, 1},
        {"outside every area", {300, 300, 0}, {1, 0, 0}, 100, 0, 0},
        {"a crossing of one unit is no progress", {0, 500, 0}, {1, 0, 0}, 100, 0, 0},
        {"a crossing of 1.5 is", {0, 800, 0}, {1, 0, 0}, 100, 0, 1.5f},
    };
    for (const Case& c : cases) {
        float width = -1;
        EXPECT_NEAR(g.straight_run_length(c.start, c.direction, c.length, c.radius, &width), c.result, 1e-3) << c.what;
    }
    float width = -1;
    g.straight_run_length({500, 0, 0}, {1, 0, 0}, 10, 0, &width);
    EXPECT_EQ(width, 10) << "the width of the last link considered";
    PathNodes empty;
    EXPECT_EQ(empty.straight_run_length({0, 0, 0}, {1, 0, 0}, 10, 0, nullptr), 0);
}

TEST(PathWayPoints, OneNodeRoutes) {
    struct Case {
        const char* what;
        float radius, agent;
        D3DVECTOR goal;
        std::vector<D3DVECTOR> points;
    };
    const Case cases[] = {
        {"goal inside the usable circle", 20, 0, {5, 5, 0}, {{0, 0, 0}, {5, 5, 0}}},
        {"goal outside: pulled back where the probe stops", 20, 0, {50, 0, 0}, {{0, 0, 0}, {20, 0, 0}}},
        {"node narrower than the traveller", 2, 5, {1, 0, 0}, {{0, 0, 0}}},
    };
    for (const Case& c : cases) {
        PathNodes g;
        g.init();
        PathNode* n = add_node(g, 0, 0, 0, c.radius);
        n->node_type = 4;
        PathPoints p;
        PathNode* last = nullptr;
        // The answer is 1 in all three cases, even where the goal is pulled back to (20,0) or just
        // the start is written, so a caller has to look at the points to learn how far the way
        // goes.
        EXPECT_EQ(g.find_route_points({0, 0, 0}, c.goal, &p, c.agent, kRouteBudget, &last, 0), 1) << c.what;
        EXPECT_EQ(last, n);
        const std::vector<D3DVECTOR> got = positions(p);
        ASSERT_EQ(got.size(), c.points.size()) << c.what;
        for (size_t i = 0; i < got.size(); i++) {
            EXPECT_NEAR(got[i].x, c.points[i].x, 1e-3) << c.what << " " << i;
            EXPECT_NEAR(got[i].y, c.points[i].y, 1e-3) << c.what << " " << i;
        }
        EXPECT_EQ(p.get(0)->point_type, 4) << "the start carries the node's type";
        if (p.count > 1) {
            EXPECT_EQ(p.get(1)->point_type, 0);
        }
    }
    PathNodes bare;
    PathPoints p;
    EXPECT_EQ(bare.find_route_points({0, 0, 0}, {1, 0, 0}, &p, 0, kRouteBudget, nullptr, 0), 0);
    EXPECT_EQ(p.count, 0);
}

TEST(PathWayPoints, EntryAndExitPointsSitOnTheUsableCircles) {
    // An L: A (0,0) to B (100,0) to C (100,100); lanes as wide as the
    // traveller, so the random sideways offset has no room and every entry
    // and exit point lies on the link's line at the usable radius.
    PathNodes g;
    g.init();
    PathNode* a = add_node(g, 0, 0, 0, 10);
    PathNode* b = add_node(g, 100, 0, 0, 10);
    PathNode* c = add_node(g, 100, 100, 0, 10);
    add_link(g, a, b, 2);
    add_link(g, b, c, 2);
    PathRoute route;
    ASSERT_EQ(g.find_route({0, 0, 0}, {100, 100, 0}, &route, 2, kRouteBudget, nullptr), 1);
    PathPoints p;
    g.build_route_points(&route, &p, {0, 0, 0}, {100, 100, 0}, 2, nullptr, c);
    const std::vector<D3DVECTOR> got = positions(p);
    ASSERT_GE(got.size(), 4u);
    EXPECT_EQ(got.front().x, 0);
    EXPECT_EQ(got.back().y, 100);
    bool entry = false, exit = false;
    // The points between the first and the last must belong to B. The usable radius is 10 - 2 = 8,
    // which puts the entry at (92,0) and the exit at (100,8). The two flags are needed because the
    // checks in the loop would also pass with one of these points missing.
    for (size_t i = 1; i + 1 < got.size(); i++) {
        const D3DVECTOR& q = got[i];
        if (q.x == 0 && q.y == 0) continue;  // leaving the start where it stands
        EXPECT_NEAR(std::hypot(q.x - 100, q.y), 8, 1e-3) << i;
        EXPECT_TRUE(std::fabs(q.y) < 1e-3 || std::fabs(q.x - 100) < 1e-3) << i;
        entry |= std::fabs(q.x - 92) < 1e-3;
        exit |= std::fabs(q.y - 8) < 1e-3;
    }
    EXPECT_TRUE(entry);
    EXPECT_TRUE(exit);
}

TEST(PathWayPoints, FailedRoutesAndNodesOfOneKind) {
    {
        PathNodes g;
        g.init();
        PathNode* a = add_node(g, 0, 0, 0, 10);
        PathNode* b = add_node(g, 100, 0, 0, 10);
        add_node(g, 500, 0, 0, 10);  // the goal, out of reach
        add_link(g, a, b);
        PathPoints p;
        PathNode* last = nullptr;
        // A failed search still writes a way and sets last, so an answer of 0 does not mean that p
        // is empty.
        EXPECT_EQ(g.find_route_points({0, 0, 0}, {500, 0, 0}, &p, 0, kRouteBudget, &last, 0), 0);
        EXPECT_EQ(last, b);
        ASSERT_GE(p.count, 2);
        EXPECT_EQ(p.last()->position.x, 100) << "the way ends at the best node reached";
        EXPECT_EQ(p.last()->position.y, 0);
    }
    {
        // B and C are the two sides of a crossing (type 3).
        PathNodes g;
        g.init();
        const float xs[] = {0, 100, 120, 220};
        for (float x : xs) add_node(g, x, 0, 0, 10);
        // Node numbers start at 1, so 2 and 3 are the nodes at x = 100 and x = 120.
        g.get_node(2)->node_type = g.get_node(3)->node_type = 3;
        for (i32 i = 1; i < 4; i++) add_link(g, g.get_node(i), g.get_node(i + 1), 5);
        PathPoints p;
        EXPECT_EQ(g.find_route_points({0, 0, 0}, {220, 0, 0}, &p, 0, kRouteBudget, nullptr, 0), 1);
        // The nodes all lie on the line y = 0, so position alone gives no reason to keep a point
        // between 0 and 220; its type has to hold the one at 120.
        bool crossing_kept = false;
        for (i32 i = 0; i <= p.last_index(); i++)
            crossing_kept |= p.get(i)->position.x == 120 && p.get(i)->point_type == 3;
        EXPECT_TRUE(crossing_kept) << "the far side of the crossing, with its type, survives straightening";
        EXPECT_EQ(p.last()->position.x, 220);
    }
}

}  // namespace
