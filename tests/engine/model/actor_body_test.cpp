// Engine actors in the physics code: their collision shapes in the pair tests
// (a scaled actor's scale node carries the scale into the box frame), a
// segment against each shape kind, and ActorBody placing and turning its
// actor and handing the world its scene group's frame counter.
#include "engine/model/actor_body.h"

#include <gtest/gtest.h>

#include "engine/model/actor.h"
#include "engine/physics/actor_shapes.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_group.h"
#include "tests/engine/physics/body_fixtures.h"

namespace {

// A placed actor with nothing to draw, only a shape.
struct ShapeActor {
    Actor actor;
    // No definition is set before build(), so the shape is assigned by hand afterwards; position
    // and scale then go through the actor's own setters.
    ShapeActor(CollisionShape shape, D3DVECTOR at, float scale) {
        actor.init();
        actor.build();
        actor.shape = shape;
        actor.set_position(at);
        actor.set_scale(scale);
    }
    ~ShapeActor() { actor.free(); }
};

// The sphere's numbers are its centre and then its radius; the box's are its min and max corners.
constexpr CollisionShape kUnitSphere{SHAPE_SPHERE, {0, 0, 0, 1, 0, 0}};
constexpr CollisionShape kUnitBox{SHAPE_BOX, {-1, -1, -1, 1, 1, 1}};

TEST(ActorShapes, RealActorsMeetByTheirScaledShapes) {
    struct Case {
        CollisionShape a_shape;
        float a_scale;
        CollisionShape b_shape;
        float b_scale;
        float apart;
        bool meet;
    } cases[] = {
        {kUnitSphere, 1, kUnitSphere, 1, 1.5f, true},
        {kUnitSphere, 1, kUnitSphere, 1, 2.5f, false},
        {kUnitSphere, 2, kUnitSphere, 2, 3.5f, true},
        // The box spans -2..2 in the world at scale 2.
        {kUnitSphere, 1, kUnitBox, 2, 3.5f, false},
        {kUnitSphere, 1, kUnitBox, 2, 2.8f, true},
        {kUnitSphere, 0.5f, kUnitBox, 2, 2.8f, false},
    };
    // The spheres at scale 2 reach 2 + 2 = 4, so 3.5 apart meets. Against the box at scale 2 a
    // unit sphere reaches 1 + 2 = 3, and one at scale 0.5 only 2.5, which 2.8 exceeds.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.b_shape.kind) << " scale " << c.b_scale << " apart " << c.apart);
        ShapeActor a(c.a_shape, {c.apart, 0, 0}, c.a_scale), b(c.b_shape, {0, 0, 0}, c.b_scale);
        // Asked both ways round, since the answer may not depend on which shape comes first.
        EXPECT_EQ(actor_shapes_meet(shaped_actor(a.actor), shaped_actor(b.actor)), c.meet);
        EXPECT_EQ(actor_shapes_meet(shaped_actor(b.actor), shaped_actor(a.actor)), c.meet);
    }
}

TEST(ActorShapes, TheModelFrameFollowsTheScaleNode) {
    ShapeActor a(kUnitBox, {5, 0, 0}, 1);
    // At scale 1 the actor's own node is the model frame; any code that keeps the frame must fetch
    // it again after set_scale, because the answer changes to the scale node and back.
    EXPECT_EQ(actor_model_frame(a.actor), a.actor.node);
    a.actor.set_scale(3);
    EXPECT_EQ(actor_model_frame(a.actor), a.actor.scale_node);
    EXPECT_FLOAT_EQ(shaped_actor(a.actor).world._11, 3) << "the pair tests get the scaled frame";
    a.actor.set_position_xyz(7, 0, 0);
    EXPECT_FLOAT_EQ(shaped_actor(a.actor).world._41, 7) << "the frame's world matrix is brought up to date";
    a.actor.set_scale(1);
    EXPECT_EQ(actor_model_frame(a.actor), a.actor.node) << "a detached scale node is no frame";
}

TEST(ActorShapes, SegmentsAgainstEachKind) {
    // Centre at the origin, radius 1 and full height 2, so it spans z from -1 to 1. The crossing
    // at y = 0.9 and z = 0.9 is therefore just inside both the side and the top.
    const CollisionShape cylinder{SHAPE_CYLINDER, {0, 0, 0, 1, 2, 0}};
    struct Case {
        CollisionShape shape;
        D3DVECTOR from, to;
        bool meets;
    } cases[] = {
        {kUnitSphere, {-3, 0, 0}, {3, 0, 0}, true},
        {kUnitSphere, {-3, 1.5f, 0}, {3, 1.5f, 0}, false},
        {kUnitSphere, {-3, 0, 0}, {-2, 0, 0}, false},  // stops short
        {kUnitSphere, {0, 0, 0}, {0, 0, 5}, true},     // starts inside
        {kUnitBox, {-3, 0.9f, 0}, {3, 0.9f, 0}, true},
        {kUnitBox, {-3, 1.1f, 0}, {3, 1.1f, 0}, false},
        {cylinder, {0, 0, 5}, {0, 0, -5}, true},
        {cylinder, {0, 0, 5}, {0, 0, 1.5f}, false},  // above the top at 1
        {cylinder, {-3, 0.9f, 0.9f}, {3, 0.9f, 0.9f}, true},
        {CollisionShape{SHAPE_NONE, {}}, {-3, 0, 0}, {3, 0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.shape.kind) << " from " << c.from.x << "," << c.from.y << ","
                                        << c.from.z);
        EXPECT_EQ(segment_meets_shape(c.shape, c.from, c.to), c.meets);
    }
}

using body_test::WorldTest;

TEST_F(WorldTest, AnActorBodyMovesItsActorAndResetsItsGroupsCounter) {
    Scene scene;
    scene.reset();
    scene.init();
    SceneGroup* group = scene.add_group();
    const Box3 room = {{-1000, -1000, -1000}, {1000, 1000, 1000}};
    group->init(&room);
    ShapeActor a(kUnitSphere, {46.1f, 0, 0}, 1);
    ActorBody link(&a.actor);
    D3DVECTOR at;
    link.get_position(&at);
    EXPECT_FLOAT_EQ(at.x, 46.1f);
    link.set_angles(0.5f, 0, 0);
    EXPECT_FLOAT_EQ(a.actor.get_yaw(), 0.5f);
    EXPECT_EQ(link.group_frame_counter(), nullptr) << "outside any group";
    group->add_actor(&a.actor);
    // Any nonzero value would do: it lets the 0 after process() show that the world reached the
    // counter through the link.
    group->portal_entries = 9;

    const i32 id = world.add_body(&link, 1, 1, 0, 0, 1);
    EXPECT_FLOAT_EQ(world.get_body(id)->extents.x, 1) << "the extents come from the actor's sphere";
    // Moved after the body was added, so the position checked below cannot be left over from then.
    // The body counts in units of 46.1: the first place would read 1, and 92.2 reads 2.
    a.actor.set_position_xyz(92.2f, 0, 0);
    sys.game_time_ms = 1200;
    world.set_enabled(1);
    sys.game_time_ms = 1300;
    world.process();
    EXPECT_EQ(group->portal_entries, 0);
    EXPECT_NEAR(world.get_body(id)->current.position.x, 2, 1e-5) << "the body read the actor's new place";
    // The body goes first, while the link and actor it was made from still exist; the actor then
    // leaves its group before the scene is freed, and its own destructor frees it last.
    world.remove_body(id);
    group->remove_actor(&a.actor);
    scene.free();
}

}  // namespace
