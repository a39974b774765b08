#include "sdl_client_origin.h"

#include <SDL_syswm.h>
#include <dlfcn.h>

namespace plat::detail {

void sdl_client_origin(SDL_Window* window, int* x, int* y) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
        // libX11 is in the process whenever SDL runs on X11; looked up at
        // run time so that the platform library does not link it.
        using Translate = Bool (*)(Display*, Window, Window, int, int, int*, int*, Window*);
        static const auto translate = reinterpret_cast<Translate>(dlsym(RTLD_DEFAULT, "XTranslateCoordinates"));
        Display* display = info.info.x11.display;
        Window child = 0;
        if (translate && translate(display, info.info.x11.window, DefaultRootWindow(display), 0, 0, x, y, &child))
            return;
    }
#endif
    SDL_GetWindowPosition(window, x, y);
}

}  // namespace plat::detail
