// The system mouse and keyboard, and the entry points that feed them.
#include <cstdio>
#include <cstring>

#include "dinput_internal.h"
#include "platform/input_feed.h"

namespace plat::dinput {

namespace {

// The values are matched to the fields by position, so the order here must follow the declaration
// of Hardware. All devices and feed functions share this one object.
Hardware the_hardware = {{}, {}, true, false, false, false, 1};

// Sets the object count, the reported capabilities, the buttons copied by read_state and the range
// feed_mouse_button accepts, so these change together.
constexpr int MOUSE_BUTTONS = 4;

// Button states live in the shared hardware object, while axis movement is kept per device,
// because each one starts, reads and clears its totals on its own.
class Mouse : public Device {
public:
    Mouse() : Device(Kind::mouse) {}

    // `axis` is 0, 1 or 2 for X, Y and wheel and is used as an index unchecked. Movement while the
    // device is not acquired is lost to it, even for the absolute position.
    void axis_moved(int axis, LONG delta, DWORD time, DWORD sequence) {
        if (!acquired()) return;
        // Wrapping sums: a long session of movement must not overflow.
        position[axis] = LONG(DWORD(position[axis]) + DWORD(delta));
        accumulated[axis] = LONG(DWORD(accumulated[axis]) + DWORD(delta));
        const DWORD offsets[3] = {DIMOFS_X, DIMOFS_Y, DIMOFS_Z};
        // With the position at 10 and a delta of 5, an absolute device queues 15 and a relative
        // one queues 5.
        LONG data = absolute ? position[axis] : delta;
        push_item(offsets[axis], DWORD(data), time, sequence);
    }

protected:
    // Compares addresses, not contents: a caller's own copy of a standard format is refused.
    // read_state relies on this, since it only knows these two layouts.
    bool format_fits(const DIDATAFORMAT* f) const override { return f == &c_dfDIMouse || f == &c_dfDIMouse2; }

    int object_count() const override { return 3 + MOUSE_BUTTONS; }

    void object_at(int index, ObjectInfo* out) const override {
        static const GUID* const kinds[3] = {&GUID_XAxis, &GUID_YAxis, &GUID_ZAxis};
        static const char* const names[3] = {"X-axis", "Y-axis", "Wheel"};
        // Indices 0 to 2 are the axes, each a four-byte LONG, so index 2 lands at offset 8.
        if (index < 3) {
            *out = {kinds[index], DIMOFS_X + DWORD(index) * 4, DIDFT_RELAXIS | DIDFT_MAKEINSTANCE(index), 0, {}};
            copy_name(out->name, sizeof(out->name), names[index]);
        } else {
            // Button instances start again at 0; the type bits keep them apart from the axes.
            // Index 5 becomes button 2.
            int button = index - 3;
            *out = {&GUID_Button, DIMOFS_BUTTON0 + DWORD(button), DIDFT_PSHBUTTON | DIDFT_MAKEINSTANCE(button), 0, {}};
            std::snprintf(out->name, sizeof(out->name), "Button %d", button);
        }
    }

    void fill_caps(DIDEVCAPS* caps) const override {
        caps->dwFlags = DIDC_ATTACHED;
        caps->dwDevType = DI8DEVTYPE_MOUSE | (DI8DEVTYPEMOUSE_TRADITIONAL << 8);
        caps->dwAxes = 3;
        caps->dwButtons = MOUSE_BUTTONS;
    }

    void read_state(void* data) override {
        // Both mouse states start with the three axes and the buttons.
        DIMOUSESTATE2 state;
        std::memset(&state, 0, sizeof(state));
        // Absolute mode reads the running position, which the clearing below leaves alone.
        const LONG* source = absolute ? position : accumulated;
        state.lX = source[0];
        state.lY = source[1];
        state.lZ = source[2];
        for (int i = 0; i < MOUSE_BUTTONS; ++i) state.rgbButtons[i] = the_hardware.buttons[i];
        // Relative axes report the movement since the previous read.
        accumulated[0] = accumulated[1] = accumulated[2] = 0;
        // The format's size picks the layout: 16 bytes take in the four buttons, 20 bytes add four
        // more that stay zero. A format must have been set before this runs.
        std::memcpy(data, &state, format->dwDataSize);
    }

    HRESULT get_property(DIPROPERTY property, const ObjectInfo* object, DIPROPHEADER* header) override {
        // A null object means the whole device, for which granularity and range are unsupported.
        bool axis = object && (DIDFT_GETTYPE(object->type) & DIDFT_AXIS);
        switch (property) {
        case DIPROP_AXISMODE:
            reinterpret_cast<DIPROPDWORD*>(header)->dwData = absolute ? DIPROPAXISMODE_ABS : DIPROPAXISMODE_REL;
            return DI_OK;
        case DIPROP_GRANULARITY:
            if (!axis) return DIERR_UNSUPPORTED;
            // The wheel moves in notches of 120; the other axes in single mickeys.
            reinterpret_cast<DIPROPDWORD*>(header)->dwData = object->offset == DIMOFS_Z ? 120 : 1;
            return DI_OK;
        case DIPROP_RANGE:
            if (!axis) return DIERR_UNSUPPORTED;
            reinterpret_cast<DIPROPRANGE*>(header)->lMin = DIPROPRANGE_NOMIN;
            reinterpret_cast<DIPROPRANGE*>(header)->lMax = DIPROPRANGE_NOMAX;
            return DI_OK;
        default: return DIERR_UNSUPPORTED;
        }
    }

    HRESULT set_property(DIPROPERTY property, const ObjectInfo* object, const DIPROPHEADER* header) override {
        if (property != DIPROP_AXISMODE || object) return DIERR_UNSUPPORTED;
        DWORD mode = reinterpret_cast<const DIPROPDWORD*>(header)->dwData;
        // Checked before the assignment, so a bad value leaves the mode unchanged.
        if (mode != DIPROPAXISMODE_ABS && mode != DIPROPAXISMODE_REL) return DIERR_INVALIDPARAM;
        absolute = mode == DIPROPAXISMODE_ABS;
        return DI_OK;
    }

    HRESULT on_acquire() override {
        // Drops movement left unread from an earlier acquisition; `position` carries on.
        accumulated[0] = accumulated[1] = accumulated[2] = 0;
        return DI_OK;
    }

private:
    bool absolute = false;
    LONG position[3] = {};
    LONG accumulated[3] = {};
};

// Holds no state of its own: every keyboard device reads the shared key bytes, and a key's DIK
// code serves as both its offset and its instance number.
class Keyboard : public Device {
public:
    Keyboard() : Device(Kind::keyboard) {}

protected:
    bool format_fits(const DIDATAFORMAT* f) const override { return f == &c_dfDIKeyboard; }

    int object_count() const override { return keyboard_key_count(); }

    void object_at(int index, ObjectInfo* out) const override {
        DWORD dik = DWORD(keyboard_key(index));
        *out = {&GUID_Key, dik, DIDFT_PSHBUTTON | DIDFT_MAKEINSTANCE(dik), 0, {}};
        copy_name(out->name, sizeof(out->name), dik_name(int(dik)));
    }

    void fill_caps(DIDEVCAPS* caps) const override {
        caps->dwFlags = DIDC_ATTACHED;
        caps->dwDevType = DI8DEVTYPE_KEYBOARD | (DI8DEVTYPEKEYBOARD_PCENH << 8);
        caps->dwButtons = DWORD(keyboard_key_count());
    }

    // One byte per DIK code, 0x80 while down, which is the layout of the one format accepted
    // above.
    void read_state(void* data) override { std::memcpy(data, the_hardware.keys, 256); }

    // An exclusive keyboard cannot also read in the background.
    bool level_supported(DWORD flags) const override {
        return !((flags & DISCL_EXCLUSIVE) && (flags & DISCL_BACKGROUND));
    }
};

}  // namespace

Hardware& hardware() { return the_hardware; }

// Taken once per event and passed to all devices, so items from mouse and keyboard can be put in
// order.
DWORD take_sequence() { return the_hardware.next_sequence++; }

IDirectInputDevice8* create_mouse() { return new Mouse(); }
IDirectInputDevice8* create_keyboard() { return new Keyboard(); }

// The cast is unchecked: callers must test for Kind::mouse first.
void mouse_axis_moved(Device* mouse, int axis, LONG delta, DWORD time, DWORD sequence) {
    static_cast<Mouse*>(mouse)->axis_moved(axis, delta, time, sequence);
}

}  // namespace plat::dinput

namespace plat {

using namespace dinput;

void feed_key(int sdl_scancode, bool down, std::uint32_t time_ms) {
    int dik = dik_from_sdl_scancode(sdl_scancode);
    if (dik == 0) return;
    BYTE value = down ? 0x80 : 0;
    // Held keys do not repeat.
    if (the_hardware.keys[dik] == value) return;
    the_hardware.keys[dik] = value;
    // Locks flip on the press only, and the repeat test above ensures one flip per press.
    if (down) {
        if (dik == DIK_CAPITAL) the_hardware.caps_lock = !the_hardware.caps_lock;
        if (dik == DIK_NUMLOCK) the_hardware.num_lock = !the_hardware.num_lock;
        if (dik == DIK_SCROLL) the_hardware.scroll_lock = !the_hardware.scroll_lock;
    }
    DWORD sequence = take_sequence();
    for (Device* d = first_device(); d; d = d->next)
        if (d->kind() == Kind::keyboard) d->push_item(DWORD(dik), value, time_ms, sequence);
}

void feed_mouse_motion(int dx, int dy, std::uint32_t time_ms) {
    if (dx == 0 && dy == 0) return;
    // Both axes of one movement share a sequence number: they happened together.
    DWORD sequence = take_sequence();
    for (Device* d = first_device(); d; d = d->next) {
        if (d->kind() != Kind::mouse) continue;
        if (dx) mouse_axis_moved(d, 0, dx, time_ms, sequence);
        if (dy) mouse_axis_moved(d, 1, dy, time_ms, sequence);
    }
}

void feed_mouse_button(int button, bool down, std::uint32_t time_ms) {
    if (button < 0 || button >= MOUSE_BUTTONS) return;
    BYTE value = down ? 0x80 : 0;
    // An unchanged state returns before a sequence number is used up.
    if (the_hardware.buttons[button] == value) return;
    the_hardware.buttons[button] = value;
    DWORD sequence = take_sequence();
    for (Device* d = first_device(); d; d = d->next)
        if (d->kind() == Kind::mouse) d->push_item(DIMOFS_BUTTON0 + DWORD(button), value, time_ms, sequence);
}

void feed_mouse_wheel(int notches, std::uint32_t time_ms) {
    if (notches == 0) return;
    // 17895697 notches, which times 120 is 2147483640 and still fits a LONG.
    constexpr int most = 0x7FFFFFFF / 120;
    if (notches > most) notches = most;
    if (notches < -most) notches = -most;
    DWORD sequence = take_sequence();
    for (Device* d = first_device(); d; d = d->next)
        if (d->kind() == Kind::mouse) mouse_axis_moved(d, 2, LONG(notches) * 120, time_ms, sequence);
}

void feed_focus(bool active) {
    the_hardware.focus = active;
    if (active) return;
    // Devices are told first, while the key and button bytes still hold their last values.
    for (Device* d = first_device(); d; d = d->next) d->lose_focus();
    // Releases made while another window has the focus never reach us, so
    // held keys and buttons are let go now rather than staying down.
    std::memset(the_hardware.keys, 0, sizeof(the_hardware.keys));
    std::memset(the_hardware.buttons, 0, sizeof(the_hardware.buttons));
}

bool input_focus() { return the_hardware.focus; }

// Leaves the sequence counter and each device's own axis totals alone.
void reset_input() {
    std::memset(the_hardware.keys, 0, sizeof(the_hardware.keys));
    std::memset(the_hardware.buttons, 0, sizeof(the_hardware.buttons));
    the_hardware.focus = true;
    the_hardware.caps_lock = the_hardware.num_lock = the_hardware.scroll_lock = false;
}

void set_next_input_sequence(std::uint32_t sequence) { the_hardware.next_sequence = sequence; }

}  // namespace plat
