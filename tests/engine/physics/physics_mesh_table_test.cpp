#include "engine/physics/physics_mesh_table.h"

#include <gtest/gtest.h>

#include "tests/engine/physics/body_fixtures.h"

namespace {

using body_test::box;
using body_test::FakeActor;
using body_test::flat_square;
using body_test::set_sphere;
using body_test::WorldTest;

constexpr i16 kLayer = 1;

TEST(PhysicsMeshTable, KeepsOneEntryPerPairInOrder) {
    PhysicsMeshTable table;
    PathMesh a, b, c;
    const Box3 bounds = box(0, 0, 0, 1, 1, 1);
    table.add_instance(&a, &b, 1, 2, &bounds);
    table.add_instance(&a, &b, 3, 4, &bounds);
    table.add_instance(&b, &a, 0, 0, &bounds);
    table.add_instance(&c, nullptr, 0, 0, &bounds);
    ASSERT_EQ(table.instances.count, 3);
    EXPECT_EQ(table.instances.entries[0].offset_xf, 1);
    table.remove_instance(&b, &a);
    table.remove_instance(&b, &c);  // no such pair
    ASSERT_EQ(table.instances.count, 2);
    EXPECT_EQ(table.instances.entries[0].first_mesh, &a);
    EXPECT_EQ(table.instances.entries[1].first_mesh, &c);
    table.clear();
    EXPECT_EQ(table.instances.count, 0);
}

TEST(PhysicsMeshTable, PointOnGround) {
    PhysicsMeshTable table;
    PathMesh roof, floor;
    flat_square(roof, 100, 100);
    flat_square(floor, 100, 0);
    EXPECT_FALSE(table.point_on_ground({50, 50, 81}, kLayer));  // empty table
    const Box3 bounds = box(0, 0, -10, 100, 100, 110);
    table.add_instance(&roof, nullptr, 0, 0, &bounds);
    // No floor under the point: a roof less than 20 above still counts, with
    // the untruncated height.
    struct Case {
        float z;
        bool on_ground;
    };
    for (const Case c : {Case{81, true}, Case{80.5f, true}, Case{80, false}, Case{100, true}, Case{-5, false}})
        EXPECT_EQ(table.point_on_ground({50, 50, c.z}, kLayer), c.on_ground) << c.z;
    EXPECT_FALSE(table.point_on_ground({150, 50, 100}, kLayer));  // outside every entry

    // Only the first entry holding the point is judged, even when a later
    // one has a floor there.
    table.add_instance(&floor, nullptr, 0, 0, &bounds);
    EXPECT_FALSE(table.point_on_ground({50, 50, 50}, kLayer));
}

class MeshTableWorld : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        flat_square(roof, 100, 100);
        flat_square(floor, 100, 0);
    }
    PhysicsMeshTable& table = physics_world.mesh_table;
    PathMesh roof, floor;
};

TEST_F(MeshTableWorld, ActorPlacementQuestions) {
    FakeActor actor({50.9f, 50.9f, 50});
    set_sphere(actor, {0, 0, 0}, 10);
    EXPECT_FALSE(table.actor_fits(&actor, kLayer));
    EXPECT_FALSE(table.actor_is_free(&actor, kLayer));
    const Box3 bounds = box(0, 0, -10, 100, 100, 110);
    table.add_instance(&roof, nullptr, 0, 0, &bounds);
    table.add_instance(&floor, nullptr, 0, 0, &bounds);
    // The free test goes on past the roof to the floor entry.
    EXPECT_TRUE(table.actor_fits(&actor, kLayer));
    EXPECT_TRUE(table.actor_is_free(&actor, kLayer));

    // Bodies: the actor's own is skipped, a near one blocks.
    world.add_body(&actor, 1, 1, 0, 0, 0);
    FakeActor other;
    set_sphere(other, {15, 0, 0}, 10);
    const i32 id = world.add_body(&other, 1, 1, 0, 0, 0);
    EXPECT_FALSE(table.actor_fits(&actor, kLayer));
    EXPECT_FALSE(table.actor_is_free(&actor, kLayer));
    // A body with id 0 counts only for the free test.
    world.get_body(id)->id = 0;
    EXPECT_TRUE(table.actor_fits(&actor, kLayer));
    EXPECT_FALSE(table.actor_is_free(&actor, kLayer));
    world.get_body(id)->id = id;
    set_sphere(other, {50, 0, 0}, 10);
    EXPECT_TRUE(table.actor_fits(&actor, kLayer));
    EXPECT_TRUE(table.actor_is_free(&actor, kLayer));

    actor.at = {150, 50, 50};  // off the ground
    EXPECT_FALSE(table.actor_fits(&actor, kLayer));
    EXPECT_FALSE(table.actor_is_free(&actor, kLayer));
}

}  // namespace
