// The screen effects on the GL device with the shader capability set. HDR:
// a white square on black drawn through the whole pipeline with and without
// bloom; the bloom brightens the black around the square, and a corner far
// from it stays black either way. Pictures: device_gl_hdr_bloom.bmp and
// device_gl_hdr_plain.bmp under VANTRELLO_IMAGE_DIR.
#include <gtest/gtest.h>

#include <vector>

#include "engine/app/config.h"
#include "engine/device/hdr_pipeline.h"
#include "engine/fx/hdr_render.h"
#include "engine/fx/object_glow.h"
#include "engine/device/pixel_shader_pool.h"
#include "engine/device/surface.h"
#include "engine/model/actor.h"
#include "engine/model/actor_def.h"
#include "engine/model/model3d.h"
#include "engine/scene/material.h"
#include "engine/scene/plane.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_group.h"
#include "engine/scene/scene_light.h"
#include "engine/scene/view.h"
#include "engine/ui2d/canvas.h"
#include "tests/engine/device_gl/back_buffer_image.h"
#include "tests/engine/device_gl/gl_device_fixture.h"
#include "tests/engine/scene/scene_fixture.h"
#include "tests/support/sample_source.h"
#include "tools/datagen/sample.h"
#include "tools/datagen/pso_writer.h"

namespace {

// The square covers pixels kLeft..kRight by kTop..kBottom.
constexpr int kLeft = 280, kRight = 359, kTop = 200, kBottom = 279;
// Frames before the picture is taken, so that the adapted luminance settles.
constexpr int kSettleFrames = 12;

int brightness(u32 argb) {
    const int r = int((argb >> 16) & 0xFF), g = int((argb >> 8) & 0xFF), b = int(argb & 0xFF);
    return r > g ? (r > b ? r : b) : (g > b ? g : b);
}

class HdrGlTest : public GlDeviceTest {
protected:
    void prepare_files() override {
        datagen::sample_shaders(shader_source_dir(), tmp.path());
        plat::d3d_select_caps_version(plat::D3D_CAPS_VERSION_SHADERS);
    }
    void SetUp() override {
        GlDeviceTest::SetUp();
        if (!on_gl || HasFatalFailure()) return;
        saved_config = game_config;
        screen_surface.attach(sys3d.back_buffer);
        ASSERT_TRUE(scene_view.recreate());
        scene_view.set_clear(1, 1, 0xFF000000u);
        ASSERT_EQ(sys3d.hdr_supported, 1);
        hdr_pipeline.release();
        hdr_pipeline.set_defaults();
        // Vertex colours stop at 1, so the bright pass must start below it,
        // and a full-strength bloom makes its reach plain to see.
        game_config.bright_pass_threshold = 0.25f;
        game_config.exposure = 0.6f;
        game_config.gaussian_scalar = 1.0f;
    }
    void TearDown() override {
        if (on_gl) {
            hdr_pipeline.release();
            scene_view.free();
            screen_surface.release();
            game_config = saved_config;
        }
        GlDeviceTest::TearDown();
    }

    std::vector<u32> picture(bool bloom, const char* name) {
        game_config.bloom = bloom ? 1 : 0;
        for (int i = 0; i < kSettleFrames; ++i) {
            scene_view.put_texture(kLeft, kTop, kRight, kBottom, nullptr, {.colour = 0xFFFFFFFFu}, 3);
            hdr_render_configured(&scene_view);
            scene_view.clear_batch();
        }
        return read_back_buffer(kWidth, kHeight, name);
    }

    GameConfig saved_config;
    Canvas2D scene_view;
};

}  // namespace

TEST_F(HdrGlTest, BloomBrightensAroundABrightSquareAndLeavesADarkCornerDark) {
    if (!on_gl) return;
    const std::vector<u32> plain = picture(false, "hdr_plain");
    // The passes are drawn by the shaders the material commit takes from the
    // pixel-shader pool.
    ASSERT_GT(sys3d.pixel_shader_pool->count, 0) << "the material commit bound no pixel shader";
    const std::vector<u32> bloom = picture(true, "hdr_bloom");
    auto at = [](const std::vector<u32>& px, int x, int y) { return brightness(px[size_t(y) * kWidth + size_t(x)]); };

    const int cx = (kLeft + kRight) / 2, cy = (kTop + kBottom) / 2;
    EXPECT_GT(at(plain, cx, cy), 100) << "the square is tone-mapped bright";
    EXPECT_GE(at(bloom, cx, cy), at(plain, cx, cy));
    // Just outside each edge the plain picture is black and the bloom lights it.
    const int gap = 6;
    const int outside[4][2] = {{kLeft - gap, cy}, {kRight + gap, cy}, {cx, kTop - gap}, {cx, kBottom + gap}};
    for (const auto& p : outside) {
        EXPECT_LE(at(plain, p[0], p[1]), 4) << p[0] << "," << p[1];
        EXPECT_GE(at(bloom, p[0], p[1]), at(plain, p[0], p[1]) + 16) << p[0] << "," << p[1];
    }
    // Far from the square nothing changes.
    EXPECT_LE(at(bloom, 8, 8), 4);
    EXPECT_LE(at(bloom, kWidth - 8, kHeight - 8), 4);
}

// ---- the object glow -----------------------------------------------------------

namespace {

// The sample set's chair as a glowing actor on grey, drawn through a view
// with its object glow off and on: the background next to the chair gets
// brighter, a corner far from it does not. Pictures: device_gl_glow_off.bmp
// and device_gl_glow_on.bmp.
class ObjectGlowGlTest : public GlDeviceTest {
protected:
    static constexpr u32 kBackground = 0xFF404040u;

    void prepare_files() override {
        datagen::sample_models(sample_source_dir(), tmp.path());
        datagen::sample_shaders(shader_source_dir(), tmp.path());
        plat::d3d_select_caps_version(plat::D3D_CAPS_VERSION_SHADERS);
    }
    void SetUp() override {
        GlDeviceTest::SetUp();
        if (!on_gl || HasFatalFailure()) return;
        saved_config = game_config;
        game_config.quality_level = 0;
        texture_directory.add_folder("TEXTURE\\", true, nullptr, false);
        chair.load("MODEL\\", "CHAIR", 0, nullptr, nullptr, 0);
        ASSERT_NE(chair.model, nullptr);
        back.attach(sys3d.back_buffer);
        screen_surface.attach(sys3d.back_buffer);
        scene.reset();
        scene.init();
        view.reset();
        view.init();
        view.set_viewport(&back, &companion, 0, 0, kWidth - 1, kHeight - 1);
        view.set_clear(1, 1, kBackground);
        // The actor's own mesh, which carries the mark, not a level of it.
        view.lod_mode = 1;
        view.lod_level = 0;
        SceneGroup* group = scene.add_group();
        Box3 box = {{-500, -500, -500}, {500, 500, 500}};
        group->init(&box);
        actor.init();
        actor.def = &chair;
        actor.build();
        ASSERT_NE(actor.mesh, nullptr);
        // The mark: the mesh glows, and its materials are drawn again in
        // the glow pass.
        actor.mesh->flags_b |= Plane::FLAG_B_GLOW;
        for (i32 i = 0; i < actor.mesh->material_count; ++i)
            actor.mesh->materials[i].material_flags |= Material::MATERIAL_TRANSLUCENT;
        // Drawn on its own rather than merged with its definition's batch.
        actor.set_color_override(1, ColorBGRA{255, 255, 255, 255});
        group->add_actor(&actor);
        SceneLight* ambient = scene.add_light();
        ambient->set_kind(SceneLight::KIND_AMBIENT);
        ambient->color = ColorRGBA{255, 255, 255, 255};
        ambient->intensity = 1.0f;
        const Model3d* m = chair.model;
        scene_test::aim_view(&view, &scene, m->center, 0.6f, 0.4f, m->radius * 4.0f);
        object_glow_state = ObjectGlowState{};
    }
    void TearDown() override {
        if (on_gl) {
            actor.free();
            view.free();
            scene.free();
            chair.destroy();
            screen_surface.release();
            back.release();
            game_config = saved_config;
        }
        GlDeviceTest::TearDown();
    }

    std::vector<u32> picture(const char* name) {
        for (int i = 0; i < 2; ++i) view.draw(1);
        return read_back_buffer(kWidth, kHeight, name);
    }

    GameConfig saved_config;
    ActorDef chair{};
    Actor actor{};
    Surface back;
    int companion = 0;
    Scene scene;
    View view;
};

}  // namespace

TEST_F(ObjectGlowGlTest, TheGlowOutlinesAMarkedObject) {
    if (!on_gl) return;
    const std::vector<u32> off = picture("glow_off");
    ASSERT_TRUE(view.set_object_glow(true));
    const std::vector<u32> on = picture("glow_on");
    ASSERT_GT(sys3d.pixel_shader_pool->count, 0) << "the material commit bound no pixel shader";

    auto object = [&off](int x, int y) {
        return x >= 0 && y >= 0 && x < kWidth && y < kHeight && (off[size_t(y) * kWidth + x] & 0xFFFFFF) != 0x404040;
    };
    // The ring: background pixels within three pixels of the object.
    int ring = 0, brighter = 0, far_changed = 0, far = 0;
    long total_gain = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            if (object(x, y)) continue;
            bool near = false;
            for (int dy = -3; dy <= 3 && !near; ++dy)
                for (int dx = -3; dx <= 3 && !near; ++dx) near = object(x + dx, y + dy);
            const size_t i = size_t(y) * kWidth + x;
            const int gain = brightness(on[i]) - brightness(off[i]);
            if (near) {
                ++ring;
                total_gain += gain;
                if (gain > 0) ++brighter;
            } else if (x < 20 && y < 20) {
                ++far;
                if (gain != 0) ++far_changed;
            }
        }
    ASSERT_GT(ring, 50) << "the chair is in the picture";
    EXPECT_GT(brighter * 10, ring * 9) << "the ring around the chair lights up";
    EXPECT_GE(double(total_gain) / ring, 4.0) << "by a visible amount";
    EXPECT_EQ(far_changed, 0) << "a corner far from the chair is left alone (of " << far << ")";
}
