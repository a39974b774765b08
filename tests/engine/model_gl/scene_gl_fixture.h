#pragma once
// A scene and a view drawing into the GL device's back buffer, with an
// ambient white light, and the quad-scene helpers bound to them: kind-1
// quads of one material owned by a group of the scene, read back where a
// point of the world lands on the screen.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "engine/app/config.h"
#include "engine/device/surface.h"
#include "engine/scene/plane.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_group.h"
#include "engine/scene/scene_light.h"
#include "engine/scene/view.h"
#include "tests/engine/device_gl/gl_device_fixture.h"
#include "tests/engine/scene/quad_scene.h"
#include "tests/engine/scene/scene_fixture.h"

namespace scene_gl {

using scene_test::Quad;
using scene_test::Rgb;
using scene_test::rgb;

class SceneGlTest : public GlDeviceTest {
protected:
    void SetUp() override {
        GlDeviceTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        saved_config = game_config;
        back.attach(sys3d.back_buffer);
        scene.reset();
        scene.init();
        view.reset();
        view.init();
        view.set_viewport(&back, &companion, 0, 0, kWidth - 1, kHeight - 1);
        view.set_clear(1, 1, 0xFF203040u);
        scene_test::aim_view(&view, &scene, {0, 0, 0}, 0.4f, 0.5f, 400);
        SceneLight* ambient = scene.add_light();
        ambient->set_kind(SceneLight::KIND_AMBIENT);
        ambient->color = ColorRGBA{255, 255, 255, 255};
        ambient->intensity = 1.0f;
    }
    void TearDown() override {
        if (on_gl) {
            view.free();
            scene.free();
            back.release();
            game_config = saved_config;
        }
        GlDeviceTest::TearDown();
    }

    // The shared quad helpers, bound to this test's scene, view and size.
    static Plane* quads(const std::vector<Quad>& faces, ColorBGRA colour) {
        return scene_test::quad_mesh(faces, colour);
    }
    static Quad square(float half, float z) { return scene_test::square(half, z); }
    static std::vector<Quad> box_faces(float h, float lo, float hi) { return scene_test::box_faces(h, lo, hi); }
    SceneGroup* group_of(Plane* mesh, Box3 box) { return scene_test::group_of(&scene, mesh, box); }
    Rgb at(const std::vector<u32>& image, D3DVECTOR p) { return scene_test::pixel_at(&view, image, kWidth, p); }

    GameConfig saved_config;
    Surface back;
    int companion = 0;
    Scene scene;
    View view;
};

}  // namespace scene_gl
