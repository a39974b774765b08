/*
 * Reads joysticks through DirectInput and turns changes in their state into control events.
 * ControllerSet enumerates the devices and gives each one it can set up to a free GameController,
 * which then enumerates the device's objects and records where each axis, hat and button lies in
 * the raw state. Polling copies the raw bytes into a ControllerState and compares its controls
 * with those of the preceding reading. Snapshots find their maps by index through the shared
 * table, so that must be set before a control can be tested.
 */
#include "engine/app/controller.h"

#include <cstring>
#include <initializer_list>

#include "engine/base/misc.h"

const GameController* GameController::table = nullptr;

namespace {

// GetDeviceState needs the size of the data format set on the device, here c_dfDIJoystick2, whose
// image is DIJOYSTATE2.
constexpr i32 kStateSize = sizeof(DIJOYSTATE2);

// Control positions of buttons 1..10.
constexpr i32 kButtonPosition[10] = {0, 1, 2, 3, 4, 5, 8, 9, 7, 6};

// Matches exact directions only. A centred hat, -1 in the axis array, becomes 4294967295 here and
// matches none.
bool hat_is(u32 value, std::initializer_list<u32> directions) {
    for (u32 d : directions)
        if (value == d) return true;
    return false;
}

BOOL object_callback(const DIDEVICEOBJECTINSTANCE* object, void* ref) {
    return static_cast<GameController*>(ref)->on_object_found(object);
}

BOOL device_callback(const DIDEVICEINSTANCE* instance, void* ref) {
    return static_cast<ControllerSet*>(ref)->on_controller_found(instance);
}

}  // namespace

// Null before ControllerSet::init sets the table and for a snapshot whose controller is still -1,
// so control_on reads such snapshots as all off.
const GameController* ControllerState::record() const {
    if (!GameController::table || controller < 0 || controller >= GameController::kCount) return nullptr;
    return &GameController::table[controller];
}

i32 ControllerState::control_on(i32 position) const {
    const GameController* c = record();
    if (!c || position < 0 || position >= GameController::kControls) return 0;
    i32 n = c->control_map[position];
    if (n < 0) {
        // Undoes the 1-based negative coding: map byte -7 gives button index 6.
        i32 b = -n - 1;
        return b < c->button_count && button[b] ? 1 : 0;
    }
    if (n > 0) {
        i32 a = n - 1;
        if (a >= c->axis_count) return 0;
        // In 64 bits: a hat's range (up to the largest 32-bit value) would
        // overflow the sum.
        return 2 * i64(axis[a]) > i64(c->axis_min[a]) + i64(c->axis_max[a]) ? 1 : 0;
    }
    return 0;
}

// Drops the device pointer without releasing it, so a held reference must be given up first, as
// release() does.
void GameController::clear() {
    device = nullptr;
    axis_count = 0;
    button_count = 0;
    std::memset(axis_offset, 0, sizeof(axis_offset));
    std::memset(button_offset, 0, sizeof(button_offset));
    std::memset(axis_min, 0, sizeof(axis_min));
    std::memset(axis_max, 0, sizeof(axis_max));
    std::memset(axis_map, 0, sizeof(axis_map));
    std::memset(control_map, 0, sizeof(control_map));
}

void GameController::attach(IDirectInputDevice8* device_in, i32 axes, i32 buttons) {
    // Gives up the earlier device and zeroes the record. The counts must be set after this,
    // because on_object_found appends from them.
    release();
    device = device_in;
    device->AddRef();
    axis_count = i8(axes);
    button_count = i8(buttons);
    std::memset(axis_map, 0, sizeof(axis_map));
    std::memset(control_map, 0, sizeof(control_map));
    device->EnumObjects(object_callback, this, DIDFT_ALL);
}

void GameController::release() {
    if (device) {
        device->Unacquire();
        device->Release();
    }
    clear();
}

BOOL GameController::on_object_found(const DIDEVICEOBJECTINSTANCE* object) {
    DWORD type = DIDFT_GETTYPE(object->dwType);
    i32 instance = i32(DIDFT_GETINSTANCE(object->dwType));
    if (type & DIDFT_AXIS) {
        // Returns continue, not stop, so that buttons listed after a surplus axis are still found.
        if (axis_count >= kMaxAxes) return DIENUM_CONTINUE;
        i32 a = axis_count++;
        // The raw state starts with eight 4-byte axis values, followed by four 4-byte hats from
        // byte 32 and 128 button bytes from byte 48.
        axis_offset[a] = 4 * instance;
        DIPROPRANGE range{};
        range.diph.dwSize = sizeof(range);
        range.diph.dwHeaderSize = sizeof(DIPROPHEADER);
        range.diph.dwObj = object->dwType;
        range.diph.dwHow = DIPH_BYID;
        if (device->GetProperty(DIPROP_RANGE, &range.diph) == DI_OK) {
            axis_min[a] = range.lMin;
            axis_max[a] = range.lMax;
        } else {
            // With no range from the driver, the midpoint becomes 0, so any positive value counts
            // as on in control_on.
            axis_min[a] = -1;
            axis_max[a] = 1;
        }
        // Other axes, such as sliders, keep their place in the axis arrays and are read by
        // polling, but get no slot.
        i32 slot = -1;
        if (object->guidType == GUID_XAxis)
            slot = 0;
        else if (object->guidType == GUID_YAxis)
            slot = 1;
        else if (object->guidType == GUID_RzAxis)
            slot = 2;
        else if (object->guidType == GUID_ZAxis)
            slot = 3;
        if (slot >= 0) axis_map[slot] = i8(a + 1);
    } else if (type & DIDFT_POV) {
        if (axis_count >= kMaxAxes) return DIENUM_CONTINUE;
        i32 a = axis_count++;
        axis_offset[a] = 32 + 4 * instance;
        axis_min[a] = 2147483647;
        axis_max[a] = 36000;
        // Only the first hat is mapped. Both slots name the same axis entry, and axis_value splits
        // its angle into a horizontal and a vertical part.
        if (instance == 0) axis_map[4] = axis_map[5] = i8(a + 1);
    } else if (type & DIDFT_BUTTON) {
        if (button_count >= kMaxButtons) return DIENUM_CONTINUE;
        i32 b = button_count++;
        button_offset[b] = 48 + instance;
        // The seventh button (b = 6) puts -7 at position 8. Buttons 11 and 12 are recorded and
        // read but bound to no control.
        if (b < 10) control_map[kButtonPosition[b]] = i8(-(b + 1));
    }
    return DIENUM_CONTINUE;
}

i32 GameController::axis_value(const ControllerState& s, i32 slot) const {
    if (slot < 0 || slot >= kAxisSlots) return 0;
    i32 n = axis_map[slot];
    if (n < 0) {
        i32 b = -n - 1;
        return b < ControllerState::kButtons ? s.button[b] : 0;
    }
    if (n == 0 || n > kMaxAxes) return 0;
    i32 v = s.axis[n - 1];
    // Hat angles are hundredths of a degree clockwise from up. 4500, up and right, is in a list of
    // both slots: 127 here and -127 in slot 5.
    if (slot == 4) {
        if (hat_is(u32(v), {4500, 9000, 13500})) return 127;
        if (hat_is(u32(v), {22500, 27000, 31500})) return -127;
        return 0;
    }
    if (slot == 5) {
        if (hat_is(u32(v), {0, 4500, 31500, 36000})) return -127;
        if (hat_is(u32(v), {13500, 18000, 22500})) return 127;
        return 0;
    }
    return v;
}

void GameController::axis_range(i32 slot, i32* minimum, i32* maximum) const {
    *minimum = *maximum = 0;
    // Hats report the span axis_value produces, since the pair stored for them, 2147483647 and
    // 36000, is not a usable range.
    if (slot == 4 || slot == 5) {
        *minimum = -127;
        *maximum = 127;
        return;
    }
    if (slot < 0 || slot >= kAxisSlots) return;
    i32 n = axis_map[slot];
    if (n < 0) {
        *maximum = 1;
    } else if (n > 0 && n <= kMaxAxes) {
        *minimum = axis_min[n - 1];
        *maximum = axis_max[n - 1];
    }
}

ControllerSet::ControllerSet() {
    // Zero would be a valid controller index, so the value-initialised snapshots must be marked as
    // belonging to none.
    for (i32 i = 0; i < GameController::kCount; ++i) state[i].controller = prev_state[i].controller = -1;
}

void ControllerSet::init(IDirectInput8* direct_input_in, HWND window_in, QueueFn queue_in, void* owner) {
    // Frees the records of an earlier init, which would otherwise count as in use during the
    // enumeration below.
    release();
    direct_input = direct_input_in;
    window = window_in;
    queue = queue_in;
    queue_owner = owner;
    GameController::table = controller;
    if (direct_input) direct_input->EnumDevices(DI8DEVCLASS_GAMECTRL, device_callback, this, DIEDFL_ATTACHEDONLY);
}

void ControllerSet::release() {
    for (GameController& c : controller) c.release();
    // Clears the table only if it points at this set's records, so destroying one set leaves
    // another's table in place.
    if (GameController::table == controller) GameController::table = nullptr;
    // The pointer is only forgotten: init took no reference on it, so its owner must keep it alive
    // while this set uses it.
    direct_input = nullptr;
}

i32 ControllerSet::attached() const {
    i32 n = 0;
    for (const GameController& c : controller) n += c.device ? 1 : 0;
    return n;
}

BOOL ControllerSet::on_controller_found(const DIDEVICEINSTANCE* instance) {
    GameController* free_record = nullptr;
    for (GameController& c : controller) {
        if (!c.device) {
            free_record = &c;
            break;
        }
    }
    if (!free_record) return DIENUM_STOP;

    IDirectInputDevice8* device = nullptr;
    if (direct_input->CreateDevice(instance->guidInstance, &device, nullptr) != DI_OK || !device)
        return DIENUM_CONTINUE;
    DIDEVCAPS caps{};
    caps.dwSize = sizeof(caps);
    // The data format has to be set before the device can be acquired. If any step fails, the
    // record stays free for the next device and the Release below destroys this one.
    if (device->SetDataFormat(&c_dfDIJoystick2) == DI_OK &&
        device->SetCooperativeLevel(window, DISCL_EXCLUSIVE | DISCL_FOREGROUND) == DI_OK &&
        device->GetCapabilities(&caps) == DI_OK)
        free_record->attach(device, 0, 0);
    device->Release();  // the record holds its own reference
    return DIENUM_CONTINUE;
}

// Must run before the tick's polls, or prev_state would already hold the new readings.
void ControllerSet::begin_tick() { std::memcpy(prev_state, state, sizeof(state)); }

i32 ControllerSet::poll_controllers(i32 index) {
    i32 first = 0, last = GameController::kCount - 1;
    if (index >= 0 && index < GameController::kCount) first = last = index;
    i32 queued = 0;
    for (i32 i = first; i <= last; ++i) {
        GameController& c = controller[i];
        if (!c.device) continue;
        // Only negative results are failures; DI_NOEFFECT is positive and means the device needs
        // no polling. Foreground access is lost when the window loses focus, so a failure leads to
        // a new Acquire.
        if (c.device->Poll() < 0) {
            HRESULT acquired = c.device->Acquire();
            // A controller that can't be acquired keeps its last snapshot, so a held button stays
            // down and no off event is sent.
            if (acquired != DI_OK && acquired != DI_NOEFFECT) continue;
            // A polled device's state is fresh only after a poll.
            c.device->Poll();
        }
        u8 raw[kStateSize];
        if (c.device->GetDeviceState(kStateSize, raw) != DI_OK) continue;

        // Copied before the snapshot is overwritten. Comparing with this instead of prev_state
        // reports a change once even when several polls fall within one tick.
        ControllerState old = state[i];
        ControllerState& now = state[i];
        now.controller = i;
        for (i32 a = 0; a < c.axis_count; ++a) {
            i32 offset = c.axis_offset[a];
            if (offset < 0 || offset + 4 > kStateSize) continue;
            std::memcpy(&now.axis[a], raw + offset, 4);
        }
        for (i32 b = 0; b < c.button_count && b < ControllerState::kButtons; ++b) {
            i32 offset = c.button_offset[b];
            if (offset < 48 || offset >= 48 + 128) continue;
            now.button[b] = (raw[offset] & 0x80) ? 1 : 0;
        }
        // Runs after all axes and buttons are stored, so each event from this reading carries the
        // same complete snapshot.
        for (i32 position = 0; position < GameController::kControls; ++position) {
            i32 on = now.control_on(position);
            // On a controller's first reading the old index is -1 and everything counts as off, so
            // a button already held queues an on event.
            i32 was = old.controller == i ? old.control_on(position) : 0;
            if (on == was) continue;
            if (queue) queue(queue_owner, on ? 3 : 7, misc.get_time_ms(), i, position, now);
            queued = 1;
        }
    }
    return queued;
}
