#pragma once
// The pixels a window shows, as the window system holds them (after the
// swap, not the GL back buffer that was swapped).
#include <SDL.h>

#include <vector>

#include "platform/win_types.h"

namespace plat::gl {

// The client area of `window` as A8R8G8B8, row 0 on top. False when the
// window system cannot say (not X11, or the window is not mapped).
bool shown_window_pixels(SDL_Window* window, std::vector<DWORD>* argb, UINT* width, UINT* height);

}  // namespace plat::gl
