#pragma once
// Where the window system really has a window's client area: the one answer
// both the pointer's client coordinates and the drawn cursor use.
#include <SDL.h>

namespace plat::detail {

// The client area's top-left corner in screen coordinates, as the window
// system has it at this moment. A reparenting window manager places the
// window itself and reports its moves late and out of order, so neither our
// own request nor the last move event can be trusted; on X11 the server is
// asked. Elsewhere SDL's own idea of the position is the best there is.
void sdl_client_origin(SDL_Window* window, int* x, int* y);

}  // namespace plat::detail
