#pragma once
// Holding the pointer in the game's window. The game moves its own cursor by
// the mouse's relative motion, so while it shows that cursor the system
// pointer is held and hidden (as an exclusive mouse would be): it cannot
// drift away from the game's cursor, leave the window or click into other
// windows. Only a full-screen game holds it: a game in a window reads the
// pointer where it stands and draws its cursor there, so a held pointer
// would freeze that cursor. It is let go while the window is not the active
// one, while a message box (the crash dialog among them) waits for an
// answer, while the system cursor shows, and once the program is ending.
// Only a window system with a pointer holds it; headless runs never do.

namespace plat {

struct PointerHoldInputs {
    bool window_active = false;         // the application has the input focus
    bool system_cursor_hidden = false;  // the game draws its own cursor
    bool box_up = false;                // a message box waits for an answer
    bool ending = false;                // the program is shutting down
    bool fullscreen = false;            // the game's window covers the screen
};

// The rule: held only while all of active, hidden, no box, not ending and
// full screen.
bool pointer_hold_wanted(const PointerHoldInputs& in);

// The inputs as the window layer sees them now.
PointerHoldInputs pointer_hold_inputs();

// The program is ending: the pointer is let go at the next pump and stays free.
void release_pointer_for_exit();

}  // namespace plat
