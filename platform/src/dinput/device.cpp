// Acquisition, item buffer, properties and enumeration common to every device.
#include <cstring>

#include "dinput_internal.h"

namespace plat::dinput {

namespace {
// Holds the behaviour shared by the input devices: reference counting, the acquisition state, the
// ring of buffered items and the checks made before a kind-specific hook runs. A caller sets a
// data format and then acquires; from there push_item fills the ring, GetDeviceData drains it, and
// GetDeviceState goes to the derived read_state. Format, cooperative level and properties cannot
// change while the device is acquired, so the hooks and the ring can rely on them. A device links
// itself into the list headed here when constructed and leaves it when destroyed.
Device* live_devices = nullptr;
}

Device* first_device() { return live_devices; }

// Cuts the name to size - 1 characters, so "Mouse" with size 4 becomes "Mou". The terminator is
// written in any case, so size must be at least 1; a null source gives an empty name.
void copy_name(char* to, int size, const char* from) {
    int n = 0;
    if (from)
        for (; n < size - 1 && from[n]; ++n) to[n] = from[n];
    to[n] = 0;
}

Device::Device(Kind kind) : device_kind(kind) {
    next = live_devices;
    if (live_devices) live_devices->prev = this;
    live_devices = this;
}

Device::~Device() {
    // A null prev marks the head of the list, in which case live_devices itself has to move on.
    if (prev)
        prev->next = next;
    else
        live_devices = next;
    if (next) next->prev = prev;
    delete[] ring;
}

ULONG Device::AddRef() { return ++refs; }

ULONG Device::Release() {
    ULONG left = --refs;
    if (left == 0) {
        // The hook runs here and not in the destructor, because by the time ~Device runs the
        // derived part is gone and the override would no longer be reached. A lost device needs no
        // call, since lose_focus has already made it.
        if (state == Acquisition::on) on_unacquire();
        delete this;
    }
    return left;
}

HRESULT Device::GetCapabilities(DIDEVCAPS* caps) {
    if (!caps || caps->dwSize != sizeof(DIDEVCAPS)) return DIERR_INVALIDPARAM;
    // Wipes the caller's record, so dwSize is put back and fill_caps needs to write just the
    // fields its kind has.
    std::memset(caps, 0, sizeof(*caps));
    caps->dwSize = sizeof(DIDEVCAPS);
    fill_caps(caps);
    return DI_OK;
}

HRESULT Device::EnumObjects(LPDIENUMDEVICEOBJECTSCALLBACK callback, void* ref, DWORD flags) {
    if (!callback) return DIERR_INVALIDPARAM;
    DWORD kinds = DIDFT_GETTYPE(flags);
    for (int i = 0; i < object_count(); ++i) {
        ObjectInfo info;
        object_at(i, &info);
        // One shared type bit is enough, so a filter can combine several kinds of object.
        if (kinds != DIDFT_ALL && (DIDFT_GETTYPE(info.type) & kinds) == 0) continue;
        // The record lives on this stack frame and is rebuilt for the next object, so a callback
        // must copy what it wants to keep.
        DIDEVICEOBJECTINSTANCE object;
        std::memset(&object, 0, sizeof(object));
        object.dwSize = sizeof(object);
        object.guidType = *info.kind;
        object.dwOfs = info.offset;
        object.dwType = info.type;
        object.dwFlags = info.flags;
        copy_name(object.tszName, MAX_PATH_DI, info.name);
        if (callback(&object, ref) == DIENUM_STOP) break;
    }
    return DI_OK;
}

// Searches by offset in the device's standard layout or by id. An id matches when the instance
// number is equal and the types share a bit, since axis 0 and button 0 have the same number. After
// a failure, out holds the last object looked at and means nothing.
HRESULT Device::find_object(const DIPROPHEADER* header, ObjectInfo* out) const {
    for (int i = 0; i < object_count(); ++i) {
        object_at(i, out);
        if (header->dwHow == DIPH_BYOFFSET) {
            if (out->offset == header->dwObj) return DI_OK;
        } else if ((out->type & DIDFT_INSTANCEMASK) == (header->dwObj & DIDFT_INSTANCEMASK) &&
                   (DIDFT_GETTYPE(out->type) & DIDFT_GETTYPE(header->dwObj)) != 0) {
            return DI_OK;
        }
    }
    return DIERR_OBJECTNOTFOUND;
}

namespace {

// The record size each property uses.
DWORD property_size(DIPROPERTY property) {
    switch (property) {
    case DIPROP_BUFFERSIZE:
    case DIPROP_AXISMODE:
    case DIPROP_GRANULARITY:
    case DIPROP_DEADZONE:
    case DIPROP_SATURATION: return sizeof(DIPROPDWORD);
    case DIPROP_RANGE: return sizeof(DIPROPRANGE);
    }
    // Zero tells the callers that the property is unknown; no real record has that size.
    return 0;
}

}  // namespace

HRESULT Device::GetProperty(DIPROPERTY property, DIPROPHEADER* header) {
    if (!header || header->dwHeaderSize != sizeof(DIPROPHEADER)) return DIERR_INVALIDPARAM;
    DWORD size = property_size(property);
    if (size == 0) return DIERR_UNSUPPORTED;
    // The size must fit the property exactly, because the record is cast to DIPROPDWORD or
    // DIPROPRANGE further on.
    if (header->dwSize != size) return DIERR_INVALIDPARAM;
    if (header->dwHow == DIPH_DEVICE) {
        if (header->dwObj != 0) return DIERR_INVALIDPARAM;
        if (property == DIPROP_BUFFERSIZE) {
            reinterpret_cast<DIPROPDWORD*>(header)->dwData = ring_capacity;
            return DI_OK;
        }
        return get_property(property, nullptr, header);
    }
    if (header->dwHow != DIPH_BYOFFSET && header->dwHow != DIPH_BYID) return DIERR_UNSUPPORTED;
    // These two belong to the device as a whole and cannot be asked of a single object.
    if (property == DIPROP_BUFFERSIZE || property == DIPROP_AXISMODE) return DIERR_INVALIDPARAM;
    ObjectInfo object;
    HRESULT found = find_object(header, &object);
    if (found != DI_OK) return found;
    return get_property(property, &object, header);
}

HRESULT Device::SetProperty(DIPROPERTY property, const DIPROPHEADER* header) {
    if (!header || header->dwHeaderSize != sizeof(DIPROPHEADER)) return DIERR_INVALIDPARAM;
    DWORD size = property_size(property);
    if (size == 0) return DIERR_UNSUPPORTED;
    if (header->dwSize != size) return DIERR_INVALIDPARAM;
    if (property == DIPROP_GRANULARITY) return DIERR_READONLY;
    // push_item stores only while the device is acquired, so this check also keeps the ring from
    // being replaced under it.
    if (state == Acquisition::on) return DIERR_ACQUIRED;
    if (header->dwHow == DIPH_DEVICE) {
        if (header->dwObj != 0) return DIERR_INVALIDPARAM;
        if (property == DIPROP_BUFFERSIZE) {
            DWORD wanted = reinterpret_cast<const DIPROPDWORD*>(header)->dwData;
            if (wanted > MAX_BUFFER_SIZE) return DIERR_INVALIDPARAM;
            // An unchanged size keeps the ring as it is. A new size discards its items, and size 0
            // frees it and turns buffering off.
            if (wanted == ring_capacity) return DI_PROPNOEFFECT;
            delete[] ring;
            ring = wanted ? new DIDEVICEOBJECTDATA[wanted] : nullptr;
            ring_capacity = wanted;
            ring_first = ring_count = 0;
            overflowed = false;
            return DI_OK;
        }
        return set_property(property, nullptr, header);
    }
    if (header->dwHow != DIPH_BYOFFSET && header->dwHow != DIPH_BYID) return DIERR_UNSUPPORTED;
    if (property == DIPROP_BUFFERSIZE || property == DIPROP_AXISMODE) return DIERR_INVALIDPARAM;
    ObjectInfo object;
    HRESULT found = find_object(header, &object);
    if (found != DI_OK) return found;
    return set_property(property, &object, header);
}

HRESULT Device::get_property(DIPROPERTY, const ObjectInfo*, DIPROPHEADER*) { return DIERR_UNSUPPORTED; }

HRESULT Device::set_property(DIPROPERTY, const ObjectInfo*, const DIPROPHEADER*) { return DIERR_UNSUPPORTED; }

bool Device::level_supported(DWORD) const { return true; }

HRESULT Device::SetCooperativeLevel(HWND window, DWORD flags) {
    DWORD exclusivity = flags & (DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE);
    DWORD presence = flags & (DISCL_FOREGROUND | DISCL_BACKGROUND);
    if (flags & ~(DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE | DISCL_FOREGROUND | DISCL_BACKGROUND | DISCL_NOWINKEY))
        return DIERR_INVALIDPARAM;
    // Exactly one flag of the pair must be given: neither and both are refused alike. The next
    // line does the same for foreground and background.
    if (exclusivity == 0 || exclusivity == (DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE)) return DIERR_INVALIDPARAM;
    if (presence == 0 || presence == (DISCL_FOREGROUND | DISCL_BACKGROUND)) return DIERR_INVALIDPARAM;
    if ((presence & DISCL_FOREGROUND) && !window) return DIERR_INVALIDPARAM;
    if (!level_supported(flags)) return DIERR_UNSUPPORTED;
    if (state == Acquisition::on) return DIERR_ACQUIRED;
    level = flags;
    return DI_OK;
}

HRESULT Device::SetDataFormat(const DIDATAFORMAT* wanted) {
    if (!wanted || wanted->dwSize != sizeof(DIDATAFORMAT) || wanted->dwObjSize != sizeof(DIOBJECTDATAFORMAT))
        return DIERR_INVALIDPARAM;
    if (state == Acquisition::on) return DIERR_ACQUIRED;
    if (!format_fits(wanted)) return DIERR_INVALIDPARAM;
    // Keeps the pointer, not a copy, so the caller's format must stay alive as long as the device
    // may use it.
    format = wanted;
    return DI_OK;
}

HRESULT Device::Acquire() {
    if (!format) return DIERR_INVALIDPARAM;
    if (state == Acquisition::on) return DI_NOEFFECT;
    if ((level & DISCL_FOREGROUND) && !hardware().focus) return DIERR_OTHERAPPHASPRIO;
    // The state turns on after the hook has succeeded, so a failed attempt leaves it as it was,
    // including a loss not yet reported.
    HRESULT result = on_acquire();
    if (result != DI_OK) return result;
    state = Acquisition::on;
    // Items left from an earlier acquisition are dropped here.
    ring_first = ring_count = 0;
    overflowed = false;
    return DI_OK;
}

HRESULT Device::Unacquire() {
    if (state != Acquisition::on) {
        // Turns a loss into a plain release, so the next read gives DIERR_NOTACQUIRED. The hook
        // already ran in lose_focus and must not run twice.
        state = Acquisition::off;
        return DI_NOEFFECT;
    }
    state = Acquisition::off;
    on_unacquire();
    return DI_OK;
}

void Device::lose_focus() {
    if (state == Acquisition::on && (level & DISCL_FOREGROUND)) {
        state = Acquisition::lost;
        on_unacquire();
    }
}

HRESULT Device::check_readable() {
    if (state == Acquisition::lost) {
        // Reported once; afterwards the device is simply not acquired.
        state = Acquisition::off;
        return DIERR_INPUTLOST;
    }
    if (state == Acquisition::off) return DIERR_NOTACQUIRED;
    return DI_OK;
}

HRESULT Device::Poll() {
    HRESULT readable = check_readable();
    if (readable != DI_OK) return readable;
    HRESULT result = on_poll();
    if (result == DIERR_INPUTLOST) {
        // Goes straight to off, not to lost, because this call already reports the loss to the
        // caller.
        state = Acquisition::off;
        on_unacquire();
    }
    return result;
}

HRESULT Device::GetDeviceState(DWORD size, void* data) {
    if (!data) return DIERR_INVALIDPARAM;
    HRESULT readable = check_readable();
    if (readable != DI_OK) return readable;
    // format cannot be null here: Acquire refuses to start without one.
    if (size != format->dwDataSize) return DIERR_INVALIDPARAM;
    read_state(data);
    return DI_OK;
}

void Device::push_item(DWORD offset, DWORD data, DWORD time, DWORD sequence) {
    if (state != Acquisition::on || ring_capacity == 0) return;
    if (ring_count == ring_capacity) {
        // With capacity 4, first 3 and count 4, first wraps to 0 and count falls to 3. The new
        // item then goes to slot (0 + 3) % 4 = 3, which the oldest item has just left.
        ring_first = (ring_first + 1) % ring_capacity;
        --ring_count;
        overflowed = true;
    }
    DIDEVICEOBJECTDATA& item = ring[(ring_first + ring_count) % ring_capacity];
    item.dwOfs = offset;
    item.dwData = data;
    item.dwTimeStamp = time;
    item.dwSequence = sequence;
    item.uAppData = 0;
    ++ring_count;
}

HRESULT Device::GetDeviceData(DWORD item_size, DIDEVICEOBJECTDATA* items, DWORD* count, DWORD flags) {
    if (!count || (flags & ~DIGDD_PEEK) != 0) return DIERR_INVALIDPARAM;
    if (item_size != sizeof(DIDEVICEOBJECTDATA) && item_size != DIDEVICEOBJECTDATA_DX3_SIZE) return DIERR_INVALIDPARAM;
    HRESULT readable = check_readable();
    if (readable != DI_OK) return readable;
    if (ring_capacity == 0) return DIERR_NOTBUFFERED;
    // With 5 items waiting and room for 3, 3 are taken and 2 stay. A null items pointer skips the
    // copy but still counts, and without DIGDD_PEEK it discards what it counted.
    DWORD taken = *count < ring_count ? *count : ring_count;
    if (items) {
        // The caller's array is stepped by item_size, as the shorter DX3 record takes just the
        // leading bytes of an item.
        BYTE* to = reinterpret_cast<BYTE*>(items);
        for (DWORD i = 0; i < taken; ++i)
            std::memcpy(to + std::size_t(i) * item_size, &ring[(ring_first + i) % ring_capacity], item_size);
    }
    HRESULT result = overflowed ? DI_BUFFEROVERFLOW : DI_OK;
    // Peeking leaves both the items and the overflow mark for the next call.
    if (!(flags & DIGDD_PEEK)) {
        ring_first = (ring_first + taken) % ring_capacity;
        ring_count -= taken;
        overflowed = false;
    }
    *count = taken;
    return result;
}

}  // namespace plat::dinput
