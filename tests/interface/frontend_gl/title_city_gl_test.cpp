// The game's first screen for real on the GL backend: the whole sample data
// set loaded, the title game built, the city view entered on the title city
// and frames drawn as the main loop draws them. The title city shows around
// the menu where a start without a city left the frame black, lit by the
// title map's own lights under its sky, its ground drawn in its materials
// (grass, paving), its houses in their facades, and the menu's black strip
// still lies over it. Skipped where no EGL device offers OpenGL 4.5 core.
#include <gtest/gtest.h>

#include <vector>

#include "engine/app/sys.h"
#include "engine/base/game_set.h"
#include "engine/base/misc.h"
#include "engine/device/surface.h"
#include "engine/device/texture_manager.h"
#include "engine/fx/light_sys.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_light.h"
#include "engine/ui2d/canvas.h"
#include "game/city/city.h"
#include "game/cityview/city_view.h"
#include "game/flow/game.h"
#include "game/flow/game_hooks.h"
#include "interface/frontend/loading_progress.h"
#include "interface/frontend/main_menu.h"
#include "tests/engine/device_gl/back_buffer_image.h"
#include "tests/interface/frontend_gl/ground_probes.h"
#include "tests/support/title_game_gl_fixture.h"

namespace {

constexpr int W = 1024, H = 768;
constexpr int kFrames = 3;

bool black(u32 c) { return (c & 0xFFFFFFu) == 0; }

class TitleCityGlTest : public TitleGameGlTest {
protected:
    TitleCityGlTest() {
        width = W;
        height = H;
    }
};

TEST_F(TitleCityGlTest, TheTitleMenuShowsOverTheTitleCity) {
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
    const std::vector<ground_probes::Rect> covered = {
        {380, 320, 630, 700},   // the menu's column
        {295, 15, 730, 135},    // the logo
        {0, H - 40, W - 1, H},  // the strip
    };
    const ground_probes::Counts n = ground_probes::probe(px, W, H, covered);
    ground_probes::expect_ground_and_sky(n);

    // The houses wear their facades: a building mesh without its atlas
    // draws as a blank white block, a tenth of this picture.
    int blank = 0;
    for (u32 c : px)
        blank += ground_probes::red(c) >= 250 && ground_probes::green(c) >= 250 && ground_probes::blue(c) >= 250;
    EXPECT_LT(blank, W * H / 200) << blank << " blank white pixels";
}

}  // namespace
