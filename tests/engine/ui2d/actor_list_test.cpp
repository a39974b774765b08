// Actor lists reuse freed positions and own their actors; the model holder
// restyles only the materials meant to be restyled and frees what it holds.
#include "engine/ui2d/actor_list.h"

#include <gtest/gtest.h>

#include "engine/base/mem.h"
#include "engine/model/actor.h"
#include "engine/model/actor_def.h"
#include "engine/scene/plane.h"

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
