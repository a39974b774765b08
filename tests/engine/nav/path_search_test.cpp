#include <gtest/gtest.h>

#include <cmath>

#include "engine/nav/mesh_geometry.h"
#include "engine/nav/path_mesh.h"
#include "engine/nav/way_points.h"
#include "tests/engine/nav/nav_fixtures.h"

namespace {

constexpr i32 kBudget = 100;

i32 find(PathMesh& mesh, WayPointList& list, D3DVECTOR start, D3DVECTOR goal, float radius = 0, i32 budget = kBudget) {
    return mesh.find_path(start, goal, &list, radius, 0, budget, 0, 0, 0);
}

// No leg of the way passes through the pillar (150..250 on both axes).
void expect_clear_of_pillar(const WayPointList& list) {
    for (i32 i = 1; i <= list.count(); i++) {
        const WayPoint* a = list.get(i - 1);
        const WayPoint* b = list.get(i);
        const i32 ax = i32(std::lround(a->point[0])), ay = i32(std::lround(a->point[1]));
        const i32 bx = i32(std::lround(b->point[0])), by = i32(std::lround(b->point[1]));
        EXPECT_FALSE(segment_crosses_triangle({ax, ay, bx, by}, {150, 150}, {250, 150}, {250, 250})) << "leg " << i;
        EXPECT_FALSE(segment_crosses_triangle({ax, ay, bx, by}, {150, 150}, {250, 250}, {150, 250})) << "leg " << i;
    }
}

TEST(PathSearch, FromRoomToRoomThroughTheDoor) {
    PathMesh mesh;
    ASSERT_TRUE(nav_test::load(mesh, "two_rooms"));
    WayPointList list;
    ASSERT_EQ(find(mesh, list, {20, 180, 0}, {480, 20, 0}, 5), 1);
    ASSERT_EQ(list.count(), 3);
    const float door_x[] = {200, 300};
    for (i32 i = 1; i <= 2; i++) {
        const WayPoint* w = list.get(i);
        EXPECT_FLOAT_EQ(w->point[0], door_x[i - 1]);
        EXPECT_GE(w->point[1], 80 + 5 - 1e-3);  // kept the radius off the door posts
        EXPECT_LE(w->point[1], 120 - 5 + 1e-3);
    }
    EXPECT_FLOAT_EQ(list.destination()->point[0], 480);

    // Start and goal in one polygon: only the destination.
    ASSERT_EQ(find(mesh, list, {20, 20, 0}, {150, 150, 0}), 1);
    EXPECT_EQ(list.count(), 1);
    // A goal with a fraction is walked to but answers 0.
    EXPECT_EQ(find(mesh, list, {20, 180, 0}, {480.5f, 20, 0}), 0);
    EXPECT_EQ(list.count(), 3);
    // No polygons at all.
    PathMesh empty;
    EXPECT_EQ(find(empty, list, {0, 0, 0}, {1, 1, 0}), 0);
    EXPECT_EQ(list.count(), 0);
}

TEST(PathSearch, ClosedPolygonsAndLargeMovers) {
    PathMesh mesh;
    ASSERT_TRUE(nav_test::load(mesh, "two_rooms"));
    WayPointList list;
    mesh.polygon(2)->passability = POLY_CLOSED_TO_LARGE;
    EXPECT_EQ(find(mesh, list, {20, 100, 0}, {480, 100, 0}, 0), 1);
    EXPECT_EQ(find(mesh, list, {20, 100, 0}, {480, 100, 0}, 199.9f), 1);
    EXPECT_EQ(find(mesh, list, {20, 100, 0}, {480, 100, 0}, 200), 0);
    mesh.polygon(2)->passability = POLY_CLOSED;
    EXPECT_EQ(find(mesh, list, {20, 100, 0}, {480, 100, 0}, 0), 0);
    // The best effort ends where the line toward the goal leaves room A.
    ASSERT_EQ(list.count(), 1);
    EXPECT_FLOAT_EQ(list.destination()->point[0], 200);
    EXPECT_FLOAT_EQ(list.destination()->point[1], 100);
}

TEST(PathSearch, AroundThePillar) {
    PathMesh mesh;
    ASSERT_TRUE(nav_test::load(mesh, "pillar_room"));
    WayPointList list;
    for (float radius : {0.0f, 10.0f, 40.0f}) {
        SCOPED_TRACE(radius);
        ASSERT_EQ(find(mesh, list, {20, 200, 0}, {380, 210, 0}, radius), 1);
        EXPECT_GE(list.count(), 3);
        expect_clear_of_pillar(list);
        ASSERT_EQ(find(mesh, list, {200, 20, 0}, {200, 380, 0}, radius), 1);
        expect_clear_of_pillar(list);
    }
    // A goal inside the pillar cannot be reached: the way ends on its face.
    EXPECT_EQ(find(mesh, list, {20, 200, 0}, {200, 200, 0}), 0);
    const WayPoint* end = list.destination();
    ASSERT_NE(end, nullptr);
    const float x = end->point[0], y = end->point[1];
    const bool on_face =
        ((x == 150 || x == 250) && y >= 150 && y <= 250) || ((y == 150 || y == 250) && x >= 150 && x <= 250);
    EXPECT_TRUE(on_face) << x << "," << y;
    expect_clear_of_pillar(list);
}

TEST(PathSearch, HeavierCostLevelLosesToALongerWay) {
    PathMesh mesh;
    ASSERT_TRUE(nav_test::load(mesh, "pillar_room"));
    WayPointList list;
    // From the left piece to the right one: below the pillar is shorter for
    // this start; at cost level 4 the way goes over the top instead.
    ASSERT_EQ(find(mesh, list, {20, 100, 0}, {380, 100, 0}), 1);
    EXPECT_LT(list.get(1)->point[1], 200);
    mesh.polygon(1)->cost_level = 4;
    ASSERT_EQ(find(mesh, list, {20, 100, 0}, {380, 100, 0}), 1);
    EXPECT_GT(list.get(1)->point[1], 200);
}

TEST(PathSearch, BudgetAndBonus) {
    PathMesh mesh;
    ASSERT_TRUE(nav_test::load(mesh, "two_rooms"));
    WayPointList list;
    // No budget: the start polygon is the best, and no portal is written.
    EXPECT_EQ(find(mesh, list, {100, 100, 0}, {400, 100, 0}, 0, 0), 0);
    ASSERT_EQ(list.count(), 1);
    EXPECT_FLOAT_EQ(list.destination()->point[0], 200);

    // The size bonus: 4 x (width + depth) x bonus off the total.
    mesh.size_bonus = 1;
    ASSERT_EQ(find(mesh, list, {100, 100, 0}, {400, 100, 0}), 1);
    const MeshPolygon* door = mesh.polygon(2);
    EXPECT_EQ(door->total_cost, door->cost_so_far + door->cost_to_go - (100 + 40) * 4);

    // A counter that wrapped to 0 resets every stamp first.
    mesh.search_counter = 0;
    mesh.polygon(3)->search_stamp = 1;
    EXPECT_EQ(find(mesh, list, {100, 100, 0}, {400, 100, 0}), 1);
    EXPECT_EQ(mesh.search_counter, 2);
}

TEST(LineWalk, WalksAndClips) {
    PathMesh mesh;
    ASSERT_TRUE(nav_test::load(mesh, "l_corridor"));
    struct Case {
        float sx, sy, tx, ty;
        i32 result;
        float ex, ey;  // the target afterwards
    } cases[] = {
        {250, 50, 280, 60, 2, 280, 60},    // one polygon
        {250, 50, 250, 130, 1, 250, 100},  // 30 past the wall: stops on it
        {250, 50, 250, 105, 2, 250, 100},  // 5 past it: close enough
        {250, 50, 50, 50, 2, 50, 50},      // into the other leg
        {250, 50, 50, 250, 1, 200, 100},   // the corner's wall
        {50, 250, 50, 20, 2, 50, 20},
    };
    for (const Case& c : cases) {
        float tx = c.tx, ty = c.ty, tz = 0;
        EXPECT_EQ(mesh.walk_line(c.sx, c.sy, 0, &tx, &ty, &tz, 0, 0), c.result) << c.tx << "," << c.ty;
        EXPECT_NEAR(tx, c.ex, 1e-3);
        EXPECT_NEAR(ty, c.ey, 1e-3);
    }
    // A polygon closed to large movers stops a mover of size 1 only.
    mesh.polygon(2)->passability = POLY_CLOSED_TO_LARGE;
    float tx = 20, ty = 50, tz = 0;
    EXPECT_EQ(mesh.walk_line(250, 50, 0, &tx, &ty, &tz, 1, 0), 1);
    EXPECT_NEAR(tx, 50, 1e-3);
    tx = 20;
    ty = 50;
    EXPECT_EQ(mesh.walk_line(250, 50, 0, &tx, &ty, &tz, 0, 0), 2);
    EXPECT_EQ(tx, 20);
    // A start off the mesh.
    EXPECT_EQ(mesh.walk_line(500, 500, 0, &tx, &ty, &tz, 0, 0), 0);

    // Integer clipping against one polygon.
    i32 next = -1, ex = 0, ey = 0;
    EXPECT_EQ(mesh.clip_segment(&next, &ex, &ey, 1, 250, 50, 20, 50), 1);
    EXPECT_EQ(next, 2);
    EXPECT_EQ(ex, 50);
    EXPECT_EQ(ey, 50);
    EXPECT_EQ(mesh.clip_segment(&next, &ex, &ey, 1, 250, 50, 260, 50), 0);
    EXPECT_EQ(mesh.clip_segment(&next, &ex, &ey, 2, 250, 500, 260, 500), 0);  // the line misses it
    EXPECT_EQ(mesh.clip_segment(&next, &ex, &ey, 2, 250, 50, 260, 50), 2);    // wholly behind
    EXPECT_EQ(mesh.clip_segment(&next, &ex, &ey, 1, -200, 50, -100, 50), 2);  // wholly beyond the end
}

TEST(LineWalk, RetraceFollowsThePolygons) {
    PathMesh mesh;
    ASSERT_TRUE(nav_test::load(mesh, "l_corridor"));
    WayPointList in, out;
    in.reset(250, 50, 0, 50, 250, 0);
    in.add_portal(50, 50, 0, 50, 50, 0);  // one corner, at (50, 50)
    mesh.retrace_path(&out, in, 0, 0, 1);
    ASSERT_GE(out.count(), 2);
    for (i32 i = 1; i <= out.count(); i++) {
        const WayPoint* w = out.get(i);
        EXPECT_NE(mesh.find_polygon(w->point[0], w->point[1], 0), 0) << "way point " << i;
    }
    EXPECT_FLOAT_EQ(out.destination()->point[0], 50);
    EXPECT_FLOAT_EQ(out.destination()->point[1], 250);
}

TEST(PickInput, PointsBeforeLines) {
    PathMesh mesh;
    mesh.add_point(0, 0, 0);
    mesh.add_point(100, 0, 0);
    mesh.add_path_line(1, 2);
    mesh.add_assist_line(2, 1);
    i32 pos = 0;
    EXPECT_EQ(mesh.pick_input(5, 3, 4, &pos, 15), PathMesh::PICK_POINT);
    EXPECT_EQ(pos, 1);
    EXPECT_EQ(mesh.pick_input(5, 50, 4, &pos, 15), PathMesh::PICK_PATH_LINE);
    EXPECT_EQ(mesh.pick_input(5, 50, 4, &pos, PathMesh::PICK_ASSIST_LINE), PathMesh::PICK_ASSIST_LINE);
    EXPECT_EQ(mesh.pick_input(5, 50, 6, &pos, 15), 0);
    EXPECT_EQ(mesh.pick_input(5, 3, 4, &pos, PathMesh::PICK_SECONDARY_LINE), 0);
}

}  // namespace
