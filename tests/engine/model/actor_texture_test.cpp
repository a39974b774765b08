// Actors and the texture tables: a definition finds its model's texture
// animation script once, an animation name starts the script's animation
// of that label on the actor's mesh, and a texture effect dresses the
// materials of the actor's mesh and of its definition's.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/app/sys.h"
#include "engine/app/world_object.h"
#include "engine/base/mem.h"
#include "engine/texfx/tex_anim.h"
#include "engine/texfx/tex_effect.h"
#include "engine/model/actor.h"
#include "engine/model/actor_def.h"
#include "engine/model/model3d.h"
#include "engine/scene/plane.h"
#include "tests/support/effect_table.h"
#include "tests/support/tex_anim_scripts.h"

namespace {

class ActorTextureTest : public ::testing::Test {
protected:
    void SetUp() override {
        blocks = mem.block_count();
        read_tex_anim_scripts(tex_anim_res, {"[HEADER]\nVersion 1\n[MODEL]\nName Walker\nKind Static\n[CURVE]\n"
                                             "{ LINEAR 0 0 1 1000 }\n[/CURVE]\n[ANIMUV]\n( label walk )\n{ 0 0 0 -1 }\n"
                                             "( label run )\n{ 0 1 0 0 }\n[/ANIMUV]\n"});

        def.reset();
        Plane* mesh = mem_new<Plane>(1, 0);
        mesh->alloc(3, 1, 2, 1);
        mesh->set_triangle(0, 0, 0, 1, 2);
        const float sphere[4] = {0, 0, 0, 4};
        def.attach_model(mesh, sphere);
        std::strcpy(def.model->name, "WALKER");
        actor.init();
        actor.def = &def;
        actor.build();
        saved_clock = sys.game_time_ms;
    }
    void TearDown() override {
        sys.game_time_ms = saved_clock;
        actor.free();
        def.destroy();
        tex_anim_res.deinit();
        tex_effect_res.deinit();
        EXPECT_EQ(mem.block_count(), blocks) << "blocks left on the tracked heap";
    }
    i32 blocks = 0;
    u32 saved_clock = 0;
    ActorDef def;
    Actor actor;
};

TEST_F(ActorTextureTest, AnimationNamesStartTheScriptsAnimationOfThatLabel) {
    def.finish_load();
    ASSERT_EQ(def.texanim_index, 1);
    sys.game_time_ms = 777;
    actor.play_animation(nullptr, "RUN", 0, 1, 0, 0);
    const TexAnim* run = tex_anim_res.find_anim("walker", 0, "run");
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(actor.mesh->effect_index, run->number);
    EXPECT_EQ(actor.mesh->effect_value, 777u);
    actor.play_animation(nullptr, "jump", 0, 1, 0, 0);
    EXPECT_EQ(actor.mesh->effect_index, 0) << "a name the script lacks switches the animation off";
    EXPECT_EQ(actor.mesh->effect_value, 0u);
    // An actor on the real-time clock (an editor model's) still starts its
    // texture animation on the game clock that the texture effects run on.
    Object editor;
    editor.kind = OWNER_NONE;
    actor.owner = &editor;
    const u32 saved_tick = sys.last_tick_time;
    sys.last_tick_time = 5000;
    actor.play_animation(nullptr, "RUN", 0, 1, 0, 0);
    sys.last_tick_time = saved_tick;
    actor.owner = nullptr;
    EXPECT_EQ(actor.mesh->effect_value, 777u);

    ActorDef other;
    other.reset();
    Plane* mesh = mem_new<Plane>(1, 0);
    mesh->alloc(3, 1, 1, 1);
    other.attach_model(mesh, nullptr);
    std::strcpy(other.model->name, "NOBODY");
    other.finish_load();
    EXPECT_EQ(other.texanim_index, -1);
    other.destroy();
}

TEST_F(ActorTextureTest, ATextureEffectDressesBothMeshes) {
    TexEffect& effect = one_effect_table(2);
    effect.layers[1].material = 2;  // the second layer dresses material 2
    effect.layers[1].stage_count = 1;

    actor.set_texture_effect(1, 10);
    EXPECT_EQ(actor.texfx_id, 1);
    for (Plane* m : {actor.mesh, def.model->mesh}) {
        EXPECT_EQ(u32(m->materials[1].stage_mode), 0x01010001u);
        EXPECT_TRUE(m->materials[1].flags & TexEffect::kMaterialFlag);
        EXPECT_FALSE(m->materials[0].flags & TexEffect::kMaterialFlag);
    }
    actor.set_texture_effect_value(3);
    EXPECT_EQ(def.model->mesh->materials[1].effect_control, 3);
}

}  // namespace
