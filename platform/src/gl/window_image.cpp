#include "window_image.h"

#include <SDL_syswm.h>
#include <dlfcn.h>
#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xutil.h>
#endif

namespace plat::gl {
namespace {

#if defined(SDL_VIDEO_DRIVER_X11)
// The channel of `pixel` under `mask`, scaled to 0..255.
DWORD channel(unsigned long pixel, unsigned long mask) {
    if (!mask) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    const unsigned long max = mask >> shift;
    return static_cast<DWORD>(((pixel & mask) >> shift) * 255 / max);
}

// A window that is not viewable, or reaches past the screen, makes
// XGetImage fail with an error whose default handler ends the process.
bool x_request_failed = false;
int note_x_error(Display*, XErrorEvent*) {
    x_request_failed = true;
    return 0;
}
#endif

}  // namespace

bool shown_window_pixels(SDL_Window* window, std::vector<DWORD>* argb, UINT* width, UINT* height) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    // libX11 is in the process whenever SDL runs on X11; looked up at run
    // time so that the platform library does not link it for this alone.
    using GetImage = XImage* (*)(Display*, Drawable, int, int, unsigned, unsigned, unsigned long, int);
    using Sync = int (*)(Display*, Bool);
    using ErrorHandler = int (*)(Display*, XErrorEvent*);
    using SetErrorHandler = ErrorHandler (*)(ErrorHandler);
    auto get_image = reinterpret_cast<GetImage>(dlsym(RTLD_DEFAULT, "XGetImage"));
    auto sync = reinterpret_cast<Sync>(dlsym(RTLD_DEFAULT, "XSync"));
    auto set_error_handler = reinterpret_cast<SetErrorHandler>(dlsym(RTLD_DEFAULT, "XSetErrorHandler"));
    if (!get_image || !sync || !set_error_handler) return false;
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    if (w <= 0 || h <= 0) return false;
    Display* display = info.info.x11.display;
    // Every request of the swap has reached the server before the read.
    sync(display, False);
    x_request_failed = false;
    const ErrorHandler previous = set_error_handler(note_x_error);
    XImage* image = get_image(display, info.info.x11.window, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h),
                              AllPlanes, ZPixmap);
    sync(display, False);
    set_error_handler(previous);
    if (image && x_request_failed) XDestroyImage(image);
    if (!image || x_request_failed) return false;
    argb->resize(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            (*argb)[static_cast<std::size_t>(y) * w + x] = 0xFF000000u | channel(p, image->red_mask) << 16 |
                                                           channel(p, image->green_mask) << 8 |
                                                           channel(p, image->blue_mask);
        }
    XDestroyImage(image);
    *width = static_cast<UINT>(w);
    *height = static_cast<UINT>(h);
    return true;
#else
    (void)window;
    (void)argb;
    (void)width;
    (void)height;
    return false;
#endif
}

}  // namespace plat::gl
