#pragma once
// Whether an object's device listener is on the device's list, for tests of
// what registers itself for device loss and reset.
#include "engine/device/device_listener.h"
#include "engine/device/sys3d.h"

inline bool device_listener_registered(const DeviceListener* listener) {
    for (DeviceListener* l = sys3d.listener_head; l; l = l->next)
        if (l == listener) return true;
    return false;
}
