#pragma once
// The city view's test fixture with the keyboard and mouse devices reading
// fed events, for the editor's tests that go through the view's own input.
#include <gtest/gtest.h>

#include "engine/app/config.h"
#include "engine/app/input_device.h"
#include "engine/app/sys.h"
#include "engine/device/display_mode.h"
#include "game/cityview/base_view.h"
#include "game/cityview/city_view.h"
#include "game/cityview/view_control.h"
#include "game/editor/edit_menu.h"
#include "game/flow/game_hooks.h"
#include "platform/clock.h"
#include "platform/input_feed.h"
#include "tests/game/cityview/city_view_fixture.h"

inline int editor_view_window;

class EditorCityViewTest : public CityViewFixture {
protected:
    void SetUp() override {
        CityViewFixture::SetUp();
        plat::reset_input();
        input_device.display_mode = &current_display_mode;
        input_device.init(nullptr, reinterpret_cast<HWND>(&editor_view_window));
        input_device.reset_modifiers();
        sys.developer_mode = 0;
        sys.game_mode = GAME_MODE_CITY;
    }
    void TearDown() override {
        sys.developer_mode = 0;
        city_edit_menu.set_root(nullptr);
        place_edit_menu.set_root(nullptr);
        input_device.deinit();
        input_device.display_mode = nullptr;
        plat::reset_input();
        CityViewFixture::TearDown();
    }
    void next_event() {
        input_device.poll();
        input_device.next_event();
    }
    void key(int scancode, bool down) {
        plat::feed_key(scancode, down, plat::time_ms());
        next_event();
        hooks.game_keys(GAME_MODE_CITY);
    }
    // A left click at (x, y) through the city view's input, one tick each
    // for the press and the release.
    void click(i32 x, i32 y) {
        city_edit_menu.disp(7);
        input_device.x = x;
        input_device.y = y;
        plat::feed_mouse_button(0, true, plat::time_ms());
        next_event();
        city_view.process_input();
        plat::feed_mouse_button(0, false, plat::time_ms());
        next_event();
        city_view.process_input();
        input_device.end_tick_deltas();
    }

    // The mouse at (x, y) for one tick of the view, the left button going
    // down (1), up (-1) or staying as it is (0).
    void mouse(i32 x, i32 y, i32 button) {
        city_edit_menu.disp(7);
        input_device.x = x;
        input_device.y = y;
        if (button != 0) plat::feed_mouse_button(0, button > 0, plat::time_ms());
        next_event();
        city_view.process_input();
        input_device.end_tick_deltas();
    }

    GameHooks hooks;
};
