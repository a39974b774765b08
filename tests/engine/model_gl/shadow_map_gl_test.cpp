// Shadow maps through the real scene and view on the GL device with the
// shader capability set: a box standing on the ground under a slanted sun,
// drawn at a shadow quality. The sun's map holds the box, the ground takes
// it through the receivers' vertex and pixel shaders, and the ground is dark
// where the sun's direction says the box hides it and lit around that.
// With VANTRELLO_IMAGE_DIR set the picture is written there.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/device/texture.h"
#include "engine/device/texture_manager.h"
#include "tests/engine/device_gl/back_buffer_image.h"
#include "tests/engine/model_gl/scene_gl_fixture.h"
#include "tests/support/sample_source.h"
#include "tools/datagen/pso_writer.h"

namespace {

using scene_gl::Rgb;

constexpr i32 kShadowQuality = 2;
constexpr i32 kDetailThreshold = 30;
constexpr i8 kLevel = 10;
constexpr i32 kMapSize = 1024;
// A pixel in the shadow keeps at most this share of its lit brightness
// (the receivers halve it).
constexpr float kDarkShare = 0.7f;

class ShadowMapGlTest : public scene_gl::SceneGlTest {
protected:
    void prepare_files() override {
        datagen::sample_shaders(shader_source_dir(), tmp.path());
        plat::d3d_select_caps_version(plat::D3D_CAPS_VERSION_SHADERS);
    }

    // The receivers' programs read the base texture: every mesh gets white.
    void give_white_texture(Plane* mesh) {
        Texture2DImage* white = texture_manager.create_texture_2d();
        ASSERT_EQ(white->create(1, 1, 1, kArgbPixelKind, D3DPOOL_MANAGED), 1);
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(white->texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
        *static_cast<u32*>(locked.pBits) = 0xFFFFFFFFu;
        white->texture->UnlockRect(0);
        mesh->materials[0].set_texture(0, white);
        texture_manager.release(white);
    }

    static constexpr i32 kArgbPixelKind = 11;
};

TEST_F(ShadowMapGlTest, TheBoxsShadowFallsOnTheGroundWhereTheSunSays) {
    if (IsSkipped()) return;
    ASSERT_NE(sys3d.vertex_shader_set, nullptr);
    ASSERT_NE(sys3d.pixel_shader_pool, nullptr);

    const float half = 20, height = 40, ground_half = 400;
    Plane* ground = quads({square(ground_half, 0)}, ColorBGRA{80, 80, 80, 255});
    ground->materials[0].set_diffuse(ColorBGRA{150, 150, 150, 255});
    ground->receiver_level = kLevel;
    give_white_texture(ground);
    group_of(ground, {{-ground_half, -ground_half, -1}, {ground_half, ground_half, 1}});
    Plane* box = quads(box_faces(half, 0, height), ColorBGRA{0, 0, 200, 255});
    box->caster_level = kLevel;
    give_white_texture(box);
    group_of(box, {{-half, -half, 0}, {half, half, height}});
    scene.build_index();

    SceneLight* sun = scene.add_light();
    sun->set_kind(SceneLight::KIND_DIRECTIONAL);
    sun->color = ColorRGBA{255, 255, 255, 255};
    sun->intensity = 0.6f;
    sun->heading = 0.7f;
    sun->pitch = 0.7f;
    sun->detail_level = kLevel;
    sun->update();
    const D3DVECTOR d = sun->d3d_light.Direction;
    ASSERT_LT(d.z, -0.3f) << "the sun should shine down";

    game_config.quality_level = kShadowQuality;
    game_config.object_detail_threshold = kDetailThreshold;
    game_config.shadow_detail_threshold = kDetailThreshold;
    view.shadow_map_size = kMapSize;
    // Along the sun's way across the ground: the box's far top edge falls
    // `reach` beyond the box's far side; the ground between them is in the
    // shadow, the ground before the box and past that edge is lit.
    const float run = std::sqrt(d.x * d.x + d.y * d.y);
    ASSERT_GT(run, 0.1f);
    const float ux = d.x / run, uy = d.y / run;
    const float reach = height * run / -d.z;
    ASSERT_GT(reach, half) << "the shadow should reach well past the box";
    auto ground_at = [&](float along) { return D3DVECTOR{ux * along, uy * along, 0}; };

    // Looking down from high above the middle of the shadow: the box leans
    // away from it in the picture and hides none of the ground read below.
    scene_test::aim_view(&view, &scene, ground_at(half + reach / 2), 0.4f, 1.3f, 600);
    view.set_viewport(&back, &companion, 0, 0, kWidth - 1, kHeight - 1);
    view.draw(0);
    ASSERT_EQ(game_config.quality_level, kShadowQuality) << "the device should draw shadow maps";
    ASSERT_NE(sun->shadow_map, nullptr);
    const std::vector<u32> image = read_back_buffer(kWidth, kHeight, "shadow_map_box");

    const Rgb in_shadow = at(image, ground_at(half + reach / 2));
    const Rgb before_box = at(image, ground_at(-half - 30));
    const Rgb past_shadow = at(image, ground_at(half + reach + 30));
    const Rgb aside = at(image, D3DVECTOR{-uy * (half + 40), ux * (half + 40), 0});
    for (const Rgb& lit : {before_box, past_shadow, aside}) {
        EXPECT_GT(lit.sum(), 3 * 120) << "the ground outside the shadow is lit";
        EXPECT_LT(float(in_shadow.sum()), kDarkShare * float(lit.sum())) << "the shadow is darker than lit ground";
    }
    // The ground is grey in and out of the shadow: what darkens it is the
    // shadow, not the box drawn over it.
    EXPECT_NEAR(in_shadow.r, in_shadow.b, 12);
    EXPECT_GT(in_shadow.sum(), 3 * 20) << "the shadow darkens, it does not blacken";
}

}  // namespace
