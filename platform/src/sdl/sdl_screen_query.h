#pragma once
// Where the window system has a window's client area and the pointer at
// this moment: the one answer the pointer's client coordinates, the clicks
// and the drawn cursor all use.
#include <SDL.h>

namespace plat::detail {

// The client area's top-left corner in screen coordinates. A reparenting
// window manager places the window itself and reports its moves late and
// out of order, so neither our own request nor the last move report can be
// trusted: on X11 the server is asked. Elsewhere SDL's own idea of the
// position is the best there is.
void sdl_client_origin(SDL_Window* window, int* x, int* y);

// The pointer in screen coordinates. SDL keeps its global pointer until raw
// input says it moved, and pointers moved by other programs (remote desktops,
// input tools) send none: on X11 the server is asked, through the display of
// `window`. Elsewhere, or without a window, SDL's answer.
void sdl_pointer_on_screen(SDL_Window* window, int* x, int* y);

}  // namespace plat::detail
