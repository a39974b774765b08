// Actors built from a one-triangle static definition: the scale node's place
// in the chain, angles and owners, bounding spheres, scene and group
// membership, and that free gives back everything build took.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/app/world_object.h"
#include "engine/base/mem.h"
#include "engine/model/actor.h"
#include "engine/model/actor_def.h"
#include "engine/model/model3d.h"
#include "engine/scene/plane.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_group.h"
#include "engine/scene/transform_node.h"

namespace {

// Every child of `n`, in order.
std::vector<TransformNode*> children(const TransformNode* n) {
    std::vector<TransformNode*> out;
    // Follows the sibling links from the first child, so the vector has the order of the chain and
    // is empty for a leaf. `n` itself must not be null.
    for (TransformNode* c = n->first_child; c; c = c->next_sibling) out.push_back(c);
    return out;
}

// Gives `def` a one-triangle mesh with the bounding sphere `sphere`.
void attach_one_triangle(ActorDef& def, const float (&sphere)[4]) {
    // One triangle needs three vertices, one material and one node. The mesh is not freed here: it
    // goes to the definition, and destroying the definition has to give it back for the block
    // count in TearDown to match.
    Plane* mesh = mem_new<Plane>(1, 0);
    mesh->alloc(3, 1, 1, 1);
    mesh->set_triangle(0, 0, 0, 1, 2);
    def.attach_model(mesh, sphere);
}

// Each test starts with a freshly built actor whose sphere is centred at (1, 2, 3) with radius 4.
// The coordinates all differ, so a swapped axis or a lost sign shows in the results.
class ActorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Counted before the first allocation, so that the mesh, the actor and whatever a test
        // adds are all part of the comparison in TearDown.
        blocks = mem.block_count();
        def.reset();
        attach_one_triangle(def, {1.0f, 2.0f, 3.0f, 4.0f});
        actor.init();
        // The definition has to be set between init and build, because build makes the mesh from
        // it.
        actor.def = &def;
        actor.build();
    }
    void TearDown() override {
        // The actor goes first, while the definition it points to still exists.
        actor.free();
        def.destroy();
        EXPECT_EQ(mem.block_count(), blocks) << "blocks left on the tracked heap";
    }
    i32 blocks = 0;
    ActorDef def;
    Actor actor;
};

TEST_F(ActorTest, BuildHangsTheMeshUnderTheRootAndSetsDefaults) {
    ASSERT_NE(actor.node, nullptr);
    ASSERT_NE(actor.mesh, nullptr);
    EXPECT_EQ(actor.mesh->nodes[0].parent, actor.node);
    EXPECT_EQ(actor.mesh->owner, &actor);
    EXPECT_EQ(actor.mesh->owner_kind, MESH_OWNER_ACTOR);
    EXPECT_EQ(actor.anim_index, 1) << "models start on animation 1";
    EXPECT_EQ(actor.user_flag, 1);
    EXPECT_EQ(actor.fade_start_alpha, 255);
    EXPECT_EQ(actor.alpha_factor[2], 255);
    // No scale node exists until a scale is asked for; until then the mesh hangs directly under
    // the root.
    EXPECT_EQ(actor.scale_node, nullptr);
}

TEST_F(ActorTest, ScaleNodeEntersAndLeavesTheChain) {
    TransformNode* mesh_node = &actor.mesh->nodes[0];
    actor.set_scale(2.0f);
    TransformNode* scale_node = actor.scale_node;
    ASSERT_NE(scale_node, nullptr);
    EXPECT_EQ(scale_node->parent, actor.node);
    EXPECT_EQ(children(actor.node), std::vector<TransformNode*>{scale_node}) << "the root's children move under it";
    EXPECT_EQ(mesh_node->parent, scale_node);

    actor.set_scale(3.0f);
    EXPECT_EQ(actor.scale_node, scale_node) << "a second scale reuses the node";
    EXPECT_EQ(scale_node->parent, actor.node);
    EXPECT_FLOAT_EQ(scale_node->local._11, 3.0f);
    EXPECT_FLOAT_EQ(scale_node->local._33, 3.0f);

    struct Case {
        // The first and last values are 0.00005 away from 1 and count as unscaled. A scale of -1
        // counts as unscaled too, so it does not mirror the mesh.
        float unit;
    } cases[] = {{1.00005f}, {-1.0f}, {0.99995f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        // Puts the node back in the chain before each case. Otherwise the later cases would pass
        // on the state the first one left behind.
        actor.set_scale(2.0f);
        actor.set_scale(c.unit);
        EXPECT_EQ(actor.scale_node, scale_node) << "the detached node stays allocated";
        EXPECT_EQ(scale_node->parent, nullptr);
        EXPECT_EQ(mesh_node->parent, actor.node);
        // The detached node must give up its children, or the mesh would still be listed under a
        // node that is no longer part of the actor.
        EXPECT_EQ(scale_node->first_child, nullptr);
    }
    // 0.0002 away from 1, against the 0.00005 of the cases above, so the tolerance lies somewhere
    // between the two.
    actor.set_scale(1.0002f);
    EXPECT_EQ(scale_node->parent, actor.node) << "outside the tolerance the node comes back";
}

// A model particle's size stretches its actor along the actor's own z axis
// only, through the same scale node as the uniform scale.
TEST_F(ActorTest, ScalingAlongZAloneKeepsXAndY) {
    TransformNode* mesh_node = &actor.mesh->nodes[0];
    actor.set_scale_z(4.0f);
    TransformNode* scale_node = actor.scale_node;
    ASSERT_NE(scale_node, nullptr);
    EXPECT_EQ(mesh_node->parent, scale_node);
    EXPECT_FLOAT_EQ(scale_node->local._11, 1.0f);
    EXPECT_FLOAT_EQ(scale_node->local._22, 1.0f);
    EXPECT_FLOAT_EQ(scale_node->local._33, 4.0f);
    EXPECT_FLOAT_EQ(actor.scale, 1.0f) << "the uniform scale the shapes read stays";
    actor.set_scale(2.0f);
    // Replaces the z factor alone: (2, 2, 2) becomes (2, 2, 0.5).
    actor.set_scale_z(0.5f);
    EXPECT_FLOAT_EQ(scale_node->local._11, 2.0f);
    EXPECT_FLOAT_EQ(scale_node->local._33, 0.5f);
    actor.set_scale(1.0f);
    EXPECT_EQ(scale_node->parent, nullptr) << "a uniform scale sets all three";
    // Starts from the (1, 1, 1) that the uniform scale left, so x is 1 here and not the earlier 2.
    actor.set_scale_z(3.0f);
    EXPECT_EQ(scale_node->parent, actor.node);
    EXPECT_FLOAT_EQ(scale_node->local._11, 1.0f);
    // With x and y already at 1, this makes all three factors 1, and the node leaves the chain as
    // it does for a uniform scale of 1.
    actor.set_scale_z(1.0f);
    EXPECT_EQ(scale_node->parent, nullptr);
    EXPECT_EQ(mesh_node->parent, actor.node);
}

TEST_F(ActorTest, PlacementResetsThePoseButScalingDoesNot) {
    EXPECT_EQ(actor.pose_due, 1) << "a new actor has no pose yet";
    // Cleared by hand so that the next check shows what the call in between did to the flag.
    actor.pose_due = 0;
    actor.set_scale(2.0f);
    EXPECT_EQ(actor.pose_due, 0);
    actor.set_position_xyz(10, 20, 30);
    EXPECT_EQ(actor.pose_due, 1);
    D3DVECTOR p = actor.get_position();
    EXPECT_FLOAT_EQ(p.x, 10);
    EXPECT_FLOAT_EQ(p.z, 30);
    actor.pose_due = 0;
    actor.set_yaw(0.5f);
    EXPECT_EQ(actor.pose_due, 1);
    EXPECT_FLOAT_EQ(actor.get_position().y, 20) << "turning keeps the translation";
}

TEST_F(ActorTest, AnglesAndOwner) {
    actor.set_angles(0.1f, 0.2f, 0.3f);
    actor.set_yaw(0.7f);
    float h, p, r;
    actor.get_angles(&h, &p, &r);
    EXPECT_FLOAT_EQ(h, 0.7f);
    EXPECT_FLOAT_EQ(p, 0.2f) << "set_yaw keeps pitch and roll";
    EXPECT_FLOAT_EQ(r, 0.3f);

    D3DMATRIX turned;
    matrix_from_angles(&turned, 1.0f, 0.0f, 0.0f);
    actor.set_orientation(turned);
    // The yaw is read from the stored angles and not from the matrix, so after this call the two
    // disagree on an actor without an owner.
    EXPECT_FLOAT_EQ(actor.get_yaw(), 0.7f) << "without an owner the stored angles stay";

    Object owner;
    actor.owner = &owner;
    actor.set_orientation(turned);
    // The heading is worked back out of the matrix here, hence the looser comparison.
    EXPECT_NEAR(actor.get_yaw(), 1.0f, 1e-5);
    EXPECT_NEAR(owner.angle_x, 1.0f, 1e-5) << "the owner takes the heading";
    D3DMATRIX o;
    actor.get_orientation(&o);
    EXPECT_FLOAT_EQ(o._11, turned._11);
    EXPECT_FLOAT_EQ(o._41, 0.0f);
    // `owner` is a local that ends with this test, while the actor lives on until TearDown frees
    // it.
    actor.owner = nullptr;
}

TEST_F(ActorTest, WorldPointScalesAndPlacesTheSphere) {
    actor.set_position_xyz(100, 0, 0);
    actor.set_scale(2.0f);
    float local[4], world[4];
    actor.get_world_point(local, false);
    EXPECT_FLOAT_EQ(local[0], 1);
    EXPECT_FLOAT_EQ(local[3], 4) << "the local sphere is the definition's";
    actor.get_world_point(world, true);
    // Scale comes before translation: 1 * 2 + 100 = 102, and the radius is 4 * 2 = 8.
    EXPECT_FLOAT_EQ(world[0], 102);
    EXPECT_FLOAT_EQ(world[1], 4);
    EXPECT_FLOAT_EQ(world[2], 6);
    EXPECT_FLOAT_EQ(world[3], 8);

    actor.model_kind = Actor::KIND_SPRITE;
    actor.get_world_point(world, true);
    EXPECT_FLOAT_EQ(world[3], 4) << "a sprite's radius is not scaled";
    // The centre of a sprite ignores the scale as well: 1 + 100 = 101, although the scale node is
    // still in place.
    EXPECT_FLOAT_EQ(world[0], 101);
    actor.model_kind = Actor::KIND_STATIC;
}

// The world sphere is kept between queries; every way the actor's placement
// or sphere can change must show in the next answer. Each row changes one
// thing after a first query and names where the centre must be then.
TEST_F(ActorTest, KeptWorldPointFollowsEveryChange) {
    TransformNode parent;
    ActorDef other;
    other.reset();
    // Differs from the fixture's sphere in all four numbers, so the row that swaps definitions
    // cannot pass on a kept answer.
    attach_one_triangle(other, {5.0f, 6.0f, 7.0f, 8.0f});
    struct Row {
        const char* what;
        // A plain function pointer, so the lambdas in the table cannot capture; whatever a row
        // changes has to come in as a parameter.
        void (*change)(Actor&, ActorDef&, TransformNode&);
        float x, y, z, r;
    };
    const Row rows[] = {
        {"a move", [](Actor& a, ActorDef&, TransformNode&) { a.set_position_xyz(10, 20, 30); }, 11, 22, 33, 4},
        {"a half turn about z", [](Actor& a, ActorDef&, TransformNode&) { a.set_angles(float(M_PI), 0, 0); }, -1, -2, 3,
         4},
        {"the same turn written again, then a half roll alone",
         [](Actor& a, ActorDef&, TransformNode&) {
             a.set_angles(0, 0, 0);
             float ignored[4];
             a.get_world_point(ignored, true);
             // Only the roll differs from the angles of the last query. The half roll flips y and
             // z, taking (1, 2, 3) to (1, -2, -3).
             a.set_angles(0, 0, float(M_PI));
         },
         1, -2, -3, 4},
        {"turned from a matrix between two turns from the same angles",
         [](Actor& a, ActorDef&, TransformNode&) {
             a.set_angles(float(M_PI), 0, 0);
             float ignored[4];
             a.get_world_point(ignored, true);
             D3DMATRIX upright{};
             upright._11 = upright._22 = upright._33 = upright._44 = 1;
             a.set_orientation(upright);
             a.get_world_point(ignored, true);
             // Without an owner the stored angles are still those of the first turn. If equal
             // angles were taken to mean nothing to do, the matrix would stay upright and the
             // centre would be (1, 2, 3).
             a.set_angles(float(M_PI), 0, 0);
         },
         -1, -2, 3, 4},
        {"the same place written again, then a move along z alone",
         [](Actor& a, ActorDef&, TransformNode&) {
             a.set_position_xyz(0, 0, 0);
             float ignored[4];
             a.get_world_point(ignored, true);
             // Only z changes after the repeated position: 3 + 5 = 8.
             a.set_position_xyz(0, 0, 5);
         },
         1, 2, 8, 4},
        {"a scale", [](Actor& a, ActorDef&, TransformNode&) { a.set_scale(3.0f); }, 3, 6, 9, 12},
        {"the root's matrix written and touched",
         [](Actor& a, ActorDef&, TransformNode&) {
             a.node->local._42 = -5;
             // The matrix was written past the actor's own setters, so touch is what announces the
             // change. The centre's y becomes 2 - 5 = -3.
             a.node->touch();
         },
         1, -3, 3, 4},
        {"another definition", [](Actor& a, ActorDef& other, TransformNode&) { a.def = &other; }, 5, 6, 7, 8},
        {"a sprite's unscaled sphere",
         [](Actor& a, ActorDef&, TransformNode&) {
             a.set_scale(2.0f);
             float ignored[4];
             a.get_world_point(ignored, true);
             // Nothing but the kind changes after the query, yet the answer must go from (2, 4, 6)
             // with radius 8 back to the unscaled sphere.
             a.model_kind = Actor::KIND_SPRITE;
         },
         1, 2, 3, 4},
        {"hung under a node that then moves",
         [](Actor& a, ActorDef&, TransformNode& p) {
             a.node->set_parent(&p);
             float ignored[4];
             a.get_world_point(ignored, true);
             p.local._41 = 100;
             // The actor's own node is not touched after the query; the move of its parent alone
             // must shift the centre from 1 to 101.
             p.touch();
         },
         101, 2, 3, 4},
        {"hung under a moved node, then let go",
         [](Actor& a, ActorDef&, TransformNode& p) {
             p.local._41 = 100;
             p.touch();
             a.node->set_parent(&p);
             a.node->touch();
             float ignored[4];
             a.get_world_point(ignored, true);
             // No touch follows, so letting go of the parent must itself be noticed and bring x
             // back from 101 to 1.
             a.node->set_parent(nullptr);
         },
         1, 2, 3, 4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // A fresh actor per row, so that no scale, angle or position carries over from the row
        // before.
        actor.free();
        actor.init();
        actor.def = &def;
        actor.build();
        // The parent is shared by the rows and some of them move it, so it returns to the identity
        // each time.
        parent.local = D3DMATRIX{};
        parent.local._11 = parent.local._22 = parent.local._33 = parent.local._44 = 1;
        parent.touch();
        float first[4], then[4];
        // This query fills the kept sphere. Without it the one after the change would have no old
        // answer to return by mistake.
        actor.get_world_point(first, true);
        EXPECT_FLOAT_EQ(first[0], 1);
        EXPECT_FLOAT_EQ(first[1], 2);
        row.change(actor, other, parent);
        actor.get_world_point(then, true);
        EXPECT_NEAR(then[0], row.x, 1e-4);
        EXPECT_NEAR(then[1], row.y, 1e-4);
        EXPECT_NEAR(then[2], row.z, 1e-4);
        EXPECT_FLOAT_EQ(then[3], row.r);
        actor.model_kind = Actor::KIND_STATIC;
        actor.def = &def;
        // Undone before the locals go: `parent` and `other` both end with this test, but the actor
        // does not.
        actor.node->set_parent(nullptr);
    }
    // TearDown destroys only the fixture's definition, so this one has to return its mesh here.
    other.destroy();
}

TEST_F(ActorTest, GroupChainAndSceneList) {
    Scene scene;
    scene.reset();
    scene.init();
    SceneGroup* a = scene.add_group();
    SceneGroup* b = scene.add_group();
    Actor others[2];
    for (Actor& o : others) {
        o.init();
        o.def = &def;
        o.build();
    }
    a->add_actor(&others[0]);
    a->add_actor(&actor);
    a->add_actor(&others[1]);
    EXPECT_EQ(a->oldest_actor, &others[0]);
    EXPECT_EQ(a->newest_actor, &others[1]);
    EXPECT_EQ(actor.group, a);
    EXPECT_EQ(actor.scene, &scene);

    b->add_actor(&actor);
    // The actor stood between the two others; once it leaves, the older one must link straight to
    // the newer.
    EXPECT_EQ(others[0].group_newer, &others[1]) << "moving to another group closes the gap";
    EXPECT_EQ(b->oldest_actor, &actor);
    EXPECT_EQ(actor.group, b);

    others[1].free();
    // The freed actor was the newest, so the end of the chain moves back and the one left is both
    // oldest and newest.
    EXPECT_EQ(a->newest_actor, &others[0]) << "a freed actor leaves its group";
    EXPECT_EQ(a->oldest_actor, &others[0]);

    a->clear_actors();
    EXPECT_EQ(others[0].group, nullptr);

    scene.add_actor(&actor);
    EXPECT_EQ(actor.scene, &scene);
    EXPECT_EQ(actor.group, nullptr);
    EXPECT_EQ(b->oldest_actor, nullptr) << "the flat list takes the actor out of its group's chain";
    // Clears the actor's scene pointer while the scene still exists; the fixture's actor outlives
    // this local scene.
    scene.clear_actors();
    EXPECT_EQ(actor.scene, nullptr);
    others[0].free();
    scene.destroy();
}

TEST_F(ActorTest, PartColoursAndClassSwitches) {
    actor.set_part_color_count(3, 2);
    actor.set_part_color(3, 1, 0xFF00FF00);
    // A count of 2 allows the indexes 0 and 1.
    actor.set_part_color(3, 2, 0x12345678);  // beyond the list: ignored
    // Growing the list from 2 to 4 keeps the colour at index 1 and adds the entries 2 and 3.
    actor.set_part_color_count(3, 4);
    EXPECT_EQ(actor.part_colors[3][1], 0xFF00FF00u);
    EXPECT_EQ(actor.part_colors[3][3], 0u) << "new entries start at zero";
    // A count of zero gives the list up altogether and leaves a null pointer.
    actor.set_part_color_count(3, 0);
    EXPECT_EQ(actor.part_colors[3], nullptr);

    EXPECT_TRUE(Actor::class_enabled(5));
    Actor::set_class_enabled(-1, false);
    EXPECT_FALSE(Actor::class_enabled(0)) << "-1 counts as class 0";
    // The switches are static and so shared by all actors; class 0 is turned on again so that
    // later tests do not find it off.
    Actor::set_class_enabled(0, true);
    EXPECT_TRUE(Actor::class_enabled(-1));
}

}  // namespace
