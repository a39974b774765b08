#pragma once
// Events of a simulated window system, for tests and scripted runs. Each one
// is queued like an event of the real window system and translated by the
// next PeekMessageA/GetMessageA of the thread that pumps (the same
// translation the SDL windows get); a message wait returns when one is
// queued. They work under every backend.
#include "platform/win_types.h"

namespace plat {

// The user asked to close the window (WM_CLOSE).
void inject_close(HWND window);
// The application gained or lost the focus (WM_ACTIVATEAPP, input focus).
void inject_focus(HWND window, bool active);
// The user minimised the window: WM_SIZE with SIZE_MINIMIZED, then the focus is lost.
void inject_minimize(HWND window);
// The user restored it: WM_SIZE with SIZE_RESTORED, the focus comes back, it repaints.
void inject_restore(HWND window);
// The user dragged the right edge to this client size: WM_SIZING, whose
// answer rectangle decides the final size, then WM_SIZE.
void inject_user_resize(HWND window, int client_width, int client_height);
// The window system reports the client area's top-left corner here (a move
// report, which may be stale: see place_headless_window).
void inject_moved(HWND window, int client_x, int client_y);
// Part of the window was uncovered: it is invalid and erased (WM_PAINT).
void inject_expose(HWND window);

// Input, handed to the input devices with the clock's time.
void inject_key(int sdl_scancode, bool down);
// Moves the headless cursor by the same amount (within the desktop).
void inject_mouse_motion(int dx, int dy);
void inject_mouse_button(int button, bool down);
void inject_mouse_wheel(int notches);

// The desktop size the headless backend reports (default 1920 x 1080).
void set_headless_desktop(int width, int height);
// The headless window system puts the client area's top-left corner here on
// its own, without a report, as a window manager that places windows or adds
// its frame does. Until then a window is where it was last asked to be.
void place_headless_window(HWND window, int client_x, int client_y);

// Destroys every window without messages and clears queues, quit flags,
// activation, the cursor counter and the clipboard state: a fresh start
// for the next test.
void reset_windows();

}  // namespace plat
