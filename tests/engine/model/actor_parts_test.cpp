// Bodies of parts: the shared skeleton, the body's bounding sphere as parts
// come and go (parts on the skeleton count as they are, a part on bones of
// its own where those bones put it), per-part highlights, cel shading, bone
// overrides and texture effects, and that freeing a body gives back all.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/base/mem.h"
#include "engine/texfx/tex_effect.h"
#include "engine/model/actor.h"
#include "engine/model/actor_def.h"
#include "engine/model/model3d.h"
#include "engine/scene/plane.h"
#include "engine/scene/transform_node.h"

namespace {

constexpr i32 kBones = 3;
constexpr i32 kAll = Actor::kMaxParts;

// A static definition of one triangle on three nodes, two materials, with
// its bounding sphere.
void make_part(ActorDef* def, float z, float r, i32 stage_mode) {
    def->reset();
    Plane* mesh = mem_new<Plane>(1, 0);
    mesh->alloc(3, 1, 2, kBones);
    mesh->set_triangle(0, 0, 0, 1, 2);
    for (i32 i = 0; i < mesh->material_count; i++) mesh->materials[i].stage_mode = stage_mode;
    const float sphere[4] = {0.0f, 0.0f, z, r};
    def->attach_model(mesh, sphere);
}

class ActorPartsTest : public ::testing::Test {
protected:
    void SetUp() override {
        blocks = mem.block_count();
        make_part(&lower, 10.0f, 5.0f, 1);
        make_part(&upper, 30.0f, 5.0f, 2);
        actor.init();
        actor.multi_part = 1;
        actor.part_defs[0] = &lower;
        actor.part_defs[1] = &upper;
        actor.build();
    }
    void TearDown() override {
        actor.free();
        lower.destroy();
        upper.destroy();
        tex_effect_res.deinit();
        EXPECT_EQ(mem.block_count(), blocks) << "blocks left on the tracked heap";
    }
    void expect_sphere(float x, float y, float z, float r) const {
        EXPECT_NEAR(actor.centre.x, x, 1e-3f);
        EXPECT_NEAR(actor.centre.y, y, 1e-3f);
        EXPECT_NEAR(actor.centre.z, z, 1e-3f);
        EXPECT_NEAR(actor.radius, r, 1e-3f);
    }
    i32 blocks = 0;
    ActorDef lower, upper;
    Actor actor;
};

TEST_F(ActorPartsTest, PartsHangOnOneSkeletonUnderTheRoot) {
    ASSERT_NE(actor.part_mesh[0], nullptr);
    ASSERT_NE(actor.part_mesh[1], nullptr);
    EXPECT_EQ(actor.mesh, nullptr);
    EXPECT_EQ(actor.bone_count, kBones);
    for (Plane* m : {actor.part_mesh[0], actor.part_mesh[1]}) {
        EXPECT_EQ(m->nodes, actor.skeleton_nodes);
        EXPECT_EQ(m->scale_nodes, actor.bone_override_nodes);
        EXPECT_FALSE(m->owns_nodes) << "the actor frees the skeleton";
        EXPECT_EQ(m->owner, &actor);
    }
    EXPECT_EQ(actor.skeleton_nodes[0].parent, actor.node);
    expect_sphere(0, 0, 20, 15);
    // The body's sphere placed in the world.
    actor.set_position_xyz(100, 0, 0);
    float at[4];
    actor.get_world_point(at, true);
    EXPECT_FLOAT_EQ(at[0], 100);
    EXPECT_FLOAT_EQ(at[2], 20);
    EXPECT_FLOAT_EQ(at[3], 15);
}

TEST_F(ActorPartsTest, SphereFollowsThePartsThatComeAndGo) {
    actor.remove_part(1);
    EXPECT_EQ(actor.part_mesh[1], nullptr);
    EXPECT_EQ(actor.part_defs[1], nullptr);
    expect_sphere(0, 0, 10, 5);
    actor.set_part(1, &upper);
    ASSERT_NE(actor.part_mesh[1], nullptr);
    EXPECT_EQ(actor.part_mesh[1]->nodes, actor.skeleton_nodes) << "a new part moves with the skeleton";
    expect_sphere(0, 0, 20, 15);
    actor.remove_part(0);
    actor.remove_part(1);
    expect_sphere(0, 0, 0, 0);
    actor.remove_part(-1);  // no such part: nothing happens
    actor.set_part(kAll, &upper);
    expect_sphere(0, 0, 0, 0);
}

TEST_F(ActorPartsTest, APartOnItsOwnBonesCountsWhereTheyPutIt) {
    // Part 1 on bones of its own, its first node 10 along y; the actor 100
    // along x, so the part lies at (0, 10, 30) - (100, 0, 0) in its space.
    actor.set_position_xyz(100, 0, 0);
    Plane* own = mem_new<Plane>();
    own->copy_from(upper.model->mesh, 1);
    ASSERT_TRUE(own->owns_nodes);
    own->nodes[0].local._42 = 10;
    own->nodes[0].touch();
    actor.part_mesh[1]->free();
    mem_delete(actor.part_mesh[1]);
    actor.part_mesh[1] = own;
    actor.remove_part(2);  // an empty part: only the sphere is recomputed
    // Centre: the mean of (0, 0, 10) and (-100, 10, 30); radius: the lower
    // part's distance from it, sqrt(50^2 + 5^2 + 10^2), plus its 5.
    expect_sphere(-50, 5, 20, std::sqrt(2625.0f) + 5);
}

TEST_F(ActorPartsTest, AHighlightChangesOnlyItsPartsMaterials) {
    actor.set_part_highlight(1, 1);
    for (i32 i = 0; i < 2; i++) {
        EXPECT_EQ(actor.part_mesh[1]->materials[i].stage_mode, 38);
        EXPECT_EQ(actor.part_mesh[0]->materials[i].stage_mode, 1) << "the other part keeps its own";
    }
    actor.apply_highlight_color(255, 0, 0, 255, 0);
    EXPECT_FALSE(actor.color_override) << "part 0 is not highlighted";
    actor.apply_highlight_color(255, 0, 0, 255, kAll);
    EXPECT_TRUE(actor.color_override) << "part 10 asks whether any part is";
    EXPECT_EQ(actor.part_mesh[0]->color.r, 255);
    EXPECT_EQ(actor.part_mesh[0]->color.g, 0);

    actor.set_part_highlight(1, kAll);
    EXPECT_EQ(actor.part_mesh[0]->materials[0].stage_mode, 38);
    actor.set_part_highlight(0, kAll);
    EXPECT_EQ(actor.part_mesh[0]->materials[1].stage_mode, 1) << "back to the definition's";
    EXPECT_EQ(actor.part_mesh[1]->materials[1].stage_mode, 2);
    EXPECT_EQ(actor.part_highlight[1], 0);
}

TEST_F(ActorPartsTest, CelShadingMarksEveryPartMesh) {
    actor.set_cel_shading(1);
    for (Plane* m : {actor.part_mesh[0], actor.part_mesh[1]}) {
        EXPECT_TRUE(m->flags_a & 0x20);
        EXPECT_EQ(m->materials[0].stage_mode, 30);
    }
    actor.set_cel_shading(0);
    EXPECT_FALSE(actor.part_mesh[0]->flags_a & 0x20);
    EXPECT_EQ(actor.part_mesh[0]->materials[1].stage_mode, 30) << "the ramp's stage mode stays";

    // A single mesh is not a body: nothing changes.
    Actor single;
    single.init();
    single.def = &lower;
    single.build();
    single.set_cel_shading(1);
    EXPECT_FALSE(single.mesh->flags_a & 0x20);
    EXPECT_EQ(single.mesh->materials[0].stage_mode, 1);
    single.free();
}

TEST_F(ActorPartsTest, BoneOverridesSplitTheSharedSkeleton) {
    actor.set_bone_offset(1, 0, 0, 7);
    EXPECT_TRUE(actor.bone_overrides_on);
    EXPECT_EQ(actor.skeleton_nodes[1].parent, &actor.bone_override_nodes[1]);
    EXPECT_EQ(actor.bone_inverse_nodes[1].parent, &actor.skeleton_nodes[1]);
    EXPECT_FLOAT_EQ(actor.bone_override_nodes[1].local._43, 7);
    EXPECT_FLOAT_EQ(actor.bone_override_nodes[1].local._11, 1);
    actor.set_bone_scale(2, 2, 2, 2, 1);
    EXPECT_FLOAT_EQ(actor.bone_inverse_nodes[2].local._11, 0.5f);
    actor.posed_at = 5;
    actor.set_bone_rotation(kBones, 1, 0, 0);  // beyond the skeleton
    EXPECT_EQ(actor.posed_at, 5) << "an unknown bone changes nothing";
}

TEST_F(ActorPartsTest, ATextureEffectDressesTheChosenPart) {
    tex_effect_res.records = static_cast<TexEffect*>(MEM_ALLOC_ZERO(i32(sizeof(TexEffect))));
    tex_effect_res.count = 1;
    tex_effect_res.initialised = 1;
    TexEffect& effect = tex_effect_res.records[0];
    effect.number = 1;
    effect.layer_count = 1;
    effect.layers[0].material = 1;
    effect.layers[0].stage_count = 1;

    actor.set_texture_effect(1, 1);
    EXPECT_EQ(u32(actor.part_mesh[1]->materials[0].stage_mode), 0x01000001u);
    EXPECT_EQ(u32(upper.model->mesh->materials[0].stage_mode), 0x01000001u) << "and the part's definition";
    EXPECT_EQ(actor.part_mesh[0]->materials[0].stage_mode, 1) << "the other part is left alone";
    actor.set_texture_effect(1, kAll);
    EXPECT_EQ(u32(actor.part_mesh[0]->materials[0].stage_mode), 0x01000001u);
}

}  // namespace
