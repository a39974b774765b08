#pragma once
// What the model tests share: files written by the datagen writers into a
// temporary working folder, the bone-name registry with its fixed names, and
// a check that every test gives back the tracked heap blocks it took.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/base/mem.h"
#include "engine/base/mem_file.h"
#include "engine/model/bone_tree.h"
#include "engine/model/actor_def.h"
#include "engine/model/anim_def.h"
#include "engine/model/model3d.h"
#include "engine/scene/plane.h"
#include "tests/engine/scene/scene_fixture.h"
#include "tests/support/temp_dir.h"
#include "tools/datagen/mesh_writer.h"
#include "tools/datagen/model_writer.h"

namespace model_test {

// A file image in memory under a name, as the model loaders hand it over.
struct Image {
    std::string bytes;
    FileMem file;
    explicit Image(std::string b, const char* name = "ANIM\\TEST.AM3") : bytes(std::move(b)) {
        file.open_mem(bytes.data(), i32(bytes.size()), false, false);
        std::strncpy(file.name, name, sizeof(file.name) - 1);
    }
};

// Writes a file of `dir` named in the system's form (backslashes).
inline void put_file(TempDir& dir, std::string system_path, const std::string& bytes) {
    for (char& c : system_path)
        if (c == '\\') c = '/';
    dir.write(system_path, bytes);
}

inline datagen::MeshVertex vertex_at(float x, float y, float z) {
    datagen::MeshVertex v;
    v.position = {x, y, z};
    v.normal = {0, 0, 1};
    return v;
}

// A static mesh file of `materials` copies of one triangle; the first vertex
// at x = `mark` tells the files of a family apart.
inline std::string static_mesh(float mark, int materials = 1) {
    datagen::MeshV500 m;
    for (int i = 0; i < materials; i++) {
        datagen::MeshStripMaterial mat;
        mat.part.strip = {0, 1, 2};
        mat.part.vertices = {vertex_at(mark, 0, 0), vertex_at(4, 0, 0), vertex_at(0, 3, 0)};
        m.materials.push_back(mat);
    }
    return datagen::write_mesh_v500(m);
}

// The same as a skinned mesh file of two bones, bounding sphere radius 6.
inline std::string skinned_mesh(float mark, int materials = 1) {
    datagen::SkinnedMesh m;
    m.bones = 2;
    m.sphere = {0, 0, 0, 6};
    for (int i = 0; i < materials; i++) {
        datagen::SkinnedMaterial mat;
        mat.strip = {0, 1, 2};
        datagen::SkinnedVertex a, b, c;
        a.influences = {datagen::SkinWeight{0, 1, {mark, 0, 0}}};
        b.influences = {datagen::SkinWeight{1, 1, {0, 1, 0}}};
        c.influences = {datagen::SkinWeight{1, 1, {0, 0, 1}}};
        mat.vertices = {a, b, c};
        m.materials.push_back(mat);
    }
    return datagen::write_skinned_mesh(m);
}

inline float first_x(const Plane* p) { return static_cast<const float*>(p->vertices[0])[0]; }

// A test inside its own working folder with the bone-name registry filled.
class ModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        bone_name_res.init_fixed();
        cwd = new ScopedCwd(dir.path());
        blocks = mem.block_count();
    }
    void TearDown() override {
        EXPECT_EQ(mem.block_count(), blocks) << "the test left blocks on the tracked heap";
        delete cwd;
        bone_name_res.deinit();
    }
    void put(const std::string& system_path, const std::string& bytes) { put_file(dir, system_path, bytes); }
    TempDir dir;
    ScopedCwd* cwd = nullptr;
    i32 blocks = 0;
};

// A model object, an actor definition and an animation definition on the
// headless device, inside their own working folder with the bone names
// filled; each is destroyed after the test.
class ModelObjectTest : public scene_test::UncachedTextureTest {
protected:
    void SetUp() override {
        UncachedTextureTest::SetUp();
        if (HasFatalFailure()) return;
        bone_name_res.init_fixed();
        cwd = new ScopedCwd(dir.path());
        model.reset();
        def.reset();
        anim.reset();
    }
    void TearDown() override {
        model.destroy();
        def.destroy();
        anim.release(false);
        delete cwd;
        bone_name_res.deinit();
        UncachedTextureTest::TearDown();
    }
    void put(const std::string& path, const std::string& bytes) { put_file(dir, path, bytes); }
    // ANIM\MAN: one idle animation over three bones, "bip01" with its
    // child "bip01 head" and a "tail"; loaded into `anim`.
    void load_man_animation() {
        datagen::AnimationSource s;
        s.animations = {{"idle", 0, 0, 10}};
        s.tracks = {{datagen::SourceKey{}}, {datagen::SourceKey{}}, {datagen::SourceKey{}}};
        put("ANIM\\MAN.AM2", datagen::write_animation_source(s));
        put("ANIM\\MAN.AM3", datagen::write_bone_data({{0, "bip01", {2}}, {1, "tail", {}}, {2, "bip01 head", {}}}));
        anim.load("ANIM\\", "MAN", false);
    }
    TempDir dir;
    ScopedCwd* cwd = nullptr;
    Model3d model;
    ActorDef def;
    AnimDef anim;
};

}  // namespace model_test
