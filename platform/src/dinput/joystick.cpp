// Game controllers: SDL joysticks presented as DIJOYSTATE2 devices.
//
// Axes are taken in SDL's order as X, Y, Z, Rx, Ry, Rz and the two sliders
// (the order of the usual controller layouts), so an axis with instance
// number n sits at offset 4 n of the state; hats become the point-of-view
// controls (offset 32 + 4 n) and buttons follow at 48 + n.
#include <SDL.h>

#include <cstdio>
#include <cstring>

#include "dinput_internal.h"
#include "platform/clock.h"

namespace plat::dinput {

namespace {

// Reads controllers by polling SDL and turns the readings into DIJOYSTATE2 snapshots, the source
// of both immediate state and buffered items. Enumeration hands out GUIDs that carry SDL's
// instance id, and create_joystick turns such a GUID back into SDL's current index to open the
// controller. Acquiring takes a first snapshot; a poll then takes another, queues the differences
// and keeps the newer one. The functions at the end attach virtual joysticks to SDL, which makes
// them visible to the same enumeration and polling as real ones.
constexpr int MAX_AXES = 8;
constexpr int MAX_HATS = 4;
constexpr int MAX_BUTTONS = 128;

// Joystick instance GUIDs carry SDL's instance id in Data1 and this mark in the rest.
constexpr WORD MARK_DATA2 = 0x4A53;
constexpr BYTE MARK_DATA4[8] = {'V', 'T', 'J', 'O', 'Y', 'S', 'T', 'K'};

// Starts SDL's joystick part on first use. ready is 0 before the attempt, 1 after success and -1
// after failure; a failure is remembered and not tried again.
bool sdl_joysticks_ready() {
    static int ready = 0;
    if (ready == 0) {
        // SDL would take SIGTERM and SIGINT for an event nobody reads; the
        // program's own stop request handles them.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        // The condition covers the whole left side: already initialised, or initialised now with
        // result 0, gives 1.
        ready = SDL_WasInit(SDL_INIT_JOYSTICK) || SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0 ? 1 : -1;
        // Nobody reads joystick events; devices are read by polling.
        if (ready == 1) SDL_JoystickEventState(SDL_IGNORE);
    }
    return ready == 1;
}

GUID instance_guid(SDL_JoystickID id) {
    GUID guid = {DWORD(id), MARK_DATA2, 0, {}};
    std::memcpy(guid.Data4, MARK_DATA4, 8);
    return guid;
}

// SDL's device index of a joystick instance GUID; -1 when it is not attached.
int device_index(REFGUID guid) {
    // The mark is tested first, so a foreign GUID does not start SDL.
    if (!is_joystick_guid(guid) || !sdl_joysticks_ready()) return -1;
    // SDL's device indices shift as controllers come and go while the instance id stays, so the
    // index is looked up afresh for each call.
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (DWORD(SDL_JoystickGetDeviceInstanceID(i)) == guid.Data1) return i;
    return -1;
}

// The low byte holds the type and the next byte the subtype. A kind that SDL does not know, or
// that has no case here, is presented as a standard joystick.
DWORD device_type(int index) {
    switch (SDL_JoystickGetDeviceType(index)) {
    case SDL_JOYSTICK_TYPE_GAMECONTROLLER: return DI8DEVTYPE_GAMEPAD | (DI8DEVTYPEGAMEPAD_STANDARD << 8);
    case SDL_JOYSTICK_TYPE_WHEEL: return DI8DEVTYPE_DRIVING | (DI8DEVTYPEDRIVING_LIMITED << 8);
    case SDL_JOYSTICK_TYPE_FLIGHT_STICK: return DI8DEVTYPE_FLIGHT | (DI8DEVTYPEFLIGHT_STICK << 8);
    default: return DI8DEVTYPE_JOYSTICK | (DI8DEVTYPEJOYSTICK_STANDARD << 8);
    }
}

// The position axes and sliders are the state's first eight values.
LONG axis(const DIJOYSTATE2& state, int i) {
    // Copies by byte offset, so the separately named fields can be treated as one row: axis 5 is
    // the four bytes at offset 20.
    LONG value;
    std::memcpy(&value, reinterpret_cast<const BYTE*>(&state) + i * 4, 4);
    return value;
}

void set_axis(DIJOYSTATE2* state, int i, LONG value) { std::memcpy(reinterpret_cast<BYTE*>(state) + i * 4, &value, 4); }

// SDL reports an error as a negative count, which becomes 0 here, so the control loops then do
// nothing.
int clamp_count(int n, int most) { return n < 0 ? 0 : n > most ? most : n; }

// Angles are hundredths of a degree, clockwise from up. The centre and any other combination give
// 0xFFFFFFFF, as 0 already means up.
DWORD pov_from_hat(Uint8 hat) {
    switch (hat) {
    case SDL_HAT_UP: return 0;
    case SDL_HAT_RIGHTUP: return 4500;
    case SDL_HAT_RIGHT: return 9000;
    case SDL_HAT_RIGHTDOWN: return 13500;
    case SDL_HAT_DOWN: return 18000;
    case SDL_HAT_LEFTDOWN: return 22500;
    case SDL_HAT_LEFT: return 27000;
    case SDL_HAT_LEFTUP: return 31500;
    default: return 0xFFFFFFFF;
    }
}

// Owns the SDL handle it is given and closes it when destroyed. The control counts are fixed at
// construction and bound the loops over the controls.
class Joystick : public Device {
public:
    Joystick(SDL_Joystick* handle, int index) : Device(Kind::joystick), joystick(handle) {
        // The index is good only at this moment, so the type is fetched now; later calls go
        // through the handle.
        type = device_type(index);
        axes = clamp_count(SDL_JoystickNumAxes(handle), MAX_AXES);
        hats = clamp_count(SDL_JoystickNumHats(handle), MAX_HATS);
        buttons = clamp_count(SDL_JoystickNumButtons(handle), MAX_BUTTONS);
        // Every axis reports 0..65535 until the application sets a range.
        for (LONG& max : range_max) max = 65535;
    }

protected:
    ~Joystick() override { SDL_JoystickClose(joystick); }

    bool format_fits(const DIDATAFORMAT* f) const override { return f == &c_dfDIJoystick || f == &c_dfDIJoystick2; }

    // The plain joystick state has room for 32 buttons only.
    int buttons_in_format() const { return format == &c_dfDIJoystick && buttons > 32 ? 32 : buttons; }

    // Depends on the chosen format: a pad with 40 buttons counts 32 of them under the plain
    // format, and all 40 under the extended one or before a format is set.
    int object_count() const override { return axes + hats + buttons_in_format(); }

    // Indices run through axes, hats and buttons in that order. With 6 axes and 1 hat, index 6 is
    // hat 0 and index 7 is button instance 0, named "Button 1". Instance numbers start at 0 within
    // a kind, which axis_of and the offsets rely on.
    void object_at(int index, ObjectInfo* out) const override {
        static const GUID* const kinds[MAX_AXES] = {&GUID_XAxis,  &GUID_YAxis,  &GUID_ZAxis,  &GUID_RxAxis,
                                                    &GUID_RyAxis, &GUID_RzAxis, &GUID_Slider, &GUID_Slider};
        static const char* const names[MAX_AXES] = {"X Axis",     "Y Axis",     "Z Axis", "X Rotation",
                                                    "Y Rotation", "Z Rotation", "Slider", "Slider 2"};
        if (index < axes) {
            *out = {
                kinds[index], DWORD(index) * 4, DIDFT_ABSAXIS | DIDFT_MAKEINSTANCE(index), DIDOI_ASPECTPOSITION, {}};
            copy_name(out->name, sizeof(out->name), names[index]);
        } else if (index < axes + hats) {
            int hat = index - axes;
            *out = {&GUID_POV, DIJOFS_POV(hat), DIDFT_POV | DIDFT_MAKEINSTANCE(hat), 0, {}};
            std::snprintf(out->name, sizeof(out->name), "Hat Switch %d", hat);
        } else {
            int button = index - axes - hats;
            *out = {&GUID_Button, DIJOFS_BUTTON(button), DIDFT_PSHBUTTON | DIDFT_MAKEINSTANCE(button), 0, {}};
            std::snprintf(out->name, sizeof(out->name), "Button %d", button + 1);
        }
    }

    void fill_caps(DIDEVCAPS* caps) const override {
        caps->dwFlags = DIDC_POLLEDDEVICE | DIDC_POLLEDDATAFORMAT;
        if (SDL_JoystickGetAttached(joystick)) caps->dwFlags |= DIDC_ATTACHED;
        caps->dwDevType = type;
        caps->dwAxes = DWORD(axes);
        // This is the count for the device itself and is not cut to the 32 of the plain format.
        caps->dwButtons = DWORD(buttons);
        caps->dwPOVs = DWORD(hats);
    }

    void read_state(void* data) override {
        DIJOYSTATE2 state;
        // Does not update SDL first, so the values are those of the latest SDL update, normally
        // the one made by Poll.
        snapshot(&state);
        // The plain state is the leading part of the extended one, so copying dwDataSize bytes
        // serves both formats.
        std::memcpy(data, &state, format->dwDataSize);
    }

    HRESULT get_property(DIPROPERTY property, const ObjectInfo* object, DIPROPHEADER* header) override {
        int axis = axis_of(object);
        switch (property) {
        case DIPROP_AXISMODE: reinterpret_cast<DIPROPDWORD*>(header)->dwData = DIPROPAXISMODE_ABS; return DI_OK;
        case DIPROP_GRANULARITY:
            if (axis >= 0) {
                reinterpret_cast<DIPROPDWORD*>(header)->dwData = 1;
                return DI_OK;
            }
            if (object && DIDFT_GETTYPE(object->type) == DIDFT_POV) {
                reinterpret_cast<DIPROPDWORD*>(header)->dwData = 4500;  // eight-way hats
                return DI_OK;
            }
            return DIERR_UNSUPPORTED;
        case DIPROP_RANGE:
            // The axes may have different ranges, so there is no single answer for the whole
            // device.
            if (axis < 0) return object ? DIERR_UNSUPPORTED : DIERR_INVALIDPARAM;
            reinterpret_cast<DIPROPRANGE*>(header)->lMin = range_min[axis];
            reinterpret_cast<DIPROPRANGE*>(header)->lMax = range_max[axis];
            return DI_OK;
        default: return DIERR_UNSUPPORTED;
        }
    }

    HRESULT set_property(DIPROPERTY property, const ObjectInfo* object, const DIPROPHEADER* header) override {
        if (property == DIPROP_AXISMODE) {
            DWORD mode = reinterpret_cast<const DIPROPDWORD*>(header)->dwData;
            // Axes are absolute anyway, so this request succeeds without changing anything.
            // Relative mode is a valid value but not offered; other values are invalid.
            if (mode == DIPROPAXISMODE_ABS) return DI_OK;
            return mode == DIPROPAXISMODE_REL ? DIERR_UNSUPPORTED : DIERR_INVALIDPARAM;
        }
        if (property != DIPROP_RANGE) return DIERR_UNSUPPORTED;
        const DIPROPRANGE* range = reinterpret_cast<const DIPROPRANGE*>(header);
        // Equal limits are refused too, so the span used in scaled is always positive.
        if (range->lMin >= range->lMax) return DIERR_INVALIDPARAM;
        int axis = axis_of(object);
        if (object && axis < 0) return DIERR_UNSUPPORTED;
        // Without an object the range goes to all eight entries, including axes this controller
        // lacks, which are never read out.
        for (int i = 0; i < MAX_AXES; ++i) {
            if (object && i != axis) continue;
            range_min[i] = range->lMin;
            range_max[i] = range->lMax;
        }
        return DI_OK;
    }

    HRESULT on_acquire() override {
        if (!SDL_JoystickGetAttached(joystick)) return DIERR_UNPLUGGED;
        // This is the baseline for the first poll. Without it, that poll would report changes
        // against an older or empty snapshot.
        snapshot(&last);
        return DI_OK;
    }

    HRESULT on_poll() override {
        SDL_JoystickUpdate();
        // The base Poll answers this result by releasing the device. The test comes before the
        // snapshot so that a missing controller is not read as a change.
        if (!SDL_JoystickGetAttached(joystick)) return DIERR_INPUTLOST;
        DIJOYSTATE2 now;
        snapshot(&now);
        // Must come before last is overwritten, since it compares the two snapshots.
        queue_changes(now);
        last = now;
        return DI_OK;
    }

private:
    // Gives the index into the range arrays, or -1 for the device itself and for hats and buttons.
    int axis_of(const ObjectInfo* object) const {
        if (!object || !(DIDFT_GETTYPE(object->type) & DIDFT_AXIS)) return -1;
        return int(DIDFT_GETINSTANCE(object->type));
    }

    LONG scaled(int axis, Sint16 value) const {
        // Maps -32768 to the minimum and 32767 to the maximum. For a range of -1000 to 1000 the
        // span is 2000, and value 0 gives 32768 * 2000 / 65535 = 1000, so the result is 0. The
        // 64-bit type is needed because a wide range overflows 32 bits both in the subtraction and
        // in the product.
        long long span = (long long)range_max[axis] - range_min[axis];
        return LONG(range_min[axis] + ((long long)value + 32768) * span / 65535);
    }

    void snapshot(DIJOYSTATE2* state) const {
        // Axes and buttons the controller lacks stay 0, as do the velocity, acceleration and force
        // fields. Missing hats need the explicit centre value below.
        std::memset(state, 0, sizeof(*state));
        for (int i = 0; i < axes; ++i) set_axis(state, i, scaled(i, SDL_JoystickGetAxis(joystick, i)));
        for (int i = 0; i < MAX_HATS; ++i)
            state->rgdwPOV[i] = i < hats ? pov_from_hat(SDL_JoystickGetHat(joystick, i)) : 0xFFFFFFFF;
        for (int i = 0; i < buttons; ++i) state->rgbButtons[i] = SDL_JoystickGetButton(joystick, i) ? 0x80 : 0;
    }

    // Buffered items for what changed since the previous poll.
    void queue_changes(const DIJOYSTATE2& now) {
        // Changes found in one poll share a time stamp but take their own sequence numbers. A
        // button pressed and released between two polls leaves no item. A number is taken even
        // when push_item drops the item because buffering is off.
        DWORD time = time_ms();
        for (int i = 0; i < axes; ++i)
            if (axis(last, i) != axis(now, i)) push_item(DWORD(i) * 4, DWORD(axis(now, i)), time, take_sequence());
        for (int i = 0; i < hats; ++i)
            if (last.rgdwPOV[i] != now.rgdwPOV[i]) push_item(DIJOFS_POV(i), now.rgdwPOV[i], time, take_sequence());
        for (int i = 0; i < buttons_in_format(); ++i)
            if (last.rgbButtons[i] != now.rgbButtons[i])
                push_item(DIJOFS_BUTTON(i), now.rgbButtons[i], time, take_sequence());
    }

    SDL_Joystick* joystick;
    DWORD type = 0;
    int axes = 0;
    int hats = 0;
    int buttons = 0;
    LONG range_min[MAX_AXES]{};
    LONG range_max[MAX_AXES];
    DIJOYSTATE2 last{};
};

}  // namespace

bool is_joystick_guid(REFGUID guid) {
    return guid.Data2 == MARK_DATA2 && guid.Data3 == 0 && std::memcmp(guid.Data4, MARK_DATA4, 8) == 0;
}

int joystick_count() {
    if (!sdl_joysticks_ready()) return 0;
    SDL_JoystickUpdate();  // notices controllers plugged in meanwhile
    int n = SDL_NumJoysticks();
    return n < 0 ? 0 : n;
}

bool joystick_instance(int index, DIDEVICEINSTANCE* out) {
    // joystick_count updates SDL again, so the index is tested against the list as it is now.
    if (index < 0 || index >= joystick_count()) return false;
    SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
    if (id < 0) return false;
    out->guidInstance = instance_guid(id);
    // Product ids in the usual vendor/product form.
    DWORD vendor = SDL_JoystickGetDeviceVendor(index);
    DWORD product = SDL_JoystickGetDeviceProduct(index);
    // The vendor is the low half and the product the high half: vendor 0x1234 and product 0x5678
    // give 0x56781234.
    out->guidProduct = {vendor | (product << 16), 0, 0, {0, 0, 'P', 'I', 'D', 'V', 'I', 'D'}};
    out->dwDevType = device_type(index);
    const char* name = SDL_JoystickNameForIndex(index);
    copy_name(out->tszInstanceName, MAX_PATH_DI, name ? name : "Game Controller");
    copy_name(out->tszProductName, MAX_PATH_DI, name ? name : "Game Controller");
    return true;
}

bool joystick_attached(REFGUID guid) { return device_index(guid) >= 0; }

HRESULT create_joystick(REFGUID guid, IDirectInputDevice8** out) {
    int index = device_index(guid);
    if (index < 0) return DIERR_DEVICENOTREG;
    SDL_Joystick* handle = SDL_JoystickOpen(index);
    if (!handle) return DIERR_DEVICENOTREG;
    *out = new Joystick(handle, index);
    return DI_OK;
}

}  // namespace plat::dinput

namespace plat {

namespace {

constexpr int MAX_VIRTUAL = 8;
SDL_Joystick* virtual_pads[MAX_VIRTUAL];

// An id out of range and an empty slot both give null, which the setters turn into false.
SDL_Joystick* virtual_pad(int id) { return id >= 0 && id < MAX_VIRTUAL ? virtual_pads[id] : nullptr; }

}  // namespace

// Returns a slot number in virtual_pads, not SDL's device index, which may change later. The
// result is -1 when SDL is not ready, the slots are full or SDL refuses.
int attach_virtual_joystick(int axes, int buttons, int hats) {
    if (!dinput::sdl_joysticks_ready()) return -1;
    int slot = 0;
    while (slot < MAX_VIRTUAL && virtual_pads[slot]) ++slot;
    if (slot == MAX_VIRTUAL) return -1;
    int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, axes, buttons, hats);
    if (index < 0) return -1;
    virtual_pads[slot] = SDL_JoystickOpen(index);
    if (!virtual_pads[slot]) {
        // Takes the joystick out of SDL again, since without a slot no caller could ever detach
        // it.
        SDL_JoystickDetachVirtual(index);
        return -1;
    }
    return slot;
}

bool set_virtual_joystick_axis(int id, int axis, int value) {
    SDL_Joystick* pad = virtual_pad(id);
    // Limits the value before the cast to 16 bits, where 40000 would turn into -25536. SDL applies
    // the new value at its next joystick update, so a device sees it after a poll.
    if (value < -32768) value = -32768;
    if (value > 32767) value = 32767;
    return pad && SDL_JoystickSetVirtualAxis(pad, axis, Sint16(value)) == 0;
}

bool set_virtual_joystick_button(int id, int button, bool down) {
    SDL_Joystick* pad = virtual_pad(id);
    return pad && SDL_JoystickSetVirtualButton(pad, button, down ? SDL_PRESSED : SDL_RELEASED) == 0;
}

bool set_virtual_joystick_hat(int id, int hat, int value) {
    SDL_Joystick* pad = virtual_pad(id);
    // Keeps the four direction bits: 0x13 becomes 3, which is up and right.
    return pad && SDL_JoystickSetVirtualHat(pad, hat, Uint8(value & 0x0F)) == 0;
}

void detach_virtual_joystick(int id) {
    SDL_Joystick* pad = virtual_pad(id);
    if (!pad) return;
    // The id has to be read while the handle is still open. It then finds the current device
    // index, which SDL needs for detaching and which may differ from the one at attachment.
    SDL_JoystickID instance = SDL_JoystickInstanceID(pad);
    SDL_JoystickClose(pad);
    virtual_pads[id] = nullptr;
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_JoystickGetDeviceInstanceID(i) == instance) {
            SDL_JoystickDetachVirtual(i);
            break;
        }
}

}  // namespace plat
