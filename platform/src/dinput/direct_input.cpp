// The DirectInput object: device creation and enumeration.
#include <cstring>

#include "dinput_internal.h"

namespace plat::dinput {

namespace {

// Creates devices by GUID and reports the available ones to a callback: mouse first, then
// keyboard, then the controllers. The filter value is either a device class, compared whole, or a
// device type, compared without its subtype; values up to DI8DEVCLASS_GAMECTRL count as classes.
// Mouse and keyboard are listed without any query for hardware, while the controller functions
// supply the rest. An enumeration ends early, still with DI_OK, as soon as the callback returns
// DIENUM_STOP.
bool type_wanted(DWORD wanted, DWORD device_type, DWORD device_class) {
    if (wanted == DI8DEVCLASS_ALL) return true;
    if (wanted <= DI8DEVCLASS_GAMECTRL) return wanted == device_class;
    return GET_DIDEVICE_TYPE(wanted) == GET_DIDEVICE_TYPE(device_type);
}

void system_instance(DIDEVICEINSTANCE* out, REFGUID guid, DWORD type, const char* name) {
    out->guidInstance = guid;
    out->guidProduct = guid;
    out->dwDevType = type;
    copy_name(out->tszInstanceName, MAX_PATH_DI, name);
    copy_name(out->tszProductName, MAX_PATH_DI, name);
}

class DirectInput : public IDirectInput8 {
public:
    ULONG AddRef() override { return ++refs; }

    ULONG Release() override {
        ULONG left = --refs;
        if (left == 0) delete this;
        return left;
    }

    HRESULT CreateDevice(REFGUID guid, IDirectInputDevice8** device, void* outer) override {
        if (!device) return DIERR_INVALIDPARAM;
        *device = nullptr;
        // The output was set to null just before, so a refused call does not leave an old pointer
        // with the caller.
        if (outer) return DIERR_NOAGGREGATION;
        if (guid == GUID_SysMouse) {
            *device = create_mouse();
            return DI_OK;
        }
        if (guid == GUID_SysKeyboard) {
            *device = create_keyboard();
            return DI_OK;
        }
        return create_joystick(guid, device);
    }

    HRESULT EnumDevices(DWORD type, LPDIENUMDEVICESCALLBACK callback, void* ref, DWORD flags) override {
        if (!callback) return DIERR_INVALIDPARAM;
        // None of the devices has force feedback.
        if (flags & DIEDFL_FORCEFEEDBACK) return DI_OK;
        // One record serves the whole enumeration. It is cleared before each use, so nothing from
        // the previous device or from the callback carries over.
        DIDEVICEINSTANCE instance;
        const DWORD mouse_type = DI8DEVTYPE_MOUSE | (DI8DEVTYPEMOUSE_TRADITIONAL << 8);
        const DWORD keyboard_type = DI8DEVTYPE_KEYBOARD | (DI8DEVTYPEKEYBOARD_PCENH << 8);
        if (type_wanted(type, mouse_type, DI8DEVCLASS_POINTER)) {
            clear(&instance);
            system_instance(&instance, GUID_SysMouse, mouse_type, "Mouse");
            if (callback(&instance, ref) == DIENUM_STOP) return DI_OK;
        }
        if (type_wanted(type, keyboard_type, DI8DEVCLASS_KEYBOARD)) {
            clear(&instance);
            system_instance(&instance, GUID_SysKeyboard, keyboard_type, "Keyboard");
            if (callback(&instance, ref) == DIENUM_STOP) return DI_OK;
        }
        // Asking for keyboards or mice only must not wake the controllers up.
        if (type == DI8DEVCLASS_POINTER || type == DI8DEVCLASS_KEYBOARD || type == DI8DEVCLASS_DEVICE) return DI_OK;
        int count = joystick_count();
        for (int i = 0; i < count; ++i) {
            clear(&instance);
            // The count was taken once before the loop, so a controller that has gone since then
            // is skipped here.
            if (!joystick_instance(i, &instance)) continue;
            if (!type_wanted(type, instance.dwDevType, DI8DEVCLASS_GAMECTRL)) continue;
            if (callback(&instance, ref) == DIENUM_STOP) return DI_OK;
        }
        return DI_OK;
    }

    HRESULT GetDeviceStatus(REFGUID guid) override {
        if (guid == GUID_SysMouse || guid == GUID_SysKeyboard) return DI_OK;
        // A GUID without the joystick mark was never one of ours. One with the mark whose
        // controller is gone gives DI_NOTATTACHED instead.
        if (!is_joystick_guid(guid)) return DIERR_DEVICENOTREG;
        return joystick_attached(guid) ? DI_OK : DI_NOTATTACHED;
    }

private:
    ~DirectInput() override = default;

    static void clear(DIDEVICEINSTANCE* instance) {
        std::memset(instance, 0, sizeof(*instance));
        instance->dwSize = sizeof(*instance);
    }

    ULONG refs = 1;
};

}  // namespace

}  // namespace plat::dinput

HRESULT DirectInput8Create(void*, DWORD version, IDirectInput8** out, void* outer) {
    if (!out) return DIERR_INVALIDPARAM;
    *out = nullptr;
    if (outer) return DIERR_NOAGGREGATION;
    if (version < DIRECTINPUT_VERSION) return DIERR_OLDDIRECTINPUTVERSION;
    if (version > DIRECTINPUT_VERSION) return DIERR_BETADIRECTINPUTVERSION;
    *out = new plat::dinput::DirectInput();
    return DI_OK;
}
