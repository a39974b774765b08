#pragma once
// Fixtures that several scene tests build their cases on.
#include <gtest/gtest.h>

#include "engine/base/async_file.h"
#include "engine/base/mem.h"
#include "engine/device/texture.h"
#include "engine/device/texture_directory.h"
#include "engine/device/texture_manager.h"
#include "engine/scene/scene.h"
#include "engine/scene/view.h"
#include "tests/engine/device/texture_fixture.h"

namespace scene_test {

// A vertex of kind 1: position, normal, colour, one texture coordinate.
struct Vertex1 {
    float x, y, z;
    float nx, ny, nz;
    u32 colour;
    float u, v;
};
static_assert(sizeof(Vertex1) == 36);

// The texture manager over the headless device, without a cache, so that a
// texture whose last reference goes is destroyed at once.
class UncachedTextureTest : public texture_test::DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        if (HasFatalFailure()) return;
        texture_directory.init();
        texture_manager.init();
        texture_manager.caching = 0;
    }
    void TearDown() override {
        texture_manager.caching = 1;
        texture_manager.deinit();
        texture_directory.deinit();
        async_file_loader.stop();
        DeviceTest::TearDown();
    }
    // A named texture held by the manager, with one reference (the test's).
    TextureBase* texture(const char* name) {
        TextureBase* t = texture_manager.create_texture_2d();
        t->set_name(name);
        return t;
    }
};

// A fresh scene for each test, which must give back every block it took
// from the tracked heap.
class SceneFixture : public ::testing::Test {
protected:
    void SetUp() override {
        blocks = mem.block_count();
        scene.reset();
        scene.init();
    }
    void TearDown() override {
        scene.free();
        EXPECT_EQ(mem.block_count(), blocks) << "the scene left blocks on the tracked heap";
    }

    Scene scene;
    i32 blocks = 0;
};

// Where a view's camera stands and looks: the rows of its camera matrix.
struct CameraBasis {
    D3DVECTOR right;
    D3DVECTOR axis;
    D3DVECTOR eye;

    // The point `forward` along the viewing axis and `side` to the right.
    D3DVECTOR ahead(float forward, float side = 0) const {
        return {eye.x + axis.x * forward + right.x * side, eye.y + axis.y * forward + right.y * side,
                eye.z + axis.z * forward + right.z * side};
    }
};

// Gives an initialised view a 640 x 480 viewport on `scene` and a camera
// orbiting `target`, with its matrices up to date.
inline CameraBasis aim_view(View* view, Scene* scene, D3DVECTOR target, float heading, float pitch, float distance) {
    view->set_viewport(nullptr, nullptr, 0, 0, 639, 479);
    CameraParams cam;
    cam.init();
    cam.target = target;
    cam.heading = heading;
    cam.pitch = pitch;
    cam.distance = distance;
    view->set_camera(&cam);
    view->set_scene(scene);
    view->update_matrices();
    const D3DMATRIX* m = view->get_camera_matrix();
    return CameraBasis{{m->_11, m->_12, m->_13}, {m->_31, m->_32, m->_33}, {m->_41, m->_42, m->_43}};
}

}  // namespace scene_test
