#pragma once
// Entry points through which the window layer's event pump hands keyboard,
// mouse and focus events to the input devices. Plain ints only, so the pump
// and the devices share no SDL types in public headers. Times are
// plat::time_ms() readings (not SDL's own tick count); they become the items'
// time stamps.
#include <cstdint>

namespace plat {

// A key went down or up; the code is an SDL scancode. Repeats of a held key
// are ignored, as are scancodes the keyboard device does not know.
void feed_key(int sdl_scancode, bool down, std::uint32_t time_ms);

// Relative mouse motion in mickeys.
void feed_mouse_motion(int dx, int dy, std::uint32_t time_ms);

// Button 0 left, 1 right, 2 middle, 3 fourth; others are ignored.
void feed_mouse_button(int button, bool down, std::uint32_t time_ms);

// Wheel turned by whole notches; positive is away from the user.
void feed_mouse_wheel(int notches, std::uint32_t time_ms);

// The application window gained or lost the input focus. Losing it takes
// foreground devices away (they answer DIERR_INPUTLOST once, then
// DIERR_NOTACQUIRED until acquired again) and lets go of held keys.
void feed_focus(bool active);

}  // namespace plat
