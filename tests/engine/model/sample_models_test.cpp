/*
 * Generates the sample data into a temporary folder and loads it back through the engine's own
 * loaders, so generator and loaders are checked against one another. The fixture makes that folder
 * the current one, which is why the tests name models and animations by relative paths. For the
 * walk, the animation set is loaded before the model, because the model's load takes it as an
 * argument. Posing then runs from the clock to the bones, and from the bones to the skin. Tests
 * that load several models reuse one definition and destroy it between loads.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "engine/model/actor_def.h"
#include "engine/model/anim_def.h"
#include "engine/model/bone_tree.h"
#include "engine/model/model3d.h"
#include "engine/model/model_dir.h"
#include "engine/model/skin.h"
#include "engine/model/sprite_def.h"
#include "engine/scene/plane.h"
#include "tests/engine/scene/scene_fixture.h"
#include "tests/support/temp_dir.h"
#include "tools/datagen/sample.h"

namespace {

class SampleModels : public scene_test::UncachedTextureTest {
protected:
    void SetUp() override {
        // Before the device fixture moves into its own folder.
        const std::filesystem::path root =
            std::filesystem::absolute(std::filesystem::path(__FILE__).parent_path() / "../../..");
        UncachedTextureTest::SetUp();
        // A fatal assertion in the base set-up returns from that function alone, so it has to be
        // asked about here before going on without a device.
        if (HasFatalFailure()) return;
        datagen::sample_models((root / "data/src").string(), dir.path());
        cwd = new ScopedCwd(dir.path());
        bone_name_res.init_fixed();
        anim.reset();
        def.reset();
    }
    void TearDown() override {
        def.destroy();
        anim.release(false);
        bone_name_res.deinit();
        // Deleted before the base teardown, in the reverse of the set-up order. If set-up stopped
        // early the pointer is still null and the delete does nothing.
        delete cwd;
        UncachedTextureTest::TearDown();
    }
    // Where the left foot's bone is after posing the walk at `time`.
    D3DVECTOR left_foot(float time) {
        Plane* mesh = def.model->mesh;
        i32 walk = anim.find_animation_number("walk", 0, nullptr);
        anim.apply_to_mesh(mesh, {.animation = walk, .time = time, .loop = true, .bone_map = def.bone_map});
        // Deforming also brings the posed bones up to date, so it has to come before the foot's
        // world matrix is read.
        def.model->skin->deform(mesh);
        // The bone's number in the tree is used directly as its node's number in the mesh, so the
        // two must keep the same order.
        i32 foot = def.model->bone_tree->find_bone_by_name("bip01 L Foot");
        const D3DMATRIX& w = mesh->nodes[foot].world;
        return D3DVECTOR{w._41, w._42, w._43};
    }
    TempDir dir;
    ScopedCwd* cwd = nullptr;
    AnimDef anim{};
    ActorDef def{};
};

TEST_F(SampleModels, ThePersonWalks) {
    anim.load("ANIM\\", "MAN", false);
    ASSERT_NE(anim.bones, nullptr);
    EXPECT_EQ(anim.bones->count, 20);
    EXPECT_NE(anim.find_animation_number("idle", 0, nullptr), 0);
    def.load("MODEL\\", "MAN", 0, "MAN", &anim, 0x301);
    ASSERT_EQ(def.model->kind, Model3d::KIND_SKINNED);
    EXPECT_EQ(def.model->mesh->node_count, 20);
    EXPECT_EQ(def.model->mesh->lod_count, 1);
    EXPECT_NE(def.model->mesh->shadow_mesh, nullptr);
    EXPECT_EQ(def.bone_map, nullptr) << "model and animation share their skeleton";
    EXPECT_EQ(def.model->bone_tree->find_bone(BONE_HEAD), 4);

    D3DVECTOR stride = left_foot(0);
    D3DVECTOR passing = left_foot(500);
    // The thigh's swing moves the foot forward and back along y by tens of
    // centimetres (half a unit each); the foot stays below the knees (z is up).
    EXPECT_GT(std::fabs(stride.y - passing.y), 15);
    // At half a unit to a centimetre, 20 units are 40 cm above the ground.
    EXPECT_LT(stride.z, 20);
    EXPECT_LT(passing.z, 20);
}

// Posing starts each bone's key search at the key found last time and takes
// it when it still holds the clock, which is the search's answer only while
// a track's times never go back: true of every animation of the set.
TEST_F(SampleModels, EveryAnimationsKeysRunForwardInTime) {
    i32 animations = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path() + "/ANIM")) {
        if (entry.path().extension() != ".AM2") continue;
        const std::string name = entry.path().stem().string();
        AnimDef one{};
        one.reset();
        one.load("ANIM\\", name.c_str(), false);
        ASSERT_EQ(one.state, AnimDef::STATE_LOADED) << name;
        // Neighbouring keys are compared from the second on, so a track of one key or none passes.
        // Equal times are accepted; a step back is not.
        for (i32 i = 0; i < one.track_count; i++)
            for (i32 k = 1; k < one.tracks[i].count; k++)
                ASSERT_LE(one.tracks[i].keys[k - 1].time, one.tracks[i].keys[k].time)
                    << name << ", track " << i << ", key " << k;
        one.release(false);
        animations++;
    }
    // Without this a folder with no .AM2 files would pass, since the loop would have nothing to
    // check.
    EXPECT_GT(animations, 100);
}

TEST_F(SampleModels, TheChairAndTheSign) {
    def.load("MODEL\\", "CHAIR", 0, nullptr, nullptr, 0xF);
    ASSERT_EQ(def.model->kind, Model3d::KIND_STATIC);
    EXPECT_EQ(def.model->mesh->lod_count, 1);
    // The one level of detail must have fewer triangles than the full mesh, so a plain copy would
    // fail here.
    EXPECT_GT(def.model->mesh->triangle_count, def.model->mesh->lods[0]->triangle_count);
    EXPECT_GT(def.model->radius, 40);
    def.destroy();
    def.load("MODEL\\", "SIGN", 0, ActorDef::kSpriteSkeleton, nullptr, 0);
    ASSERT_NE(def.model->sprite, nullptr);
    EXPECT_EQ(def.model->sprite->sprite_dirs, 8);
    // The sign is a flat picture on one quad, hence two triangles.
    EXPECT_EQ(def.model->mesh->triangle_count, 2);
    EXPECT_FLOAT_EQ(def.model->box.min.y, -32) << "64 pixels above the hotspot at half a unit each";
}

TEST_F(SampleModels, TheRoomAndTheSky) {
    def.load("MODEL\\", "ROOM", 0, nullptr, nullptr, 0);
    // A floor and three walls, each a box of six four-cornered faces.
    EXPECT_EQ(def.model->mesh->vertex_count, 4 * 24);
    EXPECT_FLOAT_EQ(def.model->box.min.x, -310);
    EXPECT_FLOAT_EQ(def.model->box.max.z, 250);
    for (int f = 1; f <= 6; f++) {
        SCOPED_TRACE(f);
        const std::string name = "TEXTURE/SKY1" + std::to_string(f) + ".TGA";
        // An uncompressed TGA with three bytes a pixel is an 18-byte header and the pixels: 18 +
        // 384 = 402 bytes.
        EXPECT_EQ(TempDir::read(dir.file(name)).size(), 18u + 8 * 16 * 3) << "an 8 x 16 picture";
    }
}

TEST_F(SampleModels, PackedPropsLoadFromTheModelPack) {
    // With no loose file on disk, the load further down can succeed only through the pack.
    EXPECT_FALSE(std::filesystem::exists(dir.file("MODEL/PACKS/CRATE.SMO"))) << "the crate is only in the pack";
    model_dir.init();
    model_dir.add_folder("model", 1, nullptr);
    model_dir.scan(true);
    // The folder was added as "model" and is asked for as "MODEL", so the lookup must not depend
    // on the case of the folder's name.
    ASSERT_NE(model_dir.find("MODEL\\PACKS\\crate.smo"), nullptr);
    def.load("MODEL\\PACKS\\", "CRATE", 0, nullptr, nullptr, 0);
    ASSERT_NE(def.model, nullptr);
    EXPECT_EQ(def.model->kind, Model3d::KIND_STATIC);
    EXPECT_EQ(def.model->mesh->vertex_count, 2 * 24) << "the crate and its lid";
    def.destroy();
    def.load("MODEL\\PACKS\\", "BARREL", 0, nullptr, nullptr, 0);
    ASSERT_NE(def.model, nullptr);
    EXPECT_EQ(def.model->mesh->vertex_count, 3 * 24);
    // The directory is a global, so it is emptied here rather than left filled for the next test.
    model_dir.deinit();
}

}  // namespace
