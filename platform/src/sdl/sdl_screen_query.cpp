#include "sdl_screen_query.h"

#include <SDL_syswm.h>
#include <dlfcn.h>

namespace plat::detail {

namespace {

#if defined(SDL_VIDEO_DRIVER_X11)
// The X11 display and window behind `window`; false when it has none.
bool x11_of(SDL_Window* window, Display** display, Window* x_window) {
    if (!window) return false;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    *display = info.info.x11.display;
    *x_window = info.info.x11.window;
    return true;
}

// libX11 is in the process whenever SDL runs on X11; its calls are looked up
// at run time so that the platform library does not link it. SDL may have
// opened it privately: then its own handle is asked for (never loading it).
template <class F>
F x11_call(const char* name) {
    if (void* found = dlsym(RTLD_DEFAULT, name)) return reinterpret_cast<F>(found);
    void* library = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    return library ? reinterpret_cast<F>(dlsym(library, name)) : nullptr;
}
#endif

}  // namespace

void sdl_client_origin(SDL_Window* window, int* x, int* y) {
#if defined(SDL_VIDEO_DRIVER_X11)
    using Translate = Bool (*)(Display*, Window, Window, int, int, int*, int*, Window*);
    static const auto translate = x11_call<Translate>("XTranslateCoordinates");
    Display* display = nullptr;
    Window x_window = 0, child = 0;
    if (translate && x11_of(window, &display, &x_window) &&
        translate(display, x_window, DefaultRootWindow(display), 0, 0, x, y, &child))
        return;
#endif
    SDL_GetWindowPosition(window, x, y);
}

void sdl_pointer_on_screen(SDL_Window* window, int* x, int* y) {
#if defined(SDL_VIDEO_DRIVER_X11)
    using Query = Bool (*)(Display*, Window, Window*, Window*, int*, int*, int*, int*, unsigned*);
    static const auto query = x11_call<Query>("XQueryPointer");
    Display* display = nullptr;
    Window x_window = 0, root = 0, child = 0;
    int window_x = 0, window_y = 0;
    unsigned buttons = 0;
    // False only when the pointer is on another screen: SDL answers then.
    if (query && x11_of(window, &display, &x_window) &&
        query(display, DefaultRootWindow(display), &root, &child, x, y, &window_x, &window_y, &buttons))
        return;
#endif
    SDL_GetGlobalMouseState(x, y);
}

}  // namespace plat::detail
