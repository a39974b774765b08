#include <gtest/gtest.h>

#include <cmath>

#include "engine/nav/path_mesh.h"
#include "engine/physics/physics_world.h"
#include "tests/engine/physics/body_fixtures.h"

namespace {

using body_test::box;
using body_test::FakeActor;
using body_test::WorldTest;

constexpr i32 kYard = 1, kRamp = 2;  // polygons of ramp_yard

// The ramp yard placed at (1000, 0); polygon 1 is the flat yard, polygon 2
// the ramp rising 300 units north over y 100..200.
class GroundTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        ASSERT_TRUE(nav_test::load(yard, "ramp_yard"));
        bounds = box(1000, 0, -10, 1200, 200, 310);
        mesh_instances.add(&yard, nullptr, 1000, 0, &bounds);
    }
    PathMesh yard;
    Box3 bounds;
};

TEST_F(GroundTest, DroppedBodyRestsOnTheGroundWithItsNormal) {
    struct Case {
        D3DVECTOR drop;
        i16 kind;
        i32 face;
        float ground;
        bool keeps_slope;  // the ramp's own normal rather than up
    };
    const Case cases[] = {
        {{1100, 50, 400}, 1, kYard, 0, false},
        {{1100, 150, 400}, 1, kRamp, 150, true},   // slope ratio 1/3: too steep to level
        {{1050, 175, 900}, 9, kRamp, 225, false},  // this kind levels any upward slope
        {{1100, 150, 400}, 4, kRamp, 150, true},   // sits on the ground
    };
    for (const Case& c : cases) {
        FakeActor actor(c.drop);
        const i32 id = world.add_body(&actor, 1, c.kind, 0, 0, 1);
        PhysicsBody* body = world.get_body(id);
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->current.mesh, &yard);
        EXPECT_EQ(body->current.face, c.face);
        EXPECT_NEAR(body->current.ground_height, c.ground, 1e-3);
        EXPECT_EQ(body->current.above_ground, c.kind == 4 ? 0 : 1);
        world.set_body_active(id, 0);  // comes to rest
        D3DVECTOR at;
        body->get_world_position(&at);
        EXPECT_NEAR(at.z, c.ground, 1e-2) << c.drop.y;

        D3DVECTOR normal;
        float height = -1;
        world.get_ground(&normal, &height, body->current.mesh, body->current.face, at.x, at.y, body->kind);
        EXPECT_NEAR(height, c.ground, 1e-3);
        if (c.keeps_slope) {
            EXPECT_NEAR(normal.x, 0, 1e-5);
            EXPECT_NEAR(normal.y, -3 / std::sqrt(10.0f), 1e-5);
            EXPECT_NEAR(normal.z, 1 / std::sqrt(10.0f), 1e-5);
        } else {
            EXPECT_EQ(normal.z, 1);
        }
        D3DVECTOR own;
        world.get_ground_normal(&own, body->current.mesh, body->current.face, at.x, at.y);
        EXPECT_NEAR(own.z, c.face == kRamp ? 1 / std::sqrt(10.0f) : 1, 1e-5);  // never levelled
        world.remove_body(id);
    }
}

TEST_F(GroundTest, GroundWithoutAMesh) {
    D3DVECTOR normal{9, 9, 9};
    float height = 7;
    world.get_ground(&normal, &height, nullptr, 1, 0, 0, 1);
    EXPECT_EQ(height, 0);
    EXPECT_EQ(normal.z, 1);
    world.deep_void = 1;
    world.get_ground(&normal, &height, &yard, 0, 0, 0, 1);
    EXPECT_EQ(height, PhysicsWorld::kVoidHeight);
    PathMesh stray;  // held by no instance
    world.get_ground(&normal, &height, &stray, 1, 0, 0, 1);
    EXPECT_EQ(height, PhysicsWorld::kVoidHeight);
    normal = {9, 9, 9};
    world.get_ground_normal(&normal, nullptr, 1, 0, 0);
    EXPECT_EQ(normal.z, 1);
}

TEST_F(GroundTest, LocateBody) {
    FakeActor actor({1100, 150, 10});  // under the ramp's surface at 150
    const i32 id = world.add_body(&actor, 1, 1, 0, 0, 0);
    world.locate_body(id);
    const PhysicsBody* body = world.get_body(id);
    EXPECT_EQ(body->current.mesh, &yard);
    EXPECT_EQ(body->current.face, kRamp);
    EXPECT_NEAR(body->current.ground_height, 150, 1e-3);  // in the mesh's own coordinates
    EXPECT_EQ(body->current.above_ground, 0);
    EXPECT_EQ(body->placed.face, kRamp);
    actor.at = {5000, 5000, 0};  // off every mesh: the body keeps its place
    world.locate_body(id);
    EXPECT_EQ(body->current.face, kRamp);
}

TEST_F(GroundTest, MoveBody) {
    D3DVECTOR to{10, 20, 30};
    EXPECT_EQ(world.move_body(nullptr, nullptr, {0, 0, 0}, &to), PhysicsWorld::MOVE_NO_ACTOR);
    EXPECT_EQ(to.z, 30);
    FakeActor actor({1050, 50, 0});
    const i32 id = world.add_body(&actor, 1, 1, 0, 0, 1);
    PhysicsBody* body = world.get_body(id);

    to = {1150.7f, 140.2f, 0};
    EXPECT_EQ(world.move_body(&actor, body, actor.at, &to), PhysicsWorld::MOVE_DONE);
    EXPECT_EQ(body->current.face, kRamp);
    EXPECT_NEAR(to.z, 120.6f, 1e-2);
    EXPECT_EQ(body->current.ground_height, to.z);
    EXPECT_EQ(actor.at.z, to.z);
    EXPECT_EQ(body->current.placed_position[0], 1150);
    EXPECT_EQ(body->current.placed_position[1], 140);
    EXPECT_EQ(body->current.placed_position[2], 120);

    // Back across a closed yard: refused, nothing moves.
    yard.polygon(kYard)->passability = POLY_CLOSED;
    const D3DVECTOR before = actor.at;
    to = {1100, 50, 0};
    EXPECT_EQ(world.move_body(&actor, body, actor.at, &to), PhysicsWorld::MOVE_REFUSED);
    EXPECT_EQ(body->current.face, kRamp);
    EXPECT_EQ(body->current.ground_height, before.z);
    EXPECT_EQ(actor.at.x, before.x);
    EXPECT_EQ(to.z, 0);

    // Without instances the actor just goes there.
    mesh_instances.clear();
    EXPECT_EQ(world.move_body(&actor, body, actor.at, &to), PhysicsWorld::MOVE_DONE);
    EXPECT_EQ(actor.at.x, 1100);
    EXPECT_EQ(body->current.face, kRamp);
}

TEST_F(GroundTest, TrackAcrossMeshes) {
    // A strip whose own coordinates start a little inside the yard's edge.
    PathMesh east;
    ASSERT_TRUE(nav_test::load(
        east, datagen::parse_walk_mesh_source("point 190 0 0\npoint 400 0 0\npoint 400 100 0\npoint 190 100 0\n"
                                              "polygon plane 1 2 3 4\n",
                                              "east")));
    Box3 east_bounds = box(1200, 0, -10, 1400, 100, 10);
    mesh_instances.add(&east, nullptr, 1200, 0, &east_bounds);

    struct Case {
        i32 polygon;
        i32 from[3], to[3];
        i32 answer;
        PathMesh* mesh;
        i32 polygon_after;
    };
    // Mesh-local points of the yard, looked up unchanged in the other meshes'
    // own coordinates, so leaving the yard eastward lands in the strip.
    const Case cases[] = {
        {kYard, {50, 50, 0}, {50, 50, 0}, 1, &yard, kYard},      // no move
        {kYard, {50, 50, 0}, {150, 60, 0}, 1, &yard, kYard},     // ends inside
        {kYard, {50, 50, 0}, {50, 150, 0}, 1, &yard, kRamp},     // into the neighbour
        {kYard, {150, 50, 0}, {250, 50, 0}, 1, &east, 1},        // off the border at x 200
        {kYard, {150, 50, 0}, {150, -50, 0}, 0, &yard, kYard},   // off into nothing
        {kYard, {500, 500, 0}, {600, 500, 0}, 1, &yard, kYard},  // the line misses it
        {kYard, {300, 50, 0}, {400, 50, 0}, 0, &yard, 0},        // wholly behind the start
        {0, {50, 50, 0}, {60, 50, 0}, 0, &yard, 0},              // no polygon to start from
    };
    world.single_mesh_tracking = 0;
    for (const Case& c : cases) {
        PathMesh* mesh = &yard;
        i32 polygon = c.polygon;
        EXPECT_EQ(world.track_across_meshes(&mesh, &polygon, 1, c.from, c.to), c.answer) << c.to[0] << "," << c.to[1];
        EXPECT_EQ(mesh, c.mesh) << c.to[0] << "," << c.to[1];
        EXPECT_EQ(polygon, c.polygon_after) << c.to[0] << "," << c.to[1];
    }
    world.single_mesh_tracking = 1;
    PathMesh* mesh = &yard;
    i32 polygon = 0;
    const i32 a[3] = {0, 0, 0}, b[3] = {900, 0, 0};
    EXPECT_EQ(world.track_across_meshes(&mesh, &polygon, 1, a, b), 1);
    EXPECT_EQ(polygon, 0);
}

TEST_F(GroundTest, PassabilityAtAPoint) {
    // Layer 1 picks a small square that ends short of x 1150; layer 0 the yard.
    PathMesh small;
    body_test::flat_square(small, 100, 0);
    mesh_instances.clear();
    mesh_instances.add(&small, &yard, 1000, 0, &bounds);
    PathMesh* out = &small;
    EXPECT_EQ(world.set_passability_at(1150, 50, 5, PhysicsWorld::kBothLayers, -1, &out), kYard);
    EXPECT_EQ(out, &yard);
    EXPECT_EQ(yard.polygon(kYard)->passability, -1);
    EXPECT_EQ(world.set_passability_at(1150, 50, 5, 1, 1, &out), 0);
    EXPECT_EQ(out, nullptr);
    // Both layers found: layer 1 answers, both change.
    EXPECT_EQ(world.set_passability_at(1050, 50, 5, PhysicsWorld::kBothLayers, 1, &out), 1);
    EXPECT_EQ(out, &small);
    EXPECT_EQ(small.polygon(1)->passability, 1);
    EXPECT_EQ(yard.polygon(kYard)->passability, 1);
}

TEST_F(GroundTest, PassabilityInABox) {
    const Box3 whole_yard = box(990, -10, -10, 1210, 210, 400);
    FakeActor actor({1100, 50, 0});
    world.add_body(&actor, 1, 1, 0, 0, 1);  // stands on the yard, layer 1

    // Closing under a standing body is refused, on every polygon.
    EXPECT_EQ(world.set_passability_in_box(whole_yard, nullptr, 1, 1, 0), 0);
    EXPECT_EQ(yard.polygon(kRamp)->passability, 0);
    // The body stands on layer 1; the layer-0 walk still runs but the answer is 0.
    EXPECT_EQ(world.set_passability_in_box(whole_yard, nullptr, PhysicsWorld::kBothLayers, 1, 0), 0);
    EXPECT_EQ(yard.polygon(kRamp)->passability, 0);
    // A box over the ramp alone closes it.
    EXPECT_EQ(world.set_passability_in_box(box(1000, 120, -10, 1200, 210, 400), nullptr, 1, 1, 0), 1);
    EXPECT_EQ(yard.polygon(kRamp)->passability, 1);
    EXPECT_EQ(yard.polygon(kRamp)->component, -1);  // closed polygons join no component

    struct Case {
        i32 before;
        i8 value;
        i32 after;
    };
    // Only closed and not closed swap; the closed-to-large mark is left alone.
    const Case cases[] = {{1, 0, 0}, {-1, 0, -1}, {0, -1, 0}, {1, -1, -1}, {-1, 1, -1}};
    for (const Case& c : cases) {
        yard.polygon(kYard)->passability = c.before;
        EXPECT_EQ(world.set_passability_in_box(whole_yard, nullptr, 1, c.value, 0), c.value == 1 ? 0 : 1);
        // Closing is refused under the body; reopening ignores it.
        EXPECT_EQ(yard.polygon(kYard)->passability, c.after) << c.before << " " << int(c.value);
    }

    // An empty box still renumbers every instance's meshes.
    yard.polygon(kRamp)->passability = 0;
    yard.polygon(kYard)->passability = 0;
    yard.polygon(kRamp)->component = 77;
    EXPECT_EQ(world.set_passability_in_box(box(5000, 5000, 0, 5001, 5001, 1), nullptr, 1, 1, 0), 1);
    EXPECT_EQ(yard.polygon(kRamp)->component, yard.polygon(kYard)->component);
}

}  // namespace
