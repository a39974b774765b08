#include "engine/nav/mesh_instances.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/nav/path_mesh.h"
#include "engine/nav/way_points.h"
#include "tests/engine/nav/nav_fixtures.h"

namespace {

// One plane square from (0, 0) to (100, 100) at height z.
void flat_square(PathMesh& mesh, i32 z) {
    std::string text = "point 0 0 Z\npoint 100 0 Z\npoint 100 100 Z\npoint 0 100 Z\npolygon plane 1 2 3 4\n";
    for (size_t at; (at = text.find('Z')) != std::string::npos;) text.replace(at, 1, std::to_string(z));
    ASSERT_TRUE(nav_test::load(mesh, datagen::parse_walk_mesh_source(text, "square")));
}

// Empties the global list around each test.
class MeshInstances : public testing::Test {
protected:
    void SetUp() override { mesh_instances.clear(); }
    void TearDown() override { mesh_instances.clear(); }
    Box3 box(float x0, float y0, float z0, float x1, float y1, float z1) { return Box3{{x0, y0, z0}, {x1, y1, z1}}; }
};

TEST_F(MeshInstances, ListKeepsOneEntryPerPair) {
    PathMesh a, b;
    Box3 bounds = box(0, 0, 0, 10, 10, 10);
    EXPECT_TRUE(mesh_instances.add(&a, &b, 5, 6, &bounds));
    EXPECT_TRUE(mesh_instances.add(&a, &b, 7, 8, &bounds));
    EXPECT_EQ(mesh_instances.count, 1);
    EXPECT_EQ(mesh_instances.find(&b)->offset_xf, 5);
    EXPECT_EQ(mesh_instances.find(&a)->mesh(0), &b);
    EXPECT_EQ(mesh_instances.find(&a)->mesh(1), &a);
    EXPECT_EQ(mesh_instances.find(&a)->mesh(0x10000), &b);  // only the low 16 bits select
    mesh_instances.add(nullptr, &b, 0, 0, &bounds);
    EXPECT_EQ(mesh_instances.entries[1].mesh(1), &b);  // no first mesh: the second
    mesh_instances.remove(&a, &b);
    EXPECT_EQ(mesh_instances.count, 1);
    EXPECT_EQ(mesh_instances.entries[0].first_mesh, nullptr);
    EXPECT_EQ(mesh_instances.find(&a), nullptr);

    // A full list refuses more rather than writing past its end.
    mesh_instances.clear();
    PathMesh many[MeshInstanceList::kCapacity + 1];
    for (auto& m : many) mesh_instances.add(&m, nullptr, 0, 0, &bounds);
    EXPECT_EQ(mesh_instances.count, MeshInstanceList::kCapacity);
    EXPECT_FALSE(mesh_instances.add(&a, nullptr, 0, 0, &bounds));
}

TEST_F(MeshInstances, FloorPrefersACloseCeiling) {
    struct Case {
        i32 upper;
        bool upper_wins;
    } cases[] = {{8, true}, {15, false}, {25, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.upper);
        mesh_instances.clear();
        PathMesh low, high;
        flat_square(low, 0);
        flat_square(high, c.upper);
        Box3 b1 = box(1000, 1000, -1, 1100, 1100, 1),
             b2 = box(1000, 1000, float(c.upper - 1), 1100, 1100, float(c.upper + 1));
        mesh_instances.add(&low, nullptr, 1000, 1000, &b1);
        mesh_instances.add(&high, nullptr, 1000, 1000, &b2);
        InstanceFloor floor;
        ASSERT_EQ(find_instance_floor(mesh_instances.entries, mesh_instances.count, {1050, 1050, 5}, 0, 1, &floor, 0),
                  1);
        EXPECT_EQ(floor.instance->first_mesh, c.upper_wins ? &high : &low);
        EXPECT_EQ(floor.polygon, 1);
    }
    InstanceFloor floor{&mesh_instances.entries[0], 7};
    EXPECT_EQ(find_instance_floor(mesh_instances.entries, mesh_instances.count, {50, 50, 5}, 0, 1, &floor, 0), 0);
    EXPECT_EQ(floor.instance, nullptr);
    EXPECT_EQ(floor.polygon, 0);
}

TEST_F(MeshInstances, NearestAndBoxQueries) {
    PathMesh left, right;
    flat_square(left, 0);
    flat_square(right, 0);
    Box3 b1 = box(0, 0, -1, 100, 100, 1), b2 = box(300, 0, -1, 400, 100, 1);
    mesh_instances.add(&left, nullptr, 0, 0, &b1);
    mesh_instances.add(&right, nullptr, 300, 0, &b2);
    MeshInstance* inst = nullptr;
    i32 id = 0;
    ASSERT_EQ(find_nearest_instance_polygon(mesh_instances.entries, 2, 250, 50, 0, 0, 1, &inst, &id), 1);
    EXPECT_EQ(inst->first_mesh, &right);
    ASSERT_EQ(find_nearest_instance_polygon(mesh_instances.entries, 2, 120, 50, 0, 0, 1, &inst, &id), 1);
    EXPECT_EQ(inst->first_mesh, &left);

    MeshInstance* cursor = nullptr;
    i32 cursor_polygon = 0;
    InstanceBoxQuery q{mesh_instances.entries, 2, {-10, -10, -5}, {500, 20, 5}, nullptr, 1, &cursor,
                       &cursor_polygon,        0};
    ASSERT_EQ(find_instance_polygon_in_box(q), 1);
    EXPECT_EQ(cursor->first_mesh, &left);
    ASSERT_EQ(find_instance_polygon_in_box(q), 1);  // resumed after the first hit
    EXPECT_EQ(cursor->first_mesh, &right);
    EXPECT_EQ(find_instance_polygon_in_box(q), 0);
    EXPECT_EQ(cursor->first_mesh, &right);

    cursor = nullptr;
    q.all_corners = 1;
    EXPECT_EQ(find_instance_polygon_in_box(q), 0);
    q.box_max = {500, 120, 5};
    ASSERT_EQ(find_instance_polygon_in_box(q), 1);

    // A box turned by a quarter about z and moved onto the right square.
    D3DMATRIX turn;
    matrix_rotation_z(&turn, 1.5707964f);
    turn._41 = 350;
    turn._42 = 50;
    cursor = nullptr;
    cursor_polygon = 0;
    InstanceBoxQuery t{mesh_instances.entries, 2, {-60, -60, -5}, {60, 60, 5}, &turn, 1, &cursor, &cursor_polygon, 1};
    ASSERT_EQ(find_instance_polygon_in_box(t), 1);
    EXPECT_EQ(cursor->first_mesh, &right);
}

TEST_F(MeshInstances, GroundAndWorldPaths) {
    PathMesh room;
    ASSERT_TRUE(nav_test::load(room, "two_rooms"));
    Box3 b = box(1000, 0, -10, 1500, 200, 10);
    mesh_instances.add(&room, nullptr, 1000, 0, &b);

    D3DVECTOR normal;
    float height = -1;
    PathMesh* mesh = nullptr;
    i32 id = 0;
    ground_under(&normal, &height, &mesh, &id, 1, {1100, 100, 0}, {1100, 100, 0}, 0, 0);
    EXPECT_EQ(mesh, &room);
    EXPECT_EQ(id, 1);
    EXPECT_EQ(normal.z, 1);
    // Moving through the door into room B follows the polygons.
    EXPECT_EQ(locate_on_instances(&mesh, &id, 1, {1100, 100, 0}, {1400, 100, 0}, 0), 1);
    EXPECT_EQ(id, 3);
    ground_under(&normal, &height, &mesh, &id, 1, {0, 0, 0}, {5000, 5000, 0}, 0, 1);
    EXPECT_EQ(id, 3);  // nothing found there: the old polygon stays

    WayPointList list;
    float length = -1;
    WorldPathRequest r{&room, {1020, 100, 0}, {1480, 100, 0}, 0, 0, &list, &length};
    EXPECT_EQ(find_world_path(r), 1);
    EXPECT_NEAR(length, 460, 1e-3);
    EXPECT_FLOAT_EQ(list.destination()->point[0], 1480);
    EXPECT_EQ(find_world_path(r), 0);  // the list already holds a way
    list.empty();
    r.goal = {2000, 100, 0};
    EXPECT_EQ(find_world_path(r), 0);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(list.count(), 0);
    r.goal = {1025, 100, 0};
    EXPECT_EQ(find_world_path(r), 0);  // shorter than 10
    EXPECT_EQ(list.count(), 0);
}

TEST_F(MeshInstances, SteepGroundIsNotWalkable) {
    // A ramp rising 300 over 100: its slope ratio is 1/3, below 0.472.
    PathMesh flat, ramp;
    flat_square(flat, 0);
    ASSERT_TRUE(nav_test::load(
        ramp, datagen::parse_walk_mesh_source(
                  "point 100 0 0\npoint 200 0 300\npoint 200 100 300\npoint 100 100 0\npolygon 1 2 3 4\n", "ramp")));
    ramp.polygon(1)->height_source = 1;
    ramp.polygon(1)->link(4, flat.polygon(1), 2);
    Box3 b1 = box(0, 0, -1, 100, 100, 1), b2 = box(100, 0, 0, 200, 100, 300);
    mesh_instances.add(&flat, nullptr, 0, 0, &b1);
    mesh_instances.add(&ramp, nullptr, 0, 0, &b2);
    D3DVECTOR normal;
    ramp.polygon(1)->normal_at(&normal, 150, 50);
    EXPECT_LT(slope_ratio(normal), 0.472f);
    // Plane polygons count as walkable whatever their slope; a grid one does not.
    ramp.polygon(1)->height_source = 0;
    ramp.cell_width = ramp.cell_depth = 100;
    PathMesh* mesh = &flat;
    i32 id = 1;
    EXPECT_EQ(locate_on_instances(&mesh, &id, 1, {50, 50, 0}, {150, 50, 150}, 0), 0);
    EXPECT_EQ(mesh, &flat);
    EXPECT_EQ(id, 1);
}

TEST(MoveCheck, WallsAndSlideLines) {
    PathMesh rooms;
    ASSERT_TRUE(nav_test::load(rooms, "two_rooms"));
    MeshPolygon* a = rooms.polygon(1);
    D3DVECTOR p{-1, -1, -1}, q{-1, -1, -1};
    EXPECT_TRUE(a->check_move(100, 100, 100, 50, &p, &q, 10, 0));
    EXPECT_EQ(p.x, -1);
    EXPECT_FALSE(a->check_move(100, 100, 100, 5, &p, &q, 10, 0));
    EXPECT_EQ(p.x, 0);  // the wall itself
    EXPECT_EQ(q.x, 200);
    EXPECT_EQ(q.y, 0);
    EXPECT_TRUE(a->check_move(100, 100, 100, 0, &p, &q, 0, 0));
    // Into the door: its walls beyond the door posts are met from room A.
    EXPECT_TRUE(a->check_move(100, 100, 195, 100, &p, &q, 10, 0));
    EXPECT_FALSE(a->check_move(100, 100, 195, 85, &p, &q, 10, 0));

    a->passability = POLY_CLOSED;
    EXPECT_FALSE(a->check_move(100, 100, 100, 50, &p, &q, 0, 0));
    EXPECT_TRUE(a->check_move(100, 100, 100, 50, &p, &q, 0, 1));
    a->passability = POLY_OPEN;

    // On a placed tile the outer walls on its border do not block.
    Box3 b{{0, 0, -10}, {500, 200, 10}};
    mesh_instances.clear();
    mesh_instances.add(&rooms, nullptr, 0, 0, &b);
    EXPECT_TRUE(a->check_move(100, 100, 100, 5, &p, &q, 10, 0));
    mesh_instances.clear();

    // Beyond a wall's end: the slide line is at a right angle to the
    // direction of the nearer end, on the side the move comes from.
    // From D = (105, 3) the nearer end lies at V = (-5, -3).
    MeshPolygon::blocking_line({80, 20, 105, 3}, {0, 0, 100, 0}, &p, &q);
    EXPECT_EQ(p.x, 105);
    EXPECT_EQ(p.y, 3);
    EXPECT_FLOAT_EQ(q.x, 105 + 3);
    EXPECT_FLOAT_EQ(q.y, 3 - 5);
    MeshPolygon::blocking_line({105, -7, 105, 3}, {0, 0, 100, 0}, &p, &q);
    EXPECT_FLOAT_EQ(q.x, 105 - 3);
    EXPECT_FLOAT_EQ(q.y, 3 + 5);
    // Alongside the wall the line is the wall.
    MeshPolygon::blocking_line({50, 20, 50, 3}, {0, 0, 100, 0}, &p, &q);
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(q.x, 100);
}

}  // namespace
