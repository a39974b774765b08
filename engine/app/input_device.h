#pragma once
// The mouse and the keyboard, read through DirectInput's buffered items and
// turned into a small ring of input events. The main loop polls once per
// drawn tick and makes at most one event current; panels and views then ask
// about the current event (clicks, presses, keys) and the live cursor.
//
// All times are readings of the millisecond clock (misc.get_time_ms); item
// time stamps are used as they come. Main thread only.
#include "engine/app/controller.h"
#include "engine/base/types.h"
#include "engine/device/display_mode.h"
#include "platform/win_types.h"

class IDirectInput8;
class IDirectInputDevice8;

// Size of one game controller snapshot as the events carry it.
constexpr i32 CONTROLLER_STATE_SIZE = i32(sizeof(ControllerState));

#pragma pack(push, 1)
// One queued event, the ring's element.
struct InputEvent {
    i32 type;
    u32 time;
    u16 modifiers;
    i32 x;
    i32 y;
    i32 key;
    u8 device;
    u8 control;
    u8 state[CONTROLLER_STATE_SIZE];
};
#pragma pack(pop)
static_assert(sizeof(InputEvent) == 81, "an input event is 81 bytes");

struct InputButton {
    i32 press_x;
    i32 press_y;
    i32 release_x;
    i32 release_y;
    i32 click_count;
    u32 press_time;
    u32 release_time;
};

// True when p lies inside or on the edge of the triangle a, b, c given in
// clockwise order on the screen (y down).
bool point_in_triangle(i32 ax, i32 ay, i32 bx, i32 by, i32 cx, i32 cy, i32 px, i32 py);

class InputDevice {
public:
    enum EventType : i32 {
        LEFT_PRESS = 0,
        RIGHT_PRESS = 1,
        KEY_DOWN = 2,
        CONTROL_ON = 3,
        LEFT_RELEASE = 4,
        RIGHT_RELEASE = 5,
        KEY_UP = 6,
        CONTROL_OFF = 7,
    };

    enum Modifier : u16 {
        LEFT_SHIFT = 0x1,
        RIGHT_SHIFT = 0x2,
        LEFT_CTRL = 0x4,
        RIGHT_CTRL = 0x8,
        LEFT_ALT = 0x10,
        RIGHT_ALT = 0x20,
        NUM_LOCK = 0x40,
        CAPS_LOCK = 0x80,
        SCROLL_LOCK = 0x100,
        INSERT_MODE = 0x200,
        SHIFT = LEFT_SHIFT | RIGHT_SHIFT,
        CTRL = LEFT_CTRL | RIGHT_CTRL,
        ALT = LEFT_ALT | RIGHT_ALT,
    };

    enum Arrow : u16 { ARROW_LEFT = 1, ARROW_RIGHT = 2, ARROW_UP = 4, ARROW_DOWN = 8 };

    static constexpr i32 RING_SIZE = 20;
    static constexpr i32 MOUSE_ITEMS = 200;
    static constexpr i32 KEY_ITEMS = 16;
    static constexpr u32 CLICK_MS = 200;
    static constexpr u32 DOUBLE_PRESS_MS = 300;
    static constexpr i32 DOUBLE_PRESS_PIXELS = 5;

    InputDevice() {}
    ~InputDevice();
    InputDevice(const InputDevice&) = delete;
    InputDevice& operator=(const InputDevice&) = delete;

    // Set-up and life.
    void init(void* instance, HWND window, IDirectInput8* existing = nullptr);
    void deinit();
    void release_devices();
    void unacquire();
    void acquire();
    i32 poll();
    void drain();
    i32 next_event();
    // Leaves the tick with no event, as when none was waiting.
    void clear_event();
    void reset_modifiers();
    void on_key(i32 key, u32 data, u32 time);
    i32 poll_controllers() { return controllers.poll_controllers(-1); }
    // Non-zero while logical button n (control position) of the first game
    // controller is on.
    i32 controller_button(i32 n) const { return controllers.state[0].control_on(n); }

    // Cursor, in display pixels.
    i32 is_mouse_in_area(i32 x1, i32 y1, i32 x2, i32 y2) const;
    i32 cursor_in_triangle(i32 ax, i32 ay, i32 bx, i32 by, i32 cx, i32 cy) const;
    void show_cursor();
    void hide_cursor();
    void update_cursor_bounds();
    void set_cursor_bounds(i32 new_x_min, i32 new_y_min, i32 new_x_max, i32 new_y_max, i32 new_clamp_mode);
    void cursor_exclude_rect(i32 x1, i32 y1, i32 x2, i32 y2);
    void refresh_cursor();
    void push_origin(i32 origin_x, i32 origin_y);
    void pop_origin();
    void shift_press_positions(i32 offset_x, i32 offset_y);
    void end_tick_deltas();

    // Buttons of the current event: `button` 0 left, 1 right, 2 either.
    i32 click_in_area(i32 x1, i32 y1, i32 x2, i32 y2, i32 button) const;
    i32 click(i32 button) const;
    i32 single_press_in_area(i32 x1, i32 y1, i32 x2, i32 y2, i32 button) const;
    i32 double_press_in_area(i32 x1, i32 y1, i32 x2, i32 y2, i32 button) const;
    i32 press_count_in_area(i32 x1, i32 y1, i32 x2, i32 y2, i32 button) const;
    i32 press_count(i32 button) const;
    i32 release_in_area(i32 x1, i32 y1, i32 x2, i32 y2, i32 button) const;
    i32 release(i32 button) const;
    i32 click_in_triangle(const i32* triangle, i32 button) const;
    i32 single_press_in_triangle(const i32* triangle, i32 button) const;
    i32 double_press_in_triangle(const i32* triangle, i32 button) const;
    i32 press_count_in_triangle(const i32* triangle, i32 button) const;
    i32 release_in_triangle(const i32* triangle, i32 button) const;
    i32 is_button_down(i32 button) const;
    i32 button_in_area(i32 x1, i32 y1, i32 x2, i32 y2, i32 button) const;
    i32 long_press_in_area(i32 x1, i32 y1, i32 x2, i32 y2, i32 button, u32 ms) const;
    void clear_press();
    i32 get_button_value(i32 button) const;
    void set_button_value(i32 button, i32 value);

    // Keyboard.
    i32 key_char(i32 key, u32 state, i32 wanted, u32 flags) const;
    i32 key_name_matches(i32 key, u32 state, const char* name, u32 flags) const;
    i32 hold_repeat_count() const;
    i32 wheel_delta() const { return wheel_granularity; }

    // State, in the order the system keeps it.
    u8 initialised = 0;
    u8 inactive = 0;
    u8 refresh_locks_pending = 0;
    IDirectInput8* direct_input = nullptr;
    IDirectInputDevice8* mouse = nullptr;
    IDirectInputDevice8* keyboard = nullptr;
    i32 x = 0, y = 0, z = 0;
    i32 left = 0, right = 0, middle = 0;
    i32 dx = 0, dy = 0, dz = 0;
    i32 prev_dx = 0, prev_dy = 0, prev_dz = 0;
    u16 modifiers = 0;
    u16 arrows = 0;
    // The controllers with their current and previous snapshots.
    ControllerSet controllers;
    i32 x_min = 0, y_min = 0, x_max = 0, y_max = 0, z_min = 0, z_max = 0;
    i32 clamp_mode = 0;
    i32 repeat_delay = 500;
    i32 repeat_interval = 100;
    i32 wheel_granularity = 0;
    i32 cursor_offset_x = 0, cursor_offset_y = 0;
    u16 event_modifiers = 0;
    u8 event_is_mouse = 0;
    u8 event_is_controller = 0;
    i32 event_type = 0;
    InputButton left_button = {};
    InputButton right_button = {};
    i32 event_key = 0;
    i32 event_char = 0;
    u32 event_time = 0;
    u32 last_poll_time = 0;
    u8 event_device = 0;
    u8 event_control = 0;
    u8 event_controller_state[CONTROLLER_STATE_SIZE] = {};
    u8 left_held = 0, right_held = 0;
    u32 left_held_since = 0, right_held_since = 0;
    i32 button_value[2] = {};
    i32 held_key = 0;
    i32 held_char = 0;
    u32 held_since = 0;
    InputEvent ring[RING_SIZE] = {};
    i32 ring_write = 0;
    i32 ring_read = 0;

    // Ties to neighbouring parts, set by the application base: the window the
    // cursor is read from, the current display-mode record (null: the bounds
    // stay as they are) and the device layer's windowed flag (null: full
    // screen).
    HWND window = nullptr;
    const DisplayMode* display_mode = nullptr;
    const u8* windowed_flag = nullptr;

    // Offsets of the nested push_origin calls, undone by pop_origin.
    i32 origin_x = 0, origin_y = 0;

private:
    bool is_windowed() const { return windowed_flag && *windowed_flag; }
    void queue_event(i32 type, u32 time, i32 key);
    void queue_event(i32 type, u32 time, i32 key, i32 device, i32 control, const ControllerState& state);
    static void queue_controller_event(void* owner, i32 type, u32 time, i32 controller, i32 position,
                                       const ControllerState& state);
    void on_mouse_item(u32 offset, u32 data, u32 time, bool& moved, i32& changed);
    void window_cursor(i32& cx, i32& cy) const;
    void move_game_cursor();
    const InputButton* pressed_button(i32 button, i32& result) const;
    const InputButton* released_button(i32 button, i32& result) const;
};

extern InputDevice input_device;
