// The game's first screen for real on the GL backend: the whole sample data
// set loaded, the title game built, the city view entered on the title city
// and frames drawn as the main loop draws them. The title city shows around
// the menu where a start without a city left the frame black, lit by the
// title map's own lights under its sky, its ground drawn in its materials
// (grass, paving), its houses in their facades, and the menu's black strip
// still lies over it. With the screen glow on, a halo lies around its bright
// parts and the rest stays as it was. Skipped where no EGL device offers
// OpenGL 4.5 core.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/app/sys.h"
#include "engine/base/game_set.h"
#include "engine/base/misc.h"
#include "engine/device/surface.h"
#include "engine/device/texture_manager.h"
#include "engine/fx/light_sys.h"
#include "engine/fx/screen_glow.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_light.h"
#include "engine/ui2d/canvas.h"
#include "game/city/city.h"
#include "game/city/ground_mesh.h"
#include "game/cityview/city_view.h"
#include "game/flow/game.h"
#include "game/flow/game_hooks.h"
#include "interface/frontend/loading_progress.h"
#include "interface/frontend/main_menu.h"
#include "tests/engine/device_gl/back_buffer_image.h"
#include "tests/interface/frontend_gl/ground_probes.h"
#include "tests/support/sample_source.h"
#include "tests/support/title_game_gl_fixture.h"
#include "tools/datagen/pso_writer.h"

// Named: the test sources of this folder are compiled together.
namespace title_city_gl {

constexpr int W = 1024, H = 768;
constexpr int kFrames = 3;

bool black(u32 c) { return (c & 0xFFFFFFu) == 0; }

// What the panels cover of the title city.
const std::vector<ground_probes::Rect> kCovered = {
    {380, 320, 630, 700},   // the menu's column
    {295, 15, 730, 135},    // the logo
    {0, H - 40, W - 1, H},  // the strip
};

int luma(u32 c) { return (ground_probes::red(c) * 3 + ground_probes::green(c) * 6 + ground_probes::blue(c)) / 10; }

// Mean red, green and blue of the probes that land on one kind of ground.
struct Mean {
    double rgb[3] = {};
    int count = 0;
};

Mean mean_over(const std::vector<u32>& px, ground_probes::Ground kind) {
    Mean m;
    ground_probes::each_probe(W, H, kCovered, [&](int x, int y, ground_probes::Ground g) {
        if (g != kind) return;
        const u32 c = px[size_t(y) * W + x];
        m.rgb[0] += ground_probes::red(c);
        m.rgb[1] += ground_probes::green(c);
        m.rgb[2] += ground_probes::blue(c);
        ++m.count;
    });
    for (double& v : m.rgb) v /= m.count > 0 ? m.count : 1;
    return m;
}

class TitleCityGlTest : public TitleGameGlTest {
protected:
    TitleCityGlTest() {
        width = W;
        height = H;
    }

    // The title game built, the city view on the title city, its camera
    // placed by one title step and the frames drawn that load its textures.
    void enter_title_city() {
        misc.set_random_seed(2024);
        game.init();
        game.load_resources();
        game.new_game();
        load_progress.end();
        game_hooks.enter_mode(GAME_MODE_CITY);
        ASSERT_NE(city_view.current_city(), nullptr);
        ASSERT_NE(city_view.current_scene(), nullptr);

        // One title step places the camera over the city; the logo rests.
        const u32 saved_elapsed = sys.elapsed_ms;
        sys.elapsed_ms = 0;
        main_menu.process();
        sys.elapsed_ms = saved_elapsed;
        main_menu.logo_phase = 0;
        main_menu.logo_offset = main_menu.logo_drop;

        // The first frames ask for the city's textures; they load in between.
        for (int frame = 0; frame < kFrames; ++frame) {
            game_hooks.draw_view(GAME_MODE_CITY);
            texture_manager.update_loads(true);
        }
    }
};

TEST_F(TitleCityGlTest, TheTitleMenuShowsOverTheTitleCity) {
    ASSERT_NO_FATAL_FAILURE(enter_title_city());
    // Entering the city view loaded the title map's lights (an ambient light
    // and the sun of its day table's set for nine in the morning) and its sky.
    Scene* scene = city_view.current_scene();
    ASSERT_EQ(scene->light_count(), 2);
    EXPECT_EQ(light_sys.scene_light(0), scene->get_light(0));
    EXPECT_EQ(scene->get_light(1)->kind, u32(SceneLight::KIND_DIRECTIONAL));
    EXPECT_EQ(light_sys.current_slot(), 2) << "the day table's entry for 7:00 to 18:00";
    EXPECT_NE(scene->sky_mesh, nullptr);
    EXPECT_EQ(scene->billboard_count, 2) << "the sun and the moon";

    game_hooks.draw_view(GAME_MODE_CITY);
    std::vector<u32> px = read_back_buffer(W, H, "title_city");
    auto at = [&px](int x, int y) { return px[size_t(y) * W + x]; };

    // Left and right of the menu, above the strip: the city, not black.
    i32 lit = 0, probed = 0;
    for (int y = 150; y < H - 60; y += 16)
        for (int x : {40, 120, 200, 820, 900, 980}) {
            ++probed;
            if (!black(at(x, y))) ++lit;
        }
    EXPECT_GT(lit, probed * 3 / 4) << lit << " of " << probed << " probes show the city";
    // The strip at the bottom stays black over it.
    EXPECT_TRUE(black(at(3, H - 30))) << std::hex << at(3, H - 30);
    EXPECT_TRUE(black(at(W - 3, H - 2))) << std::hex << at(W - 3, H - 2);

    // Around the menu the ground shows its materials: the park's grass
    // green, the paved street grey, and past the map's edge the sky.
    const ground_probes::Counts n = ground_probes::probe(px, W, H, kCovered);
    ground_probes::expect_ground_and_sky(n);

    // The houses wear their facades: a building mesh without its atlas
    // draws as a blank white block, a tenth of this picture.
    int blank = 0;
    for (u32 c : px)
        blank += ground_probes::red(c) >= 250 && ground_probes::green(c) >= 250 && ground_probes::blue(c) >= 250;
    EXPECT_LT(blank, W * H / 200) << blank << " blank white pixels";
}

// The same game on the capability set with pixel shaders 2.0, the sample
// set's shader programs written beside its data.
class TitleCityShaderGlTest : public TitleCityGlTest {
protected:
    void prepare_files() override {
        TitleCityGlTest::prepare_files();
        datagen::sample_shaders(shader_source_dir(), tmp.path());
        plat::d3d_select_caps_version(plat::D3D_CAPS_VERSION_SHADERS);
    }
};

// The title city drawn once with the screen glow off and then with it on
// (the first frame makes it); pictures "title_city_glow_<name>_off|on".
struct GlowPictures {
    std::vector<u32> off, on;
};

GlowPictures draw_with_and_without_glow(const std::string& name) {
    GlowPictures p;
    const u8 saved_glow = game_config.screen_glow;
    game_config.screen_glow = 0;
    game_hooks.draw_view(GAME_MODE_CITY);
    p.off = read_back_buffer(W, H, "title_city_glow_" + name + "_off");
    game_config.screen_glow = 1;
    for (int frame = 0; frame < 2; ++frame) game_hooks.draw_view(GAME_MODE_CITY);
    p.on = read_back_buffer(W, H, "title_city_glow_" + name + "_on");
    game_config.screen_glow = saved_glow;
    return p;
}

// What the glow's clip pass keeps: a channel well above the middle.
bool bright(u32 c) { return std::max({ground_probes::red(c), ground_probes::green(c), ground_probes::blue(c)}) >= 170; }

// The screen glow lays a soft halo around the bright parts of the title city
// (its sky, its light facades) over the frame it was taken from: the grass
// stays green and about as bright, the street grey, and the pixels that get
// lighter lie next to bright ones. A glow that stood in for the frame turned
// the whole city into a dark or white, blurred copy of itself.
TEST_F(TitleCityShaderGlTest, TheScreenGlowLaysAHaloOverTheUnchangedCity) {
    ASSERT_NO_FATAL_FAILURE(enter_title_city());
    const GlowPictures p = draw_with_and_without_glow("shaders");
    ASSERT_NE(city_view.screen_effect, nullptr);
    EXPECT_EQ(city_view.screen_effect->created, 1);

    ground_probes::expect_ground_and_sky(ground_probes::probe(p.on, W, H, kCovered));
    for (ground_probes::Ground kind : {ground_probes::Ground::Grass, ground_probes::Ground::Street}) {
        const char* name = kind == ground_probes::Ground::Grass ? "grass" : "street";
        const Mean was = mean_over(p.off, kind), now = mean_over(p.on, kind);
        ASSERT_GT(was.count, 10) << name;
        for (int ch = 0; ch < 3; ++ch) {
            // A halo may lighten a little; it does not darken the ground.
            EXPECT_GE(now.rgb[ch], was.rgb[ch] - 6) << name << " channel " << ch;
            EXPECT_LE(now.rgb[ch], was.rgb[ch] + 24) << name << " channel " << ch;
        }
    }

    // Pixel by pixel outside the panels: almost nothing gets darker, a
    // halo lights some, and those lie around the frame's bright parts.
    int darker = 0, lighter = 0, lighter_near_bright = 0, seen = 0;
    auto bright_near = [&p](int x, int y) {
        for (int dy = -12; dy <= 12; dy += 3)
            for (int dx = -12; dx <= 12; dx += 3) {
                const int sx = std::clamp(x + dx, 0, W - 1), sy = std::clamp(y + dy, 0, H - 1);
                if (bright(p.off[size_t(sy) * W + sx])) return true;
            }
        return false;
    };
    for (int y = 0; y < H; y += 2)
        for (int x = 0; x < W; x += 2) {
            if (std::any_of(kCovered.begin(), kCovered.end(), [&](const auto& r) { return r.holds(x, y); })) continue;
            ++seen;
            const int d = luma(p.on[size_t(y) * W + x]) - luma(p.off[size_t(y) * W + x]);
            darker += d < -12;
            if (d > 6) {
                ++lighter;
                lighter_near_bright += bright_near(x, y);
            }
        }
    EXPECT_LT(darker, seen / 50) << darker << " of " << seen << " pixels darker";
    EXPECT_GT(lighter, seen / 200) << lighter << " of " << seen << " pixels lighter: no halo";
    EXPECT_GE(lighter_near_bright * 10, lighter * 9) << lighter_near_bright << " of " << lighter << " lighter pixels";
}

// The light system still holds a sky when the title city's ground is
// built, as it does for every city after the first of a run: the ground
// takes its shadowed stage modes, whose stages blend the surface with the
// vertex shader's in-scattered colour by the specular colour's alpha. With
// that alpha left at 0 the whole ground drew as the black in-scatter.
TEST_F(TitleCityShaderGlTest, AGroundBuiltUnderASkyShowsItsMaterials) {
    light_sys.load("MAINMENU", nullptr, nullptr, 9.0f * 60.0f);
    ASSERT_TRUE(ground_has_sky());
    ASSERT_NO_FATAL_FAILURE(enter_title_city());
    game_hooks.draw_view(GAME_MODE_CITY);
    const std::vector<u32> px = read_back_buffer(W, H, "title_city_shaders_sky_ground");
    ground_probes::expect_ground_and_sky(ground_probes::probe(px, W, H, kCovered));
}

// Without pixel shaders the glow's clip and blur passes cannot be drawn:
// their stage programs alone copied and smeared the whole frame. The frame
// stays as it is.
TEST_F(TitleCityGlTest, WithoutPixelShadersTheScreenGlowLeavesTheFrameAlone) {
    ASSERT_NO_FATAL_FAILURE(enter_title_city());
    ASSERT_FALSE(sys3d.has_ps20_four_textures());
    const GlowPictures p = draw_with_and_without_glow("no_shaders");
    int changed = 0;
    for (size_t i = 0; i < p.on.size(); ++i) changed += (p.on[i] & 0xFFFFFFu) != (p.off[i] & 0xFFFFFFu);
    EXPECT_EQ(changed, 0);
}

}  // namespace title_city_gl
