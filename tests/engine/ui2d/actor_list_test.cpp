// Actor lists reuse freed positions and own their actors, and keep actors
// their owner is done with for the next of their definition; the model
// holder restyles only the materials meant to be restyled and frees what it
// holds.
#include "engine/ui2d/actor_list.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/base/mem.h"
#include "engine/model/actor.h"
#include "engine/model/actor_def.h"
#include "engine/model/model3d.h"
#include "engine/scene/material.h"
#include "engine/scene/plane.h"
#include "engine/scene/transform_node.h"
#include "tests/support/heap_allocations.h"

namespace {

class ActorListTest : public ::testing::Test {
protected:
    void SetUp() override {
        blocks = mem.block_count();
        def.reset();
        Plane* mesh = mem_new<Plane>(1, 0);
        mesh->alloc(3, 1, 3, 1);
        mesh->set_triangle(0, 0, 0, 1, 2);
        const float sphere[4] = {0, 0, 0, 1};
        def.attach_model(mesh, sphere);
    }
    void TearDown() override {
        def.destroy();
        EXPECT_EQ(mem.block_count(), blocks) << "blocks left on the tracked heap";
    }
    i32 blocks = 0;
    ActorDef def;
};

TEST_F(ActorListTest, FreedPositionsAreReused) {
    ActorList list;
    for (i32 k = 1; k <= 3; k++) EXPECT_EQ(list.add(&def), k);
    list.remove(2);
    EXPECT_EQ(list.count(), 3) << "a removed actor leaves its slot behind";
    EXPECT_EQ(list.get(2), nullptr);
    for (i32 ignored : {0, 4, 2}) list.remove(ignored);
    EXPECT_EQ(list.count(), 3);
    EXPECT_EQ(list.add(&def), 2);
    ASSERT_NE(list.get(2), nullptr);
    EXPECT_EQ(list.get(2)->list_index, 2);
    list.remove(1);
    list.clear();
    EXPECT_EQ(list.count(), 0);
}

// A kept actor comes back as a new one would be: placed at the origin, its
// model's alpha, posed anew, owned and grouped by nobody, and it costs no
// allocation. One that cannot be reused (scaled) is freed.
TEST_F(ActorListTest, KeptActorsComeBackFreshForTheirDefinitionOnly) {
    ActorDef other;
    other.reset();
    Plane* mesh = mem_new<Plane>(1, 0);
    mesh->alloc(3, 1, 3, 1);
    const float sphere[4] = {0, 0, 0, 1};
    other.attach_model(mesh, sphere);
    {
        ActorList list;
        const i32 k = list.add(&def);
        Actor* first = list.get(k);
        Actor* drawn_other = list.get(list.add(&other));
        EXPECT_NE(drawn_other, first) << "another definition builds its own";
        first->set_position_xyz(5, 6, 7);
        first->alpha = 12;
        first->visible = 0;
        first->pose_due = 0;
        list.remove(k, true);
        EXPECT_EQ(list.spare_count(), 1);
        EXPECT_EQ(list.get(k), nullptr);

        const i32 blocks_before = mem.block_count();
        HeapAllocations heap;
        const i32 again = list.add(&def);
        EXPECT_EQ(list.last_origin(), ActorList::KEPT);
        EXPECT_EQ(heap.made(), 0u);
        EXPECT_EQ(mem.block_count(), blocks_before);
        Actor* reused = list.get(again);
        ASSERT_EQ(reused, first);
        EXPECT_EQ(list.spare_count(), 0);
        EXPECT_EQ(reused->list_index, again);
        const D3DVECTOR at = reused->get_position();
        EXPECT_EQ(at.x, 0.0f);
        EXPECT_EQ(at.z, 0.0f);
        EXPECT_EQ(reused->alpha, def.model->mesh->color.a);
        EXPECT_EQ(reused->visible, 1);
        EXPECT_EQ(reused->pose_due, 1);
        EXPECT_EQ(reused->owner, nullptr);
        EXPECT_EQ(reused->group, nullptr);
        EXPECT_EQ(reused->mesh->owner, static_cast<void*>(reused));

        reused->set_scale(2.0f);
        list.remove(again, true);
        EXPECT_EQ(list.spare_count(), 0) << "a scaled actor is freed";
        list.remove(list.add(&other), true);
        EXPECT_EQ(list.spare_count(), 1);
        // With none of its own kept, another definition's kept actor is
        // rebuilt for it.
        EXPECT_EQ(list.get(list.add(&def))->def, &def);
        EXPECT_EQ(list.last_origin(), ActorList::REBUILT);
        EXPECT_EQ(list.spare_count(), 0);
        // The list's end frees what it keeps (the heap count at teardown).
    }
    other.destroy();
}

// A kept body lets go of what hangs on its bones and root (a head, a held
// item), as a freed one would, and keeps its own bones under its root: its
// next owner does not carry the last one's head.
TEST_F(ActorListTest, KeptActorLetsGoOfOtherActorsHangingOnIt) {
    ActorList list;
    const i32 k = list.add(&def);
    Actor* body = list.get(k);
    Actor* head = list.get(list.add(&def));
    Actor* held = list.get(list.add(&def));
    ASSERT_GE(body->mesh->node_count, 1);
    TransformNode* bone = &body->mesh->nodes[0];
    ASSERT_EQ(bone->parent, body->get_node());
    head->get_node()->set_parent(bone);
    held->get_node()->set_parent(body->get_node());
    list.remove(k, true);
    ASSERT_EQ(list.spare_count(), 1);
    EXPECT_EQ(head->get_node()->parent, nullptr);
    EXPECT_EQ(held->get_node()->parent, nullptr);
    EXPECT_EQ(bone->parent, body->get_node()) << "its own bones stay";
    EXPECT_EQ(list.get(list.add(&def)), body);
}

// What the night glow and a colour override write into an actor's copy of
// the mesh (the switches, the tintable colours, the translucent alphas, the
// blended materials) does not come back with the kept actor: it looks as a
// new actor of its definition does, material by material.
TEST_F(ActorListTest, KeptActorLooksAsANewOneAfterTheNightGlow) {
    Plane* model = def.model->mesh;
    constexpr u8 kGlowSwitches = Plane::FLAG_B_GLOW | Plane::FLAG_B_LIGHT_MAP;
    model->flags_b |= kGlowSwitches;
    model->materials[0].material_flags |= Material::MATERIAL_TINTABLE;
    model->materials[0].color = ColorBGRA{200, 180, 160, 255};
    model->materials[1].material_flags |= Material::MATERIAL_TRANSLUCENT;
    model->materials[1].color = ColorBGRA{10, 20, 30, 128};
    model->materials[2].shade_mode = 1;
    ActorList list;
    ActorList fresh_list;
    const i32 k = list.add(&def);
    Actor* lit = list.get(k);
    lit->enable_brightness(0, Actor::kMaxParts);
    lit->set_brightness(40);
    lit->enable_alpha(0, Actor::kMaxParts);
    lit->set_alpha(90);
    lit->set_color_override(1, ColorBGRA{1, 2, 3, 70});
    ASSERT_NE(lit->mesh->materials[0].color.r, 200) << "the glow wrote the copy";
    list.remove(k, true);

    Actor* reused = list.get(list.add(&def));
    ASSERT_EQ(reused, lit);
    const Actor* fresh = fresh_list.get(fresh_list.add(&def));
    const Plane* a = reused->mesh;
    const Plane* b = fresh->mesh;
    EXPECT_EQ(a->flags_a, b->flags_a);
    EXPECT_EQ(a->flags_b, b->flags_b);
    EXPECT_EQ(a->flags_b & kGlowSwitches, kGlowSwitches);
    EXPECT_EQ(a->all_opaque, b->all_opaque);
    EXPECT_EQ(a->changed, b->changed);
    EXPECT_EQ(std::memcmp(&a->color, &b->color, sizeof a->color), 0);
    ASSERT_EQ(a->material_count, b->material_count);
    for (i32 i = 0; i < a->material_count; i++) EXPECT_TRUE(a->materials[i].equals(&b->materials[i])) << i;
    EXPECT_EQ(reused->brightness_on, fresh->brightness_on);
    EXPECT_EQ(reused->alpha_on, fresh->alpha_on);
    EXPECT_EQ(reused->brightness, fresh->brightness);
    EXPECT_EQ(reused->alpha, fresh->alpha);
    EXPECT_EQ(reused->color_override, 0);
}

TEST_F(ActorListTest, HolderRestylesShadeModesZeroAndTenOnly) {
    Actor* actor = new Actor;
    actor->init();
    actor->def = &def;
    actor->build();
    const i32 shades[3] = {0, 10, 5};
    for (i32 i = 0; i < 3; i++) {
        actor->mesh->materials[i].shade_mode = shades[i];
        actor->mesh->materials[i].stage_mode = 1;
        actor->mesh->materials[i].pass = 1;
    }
    ModelHolder holder;
    holder.adopt(actor);
    for (i32 i = 0; i < 2; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(actor->mesh->materials[i].shade_mode, 3);
        EXPECT_EQ(actor->mesh->materials[i].stage_mode, 0x10022);
        EXPECT_EQ(actor->mesh->materials[i].pass, 2);
    }
    EXPECT_EQ(actor->mesh->materials[2].shade_mode, 5);
    EXPECT_EQ(actor->mesh->materials[2].pass, 1);
    // The holder owns its actor's definition; this one belongs to the test.
    actor->def = nullptr;
    holder.free();
    EXPECT_EQ(holder.actor, nullptr);
    holder.free();
}

}  // namespace
