// The sample person built from two parts (legs and top, each its own model
// on the person's skeleton) drawn through a scene on the GL device, in the
// middle of its walk, on the fixed-function pipeline and through the
// vertex-shader set. Drawn plain, the body is the single-mesh person pixel
// for pixel: the parts are posed once through the shared skeleton. Then the
// top is cel-shaded and the legs, added afterwards, carry a colour
// override: every top pixel is one of the top's box colours times a band of
// the "celshade" ramp, and every leg pixel is the plain picture tinted by
// the override. Pictures: device_gl_body_*.bmp under VANTRELLO_IMAGE_DIR.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/app/sys.h"
#include "engine/device/surface.h"
#include "engine/device/texture_directory.h"
#include "platform/d3d9_headless.h"
#include "engine/model/actor.h"
#include "engine/model/actor_def.h"
#include "engine/model/anim_def.h"
#include "engine/model/bone_tree.h"
#include "engine/model/model3d.h"
#include "engine/scene/material.h"
#include "engine/scene/plane.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_group.h"
#include "engine/scene/scene_light.h"
#include "engine/scene/view.h"
#include "tests/engine/device_gl/back_buffer_image.h"
#include "tests/engine/device_gl/gl_device_fixture.h"
#include "tests/engine/scene/scene_fixture.h"
#include "tests/support/sample_source.h"
#include "tools/datagen/pso_writer.h"
#include "tools/datagen/sample.h"

namespace {

constexpr u32 kBackground = 0x336699u;
constexpr u32 kClock = 1000;
// A quarter into the walk: the legs are far apart.
constexpr u32 kWalkTime = 250;
constexpr int kTolerance = 3;
constexpr int kLegs = 0, kTop = 1;
// The top's box colours and the ramp's bands, as the sample sources give them.
constexpr std::array<std::array<int, 3>, 3> kTopColours = {{{200, 60, 60}, {230, 190, 160}, {90, 60, 30}}};
constexpr std::array<int, 3> kBands = {90, 170, 255};
constexpr ColorBGRA kOverride{64, 128, 255, 255};  // blue, green, red, alpha

int channel(u32 c, int i) { return int((c >> (16 - 8 * i)) & 0xFF); }

bool is_figure(u32 c) { return (c & 0xFFFFFFu) != kBackground; }

// The band of the ramp a pixel shows over one of the top's colours, or -1.
int band_of(u32 pixel) {
    for (const auto& colour : kTopColours)
        for (size_t b = 0; b < kBands.size(); b++) {
            bool close = true;
            for (int i = 0; i < 3; i++)
                close = close && std::abs(channel(pixel, i) - colour[size_t(i)] * kBands[b] / 255) <= kTolerance;
            if (close) return int(b);
        }
    return -1;
}

class BodyPartsGlTest : public GlDeviceTest, public ::testing::WithParamInterface<DWORD> {
protected:
    void prepare_files() override {
        datagen::sample_models(sample_source_dir(), tmp.path());
        if (GetParam() == plat::D3D_CAPS_VERSION_SHADERS) datagen::sample_shaders(shader_source_dir(), tmp.path());
        plat::d3d_select_caps_version(GetParam());
    }
    void SetUp() override {
        GlDeviceTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        texture_directory.add_folder("TEXTURE\\", true, nullptr, false);
        bone_name_res.init_fixed();
        anim.load("ANIM\\", "MAN", false);
        whole.load("MODEL\\", "MAN", 0, "MAN", &anim, 0);
        legs.load("MODEL\\", "MANLEGS", 0, "MAN", &anim, 0);
        top.load("MODEL\\", "MANTOP", 0, "MAN", &anim, 0);
        back.attach(sys3d.back_buffer);
        scene.reset();
        scene.init();
        view.reset();
        view.init();
        // From the person's front left, level with the hips.
        scene_test::aim_view(&view, &scene, {0, 0, 90}, 0.6f, 0, 300);
        view.set_viewport(&back, &companion, 0, 0, kWidth - 1, kHeight - 1);
        view.set_clear(1, 1, 0xFF000000u | kBackground);
        Box3 box = {{-100, -100, 0}, {100, 100, 200}};
        group = scene.add_group();
        group->init(&box);
        SceneLight* ambient = scene.add_light();
        ambient->set_kind(SceneLight::KIND_AMBIENT);
        ambient->color = ColorRGBA{90, 90, 90, 255};
        SceneLight* sun = scene.add_light();
        sun->set_kind(SceneLight::KIND_DIRECTIONAL);
        sun->color = ColorRGBA{200, 200, 200, 255};
        sun->heading = 2.2f;
        sun->pitch = 0.5f;
        sun->update();
        sys.game_time_ms = kClock;
        sys.last_tick_time = kClock;
    }
    void TearDown() override {
        if (on_gl) {
            sys.game_time_ms = 0;
            sys.last_tick_time = 0;
            view.free();
            scene.free();
            back.release();
            whole.destroy();
            legs.destroy();
            top.destroy();
            anim.release(false);
            bone_name_res.deinit();
        }
        GlDeviceTest::TearDown();
    }
    void start_walk(Actor* actor) {
        actor->build();
        actor->play_animation(&anim, "walk", i32(kClock), 1, 0, 0);
    }
    void make_body(Actor* body, bool with_legs, bool with_top) {
        body->init();
        body->multi_part = 1;
        body->part_defs[kLegs] = with_legs ? &legs : nullptr;
        body->part_defs[kTop] = with_top ? &top : nullptr;
        start_walk(body);
    }
    // The picture of `actor` alone in the scene, a quarter into its walk.
    std::vector<u32> picture(Actor* actor, const std::string& name) {
        group->add_actor(actor);
        sys.game_time_ms = kClock + kWalkTime;
        sys.last_tick_time = kClock + kWalkTime;
        view.render(1);
        group->remove_actor(actor);
        const std::string caps = GetParam() == plat::D3D_CAPS_VERSION_SHADERS ? "_shaders" : "";
        return read_back_buffer(kWidth, kHeight, "body_" + name + caps);
    }
    std::vector<u32> part_alone(bool with_legs, bool with_top, const char* name) {
        Actor body;
        make_body(&body, with_legs, with_top);
        std::vector<u32> image = picture(&body, name);
        body.free();
        return image;
    }

    AnimDef anim{};
    ActorDef whole{}, legs{}, top{};
    Surface back;
    int companion = 0;
    Scene scene;
    View view;
    SceneGroup* group = nullptr;
};

TEST_P(BodyPartsGlTest, PosedPartsDrawLikeTheWholeAndTakeTheirOverrides) {
    Actor person;
    person.init();
    person.def = &whole;
    start_walk(&person);
    const std::vector<u32> reference = picture(&person, "single");
    person.free();

    const std::vector<u32> plain = part_alone(true, true, "plain");
    int figure = 0;
    for (size_t i = 0; i < plain.size(); i++) {
        if (is_figure(reference[i])) figure++;
        for (int c = 0; c < 3; c++)
            ASSERT_LE(std::abs(channel(plain[i], c) - channel(reference[i], c)), kTolerance)
                << "the body differs from the single mesh at pixel " << i;
    }
    ASSERT_GT(figure, 2000) << "the person is drawn";
    const std::vector<u32> legs_only = part_alone(true, false, "legs");
    const std::vector<u32> top_only = part_alone(false, true, "top");

    // The top cel-shaded; the legs join afterwards, so they are not; then a
    // colour override over the body tints what the ramp does not shade.
    Actor body;
    make_body(&body, false, true);
    body.set_cel_shading(1);
    ASSERT_NE(body.part_mesh[kTop]->materials[0].textures[1], nullptr) << "the ramp is loaded";
    body.set_part(kLegs, &legs);
    body.set_color_override(1, kOverride);
    const Material& leg_material = body.part_mesh[kLegs]->materials[0];
    const int tint[3] = {kOverride.r * leg_material.color.r / 255, kOverride.g * leg_material.color.g / 255,
                         kOverride.b * leg_material.color.b / 255};
    const std::vector<u32> shaded = picture(&body, "shaded");
    body.free();

    int leg_pixels = 0, leg_tinted = 0, top_pixels = 0, top_banded = 0;
    int band_count[kBands.size()] = {};
    for (size_t i = 0; i < shaded.size(); i++) {
        const bool leg = is_figure(legs_only[i]), upper = is_figure(top_only[i]);
        if (leg && !upper) {
            leg_pixels++;
            bool tinted = true;
            for (int c = 0; c < 3; c++)
                tinted = tinted && std::abs(channel(shaded[i], c) - channel(plain[i], c) * tint[c] / 255) <= kTolerance;
            if (tinted) leg_tinted++;
        } else if (upper && !leg) {
            top_pixels++;
            const int b = band_of(shaded[i]);
            if (b >= 0) {
                top_banded++;
                band_count[b]++;
            }
        }
    }
    ASSERT_GT(leg_pixels, 500);
    ASSERT_GT(top_pixels, 500);
    // Edges of faces may mix two bands or two colours; everything else must fit.
    EXPECT_GT(leg_tinted, leg_pixels * 95 / 100) << "the legs carry the override";
    EXPECT_GT(top_banded, top_pixels * 90 / 100) << "the top shows its colours on the ramp's bands";
    int bands_seen = 0;
    for (int n : band_count)
        if (n > 50) bands_seen++;
    EXPECT_GE(bands_seen, 2) << "faces turned differently to the light fall into different bands";
}

INSTANTIATE_TEST_SUITE_P(Caps, BodyPartsGlTest,
                         ::testing::Values(plat::D3D_CAPS_VERSION, plat::D3D_CAPS_VERSION_SHADERS),
                         [](const ::testing::TestParamInfo<DWORD>& info) {
                             return info.param == plat::D3D_CAPS_VERSION_SHADERS ? std::string("VertexShaders")
                                                                                 : std::string("FixedFunction");
                         });

}  // namespace
