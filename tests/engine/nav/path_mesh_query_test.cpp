#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/base/height_grid.h"
#include "engine/nav/mesh_instances.h"
#include "engine/nav/path_mesh.h"
#include "tests/engine/nav/nav_fixtures.h"

namespace {

datagen::WalkMesh from_text(const char* text) { return datagen::parse_walk_mesh_source(text, "test"); }

TEST(PathMeshQuery, PointsOnTheSampleMeshes) {
    PathMesh room, corridor;
    ASSERT_TRUE(nav_test::load(room, "pillar_room"));
    ASSERT_TRUE(nav_test::load(corridor, "l_corridor"));
    struct Case {
        PathMesh* mesh;
        float x, y, radius;
        i32 expected;
    } cases[] = {
        {&room, 100, 20, 0, 1},     {&room, 380, 200, 0, 2},    {&room, 200, 380, 0, 3},    {&room, 20, 200, 0, 4},
        {&room, 200, 200, 0, 0},                                                          // inside the pillar
        {&room, 150, 200, 0, 4},                                                          // on the pillar's face
        {&room, 500, 500, 0, 0},    {&room, 100, 20, 10, 1},    {&room, 100, 20, 25, 0},  // the outer wall within reach
        {&room, 200, 140, 20, 0},  // the pillar's face, seen from the neighbour
        {&room, 200, 100, 20, 1},   {&corridor, 250, 50, 0, 1}, {&corridor, 50, 250, 0, 2}, {&corridor, 200, 200, 0, 0},
        {&corridor, 60, 40, 30, 1},  // the disc reaches into the other leg: open
        {&corridor, 60, 40, 45, 0},  // and on to its outer wall
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.mesh->find_polygon(c.x, c.y, c.radius), c.expected) << c.x << "," << c.y << " r " << c.radius;

    EXPECT_EQ(room.nearest_polygon(200, -30), 1);
    EXPECT_EQ(room.nearest_polygon(430, 200), 2);
    const i32 in_pillar = room.nearest_polygon(200, 200);
    ASSERT_NE(in_pillar, 0);
    EXPECT_FLOAT_EQ(room.polygon(in_pillar)->distance_sq(200, 200), 2500);
    EXPECT_EQ(room.nearest_polygon_within(200, -30, 100), 0);  // 900 away, beyond the bound
    EXPECT_EQ(room.nearest_polygon_within(200, -30, 1000), 1);
    PathMesh empty;
    EXPECT_EQ(empty.find_polygon(1, 1, 0), 0);
    EXPECT_EQ(empty.nearest_polygon(1, 1), 0);
}

TEST(PathMeshQuery, ClosedPolygonsAndStackedFloors) {
    // Two floors over one square, at heights 0 and 100.
    datagen::WalkMesh src = from_text(
        "point 0 0 0\npoint 100 0 0\npoint 100 100 0\npoint 0 100 0\n"
        "point 0 0 100\npoint 100 0 100\npoint 100 100 100\npoint 0 100 100\n"
        "polygon plane 1 2 3 4\npolygon plane 5 6 7 8\n");
    PathMesh mesh;
    ASSERT_TRUE(nav_test::load(mesh, src));
    i32 above = -1, below = -1;
    float above_h = -1, below_h = -1;
    mesh.find_floor_and_ceiling(50, 50, 50, 0, &above, &above_h, &below, &below_h, 0);
    EXPECT_EQ(below, 1);
    EXPECT_EQ(above, 2);
    EXPECT_FLOAT_EQ(above_h, 100);
    EXPECT_EQ(mesh.find_polygon_near_height(50, 50, 90, 0), 2);
    EXPECT_EQ(mesh.find_polygon_near_height(50, 50, 50, 0), 0);  // no terrain polygon holds it
    mesh.polygon(1)->height_source = 0;
    EXPECT_EQ(mesh.find_polygon_near_height(50, 50, 50, 0), 1);  // but now a terrain one does

    mesh.polygon(1)->passability = POLY_CLOSED;
    mesh.find_floor_and_ceiling(50, 50, 50, 0, &above, &above_h, &below, &below_h, 0);
    EXPECT_EQ(below, 0);
    mesh.find_floor_and_ceiling(50, 50, 50, 0, &above, &above_h, &below, &below_h, 1);
    EXPECT_EQ(below, 1);
    EXPECT_FALSE(mesh.polygon(1)->contains(50, 50, 0, 0));
    EXPECT_TRUE(mesh.polygon(1)->contains(50, 50, 0, 1));
}

TEST(PathMeshQuery, TreeLeavesHoldOnePolygonEach) {
    // Four triangles whose bounds share one centre: split by index.
    datagen::WalkMesh src = from_text(
        "point 0 0 0\npoint 100 0 0\npoint 100 100 0\npoint 0 100 0\n"
        "polygon 1 2 3\npolygon 1 3 4\npolygon 2 3 4\npolygon 1 2 4\n");
    PathMesh mesh;
    ASSERT_TRUE(nav_test::load(mesh, src));
    mesh.build_tree();
    i32 leaves = 0;
    for (i32 i = 1; i <= mesh.tree->count(); i++) {
        const PathMeshTreeCell* c = static_cast<const PathMeshTreeCell*>(mesh.tree->get(i));
        EXPECT_EQ(c->polygon != nullptr, c->left == nullptr && c->right == nullptr);
        leaves += c->polygon ? 1 : 0;
    }
    EXPECT_EQ(leaves, 4);

    PathMesh one;
    ASSERT_TRUE(nav_test::load(one, from_text("point 0 0 0\npoint 9 0 0\npoint 0 9 0\npolygon 1 2 3\n")));
    EXPECT_EQ(one.find_polygon(1, 1, 0), 1);
    ASSERT_EQ(one.tree->count(), 1);
    EXPECT_EQ(static_cast<const PathMeshTreeCell*>(one.tree->get(1))->polygon, one.polygon(1));
}

TEST(PathMeshQuery, BorderWallsOfAPlacedTileAreOpen) {
    PathMesh room;
    ASSERT_TRUE(nav_test::load(room, "pillar_room"));
    EXPECT_EQ(room.find_polygon(100, 5, 10), 0);
    Box3 box{{1000, 1000, -10}, {1400, 1400, 10}};
    ASSERT_TRUE(mesh_instances.add(&room, nullptr, 1000, 1000, &box));
    EXPECT_EQ(room.find_polygon(100, 5, 10), 1);    // the wall y = 0 lies on the tile's border
    EXPECT_EQ(room.find_polygon(200, 140, 20), 0);  // the pillar is no border
    EXPECT_EQ(room.find_polygon(5, 5, 10), 1);      // a corner between two border walls
    mesh_instances.remove(&room, nullptr);
    EXPECT_EQ(mesh_instances.count, 0);
}

TEST(PathMeshQuery, AtDepthAndInReach) {
    PathMesh rooms;
    ASSERT_TRUE(nav_test::load(rooms, "two_rooms"));
    i32 out = 0;
    EXPECT_EQ(rooms.find_polygon_at_depth(&out, 1, 400, 100, 0, 0, 0), 0);  // depth = last: only polygon 1
    EXPECT_EQ(rooms.find_polygon_at_depth(&out, 1, 400, 100, 0, 0, 2), 1);
    EXPECT_EQ(out, 3);
    EXPECT_EQ(rooms.find_polygon_at_depth(&out, 1, 400, 100, 0, 0, 1), 0);
    out = 0;
    float best = 1e9f;
    rooms.nearest_polygon_in_reach(&out, 1, 450, 100, 0, 1, &best);
    EXPECT_EQ(out, 2);  // room B lies two steps away
    EXPECT_FLOAT_EQ(best, 150 * 150);
    rooms.nearest_polygon_in_reach(&out, 1, 450, 100, 0, 2, &best);
    EXPECT_EQ(out, 3);
    EXPECT_FLOAT_EQ(best, 50 * 50);
}

TEST(PathMeshHeight, PlanesAndGrids) {
    PathMesh mesh;
    ASSERT_TRUE(nav_test::load(mesh, from_text("point 0 0 10\npoint 100 0 10\npoint 0 100 10\n"
                                               "point 0 0 0\npoint 100 0 100\npoint 0 100 0\npoint 50 0 50\n"
                                               "polygon plane 1 2 3\npolygon plane 4 5 6\npolygon plane 4 5 7\n"
                                               "polygon plane 1 1 1\n")));
    D3DVECTOR n;
    EXPECT_FLOAT_EQ(mesh.height_at(1, 37, 12), 10);
    mesh.polygon(1)->normal_at(&n, 5, 5);
    EXPECT_NEAR(n.x, 0, 1e-6);
    EXPECT_NEAR(n.z, 1, 1e-6);
    EXPECT_FLOAT_EQ(mesh.height_at(2, 50, 10), 50);
    mesh.polygon(2)->normal_at(&n, 5, 5);
    EXPECT_LT(n.x, -0.5f);  // rising toward +x: tilted toward -x
    EXPECT_GT(n.z, 0.5f);
    EXPECT_FLOAT_EQ(mesh.height_at(3, 25, 0), 25);   // collinear corners: along their line
    EXPECT_FLOAT_EQ(mesh.height_at(4, 60, 60), 10);  // three equal corners: corner 2's height

    PathMesh room;
    ASSERT_TRUE(nav_test::load(room, "pillar_room"));
    // Cell (0, 0) is split along its (0,0)-(1,1) diagonal, cell (1, 0) along
    // (1,0)-(0,1); the peak of 10 sits on the corner (200, 200) they share.
    EXPECT_FLOAT_EQ(room.height_at(1, 150, 50), 2.5f);
    EXPECT_FLOAT_EQ(room.height_at(1, 250, 50), 2.5f);
    EXPECT_FLOAT_EQ(room.height_at(1, 50, 150), 2.5f);
    EXPECT_FLOAT_EQ(room.height_at(1, 100, 100), 5);

    // A flat grid has a flat normal; a detail grid on the far border cell is used there.
    for (i32 y = 0; y <= 2; y++)
        for (i32 x = 0; x <= 2; x++) room.height_grid->set(x, y, 7);
    room.polygon(2)->normal_at(&n, 300, 300);
    EXPECT_NEAR(n.z, 1, 1e-6);
    EXPECT_FLOAT_EQ(room.height_at(2, 300, 300), 7);
    EXPECT_TRUE(std::isinf(slope_ratio(D3DVECTOR{0, 0, -1})));
    EXPECT_FLOAT_EQ(slope_ratio(D3DVECTOR{3, 4, 10}), 2);
}

TEST(PathMeshHeight, DetailGridOnTheFarBorder) {
    datagen::WalkMesh src = nav_test::source("pillar_room");
    src.details.push_back({200, 200, 2, 2, 200, 200, {40, 40, 40, 40}});
    PathMesh room;
    ASSERT_TRUE(nav_test::load(room, src));
    EXPECT_FLOAT_EQ(room.height_at(3, 400, 300), 40);  // x on the far border: the last column of cells
    EXPECT_FLOAT_EQ(room.height_at(3, 300, 400), 40);
    EXPECT_FLOAT_EQ(room.height_at(1, 150, 50), 2.5f);  // cells without detail keep the main grid
}

}  // namespace
