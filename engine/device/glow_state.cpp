// The object glows' shared state.
#include "engine/device/glow_state.h"

void object_glow_set_interval(i16 n) {
    object_glow_state.interval = n;
    object_glow_state.counter = n;
}

void object_glow_request_rebuild(bool flag) { object_glow_state.rebuild = flag ? 1 : 0; }
