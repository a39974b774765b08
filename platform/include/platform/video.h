#pragma once
// Which window system the process runs on, chosen once at start.
//
// VANTRELLO_VIDEO=headless|gl|egl forces a choice; otherwise "gl" when a
// display exists (DISPLAY or WAYLAND_DISPLAY is set and SDL starts its video
// part), else "headless". "gl" opens real SDL windows; "headless" and "egl"
// keep windows as records only (egl renders without any window) and switch
// the millisecond clock to the virtual one, so runs without a display are
// deterministic and never sleep.
#include "platform/win_types.h"

namespace plat {

enum class VideoBackend { headless, gl, egl };

// Decides from the environment and starts the backend; later calls answer
// the first decision. A forced "gl" that cannot start falls back to headless
// with a line on stderr. A display that is named but cannot be opened is
// said on stderr too, and remembered (see `named_display_failed`).
VideoBackend choose_video_backend();
// Whether the choice found DISPLAY or WAYLAND_DISPLAY naming a display that
// could not be opened, with no VANTRELLO_VIDEO choosing for it. The game
// then has nobody to show a window to and nothing that would ever end it.
bool named_display_failed();
// Starts the given backend; false when it cannot start or windows are open
// (the current one then stays). Tests use it to pick headless.
bool select_video_backend(VideoBackend backend);
// The backend in use (headless, with the real clock, until one is chosen).
VideoBackend video_backend();
// Closes the SDL part (windows must be destroyed first); headless remains.
void release_video_backend();

// Full screen on or off for a window: the SDL window covers the desktop.
void set_window_fullscreen(HWND window, bool on);
bool window_fullscreen(HWND window);
// The SDL_Window* behind a window, null under the headless backends.
void* native_window(HWND window);

}  // namespace plat
