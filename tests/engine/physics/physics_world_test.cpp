/*
 * Checks how a PhysicsWorld keeps its bodies: handing out and reusing ids, putting bodies on the
 * active list and taking them off, and copying them through their actors in process. The first
 * test builds a bare world of its own, while the others work on the world of the WorldTest
 * fixture. Time comes from the global sys.game_time_ms, which the tests set by hand before a call
 * that should pick it up. Actors measure in units 46.1 times smaller than bodies, so 46.1 on an
 * actor reads as 1 on its body.
 */
#include "engine/physics/physics_world.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/engine/physics/body_fixtures.h"

namespace {

using body_test::FakeActor;
using body_test::WorldTest;

// Without init there is no active list, yet process still takes over the game time and clears the
// global visit_counter, here from 42 to 0.
TEST(PhysicsWorldLife, ConstructedWorldOnlyKeepsTheClock) {
    PhysicsWorld w;
    EXPECT_EQ(w.active, nullptr);
    EXPECT_EQ(w.clock, 0u);
    sys.game_time_ms = 500;
    visit_counter = 42;
    w.process();
    EXPECT_EQ(w.clock, 500u);
    EXPECT_EQ(visit_counter, 0);
    sys.game_time_ms = 800;
    w.process();
    EXPECT_EQ(w.clock, 800u);
    // Bodies added before init stay inactive: there is no list to join yet.
    FakeActor actor;
    const i32 id = w.add_body(&actor, 1, 1, 0, 0, 1);
    EXPECT_EQ(w.is_body_active(id), 0);
    w.init();
    EXPECT_EQ(w.get_body(id), w.bodies.get(id));  // init keeps the bodies
    EXPECT_EQ(w.single_mesh_tracking, 1);
}

TEST_F(WorldTest, AddRemoveAndReuseIds) {
    std::vector<FakeActor> actors(6);
    for (auto& a : actors) EXPECT_EQ(world.add_body(&a, 1, 1, 0, 0, 0), &a - actors.data() + 1);
    // The fourth argument asks for a dry run, which answers kDryRun instead of an id and leaves
    // the count at 6.
    EXPECT_EQ(world.add_body(&actors[0], 1, 1, 1, 0, 0), PhysicsWorld::kDryRun);
    EXPECT_EQ(world.bodies.count(), 6);
    world.set_body_active(3, 1);
    world.remove_body(3);
    world.remove_body(5);
    EXPECT_EQ(world.get_body(3), nullptr);
    // Body 3 was the only active one, so removing it must also take it off the active list.
    EXPECT_EQ(world.active_count(), 0);
    EXPECT_EQ(world.add_body(&actors[0], 1, 1, 0, 0, 1), 5);  // the last freed first
    EXPECT_EQ(world.add_body(&actors[1], 1, 1, 0, 0, 0), 3);
    EXPECT_EQ(world.is_body_active(5), 1);
    EXPECT_EQ(world.is_body_active(3), 0);
    // Ids that name no body are nothing to do.
    for (i32 bad : {0, -1, 7, 1000}) {
        // 0 and -1 lie below the first id, 1, while 7 is one past the six ids handed out.
        EXPECT_EQ(world.get_body(bad), nullptr) << bad;
        EXPECT_EQ(world.is_body_active(bad), 0) << bad;
        world.set_body_active(bad, 1);
        world.reinit_body(bad, 1, 1, 0, 0, 1);
        world.remove_body(bad);
    }
    // Only body 5 counts: the calls above asked for activation with bad ids and must not have
    // added an entry.
    EXPECT_EQ(world.active_count(), 1);
}

TEST_F(WorldTest, ExtentsFromTheActorsShape) {
    struct Case {
        CollisionShape shape;
        D3DVECTOR extents;
    };
    // A sphere gives its radius on all axes. A box gives the larger absolute bound per axis, so x
    // from -5 to 3 becomes 5, and a cylinder gives its radius 6 in x and y and half its height of
    // 20 in z.
    const Case cases[] = {
        {{SHAPE_NONE, {1, 2, 3, 4, 5, 6}}, {0, 0, 0}},
        {{SHAPE_SPHERE, {1, 2, 3, 7, 0, 0}}, {7, 7, 7}},
        {{SHAPE_BOX, {-5, 1, -2, 3, 4, -1}}, {5, 4, 2}},
        {{SHAPE_CYLINDER, {0, 0, 9, 6, 20, 0}}, {6, 6, 10}},
    };
    for (const Case& c : cases) {
        FakeActor a;
        a.shape.shape = c.shape;
        const PhysicsBody* b = world.get_body(world.add_body(&a, 1, 1, 0, 0, 0));
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->extents.x, c.extents.x) << int(c.shape.kind);
        EXPECT_EQ(b->extents.y, c.extents.y) << int(c.shape.kind);
        EXPECT_EQ(b->extents.z, c.extents.z) << int(c.shape.kind);
    }
}

TEST_F(WorldTest, SwitchingOffSettlesTheBody) {
    FakeActor actor({0, 0, 461});
    const i32 id = world.add_body(&actor, 1, 1, 0, 2, 1);
    PhysicsBody* b = world.get_body(id);
    EXPECT_EQ(b->material, 2);
    b->current.ground_height = 92.2f;
    b->current.linear_motion = {1, 2, 3};
    b->current.angular_motion = {4, 5, 6};
    b->current.above_ground = 0;
    b->set_drive_a({1, 1, 1}, 0, 100);
    b->current.drive_b.duration = 50;
    world.set_body_active(id, 0);
    EXPECT_EQ(world.is_body_active(id), 0);
    // The body is put on the ground, converted to body units: 92.2 / 46.1 = 2.
    EXPECT_NEAR(b->current.position.z, 2, 1e-5);
    EXPECT_EQ(b->current.above_ground, 1);
    EXPECT_EQ(b->current.linear_motion.z, 0);
    EXPECT_EQ(b->current.angular_motion.x, 0);
    EXPECT_EQ(b->current.drive_a.duration, 0);
    EXPECT_EQ(b->current.drive_a.vector.x, 1);  // only the timing stops
    EXPECT_EQ(b->current.drive_b.duration, 50);
    // Off again changes nothing.
    b->current.position.z = 7;
    // Settling again would move z back to 2, so the 7 survives only if an inactive body is left
    // alone.
    world.set_body_active(id, 0);
    EXPECT_EQ(b->current.position.z, 7);

    world.reinit_body(id, 3, 4, 0, 1, 1);
    EXPECT_EQ(b->mass, 3);
    EXPECT_EQ(b->kind, 4);
    EXPECT_EQ(b->material, 1);
    EXPECT_EQ(world.is_body_active(id), 1);
    world.reinit_body(id, 5, 4, 1, 1, 1);  // a dry run changes nothing
    EXPECT_EQ(b->mass, 3);
}

TEST_F(WorldTest, ProcessCopiesActiveBodiesThroughTheirActors) {
    i32 group_counter = 9;
    FakeActor moving({0, 0, 0}), fixed({0, 0, 0}), idle({0, 0, 0});
    moving.counter = &group_counter;
    const i32 a = world.add_body(&moving, 1, 1, 0, 0, 1);
    const i32 b = world.add_body(&fixed, 1, 3, 0, 0, 1);  // never stepped, still copied
    world.add_body(&idle, 1, 1, 0, 0, 0);

    moving.at = fixed.at = idle.at = {46.1f, 0, 0};
    world.process();  // not enabled: only the clock
    EXPECT_EQ(moving.moves + fixed.moves, 0);
    EXPECT_EQ(group_counter, 9);

    sys.game_time_ms = 1200;
    world.set_enabled(1);
    // Enabling sets the clock to the game time, so the next process runs from 1200 to 1300 and not
    // from the older time.
    EXPECT_EQ(world.clock, 1200u);
    sys.game_time_ms = 1300;
    world.process();
    EXPECT_EQ(world.clock, 1300u);
    EXPECT_EQ(group_counter, 0);
    // The bodies were added at 0, so the 1 can only come from process reading the actor's new
    // place, 46.1 / 46.1.
    EXPECT_NEAR(world.get_body(a)->current.position.x, 1, 1e-5);
    EXPECT_NEAR(world.get_body(b)->current.position.x, 1, 1e-5);
    EXPECT_EQ(moving.moves, 1);
    EXPECT_EQ(fixed.moves, 1);
    EXPECT_NEAR(moving.at.x, 46.1f, 1e-3);
    EXPECT_EQ(idle.moves, 0);  // not active

    world.deinit();
    EXPECT_EQ(world.active, nullptr);
    EXPECT_EQ(world.get_body(a), nullptr);
    world.process();  // no list left: nothing to step
    world.init();
}

}  // namespace
