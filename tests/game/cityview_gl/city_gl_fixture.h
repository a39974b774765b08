#pragma once
// The city view's GL tests: the title game's city entered in the city view
// with the title menu put away, frames drawn as the main loop draws them,
// and map points projected to the picture.
#include <vector>

#include "engine/app/sys.h"
#include "engine/base/misc.h"
#include "engine/device/texture_manager.h"
#include "engine/fx/light_sys.h"
#include "engine/scene/view.h"
#include "game/cityview/city_view.h"
#include "game/flow/game.h"
#include "game/state/game_clock.h"
#include "game/flow/game_hooks.h"
#include "interface/frontend/loading_progress.h"
#include "interface/frontend/main_menu.h"
#include "tests/engine/device_gl/back_buffer_image.h"
#include "tests/support/title_game_gl_fixture.h"

class CityGlTest : public TitleGameGlTest {
protected:
    static constexpr int W = 640, H = 480;
    // Frames drawn before the read-back; the first ones ask for textures.
    static constexpr int kFrames = 3;

    void enter_title_city() {
        misc.set_random_seed(2024);
        game.init();
        game.load_resources();
        game.new_game();
        load_progress.end();
        game_hooks.enter_mode(GAME_MODE_CITY);
        main_menu.hide();
    }

    // The lights jumped to `minute` of the day, as the game clock's skip
    // makes them jump.
    void set_time_of_day(float minute) {
        game_clock.minute = minute;
        for (int pass = 0; pass < 2; ++pass) {
            light_sys.last_update = -1.0f;
            light_sys.update(minute);
        }
    }

    std::vector<u32> draw(const char* picture) {
        for (int frame = 0; frame < kFrames; ++frame) {
            game_hooks.draw_view(GAME_MODE_CITY);
            texture_manager.update_loads(true);
        }
        game_hooks.draw_view(GAME_MODE_CITY);
        return read_back_buffer(W, H, picture);
    }

    // Where a map point shows in the picture; false off the picture.
    bool on_screen(const D3DVECTOR& p, int* x, int* y) {
        float depth = 0;
        return city_view.view->project_point(&p, x, y, &depth) && *x >= 0 && *x < W && *y >= 0 && *y < H;
    }
};
