// Actors of the sample models on the headless device: animation in step and
// posed once per clock value, colour overrides and alpha factors, the cull
// with its draw-distance grace and fade, the per-actor light choice, and
// batches of one definition.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <initializer_list>
#include <utility>
#include <vector>

#include "engine/app/config.h"
#include "engine/app/sys.h"
#include "engine/app/world_object.h"
#include "engine/base/mem.h"
#include "engine/device/sys3d.h"
#include "engine/model/actor.h"
#include "engine/model/actor_def.h"
#include "engine/model/anim_def.h"
#include "engine/model/bone_tree.h"
#include "engine/model/merged_statics.h"
#include "engine/model/model3d.h"
#include "engine/scene/draw_order_sorter.h"
#include "engine/scene/plane.h"
#include "engine/scene/plane_blend.h"
#include "engine/scene/run_queue.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_group.h"
#include "engine/scene/scene_light.h"
#include "engine/scene/transform_node.h"
#include "engine/scene/view.h"
#include "engine/ui2d/actor_list.h"
#include "platform/d3d9_headless.h"
#include "tests/engine/model/model_fixture.h"
#include "tests/engine/scene/scene_fixture.h"
#include "tests/support/heap_allocations.h"
#include "tests/support/temp_dir.h"
#include "tools/datagen/morph_writer.h"
#include "tools/datagen/sample.h"

namespace {

// An owner that remembers what the cull told it.
struct RecordingOwner : Object {
    i32 told = -1;
    i32 set_drawn(i32 drawn) override {
        told = drawn;
        return drawn;
    }
};

i32 draws() {
    return i32(plat::d3d_call_count(plat::D3DCall::DrawIndexedPrimitive) +
               plat::d3d_call_count(plat::D3DCall::DrawPrimitive));
}

class ActorDraw : public scene_test::UncachedTextureTest {
protected:
    void SetUp() override {
        const std::filesystem::path root =
            std::filesystem::absolute(std::filesystem::path(__FILE__).parent_path() / "../../..");
        blocks = mem.block_count();
        UncachedTextureTest::SetUp();
        if (HasFatalFailure()) return;
        datagen::sample_models((root / "data/src").string(), dir.path());
        cwd = new ScopedCwd(dir.path());
        bone_name_res.init_fixed();
        sys.game_time_ms = 1000;
        sys.last_tick_time = 1000;
        anim.reset();
        man.reset();
        chair.reset();
        anim.load("ANIM\\", "MAN", false);
        man.load("MODEL\\", "MAN", 0, "MAN", &anim, 0x301);
        chair.load("MODEL\\", "CHAIR", 0, nullptr, nullptr, 0xF);
        scene.reset();
        scene.init();
        view.reset();
        view.init();
        scene_test::aim_view(&view, &scene, D3DVECTOR{0, 0, 0}, 0.0f, 0.6f, 600.0f);
        // Level 0 throughout, so that every draw poses the actor's own mesh.
        view.lod_mode = 1;
        view.lod_level = 0;
    }
    void TearDown() override {
        for (Actor* a : actors) {
            a->free();
            delete a;
        }
        view.free();
        scene.free();
        chair.destroy();
        man.destroy();
        anim.release(false);
        bone_name_res.deinit();
        delete cwd;
        sys.game_time_ms = 0;
        sys.last_tick_time = 0;
        UncachedTextureTest::TearDown();
        EXPECT_EQ(mem.block_count(), blocks) << "blocks left on the tracked heap";
    }
    Actor* make(ActorDef& def, AnimDef* with = nullptr) {
        Actor* a = new Actor;
        a->init();
        a->def = &def;
        a->anim = with;
        a->build();
        actors.push_back(a);
        return a;
    }
    void prepare(Actor* a) {
        i32 count = 0;
        TransformNode* node = nullptr;
        a->prepare_draw(&view, 1, a->draw_list, &count, &node);
    }
    // A walking man whose mesh the device blends, posed twice: once on the
    // processor (as the first device-blended pose does) and then 40 ms later
    // on the device.
    Actor* walking_device_blended_man() {
        Actor* a = make(man, &anim);
        a->play_animation(&anim, "walk", 0, 1, 0, 0);
        PlaneBlend::device_blending = false;
        prepare(a);
        PlaneBlend::device_blending = true;
        sys.game_time_ms += 40;
        prepare(a);
        return a;
    }
    // One cull in a tick of its own.
    i32 cull_next_tick(Actor* a) {
        sys.last_tick_time += 100;
        return a->cull(&view, 1);
    }
    u8 fade_of(const Actor* a) const { return a->get_alpha_factor(2); }
    // Frees the actors of a definition the test made itself, before it goes.
    void free_actors_of(const std::vector<Actor*>& made) {
        for (Actor* a : made) {
            std::erase(actors, a);
            a->free();
            delete a;
        }
    }

    TempDir dir;
    ScopedCwd* cwd = nullptr;
    AnimDef anim{};
    ActorDef man{};
    ActorDef chair{};
    Scene scene;
    View view;
    std::vector<Actor*> actors;
    i32 blocks = 0;
};

// ---- animation -----------------------------------------------------------------

TEST_F(ActorDraw, ActorsStartedAtTimeZeroMoveInStep) {
    Actor* a = make(man, &anim);
    Actor* b = make(man, &anim);
    Actor* from_start = make(man, &anim);
    a->play_animation(&anim, "walk", 0, 1, 0, 0);
    sys.game_time_ms = 1700;
    b->play_animation(&anim, "walk", 0, 1, 0, 0);
    from_start->play_animation(&anim, "walk", 1700, 1, 0, 0);
    sys.game_time_ms = 2300;
    for (Actor* x : {a, b, from_start}) prepare(x);
    EXPECT_EQ(a->anim_time, 2300u);
    EXPECT_EQ(b->anim_time, 2300u) << "start 0 runs in phase with the clock";
    EXPECT_EQ(from_start->anim_time, 600u) << "starting at the current clock starts from the beginning";
    const i32 foot = man.model->bone_tree->find_bone_by_name("bip01 L Foot");
    ASSERT_GE(foot, 0);
    EXPECT_EQ(std::memcmp(&a->mesh->nodes[foot].world, &b->mesh->nodes[foot].world, sizeof(D3DMATRIX)), 0);
    EXPECT_NE(std::memcmp(&a->mesh->nodes[foot].world, &from_start->mesh->nodes[foot].world, sizeof(D3DMATRIX)), 0);
}

i32 poses = 0;
void count_pose(Actor*, View*) { poses++; }

TEST_F(ActorDraw, PosedOncePerClockValueAndAgainAfterAMove) {
    Actor* a = make(man, &anim);
    a->play_animation(&anim, "walk", 1000, 1, 0, 0);
    a->set_pose_callback(count_pose);
    poses = 0;
    prepare(a);
    prepare(a);
    EXPECT_EQ(poses, 1) << "a second draw in the same clock value reuses the pose";
    a->set_scale(2.0f);
    prepare(a);
    EXPECT_EQ(poses, 1) << "scaling does not pose again";
    a->set_position_xyz(10, 0, 0);
    prepare(a);
    EXPECT_EQ(poses, 2) << "moving does";
    sys.game_time_ms = 1040;
    prepare(a);
    EXPECT_EQ(poses, 3);
}

// A game that has not run yet stands at clock 0, and a paused one keeps its
// clock: the first draw still poses, and so does a new animation.
TEST_F(ActorDraw, AStandingClockPosesANewActorAndANewAnimation) {
    const i32 head = man.model->bone_tree->find_bone_by_name("bip01 head");
    ASSERT_GE(head, 0);
    for (const u32 clock : {0u, 5000u}) {
        sys.game_time_ms = clock;
        Actor* a = make(man, &anim);
        a->play_animation(&anim, "idle", i32(clock), 1, 0, 0);
        a->set_pose_callback(count_pose);
        poses = 0;
        prepare(a);
        EXPECT_EQ(poses, 1) << "clock " << clock;
        EXPECT_GT(a->mesh->nodes[head].world._43, 50.0f) << "the head stands over the feet at clock " << clock;
        prepare(a);
        EXPECT_EQ(poses, 1) << "clock " << clock;
        a->play_animation(&anim, "walk", i32(clock), 1, 0, 0);
        prepare(a);
        EXPECT_EQ(poses, 2) << "a new animation at clock " << clock;
    }
}

TEST_F(ActorDraw, SpeedAndTheRealTimeClock) {
    Actor* a = make(man, &anim);
    a->set_animation_speed(2.0f);
    a->set_animation_speed(-1.0f);
    EXPECT_FLOAT_EQ(a->get_animation_speed(), 2.0f) << "a negative speed is ignored";
    a->play_animation(&anim, "walk", 1000, 1, 0, 0);
    sys.game_time_ms = 1100;
    prepare(a);
    EXPECT_EQ(a->anim_time, 200u);

    Object realtime;
    realtime.kind = -1;
    Actor* b = make(man, &anim);
    b->owner = &realtime;
    b->play_animation(&anim, "walk", 1000, 1, 0, 0);
    sys.last_tick_time = 1500;  // the game clock stands still (paused)
    prepare(b);
    EXPECT_EQ(b->anim_time, 500u) << "owners of kind -1 animate on real time";
    b->owner = nullptr;
}

namespace {

// Every bone's world matrix of the two meshes, bit for bit.
bool same_bones(const Actor* a, const Actor* b) {
    if (a->mesh->node_count != b->mesh->node_count) return false;
    for (i32 i = 0; i < a->mesh->node_count; i++)
        if (std::memcmp(&a->mesh->nodes[i].world, &b->mesh->nodes[i].world, sizeof(D3DMATRIX)) != 0) return false;
    return true;
}

// Every bone's matrix relative to its parent, bit for bit.
bool same_locals(const Actor* a, const Actor* b) {
    for (i32 i = 0; i < a->mesh->node_count; i++)
        if (std::memcmp(&a->mesh->nodes[i].local, &b->mesh->nodes[i].local, sizeof(D3DMATRIX)) != 0) return false;
    return true;
}

}  // namespace

// A frame as the scene draws one: the actor is posed only if the cull keeps it.
TEST_F(ActorDraw, APersonOutOfViewIsNotPosedAndComesBackInThePoseOfItsClock) {
    Actor* seen = make(man, &anim);
    Actor* away = make(man, &anim);
    for (Actor* a : {seen, away}) a->play_animation(&anim, "walk", 1000, 1, 0, 0);
    away->set_pose_callback(count_pose);
    poses = 0;
    auto frame = [this](Actor* a) {
        const i32 kept = a->cull(&view, 1);
        if (kept) a->draw(&view, 1);
        return kept;
    };
    auto next_tick = [] {
        sys.game_time_ms += 40;
        sys.last_tick_time += 40;
    };
    EXPECT_EQ(frame(seen), 1);
    EXPECT_EQ(frame(away), 1);
    EXPECT_EQ(poses, 1);
    away->set_position_xyz(50000.0f, 0.0f, 0.0f);
    for (i32 i = 0; i < 12; i++) {
        next_tick();
        EXPECT_EQ(frame(seen), 1);
        EXPECT_EQ(frame(away), 0) << "frame " << i;
    }
    EXPECT_EQ(poses, 1) << "out of view, not posed";
    // A reader of its bones gets the pose of the clock, placed where it stands.
    const i32 head = man.model->bone_tree->find_bone_by_name("bip01 head");
    ASSERT_GE(head, 0);
    EXPECT_FALSE(same_locals(seen, away)) << "still the pose of its last draw";
    away->pose_bones_now();
    EXPECT_TRUE(same_locals(seen, away));
    EXPECT_FLOAT_EQ(away->mesh->nodes[head].world._41 - seen->mesh->nodes[head].world._41, 50000.0f);
    EXPECT_EQ(poses, 1) << "the reader's pose is no draw's";
    // Back in view beside the one drawn all along: the same bones, bit for bit.
    away->set_position_xyz(0.0f, 0.0f, 0.0f);
    next_tick();
    EXPECT_EQ(frame(seen), 1);
    EXPECT_EQ(frame(away), 1);
    EXPECT_EQ(poses, 2);
    EXPECT_TRUE(same_bones(seen, away));
    next_tick();
    frame(seen);
    frame(away);
    EXPECT_TRUE(same_bones(seen, away));
}

TEST(ActorSprite, DirectionFollowsTheCamera) {
    const float pi = 3.14159265f;
    struct Case {
        float camera, heading;
        i32 directions, expected;
    } cases[] = {{0.3f, 0.3f, 8, 0},
                 {0.3f + pi, 0.3f, 8, 4},
                 {0.0f, pi / 2, 8, 6},
                 {2 * pi - 0.1f, 0.0f, 8, 0},
                 {1.0f, 0.0f, 0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(Actor::sprite_direction(c.camera, c.heading, c.directions), c.expected)
            << c.camera << " " << c.heading;
}

TEST_F(ActorDraw, MorphsChangeTheActorsMeshOnlyAndKeepItOutOfBatches) {
    // Vertex 0 of the chair moves up by 10 in the "Up" target.
    i32 size = 0;
    Plane* shared = chair.model->source_mesh();
    const float* v0 = static_cast<const float*>(shared->get_vertices(&size));
    const datagen::MorphBaseVertex base{0, {v0[0], v0[1], v0[2]}, {0, 0, 1}};
    datagen::MorphDataFile file;
    file.meshes = {{shared->vertex_count, {base}}};
    file.targets = {{"Rest", {{}}}, {"Up", {{datagen::morph_entry(base, {v0[0], v0[1], v0[2] + 10}, {0, 0, 1})}}}};
    model_test::put_file(dir, "MORPH\\CHAIR.MDA", datagen::write_morph_data(file));
    const float before = v0[2];

    Actor* a = make(chair);
    a->add_morph("body", "MORPH\\", "CHAIR", nullptr);
    ASSERT_EQ(a->get_morph_count(), 1);
    EXPECT_NE(a->find_morph("BODY"), nullptr);
    a->set_morph_target("body", "Up");
    sys.game_time_ms = 1200;
    prepare(a);
    const float* mine = static_cast<const float*>(a->mesh->get_vertices(&size));
    EXPECT_FLOAT_EQ(mine[2], before + 10);
    EXPECT_FLOAT_EQ(static_cast<const float*>(shared->get_vertices(&size))[2], before)
        << "the definition's vertices stay as they were";
    EXPECT_EQ(chair.queue_batched(a, &view, 1, nullptr), 0) << "an actor with morphs is drawn alone";
}

// ---- colour and material overrides ----------------------------------------------

TEST_F(ActorDraw, AlphaFactorsMultiplyAndFullAlphaRestoresTheMaterials) {
    Actor* a = make(chair);
    const i32 opaque_pass = a->mesh->materials[0].pass;
    struct Case {
        u8 f0, f1, f2, product;
    } cases[] = {{255, 255, 128, 128}, {255, 128, 128, 64}, {128, 128, 128, 32}, {255, 255, 0, 0}};
    for (const Case& c : cases) {
        a->set_alpha_factor(c.f0, 0);
        a->set_alpha_factor(c.f1, 1);
        a->set_alpha_factor(c.f2, 2);
        EXPECT_EQ(a->mesh->color.a, c.product) << int(c.f0) << " " << int(c.f1) << " " << int(c.f2);
        EXPECT_EQ(a->fade_mode, 1);
        EXPECT_EQ(a->mesh->materials[0].pass, 2) << "a fading actor draws blended";
    }
    a->set_alpha_factor(255, 0);
    a->set_alpha_factor(255, 1);
    a->set_alpha_factor(255, 2);
    EXPECT_EQ(a->fade_mode, 0);
    EXPECT_EQ(a->mesh->color.a, 255);
    EXPECT_EQ(a->mesh->materials[0].pass, opaque_pass);
}

TEST_F(ActorDraw, AlphaSwitchAndValueFollowTheDefinitionsPermission) {
    Actor* a = make(chair);
    Plane* d = chair.model->mesh;
    d->flags_b &= u8(~0x01);
    a->enable_alpha(1, 10);
    EXPECT_EQ(a->alpha_on, 0) << "the definition does not allow the alpha switch";
    EXPECT_FALSE(a->get_alpha_switch(10));
    d->flags_b |= 0x01;
    a->enable_alpha(1, 10);
    EXPECT_EQ(a->alpha_on, 1) << "the same call again is not skipped";
    EXPECT_TRUE(a->get_alpha_switch(10));

    a->mesh->materials[0].material_flags |= Material::MATERIAL_TRANSLUCENT;
    a->mesh->changed = 0;
    a->set_alpha(90);
    EXPECT_EQ(a->mesh->materials[0].color.a, 90);
    EXPECT_EQ(a->mesh->changed, 1) << "the mesh now differs from its definition";
    a->mesh->changed = 0;
    a->mesh->materials[0].color.a = 7;
    a->set_alpha(90);
    EXPECT_EQ(a->mesh->materials[0].color.a, 7) << "the same value twice changes the materials once";
    EXPECT_EQ(a->mesh->changed, 0);
    d->flags_b &= u8(~0x01);
}

TEST_F(ActorDraw, TimedFadeRunsOnRealTimeAndEndsAfterFullAlpha) {
    Actor* a = make(chair);
    a->fade_rate = 255.0f;
    a->fade_start = 1000;
    a->fade_start_alpha = 0;
    sys.last_tick_time = 1500;
    a->draw(&view, 1);
    EXPECT_EQ(a->color_override, 1);
    EXPECT_EQ(a->mesh->color.a, 127);
    sys.last_tick_time = 2000;
    a->draw(&view, 1);
    EXPECT_EQ(a->mesh->color.a, 255) << "full alpha after one second, still fading";
    EXPECT_NE(a->fade_rate, 0.0f);
    sys.last_tick_time = 2010;
    a->draw(&view, 1);
    EXPECT_EQ(a->fade_rate, 0.0f) << "past 255 the fade ends";
    EXPECT_EQ(a->color_override, 0);
}

// ---- culling ----------------------------------------------------------------------

TEST_F(ActorDraw, LeavingTheDrawDistanceGivesGraceThenFadesByFifteenPerTick) {
    RecordingOwner owner;
    Actor* a = make(chair);
    a->owner = &owner;
    view.adaptive_limit_spare = 1000;  // the owner's draw distance
    EXPECT_EQ(cull_next_tick(a), 1);
    EXPECT_EQ(fade_of(a), 255) << "first seen inside: full at once";
    EXPECT_EQ(a->grace, Actor::kGraceCulls);

    view.distance_offset = 5000;  // now beyond the limit
    for (i32 i = 0; i < Actor::kGraceCulls; i++) {
        EXPECT_EQ(cull_next_tick(a), 1) << "grace cull " << i;
        EXPECT_EQ(fade_of(a), 255);
    }
    i32 expected = 255;
    while (expected > 15) {
        expected -= Actor::kFadeStep;
        EXPECT_EQ(cull_next_tick(a), 1);
        EXPECT_EQ(fade_of(a), expected);
    }
    EXPECT_EQ(a->cull(&view, 1), 1) << "a second cull in the same tick";
    EXPECT_EQ(fade_of(a), expected) << "changes nothing";
    EXPECT_EQ(cull_next_tick(a), 0) << "faded out";
    EXPECT_EQ(owner.told, 0);
    EXPECT_EQ(fade_of(a), 0);

    view.distance_offset = 0;
    EXPECT_EQ(cull_next_tick(a), 1);
    EXPECT_EQ(a->grace, Actor::kGraceCulls) << "coming back resets the grace";
    EXPECT_EQ(fade_of(a), 15) << "and fades in by 15 per tick";
    cull_next_tick(a);
    EXPECT_EQ(fade_of(a), 30);
    a->owner = nullptr;
}

TEST_F(ActorDraw, CullOutcomesWithoutFading) {
    RecordingOwner owner;
    Actor* beyond = make(chair);
    beyond->owner = &owner;
    view.adaptive_limit_spare = 1000;
    view.distance_offset = 5000;
    EXPECT_EQ(cull_next_tick(beyond), 0) << "first seen beyond its distance: not drawn at all";
    EXPECT_EQ(fade_of(beyond), 0);

    beyond->visible = 0;
    owner.told = -1;
    EXPECT_EQ(cull_next_tick(beyond), 0);
    EXPECT_EQ(owner.told, 0) << "a hidden actor tells its owner";
    EXPECT_EQ(beyond->fade_started, 0);
    beyond->owner = nullptr;

    Actor* free_standing = make(chair);
    for (i32 i = 0; i < 30; i++) EXPECT_EQ(cull_next_tick(free_standing), 1);
    EXPECT_EQ(fade_of(free_standing), 255) << "no owner, no far test: never faded";
    EXPECT_EQ(free_standing->cull(&view, 2), 1) << "pass 2 answers from pass 1";

    free_standing->set_position_xyz(0, 0, 100000);
    EXPECT_EQ(cull_next_tick(free_standing), 0) << "outside the frustum";
}

// Under a frustum the scene was last drawn with, a cull answers from the
// actor's last sphere test while the sphere and the frustum are the ones it
// was made with: a moved actor, a moved camera, an extra clip plane (whose
// tests are not kept) are tested again.
TEST_F(ActorDraw, ACullKeepsItsSphereTestOnlyForTheSameSphereAndFrustum) {
    Actor* a = make(chair);
    auto cull_held = [&] {
        view.frustum_held = 1;
        return cull_next_tick(a);
    };
    ASSERT_EQ(cull_held(), 1);
    EXPECT_EQ(cull_held(), 1) << "answered as before";

    a->set_position_xyz(0, 0, 100000);
    EXPECT_EQ(cull_held(), 0) << "moved out of the frustum";
    a->set_position_xyz(0, 0, 0);
    EXPECT_EQ(cull_held(), 1) << "back in it";

    scene_test::aim_view(&view, &scene, D3DVECTOR{0, 0, 100000}, 0.0f, 0.6f, 600.0f);
    EXPECT_EQ(cull_held(), 0) << "the camera looks elsewhere";
    scene_test::aim_view(&view, &scene, D3DVECTOR{0, 0, 0}, 0.0f, 0.6f, 600.0f);
    EXPECT_EQ(cull_held(), 1) << "and back";

    const D3DXPLANE below{0, 0, -1, -100000};  // keeps what stands above z 100000 only
    view.add_clip_plane(&below);
    EXPECT_EQ(cull_held(), 0) << "an extra clip plane takes it out";
    EXPECT_EQ(cull_held(), 0);
    view.clear_clip_planes();
    EXPECT_EQ(cull_held(), 1);

    // A chosen occluder hides what it found in view: the kept test does not
    // answer while one is chosen.
    Occluder* wall = scene.get_occluder(scene.add_occluder());
    wall->plane_count = 1;
    wall->planes[0] = D3DXPLANE{0, 0, 0, 1.0e6f};  // everything lies on its hidden side
    scene.selected_occluders = 1;
    EXPECT_EQ(cull_held(), 0) << "hidden by a chosen occluder";
    scene.selected_occluders = 0;
    EXPECT_EQ(cull_held(), 1);

    // Hung on a node (as a head on its body's bone) the sphere follows the
    // node's world: the node above moved, the actor's own root moved under
    // it, and let go of it again.
    TransformNode bone;
    a->node->set_parent(&bone);
    a->node->touch();
    EXPECT_EQ(cull_held(), 1) << "hung where it stood";
    EXPECT_EQ(cull_held(), 1);
    bone.local._43 = 100000;
    bone.touch();
    EXPECT_EQ(cull_held(), 0) << "carried out by the node above";
    EXPECT_EQ(cull_held(), 0);
    a->set_position_xyz(0, 0, -100000);
    EXPECT_EQ(cull_held(), 1) << "its own root moved back under the node";
    a->node->set_parent(nullptr);
    EXPECT_EQ(cull_held(), 0) << "let go, placed by its own root alone";
    a->set_position_xyz(0, 0, 0);
    EXPECT_EQ(cull_held(), 1);
}

// An actor a held frustum's kept test found out of view is refused again as
// it stands without the full cull: its owner is still told, and a fade that
// the refusal resets (started by a view that drew it meanwhile) is left to
// the full cull, which resets it.
TEST_F(ActorDraw, ARefusalAsBeforeTellsTheOwnerAndLeavesAStartedFadeToTheFullCull) {
    RecordingOwner owner;
    Actor* a = make(chair);
    a->owner = &owner;
    auto cull_held = [&] {
        view.frustum_held = 1;
        owner.told = -1;
        return cull_next_tick(a);
    };
    a->set_position_xyz(0, 0, 100000);
    ASSERT_EQ(cull_held(), 0);
    EXPECT_EQ(cull_held(), 0) << "refused as before";
    EXPECT_EQ(owner.told, 0) << "the owner is told";

    a->fade_started = 1;
    EXPECT_EQ(cull_held(), 0);
    EXPECT_EQ(a->fade_started, 0) << "the refusal resets a started fade";
    EXPECT_EQ(owner.told, 0);
    a->owner = nullptr;
}

// A mesh drawn for an actor takes its shadow levels while the actor stands
// within the view's shadow reach of the camera's target, and none without a
// reach, wherever it stands; a move made while there was no reach counts
// once there is one again.
TEST_F(ActorDraw, ShadowLevelsFollowTheReachAndWhereTheActorStands) {
    Actor* a = make(chair);
    a->shadow_level = 3;
    a->shadow_style = 2;
    struct Row {
        float reach, x;
        i8 caster, receiver;
    };
    const Row rows[] = {{2000, 0, 3, 2}, {0, 100000, 0, 0}, {2000, 100000, 0, 0}, {0, 0, 0, 0}, {2000, 0, 3, 2}};
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "reach " << r.reach << " at x " << r.x);
        view.shadow_distance = r.reach;
        a->set_position_xyz(r.x, 0, 0);
        a->mesh->caster_level = a->mesh->receiver_level = -1;
        a->set_mesh_shadow(&view, a->mesh);
        EXPECT_EQ(a->mesh->caster_level, r.caster);
        EXPECT_EQ(a->mesh->receiver_level, r.receiver);
    }
    view.shadow_distance = 0;
}

TEST_F(ActorDraw, ShadowViewsTakeActorsByTheShadowDetailSetting) {
    Actor* a = make(chair);
    a->shadow_level = 2;
    view.shadow_pass = 1;
    view.shadow_distance = 2000;
    const i32 saved = game_config.shadow_detail_threshold;
    for (i32 setting : {0, 1, 2, 3}) {
        game_config.shadow_detail_threshold = setting;
        EXPECT_EQ(cull_next_tick(a), setting >= 2 ? 1 : 0) << "setting " << setting;
    }
    view.shadow_distance = 0;
    EXPECT_EQ(cull_next_tick(a), 0) << "a shadow view without a shadow distance takes none";
    game_config.shadow_detail_threshold = saved;
    view.shadow_pass = 0;
}

// ---- per-actor lights --------------------------------------------------------------

class ActorLights : public ActorDraw {
protected:
    // Point lights at x = 100, 200, ...; light `disabled` is off; the
    // group's box `room` when given (a scene draw visits it).
    SceneGroup* group_with(i32 n, i32 disabled = -1, const Box3* room = nullptr) {
        SceneGroup* g = scene.add_group();
        if (room) g->init(room);
        g->light_actors = 1;
        g->lights = static_cast<SceneLight**>(MEM_ALLOC_ZERO(n * i32(sizeof(SceneLight*))));
        g->light_capacity = n;
        for (i32 i = 0; i < n; i++) {
            SceneLight* l = new SceneLight{};
            l->clear();
            l->set_kind(SceneLight::KIND_POINT);
            l->on = i == disabled ? 0 : 1;
            l->position.x = 100.0f * float(n - i);  // the first lights are the farthest
            l->mark_changed();
            l->update();
            g->lights[g->num_lights++] = l;
        }
        return g;
    }
};

TEST_F(ActorLights, SevenLightsLeaveTheGroupLightingNineGiveTheBestEight) {
    Actor* a = make(chair);
    SceneGroup* few = group_with(7);
    few->add_actor(a);
    a->light_count = 5;
    a->choose_lights();
    EXPECT_EQ(a->light_count, 0);
    EXPECT_EQ(a->light_slots, nullptr);

    SceneGroup* nine = group_with(9, 8);
    nine->add_actor(a);
    a->choose_lights();
    EXPECT_EQ(a->light_count, 9);
    ASSERT_NE(a->light_slots, nullptr);
    for (i32 i = 0; i < Actor::kLightSlots; i++) {
        EXPECT_EQ(a->light_slots[i].number, 7 - i) << "enabled, nearest first";
        EXPECT_EQ(nine->lights[7 - i]->on_device, 1);
    }
    EXPECT_EQ(nine->lights[8]->on_device, 0) << "the disabled light stays off";
    nine->lights_off();
}

TEST_F(ActorLights, ALightCountBeyondItsByteSaturates) {
    Actor* a = make(chair);
    SceneGroup* many = group_with(200);
    many->add_actor(a);
    a->choose_lights();
    EXPECT_EQ(a->light_count, 127);
    EXPECT_EQ(a->light_slots[0].number, 199);
    // The nearest light moves away: without a cause the choice is kept.
    many->lights[199]->position.x = 1e6f;
    many->lights[199]->mark_changed();
    many->lights[199]->update();
    a->choose_lights();
    EXPECT_EQ(a->light_slots[0].number, 199) << "the saturated count matches, nothing is recomputed";
    a->lights_dirty = 1;
    a->choose_lights();
    EXPECT_EQ(a->light_slots[0].number, 198);
    many->lights_off();
}

// ---- batches --------------------------------------------------------------------

TEST_F(ActorDraw, SixteenActorsFillABatchAndTheSeventeenthStartsTheNext) {
    ActorDef::BatchList list{nullptr, nullptr};
    std::vector<Actor*> row;
    for (i32 i = 0; i < 17; i++) {
        row.push_back(make(chair));
        row.back()->set_position_xyz(float(i * 10), 0, 0);
    }
    plat::d3d_reset_log();
    for (i32 i = 0; i < 15; i++) EXPECT_EQ(chair.queue_batched(row[size_t(i)], &view, 1, &list), 1);
    EXPECT_EQ(chair.batch_count[0], 15);
    EXPECT_EQ(draws(), 0) << "nothing is drawn while the batch fills";
    EXPECT_EQ(list.first, &chair);
    chair.queue_batched(row[15], &view, 1, &list);
    EXPECT_EQ(chair.batch_count[0], 0) << "the sixteenth fills the batch, which is drawn";
    const i32 sixteen = draws();
    EXPECT_GE(sixteen, 16);
    chair.queue_batched(row[16], &view, 1, &list);
    EXPECT_EQ(chair.batch_count[0], 1);
    EXPECT_EQ(draws(), sixteen);
    EXPECT_EQ(row[16]->draw_mesh, chair.batch_mesh[0]);
    chair.flush_batches(&view, 1, -1);
    EXPECT_GT(draws(), sixteen);
    EXPECT_EQ(list.first, nullptr) << "flushing a whole definition takes it off the list";
}

TEST_F(ActorDraw, BatchRefusalsAndLists) {
    ActorDef::BatchList first{nullptr, nullptr}, second{nullptr, nullptr};
    Actor* a = make(chair);
    chair.queue_batched(a, &view, 1, &first);
    chair.queue_batched(a, &view, 1, &second);
    EXPECT_EQ(first.first, nullptr) << "a definition queued into a second list leaves the first";
    EXPECT_EQ(second.first, &chair);
    chair.flush_batches(&view, 1, -1);

    Actor* tinted = make(chair);
    tinted->set_color_override(1, ColorBGRA{0, 0, 255, 255});
    tinted->set_alpha_factor(0, 2);
    EXPECT_EQ(chair.queue_batched(tinted, &view, 1, nullptr), 1) << "fully faded: nothing to draw";
    tinted->set_alpha_factor(128, 2);
    EXPECT_EQ(chair.queue_batched(tinted, &view, 1, nullptr), 0) << "partly faded: drawn alone";

    Actor* glassy = make(chair);
    for (i32 m = 0; m < glassy->mesh->material_count; m++)
        glassy->mesh->materials[m].material_flags |= Material::MATERIAL_TRANSLUCENT;
    view.batch_skipped = 0;
    EXPECT_EQ(chair.queue_batched(glassy, &view, 2, nullptr), 1);
    EXPECT_EQ(view.batch_skipped, 1) << "nothing for pass 2 but translucent parts";
}

TEST_F(ActorDraw, SceneDrawsItsActorsCulledSortedBatchedAndStamped) {
    SceneGroup* group = scene.add_group();
    const Box3 room{{-1000, -1000, -100}, {1000, 1000, 500}};
    group->init(&room);
    Actor* one = make(chair);
    Actor* other = make(chair);
    Actor* hidden = make(chair);
    const D3DMATRIX* camera = view.get_camera_matrix();
    const D3DVECTOR axis{camera->_31, camera->_32, camera->_33};
    one->set_position_xyz(axis.x * 300, axis.y * 300, 0);
    other->set_position_xyz(axis.x * -200, axis.y * -200, 0);
    for (Actor* a : {one, hidden, other}) group->add_actor(a);
    hidden->visible = 0;
    hidden->draw_stamp = 99;
    Actor* listed = make(chair);
    scene.add_actor(listed);

    plat::d3d_reset_log();
    scene.draw(&view);
    scene.remove_actor(listed);
    EXPECT_EQ(hidden->draw_stamp, 0) << "culled actors are stamped 0";
    ASSERT_NE(one->depth, other->depth);
    Actor* near = one->depth < other->depth ? one : other;
    Actor* far = near == one ? other : one;
    EXPECT_GT(near->draw_stamp, 0);
    EXPECT_EQ(far->draw_stamp, near->draw_stamp + 1) << "opaque actors are drawn nearest first";
    EXPECT_EQ(chair.batch_list, nullptr) << "every batch was flushed before the pass ended";
    EXPECT_EQ(near->draw_mesh, chair.batch_mesh[0]) << "the chain's chairs went through their batch";
    EXPECT_EQ(listed->draw_mesh, listed->mesh) << "the scene's own actors are drawn one by one";
    EXPECT_GT(draws(), 0);
    EXPECT_GE(scene.actor_sort_capacity, 2);
}

// Actors of equal keys (same sort key, same spot) are drawn in the order the
// group's sort has always given them, since that order decides which of two
// coinciding actors ends up on top: the order std::sort makes of the chain.
// Forty chairs, so that the sort partitions rather than only inserting, on
// five spots and two sort keys; then the same chairs in a chain already in
// strict order, which is drawn as it stands.
TEST_F(ActorDraw, GroupSortKeepsTheOrderOfTiesAndOfAnOrderedChain) {
    SceneGroup* group = scene.add_group();
    const Box3 room{{-1000, -1000, -100}, {1000, 1000, 500}};
    group->init(&room);
    const D3DMATRIX* camera = view.get_camera_matrix();
    const D3DVECTOR axis{camera->_31, camera->_32, camera->_33};
    std::vector<Actor*> chain;
    for (i32 i = 0; i < 40; ++i) {
        Actor* a = make(chair);
        const float ahead = float((i * 7) % 5) * 60.0f + 50.0f;
        a->set_position_xyz(axis.x * ahead, axis.y * ahead, 0);
        a->sort_key = i % 3 == 0 ? 1 : 0;
        group->add_actor(a);
        chain.push_back(a);
    }
    auto drawn_order = [&] {
        scene.draw(&view);
        std::vector<Actor*> order = chain;
        std::sort(order.begin(), order.end(),
                  [](const Actor* a, const Actor* b) { return a->draw_stamp < b->draw_stamp; });
        return order;
    };

    std::vector<Actor*> order = drawn_order();
    std::vector<Actor*> expected = chain;
    std::sort(expected.begin(), expected.end(), [](const Actor* a, const Actor* b) {
        return a->sort_key != b->sort_key ? a->sort_key < b->sort_key : a->depth < b->depth;
    });
    ASSERT_GT(chain.back()->draw_stamp, 0) << "every chair is in view";
    EXPECT_EQ(order, expected);

    // Strictly ordered already: nearest first, one spot each, one key.
    for (i32 i = 0; i < 40; ++i) {
        const float ahead = float(i) * 8.0f + 50.0f;
        chain[size_t(i)]->set_position_xyz(axis.x * ahead, axis.y * ahead, 0);
        chain[size_t(i)]->sort_key = 0;
    }
    EXPECT_EQ(drawn_order(), chain);
}

TEST_F(ActorDraw, TranslucentActorsReachTheSorterFarthestFirst) {
    SceneGroup* group = scene.add_group();
    const Box3 room{{-1000, -1000, -100}, {1000, 1000, 500}};
    group->init(&room);
    const D3DMATRIX* camera = view.get_camera_matrix();
    const D3DVECTOR axis{camera->_31, camera->_32, camera->_33};
    // The chain holds the near chair first; both fade to one alpha, which
    // makes their materials translucent and equal.
    Actor* near = make(chair);
    Actor* far = make(chair);
    near->set_position_xyz(axis.x * -200, axis.y * -200, 0);
    far->set_position_xyz(axis.x * 300, axis.y * 300, 0);
    for (Actor* a : {near, far}) {
        group->add_actor(a);
        a->set_alpha_factor(128, 0);
    }
    scene.build_index();
    scene.collect_visible(&view);
    ASSERT_EQ(scene.visible_count, 1);
    // The actor chains go to the sorter while the test runs.
    struct ChainsSorted {
        i32 saved = sort_actor_chains;
        ChainsSorted() { sort_actor_chains = 1; }
        ~ChainsSorted() { sort_actor_chains = saved; }
    } chains_sorted;
    view.enable_sorter(1);
    DrawOrderSorter* sorter = view.sorter;

    ASSERT_EQ(sys3d.device->BeginScene(), D3D_OK);
    plat::d3d_reset_log();
    view.render_scene();  // the sorted frame's pass 1 culls the chain
    EXPECT_EQ(draws(), 0) << "nothing opaque to draw";
    sorter->begin();
    group->submit(sorter, &view, 2);
    sorter->flush();
    plat::d3d_reset_log();
    sorter->draw(&scene, &view, 2);
    sys3d.device->EndScene();

    ASSERT_EQ(draws(), 2);
    EXPECT_EQ(plat::d3d_call_count(plat::D3DCall::SetMaterial), 1u) << "one entry, a run per chair";
    const D3DVECTOR order[] = {far->get_position(), near->get_position()};
    for (u32 i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const D3DMATRIX& world = plat::d3d_draw(i)->world[0];
        EXPECT_FLOAT_EQ(world._41, order[i].x);
        EXPECT_FLOAT_EQ(world._42, order[i].y);
    }
}

// The translucent pass of a scene with tiers: each tier's drawn actors with
// translucent parts, farthest first, tier 1 of every group before tier 3.
// Among translucent chairs on the same spot the order is the one std::sort
// makes of the tier's whole list of drawn actors, opaque ones included, as it
// always was (it decides which of two coinciding chairs ends up on top).
// Forty chairs on four spots, every third one translucent, every fourth one of
// tier 3, and two outside the view.
TEST_F(ActorDraw, TranslucentTiersDrawFarthestFirstAndKeepTheOrderOfTies) {
    SceneGroup* group = scene.add_group();
    const Box3 room{{-1000, -1000, -100}, {1000, 1000, 500}};
    group->init(&room);
    scene.set_tier_passes(1);
    const D3DMATRIX* camera = view.get_camera_matrix();
    const D3DVECTOR axis{camera->_31, camera->_32, camera->_33};
    std::vector<Actor*> chain;
    std::vector<Object> owners(40);
    for (i32 i = 0; i < 40; ++i) {
        Actor* a = make(chair);
        const float ahead = i < 38 ? float((i * 7) % 4) * 60.0f + 50.0f : -5000.0f;
        a->set_position_xyz(axis.x * ahead, axis.y * ahead, 0);
        owners[size_t(i)].kind = i % 4 == 0 ? 2 : 0;  // kind 2 draws in tier 3
        a->owner = &owners[size_t(i)];
        if (i % 3 == 0) a->set_alpha_factor(128, 0);
        group->add_actor(a);
        chain.push_back(a);
    }
    scene.draw(&view);
    ASSERT_EQ(chain.back()->draw_stamp, 0) << "the chairs behind the camera are culled";

    // What the pass has always drawn: the drawn actors of a tier in chain
    // order, sorted whole, then those with translucent parts.
    auto expected_of_tier = [&](i32 tier) {
        std::vector<Actor*> listed;
        for (Actor* a : chain)
            if (a->drawn && a->owner->kind_tier() == tier) listed.push_back(a);
        std::sort(listed.begin(), listed.end(), [](const Actor* a, const Actor* b) { return a->depth > b->depth; });
        std::vector<Actor*> kept;
        for (Actor* a : listed)
            if (a->mesh->has_pass(2)) kept.push_back(a);
        return kept;
    };
    std::vector<Actor*> expected = expected_of_tier(1);
    const std::vector<Actor*> third = expected_of_tier(3);
    ASSERT_GT(expected.size(), 3u);
    ASSERT_GT(third.size(), 1u);
    expected.insert(expected.end(), third.begin(), third.end());
    std::vector<Actor*> order;
    for (Actor* a : chain)
        if (a->drawn && a->mesh->has_pass(2)) order.push_back(a);
    std::sort(order.begin(), order.end(), [](const Actor* a, const Actor* b) { return a->draw_stamp < b->draw_stamp; });
    EXPECT_EQ(order, expected);
    EXPECT_EQ(group->tier_counts[1], 30);
    EXPECT_EQ(group->tier_counts[3], 10);
    for (Actor* a : chain) a->owner = nullptr;
}

// The walk of tier 1 keeps the drawn actors of the later tiers for their
// walks; an actor taken out of the chain in between (here by a translucent
// chair's draw callback) is not drawn by them, and a later frame draws what
// the chain then holds.
TEST_F(ActorDraw, LaterTiersDrawWhatTheChainHoldsWhenTheirTurnComes) {
    SceneGroup* group = scene.add_group();
    const Box3 room{{-1000, -1000, -100}, {1000, 1000, 500}};
    group->init(&room);
    scene.set_tier_passes(1);
    Object plain;
    Object late;
    late.kind = 2;
    Actor* first = make(chair);
    Actor* second = make(chair);
    Actor* third = make(chair);
    first->owner = &plain;
    second->owner = &late;
    third->owner = &late;
    second->set_position_xyz(50, 0, 0);
    third->set_position_xyz(-50, 0, 0);
    for (Actor* a : {first, second, third}) {
        a->set_alpha_factor(128, 0);
        group->add_actor(a);
    }
    static Actor* taken;
    taken = nullptr;
    first->set_event_callback([](Actor* actor, View*, i32 pass, Plane**, i32*, TransformNode**) {
        if (pass == 2 && taken) actor->group->remove_actor(taken);
    });

    auto stamps_of_pass_two = [&] {
        scene.draw(&view);
        return std::vector<u16>{first->draw_stamp, second->draw_stamp, third->draw_stamp};
    };
    std::vector<u16> all = stamps_of_pass_two();
    ASSERT_GT(all[1], all[0]);
    ASSERT_GT(all[2], all[0]) << "tier 3 after tier 1";

    taken = second;
    std::vector<u16> without = stamps_of_pass_two();
    EXPECT_EQ(second->group, nullptr);
    EXPECT_LT(without[1], without[0]) << "taken out during tier 1: stamped in pass 1 only";
    EXPECT_GT(without[2], without[0]);

    taken = nullptr;
    group->add_actor(second);
    std::vector<u16> back = stamps_of_pass_two();
    EXPECT_GT(back[1], back[0]) << "back in the chain, drawn in tier 3 again";
    EXPECT_GT(back[2], back[0]);
    for (Actor* a : {first, second, third}) a->owner = nullptr;
}

TEST_F(ActorDraw, DeviceSkinnedActorsShareOneMeshByTheirBones) {
    sys3d.gpu_skinning = 1;
    sys3d.max_shader_bones = 40;  // what a shader model 2 vertex-shader set allows
    ActorDef skinned{};
    skinned.reset();
    skinned.load("MODEL\\", "MAN", 1, "MAN", &anim, 0x301);
    sys3d.gpu_skinning = 0;
    sys3d.max_shader_bones = 0;
    ASSERT_EQ(skinned.model->mesh->kind, 7) << "the device skins this model";
    ActorDef::BatchList list{nullptr, nullptr};
    std::vector<Actor*> crowd;
    for (i32 i = 0; i < 3; i++) {
        crowd.push_back(make(skinned, &anim));
        crowd.back()->set_position_xyz(float(i * 50), 0, 0);
        crowd.back()->play_animation(&anim, "walk", 0, 1, 0, 0);
    }
    plat::d3d_reset_log();
    for (Actor* a : crowd) EXPECT_EQ(skinned.queue_batched(a, &view, 1, &list), 1);
    EXPECT_EQ(skinned.batch_count[0], 3);
    EXPECT_EQ(skinned.batch_bone_nodes[0][1], crowd[1]->mesh->nodes) << "each slot keeps its actor's bones";
    for (Actor* a : crowd) EXPECT_EQ(a->posed_at, i32(sys.game_time_ms)) << "posed for the batch";
    Plane* batch = skinned.batch_mesh[0];
    TransformNode* own = batch->nodes;
    skinned.flush_batches(&view, 1, -1);
    EXPECT_GE(draws(), 3);
    EXPECT_EQ(batch->nodes, own) << "the batch mesh gets its own bones back";
    EXPECT_EQ(batch->owner, nullptr);
    for (Actor* a : crowd) {
        a->free();
        actors.erase(std::find(actors.begin(), actors.end(), a));
        delete a;
    }
    skinned.destroy();
}

// A look's device-blended form is made ready when the look loads: the first
// pose the device blends, at each detail level, only writes it, so that a
// look first seen in a busy street allocates nothing to be drawn.
TEST_F(ActorDraw, TheFirstDeviceBlendedPoseOfALoadedLookAllocatesNothing) {
    ASSERT_TRUE(PlaneBlend::usable());
    Actor* a = make(man, &anim);
    a->play_animation(&anim, "walk", 0, 1, 0, 0);
    constexpr i32 kLevels[] = {0, 1};
    // Everything else a first pose makes, made first on the processor.
    PlaneBlend::device_blending = false;
    for (const i32 level : kLevels) {
        view.lod_level = level;
        prepare(a);
    }
    PlaneBlend::device_blending = true;
    sys.game_time_ms += 40;
    Plane* drawn[2] = {};
    for (i32 i = 0; i < 2; i++) {
        SCOPED_TRACE(kLevels[i]);
        view.lod_level = kLevels[i];
        HeapAllocations heap;
        const i32 blocks_before = mem.block_count();
        prepare(a);
        EXPECT_EQ(heap.made(), 0u);
        EXPECT_EQ(mem.block_count(), blocks_before);
        drawn[i] = a->draw_mesh;
        EXPECT_NE(drawn[i]->blend, nullptr) << "blended by the device";
    }
    EXPECT_NE(drawn[0], drawn[1]) << "the main mesh and a detail level";
}

// A person the device blends is drawn a run per material, all in one pose:
// within one mesh's runs the runs after the first send only bone 0 again
// (the world takes its place between runs) when the vertices read it; any
// other blend sends them all. Every bone a vertex reads, and those alone.
TEST_F(ActorDraw, ADeviceBlendedMeshSetsItsBonesOnceForAllItsRuns) {
    ASSERT_TRUE(PlaneBlend::usable());
    Actor* a = walking_device_blended_man();
    const Plane* mesh = a->draw_mesh;
    ASSERT_NE(mesh->blend, nullptr);
    const PlaneBlend& blend = *mesh->blend;
    ASSERT_GT(blend.bone_count, 1);
    D3DMATRIX posed[PlaneBlend::kMaxBones];
    blend.bone_matrices(mesh->nodes, posed);
    // The man's skeleton has joints without a box of body: its root among them.
    const unsigned read = unsigned(std::popcount(blend.used_bones));
    ASSERT_LT(read, unsigned(blend.bone_count));
    ASSERT_EQ(blend.used_bones & 1, 0u) << "the root holds no vertex";
    auto transforms = [] { return plat::d3d_call_count(plat::D3DCall::SetTransform); };
    auto device_holds_the_pose = [&] {
        for (i32 b = 0; b < blend.bone_count; ++b) {
            if (!(blend.used_bones >> b & 1)) continue;
            D3DMATRIX held;
            sys3d.device->GetTransform(D3DTS_WORLDMATRIX(u32(b)), &held);
            if (!matrix_bits_equal(&held, &posed[b])) return false;
        }
        return true;
    };

    plat::d3d_reset_log();
    PlaneBlend::begin_runs(mesh);
    blend.apply(mesh);
    EXPECT_EQ(transforms(), read);
    EXPECT_TRUE(device_holds_the_pose());
    PlaneBlend::finish();
    plat::d3d_reset_log();
    blend.apply(mesh);
    EXPECT_EQ(transforms(), 0u) << "bone 0, which the world took, is not read";
    EXPECT_TRUE(device_holds_the_pose());
    PlaneBlend::finish();
    PlaneBlend::end_runs();

    // Outside a mesh's runs (another mesh may have blended since): all of them.
    plat::d3d_reset_log();
    blend.apply(mesh);
    EXPECT_EQ(transforms(), read);
    PlaneBlend::finish();
    PlaneBlend::begin_runs(nullptr);
    plat::d3d_reset_log();
    blend.apply(mesh);
    EXPECT_EQ(transforms(), read);
    PlaneBlend::finish();

    // Drawn whole: its run is drawn with every bone of the pose it reads.
    ASSERT_EQ(sys3d.device->BeginScene(), D3D_OK);
    plat::d3d_reset_log();
    a->draw(&view, 1);
    sys3d.device->EndScene();
    ASSERT_GE(draws(), 1);
    for (i32 b = 0; b < blend.bone_count; ++b) {
        if (blend.used_bones >> b & 1) {
            EXPECT_TRUE(matrix_bits_equal(&plat::d3d_draw(0)->world[b], &posed[b])) << b;
        }
    }
}

// A blended mesh keeps the bone matrices of its last draw and makes again
// only those of bones whose world moved: whatever moved (the pose, the
// actor, the blend's inverses written anew), the device is handed exactly
// the matrices the pose makes, and a still pose hands it the same again.
TEST_F(ActorDraw, ADeviceBlendedMeshHandsTheDeviceItsPoseWhateverMovedSinceItsLastDraw) {
    ASSERT_TRUE(PlaneBlend::usable());
    Actor* a = walking_device_blended_man();
    Plane* mesh = a->draw_mesh;
    ASSERT_NE(mesh->blend, nullptr);
    PlaneBlend& blend = *mesh->blend;
    ASSERT_GT(blend.bone_count, 1);
    ASSERT_LE(blend.bone_count, PlaneBlend::kPoseSlotBones) << "a person's bones are kept";
    // What the device holds after the blend's settings (its finish gives
    // matrix 0 back to the world), against what the pose makes.
    struct Held {
        D3DMATRIX bone[PlaneBlend::kMaxBones];
    };
    // The bones its vertices read: the others are never handed over.
    const auto read = [&](i32 b) { return (blend.used_bones >> b & 1) != 0; };
    const auto draw = [&](Held* held) {
        PlaneBlend::begin_runs(nullptr);
        blend.apply(mesh);
        for (i32 b = 0; b < blend.bone_count; ++b)
            sys3d.device->GetTransform(D3DTS_WORLDMATRIX(u32(b)), &held->bone[b]);
        PlaneBlend::finish();
    };
    const auto is_the_pose = [&](const Held& held) {
        D3DMATRIX posed[PlaneBlend::kMaxBones];
        blend.bone_matrices(mesh->nodes, posed);
        for (i32 b = 0; b < blend.bone_count; ++b)
            if (read(b) && !matrix_bits_equal(&held.bone[b], &posed[b])) return false;
        return true;
    };
    const auto same = [&](const Held& x, const Held& y) {
        for (i32 b = 0; b < blend.bone_count; ++b)
            if (read(b) && !matrix_bits_equal(&x.bone[b], &y.bone[b])) return false;
        return true;
    };
    // Another blended mesh drawn in between puts its own bones in the device.
    Actor* other = make(man, &anim);
    other->play_animation(&anim, "walk", 0, 1, 0, 0);
    other->set_position_xyz(50, 0, 0);
    prepare(other);
    ASSERT_NE(other->draw_mesh->blend, nullptr);
    const auto draw_other = [&] {
        PlaneBlend::begin_runs(nullptr);
        other->draw_mesh->blend->apply(other->draw_mesh);
        PlaneBlend::finish();
    };

    struct Step {
        const char* what;
        std::function<void()> change;
        bool moves;  // whether the device is handed other matrices than before
    };
    const Step steps[] = {
        {"the first draw", [] {}, true},
        {"the same pose again", [] {}, false},
        {"a later key of the walk",
         [&] {
             sys.game_time_ms += 120;
             prepare(a);
         },
         true},
        {"the actor moved, its pose kept",
         [&] {
             a->set_position_xyz(10, 20, 0);
             prepare(a);
         },
         true},
        {"the inverses written anew",
         [&] {
             // A bone the vertices read: the root's matrix is never sent.
             blend.inverse_bind[std::countr_zero(blend.used_bones)]._41 += 1.0f;
             blend.serial += 1000;
         },
         true},
    };
    Held before{};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        draw_other();
        Held held{};
        draw(&held);
        EXPECT_TRUE(is_the_pose(held));
        if (&step != &steps[0]) {
            EXPECT_EQ(!same(held, before), step.moves);
        }
        before = held;
    }
}

// A blended person's pose walks its bones; the draw's upload walks them
// again only when something was made due since: a bone written, the actor
// moved without a new pose. Each of those must still reach every bone below
// it at the upload, and a node hung below a bone from outside follows it.
TEST_F(ActorDraw, ABlendedPersonsUploadWalksTheBonesWhenAnythingWasMadeDueSinceItsPose) {
    ASSERT_TRUE(PlaneBlend::usable());
    Actor* a = walking_device_blended_man();
    Plane* mesh = a->draw_mesh;
    ASSERT_NE(mesh->blend, nullptr);
    ASSERT_GT(mesh->node_count, 2);
    ASSERT_EQ(mesh->nodes[1].parent, &mesh->nodes[0]) << "a chain under the root";
    TransformNode held;
    held.set_parent(&mesh->nodes[1]);
    held.local._43 = 5.0f;
    held.touch();
    const auto held_follows_its_bone = [&] {
        held.update_world(1);
        D3DMATRIX expected;
        matrix_multiply(&expected, &held.local, &mesh->nodes[1].world);
        return matrix_bits_equal(&held.world, &expected);
    };
    // Every bone's world is its own matrix after its parent's, bit for bit.
    const auto bones_up_to_date = [&] {
        a->node->update_world(1);
        for (i32 i = 0; i < mesh->node_count; ++i) {
            const TransformNode& bone = mesh->nodes[i];
            D3DMATRIX expected = bone.local;
            if (bone.parent) matrix_multiply(&expected, &bone.local, &bone.parent->world);
            if (!matrix_bits_equal(&bone.world, &expected)) return false;
        }
        return true;
    };
    struct Case {
        const char* what;
        std::function<void()> after_pose;
    };
    const Case cases[] = {
        {"nothing", [] {}},
        {"a bone written",
         [&] {
             mesh->nodes[0].local._42 += 2.0f;
             mesh->nodes[0].touch();
         }},
        {"the actor moved, no new pose",
         [&] {
             a->node->local._41 += 3.0f;
             a->node->touch();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sys.game_time_ms += 40;
        prepare(a);
        EXPECT_TRUE(PlaneBlend::bones_settled(mesh)) << "the pose's walk is noted";
        ASSERT_TRUE(bones_up_to_date());
        c.after_pose();
        mesh->upload();
        EXPECT_TRUE(bones_up_to_date());
        EXPECT_TRUE(held_follows_its_bone());
    }
    held.set_parent(nullptr);
}

TEST_F(ActorDraw, WorldBoxCarriesTheCornersOver) {
    Actor* a = make(chair);
    a->set_position_xyz(100, 0, 0);
    Box3 local, world;
    a->get_world_box(&local, false, &view);
    a->get_world_box(&world, true, &view);
    EXPECT_FLOAT_EQ(local.min.x, chair.model->box.min.x);
    EXPECT_FLOAT_EQ(world.min.x, local.min.x + 100);
    EXPECT_FLOAT_EQ(world.max.z, local.max.z);
}

TEST(ActorBatchCapacity, SoftwareSkinnedLevels) {
    struct Case {
        i32 vertices, triangles, capacity;
    } cases[] = {{2000, 1000, 5}, {13000, 10, 0}, {0, 0, 16}, {100, 50, 16}};
    for (const Case& c : cases)
        EXPECT_EQ(ActorDef::software_batch_capacity(c.vertices, c.triangles), c.capacity) << c.vertices;
}

}  // namespace

// ---- kept actors rebuilt as another look -------------------------------------------

namespace {

// What a draw of an actor put on the device, compared field by field.
struct DrawnCopy {
    std::vector<plat::DrawRecord> records;
};

void expect_same_draws(const DrawnCopy& fresh, const DrawnCopy& rebuilt, const char* pair) {
    ASSERT_EQ(fresh.records.size(), rebuilt.records.size()) << pair;
    ASSERT_FALSE(fresh.records.empty()) << pair;
    for (size_t i = 0; i < fresh.records.size(); i++) {
        const plat::DrawRecord& a = fresh.records[i];
        const plat::DrawRecord& b = rebuilt.records[i];
        SCOPED_TRACE(testing::Message() << pair << ", draw " << i);
        EXPECT_EQ(a.type, b.type);
        EXPECT_EQ(a.primitive_count, b.primitive_count);
        // Where in the device's buffers the draw reads differs (a deformed
        // pose goes to the next free room of a shared buffer); what it
        // reads, vertex by vertex in drawing order, may not.
        EXPECT_EQ(a.vertex_count, b.vertex_count);
        EXPECT_EQ(a.fvf, b.fvf);
        EXPECT_EQ(a.stride, b.stride);
        EXPECT_EQ(std::memcmp(a.render_states, b.render_states, sizeof a.render_states), 0);
        EXPECT_EQ(std::memcmp(a.stage_states, b.stage_states, sizeof a.stage_states), 0);
        for (i32 t = 0; t < 16; t++) EXPECT_EQ(a.textures[t].serial, b.textures[t].serial);
        EXPECT_EQ(std::memcmp(a.world, b.world, sizeof a.world), 0);
        EXPECT_EQ(std::memcmp(&a.material, &b.material, sizeof a.material), 0);
        ASSERT_EQ(a.vertices.size(), b.vertices.size());
        EXPECT_EQ(std::memcmp(a.vertices.data(), b.vertices.data(), a.vertices.size() * sizeof(plat::DecodedVertex)),
                  0);
    }
}

// Everything of a mesh copy the draw reads, and the actor's fields build()
// sets, the same in a new actor and a rebuilt one.
void expect_same_copy(const Actor* fresh, const Actor* rebuilt, const char* pair) {
    SCOPED_TRACE(pair);
    EXPECT_EQ(fresh->def, rebuilt->def);
    EXPECT_EQ(fresh->model_kind, rebuilt->model_kind);
    EXPECT_EQ(std::memcmp(&fresh->bounds, &rebuilt->bounds, sizeof fresh->bounds), 0);
    EXPECT_EQ(fresh->brightness_on, rebuilt->brightness_on);
    EXPECT_EQ(fresh->alpha_on, rebuilt->alpha_on);
    EXPECT_EQ(fresh->alpha, rebuilt->alpha);
    EXPECT_EQ(fresh->anim_index, rebuilt->anim_index);
    EXPECT_EQ(fresh->pose_due, rebuilt->pose_due);
    EXPECT_EQ(fresh->get_node()->parent, nullptr);
    EXPECT_EQ(rebuilt->get_node()->parent, nullptr);
    EXPECT_EQ(std::memcmp(&fresh->get_node()->local, &rebuilt->get_node()->local, sizeof(D3DMATRIX)), 0);
    EXPECT_EQ(fresh->blend_keys == nullptr, rebuilt->blend_keys == nullptr);
    EXPECT_EQ(fresh->key_hints == nullptr, rebuilt->key_hints == nullptr);
    const Plane* a = fresh->mesh;
    const Plane* b = rebuilt->mesh;
    for (i32 i = 0; i < a->node_count && fresh->blend_keys && rebuilt->blend_keys; i++)
        EXPECT_EQ(std::memcmp(&fresh->blend_keys[i], &rebuilt->blend_keys[i], sizeof(AnimKey)), 0) << "key " << i;
    EXPECT_EQ(b->owner, static_cast<const void*>(rebuilt));
    EXPECT_EQ(a->kind, b->kind);
    EXPECT_EQ(a->shared, b->shared);
    EXPECT_EQ(a->source, b->source);
    EXPECT_EQ(a->changed, b->changed);
    EXPECT_EQ(a->dirty, b->dirty);
    EXPECT_EQ(a->all_opaque, b->all_opaque);
    EXPECT_EQ(a->flags_a, b->flags_a);
    EXPECT_EQ(a->flags_b, b->flags_b);
    EXPECT_EQ(std::memcmp(&a->color, &b->color, sizeof a->color), 0);
    EXPECT_EQ(a->baked, b->baked);
    EXPECT_EQ(a->effect_index, b->effect_index);
    EXPECT_EQ(a->owner_kind, b->owner_kind);
    EXPECT_EQ(a->has_strips, b->has_strips);
    EXPECT_EQ(a->lod_count, b->lod_count);
    EXPECT_EQ(a->shadow_mesh == nullptr, b->shadow_mesh == nullptr);
    EXPECT_EQ(b->blend, nullptr);
    ASSERT_EQ(a->vertex_count, b->vertex_count);
    ASSERT_EQ(a->triangle_count, b->triangle_count);
    ASSERT_EQ(a->material_count, b->material_count);
    ASSERT_EQ(a->node_count, b->node_count);
    for (i32 i = 0; i < a->material_count; i++) {
        EXPECT_TRUE(a->materials[i].equals(&b->materials[i])) << "material " << i;
        EXPECT_EQ(std::memcmp(a->materials[i].textures, b->materials[i].textures, sizeof a->materials[i].textures), 0);
        EXPECT_EQ(std::memcmp(&a->material_matrices[i], &b->material_matrices[i], sizeof(D3DMATRIX)), 0);
        EXPECT_EQ(a->reflection_stages[i], b->reflection_stages[i]);
    }
    // Bones: their places, and where each node hangs (nowhere, the root, or
    // a node of the copy's three arrays), child lists included.
    auto place_of = [](const Actor* actor, const TransformNode* n) -> i64 {
        if (!n) return -2;
        if (n == actor->get_node()) return -1;
        const Plane* m = actor->mesh;
        const TransformNode* arrays[3] = {m->nodes, m->scale_nodes, m->unscale_nodes};
        for (i64 k = 0; k < 3; k++)
            if (arrays[k] && n >= arrays[k] && n < arrays[k] + m->node_count) return k * 1000 + (n - arrays[k]);
        return -3;
    };
    // Split arrays on both or neither.
    EXPECT_EQ(a->scale_nodes != nullptr, b->scale_nodes != nullptr);
    EXPECT_EQ(a->unscale_nodes != nullptr, b->unscale_nodes != nullptr);
    const i32 arrays_held = a->scale_nodes && b->scale_nodes && a->unscale_nodes && b->unscale_nodes ? 3 : 1;
    for (i32 i = 0; i < a->node_count; i++) {
        EXPECT_EQ(std::memcmp(&a->nodes[i].local, &b->nodes[i].local, sizeof(D3DMATRIX)), 0) << "bone " << i;
        const TransformNode* fresh_nodes[3] = {&a->nodes[i], arrays_held == 3 ? &a->scale_nodes[i] : nullptr,
                                               arrays_held == 3 ? &a->unscale_nodes[i] : nullptr};
        const TransformNode* rebuilt_nodes[3] = {&b->nodes[i], arrays_held == 3 ? &b->scale_nodes[i] : nullptr,
                                                 arrays_held == 3 ? &b->unscale_nodes[i] : nullptr};
        for (i32 k = 0; k < arrays_held; k++) {
            const TransformNode* x = fresh_nodes[k];
            const TransformNode* y = rebuilt_nodes[k];
            EXPECT_EQ(place_of(fresh, x->parent), place_of(rebuilt, y->parent)) << "node " << k << "/" << i;
            EXPECT_EQ(place_of(fresh, x->first_child), place_of(rebuilt, y->first_child)) << "node " << k << "/" << i;
            EXPECT_EQ(place_of(fresh, x->next_sibling), place_of(rebuilt, y->next_sibling)) << "node " << k << "/" << i;
            EXPECT_EQ(x->mode, y->mode);
        }
    }
    if (a->shared) return;
    i32 size = 0;
    const void* va = const_cast<Plane*>(a)->get_vertices(&size);
    const void* vb = const_cast<Plane*>(b)->get_vertices(nullptr);
    EXPECT_EQ(std::memcmp(va, vb, size_t(a->vertex_count) * size_t(size)), 0);
    EXPECT_EQ(std::memcmp(a->indices, b->indices, size_t(a->triangle_count) * 3 * sizeof(u16)), 0);
    EXPECT_EQ(std::memcmp(a->triangle_materials, b->triangle_materials, size_t(a->triangle_count) * sizeof(u16)), 0);
    ASSERT_EQ(a->material_ends == nullptr, b->material_ends == nullptr);
    if (a->material_ends) {
        EXPECT_EQ(std::memcmp(a->material_ends, b->material_ends, size_t(a->material_count) * sizeof(u16)), 0);
        EXPECT_EQ(std::memcmp(a->material_vertex_ranges, b->material_vertex_ranges,
                              size_t(a->material_count) * sizeof(PlaneVertexRange)),
                  0);
    }
}

// As the city's views take an actor: the copy's own arrays, sorted by
// material unless kept sorted, and its device buffers.
void make_own(Actor* actor, ActorList::Origin origin) {
    Plane* mesh = actor->mesh;
    if (mesh->shared) mesh->restore_arrays();
    mesh->invalidate(Plane::CHANGE_ALL);
    if (origin != ActorList::KEPT) mesh->sort_triangles_by_material(1);
    mesh->upload();
}

// The sample car's look, a static model of more vertices and materials
// than the chair.
void load_sedan(ActorDef& sedan) {
    sedan.reset();
    sedan.load("ITEM\\OBJECT\\CAR\\", "SEDAN", 0, nullptr, nullptr, 0xF);
}

// A list told `looks` up front keeps one actor of `first` and one of
// `second`, each with its own arrays, and makes its kept actors up to their
// rooms; the two kept actors.
std::pair<Actor*, Actor*> keep_two_stocked(ActorList& list, std::initializer_list<ActorDef*> looks, ActorDef* first,
                                           ActorDef* second) {
    for (ActorDef* look : looks) list.take_in_look(look);
    const i32 a = list.add(first);
    Actor* kept_first = list.get(a);
    make_own(kept_first, list.last_origin());
    const i32 b = list.add(second);
    Actor* kept_second = list.get(b);
    make_own(kept_second, list.last_origin());
    list.remove(a, true);
    list.remove(b, true);
    list.stock_spares();
    return {kept_first, kept_second};
}

}  // namespace

// A kept actor of one look taken for a new actor of another is rebuilt as
// one: the same copy of the model's mesh, the same fields, the same draws,
// whether shared as built or with its own arrays sorted and uploaded as the
// city's views make them, and whether the look is larger or smaller,
// skinned or static, of more materials or fewer. Once its storage has held
// both looks, taking it for either allocates nothing.
TEST_F(ActorDraw, KeptActorRebuiltAsAnotherLookIsANewActorOfThatLook) {
    ActorDef sedan{};
    load_sedan(sedan);
    ASSERT_NE(sedan.model, nullptr);
    ASSERT_GT(sedan.model->mesh->material_count, chair.model->mesh->material_count);
    ASSERT_GT(sedan.model->mesh->vertex_count, chair.model->mesh->vertex_count);
    struct Pair {
        const char* name;
        ActorDef* from;
        ActorDef* to;
    };
    const Pair pairs[] = {
        {"car into chair (larger into smaller)", &sedan, &chair},
        {"chair into car (smaller into larger, more materials)", &chair, &sedan},
        {"person into chair (skinned into static)", &man, &chair},
        {"chair into person (static into skinned)", &chair, &man},
        {"car into person", &sedan, &man},
    };
    const D3DMATRIX* camera = view.get_camera_matrix();
    const D3DVECTOR ahead{camera->_31 * 300, camera->_32 * 300, 0};
    auto drawn = [&](Actor* actor) {
        actor->set_position_xyz(ahead.x, ahead.y, ahead.z);
        if (actor->model_kind == Actor::KIND_SKINNED) actor->play_animation(&anim, "walk", 0, 1, 0, 0);
        scene.add_actor(actor);
        sys3d.device->BeginScene();
        plat::d3d_reset_log();
        scene.draw(&view);
        sys3d.device->EndScene();
        scene.remove_actor(actor);
        DrawnCopy out;
        for (unsigned n = 0; n < plat::d3d_draw_count(); n++) out.records.push_back(*plat::d3d_draw(n));
        return out;
    };
    auto run = [&](const Pair& pair, bool own_arrays) {
        const std::string name = std::string(pair.name) + (own_arrays ? ", own arrays" : ", shared");
        // What a look's first draw does once (a skinned look's device
        // blend is made from, and takes the arrays of, the first copy it
        // deforms) is done by another actor first.
        ActorList first;
        drawn(first.get(first.add(pair.to)));
        ActorList list;
        Actor* fresh = list.get(list.add(pair.to));
        ASSERT_EQ(list.last_origin(), ActorList::BUILT);
        if (own_arrays) make_own(fresh, list.last_origin());
        const i32 k = list.add(pair.from);
        if (own_arrays) make_own(list.get(k), list.last_origin());
        list.get(k)->alpha = 3;
        list.get(k)->set_position_xyz(1, 2, 3);
        list.remove(k, true);
        ASSERT_EQ(list.spare_count(), 1);

        const i32 again = list.add(pair.to);
        Actor* rebuilt = list.get(again);
        EXPECT_EQ(list.last_origin(), ActorList::REBUILT) << name;
        EXPECT_EQ(rebuilt->list_index, again);
        if (own_arrays) make_own(rebuilt, list.last_origin());
        expect_same_copy(fresh, rebuilt, name.c_str());
        expect_same_draws(drawn(fresh), drawn(rebuilt), name.c_str());
        if (HasFailure()) return;

        // Back and forth: from the second rebuild on, nothing is made.
        i32 at = again;
        for (i32 round = 0; round < 3; round++) {
            for (ActorDef* look : {pair.from, pair.to}) {
                list.remove(at, true);
                HeapAllocations heap;
                const i32 blocks_before = mem.block_count();
                at = list.add(look);
                Actor* next = list.get(at);
                ASSERT_EQ(list.last_origin(), ActorList::REBUILT);
                if (own_arrays) make_own(next, list.last_origin());
                if (round > 0) {
                    EXPECT_EQ(heap.made(), 0u) << name << ", round " << round;
                    EXPECT_EQ(mem.block_count(), blocks_before) << name << ", round " << round;
                }
            }
        }
        // A new actor, not the drawn one: a draw moves it and changes what
        // a shared copy borrows.
        ActorList others;
        Actor* built = others.get(others.add(pair.to));
        if (own_arrays) make_own(built, others.last_origin());
        expect_same_copy(built, list.get(at), name.c_str());
    };
    for (const bool own_arrays : {false, true})
        for (const Pair& pair : pairs)
            if (!HasFailure()) run(pair, own_arrays);
    sedan.destroy();
}

// A car arriving when a kept pedestrian's body already holds a car's storage
// and a kept chair does not takes the body, though it is of the other kind,
// and allocates nothing: growing the chair would leave the body's room idle
// and make the crowd's kept actors grow for days.
TEST_F(ActorDraw, KeptActorThatHoldsALookIsTakenBeforeOneOfItsKindThatMustGrow) {
    ActorDef sedan{};
    load_sedan(sedan);
    ASSERT_NE(sedan.model, nullptr);
    {
        ActorList list;
        auto take = [&list](ActorDef* def) {
            const i32 k = list.add(def);
            make_own(list.get(k), list.last_origin());
            return k;
        };
        i32 k = take(&man);
        Actor* body = list.get(k);
        for (ActorDef* look : {&sedan, &man}) {
            list.remove(k, true);
            k = take(look);
            ASSERT_EQ(list.get(k), body);
        }
        const i32 c = take(&chair);
        list.remove(k, true);
        list.remove(c, true);  // the chair is the newest kept
        ASSERT_EQ(list.spare_count(), 2);

        HeapAllocations heap;
        const i32 blocks_before = mem.block_count();
        const i32 car = take(&sedan);
        EXPECT_EQ(list.get(car), body);
        EXPECT_EQ(list.last_origin(), ActorList::REBUILT);
        EXPECT_EQ(heap.made(), 0u);
        EXPECT_EQ(mem.block_count(), blocks_before);
        EXPECT_EQ(list.get(car)->def, &sedan);
    }
    sedan.destroy();
}

// Looks that differ in every array (a person of many bones and one material,
// a chair, a car of more vertices and materials) taken in turn by one kept
// actor, a car's: its first rebuild, and its first as a look of a model kind
// it has not held, grow its storage once to hold every look of that kind the
// list has kept, and from then on each look of a kind it has held, in any
// order, is rebuilt without an allocation and as a new actor of it would be.
// Grown only as far as each next look, it would grow again at the car's
// materials; grown to every kind at once, a kept car (or head) would carry a
// body's bones.
TEST_F(ActorDraw, KeptActorGrownOnceServesEveryLookOfTheKindsItHeld) {
    ActorDef sedan{};
    load_sedan(sedan);
    ASSERT_NE(sedan.model, nullptr);
    ASSERT_NE(sedan.model->kind, man.model->kind);
    ASSERT_LT(sedan.model->mesh->node_count, man.model->mesh->node_count);
    for (const bool own_arrays : {false, true}) {
        SCOPED_TRACE(own_arrays ? "own arrays" : "shared");
        ActorList list;
        auto take = [&](ActorDef* look) {
            const i32 k = list.add(look);
            if (own_arrays) make_own(list.get(k), list.last_origin());
            return k;
        };
        // One of each look seen and kept, then taken back as kept ones, so
        // that one car is the only kept actor.
        ActorDef* looks[] = {&chair, &sedan, &man};
        i32 held[3] = {};
        for (i32 i = 0; i < 3; i++) held[i] = take(looks[i]);
        for (i32 i = 0; i < 3; i++) list.remove(held[i], true);
        for (i32 i = 0; i < 3; i++) held[i] = take(looks[i]);
        ASSERT_EQ(list.spare_count(), 0);
        Actor* car = list.get(held[1]);
        list.remove(held[1], true);
        bool kinds_held[3] = {};
        kinds_held[sedan.model->kind] = true;

        i32 at = 0;  // none held yet
        ActorDef* order[] = {&chair, &man, &chair, &sedan, &man, &sedan, &chair, &man};
        for (ActorDef* look : order) {
            if (!kinds_held[man.model->kind]) {
                EXPECT_LT(car->mesh->kept.least.nodes, man.model->mesh->node_count) << "a body's bones kept";
            }
            // Its first rebuild makes its kept storage.
            const bool grows = at == 0 || !kinds_held[look->model->kind];
            kinds_held[look->model->kind] = true;
            list.remove(at, true);
            HeapAllocations heap;
            const i32 blocks_before = mem.block_count();
            at = take(look);
            Actor* rebuilt = list.get(at);
            ASSERT_EQ(rebuilt, car);
            EXPECT_EQ(list.last_origin(), ActorList::REBUILT);
            if (!grows) {
                EXPECT_EQ(heap.made(), 0u) << look->model->name;
                EXPECT_EQ(mem.block_count(), blocks_before) << look->model->name;
            }

            ActorList others;
            Actor* built = others.get(others.add(look));
            if (own_arrays) make_own(built, others.last_origin());
            expect_same_copy(built, rebuilt, look->model->name);
        }
    }
    sedan.destroy();
}

// A list told every look up front (as a city's street makes its kept actors
// ready) makes each kept actor up to every look of its model kind at once,
// device buffers included: a kept car and a kept person are then rebuilt as
// any look of their kind, with their own arrays uploaded, allocating nothing
// from the very first rebuild; the car holds none of the person's bones.
TEST_F(ActorDraw, KeptActorsStockedForLooksTakenInUpFrontNeverGrow) {
    ActorDef sedan{};
    load_sedan(sedan);
    ASSERT_NE(sedan.model, nullptr);
    ASSERT_NE(sedan.model->kind, man.model->kind);
    {
        ActorList list;
        const auto [kept_car, kept_person] = keep_two_stocked(list, {&chair, &sedan, &man}, &sedan, &man);
        EXPECT_LT(kept_car->mesh->kept.least.nodes, man.model->mesh->node_count);
        EXPECT_EQ(list.spares_in_room_of(&sedan), 1);
        EXPECT_EQ(list.spares_in_room_of(&man), 1);
        ActorDef* order[] = {&chair, &man, &sedan, &chair, &man, &sedan};
        for (ActorDef* look : order) {
            HeapAllocations heap;
            const i32 blocks_before = mem.block_count();
            const i32 at = list.add(look);
            make_own(list.get(at), list.last_origin());
            EXPECT_EQ(list.get(at), look->model->kind == sedan.model->kind ? kept_car : kept_person);
            EXPECT_EQ(heap.made(), 0u) << look->model->name;
            // None made (a rebuild may let go of one the look before needed).
            EXPECT_LE(mem.block_count(), blocks_before) << look->model->name;
            list.remove(at, true);
        }
    }
    sedan.destroy();
}

// A look kept apart (a head beside the cars, here a chair beside a car of
// the same model kind) has a room of its own: its kept actor is made up to
// its own look, not to the car's vertices and materials, and each kept actor
// serves its own look again without an allocation.
TEST_F(ActorDraw, ALookKeptApartIsKeptInARoomOfItsOwn) {
    ActorDef sedan{};
    load_sedan(sedan);
    ASSERT_NE(sedan.model, nullptr);
    ASSERT_EQ(sedan.model->kind, chair.model->kind);
    auto vertices_kept = [](const Actor* a) {
        i32 most = 0;
        for (const i32 n : a->mesh->kept.least.vertices) most = n > most ? n : most;
        return most;
    };
    const Plane* car_mesh = sedan.model->mesh->source ? sedan.model->mesh->source : sedan.model->mesh;
    chair.kept_apart = 1;
    {
        ActorList list;
        const auto [kept_chair, kept_car] = keep_two_stocked(list, {&chair, &sedan}, &chair, &sedan);
        EXPECT_LT(vertices_kept(kept_chair), car_mesh->vertex_count) << "a chair kept in a car's storage";
        EXPECT_GE(vertices_kept(kept_car), car_mesh->vertex_count);
        EXPECT_EQ(list.spares_in_room_of(&chair), 1);
        EXPECT_EQ(list.spares_in_room_of(&sedan), 1);
        for (ActorDef* look : {&chair, &sedan, &chair, &sedan}) {
            HeapAllocations heap;
            const i32 at = list.add(look);
            make_own(list.get(at), list.last_origin());
            EXPECT_EQ(list.get(at), look == &chair ? kept_chair : kept_car);
            EXPECT_EQ(heap.made(), 0u) << look->model->name;
            list.remove(at, true);
        }
        EXPECT_LT(vertices_kept(kept_chair), car_mesh->vertex_count) << "grown when taken back";
    }
    chair.kept_apart = 0;
    sedan.destroy();
}

// ---- still actors merged -----------------------------------------------------------

// A row of still chairs in one group, with and without their merged copy.
class MergedChairs : public ActorDraw {
protected:
    void SetUp() override {
        ActorDraw::SetUp();
        if (HasFatalFailure()) return;
        group = scene.add_group();
        const Box3 room{{-1000, -1000, -100}, {1000, 1000, 500}};
        group->init(&room);
        for (i32 i = 0; i < kChairs; i++) {
            Actor* a = make(chair);
            a->stays_put = 1;
            a->set_position_xyz(float(i * 10 - 30), 0, 0);
            a->set_yaw(0.3f * float(i));
            group->add_actor(a);
            row.push_back(a);
        }
    }
    i32 frame_draws() {
        plat::d3d_reset_log();
        scene.draw(&view);
        return draws();
    }
    static constexpr i32 kChairs = 6;
    SceneGroup* group = nullptr;
    std::vector<Actor*> row;
};

TEST_F(MergedChairs, ARowOfStillActorsDrawsOneCallAMaterialInWorldPlace) {
    const i32 materials = chair.model->mesh->material_count;
    EXPECT_EQ(frame_draws(), materials);
    ASSERT_NE(group->merged_statics, nullptr);
    const MergedStatics& merged = *group->merged_statics;
    EXPECT_EQ(merged.member_count(), kChairs);
    // The copy's first vertex is the chair's own first vertex where the
    // last chair's root puts it.
    Plane* piece = merged.piece(0);
    ASSERT_NE(piece, nullptr);
    Actor* last = row.back();
    i32 size = 0;
    const float* own = static_cast<const float*>(last->mesh->get_vertices(&size));
    last->mesh->nodes[0].update_world(1);
    const D3DMATRIX& w = last->mesh->nodes[0].world;
    const float x = own[0] * w._11 + own[1] * w._21 + own[2] * w._31 + w._41;
    const float y = own[0] * w._12 + own[1] * w._22 + own[2] * w._32 + w._42;
    const float z = own[0] * w._13 + own[1] * w._23 + own[2] * w._33 + w._43;
    const i32 first_of_last = (kChairs - 1) * (piece->vertex_count / kChairs);
    const float* copied = static_cast<const float*>(piece->get_vertices(&size)) + first_of_last * size / 4;
    EXPECT_NEAR(copied[0], x, 1e-3f);
    EXPECT_NEAR(copied[1], y, 1e-3f);
    EXPECT_NEAR(copied[2], z, 1e-3f);
    for (Actor* a : row) EXPECT_GT(a->draw_stamp, 0) << "a merged member is stamped drawn";

    HeapAllocations heap;
    EXPECT_EQ(frame_draws(), materials);
    EXPECT_EQ(heap.made(), 0u) << "a steady frame allocates nothing";

    for (Actor* a : row) a->stays_put = 0;
    group->merged_statics->free();
    EXPECT_EQ(frame_draws(), kChairs * materials) << "without the copy each chair draws its own";
}

// Members that would not draw as they were merged draw themselves, and
// break the runs of their neighbours.
TEST_F(MergedChairs, HiddenMovedRecolouredAndDepartedMembersBreakTheRuns) {
    const i32 materials = chair.model->mesh->material_count;
    ASSERT_EQ(frame_draws(), materials);
    row[2]->visible = 0;
    EXPECT_EQ(frame_draws(), 2 * materials) << "a hidden chair splits the row in two runs";
    row[2]->visible = 1;
    row[4]->set_position_xyz(12, 0, 0);
    EXPECT_EQ(frame_draws(), 3 * materials) << "a moved chair draws alone, between two runs";
    EXPECT_EQ(row[4]->draw_mesh, chair.batch_mesh[0]);
    row[4]->set_position_xyz(10, 0, 0);
    ASSERT_EQ(frame_draws(), materials) << "back in its place it is merged again";
    row[1]->set_color_override(1, ColorBGRA{0, 0, 255, 255});
    EXPECT_EQ(frame_draws(), 3 * materials) << "a recoloured chair draws alone";
    row[1]->set_color_override(0, ColorBGRA{});
    // A member's material changed after the merge is drawn with its own.
    row[3]->mesh->materials[0].filter_mode += 1;
    EXPECT_EQ(frame_draws(), materials + 2) << "unlike materials do not share a call";
    row[3]->mesh->materials[0].filter_mode -= 1;

    // One leaves the group and is freed: its copy is never drawn again.
    group->remove_actor(row[5]);
    EXPECT_EQ(row[5]->merge_slot, 0);
    row[5]->free();
    delete row[5];
    actors.erase(std::find(actors.begin(), actors.end(), row[5]));
    row.pop_back();
    EXPECT_EQ(frame_draws(), materials);

    // A still actor of its kind that joins takes its place, written again
    // where the newcomer stands.
    Actor* joined = make(chair);
    joined->stays_put = 1;
    joined->set_position_xyz(40, 0, 0);
    group->add_actor(joined);
    EXPECT_EQ(group->statics_dirty, 1);
    EXPECT_EQ(frame_draws(), materials);
    EXPECT_EQ(group->merged_statics->member_count(), kChairs);
    EXPECT_EQ(joined->merge_slot, kChairs);
}

// A member the cull leaves out may be passed over by a run only while its
// copy lies wholly outside the view's sides and is drawn as merged; asked
// at the draw where a run would pass over it, it must still split the run
// otherwise.
TEST_F(MergedChairs, ARunPassesOverALeftOutMemberOnlyWhenItsCopyIsOutsideTheView) {
    const i32 materials = chair.model->mesh->material_count;
    // Two chairs merged where the view's sides leave them out: one between
    // taken neighbours in the chain, one after the last of them.
    const scene_test::CameraBasis basis = scene_test::aim_view(&view, &scene, D3DVECTOR{0, 0, 0}, 0.0f, 0.6f, 600.0f);
    const D3DVECTOR right = basis.ahead(600, 2000);
    const D3DVECTOR left = basis.ahead(600, -2000);
    row[2]->set_position_xyz(right.x, right.y, right.z);
    row[5]->set_position_xyz(left.x, left.y, left.z);
    ASSERT_EQ(frame_draws(), materials);
    ASSERT_EQ(group->merged_statics->member_count(), kChairs);
    ASSERT_FALSE(row[2]->cull(&view, 1));
    ASSERT_FALSE(row[5]->cull(&view, 1));
    struct Case {
        const char* what;
        Actor* changed;
        bool recolour;  // else hidden
        i32 draws;
    };
    const Case cases[] = {
        {"out of view and hidden: still no pixel", row[2], false, materials},
        {"out of view, but no longer drawn as merged", row[2], true, 2 * materials},
        {"the one after the last taken, no longer drawn as merged", row[5], true, materials},
        {"hidden in view: its copy would show", row[3], false, 2 * materials},
    };
    for (const Case& c : cases) {
        if (c.recolour)
            c.changed->set_color_override(1, ColorBGRA{0, 0, 255, 255});
        else
            c.changed->visible = 0;
        EXPECT_EQ(frame_draws(), c.draws) << c.what;
        c.changed->set_color_override(0, ColorBGRA{});
        c.changed->visible = 1;
        EXPECT_EQ(frame_draws(), materials) << c.what << ", put back";
    }
}

// A still actor that joins where a member of its kind left takes that
// member's place in the copy without making anything: as it is where the
// copy is its own to the bit, else with its vertices written again where
// it stands (turned or moved by the least). One of another kind is added to
// the copy, which keeps the left place for the next one laid.
TEST_F(MergedChairs, AJoinedActorTakesALeftPlaceOfItsKindWithItsOwnVertices) {
    const i32 materials = chair.model->mesh->material_count;
    ASSERT_EQ(frame_draws(), materials);
    constexpr u16 kPlace = 3;
    struct Case {
        float dx, dyaw;
        const char* what;
    };
    const Case cases[] = {
        {0, 0, "laid again where it was"},
        {0, 0.01f, "turned a little"},
        {0.01f, 0, "moved a little"},
        {-25, 1.0f, "laid at another place"},
    };
    // Each case lifts the chair the case before laid, first the third.
    Actor* laid = row[2];
    const D3DVECTOR at = laid->get_position();
    const float yaw = laid->get_yaw();
    auto lift = [&](Actor* a) {
        group->remove_actor(a);
        a->free();
        delete a;
        actors.erase(std::find(actors.begin(), actors.end(), a));
        row.erase(std::find(row.begin(), row.end(), a));
    };
    auto lay = [&](ActorDef& def, float x, float y, float turn) {
        Actor* a = make(def);
        a->stays_put = 1;
        a->set_position_xyz(x, y, at.z);
        a->set_yaw(turn);
        group->add_actor(a);
        row.push_back(a);
        return a;
    };
    for (const Case& c : cases) {
        lift(laid);
        laid = lay(chair, at.x + c.dx, at.y, yaw + c.dyaw);
        const Plane* piece = group->merged_statics->piece(0);
        HeapAllocations heap;
        EXPECT_EQ(frame_draws(), materials) << c.what;
        EXPECT_EQ(laid->merge_slot, kPlace) << c.what;
        EXPECT_EQ(group->merged_statics->member_count(), kChairs) << c.what;
        EXPECT_EQ(group->merged_statics->piece(0), piece) << c.what;
        EXPECT_EQ(heap.made(), 0u) << c.what << ": nothing made";
        // The place's first vertex is the chair's own where its root puts it.
        i32 stride = 0;
        const float* own = static_cast<const float*>(laid->mesh->get_vertices(&stride));
        laid->mesh->nodes[0].update_world(1);
        const D3DMATRIX& w = laid->mesh->nodes[0].world;
        const i32 first = (kPlace - 1) * (piece->vertex_count / kChairs);
        const float* copied =
            static_cast<const float*>(const_cast<Plane*>(piece)->get_vertices(&stride)) + first * stride / 4;
        EXPECT_NEAR(copied[0], own[0] * w._11 + own[1] * w._21 + own[2] * w._31 + w._41, 1e-3f) << c.what;
        EXPECT_NEAR(copied[1], own[0] * w._12 + own[1] * w._22 + own[2] * w._32 + w._42, 1e-3f) << c.what;
    }

    // A piece of another kind finds no place of its own: it is added, and
    // the chair's left place is kept across the addition for the next chair.
    ActorDef sedan{};
    load_sedan(sedan);
    lift(laid);
    Actor* car = lay(sedan, 40, 80, 0);
    frame_draws();
    EXPECT_EQ(car->merge_slot, kChairs + 1);
    EXPECT_EQ(group->merged_statics->member_count(), kChairs + 1);
    laid = lay(chair, at.x, at.y, yaw);
    frame_draws();
    EXPECT_EQ(laid->merge_slot, kPlace);
    lift(car);
    sedan.destroy();
}

// A member whose vertices are written after they were copied (an item lit
// again) is never drawn from the stale copy: its place is written again
// from them, without making anything, where its triangles are still those
// there; else it leaves the copy and joins again as it is now.
TEST_F(MergedChairs, AMemberWhoseVerticesAreWrittenIsCopiedAgainInPlace) {
    const i32 materials = chair.model->mesh->material_count;
    ASSERT_EQ(frame_draws(), materials);
    Actor* lit = row[2];
    Plane* mesh = lit->mesh;
    mesh->restore_arrays();
    ASSERT_TRUE(mesh->kind == 1 || mesh->kind == 2) << "colours at byte 24";
    ASSERT_EQ(frame_draws(), materials);
    const Plane* piece = group->merged_statics->piece(0);
    i32 stride = 0, piece_stride = 0;
    const u8* copied = static_cast<const u8*>(const_cast<Plane*>(piece)->get_vertices(&piece_stride));
    ASSERT_NE(copied, nullptr);
    // The third member's vertices follow the first two's.
    const u8* place = copied + size_t(2 * mesh->vertex_count) * piece_stride;

    constexpr u32 kPaint = 0x00123456u;
    mesh->set_vertex_colors(kPaint);
    mesh->invalidate(Plane::CHANGE_VERTICES);
    HeapAllocations heap;
    EXPECT_EQ(frame_draws(), materials);
    EXPECT_EQ(heap.made(), 0u);
    EXPECT_EQ(lit->merge_slot, 3);
    const u8* own = static_cast<const u8*>(mesh->get_vertices(&stride));
    ASSERT_EQ(piece_stride, stride);
    EXPECT_EQ(std::memcmp(place + 24, own + 24, 3), 0) << "the copy holds the new colour";

    // Its triangles changed too: it leaves, drawn by itself, and is added.
    mesh->set_triangle(0, mesh->triangle_materials[0], mesh->indices[1], mesh->indices[0], mesh->indices[2]);
    mesh->invalidate(Plane::CHANGE_PRIMITIVES);
    frame_draws();
    EXPECT_EQ(lit->merge_slot, 0);
    frame_draws();
    EXPECT_EQ(lit->merge_slot, kChairs + 1);
    EXPECT_EQ(group->merged_statics->member_count(), kChairs + 1);
}

// Two of a member's materials alike when the copy is made (a traffic
// light's dark lamps) each keep a merged material of their own: each is
// drawn with its own material, which may change apart later.
TEST_F(MergedChairs, AMemberWhoseMaterialsAreAlikeIsMergedWithAMaterialForEach) {
    ActorDef sedan{};
    load_sedan(sedan);
    ASSERT_EQ(sedan.model->mesh->material_count, 2);
    SceneGroup* street = scene.add_group();
    const Box3 room{{-1000, -1000, -100}, {1000, 1000, 500}};
    street->init(&room);
    std::vector<Actor*> cars;
    for (i32 i = 0; i < 4; i++) {
        Actor* car = make(sedan);
        car->stays_put = 1;
        // Out of the definition's batches, as a car whose lamps were lit.
        car->mesh->changed = 1;
        car->mesh->materials[1].copy(&car->mesh->materials[0]);
        car->set_position_xyz(float(i * 60 - 90), 80, 0);
        street->add_actor(car);
        cars.push_back(car);
    }
    const i32 chairs = chair.model->mesh->material_count;
    EXPECT_EQ(frame_draws(), chairs + 2);
    ASSERT_NE(street->merged_statics, nullptr);
    EXPECT_EQ(street->merged_statics->member_count(), 4);
    EXPECT_EQ(street->merged_statics->piece(0)->material_count, 2);
    for (Actor* car : cars) car->mesh->materials[1].filter_mode += 1;
    EXPECT_EQ(frame_draws(), chairs + 2) << "the second material changed alike in every member";
    cars[2]->mesh->materials[1].filter_mode += 1;
    EXPECT_EQ(frame_draws(), chairs + 4) << "one member's second material changed alone";
    free_actors_of(cars);
    sedan.destroy();
}

TEST_F(MergedChairs, ShadowViewsAndUnmergeableActorsDrawAlone) {
    Actor* moving = make(chair);  // not flagged
    group->add_actor(moving);
    Actor* morphless_lod = make(chair);
    morphless_lod->stays_put = 1;
    morphless_lod->mesh->materials[0].pass = 2;  // translucent: never merged
    EXPECT_FALSE(MergedStatics::mergeable(moving));
    EXPECT_FALSE(MergedStatics::mergeable(morphless_lod));
    EXPECT_TRUE(MergedStatics::mergeable(row[0]));
    morphless_lod->mesh->materials[0].pass = 1;
    view.shadow_pass = 1;
    EXPECT_EQ(group->merged_statics_for(&view, 1), nullptr) << "a shadow map draws every caster itself";
    view.shadow_pass = 0;
    EXPECT_EQ(group->merged_statics_for(&view, 2), nullptr) << "only the opaque pass is merged";
    EXPECT_NE(group->merged_statics_for(&view, 1), nullptr);
    // Where each actor picks its own best lights of the group it draws
    // alone; with fewer lights than it may pick, every actor is lit by all
    // of the group's, as the copy is.
    group->light_actors = 1;
    EXPECT_NE(group->merged_statics_for(&view, 1), nullptr) << "fewer lights than an actor picks";
    for (i32 i = 0; i < Actor::kLightSlots; i++) group->add_light();
    EXPECT_EQ(group->merged_statics_for(&view, 1), nullptr) << "actors that choose their own lights draw alone";
    group->light_actors = 0;
}

// ---- opaque runs drawn by state -----------------------------------------------

namespace {

// The actor a draw callback moves away once it is drawn, and where to.
Actor* moved_by_callback = nullptr;
D3DVECTOR moved_to{};

void move_other_actor(Actor*, View*, i32 event, Plane**, i32*, TransformNode**) {
    if (event == 1 && moved_by_callback) moved_by_callback->set_position_xyz(moved_to.x, moved_to.y, moved_to.z);
}

// Nearest first, as the group's own sort orders actors at distinct depths;
// a view with its own sort draws its chains actor by actor.
void nearest_first(i32, View*, Actor** actors, i32 count) {
    std::sort(actors, actors + count, [](const Actor* a, const Actor* b) { return a->depth < b->depth; });
}

// A draw told apart by its place in the world and its run of primitives.
struct DrawnRun {
    float x, y;
    UINT start_index, primitive_count;
    bool operator==(const DrawnRun& o) const {
        return x == o.x && y == o.y && start_index == o.start_index && primitive_count == o.primitive_count;
    }
};

// The draws of one frame of the scene, as the device recorded them.
std::vector<plat::DrawRecord> drawn_frame(Scene& scene, View& view) {
    sys3d.device->BeginScene();
    plat::d3d_reset_log();
    scene.draw(&view);
    sys3d.device->EndScene();
    std::vector<plat::DrawRecord> out;
    for (unsigned n = 0; n < plat::d3d_draw_count(); n++) out.push_back(*plat::d3d_draw(n));
    return out;
}

DrawnRun run_of(const plat::DrawRecord& r) {
    return {r.world[0]._41, r.world[0]._42, r.start_index, r.primitive_count};
}

}  // namespace

// A group's opaque actors drawn through the run queue: each run reaches the
// device with exactly the state, textures, lighting colours and world it
// gets when its actor is drawn alone; each actor's runs keep their order;
// runs of one state are drawn in a row. Cars in two tints and two lamp
// states (the queue's same-state followers set only textures and colours,
// and must not where the tint or the mode differs), a chair among them (of
// one state: drawn at once, not held), and
// a car whose later neighbour's callback moves it after its own draw: its
// runs are drawn where it stood.
TEST_F(ActorDraw, AGroupsOpaqueRunsAreDrawnByStateEachAsItsActorAloneSetsThem) {
    ActorDef sedan{};
    load_sedan(sedan);
    ASSERT_GE(sedan.model->mesh->material_count, 2);
    SceneGroup* group = scene.add_group();
    const Box3 room{{-1000, -1000, -100}, {1000, 1000, 500}};
    group->init(&room);
    const D3DMATRIX* camera = view.get_camera_matrix();
    const D3DVECTOR axis{camera->_31, camera->_32, camera->_33};
    const D3DVECTOR side{camera->_11, camera->_12, camera->_13};
    std::vector<Actor*> cars;
    std::vector<D3DVECTOR> places;
    for (i32 i = 0; i < 6; ++i) {
        Actor* car = make(sedan);
        const float ahead = float(i) * 70.0f - 150.0f;
        const float across = float(i % 3 - 1) * 120.0f;
        places.push_back({axis.x * ahead + side.x * across, axis.y * ahead + side.y * across, 0});
        car->set_position_xyz(places.back().x, places.back().y, 0);
        // Changed since its look was made (as a car's lamps lit at night),
        // which the definition's batch leaves to its own draw; in two tints.
        car->mesh->changed = 1;
        car->mesh->flags_a |= Plane::FLAG_A_TINT;
        car->mesh->color = i % 2 ? ColorBGRA{255, 255, 255, 255} : ColorBGRA{40, 200, 90, 255};
        // The lamps lit with a specular highlight, one of them without.
        car->mesh->materials[1].shade_mode = i == 4 ? 14 : 30;
        group->add_actor(car);
        cars.push_back(car);
    }
    Actor* chair_actor = make(chair);
    chair_actor->mesh->changed = 1;
    chair_actor->set_position_xyz(axis.x * 20.0f, axis.y * 20.0f, 0);
    group->add_actor(chair_actor);
    // The farthest car (drawn last) moves the nearest one (drawn first).
    moved_by_callback = cars[0];
    moved_to = {places[0].x + 500.0f, places[0].y + 500.0f, 0};
    cars[5]->set_event_callback(move_other_actor);

    auto frame = [&] {
        cars[0]->set_position_xyz(places[0].x, places[0].y, 0);
        return drawn_frame(scene, view);
    };
    const std::vector<plat::DrawRecord> queued = frame();
    view.set_actor_sort_callback(nearest_first);
    const std::vector<plat::DrawRecord> alone = frame();
    view.set_actor_sort_callback(nullptr);
    moved_by_callback = nullptr;

    const size_t runs = cars.size() * 2 + 1;
    ASSERT_EQ(queued.size(), runs);
    ASSERT_EQ(alone.size(), runs);
    std::vector<DrawnRun> order_alone;
    for (const plat::DrawRecord& r : alone) order_alone.push_back(run_of(r));
    EXPECT_EQ(alone.front().world[0]._41, places[0].x) << "the moved car was drawn first, where it stood";
    for (const plat::DrawRecord& a : queued) {
        const auto found = std::find(order_alone.begin(), order_alone.end(), run_of(a));
        ASSERT_NE(found, order_alone.end()) << "a queued run no actor drew alone";
        const plat::DrawRecord& b = alone[size_t(found - order_alone.begin())];
        SCOPED_TRACE(testing::Message() << "run at " << a.world[0]._41 << ", " << a.world[0]._42 << " from "
                                        << a.start_index);
        // The texture factor holds the tint of the tinted runs only (the
        // chair's is what the draw before it left).
        const bool tinted = a.world[0]._41 != chair_actor->get_position().x;
        for (size_t k = 0; k < std::size(a.render_states); k++) {
            if (tinted || k != D3DRS_TEXTUREFACTOR) {
                EXPECT_EQ(a.render_states[k], b.render_states[k]) << "state " << k;
            }
        }
        // The stages up to the first one switched off: what lies past it
        // is what earlier draws left.
        for (size_t st = 0; st < 8; st++) {
            EXPECT_EQ(a.stage_states[st][D3DTSS_COLOROP], b.stage_states[st][D3DTSS_COLOROP]) << "stage " << st;
            if (a.stage_states[st][D3DTSS_COLOROP] == D3DTOP_DISABLE) break;
            EXPECT_EQ(std::memcmp(a.stage_states[st], b.stage_states[st], sizeof a.stage_states[st]), 0)
                << "stage " << st;
        }
        EXPECT_EQ(std::memcmp(a.sampler_states, b.sampler_states, sizeof a.sampler_states), 0);
        for (i32 t = 0; t < 16; t++) EXPECT_EQ(a.textures[t].serial, b.textures[t].serial) << "stage " << t;
        EXPECT_EQ(std::memcmp(a.world, b.world, sizeof(D3DMATRIX)), 0);
        EXPECT_EQ(std::memcmp(&a.material, &b.material, sizeof a.material), 0);
        EXPECT_EQ(a.fvf, b.fvf);
        EXPECT_EQ(a.vertex_shader, b.vertex_shader);
        EXPECT_EQ(a.pixel_shader, b.pixel_shader);
    }
    // Each car's body before its lamp; the bodies of one tint in a row.
    for (const D3DVECTOR& at : places) {
        i32 body = -1, lamp = -1;
        for (size_t i = 0; i < queued.size(); i++) {
            if (queued[i].world[0]._41 != at.x || queued[i].world[0]._42 != at.y) continue;
            (queued[i].start_index == 0 ? body : lamp) = i32(i);
        }
        ASSERT_GE(body, 0);
        ASSERT_GE(lamp, 0);
        EXPECT_LT(body, lamp);
    }
    auto changes = [](const std::vector<plat::DrawRecord>& draws) {
        i32 n = 0;
        for (size_t i = 1; i < draws.size(); i++)
            n += draws[i].render_states[D3DRS_SPECULARENABLE] != draws[i - 1].render_states[D3DRS_SPECULARENABLE];
        return n;
    };
    EXPECT_GE(changes(alone), 9) << "a car's body and lamp, one after the other";
    EXPECT_LE(changes(queued), 3) << "runs of one state drawn in a row";
    free_actors_of(cars);
    sedan.destroy();
}

// A mesh drawn again while the queue holds its runs (its actor moved and
// drawn a second time in the chain) has the held runs drawn first, where it
// stood; the queue then holds the second draw's.
TEST_F(ActorDraw, AMeshDrawnAgainWhileHeldHasItsHeldRunsDrawnFirst) {
    ActorDef sedan{};
    load_sedan(sedan);
    Actor* car = make(sedan);
    car->mesh->changed = 1;
    car->set_position_xyz(0, 0, 0);
    prepare(car);
    RunQueue queue{};
    sys3d.device->BeginScene();
    plat::d3d_reset_log();
    car->mesh->draw_queued(&view, 1, &queue);
    EXPECT_EQ(draws(), 0) << "held";
    car->set_position_xyz(40, 0, 0);
    prepare(car);
    car->mesh->draw_queued(&view, 1, &queue);
    const i32 first = draws();
    queue.draw(&view);
    sys3d.device->EndScene();
    ASSERT_EQ(first, car->mesh->material_count);
    ASSERT_EQ(draws(), 2 * first);
    for (i32 i = 0; i < 2 * first; i++)
        EXPECT_EQ(plat::d3d_draw(unsigned(i))->world[0]._41, i < first ? 0.0f : 40.0f) << "draw " << i;
    EXPECT_TRUE(queue.empty());
    EXPECT_EQ(car->mesh->run_held, 0);
    queue.release();
    free_actors_of({car});
    sedan.destroy();
}

// ---- after a device-blended draw ---------------------------------------------

// A device-blended person sets its own vertex layout and blend states and
// leaves them for a person drawn next: the draw after it (another person, a
// chair, a quad in the shared buffers in a layout bound past the commit) is
// drawn in its own layout, with no shader, and with exactly the state it has
// when its whole material state is applied anew.
TEST_F(ActorDraw, ADrawAfterADeviceBlendedPersonHasItsOwnLayoutAndTheStateItHasAlone) {
    ASSERT_TRUE(PlaneBlend::usable());
    Actor* man_a = walking_device_blended_man();
    Actor* man_b = walking_device_blended_man();
    man_b->set_position_xyz(30, 0, 0);
    prepare(man_b);
    Actor* chair_a = make(chair);
    chair_a->set_position_xyz(-40, 20, 0);
    ASSERT_NE(man_a->draw_mesh->blend, nullptr);
    // Null: the quad.
    const std::vector<Actor*> order = {chair_a, man_a, chair_a, man_a, man_b, nullptr, man_b, chair_a, man_b};
    constexpr u8 kQuadKind = 1;
    struct QuadVertex {
        float x, y, z, nx, ny, nz;
        u32 colour;
        float u, v;
    };
    static_assert(sizeof(QuadVertex) == 36);
    const QuadVertex quad[4] = {{-5, 0, 0, 0, 0, 1, 0xFFFFFFFF, 0, 0},
                                {5, 0, 0, 0, 0, 1, 0xFFFFFFFF, 1, 0},
                                {-5, 0, 10, 0, 0, 1, 0xFFFFFFFF, 0, 1},
                                {5, 0, 10, 0, 0, 1, 0xFFFFFFFF, 1, 1}};
    const u16 quad_indices[6] = {0, 1, 2, 2, 1, 3};
    const u32 quad_fvf = vertex_format_info(kQuadKind)->fvf;
    // Each draw's record; `anew` applies every draw's whole state.
    auto run = [&](bool anew) {
        std::vector<plat::DrawRecord> records;
        sys3d.device->BeginScene();
        for (Actor* a : order) {
            if (anew) sys3d.prime_material_state();
            plat::d3d_reset_log();
            if (!a) {
                sys3d.forget_fixed_function_bindings();
                sys3d.device->SetFVF(quad_fvf);
                sys3d.append_vertices(kQuadKind, quad, 4);
                sys3d.append_indices(quad_indices, 6, 0);
                sys3d.draw_indexed(4, 0, 2);
                EXPECT_EQ(plat::d3d_draw_count(), 1u);
                if (plat::d3d_draw_count() == 1) records.push_back(*plat::d3d_draw(0));
                continue;
            }
            a->draw(&view, 1);
            EXPECT_EQ(plat::d3d_draw_count(), 1u);
            if (plat::d3d_draw_count() == 1) records.push_back(*plat::d3d_draw(0));
        }
        sys3d.device->EndScene();
        return records;
    };
    // A first pass leaves the device as each measured pass leaves it.
    run(true);
    const std::vector<plat::DrawRecord> kept = run(false);
    const std::vector<plat::DrawRecord> anew = run(true);
    ASSERT_EQ(kept.size(), order.size());
    ASSERT_EQ(anew.size(), order.size());
    for (size_t i = 0; i < order.size(); i++) {
        SCOPED_TRACE(testing::Message() << "draw " << i);
        const plat::DrawRecord& a = kept[i];
        const plat::DrawRecord& b = anew[i];
        const bool blended = order[i] == man_a || order[i] == man_b;
        if (blended)
            EXPECT_EQ(a.fvf, PlaneBlend::kFvf);
        else if (order[i])
            EXPECT_NE(a.fvf, PlaneBlend::kFvf) << "the chair's own layout";
        else
            EXPECT_EQ(a.fvf, quad_fvf);
        EXPECT_EQ(a.render_states[D3DRS_INDEXEDVERTEXBLENDENABLE], DWORD(blended));
        EXPECT_EQ(a.fvf, b.fvf);
        EXPECT_EQ(a.vertex_shader, b.vertex_shader);
        EXPECT_EQ(a.pixel_shader, b.pixel_shader);
        EXPECT_EQ(std::memcmp(a.render_states, b.render_states, sizeof a.render_states), 0);
        EXPECT_EQ(std::memcmp(a.stage_states, b.stage_states, sizeof a.stage_states), 0);
        EXPECT_EQ(std::memcmp(a.sampler_states, b.sampler_states, sizeof a.sampler_states), 0);
        for (i32 t = 0; t < 16; t++) EXPECT_EQ(a.textures[t].serial, b.textures[t].serial) << "stage " << t;
        EXPECT_EQ(std::memcmp(&a.material, &b.material, sizeof a.material), 0);
        EXPECT_EQ(std::memcmp(a.world, b.world, sizeof a.world), 0);
    }
    free_actors_of({man_a, man_b, chair_a});
}

// A group's lights go on the device when the group first draws in a visit:
// a visit that draws nothing (a group without actors, a pass with nothing
// translucent) puts none on, and each draw is lit exactly as when every
// visit puts its group's lights on, whether the group lights its actors
// itself or each actor picks its best eight.
TEST_F(ActorLights, AGroupsLightsGoOnForItsDrawsAloneAndLightThemAsEveryVisitWould) {
    const Box3 room{{-1000, -1000, -100}, {1000, 1000, 500}};
    SceneGroup* lit = group_with(3, -1, &room);
    lit->light_actors = 0;
    SceneGroup* empty = group_with(2, -1, &room);
    empty->light_actors = 0;
    SceneGroup* picking = group_with(9, 2, &room);
    Actor* near_chair = make(chair);
    Actor* far_chair = make(chair);
    near_chair->set_position_xyz(-30, 0, 0);
    far_chair->set_position_xyz(30, 0, 0);
    lit->add_actor(near_chair);
    picking->add_actor(far_chair);
    // The scene's own lights, switched off for the lit group's set of its
    // own and on again for the others.
    scene.add_light()->set_kind(SceneLight::KIND_AMBIENT);
    scene.add_light()->set_kind(SceneLight::KIND_DIRECTIONAL);
    lit->light_set = 1;
    ASSERT_EQ(sys3d.vertex_shader_set, nullptr) << "the switches are wanted, not made at once";

    struct Frame {
        std::vector<std::vector<std::pair<DWORD, std::vector<u8>>>> lights;
        std::vector<DWORD> ambient;
        unsigned light_calls;
    };
    auto frame = [&](bool when_drawn) {
        Scene::lights_when_drawn = when_drawn;
        Frame f;
        sys3d.device->BeginScene();
        plat::d3d_reset_log();
        scene.draw(&view);
        sys3d.device->EndScene();
        Scene::lights_when_drawn = true;
        for (unsigned n = 0; n < plat::d3d_draw_count(); n++) {
            const plat::DrawRecord& r = *plat::d3d_draw(n);
            f.lights.emplace_back();
            for (const plat::DrawLight& l : r.lights) {
                const u8* bytes = reinterpret_cast<const u8*>(&l.light);
                f.lights.back().push_back({l.index, std::vector<u8>(bytes, bytes + sizeof l.light)});
            }
            f.ambient.push_back(r.render_states[D3DRS_AMBIENT]);
        }
        f.light_calls =
            plat::d3d_call_count(plat::D3DCall::SetLight) + plat::d3d_call_count(plat::D3DCall::LightEnable);
        return f;
    };
    frame(false);
    const Frame every_visit = frame(false);
    const Frame when_drawn = frame(true);
    ASSERT_EQ(every_visit.lights.size(), 2u) << "a draw of each chair";
    ASSERT_EQ(when_drawn.lights.size(), every_visit.lights.size());
    for (size_t d = 0; d < every_visit.lights.size(); d++) {
        SCOPED_TRACE(testing::Message() << "draw " << d);
        EXPECT_FALSE(when_drawn.lights[d].empty());
        EXPECT_EQ(when_drawn.lights[d], every_visit.lights[d]);
        EXPECT_EQ(when_drawn.ambient[d], every_visit.ambient[d]);
    }
    EXPECT_LT(when_drawn.light_calls, every_visit.light_calls) << "the empty visits put no light on";
    for (SceneGroup* g : {lit, empty, picking})
        for (i32 i = 0; i < g->num_lights; i++) EXPECT_EQ(g->lights[i]->on_device, 0) << "off after the frame";
    EXPECT_FALSE(light_wishes_pending());
}

// The scene's own lights switched off for a group with a light set of its
// own and on again for one without are switched only where a draw or a light
// needs them, and a pair of switches made back before either is left unmade
// only where the two would leave everything as it stands: each case compares
// the device's lights and ambient colour and the lights' own state with the
// switches made at once.
TEST_F(ActorLights, ASceneSwitchMadeBackIsLeftOnlyWhereItWouldChangeNothing) {
    SceneLight* ambient = scene.add_light();
    ambient->set_kind(SceneLight::KIND_AMBIENT);
    SceneLight* sun = scene.add_light();
    sun->set_kind(SceneLight::KIND_DIRECTIONAL);
    struct State {
        std::vector<std::pair<BOOL, std::vector<u8>>> slots;
        DWORD ambient;
        std::vector<i32> lights;
        bool operator==(const State&) const = default;
    };
    auto state = [&] {
        State s;
        for (DWORD slot = 0; slot < DWORD(Sys3d::kLightSlots); slot++) {
            BOOL on = FALSE;
            sys3d.device->GetLightEnable(slot, &on);
            D3DLIGHT9 block{};
            if (on) sys3d.device->GetLight(slot, &block);
            const u8* bytes = reinterpret_cast<const u8*>(&block);
            s.slots.push_back({on, std::vector<u8>(bytes, bytes + sizeof block)});
        }
        sys3d.device->GetRenderState(D3DRS_AMBIENT, &s.ambient);
        for (const SceneLight* l : {ambient, sun})
            s.lights.insert(s.lights.end(), {l->on_device, l->device_index, l->changed, i32(l->color.r)});
        return s;
    };
    enum Between { NOTHING, SUN_REBUILT, AMBIENT_DIMMED, AMBIENT_WRITTEN, SUN_DISABLED };
    // From the lights on (`from_on`) or off, the switch away and back, with
    // `between` done after the first; `wanted` makes them as draw_groups does.
    auto run = [&](bool from_on, Between between, bool wanted) {
        ambient->color = {40, 40, 40, 255};
        ambient->intensity = 1.0f;
        sun->color = {200, 200, 200, 255};
        sun->on = 1;
        for (SceneLight* l : {ambient, sun}) {
            l->mark_changed();
            l->update();
        }
        scene.lights_off();
        if (from_on) scene.lights_on();
        scene.current_light_set = from_on ? 0 : 1;
        plat::d3d_reset_log();
        const u8 away = from_on ? 1 : 0;
        if (wanted)
            scene.want_light_set(away);
        else
            scene.use_light_set(away);
        switch (between) {
        case NOTHING: break;
        case SUN_REBUILT:
            sun->color = {90, 90, 90, 255};
            sun->mark_changed();
            sun->update();
            break;
        case AMBIENT_DIMMED: ambient->intensity = 0.5f; break;
        case AMBIENT_WRITTEN: sys3d.device->SetRenderState(D3DRS_AMBIENT, 0xFF000000); break;
        case SUN_DISABLED: sun->on = 0; break;
        }
        if (wanted)
            scene.want_light_set(away ^ 1);
        else
            scene.use_light_set(away ^ 1);
        settle_wanted_lights();
        EXPECT_FALSE(light_wishes_pending());
        return state();
    };
    for (bool from_on : {true, false}) {
        for (Between between : {NOTHING, SUN_REBUILT, AMBIENT_DIMMED, AMBIENT_WRITTEN, SUN_DISABLED}) {
            SCOPED_TRACE(testing::Message() << "from " << (from_on ? "on" : "off") << ", case " << between);
            const State at_once = run(from_on, between, false);
            const State wanted = run(from_on, between, true);
            EXPECT_EQ(wanted, at_once);
            if (between == NOTHING) {
                EXPECT_EQ(
                    plat::d3d_call_count(plat::D3DCall::SetLight) + plat::d3d_call_count(plat::D3DCall::LightEnable),
                    0u)
                    << "switched back untouched: nothing sent";
            }
        }
    }
    scene.lights_off();
}

// ---- a person's head drawn with its body ------------------------------------------

namespace {

// Where the device puts a drawn vertex, and its colour: a blended draw's
// vertex by the matrix its first index names (a rider's four are one), any
// other by the world.
struct LandedVertex {
    float x, y, z;
    D3DCOLOR diffuse;
    bool operator==(const LandedVertex& o) const { return std::memcmp(this, &o, sizeof o) == 0; }
};

std::vector<LandedVertex> landed(const plat::DrawRecord& r, size_t first) {
    std::vector<LandedVertex> out;
    for (size_t i = first; i < r.vertices.size(); i++) {
        const plat::DecodedVertex& v = r.vertices[i];
        const D3DMATRIX& m =
            r.render_states[D3DRS_INDEXEDVERTEXBLENDENABLE] ? r.world[v.blend_indices & 0xFF] : r.world[0];
        const float* p = v.position;
        out.push_back({p[0] * m._11 + p[1] * m._21 + p[2] * m._31 + m._41,
                       p[0] * m._12 + p[1] * m._22 + p[2] * m._32 + m._42,
                       p[0] * m._13 + p[1] * m._23 + p[2] * m._33 + m._43, v.diffuse});
    }
    return out;
}

// The draws of `frame` of exactly `triangles` triangles.
std::vector<const plat::DrawRecord*> draws_of(const std::vector<plat::DrawRecord>& frame, UINT triangles) {
    std::vector<const plat::DrawRecord*> out;
    for (const plat::DrawRecord& r : frame)
        if (r.primitive_count == triangles) out.push_back(&r);
    return out;
}

}  // namespace

// A person is a device-blended body and a head hung on its head bone. When
// the head's turn in its group comes first, it leaves its drawing to the
// body, which draws it from the blended buffers in the call of its last run:
// one call fewer, the head's vertices where its own draw puts them, in its
// colours. Where the body's turn comes first, the body is not drawn, or the
// head's state is another, the head is drawn as before, once.
TEST_F(ActorDraw, APersonsHeadIsDrawnInItsBodysBlendedCallWhereItCanBe) {
    ASSERT_TRUE(PlaneBlend::usable());
    ActorDef head_def{};
    head_def.reset();
    head_def.load("MODEL\\INTERIOR\\UNIT\\", "HEADMAN", 0, nullptr, nullptr, 0xF);
    ASSERT_NE(head_def.model, nullptr);
    SceneGroup* group = scene.add_group();
    const Box3 room{{-1000, -1000, -100}, {1000, 1000, 500}};
    group->init(&room);
    Actor* body = walking_device_blended_man();
    Actor* head = make(head_def);
    // Changed since its look was made (as the game's heads are), which the
    // definition's batch leaves to the actor's own draw.
    head->mesh->changed = 1;
    ASSERT_TRUE(PlaneBlend::can_ride(head->mesh));
    head->node->set_parent(&body->mesh->nodes[1]);
    group->add_actor(body);
    group->add_actor(head);
    const UINT body_triangles = UINT(body->mesh->blend->triangle_count);
    const UINT head_triangles = UINT(head_def.model->mesh->triangle_count);

    // Drawn apart (as before the pair was made), after a frame that posed the
    // body: the head's own draw.
    drawn_frame(scene, view);
    const std::vector<plat::DrawRecord> apart = drawn_frame(scene, view);
    ASSERT_EQ(draws_of(apart, head_triangles).size(), 1u);
    const std::vector<LandedVertex> own = landed(*draws_of(apart, head_triangles)[0], 0);
    ASSERT_EQ(own.size(), size_t(head_triangles) * 3);
    body->carry(head);

    struct Case {
        const char* what;
        std::function<void()> change, undo;
        bool together;
    };
    const D3DVECTOR far_away{0, 100000, 0};
    const Case cases[] = {
        {"the head's turn first", [] {}, [] {}, true},
        {"the body's turn first", [&] { body->sort_key = -1; }, [&] { body->sort_key = 0; }, false},
        {"the body out of view",
         [&] {
             head->node->set_parent(nullptr);
             body->set_position(far_away);
         },
         [&] {
             body->set_position_xyz(0, 0, 0);
             head->node->set_parent(&body->mesh->nodes[1]);
         },
         false},
        {"the head in another state",
         [&] {
             head->mesh->flags_a |= Plane::FLAG_A_TINT;
             head->mesh->color = ColorBGRA{40, 200, 90, 255};
         },
         [&] {
             head->mesh->flags_a &= u8(~Plane::FLAG_A_TINT);
             head->mesh->color = ColorBGRA{255, 255, 255, 255};
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        const std::vector<plat::DrawRecord> frame = drawn_frame(scene, view);
        const auto both = draws_of(frame, body_triangles + head_triangles);
        const auto alone = draws_of(frame, head_triangles);
        if (c.together) {
            EXPECT_EQ(frame.size() + 1, apart.size());
            ASSERT_EQ(both.size(), 1u);
            EXPECT_TRUE(alone.empty());
            EXPECT_TRUE(landed(*both[0], size_t(body_triangles) * 3) == own) << "where and as its own draw puts it";
        } else {
            EXPECT_TRUE(both.empty());
            EXPECT_EQ(alone.size(), 1u) << "drawn once";
        }
        c.undo();
    }
    // Recoloured in its own arrays, twice in the same place: drawn in each.
    head->mesh->restore_arrays();
    for (const u32 colour : {0x102030u, 0x405060u}) {
        head->mesh->set_vertex_colors(colour);
        head->mesh->invalidate(Plane::CHANGE_VERTICES);
        const std::vector<plat::DrawRecord> frame = drawn_frame(scene, view);
        const auto both = draws_of(frame, body_triangles + head_triangles);
        ASSERT_EQ(both.size(), 1u);
        for (const LandedVertex& v : landed(*both[0], size_t(body_triangles) * 3))
            EXPECT_EQ(v.diffuse & 0xFFFFFFu, colour);
    }
    EXPECT_EQ(head->carrier, body);
    free_actors_of({head});
    EXPECT_EQ(body->rider, nullptr) << "a freed head leaves its body";
    head_def.destroy();
}

// The blended buffers of one look hold one rider at a time: two people of
// one body carrying heads of other looks are each drawn with their own.
TEST_F(ActorDraw, PeopleOfOneBodyCarryingOtherHeadsAreEachDrawnWithTheirOwn) {
    ASSERT_TRUE(PlaneBlend::usable());
    ActorDef heads[2]{};
    const char* names[2] = {"HEADMAN", "HEADWOMAN"};
    SceneGroup* group = scene.add_group();
    const Box3 room{{-1000, -1000, -100}, {1000, 1000, 500}};
    group->init(&room);
    const D3DMATRIX* camera = view.get_camera_matrix();
    const D3DVECTOR side{camera->_11, camera->_12, camera->_13};
    Actor* bodies[2] = {};
    Actor* riders[2] = {};
    for (i32 i = 0; i < 2; i++) {
        heads[i].reset();
        heads[i].load("MODEL\\INTERIOR\\UNIT\\", names[i], 0, nullptr, nullptr, 0xF);
        ASSERT_NE(heads[i].model, nullptr);
        bodies[i] = walking_device_blended_man();
        bodies[i]->set_position_xyz(side.x * float(i * 80 - 40), side.y * float(i * 80 - 40), 0);
        riders[i] = make(heads[i]);
        riders[i]->mesh->changed = 1;
        riders[i]->node->set_parent(&bodies[i]->mesh->nodes[1]);
        group->add_actor(bodies[i]);
        group->add_actor(riders[i]);
    }
    ASSERT_EQ(bodies[0]->mesh->blend, bodies[1]->mesh->blend) << "one look, one blended form";
    const UINT body_triangles = UINT(bodies[0]->mesh->blend->triangle_count);
    drawn_frame(scene, view);
    // Each head's own draw, told apart by where it lands.
    std::vector<std::vector<LandedVertex>> own;
    for (const plat::DrawRecord& r : drawn_frame(scene, view))
        if (!r.render_states[D3DRS_INDEXEDVERTEXBLENDENABLE]) own.push_back(landed(r, 0));
    ASSERT_EQ(own.size(), 2u);
    ASSERT_NE(own[0], own[1]);
    for (i32 i = 0; i < 2; i++) bodies[i]->carry(riders[i]);
    for (i32 frame = 0; frame < 2; frame++) {
        SCOPED_TRACE(frame);
        std::vector<std::vector<LandedVertex>> carried;
        for (const plat::DrawRecord& r : drawn_frame(scene, view)) {
            EXPECT_TRUE(r.render_states[D3DRS_INDEXEDVERTEXBLENDENABLE]) << "no head drawn alone";
            if (r.primitive_count > body_triangles) carried.push_back(landed(r, size_t(body_triangles) * 3));
        }
        ASSERT_EQ(carried.size(), 2u);
        EXPECT_TRUE(std::is_permutation(carried.begin(), carried.end(), own.begin()));
    }
    free_actors_of({riders[0], riders[1]});
    for (ActorDef& h : heads) h.destroy();
}
