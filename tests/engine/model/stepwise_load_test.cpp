// The stepwise loads of models, actor definitions and animations: each must
// end with what the one-call load of the same files builds, spread over
// calls, and leave nothing behind when abandoned part-way.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/async_file.h"
#include "engine/base/file.h"
#include "engine/base/mem.h"
#include "engine/model/actor_def.h"
#include "engine/model/anim_def.h"
#include "engine/model/bone_tree.h"
#include "engine/model/model3d.h"
#include "engine/model/skin.h"
#include "engine/scene/plane.h"
#include "platform/sync.h"
#include "tests/engine/model/model_fixture.h"
#include "tests/engine/scene/mesh_file_fixture.h"
#include "tests/engine/scene/scene_fixture.h"
#include "tools/datagen/mesh_writer.h"
#include "tools/datagen/model_writer.h"

namespace {

using model_test::first_x;
using model_test::skinned_mesh;
using model_test::static_mesh;

class StepwiseLoadTest : public model_test::ModelObjectTest {
protected:
    void SetUp() override {
        ModelObjectTest::SetUp();
        blocks = mem.block_count();
    }
    void TearDown() override {
        model.destroy();
        def.destroy();
        anim.release(false);
        EXPECT_EQ(mem.block_count(), blocks) << "the test left blocks on the tracked heap";
        async_file_loader.stop();
        async_file_loader.mode = AsyncFileLoader::MODE_NOT_CHOSEN;
        ModelObjectTest::TearDown();
    }
    // Steps until idle; the number of steps taken.
    template <typename T, typename Step>
    static int drive(T& loader, Step step) {
        int steps = 0;
        while (!loader.is_idle() && steps < 10000) {
            (loader.*step)();
            steps++;
        }
        return steps;
    }
    void put_family() {
        put("MODEL\\chair.SMO", static_mesh(1, 3));
        put("MODEL\\chair#2.SMO", static_mesh(2));
        put("MODEL\\chair#4.SMO", static_mesh(4));
        put("MODEL\\chair#S.SMO", static_mesh(5));
        put("MODEL\\chair#V.SMO", static_mesh(6));
    }
    i32 blocks = 0;
};

// The same family loaded in one call and step by step gives the same model;
// with a clock that runs out of budget the main file is read in slices.
TEST_F(StepwiseLoadTest, AStaticFamilyStepByStepEqualsTheOneCallLoad) {
    put_family();
    Model3d whole;
    whole.reset();
    whole.load("MODEL\\chair.SMO", Model3d::KIND_STATIC, 0, 0x30F);

    int steps = 0;
    bool sliced = false;
    {
        mesh_test::VirtualClock clock(2);
        model.load_async("MODEL\\chair.SMO", Model3d::KIND_STATIC, 0, 0x30F);
        EXPECT_EQ(model.loaded, 0);
        EXPECT_EQ(model.step, 1);
        while (!model.is_idle() && steps < 1000) {
            model.process_load();
            if (model.step == 2) sliced = true;
            steps++;
        }
    }
    ASSERT_EQ(model.loaded, 1);
    EXPECT_TRUE(sliced) << "the main file's materials took more than one call";
    EXPECT_GT(steps, 12) << "levels, shadow and volume take steps of their own";
    EXPECT_STREQ(model.name, "chair");
    EXPECT_EQ(model.mesh->vertex_count, whole.mesh->vertex_count);
    EXPECT_EQ(model.mesh->material_count, 3);
    for (int l = 1; l <= 4; l++) {
        SCOPED_TRACE(l);
        ASSERT_EQ(model.mesh->lods[l - 1] != nullptr, whole.mesh->lods[l - 1] != nullptr);
        if (model.mesh->lods[l - 1]) {
            EXPECT_FLOAT_EQ(first_x(model.mesh->lods[l - 1]), float(l + 1));
        }
    }
    EXPECT_EQ(model.mesh->lods[1], nullptr) << "the missing chair#3 leaves level 2 empty";
    EXPECT_EQ(model.mesh->lod_count, whole.mesh->lod_count);
    EXPECT_FLOAT_EQ(model.radius, whole.radius);
    EXPECT_EQ(model.is_static, 1);
    ASSERT_NE(model.mesh->shadow_mesh, nullptr);
    EXPECT_FLOAT_EQ(first_x(model.mesh->shadow_mesh), 5);
    ASSERT_NE(model.mesh->shadow_volume, nullptr);
    EXPECT_EQ(model.mesh->shadow_volume->materials[0].shade_mode, 24);
    EXPECT_EQ(model.mesh_cursor, nullptr) << "the read cursors go with the load";
    EXPECT_EQ(model.request, nullptr);
    whole.destroy();
}

TEST_F(StepwiseLoadTest, ASkinnedFamilyKeepsItsLevelSuffixAndSkins) {
    put("MODEL\\man.AM1", skinned_mesh(1));
    put("MODEL\\man#2.AM1", skinned_mesh(2));
    put("MODEL\\man#S.AM1", skinned_mesh(3));
    put("MODEL\\man#V.SMO", static_mesh(4));
    model.load_async("MODEL\\man.AM1", Model3d::KIND_SKINNED, 0, 0x301);
    drive(model, &Model3d::process_load);
    ASSERT_EQ(model.loaded, 1);
    ASSERT_NE(model.skin, nullptr);
    EXPECT_EQ(model.is_static, 0);
    EXPECT_FLOAT_EQ(model.radius, 3);
    ASSERT_NE(model.mesh->lods[0], nullptr);
    EXPECT_FLOAT_EQ(first_x(model.mesh->lods[0]), 2);
    EXPECT_NE(model.skin->get_level_skin(1), nullptr);
    EXPECT_EQ(model.skin->level_count, 1);
    EXPECT_EQ(model.mesh->dynamic, 1);
    EXPECT_NE(model.skin->get_partner(), nullptr);
    ASSERT_NE(model.mesh->shadow_volume, nullptr);
    EXPECT_FLOAT_EQ(first_x(model.mesh->shadow_volume), 4);

    // The stepwise form keeps a level suffix in the name and builds on it.
    put("MODEL\\tree#2.SMO", static_mesh(2));
    put("MODEL\\tree#2#2.SMO", static_mesh(9));
    put("MODEL\\tree#3.SMO", static_mesh(3));
    Model3d tree;
    tree.reset();
    tree.load_async("MODEL\\tree#2.SMO", Model3d::KIND_STATIC, 0, 0x1);
    drive(tree, &Model3d::process_load);
    EXPECT_STREQ(tree.name, "tree#2");
    ASSERT_NE(tree.mesh->lods[0], nullptr);
    EXPECT_FLOAT_EQ(first_x(tree.mesh->lods[0]), 9);
    tree.destroy();
}

TEST_F(StepwiseLoadTest, AOneCallLoadFinishesAPendingStepwiseLoadAndCancelFreesIt) {
    put_family();
    model.load_async("MODEL\\chair.SMO", Model3d::KIND_STATIC, 0, 0x30F);
    model.process_load();
    model.load("MODEL\\chair.SMO", Model3d::KIND_STATIC, 0, 0);
    EXPECT_EQ(model.step, 0);
    EXPECT_NE(model.mesh->shadow_volume, nullptr) << "the stepwise load's own mask was kept";
    model.destroy();

    // Abandoned at every step it reaches, the model is empty and the
    // tracked heap as before (checked by the fixture).
    for (int stop = 1; stop < 30; stop++) {
        SCOPED_TRACE(stop);
        Model3d m;
        m.reset();
        m.load_async("MODEL\\chair.SMO", Model3d::KIND_STATIC, 0, 0x30F);
        for (int i = 0; i < stop && !m.is_idle(); i++) m.process_load();
        const bool finished = m.is_idle();
        m.cancel_load();
        EXPECT_EQ(m.step, 0);
        if (!finished) {
            EXPECT_EQ(m.mesh, nullptr);
            EXPECT_EQ(m.loaded, 0);
        }
        m.destroy();
    }
}

TEST_F(StepwiseLoadTest, ActorDefinitionsLoadModelThenBonesAndReportAFailedModel) {
    load_man_animation();
    put("MODEL\\man.AM1", skinned_mesh(1));
    put("MODEL\\man.AM3", datagen::write_bone_data({{0, "BIP01 HEAD", {}}, {1, "Bip01", {0}}}));

    // The file loader's own thread serves the reads.
    async_file_loader.mode = AsyncFileLoader::MODE_THREAD;
    async_file_loader.start();
    def.load_async("MODEL\\", "man", 0, "MAN", &anim, 0);
    EXPECT_EQ(def.load_state, ActorDef::LOAD_MODEL);
    std::vector<int> states;
    // Sleeping alertably between steps, as the one-call loads wait, so that
    // the loader's thread gets its turn; ten seconds at the most.
    for (int i = 0; i < 10000 && !def.is_idle(); i++) {
        plat::sleep_alertable(1);
        def.process_load();
        if (states.empty() || states.back() != def.load_state) states.push_back(def.load_state);
    }
    EXPECT_EQ(states, (std::vector<int>{11, 12, 13, 14, 0}));
    ASSERT_EQ(def.loaded, 1);
    ASSERT_NE(def.bone_map, nullptr);
    EXPECT_EQ(def.bone_map[0], 1);
    EXPECT_EQ(def.bone_map[1], BoneTree::kNone);
    EXPECT_EQ(def.bone_map[2], 0);
    EXPECT_EQ(def.texanim_index, -1) << "finished as the one-call load is";
    EXPECT_EQ(def.bone_request, nullptr);
    def.destroy();
    // The rest reads at once, without the loader's thread.
    async_file_loader.stop();
    async_file_loader.mode = AsyncFileLoader::MODE_NOT_CHOSEN;

    // A main file that cannot be read: a message, and nothing loaded.
    put("MODEL\\bad.SMO", static_mesh(1).substr(0, 40));
    def.load_async("MODEL\\", "bad", 0, nullptr, nullptr, 0);
    ::testing::internal::CaptureStderr();
    drive(def, &ActorDef::process_load);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("Error loading 3D Model : bad"), std::string::npos) << said;
    EXPECT_EQ(def.loaded, 0);
    EXPECT_EQ(def.model, nullptr);

    // Destroyed part-way: an empty definition that can be loaded again.
    def.load_async("MODEL\\", "man", 0, "MAN", &anim, 0);
    def.process_load();
    def.destroy();
    EXPECT_EQ(def.load_state, 0);
    EXPECT_EQ(def.model, nullptr);
    def.load("MODEL\\", "man", 0, "MAN", &anim, 0);
    EXPECT_EQ(def.loaded, 1);
}

// ---- animations ----

datagen::SourceKey key_at(float time, float x) {
    datagen::SourceKey k = datagen::rotation_x_key(time, time * 0.001f, {x, 0, 0});
    return k;
}

// Two bones, the child under the root, with long tracks so that the source
// keys are read 256 at a time and the conversion checks its clock.
datagen::AnimationSource long_source() {
    datagen::AnimationSource s;
    s.animations = {{"walk", 1, 0, 999}, {"idle", 0, 0, 10}};
    std::vector<datagen::SourceKey> root, child;
    for (int i = 0; i < 700; i++) {
        root.push_back(key_at(float(i), 1));
        child.push_back(key_at(float(i) + 0.5f, 2));
    }
    s.tracks = {root, child};
    s.materials = {{{{0, 1, 0.5f, 0.25f}}, {}}};
    return s;
}

void expect_same_keys(const AnimDef& a, const AnimDef& b) {
    ASSERT_EQ(a.track_count, b.track_count);
    for (i32 t = 0; t < a.track_count; t++) {
        ASSERT_EQ(a.tracks[t].count, b.tracks[t].count);
        for (i32 k = 0; k < a.tracks[t].count; k++) {
            const AnimKey &x = a.tracks[t].keys[k], &y = b.tracks[t].keys[k];
            ASSERT_FLOAT_EQ(x.time, y.time);
            ASSERT_NEAR(x.rotation.x, y.rotation.x, 1e-6);
            ASSERT_NEAR(x.rotation.w, y.rotation.w, 1e-6);
            ASSERT_NEAR(x.translation.x, y.translation.x, 1e-5);
            ASSERT_NEAR(x.translation.y, y.translation.y, 1e-5);
        }
    }
}

TEST_F(StepwiseLoadTest, BackgroundAnimationLoadsMatchTheOneCallLoad) {
    put("ANIM\\WALK.AM2", datagen::write_animation_source(long_source()));
    put("ANIM\\WALK.AM3", datagen::write_bone_data({{0, "bip01", {1}}, {1, "bip01 head", {}}}));
    AnimDef whole;
    whole.reset();
    whole.load("ANIM\\", "WALK", false);
    ASSERT_EQ(whole.keys_relative, 1);

    std::vector<int> stages;
    {
        mesh_test::VirtualClock clock(1);
        anim.request_background_load("ANIM\\", "WALK");
        for (int i = 0; i < 10000 && !anim.is_idle(); i++) {
            if (stages.empty() || stages.back() != anim.bg_stage) stages.push_back(anim.bg_stage);
            anim.step_background_load();
        }
    }
    EXPECT_EQ(stages, (std::vector<int>{1, 3, 4, 5, 6, 7, 9}));
    EXPECT_EQ(anim.state, AnimDef::STATE_LOADED);
    EXPECT_EQ(anim.keys_relative, 1);
    EXPECT_EQ(anim.find_by_name("IDLE"), 2);
    EXPECT_EQ(anim.material_track_count, 1);
    expect_same_keys(anim, whole);
    anim.release(false);

    // From a current cache without bone data: the cache is read, no bone
    // file is asked for.
    namespace fs = std::filesystem;
    {
        File out;
        ASSERT_TRUE(out.create("ANIM\\WALK.AMT", true, false));
        ASSERT_EQ(whole.write_amt(out), 1);
        out.close();
    }
    fs::remove("ANIM/WALK.AM3");
    const auto now = fs::file_time_type::clock::now();
    fs::last_write_time("ANIM/WALK.AM2", now - std::chrono::hours(1));
    stages.clear();
    anim.request_background_load("ANIM\\", "WALK");
    for (int i = 0; i < 10000 && !anim.is_idle(); i++) {
        if (stages.empty() || stages.back() != anim.bg_stage) stages.push_back(anim.bg_stage);
        anim.step_background_load();
    }
    EXPECT_EQ(stages, (std::vector<int>{1, 13, 14, 15, 19}));
    EXPECT_EQ(anim.keys_relative, 1) << "the cache's keys as they were written";
    EXPECT_EQ(anim.bones, nullptr);
    expect_same_keys(anim, whole);
    whole.release(false);
}

TEST_F(StepwiseLoadTest, BackgroundAnimationLoadsEndOnLoadReleaseOrCancel) {
    put("ANIM\\WALK.AM2", datagen::write_animation_source(long_source()));
    put("ANIM\\WALK.AM3", datagen::write_bone_data({{0, "bip01", {1}}, {1, "bip01 head", {}}}));
    // A one-call load drives a pending one to its end: converted keys.
    anim.request_background_load("ANIM\\", "WALK");
    anim.step_background_load();
    anim.load("ANIM\\", "WALK", false);
    EXPECT_TRUE(anim.is_idle());
    EXPECT_EQ(anim.keys_relative, 1);
    anim.release(false);

    // Abandoned at each stage by a release, nothing stays behind (the
    // fixture counts the tracked heap), and the same names load again.
    for (int stop = 1; stop < 12; stop++) {
        SCOPED_TRACE(stop);
        mesh_test::VirtualClock clock(1);
        anim.request_background_load("ANIM\\", "WALK");
        for (int i = 0; i < stop && !anim.is_idle(); i++) anim.step_background_load();
        anim.release(false);
        EXPECT_TRUE(anim.is_idle());
        EXPECT_EQ(anim.anims, nullptr);
        EXPECT_EQ(anim.tracks, nullptr);
    }
    EXPECT_EXIT(
        {
            anim.request_background_load("ANIM\\", "RUN");
            std::exit(0);
        },
        ::testing::ExitedWithCode(254), "Error loading Animation : ANIM\\\\RUN");
}

}  // namespace
