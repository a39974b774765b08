/*
 * Checks who owns the device buffers and textures that meshes share. The fixture hands out meshes
 * from a small fixed array over a real texture manager, and the tests compare reference counts
 * before and after a mesh is copied, restored or given an environment map. Caching is off, so an
 * empty table of named textures proves that the last reference was given back. Meshes are freed
 * before the manager they borrow from.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/app/config.h"
#include "engine/base/async_file.h"
#include "engine/device/sys3d.h"
#include "engine/device/texture_directory.h"
#include "engine/device/texture_manager.h"
#include "engine/scene/plane.h"
#include "tests/engine/device/device_listeners.h"
#include "tests/engine/device/texture_fixture.h"
#include "tools/datagen/texture_writer.h"

namespace {

// The reference count of a device object, left as it was.
template <class T>
ULONG refs(T* object) {
    // AddRef must be paired with Release, whose result is the count after the drop and so equals
    // the count before the call. The object must not be null.
    object->AddRef();
    return object->Release();
}

// Meshes over the headless device and the texture manager without a cache,
// so that a texture whose last reference goes is destroyed at once.
class PlaneDeviceTest : public texture_test::DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        if (HasFatalFailure()) return;
        // A cube file with six faces, each a single 4x4 image. Tests ask for it in lower case.
        tmp.write("TEXTURE/SKY#3D#.DDS", datagen::dds_cube_file(datagen::DdsFormat::A8R8G8B8,
                                                                std::vector<std::vector<datagen::Image>>(
                                                                    6, {datagen::solid_image(4, 4, 0xFF8090A0u)})));
        game_config.texture_quality = 1;
        texture_directory.init();
        texture_manager.init();
        texture_manager.caching = 0;
    }
    void TearDown() override {
        // Freeing covers all the array, copies and unused entries included, and has to come before
        // the manager shuts down because materials may still hold textures.
        for (Plane& p : meshes) p.free();
        texture_manager.caching = 1;
        texture_manager.deinit();
        texture_directory.deinit();
        async_file_loader.stop();
        DeviceTest::TearDown();
    }
    Plane* make(i32 vertex_n, i32 triangle_n, i32 material_n) {
        // The array has four entries, so a test can take at most four meshes, counting those it
        // takes directly through used.
        Plane* p = &meshes[used++];
        p->init(1, 0);
        p->alloc(vertex_n, triangle_n, material_n, 1);
        // The modulo keeps the indices inside the mesh: three vertices give 0, 1, 2 and a single
        // one gives 0, 0, 0. vertex_n must not be zero.
        for (i32 t = 0; t < triangle_n; t++) p->set_triangle(t, 0, 0, u16(1 % vertex_n), u16(2 % vertex_n));
        p->invalidate(Plane::CHANGE_ALL);
        return p;
    }
    static bool registered(const Plane* p) { return device_listener_registered(&p->listener); }

    Plane meshes[4];
    i32 used = 0;
};

}  // namespace

TEST_F(PlaneDeviceTest, SharedCopyHoldsReferencesOnItsSourcesBuffers) {
    Plane* m = make(3, 1, 1);
    ASSERT_EQ(m->upload(), 1);
    ASSERT_NE(m->vertex_buffer, nullptr);
    // Counts are taken before the copy, so the test relies only on the difference and not on how
    // many references the device itself holds.
    const ULONG vertex_refs = refs(m->vertex_buffer);
    const ULONG index_refs = refs(m->index_buffer);

    Plane* c = &meshes[used++];
    c->copy_from(m, 1);
    EXPECT_EQ(c->vertex_buffer, m->vertex_buffer);
    EXPECT_EQ(c->index_buffer, m->index_buffer);
    EXPECT_EQ(refs(m->vertex_buffer), vertex_refs + 1);
    EXPECT_EQ(refs(m->index_buffer), index_refs + 1);
    EXPECT_TRUE(registered(c));

    // Restoring gives the references back; the next upload makes its own.
    EXPECT_EQ(c->restore_arrays(), 1);
    EXPECT_EQ(c->vertex_buffer, nullptr);
    EXPECT_EQ(c->index_buffer, nullptr);
    EXPECT_EQ(refs(m->vertex_buffer), vertex_refs);
    EXPECT_EQ(refs(m->index_buffer), index_refs);
    EXPECT_EQ(c->upload(), 1);
    EXPECT_NE(c->vertex_buffer, m->vertex_buffer);

    // A mesh that is not shared keeps its buffers.
    IDirect3DVertexBuffer9* own = m->vertex_buffer;
    EXPECT_EQ(m->restore_arrays(), 0);
    EXPECT_EQ(m->vertex_buffer, own);
}

TEST_F(PlaneDeviceTest, EnvironmentMapGoesIntoTheMappedStages) {
    Plane* p = make(3, 1, 4);
    // Modes 14 and 18 take the map in stage 1, modes 49 and 50 in stage 2, and mode 1 takes none.
    p->materials[0].stage_mode = 14;
    p->materials[1].stage_mode = 50;
    p->materials[2].stage_mode = 1;
    p->materials[3].stage_mode = 18;
    Plane* level = p->set_lod(1, nullptr);
    level->reserve_materials(1);
    level->materials[0].stage_mode = 49;
    // Set by hand so that the level of detail counts as present and its materials are visited too.
    p->lod_count = 1;

    p->set_environment_map("sky#3d#");
    TextureBase* cube = p->materials[0].textures[1];
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube->kind_code, 2u);
    EXPECT_EQ(p->materials[1].textures[2], cube);
    EXPECT_EQ(p->materials[3].textures[1], cube);
    for (TextureBase* t : p->materials[2].textures) EXPECT_EQ(t, nullptr);
    EXPECT_EQ(level->materials[0].textures[2], cube);
    // Three materials of the mesh plus one of the level make four.
    EXPECT_EQ(cube->ref_count, 4) << "one reference per stage holding it, none for the loader";

    // A name that is not found empties the stages, and the cube goes.
    p->set_environment_map("nowhere");
    EXPECT_EQ(p->materials[0].textures[1], nullptr);
    EXPECT_EQ(p->materials[1].textures[2], nullptr);
    EXPECT_EQ(level->materials[0].textures[2], nullptr);
    // This also covers material 3, which is not checked above: a reference left there would keep
    // the cube in the table.
    EXPECT_EQ(texture_manager.named.count, 0);
}

TEST_F(PlaneDeviceTest, EnvironmentMapWithoutMappedMaterialsLoadsNothing) {
    // The materials keep the stage mode that alloc gives them, so no stage is there to take the
    // map.
    Plane* p = make(3, 1, 2);
    p->set_environment_map("sky#3d#");
    EXPECT_EQ(texture_manager.named.count, 0);
}
