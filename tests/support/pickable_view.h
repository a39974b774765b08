#pragma once
// For fixtures that click into the 3D view: the view draws into the back
// buffer, so that culling marks what is in view and picking finds it, and
// every kind of object is shown. `leave` puts both back.
#include <cstring>

#include "engine/app/sys.h"
#include "engine/device/surface.h"
#include "engine/device/sys3d.h"

class PickableView {
public:
    void enter() {
        screen_surface.attach(sys3d.back_buffer);
        std::memcpy(saved_flags_, object_display_flags, sizeof saved_flags_);
        std::memset(object_display_flags, 1, sizeof object_display_flags);
    }
    void leave() {
        std::memcpy(object_display_flags, saved_flags_, sizeof saved_flags_);
        screen_surface.release();
    }

private:
    u8 saved_flags_[OBJECT_KIND_COUNT] = {};
};
