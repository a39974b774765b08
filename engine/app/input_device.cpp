/*
 * Turns buffered DirectInput mouse and keyboard data into a cursor position, button and modifier
 * state, and a ring of timed events. After init, poll drains the devices and queues events,
 * controllers add theirs through a callback, and next_event takes one event at a time from the
 * ring into the event_ fields. The click, press and release queries describe only that current
 * event, so they belong between one next_event call and the next. Two views of the buttons exist
 * side by side: left and right follow poll, while left_held and right_held follow the events
 * already taken.
 */
#include "engine/app/input_device.h"

#include <cstring>

#include "engine/app/config.h"
#include "engine/app/mouse_cursor.h"
#include "engine/base/error.h"
#include "engine/base/misc.h"
#include "platform/dinput.h"
#include "platform/win32.h"

namespace {

// One fixed buffer per device, so polling never allocates.
DIDEVICEOBJECTDATA mouse_items[InputDevice::MOUSE_ITEMS];
DIDEVICEOBJECTDATA key_items[InputDevice::KEY_ITEMS];

// DI_NOEFFECT means the device was already acquired, which is as good as a fresh acquisition.
bool acquired(HRESULT hr) { return hr == DI_OK || hr == DI_NOEFFECT; }

i32 clamp(i32 v, i32 lo, i32 hi) { return v < lo ? lo : (v > hi ? hi : v); }

// All four edges count as inside, so x1 must not exceed x2, nor y1 exceed y2, or nothing matches.
bool in_rect(i32 px, i32 py, i32 x1, i32 y1, i32 x2, i32 y2) { return x1 <= px && px <= x2 && y1 <= py && py <= y2; }

// The triangle is six values in a row: x and y of each corner.
bool in_triangle(const i32* t, i32 px, i32 py) { return point_in_triangle(t[0], t[1], t[2], t[3], t[4], t[5], px, py); }

i32 abs32(i32 v) { return v < 0 ? -v : v; }

// `object` is 0 when `how` addresses the whole device, or a data offset with DIPH_BYOFFSET.
DIPROPDWORD dword_property(DWORD how, DWORD object, DWORD value) {
    DIPROPDWORD p;
    p.diph.dwSize = sizeof(DIPROPDWORD);
    p.diph.dwHeaderSize = sizeof(DIPROPHEADER);
    p.diph.dwObj = object;
    p.diph.dwHow = how;
    p.dwData = value;
    return p;
}

}  // namespace

// The point is inside when it lies on the inner side of all three edges, or on one of them. The
// corners must run clockwise on a screen whose y grows downward: for (0,0), (10,0), (0,10) the
// point (2,2) gives 20, 60 and 20, while the reverse order turns the signs and the point counts as
// outside.
bool point_in_triangle(i32 ax, i32 ay, i32 bx, i32 by, i32 cx, i32 cy, i32 px, i32 py) {
    // Wrapping 32-bit arithmetic, as the hit shapes were designed with.
    auto side = [](i32 ux, i32 uy, i32 vx, i32 vy, i32 qx, i32 qy) {
        const u32 a = u32(ux - qx) * u32(vy - uy);
        const u32 b = u32(uy - qy) * u32(vx - ux);
        return i32(a - b);
    };
    return side(ax, ay, bx, by, px, py) >= 0 && side(bx, by, cx, cy, px, py) >= 0 && side(cx, cy, ax, ay, px, py) >= 0;
}

InputDevice::~InputDevice() { deinit(); }

// ---------------------------------------------------------------- life

void InputDevice::init(void* instance, HWND window_handle, IDirectInput8* existing) {
    // A repeated init gives back the old interfaces first. `initialised` is set only at the very
    // end, so after any failure below poll keeps returning 0.
    if (initialised) release_devices();
    window = window_handle;

    POINT p = {0, 0};
    if (GetCursorPos(&p)) {
        x = p.x;
        y = p.y;
    }
    if (display_mode) z = (display_mode->z_min + display_mode->z_max) / 2;

    if (existing) {
        direct_input = existing;
        // release_devices drops one reference whichever way the interface was obtained, so a
        // borrowed one needs its own.
        direct_input->AddRef();
    } else if (DirectInput8Create(instance, DIRECTINPUT_VERSION, &direct_input, nullptr) != DI_OK || !direct_input) {
        direct_input = nullptr;
        error.fatal("Failed creating DirectInput");
        return;
    }

    if (direct_input->CreateDevice(GUID_SysMouse, &mouse, nullptr) != DI_OK || !mouse) {
        mouse = nullptr;
        error.fatal("Failed creating mouse interface from DirectInput");
        return;
    }
    // Relative mode makes each X and Y item a movement rather than a position. The buffer size has
    // to be set before Acquire: DirectInput refuses the change on an acquired device, and without
    // a buffer GetDeviceData has nothing to deliver.
    const DIPROPDWORD axis_mode = dword_property(DIPH_DEVICE, 0, DIPROPAXISMODE_REL);
    const DIPROPDWORD mouse_buffer = dword_property(DIPH_DEVICE, 0, MOUSE_ITEMS);
    if (mouse->SetDataFormat(&c_dfDIMouse) != DI_OK ||
        mouse->SetCooperativeLevel(window, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND) != DI_OK ||
        mouse->SetProperty(DIPROP_AXISMODE, &axis_mode.diph) != DI_OK ||
        mouse->SetProperty(DIPROP_BUFFERSIZE, &mouse_buffer.diph) != DI_OK) {
        error.fatal("Failed initializing mouse interface");
        return;
    }
    // The result is not needed, since poll acquires again on every call.
    mouse->Acquire();

    if (direct_input->CreateDevice(GUID_SysKeyboard, &keyboard, nullptr) != DI_OK || !keyboard) {
        keyboard = nullptr;
        error.fatal("Failed creating keyboard interface from DirectInput");
        return;
    }
    const DIPROPDWORD key_buffer = dword_property(DIPH_DEVICE, 0, KEY_ITEMS);
    if (keyboard->SetDataFormat(&c_dfDIKeyboard) != DI_OK ||
        keyboard->SetCooperativeLevel(window, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND) != DI_OK ||
        keyboard->SetProperty(DIPROP_BUFFERSIZE, &key_buffer.diph) != DI_OK) {
        error.fatal("Failed initializing keyboard interface");
        return;
    }
    keyboard->Acquire();

    reset_modifiers();
    // The controllers keep `this` as the callback's owner, which queue_controller_event casts back
    // to an InputDevice.
    controllers.init(direct_input, window, queue_controller_event, this);

    update_cursor_bounds();
    cursor_offset_x = 0;
    cursor_offset_y = 0;
    ring_write = 0;
    ring_read = 0;

    DIPROPDWORD granularity = dword_property(DIPH_BYOFFSET, DIMOFS_Z, 0);
    // A driver that fails the query or reports 0 gets 120, so wheel_granularity never ends up zero
    // here.
    if (mouse->GetProperty(DIPROP_GRANULARITY, &granularity.diph) != DI_OK || granularity.dwData == 0)
        wheel_granularity = 120;
    else
        wheel_granularity = i32(granularity.dwData);

    last_poll_time = misc.get_time_ms();
    button_value[0] = 0;
    button_value[1] = 0;
    inactive = 0;
    initialised = 1;
}

void InputDevice::deinit() { release_devices(); }

// Devices go before the DirectInput object that made them. Each pointer is cleared once released,
// so a second call, such as the destructor's after deinit, finds nothing to release.
void InputDevice::release_devices() {
    controllers.release();
    if (keyboard) {
        keyboard->Unacquire();
        keyboard->Release();
        keyboard = nullptr;
    }
    if (mouse) {
        mouse->Unacquire();
        mouse->Release();
        mouse = nullptr;
    }
    if (direct_input) {
        direct_input->Release();
        direct_input = nullptr;
    }
    initialised = 0;
}

// The flag is set even before init has finished, and it stops poll from taking the devices back
// while they are given up.
void InputDevice::unacquire() {
    if (inactive) return;
    inactive = 1;
    if (!initialised) return;
    for (GameController& c : controllers.controller)
        if (c.device) c.device->Unacquire();
    if (mouse) mouse->Unacquire();
    if (keyboard) keyboard->Unacquire();
}

void InputDevice::acquire() {
    inactive = 0;
    if (mouse) mouse->Acquire();
    if (keyboard) keyboard->Acquire();
    for (GameController& c : controllers.controller)
        if (c.device) c.device->Acquire();
    // Lock keys may have been switched while the devices were away, so the next poll reads them
    // afresh.
    refresh_locks_pending = 1;
}

// Rebuilds the modifiers from nothing: Shift, Ctrl, Alt and the arrows count as up because their
// releases may have gone unseen, and insert mode is switched on. The lock bits come from the
// system since on_key only toggles them and needs a true start.
void InputDevice::reset_modifiers() {
    modifiers = INSERT_MODE;
    if (plat::key_lock_state(DIK_NUMLOCK)) modifiers |= NUM_LOCK;
    if (plat::key_lock_state(DIK_CAPITAL)) modifiers |= CAPS_LOCK;
    if (plat::key_lock_state(DIK_SCROLL)) modifiers |= SCROLL_LOCK;
    arrows = 0;
}

// ---------------------------------------------------------------- polling

i32 InputDevice::poll() {
    if (!initialised || inactive) return 0;
    // A foreground device loses its acquisition when the window loses focus, so it is asked for on
    // each poll; a device that cannot be had is left out this time.
    const bool read_mouse = mouse && acquired(mouse->Acquire());
    const bool read_keys = keyboard && acquired(keyboard->Acquire());
    if (refresh_locks_pending) {
        reset_modifiers();
        refresh_locks_pending = 0;
    }

    i32 changed = 0;
    bool moved = false;
    // The second pass picks up what arrived during the first or did not fit in its buffers; the
    // loop ends early once both devices are empty.
    for (i32 pass = 0; pass < 2; ++pass) {
        DWORD mouse_count = 0;
        DWORD key_count = 0;
        if (read_mouse) {
            mouse_count = MOUSE_ITEMS;
            const HRESULT hr = mouse->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), mouse_items, &mouse_count, 0);
            // DI_BUFFEROVERFLOW still delivers valid items, only some were lost, so they are used.
            if (hr != DI_OK && hr != DI_BUFFEROVERFLOW) mouse_count = 0;
        }
        if (read_keys) {
            key_count = KEY_ITEMS;
            const HRESULT hr = keyboard->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), key_items, &key_count, 0);
            if (hr != DI_OK && hr != DI_BUFFEROVERFLOW) key_count = 0;
        }
        if (mouse_count > DWORD(MOUSE_ITEMS)) mouse_count = MOUSE_ITEMS;
        if (key_count > DWORD(KEY_ITEMS)) key_count = KEY_ITEMS;
        if (mouse_count == 0 && key_count == 0) break;

        DWORD m = 0, k = 0;
        while (m < mouse_count || k < key_count) {
            // Merges the two lists by sequence number, which DISEQUENCE_COMPARE handles across
            // wraparound. Mouse items 5 and 9 with key item 7 run as 5, 7, 9. The order matters
            // because queued events copy the current modifiers: a Shift pressed just before a
            // click must be applied first.
            const bool mouse_first =
                k >= key_count ||
                (m < mouse_count && DISEQUENCE_COMPARE(mouse_items[m].dwSequence, <=, key_items[k].dwSequence));
            if (mouse_first) {
                const DIDEVICEOBJECTDATA& item = mouse_items[m++];
                on_mouse_item(item.dwOfs, item.dwData, item.dwTimeStamp, moved, changed);
            } else {
                const DIDEVICEOBJECTDATA& item = key_items[k++];
                on_key(i32(item.dwOfs), item.dwData, item.dwTimeStamp);
                const i32 key = i32(item.dwOfs);
                const bool modifier_key = key == DIK_LSHIFT || key == DIK_RSHIFT || key == DIK_LCONTROL ||
                                          key == DIK_RCONTROL || key == DIK_LMENU || key == DIK_RMENU ||
                                          key == DIK_CAPITAL || key == DIK_NUMLOCK || key == DIK_SCROLL;
                // Every other key queued an event (Insert only when pressed).
                const bool insert_release = key == DIK_INSERT && !(item.dwData & 0x80);
                if (!modifier_key && !insert_release) changed = 1;
            }
        }
        last_poll_time = misc.get_time_ms();
    }
    // The cursor image moves once for the whole poll, not for every item.
    if (moved) move_game_cursor();
    return changed;
}

// Scales the system cursor from client pixels to display pixels: 400 in a client area 1600 wide
// becomes 200 on a display 800 wide. The product is taken in 64 bits, and a client area without
// width or height gives 0 instead of a division by zero.
void InputDevice::window_cursor(i32& cx, i32& cy) const {
    POINT p = {0, 0};
    GetCursorPos(&p);
    ScreenToClient(window, &p);
    RECT client = {0, 0, 0, 0};
    GetClientRect(window, &client);
    const i32 client_w = client.right - client.left;
    const i32 client_h = client.bottom - client.top;
    const i32 display_w = display_mode ? display_mode->width : client_w;
    const i32 display_h = display_mode ? display_mode->height : client_h;
    cx = client_w ? i32(i64(p.x) * display_w / client_w) : 0;
    cy = client_h ? i32(i64(p.y) * display_h / client_h) : 0;
}

// Applies one buffered mouse item. For buttons the 0x80 bit of data means pressed; for axes data
// is the signed movement.
void InputDevice::on_mouse_item(u32 offset, u32 data, u32 time, bool& moved, i32& changed) {
    const i32 d = i32(data);
    const bool down = (data & 0x80) != 0;
    switch (offset) {
    case DIMOFS_X:
    case DIMOFS_Y: {
        const bool is_x = offset == DIMOFS_X;
        i32& pos = is_x ? x : y;
        i32& delta = is_x ? dx : dy;
        // In a window the system moves the cursor, so the item only prompts a fresh look at its
        // position and the amount in data is ignored.
        if (is_windowed()) {
            i32 cx, cy;
            window_cursor(cx, cy);
            const i32 now_at = is_x ? cx : cy;
            if (now_at != pos) {
                delta = now_at - pos;
                pos = now_at;
                moved = true;
            }
        } else {
            const i32 speed = game_config.mouse_speed;
            i32 v = speed * d;
            // Any movement shifts the cursor by at least one pixel, even when the speed scales it
            // to 0. With speed 2 a movement of -3 becomes -6. delta keeps the full step although
            // the position stops at the bounds.
            if (d < 0 && v > -1) v = -1;
            if (d > 0 && v < 1) v = 1;
            delta = v;
            pos = is_x ? clamp(pos + v, x_min, x_max) : clamp(pos + v, y_min, y_max);
            moved = true;
        }
        break;
    }
    case DIMOFS_Z:
        dz = d;
        z = clamp(z + d, z_min, z_max);
        break;
    case DIMOFS_BUTTON0:
        // The states are stored as 0 or 1 for left, 0 or 2 for right and 0 or 4 for middle, hence
        // the different values compared.
        if (left != (down ? 1 : 0)) changed = 1;
        if (down) {
            left = 1;
            queue_event(LEFT_PRESS, time, 0);
        } else {
            left = 0;
            queue_event(LEFT_RELEASE, time, 0);
            // Letting go of the left button restores the display's own bounds, ending any narrower
            // area given to set_cursor_bounds.
            update_cursor_bounds();
        }
        break;
    case DIMOFS_BUTTON1:
        if (right != (down ? 2 : 0)) changed = 1;
        right = down ? 2 : 0;
        queue_event(down ? RIGHT_PRESS : RIGHT_RELEASE, time, 0);
        break;
    // The middle button only changes state and makes poll report a change; it queues no event.
    case DIMOFS_BUTTON2:
        if (middle != (down ? 4 : 0)) changed = 1;
        middle = down ? 4 : 0;
        break;
    default: break;
    }
}

// Shift, Ctrl, Alt and the lock keys change the modifiers without queuing an event; the other keys
// queue one stamped with the modifiers as they are then.
void InputDevice::on_key(i32 key, u32 data, u32 time) {
    const bool down = (data & 0x80) != 0;
    u16 bit = 0;
    switch (key) {
    case DIK_LSHIFT: bit = LEFT_SHIFT; break;
    case DIK_RSHIFT: bit = RIGHT_SHIFT; break;
    case DIK_LCONTROL: bit = LEFT_CTRL; break;
    case DIK_RCONTROL: bit = RIGHT_CTRL; break;
    case DIK_LMENU: bit = LEFT_ALT; break;
    case DIK_RMENU: bit = RIGHT_ALT; break;
    default: break;
    }
    if (bit) {
        modifiers = down ? u16(modifiers | bit) : u16(modifiers & ~bit);
        return;
    }
    if (key == DIK_CAPITAL || key == DIK_NUMLOCK || key == DIK_SCROLL) {
        const u16 lock = key == DIK_CAPITAL ? CAPS_LOCK : (key == DIK_NUMLOCK ? NUM_LOCK : SCROLL_LOCK);
        // Locks flip on the press alone; flipping on the release as well would cancel it out.
        if (down) modifiers ^= lock;
        return;
    }
    if (key == DIK_INSERT) {
        if (down) {
            // Toggled before queuing, so the event already carries the new mode.
            modifiers ^= INSERT_MODE;
            queue_event(KEY_DOWN, time, key);
        }
        return;
    }
    queue_event(down ? KEY_DOWN : KEY_UP, time, key);
    u16 arrow = 0;
    switch (key) {
    case DIK_UP: arrow = ARROW_UP; break;
    case DIK_LEFT: arrow = ARROW_LEFT; break;
    case DIK_RIGHT: arrow = ARROW_RIGHT; break;
    case DIK_DOWN: arrow = ARROW_DOWN; break;
    default: break;
    }
    if (arrow) arrows = down ? u16(arrows | arrow) : u16(arrows & ~arrow);
}

// Mouse and key events carry the state of the first controller.
void InputDevice::queue_event(i32 type, u32 time, i32 key) { queue_event(type, time, key, 0, 0, controllers.state[0]); }

void InputDevice::queue_controller_event(void* owner, i32 type, u32 time, i32 controller, i32 position,
                                         const ControllerState& state) {
    static_cast<InputDevice*>(owner)->queue_event(type, time, 0, controller, position, state);
}

void InputDevice::queue_event(i32 type, u32 time, i32 key, i32 device, i32 control, const ControllerState& state) {
    // Equal indices mean an empty ring, so one slot stays unused to tell full from empty. When
    // full, the new event is dropped and the waiting ones are kept.
    const i32 next = ring_write == RING_SIZE - 1 ? 0 : ring_write + 1;
    if (next == ring_read) return;  // full: at most RING_SIZE - 1 wait
    InputEvent& e = ring[ring_write];
    e.type = type;
    e.time = time;
    // Modifiers and position are copied now, because both may have changed by the time next_event
    // takes the event.
    e.modifiers = modifiers;
    e.x = x;
    e.y = y;
    e.key = key;
    e.device = u8(device);
    e.control = u8(control);
    std::memcpy(e.state, &state, CONTROLLER_STATE_SIZE);
    ring_write = next;
}

// Polls until nothing changes, then throws away all queued events. Mouse movement alone does not
// prolong the loop, as it leaves poll's result at 0.
void InputDevice::drain() {
    while (poll()) {
    }
    left_held = 0;
    right_held = 0;
    ring_write = 0;
    ring_read = 0;
}

// Fills the event_ fields from the oldest waiting event and returns 1, or clears them and returns
// 0 when the ring is empty. It does not call poll itself, so mouse and key events have to be
// queued beforehand.
i32 InputDevice::next_event() {
    controllers.begin_tick();
    poll_controllers();
    while (ring_read != ring_write) {
        const InputEvent& e = ring[ring_read];
        ring_read = ring_read == RING_SIZE - 1 ? 0 : ring_read + 1;
        event_modifiers = e.modifiers;
        event_type = e.type;
        event_time = e.time;
        event_device = e.device;
        event_control = e.control;
        std::memcpy(event_controller_state, e.state, CONTROLLER_STATE_SIZE);
        event_is_controller = 0;
        switch (e.type) {
        case LEFT_PRESS:
        case RIGHT_PRESS: {
            const bool is_left = e.type == LEFT_PRESS;
            InputButton& b = is_left ? left_button : right_button;
            (is_left ? right_button : left_button).click_count = 0;
            // A press soon after the last one of the same button, and close to it, raises the
            // count: two give 2, three give 3. Pressing the other button zeroes this one's count,
            // so left, right, left is no double press.
            if (e.time - b.press_time < DOUBLE_PRESS_MS && abs32(e.x - b.press_x) < DOUBLE_PRESS_PIXELS &&
                abs32(e.y - b.press_y) < DOUBLE_PRESS_PIXELS)
                ++b.click_count;
            else
                b.click_count = 1;
            b.press_time = e.time;
            b.press_x = e.x;
            b.press_y = e.y;
            event_key = 0;
            event_char = 0;
            event_is_mouse = 1;
            if (is_left) {
                left_held = 1;
                left_held_since = e.time;
            } else {
                right_held = 1;
                right_held_since = e.time;
            }
            return 1;
        }
        case KEY_DOWN:
            event_key = e.key;
            // The character comes from the modifiers stored with the event, not from those held
            // now.
            event_char = key_char(e.key, e.modifiers, 0, 0xE200);
            event_is_mouse = 0;
            held_key = e.key;
            held_char = event_char;
            held_since = e.time;
            return 1;
        case LEFT_RELEASE:
        case RIGHT_RELEASE: {
            const bool is_left = e.type == LEFT_RELEASE;
            InputButton& b = is_left ? left_button : right_button;
            b.release_time = e.time;
            b.release_x = e.x;
            b.release_y = e.y;
            event_key = 0;
            event_char = 0;
            event_is_mouse = 1;
            (is_left ? left_held : right_held) = 0;
            // A value set during one hold does not carry over to the next.
            button_value[is_left ? 0 : 1] = 0;
            return 1;
        }
        case KEY_UP:
            // A key release is not handed out: it ends the hold that hold_repeat_count measures,
            // and the loop goes on to the next event.
            held_key = 0;
            held_char = 0;
            continue;
        case CONTROL_ON:
        case CONTROL_OFF:
        default:
            event_is_mouse = 0;
            event_key = 0;
            event_char = 0;
            event_is_controller = 1;
            return 1;
        }
    }
    clear_event();
    return 0;
}

// event_type keeps its old value, which is why the button queries test event_is_mouse first.
void InputDevice::clear_event() {
    event_key = 0;
    event_char = 0;
    event_is_mouse = 0;
    event_is_controller = 0;
}

// ---------------------------------------------------------------- cursor

i32 InputDevice::is_mouse_in_area(i32 x1, i32 y1, i32 x2, i32 y2) const { return in_rect(x, y, x1, y1, x2, y2); }

i32 InputDevice::cursor_in_triangle(i32 ax, i32 ay, i32 bx, i32 by, i32 cx, i32 cy) const {
    return point_in_triangle(ax, ay, bx, by, cx, cy, x, y);
}

// The offset shifts only the drawn cursor; hit tests keep using x and y.
void InputDevice::move_game_cursor() { mouse_cursor.move_to(x + cursor_offset_x, y + cursor_offset_y); }

void InputDevice::show_cursor() {
    mouse_cursor.hidden = 0;
    move_game_cursor();
}

void InputDevice::hide_cursor() {
    mouse_cursor.hidden = 1;
    move_game_cursor();
}

void InputDevice::update_cursor_bounds() {
    if (display_mode) {
        x_min = display_mode->x_min;
        y_min = display_mode->y_min;
        x_max = display_mode->x_max;
        y_max = display_mode->y_max;
        z_min = display_mode->z_min;
        z_max = display_mode->z_max;
    }
    // In a window the position comes from the system cursor, so it is not forced into the bounds.
    if (!is_windowed()) {
        clamp_mode = 0;
        x = clamp(x, x_min, x_max);
        y = clamp(y, y_min, y_max);
        z = clamp(z, z_min, z_max);
    }
}

// A negative bound keeps the present value and others are limited to the display. On a display
// from 0 to 799, a new_x_max of 900 becomes 799 and -1 changes nothing. The cursor is then pulled
// inside, and its image moves only if that changed the position.
void InputDevice::set_cursor_bounds(i32 new_x_min, i32 new_y_min, i32 new_x_max, i32 new_y_max, i32 new_clamp_mode) {
    auto limit = [](i32 value, i32 old, i32 lo, i32 hi) { return value < 0 ? old : clamp(value, lo, hi); };
    const i32 lo_x = display_mode ? display_mode->x_min : x_min;
    const i32 hi_x = display_mode ? display_mode->x_max : x_max;
    const i32 lo_y = display_mode ? display_mode->y_min : y_min;
    const i32 hi_y = display_mode ? display_mode->y_max : y_max;
    x_min = limit(new_x_min, x_min, lo_x, hi_x);
    y_min = limit(new_y_min, y_min, lo_y, hi_y);
    x_max = limit(new_x_max, x_max, lo_x, hi_x);
    y_max = limit(new_y_max, y_max, lo_y, hi_y);
    if (new_clamp_mode >= 0) clamp_mode = new_clamp_mode;
    const i32 old_x = x, old_y = y;
    x = clamp(x, x_min, x_max);
    y = clamp(y, y_min, y_max);
    if (x != old_x || y != old_y) move_game_cursor();
}

void InputDevice::cursor_exclude_rect(i32 x1, i32 y1, i32 x2, i32 y2) { mouse_cursor.exclude_rect(x1, y1, x2, y2); }

void InputDevice::refresh_cursor() { mouse_cursor.refresh(); }

// Keeps the stored press and release points in the same coordinates as x and y, so area tests and
// double-press distances still hold after the origin moves.
void InputDevice::shift_press_positions(i32 offset_x, i32 offset_y) {
    for (InputButton* b : {&left_button, &right_button}) {
        b->press_x -= offset_x;
        b->press_y -= offset_y;
        b->release_x -= offset_x;
        b->release_y -= offset_y;
    }
}

// Makes positions relative to a new origin: with the cursor at 300, pushing 100 leaves x at 200.
// Pushes add up in origin_x and origin_y.
void InputDevice::push_origin(i32 new_origin_x, i32 new_origin_y) {
    origin_x += new_origin_x;
    origin_y += new_origin_y;
    x -= new_origin_x;
    y -= new_origin_y;
    shift_press_positions(new_origin_x, new_origin_y);
}

// Undoes all pushes at once: after 100 and 50 a single pop adds back 150.
void InputDevice::pop_origin() {
    x += origin_x;
    y += origin_y;
    shift_press_positions(-origin_x, -origin_y);
    origin_x = 0;
    origin_y = 0;
}

// Keeps this tick's movement as the previous one and starts the next from zero; a second call in
// the same tick would wipe the kept values too.
void InputDevice::end_tick_deltas() {
    prev_dx = dx;
    prev_dy = dy;
    prev_dz = dz;
    dx = 0;
    dy = 0;
    dz = 0;
}

// ---------------------------------------------------------------- buttons of the current event

// The record of a current press of a selected button; `result` 1 left, 2 right.
const InputButton* InputDevice::pressed_button(i32 button, i32& result) const {
    // A button of 0 selects left, 1 right and 2 either. On null `result` is left untouched, so the
    // queries start it at 0.
    if (!event_is_mouse) return nullptr;
    if (event_type == LEFT_PRESS && (button == 0 || button == 2)) {
        result = 1;
        return &left_button;
    }
    if (event_type == RIGHT_PRESS && (button == 1 || button == 2)) {
        result = 2;
        return &right_button;
    }
    return nullptr;
}

const InputButton* InputDevice::released_button(i32 button, i32& result) const {
    if (!event_is_mouse) return nullptr;
    if (event_type == LEFT_RELEASE && (button == 0 || button == 2)) {
        result = 1;
        return &left_button;
    }
    if (event_type == RIGHT_RELEASE && (button == 1 || button == 2)) {
        result = 2;
        return &right_button;
    }
    return nullptr;
}

// A click is judged at the release: it must lie in the area, end the first press of a series and
// come within CLICK_MS of that press. The release after a double press has a count of 2 and is
// refused. Where the press began is not tested.
i32 InputDevice::click_in_area(i32 x1, i32 y1, i32 x2, i32 y2, i32 button) const {
    i32 result = 0;
    const InputButton* b = released_button(button, result);
    if (!b || !in_rect(b->release_x, b->release_y, x1, y1, x2, y2)) return 0;
    return b->click_count == 1 && b->release_time - b->press_time <= CLICK_MS ? result : 0;
}

i32 InputDevice::click(i32 button) const {
    i32 result = 0;
    const InputButton* b = released_button(button, result);
    if (!b) return 0;
    return b->click_count == 1 && b->release_time - b->press_time <= CLICK_MS ? result : 0;
}

i32 InputDevice::click_in_triangle(const i32* triangle, i32 button) const {
    i32 result = 0;
    const InputButton* b = released_button(button, result);
    if (!b || !in_triangle(triangle, b->release_x, b->release_y)) return 0;
    return b->click_count == 1 && b->release_time - b->press_time <= CLICK_MS ? result : 0;
}

// Answers on the press itself, without waiting to see whether a second one follows; a double press
// therefore reports a single press first.
i32 InputDevice::single_press_in_area(i32 x1, i32 y1, i32 x2, i32 y2, i32 button) const {
    i32 result = 0;
    const InputButton* b = pressed_button(button, result);
    return b && b->click_count == 1 && in_rect(b->press_x, b->press_y, x1, y1, x2, y2) ? result : 0;
}

i32 InputDevice::single_press_in_triangle(const i32* triangle, i32 button) const {
    i32 result = 0;
    const InputButton* b = pressed_button(button, result);
    return b && b->click_count == 1 && in_triangle(triangle, b->press_x, b->press_y) ? result : 0;
}

// Returns 1 for either button, unlike the single-press query, which tells left from right. A third
// quick press has a count of 3 and no longer matches.
i32 InputDevice::double_press_in_area(i32 x1, i32 y1, i32 x2, i32 y2, i32 button) const {
    i32 result = 0;
    const InputButton* b = pressed_button(button, result);
    return b && b->click_count == 2 && in_rect(b->press_x, b->press_y, x1, y1, x2, y2) ? 1 : 0;
}

i32 InputDevice::double_press_in_triangle(const i32* triangle, i32 button) const {
    i32 result = 0;
    const InputButton* b = pressed_button(button, result);
    return b && b->click_count == 2 && in_triangle(triangle, b->press_x, b->press_y) ? 1 : 0;
}

i32 InputDevice::press_count_in_area(i32 x1, i32 y1, i32 x2, i32 y2, i32 button) const {
    i32 result = 0;
    const InputButton* b = pressed_button(button, result);
    return b && in_rect(b->press_x, b->press_y, x1, y1, x2, y2) ? b->click_count : 0;
}

i32 InputDevice::press_count(i32 button) const {
    i32 result = 0;
    const InputButton* b = pressed_button(button, result);
    return b ? b->click_count : 0;
}

i32 InputDevice::press_count_in_triangle(const i32* triangle, i32 button) const {
    i32 result = 0;
    const InputButton* b = pressed_button(button, result);
    return b && in_triangle(triangle, b->press_x, b->press_y) ? b->click_count : 0;
}

// Accepts any release in the area, however long the button was held and whatever its press count.
i32 InputDevice::release_in_area(i32 x1, i32 y1, i32 x2, i32 y2, i32 button) const {
    i32 result = 0;
    const InputButton* b = released_button(button, result);
    return b && in_rect(b->release_x, b->release_y, x1, y1, x2, y2) ? result : 0;
}

i32 InputDevice::release(i32 button) const {
    i32 result = 0;
    return released_button(button, result) ? result : 0;
}

i32 InputDevice::release_in_triangle(const i32* triangle, i32 button) const {
    i32 result = 0;
    const InputButton* b = released_button(button, result);
    return b && in_triangle(triangle, b->release_x, b->release_y) ? result : 0;
}

i32 InputDevice::is_button_down(i32 button) const {
    if (button == 0) return left_held;
    if (button == 1) return right_held;
    return 0;
}

// Reads the state as poll last saw it, so it can differ from is_button_down while events still
// wait in the ring. When both buttons are down and either is asked for, left wins.
i32 InputDevice::button_in_area(i32 x1, i32 y1, i32 x2, i32 y2, i32 button) const {
    if (!in_rect(x, y, x1, y1, x2, y2)) return 0;
    if ((button == 0 || button == 2) && left) return 1;
    if ((button == 1 || button == 2) && right) return 2;
    return 0;
}

// Both the press and the present position must lie in the area, so dragging in from outside does
// not count. The unsigned difference stays right when the millisecond clock wraps.
i32 InputDevice::long_press_in_area(i32 x1, i32 y1, i32 x2, i32 y2, i32 button, u32 ms) const {
    if (!in_rect(x, y, x1, y1, x2, y2)) return 0;
    const u32 now = misc.get_time_ms();
    if ((button == 0 || button == 2) && left_held &&
        in_rect(left_button.press_x, left_button.press_y, x1, y1, x2, y2) && now - left_held_since >= ms)
        return 1;
    if ((button == 1 || button == 2) && right_held &&
        in_rect(right_button.press_x, right_button.press_y, x1, y1, x2, y2) && now - right_held_since >= ms)
        return 2;
    return 0;
}

// Uses up the current press: the queries no longer see this event, and with a count of 0 the
// coming release cannot pass as a click.
void InputDevice::clear_press() {
    event_is_mouse = 0;
    left_button.click_count = 0;
    right_button.click_count = 0;
}

// The value counts only during a hold; with the button up the answer is 0 whatever was stored.
i32 InputDevice::get_button_value(i32 button) const {
    if (button == 0) return left_held ? button_value[0] : 0;
    if (button == 1) return right_held ? button_value[1] : 0;
    return 0;
}

void InputDevice::set_button_value(i32 button, i32 value) {
    if (button == 0 || button == 1) button_value[button] = value;
}

// ---------------------------------------------------------------- keyboard

i32 InputDevice::hold_repeat_count() const {
    // Gives the total number of strokes since the key went down, not those new since the last
    // call. With a delay of 400 and an interval of 50, 399 ms gives 1, 400 ms gives 2 and 520 ms
    // gives 2 + 120 / 50 = 4.
    if (!held_key) return 0;
    const u32 held = misc.get_time_ms() - held_since;
    if (held < u32(repeat_delay)) return 1;
    // An interval of 0 or less becomes 1 ms, which avoids dividing by zero.
    const u32 interval = repeat_interval > 0 ? u32(repeat_interval) : 1;
    return i32(2 + (held - u32(repeat_delay)) / interval);
}
