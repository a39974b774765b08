#pragma once
// Shared parts of the input devices: the device base class with acquisition,
// item buffer and property plumbing; the state of the physical keyboard and
// mouse as fed in by the window layer; the list of live devices.
#include "platform/dinput.h"

namespace plat::dinput {

// One object of a device as EnumObjects and the property calls see it.
struct ObjectInfo {
    const GUID* kind;
    DWORD offset;  // in the device's standard data format
    DWORD type;    // DIDFT_ kind | DIDFT_MAKEINSTANCE(instance)
    DWORD flags;
    char name[40];
};

enum class Kind { mouse, keyboard, joystick };

class Device : public IDirectInputDevice8 {
public:
    explicit Device(Kind kind);

    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetCapabilities(DIDEVCAPS* caps) override;
    HRESULT EnumObjects(LPDIENUMDEVICEOBJECTSCALLBACK callback, void* ref, DWORD flags) override;
    HRESULT GetProperty(DIPROPERTY property, DIPROPHEADER* header) override;
    HRESULT SetProperty(DIPROPERTY property, const DIPROPHEADER* header) override;
    HRESULT Acquire() override;
    HRESULT Unacquire() override;
    HRESULT GetDeviceState(DWORD size, void* data) override;
    HRESULT GetDeviceData(DWORD item_size, DIDEVICEOBJECTDATA* items, DWORD* count, DWORD flags) override;
    HRESULT SetDataFormat(const DIDATAFORMAT* format) override;
    HRESULT SetCooperativeLevel(HWND window, DWORD flags) override;
    HRESULT Poll() override;

    Kind kind() const { return device_kind; }
    bool acquired() const { return state == Acquisition::on; }
    // The window lost the focus: a foreground device loses its acquisition.
    void lose_focus();
    // Appends an item; a full buffer drops its oldest item and notes the overflow.
    void push_item(DWORD offset, DWORD data, DWORD time, DWORD sequence);

    Device* next = nullptr;  // list of live devices
    Device* prev = nullptr;

protected:
    ~Device() override;

    virtual bool format_fits(const DIDATAFORMAT* format) const = 0;
    virtual int object_count() const = 0;
    virtual void object_at(int index, ObjectInfo* out) const = 0;
    virtual void fill_caps(DIDEVCAPS* caps) const = 0;
    // Writes the data format's state (the size is already checked).
    virtual void read_state(void* data) = 0;
    // Kind-specific properties; `object` is null for the device itself.
    // BUFFERSIZE is handled by the base.
    virtual HRESULT get_property(DIPROPERTY property, const ObjectInfo* object, DIPROPHEADER* header);
    virtual HRESULT set_property(DIPROPERTY property, const ObjectInfo* object, const DIPROPHEADER* header);
    virtual bool level_supported(DWORD flags) const;
    virtual HRESULT on_acquire() { return DI_OK; }
    virtual void on_unacquire() {}
    // Called by Poll on an acquired device; DIERR_INPUTLOST unacquires it.
    virtual HRESULT on_poll() { return DI_NOEFFECT; }

    const DIDATAFORMAT* format = nullptr;
    DWORD level = DISCL_NONEXCLUSIVE | DISCL_BACKGROUND;

private:
    enum class Acquisition { off, on, lost };

    // DI_OK when the device may be read; otherwise the result to give.
    HRESULT check_readable();
    HRESULT find_object(const DIPROPHEADER* header, ObjectInfo* out) const;

    Kind device_kind;
    ULONG refs = 1;
    Acquisition state = Acquisition::off;
    DIDEVICEOBJECTDATA* ring = nullptr;
    DWORD ring_capacity = 0;
    DWORD ring_first = 0;
    DWORD ring_count = 0;
    bool overflowed = false;
};

// The largest item buffer a device accepts.
constexpr DWORD MAX_BUFFER_SIZE = 1u << 16;

// Live devices, newest first.
Device* first_device();

// The physical keyboard and mouse as fed in.
struct Hardware {
    BYTE keys[256];
    BYTE buttons[4];
    bool focus;
    bool caps_lock, num_lock, scroll_lock;
    DWORD next_sequence;
};
Hardware& hardware();
DWORD take_sequence();

// The keyboard's keys: how many, and the key code of each (table order).
int keyboard_key_count();
int keyboard_key(int index);

IDirectInputDevice8* create_mouse();
IDirectInputDevice8* create_keyboard();
// The mouse's part of a fed motion or wheel turn (axis 0 X, 1 Y, 2 wheel).
void mouse_axis_moved(Device* mouse, int axis, LONG delta, DWORD time, DWORD sequence);

// Game controllers (SDL joysticks).
int joystick_count();
bool joystick_instance(int index, DIDEVICEINSTANCE* out);
// DIERR_DEVICENOTREG when no attached controller has that instance id.
HRESULT create_joystick(REFGUID guid, IDirectInputDevice8** out);
bool joystick_attached(REFGUID guid);
bool is_joystick_guid(REFGUID guid);

// Copies a name into a fixed field, always terminated.
void copy_name(char* to, int size, const char* from);

}  // namespace plat::dinput
