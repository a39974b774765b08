#pragma once
// A free game in Paris on the whole sample data set, on the GL backend at
// 1024 x 768, with the build wizard at hand: the tests of the wizard and of
// what a new restaurant shows start from it. Skipped where no EGL device
// offers OpenGL 4.5 core.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "engine/app/sys.h"
#include "engine/app/tick_hooks.h"
#include "engine/base/game_set.h"
#include "engine/base/misc.h"
#include "engine/device/surface.h"
#include "engine/device/texture_manager.h"
#include "engine/texts/text_tables.h"
#include "engine/ui2d/canvas.h"
#include "engine/ui2d/font.h"
#include "game/business/firm.h"
#include "game/business/group.h"
#include "game/city/city.h"
#include "game/res/city_res.h"
#include "game/city/occupier_array.h"
#include "game/cityview/city_view.h"
#include "game/flow/game.h"
#include "game/flow/game_hooks.h"
#include "interface/build/build_rt_bd_panel.h"
#include "interface/build/build_rt_ip_panel.h"
#include "interface/build/build_rt_rr_panel.h"
#include "interface/hud/control_bar.h"
#include "interface/hud/hud_panels.h"
#include "interface/frontend/loading_progress.h"
#include "interface/frontend/main_menu.h"
#include "interface/frontend/sand_box_panel.h"
#include "interface/hud/top_menu_bar.h"
#include "tests/engine/device_gl/gl_device_fixture.h"
#include "tests/support/pixels.h"
#include "tests/support/sample_set.h"
#include "tests/support/sample_source.h"
#include "tests/support/staffed_bistro.h"
#include "tools/datagen/sample.h"

inline BuildRtBdPanel& plots() { return building_resturant_building_detail_panel; }
inline BuildRtIpPanel& types() { return building_resturant_independent_panel; }
inline BuildRtRrPanel& naming() { return building_resturant_rename_panel; }

class FreeGameGlTest : public GlDeviceTest {
protected:
    static constexpr int W = 1024, H = 768;
    static constexpr int kFrames = 3;

    FreeGameGlTest() {
        width = W;
        height = H;
    }
    void prepare_files() override { write_sample_set(tmp.path()); }

    // A read-back picture's pixel at the device's width; how many pixels of a
    // box pass `test`; how many of a box differ between two pictures (by more
    // than 6 in a channel).
    u32 at(const std::vector<u32>& px, i32 x, i32 y) const { return px[size_t(y) * size_t(width) + size_t(x)]; }
    template <class Test>
    i32 count(const std::vector<u32>& px, i32 x1, i32 y1, i32 x2, i32 y2, Test test) const {
        i32 n = 0;
        for (i32 y = y1; y <= y2; ++y)
            for (i32 x = x1; x <= x2; ++x) n += test(at(px, x, y));
        return n;
    }
    i32 changed(const std::vector<u32>& a, const std::vector<u32>& b, i32 x1, i32 y1, i32 x2, i32 y2) const {
        i32 n = 0;
        for (i32 y = y1; y <= y2; ++y)
            for (i32 x = x1; x <= x2; ++x) n += !pixels::near(at(a, x, y), at(b, x, y), 6);
        return n;
    }

    void SetUp() override {
        GlDeviceTest::SetUp();
        if (!on_gl || HasFatalFailure()) return;
        saved_hooks = tick_hooks;
        tick_hooks = &game_hooks;
        screen_surface.attach(sys3d.back_buffer);
        ASSERT_TRUE(canvas.recreate());
        game_set.init();
        game_set.open_set(game_set.find_set("STD"));
        for (const TextTable& t : text_tables) t.res->load(t.path);
        for (const FontSpec& f : font_specs) f.font->init(f.layout);
    }

    void TearDown() override {
        if (!on_gl) return;
        if (build_wizard_shown()) close_build_wizard();
        sys.set_game_mode(GAME_MODE_NONE, false);
        game.clear_world();
        game.release_resources();
        game.deinit();
        load_progress.type = 0;
        game.game_type = game.scenario_number = 0;
        sys.speed = 1;
        sys.running = 1;
        for (const FontSpec& f : font_specs) f.font->free();
        for (const TextTable& t : text_tables) t.res->deinit();
        tick_hooks = saved_hooks;
        main_menu.saved_draw_distance = 0;
        game_set.deinit();
        canvas.free();
        screen_surface.release();
        GlDeviceTest::TearDown();
    }

    static void draw_frames() {
        for (int frame = 0; frame < kFrames; ++frame) {
            game_hooks.draw_view(GAME_MODE_CITY);
            texture_manager.update_loads(true);
        }
        game_hooks.draw_view(GAME_MODE_CITY);
    }

    // A free game from the sandbox set-up's defaults: French, in Paris.
    static void start_free_game() {
        misc.set_random_seed(2024);
        game.init();
        game.load_resources();
        game.new_game();
        load_progress.end();
        sys.set_game_mode(GAME_MODE_CITY, true);
        main_menu.hide();
        sand_box_panel.show();
        sand_box_panel.go_to_page(2);
        ASSERT_TRUE(sand_box_panel.start_game());
        ASSERT_STREQ(city_view.current_city()->record()->name, "Paris");
    }

    // The plot step's 3 x 3 plot chosen as a click on its row would.
    static OccupierEmptySpace* choose_small_plot() {
        bot_menu_bar.open_build_wizard();
        draw_frames();
        for (i32 i = 0; i < plots().plot_count; ++i) {
            Occupier* o = occupier_array.get_occupier(plots().plot_rows[i].occupier_id);
            if (o && o->as_empty_space() && o->as_empty_space()->plot_width == 3) {
                plots().plot_sel = i16(i);
                plots().selection_kind = BuildRtBdPanel::KIND_PLOT;
                city_view.focus_on_occupier(o, true, false);
                return o->as_empty_space();
            }
        }
        return nullptr;
    }

    // The wizard's three steps for the small plot as the player clicks
    // them: the player's newest restaurant, focused.
    static Firm* open_new_restaurant() {
        OccupierEmptySpace* plot = choose_small_plot();
        if (!plot) return nullptr;
        plots().confirm_site(plots().building_sel, BuildRtBdPanel::KIND_PLOT);
        types().confirm();
        naming().commit_sequence();
        GroupBase* player = group_array.get(1);
        if (player->firm_count() == 0) return nullptr;
        Firm* firm = occupier_array.get_occupier(player->get_firm_id(player->firm_count()))->as_firm();
        if (firm) city_view.focus_on_occupier(firm, true, false);
        return firm;
    }

    // A new restaurant of the free game with the tests' staff hired, shown
    // inside with the wizard and the HUD's lists closed.
    static void open_staffed_restaurant(Firm*& firm) {
        ASSERT_NO_FATAL_FAILURE(start_free_game());
        firm = open_new_restaurant();
        ASSERT_NE(firm, nullptr);
        if (build_wizard_shown()) close_build_wizard();
        for (i16 job : staffed_bistro::kStaff)
            ASSERT_GT(staffed_bistro::hire(firm, job, staffed_bistro::staff_record(job)), 0);
        close_hud_panels(true, true);
        city_view.show_firm_floor(firm->id, firm->get_main_floor_index());
        ASSERT_EQ(city_view.current_firm(), firm);
    }

    TickHooks* saved_hooks = nullptr;
};
