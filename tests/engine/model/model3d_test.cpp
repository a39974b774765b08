/*
 * Loads models and actor definitions from small generated files and checks what is built from
 * them: detail levels, shadow meshes, bounds, skin blending and bone links. Each mesh file of a
 * family carries its own mark in the x of its first vertex, and first_x() reads it back to show
 * which file ended up in which place. The fixture resets model, def and anim before a test and
 * destroys them after it; objects declared inside a test are reset there before use. A second load
 * on a loaded object must change nothing, so tests that load the same object again destroy it
 * first unless that very rule is being checked.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/base/mem.h"
#include "engine/model/actor_def.h"
#include "engine/model/anim_def.h"
#include "engine/model/bone_tree.h"
#include "engine/model/model3d.h"
#include "engine/model/skin.h"
#include "engine/model/sprite_def.h"
#include "engine/scene/plane.h"
#include "engine/scene/plane_blend.h"
#include "tests/engine/model/model_fixture.h"
#include "tests/engine/scene/scene_fixture.h"
#include "tools/datagen/mesh_writer.h"
#include "tools/datagen/model_writer.h"

namespace {

using model_test::first_x;
using model_test::skinned_mesh;
using model_test::static_mesh;

using Model3dTest = model_test::ModelObjectTest;

// File number n belongs to level n - 1, so tree#3 with mark 3 becomes level 2 in lods[1], up to
// tree#5 as level 4 in lods[3]. The mask 0xF asks for levels 1 to 4, but level 1 would be tree#2,
// the main file itself.
TEST_F(Model3dTest, DetailLevelsAboveTheMainFilesOwnLevel) {
    for (int n = 2; n <= 5; n++) put("MODEL\\tree#" + std::to_string(n) + ".SMO", static_mesh(float(n)));
    // A decoy: it would be picked up if the loader added a level suffix to "tree#2" instead of to
    // the bare name "tree".
    put("MODEL\\tree#2#2.SMO", static_mesh(99));
    model.load("MODEL\\tree#2.SMO", Model3d::KIND_STATIC, 0, 0xF);
    ASSERT_EQ(model.loaded, 1);
    EXPECT_STREQ(model.name, "tree");
    EXPECT_EQ(model.mesh->lods[0], nullptr) << "level 1 is the main file's own level";
    for (int l = 2; l <= 4; l++) {
        SCOPED_TRACE(l);
        ASSERT_NE(model.mesh->lods[l - 1], nullptr);
        EXPECT_FLOAT_EQ(first_x(model.mesh->lods[l - 1]), float(l + 1));
    }
    EXPECT_EQ(model.mesh->lod_count, 3);
    EXPECT_EQ(model.is_static, 1);
}

TEST_F(Model3dTest, TheLevelMaskChoosesTheMembers) {
    put("MODEL\\chair.SMO", static_mesh(1));
    put("MODEL\\chair#3.SMO", static_mesh(3));
    put("MODEL\\chair#S.SMO", static_mesh(5));
    // Two materials where one is expected, to draw the warning checked below; the mesh must still
    // be loaded.
    put("MODEL\\chair#V.SMO", static_mesh(6, 2));
    struct Case {
        // Bit 1 asks for level 2, chair#3. In 0x301 bit 0 asks for level 1, whose file chair#2
        // does not exist, and the two high bits ask for the shadow mesh and the shadow volume.
        i32 mask;
        bool level2, shadow, volume;
    } cases[] = {{0, false, false, false}, {0x2, true, false, false}, {0x301, false, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        Model3d m;
        m.reset();
        ::testing::internal::CaptureStderr();
        m.load("MODEL\\chair.SMO", Model3d::KIND_STATIC, 0, c.mask);
        std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(m.mesh->lods[1] != nullptr, c.level2);
        EXPECT_EQ(m.mesh->lods[0], nullptr) << "a missing level file leaves its level empty";
        // lod_count counts the levels that were filled, not the highest one: chair#3 alone gives 1
        // although it sits in lods[1].
        EXPECT_EQ(m.mesh->lod_count, c.level2 ? 1 : 0);
        EXPECT_EQ(m.mesh->shadow_mesh != nullptr, c.shadow);
        ASSERT_EQ(m.mesh->shadow_volume != nullptr, c.volume);
        if (c.volume) {
            EXPECT_NE(said.find("Shadow volume model MODEL\\chair#V.SMO does not have exactly 1 material"),
                      std::string::npos);
            // Both materials must get the volume's settings, including the surplus one.
            for (i32 i = 0; i < 2; i++) {
                EXPECT_EQ(m.mesh->shadow_volume->materials[i].stage_mode, 1);
                EXPECT_EQ(m.mesh->shadow_volume->materials[i].shade_mode, 24);
            }
        }
        m.destroy();
        EXPECT_EQ(m.loaded, 0);
        EXPECT_EQ(m.mesh, nullptr);
    }
}

TEST_F(Model3dTest, SkinnedFamiliesTakeTheirShadowVolumeFromAStaticFile) {
    put("MODEL\\man.AM1", skinned_mesh(1));
    put("MODEL\\man#2.AM1", skinned_mesh(2));
    put("MODEL\\man#S.AM1", skinned_mesh(3));
    put("MODEL\\man#V.SMO", static_mesh(4));
    // A decoy with mark 5: the volume must come from the .SMO file even when a skinned file of the
    // same name exists.
    put("MODEL\\man#V.AM1", skinned_mesh(5));
    model.load("MODEL\\man.AM1", Model3d::KIND_SKINNED, 0, 0x301);
    ASSERT_NE(model.skin, nullptr);
    EXPECT_EQ(model.is_static, 0);
    EXPECT_FLOAT_EQ(model.radius, 3) << "bounds from the skin, half the file's diameter";
    ASSERT_NE(model.mesh->lods[0], nullptr);
    EXPECT_NE(model.skin->get_level_skin(1), nullptr);
    // Only man#2 was loaded as a detail level; the shadow mesh does not count as one.
    EXPECT_EQ(model.skin->level_count, 1);
    EXPECT_EQ(model.mesh->dynamic, 1) << "skinned on the processor";
    ASSERT_NE(model.mesh->shadow_mesh, nullptr);
    EXPECT_NE(model.skin->get_partner(), nullptr);
    ASSERT_NE(model.mesh->shadow_volume, nullptr);
    EXPECT_FLOAT_EQ(first_x(model.mesh->shadow_volume), 4) << "man#V.SMO, not man#V.AM1";
}

// A skinned look's device-blended form is made ready when it loads, for the
// main mesh and its detail level; the first pose the device may blend
// writes it in place, or finds influences the device cannot reproduce and
// lets it go, leaving the mesh to the processor.
TEST_F(Model3dTest, ASkinnedLooksBlendIsMadeReadyAtLoadAndWrittenOrRefusedByItsFirstPose) {
    // Without a device that can blend there would be nothing to make ready, and the checks below
    // would fail for the wrong reason.
    ASSERT_TRUE(PlaneBlend::usable());
    datagen::SkinnedMesh apart;
    apart.bones = 2;
    apart.sphere = {0, 0, 0, 6};
    datagen::SkinnedMaterial mat;
    mat.strip = {0, 1, 2};
    datagen::SkinnedVertex a, b, c;
    // Bones 0 and 1 carry two different points: no one rest vertex serves both.
    a.influences = {datagen::SkinWeight{0, 0.5f, {1, 0, 0}}, datagen::SkinWeight{1, 0.5f, {0, 0, 9}}};
    b.influences = {datagen::SkinWeight{1, 1, {0, 1, 0}}};
    c.influences = {datagen::SkinWeight{1, 1, {0, 0, 1}}};
    mat.vertices = {a, b, c};
    apart.materials.push_back(mat);
    struct Case {
        const char* what;
        std::string file;
        bool blends;
    } cases[] = {{"influences agreeing", skinned_mesh(1), true},
                 {"two bones holding two points", datagen::write_skinned_mesh(apart), false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // The main file and its detail level get the same contents, so both levels must come to
        // the same result.
        put("MODEL\\man.AM1", k.file);
        put("MODEL\\man#2.AM1", k.file);
        Model3d m;
        m.reset();
        m.load("MODEL\\man.AM1", Model3d::KIND_SKINNED, 0, 0x1);
        ASSERT_NE(m.mesh->lods[0], nullptr);
        Skin* skins[] = {m.skin, m.skin->get_level_skin(1)};
        Plane* meshes[] = {m.mesh, m.mesh->lods[0]};
        for (i32 level = 0; level < 2; level++) {
            SCOPED_TRACE(level);
            ASSERT_NE(skins[level], nullptr);
            // Kept to show that the first pose fills this very object instead of making another.
            // After a refusal the skin has let it go, so past deform() it is dereferenced only in
            // the blending branch.
            PlaneBlend* ready = skins[level]->blend;
            ASSERT_NE(ready, nullptr) << "made ready at load";
            EXPECT_FALSE(ready->written);
            skins[level]->deform(meshes[level], true);
            if (k.blends) {
                EXPECT_EQ(skins[level]->blend, ready) << "written in place";
                EXPECT_TRUE(ready->written);
                EXPECT_EQ(meshes[level]->blend, ready);
            } else {
                EXPECT_EQ(skins[level]->blend, nullptr);
                EXPECT_EQ(skins[level]->blend_refused, 1);
                EXPECT_EQ(meshes[level]->blend, nullptr) << "deformed on the processor";
            }
        }
        m.destroy();
    }
}

TEST_F(Model3dTest, ALoadedModelReadsNothingMore) {
    put("MODEL\\box.SMO", static_mesh(1));
    model.load("MODEL\\box.SMO", Model3d::KIND_STATIC, 0, 0);
    Plane* first = model.mesh;
    // The file now holds mark 2, so a second read would show in first_x() as well as in the mesh
    // pointer.
    put("MODEL\\box.SMO", static_mesh(2));
    model.load("MODEL\\box.SMO", Model3d::KIND_STATIC, 0, 0);
    EXPECT_EQ(model.mesh, first);
    EXPECT_FLOAT_EQ(first_x(model.mesh), 1);
}

TEST_F(Model3dTest, ADamagedMainFileLeavesAnEmptyMeshAndPlayGoesOn) {
    put("MODEL\\bad.SMO", static_mesh(1).substr(0, 40));
    ::testing::internal::CaptureStderr();
    model.load("MODEL\\bad.SMO", Model3d::KIND_STATIC, 0, 0);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("is damaged or cut short"), std::string::npos);
    // A damaged file still counts as loaded, and as a loaded model reads nothing more, a later
    // load does not try the file again.
    EXPECT_EQ(model.loaded, 1);
    EXPECT_EQ(model.radius, 0);
}

TEST_F(Model3dTest, BoundsOfMeshesAndSprites) {
    put("MODEL\\tri.SMO", static_mesh(0));
    model.load("MODEL\\tri.SMO", Model3d::KIND_STATIC, 0, 0);
    // Box (0, 0, 0)..(4, 3, 0): centre (2, 1.5, 0), farthest corner 2.5 away.
    EXPECT_FLOAT_EQ(model.center.x, 2);
    EXPECT_FLOAT_EQ(model.center.y, 1.5f);
    EXPECT_FLOAT_EQ(model.radius, 2.5f);

    Model3d copy;
    copy.reset();
    // No file copy#3.SMO is written: the name only supplies "copy", with level suffix and
    // extension stripped, and the geometry comes from the given mesh.
    copy.load_with_mesh("MODEL\\copy#3.SMO", Model3d::KIND_STATIC, model.mesh);
    EXPECT_STREQ(copy.name, "copy");
    EXPECT_FLOAT_EQ(copy.radius, 2.5f) << "from the source mesh of a sharing copy";
    // The copy goes before the fixture destroys model, whose mesh it was made from.
    copy.destroy();

    SpriteDef sprite;
    sprite.init(0, "s");
    // The radius is the distance to the farthest corner in the units of rect: (30, -40) gives 50.
    // The box is scaled by pixel_length, so -10, -40 and 30 become -5, -20 and 15.
    sprite.rect = {-10, -40, 30, 0};
    sprite.pixel_length = 0.5f;
    Model3d s;
    s.reset();
    s.sprite = &sprite;
    s.compute_sprite_bounds();
    EXPECT_FLOAT_EQ(s.radius, 50);
    EXPECT_FLOAT_EQ(s.box.min.x, -5);
    EXPECT_FLOAT_EQ(s.box.min.y, -20);
    EXPECT_FLOAT_EQ(s.box.max.x, 15);
    EXPECT_FLOAT_EQ(s.box.min.z, 1);
}

TEST_F(Model3dTest, AttachedMeshesKeepGivenBounds) {
    // This mesh stays with the model once attached, so the test does not free it. The second mesh,
    // which the model refuses, remains the test's own and is freed below.
    Plane* mesh = mem_new<Plane>(1, 0);
    mesh->alloc(0, 0, 0, 1);
    // The centre's x, y and z, then the radius.
    const float bounds[4] = {1, 2, 3, 0.5f};
    model.attach_mesh(mesh, bounds);
    EXPECT_EQ(model.mesh, mesh);
    EXPECT_FLOAT_EQ(model.radius, 0.5f);
    EXPECT_FLOAT_EQ(model.center.z, 3);
    Plane other(1, 0);
    model.attach_mesh(&other, nullptr);
    EXPECT_EQ(model.mesh, mesh) << "a loaded model takes no second mesh";
    other.free();
}

TEST_F(Model3dTest, SpriteModelsBuildTheirFirstFrameAndLookForNoMembers) {
    datagen::SpriteText s;
    s.name = "sign";
    // A 32 by 16 picture offset by (-16, -16) spans x from -16 to 16 and y from -16 to 0, so the
    // farthest corner is 16 away on both axes.
    s.frames = {{0, "", 0, "sign.tga", {0, 0, 32, 16}, {-16, -16}, 0}};
    put("MODEL\\sign.SPR", datagen::write_sprite_text(s));
    // This file exists and the mask 0x30F asks for its level, yet a sprite model must leave
    // lods[0] empty.
    put("MODEL\\sign#2.SPR", datagen::write_sprite_text(s));
    model.load("MODEL\\sign.SPR", Model3d::KIND_SPRITE, 0, 0x30F);
    ASSERT_NE(model.sprite, nullptr);
    EXPECT_EQ(model.mesh->lods[0], nullptr);
    EXPECT_EQ(model.mesh->vertex_count, 4);
    EXPECT_EQ(model.mesh->triangle_count, 2);
    EXPECT_FLOAT_EQ(model.radius, std::sqrt(16.0f * 16 + 16 * 16));
    EXPECT_EQ(model.sprite->texture_locks, 1);
}

TEST_F(Model3dTest, ActorDefinitionsChooseTheFileBySkeleton) {
    put("MODEL\\sign.SPR", "sprite sign\r\n{\r\n}\r\n");
    put("MODEL\\sign.AM1", skinned_mesh(1));
    // Both files are on disk, so the skeleton name alone decides. It is compared with case: ".SPR"
    // picks the sprite, while ".spr" is taken for an ordinary skeleton and leads to the .AM1 file.
    struct Case {
        const char* skeleton;
        i16 kind;
    } cases[] = {{".SPR", Model3d::KIND_SPRITE}, {".spr", Model3d::KIND_SKINNED}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.skeleton);
        ActorDef d;
        d.reset();
        d.load("MODEL\\", "sign", 0, c.skeleton, nullptr, 0);
        EXPECT_EQ(d.loaded, 1);
        EXPECT_EQ(d.model->kind, c.kind);
        EXPECT_EQ(d.texanim_index, -1);
        d.destroy();
        EXPECT_EQ(d.model, nullptr);
    }
}

TEST_F(Model3dTest, ActorDefinitionsMatchBonesToTheAnimation) {
    load_man_animation();
    ASSERT_EQ(anim.keys_relative, 1);
    put("MODEL\\man.AM1", skinned_mesh(1));

    // Without its own bone data the model takes the animation's tree, which
    // has a bone more than the mesh: no copy, no bones.
    def.load("MODEL\\", "man", 0, "MAN", &anim, 0);
    EXPECT_EQ(def.loaded, 1);
    EXPECT_EQ(def.model->bone_tree, nullptr);
    // Needed before the next load: a definition that is still loaded reads nothing, and the new
    // bone file would go unnoticed.
    def.destroy();

    // With its own bone data, named differently: a map by name.
    put("MODEL\\man.AM3", datagen::write_bone_data({{0, "BIP01 HEAD", {}}, {1, "Bip01", {0}}}));
    def.load("MODEL\\", "man", 0, "MAN", &anim, 0);
    // The map goes from animation bone to model bone. The animation has bip01, tail and bip01 head
    // at 0, 1 and 2; the model has the head at 0 and the root at 1. That gives 1, kNone and 0.
    ASSERT_NE(def.bone_map, nullptr);
    EXPECT_EQ(def.bone_map[0], 1);
    EXPECT_EQ(def.bone_map[1], BoneTree::kNone);
    EXPECT_EQ(def.bone_map[2], 0);
    EXPECT_EQ(def.model->bones_linked, 1);
    EXPECT_EQ(def.model->mesh->nodes[0].parent, &def.model->mesh->nodes[1]) << "the head hangs under the root";
    Plane* mesh = def.model->mesh;
    def.load("MODEL\\", "man", 0, "MAN", &anim, 0);
    EXPECT_EQ(def.model->mesh, mesh) << "a loaded definition reads nothing";
}

TEST_F(Model3dTest, CopiedTreesMustFitTheMesh) {
    put("MODEL\\pair.AM1", skinned_mesh(1));
    model.load("MODEL\\pair.AM1", Model3d::KIND_SKINNED, 0, 0);
    BoneTree three{}, two{};
    three.alloc(3);
    two.alloc(2);
    two.set_parent(1, 0);
    // The mesh has two bones, so a tree of three is refused and leaves the model without one.
    EXPECT_EQ(model.copy_bone_tree(&three), 0);
    EXPECT_EQ(model.bone_tree, nullptr);
    EXPECT_EQ(model.copy_bone_tree(&two), 1);
    EXPECT_EQ(model.link_bones(), 1);
    EXPECT_EQ(model.mesh->nodes[1].parent, &model.mesh->nodes[0]);
    // The link is undone by hand: if link_bones() did its work again, the parent would come back.
    // The second call still reports success.
    model.mesh->nodes[1].set_parent(nullptr);
    EXPECT_EQ(model.link_bones(), 1);
    EXPECT_EQ(model.mesh->nodes[1].parent, nullptr) << "linked once only";
    // No such file was written; the read answers 0 instead of ending the program.
    EXPECT_EQ(model.read_bone_file("MODEL\\none.AM3"), 0);
    three.deinit();
    two.deinit();
}

}  // namespace
