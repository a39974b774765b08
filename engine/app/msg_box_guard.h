#pragma once
// Puts the full-screen 3D display, the system cursor and the input devices
// aside while a system message box is up, and restores them afterwards. The
// shell installs `enter_system_dialog`/`leave_system_dialog` as the error
// reporter's box hooks, so the error boxes and MsgBox's questions both run
// inside one guard without the base library knowing the display.
#include "engine/base/types.h"

class MsgBoxGuard {
public:
    void enter();
    void leave();

    // Whether the game's own cursor was already hidden at `enter`.
    i32 cursor_was_hidden = 0;
};

// The box hooks: one guard, as only one system box is up at a time.
void enter_system_dialog();
void leave_system_dialog();
