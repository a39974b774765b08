/*
 * Checks the body code at two levels. The pure maths (inertia, rotation quaternions, material
 * factors) is called directly on plain values, with no world behind it. The other tests register a
 * fake actor with the fixture's world, fetch the body by the returned id and inspect its state.
 * There, data goes from actor to body through read_actor and back through write_actor, while the
 * actor counts the moves and turns it receives.
 */
#include "engine/physics/physics_body.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "platform/d3dx9math.h"
#include "tests/engine/physics/body_fixtures.h"

namespace {

using body_test::FakeActor;
using body_test::WorldTest;

TEST(PhysicsBodyMaths, InertiaAndRotation) {
    D3DVECTOR moments;
    // 46.1 units make one metre, so this is a 12 kg cube of side 1 m: 12 * 1 * 1 / 6 = 2.
    PhysicsBody::cube_inertia(12, {46.1f, 999, 999}, &moments);  // only x is read
    EXPECT_NEAR(moments.x, 2, 1e-5);
    EXPECT_NEAR(moments.z, 2, 1e-5);

    // A quarter turn about z swaps the x and y moments and keeps the tensor
    // symmetric with the identity's fourth row and column.
    D3DMATRIX turn, out;
    D3DXMatrixIdentity(&turn);
    turn.m[0][0] = 0, turn.m[0][1] = 1, turn.m[1][0] = -1, turn.m[1][1] = 0;
    PhysicsBody::inertia_tensor({1, 2, 3}, turn, &out);
    EXPECT_FLOAT_EQ(out.m[0][0], 2);
    EXPECT_FLOAT_EQ(out.m[1][1], 1);
    EXPECT_FLOAT_EQ(out.m[2][2], 3);
    EXPECT_FLOAT_EQ(out.m[0][1], 0);
    EXPECT_FLOAT_EQ(out.m[3][3], 1);
    // The moments are inverted before the turn swaps them: 1/2 and 1/4 become 1/4 on x and 1/2 on
    // y.
    PhysicsBody::inverse_inertia_tensor({2, 4, 0}, turn, &out);
    EXPECT_FLOAT_EQ(out.m[0][0], 0.25f);
    EXPECT_FLOAT_EQ(out.m[1][1], 0.5f);
    EXPECT_EQ(out.m[2][2], 0);  // no moment: no turning, and no infinity
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++) EXPECT_TRUE(std::isfinite(out.m[i][j]));

    // The 9s are sentinels: a zero rotation must leave the output unwritten, so callers need to
    // fill it beforehand.
    float q[4] = {9, 9, 9, 9};
    PhysicsIntegrator::rotation_quaternion(q, {0, 0, 0});
    EXPECT_EQ(q[0], 9);
    // The vector's length is the angle and its direction the axis. Half of pi gives sin 1 in z and
    // cos 0 in the last element, w.
    PhysicsIntegrator::rotation_quaternion(q, {0, 0, 3.14159265f});
    EXPECT_NEAR(q[0], 0, 1e-6);
    EXPECT_NEAR(q[2], 1, 1e-6);
    EXPECT_NEAR(q[3], 0, 1e-6);
    PhysicsIntegrator::rotation_quaternion(q, {1, 0, 0});
    EXPECT_NEAR(q[0], std::sin(0.5f), 1e-6);
    EXPECT_NEAR(q[3], std::cos(0.5f), 1e-6);
}

TEST(PhysicsBodyMaths, MaterialFactor) {
    PhysicsBody body{};
    struct Case {
        i16 material, flag;
        float factor;
    };
    for (const Case c : {Case{2, 1, 0.9f}, Case{1, 0, 1.0f}, Case{1, 1, 0.9f}, Case{3, 1, 0.0f}, Case{0, 0, 0.0f}}) {
        body.material = c.material;
        EXPECT_FLOAT_EQ(PhysicsIntegrator::material_factor(body, c.flag), c.factor) << c.material << " " << c.flag;
    }
}

TEST_F(WorldTest, UnplacedBodyAndActorRoundTrip) {
    FakeActor actor({461, 92.2f, 0});
    actor.angles = {0.5f, 0, 0};
    actor.shape.shape = CollisionShape{SHAPE_CYLINDER, {0, 0, 0, 10, 40, 0}};
    const i32 id = world.add_body(&actor, 1, 1, 0, 0, 0);
    PhysicsBody* body = world.get_body(id);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->current.mesh, nullptr);
    EXPECT_EQ(body->current.face, 0);
    EXPECT_EQ(body->current.ground_height, 0);
    EXPECT_EQ(body->current.above_ground, 1);
    EXPECT_EQ(body->current.rotation[0], 1);
    // 461 / 46.1 = 10; the actor itself stays in world units.
    EXPECT_NEAR(body->current.position.x, 10, 1e-4);  // metres
    D3DVECTOR offset;
    EXPECT_FLOAT_EQ(body->centre_offset(&offset)->z, 10);  // a quarter of the height
    // Apart from the placed position that add_body records, the two states match.
    PhysicsBodyState placed = body->placed;
    // The comparison is bytewise, so this one differing field has to be levelled first.
    std::memcpy(placed.placed_position, body->current.placed_position, sizeof placed.placed_position);
    EXPECT_EQ(std::memcmp(&placed, &body->current, sizeof placed), 0);
    EXPECT_EQ(body->current.placed_position[0], 461);

    body->write_actor(world);
    EXPECT_EQ(actor.moves + actor.turns, 0);  // nothing changed since placing
    actor.at = {100, 200, 300};
    actor.angles = {1, 2, 3};
    // Reading takes the new pose into the body, so the write that follows has a change to pass on.
    // Positions go through metres and back, hence the tolerance.
    body->read_actor();
    body->write_actor(world);
    EXPECT_EQ(actor.moves, 1);
    EXPECT_NEAR(actor.at.x, 100, 1e-3);
    EXPECT_NEAR(actor.at.z, 300, 1e-3);
    EXPECT_EQ(actor.turns, 1);
    // Turning needs the world to still hold the body.
    body->id = 99;
    body->write_actor(world);
    EXPECT_EQ(actor.turns, 1);
    body->id = id;
}

TEST_F(WorldTest, DrivesExcludeEachOther) {
    FakeActor actor;
    const i32 id = world.add_body(&actor, 1, 1, 0, 0, 0);
    PhysicsBody* body = world.get_body(id);
    body->set_drive_c({1, 0, 0}, 10, 5);
    // As a signed value the start is -296, and -296 + 1000 = 704. Setting this drive also zeroes
    // the duration of drive c.
    body->set_drive_a({0, 1, 0}, i32(4294967000u), 1000);
    EXPECT_EQ(body->current.drive_c.duration, 0);
    EXPECT_EQ(body->current.drive_a.end, 704);  // wraps around the 32-bit range
    EXPECT_EQ(body->current.drive_a.duration, 1000);
    body->set_drive_c({1, 0, 0}, 10, 5);
    EXPECT_EQ(body->current.drive_a.duration, 0);
    EXPECT_EQ(body->current.drive_c.end, 15);
    EXPECT_EQ(world.is_body_active(id), 0);
    // Unlike the other two, drive b leaves a running drive in place and makes the body active.
    body->set_drive_b({0, 0, 1}, 20, 30);
    EXPECT_EQ(body->current.drive_c.end, 15);
    EXPECT_EQ(body->current.drive_b.end, 50);
    EXPECT_EQ(world.is_body_active(id), 1);
}

}  // namespace
