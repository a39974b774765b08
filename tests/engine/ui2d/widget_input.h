#pragma once
// Drives the global input device for widget tests: mouse presses and
// releases, typed keys and the first game controller's buttons, each as the
// current event of the tick. Everything touched is put back afterwards.
#include <cstring>

#include "engine/app/controller.h"
#include "engine/app/input_device.h"
#include "engine/device/display_mode.h"

class WidgetInput {
public:
    WidgetInput() {
        saved_mode = current_display_mode;
        saved_table = GameController::table;
        std::memcpy(&saved_state, &input_device.controllers.state[0], sizeof saved_state);
        saved_x = input_device.x;
        saved_y = input_device.y;
        // Controller 0 with its twelve buttons on controls 0..11.
        record.clear();
        record.button_count = GameController::kMaxButtons;
        for (i32 p = 0; p < GameController::kMaxButtons; ++p) record.control_map[p] = i8(-(p + 1));
        GameController::table = &record;
        std::memset(&input_device.controllers.state[0], 0, sizeof saved_state);
        input_device.controllers.state[0].controller = 0;
        select_display_mode(0);
        input_device.left_held = input_device.right_held = 0;
        input_device.held_char = 0;
        idle();
    }
    ~WidgetInput() {
        idle();
        input_device.left_held = input_device.right_held = 0;
        input_device.held_char = 0;
        input_device.x = saved_x;
        input_device.y = saved_y;
        std::memcpy(&input_device.controllers.state[0], &saved_state, sizeof saved_state);
        GameController::table = saved_table;
        current_display_mode = saved_mode;
    }
    WidgetInput(const WidgetInput&) = delete;
    WidgetInput& operator=(const WidgetInput&) = delete;

    // A tick without an event.
    void idle() {
        input_device.event_is_mouse = 0;
        input_device.event_is_controller = 0;
        input_device.event_type = 0;
        input_device.event_key = 0;
        input_device.event_char = 0;
        input_device.event_modifiers = 0;
    }
    void mouse(i32 x, i32 y) {
        input_device.x = x;
        input_device.y = y;
    }
    // button 0 left, 1 right; clicks 2 makes it a double click.
    void press(i32 button, i32 x, i32 y, i32 clicks = 1) {
        idle();
        mouse(x, y);
        input_device.event_is_mouse = 1;
        input_device.event_type = button ? InputDevice::RIGHT_PRESS : InputDevice::LEFT_PRESS;
        InputButton& b = button ? input_device.right_button : input_device.left_button;
        b.press_x = x;
        b.press_y = y;
        b.click_count = clicks;
        (button ? input_device.right_held : input_device.left_held) = 1;
    }
    void release(i32 button, i32 x, i32 y) {
        idle();
        mouse(x, y);
        input_device.event_is_mouse = 1;
        input_device.event_type = button ? InputDevice::RIGHT_RELEASE : InputDevice::LEFT_RELEASE;
        InputButton& b = button ? input_device.right_button : input_device.left_button;
        b.release_x = x;
        b.release_y = y;
        (button ? input_device.right_held : input_device.left_held) = 0;
    }
    // The button is up again without a release event this tick.
    void let_go(i32 button) {
        idle();
        (button ? input_device.right_held : input_device.left_held) = 0;
    }
    // A key typed this tick (and held until `key_up`).
    void key(i32 ch, u16 modifiers = 0) {
        idle();
        input_device.event_key = ch;
        input_device.event_char = ch;
        input_device.event_modifiers = modifiers;
        input_device.held_char = ch;
    }
    void key_up() { input_device.held_char = 0; }
    void controller_button(i32 n, bool down) { input_device.controllers.state[0].button[n] = down ? 1 : 0; }

private:
    DisplayMode saved_mode;
    const GameController* saved_table;
    ControllerState saved_state;
    GameController record;
    i32 saved_x, saved_y;
};
