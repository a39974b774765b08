#pragma once
// Registration record of the device reset protocol. Owners of default-pool
// device resources register one with `Sys3d::add_device_listener`; the device
// calls `callback` with event 0 before a reset (release) and 1 after it
// (restore), releasing newest first and restoring oldest first.
#include "engine/base/types.h"

class Sys3d;

struct DeviceListener {
    using Callback = void (*)(void* user, i32 event, u32 data);

    Callback callback;
    void* user;
    u32 data;
    Sys3d* owner;  // the device while registered, else null
    DeviceListener* next;
    DeviceListener* prev;

    void init(Callback callback_, void* user_, u32 data_) {
        callback = callback_;
        user = user_;
        data = data_;
        owner = nullptr;
    }
    // Owners call this right after removing the record.
    void reset() { owner = nullptr; }
};
