#pragma once
// Puts the full-screen 3D display, the system cursor and the input devices
// aside while a system message box is up, and restores them afterwards. A box
// function keeps one guard on its stack: `enter` before the box, `leave`
// after it (also when the box function is left by an exception).
#include "engine/base/types.h"

class MsgBoxGuard {
public:
    void enter();
    void leave();

    // Whether the game's own cursor was already hidden at `enter`.
    i32 cursor_was_hidden = 0;
};
