#pragma once
// The title game on the whole sample data set at 1024 x 768, in game mode 3
// with the game's own hooks, driven by clicks and keys through the game's
// input pass: the ground of the tests that start games from the title menu.
// `frame` draws the front-end panels once (buttons are drawn before they
// react); a test that needs more panels drawn first draws them itself.
#include <gtest/gtest.h>

#include "engine/app/sys.h"
#include "engine/app/tick_hooks.h"
#include "engine/audio/sound3d.h"
#include "engine/base/misc.h"
#include "engine/device/display_mode.h"
#include "engine/texts/text_tables.h"
#include "engine/ui2d/canvas.h"
#include "game/city/city.h"
#include "game/res/city_res.h"
#include "game/cityview/city_view.h"
#include "game/flow/game.h"
#include "game/flow/game_hooks.h"
#include "interface/hud/control_bar.h"
#include "interface/frontend/loading_progress.h"
#include "interface/frontend/main_menu.h"
#include "interface/frontend/sand_box_panel.h"
#include "interface/frontend/select_campaign_panel.h"
#include "interface/hud/top_menu_bar.h"
#include "platform/clock.h"
#include "tests/engine/ui2d/widget_input.h"
#include "tests/game/flow/sample_game_fixture.h"

class TitleGameTest : public SampleGameTest {
protected:
    static constexpr i32 kPreset1024 = 2;

    void SetUp() override {
        SampleGameTest::SetUp();
        if (HasFatalFailure()) return;
        input = new WidgetInput();
        select_display_mode(kPreset1024);
        saved_hooks = tick_hooks;
        tick_hooks = &game_hooks;
        for (const TextTable& t : text_tables) t.res->load(t.path);
        misc.set_random_seed(2024);
        game.init();
        game.load_resources();
        load_progress.end();
        game.new_game();
        sys.set_game_mode(GAME_MODE_CITY, true);
    }

    void TearDown() override {
        if (sand_box_panel.visible) sand_box_panel.hide();
        sys.set_game_mode(GAME_MODE_NONE, false);
        game.clear_world();
        game.release_resources();
        // A test that turned the sound on closes its device with the game.
        if (sound_on) sound3d.deinit();
        game.deinit();
        load_progress.type = 0;
        sys.speed = 1;
        sys.running = 1;
        sys.quit = 0;
        game.game_type = game.scenario_number = 0;
        tick_hooks = saved_hooks;
        for (const TextTable& t : text_tables) t.res->deinit();
        delete input;
        SampleGameTest::TearDown();
    }

    // The front-end panels' passes, then the panels a test adds.
    virtual void draw_panels(i32 pass) {
        Frame2D::disp(&main_menu, pass);
        Frame2D::disp(&select_campaign_panel, pass);
        Frame2D::disp(&sand_box_panel, pass);
        sand_box_panel.disp_arrow(pass);
        sand_box_panel.disp_themes(pass);
        sand_box_panel.disp_name_list(pass);
        if (sys.game_mode == GAME_MODE_CITY) {
            top_menu_bar.draw(pass);
            bot_menu_bar.disp(pass);
        }
    }
    void frame() {
        for (i32 pass : {1, 2, 4}) draw_panels(pass);
        canvas.clear_batch();
    }
    void click(i32 x, i32 y) {
        frame();
        input->press(0, x, y);
        game_hooks.view_input(GAME_MODE_CITY);
        input->release(0, x, y);
        game_hooks.view_input(GAME_MODE_CITY);
        input->idle();
    }
    void click(const Button2D& b) { click(b.draw_rect[0] + 2, b.draw_rect[1] + 2); }
    void key(i32 ch) {
        frame();
        input->key(ch);
        input_device.event_type = InputDevice::KEY_DOWN;
        game_hooks.view_input(GAME_MODE_CITY);
        input->key_up();
        input->idle();
    }
    // The title menu's logo drops in first; a click only ends the drop.
    static void finish_logo() {
        for (i32 tick = 0; tick < 400 && main_menu.logo_phase != 0; ++tick) {
            sys.game_time_ms += 61;
            main_menu.process();
        }
    }
    // A command of the title menu, clicked once the logo is down.
    void click_title(MainMenu::Command command) {
        finish_logo();
        i32 x, y;
        MainMenu::button_position(command, current_display_mode.width, current_display_mode.height, &x, &y);
        click(x + 10, y + 10);
    }
    // One city tick as the frame step runs it, undrawn, on the virtual clock
    // (which the test switches on): `ms` of the tick clock at game speed `speed`.
    static void virtual_city_tick(u32 ms, i16 speed) {
        plat::advance_virtual_clock(ms);
        sys.elapsed_ms = ms;
        sys.speed = speed;
        sys.last_tick_time += ms;
        sys.tick_game_time_ms = i32(ms) * speed;
        sys.game_time_ms += u32(sys.tick_game_time_ms);
        game_hooks.clock_step();
        game_hooks.script_and_view_step(GAME_MODE_CITY);
        game_hooks.panels_and_tickers(GAME_MODE_CITY);
        game_hooks.cues_and_transitions(GAME_MODE_CITY);
    }
    static const char* city_name() {
        City* city = city_view.current_city();
        return city ? city->record()->name : "";
    }

    WidgetInput* input = nullptr;
    TickHooks* saved_hooks = nullptr;
    bool sound_on = false;
};

// The title game on the virtual millisecond clock, for tests that run the
// city through its ticks (`virtual_city_tick`).
class VirtualClockTitleGameTest : public TitleGameTest {
protected:
    void SetUp() override {
        TitleGameTest::SetUp();
        plat::use_virtual_clock(true);
    }
    void TearDown() override {
        plat::use_virtual_clock(false);
        sys.elapsed_ms = 0;
        TitleGameTest::TearDown();
    }
};
