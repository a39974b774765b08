// Water on the GL device, through the view's real reflection pass: a water
// surface under a floating red box shows the box's colour where the box's
// mirror image lies and the dark of an empty reflection around it; with the
// water options plain, the same surface shows its own water texture. With
// VANTRELLO_IMAGE_DIR set both pictures are written there.
#include <gtest/gtest.h>

#include <vector>

#include "engine/app/config.h"
#include "engine/device/surface.h"
#include "engine/device/texture.h"
#include "engine/device/texture_directory.h"
#include "engine/texfx/tex_effect.h"
#include "engine/fx/water.h"
#include "engine/scene/plane.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_group.h"
#include "engine/scene/scene_light.h"
#include "engine/scene/view.h"
#include "tests/engine/device_gl/back_buffer_image.h"
#include "tests/engine/device_gl/gl_device_fixture.h"
#include "tests/engine/model_gl/scene_gl_fixture.h"
#include "tests/engine/scene/quad_scene.h"
#include "tests/engine/scene/scene_fixture.h"
#include "tests/support/effect_scripts.h"
#include "tools/datagen/bytes.h"
#include "tools/datagen/res_writer.h"
#include "tools/datagen/texture_writer.h"

namespace {

constexpr u32 kPool = 0xFF3060A0u;
constexpr u32 kGreyBackground = 0xFF808080u;
constexpr float kHalf = 300;  // the water's half size

using scene_test::Rgb;
using scene_test::rgb;

class WaterGlTest : public scene_gl::SceneGlTest {
protected:
    void prepare_files() override {
        datagen::write_file(tmp.file("TEXTURE/waterpool.TGA"),
                            datagen::tga_file(datagen::solid_image(8, 8, kPool), 24, false));
        datagen::write_file(tmp.file("RESOURCE/texteff.res"),
                            datagen::res_lx_image({{"A", effect_script_text("WaterNormal", {{"waterpool"}})},
                                                   {"B", effect_script_text("WaterBumpR", {{"mirror", true}})}}));
    }
    void SetUp() override {
        SceneGlTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        texture_directory.add_folder("TEXTURE\\", true, nullptr, false);
        tex_effect_res.init();
        view.set_clear(1, 1, kGreyBackground);
        scene_test::aim_view(&view, &scene, {0, 0, 0}, 0.4f, 0.6f, 700);
    }
    void TearDown() override {
        if (on_gl) {
            water_list.clear();
            tex_effect_res.deinit();
        }
        SceneGlTest::TearDown();
    }

    // A red box floating 20 to 60 above the water.
    void add_box() {
        Plane* box = scene_test::quad_mesh(scene_test::box_faces(20, 20, 60), ColorBGRA{0, 0, 230, 255});
        box->detail_levels[0] = 1;
        scene_test::group_of(&scene, box, {{-20, -20, 20}, {20, 20, 60}});
    }
    WaterSurface* add_water() {
        const Box3 box{{-kHalf, -kHalf, 0}, {kHalf, kHalf, 0}};
        SceneGroup* group = scene_test::group_of(&scene, nullptr, {{-kHalf, -kHalf, -1}, {kHalf, kHalf, 1}});
        return water_list.get(water_list.add({box, group, 0, 0, "", "Pond", 1024, 1024}));
    }
    std::vector<u32> render(const char* name) {
        scene.build_index();
        view.render(0);
        return read_back_buffer(kWidth, kHeight, name);
    }
};

TEST_F(WaterGlTest, ReflectingWaterShowsTheMirroredBoxAndPlainWaterItsTexture) {
    if (IsSkipped()) return;
    game_config.reflection_level = 2;
    game_config.water_effects = 0;
    add_box();
    WaterSurface* water = add_water();
    ASSERT_NE(water->reflection, nullptr);
    sys3d.create_depth_surface(ReflectionTarget::kSize, ReflectionTarget::kSize);
    view.set_reflections(1);
    const std::vector<u32> reflecting = render("water_reflecting");

    const Rgb box = at(reflecting, {0, 0, 40});
    EXPECT_GT(box.r, 150);
    EXPECT_LT(box.g, 40);
    // Where the box's middle is mirrored, the water shows its red.
    const Rgb mirrored = at(reflecting, {0, 0, -40});
    EXPECT_GT(mirrored.r, 120) << "the water shows the mirrored box";
    EXPECT_LT(mirrored.g, 40);
    EXPECT_LT(mirrored.b, 40);
    // The rest of the water shows the empty reflection, dark, over which
    // nothing of the background comes through.
    const Rgb empty = at(reflecting, {kHalf - 40, -(kHalf - 40), 0});
    EXPECT_LT(empty.r, 40);
    EXPECT_LT(empty.g, 40);
    EXPECT_LT(empty.b, 40);
    // Beside the water, the view's background.
    const Rgb beside = at(reflecting, {kHalf + 80, 0, 0});
    EXPECT_NEAR(beside.g, 0x80, 6);

    // Plain water: the pool texture under the white ambient light, no mirror.
    game_config.reflection_level = 0;
    water->rebuild();
    EXPECT_EQ(water->reflection, nullptr);
    const std::vector<u32> plain = render("water_plain");
    sys3d.release_depth_surface();
    const Rgb pool = rgb(kPool);
    for (const D3DVECTOR& p : {D3DVECTOR{0, 0, -40}, D3DVECTOR{kHalf - 40, -(kHalf - 40), 0}}) {
        const Rgb c = at(plain, p);
        EXPECT_NEAR(c.r, pool.r * 240 / 255, 12) << p.x << ", " << p.y;
        EXPECT_NEAR(c.g, pool.g * 240 / 255, 12) << p.x << ", " << p.y;
        EXPECT_NEAR(c.b, pool.b * 240 / 255, 12) << p.x << ", " << p.y;
    }
}

}  // namespace
