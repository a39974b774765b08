// The choice of window system at start.
#include <strings.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "../gl/heap_policy.h"
#include "platform/clock.h"
#include "window_core.h"

namespace plat::detail {

namespace {

// Guards `sdl`, `current_kind` and `chosen`. `current` is atomic instead, so backend() can read it
// on each call without taking this lock.
std::mutex choice_lock;
std::atomic<WindowBackend*> current{nullptr};
WindowBackend* sdl = nullptr;
VideoBackend current_kind = VideoBackend::headless;
bool chosen = false;
bool display_failed = false;

bool windows_open() {
    CoreState& s = core();
    std::lock_guard<std::mutex> guard(s.lock);
    return !s.windows.empty();
}

}  // namespace

// Answers the headless backend until a choice has been installed, so callers need no null check.
WindowBackend& backend() {
    WindowBackend* b = current.load();
    return b ? *b : headless_backend();
}

void install_backend(WindowBackend* b) { current = b; }

}  // namespace plat::detail

namespace plat {

using namespace detail;

bool select_video_backend(VideoBackend kind) {
    std::lock_guard<std::mutex> guard(choice_lock);
    // `current_kind` starts as headless with nothing installed, so the kind alone does not prove
    // that a choice was made; `current` must be set too.
    if (kind == current_kind && current) {
        use_virtual_clock(kind != VideoBackend::gl);
        return true;
    }
    // Open windows belong to the backend that created them, so the kind cannot change under them.
    if (windows_open()) return false;
    if (kind == VideoBackend::gl) {
        // The SDL backend is made once and kept for later switches. If it cannot be made, the
        // previous choice stays as it was.
        if (!sdl) sdl = create_sdl_backend(true);
        if (!sdl) return false;
        install_backend(sdl);
        use_virtual_clock(false);
    } else {
        // Headless and egl share this backend and the virtual clock; they differ here only in
        // `current_kind`.
        install_backend(&headless_backend());
        use_virtual_clock(true);
    }
    current_kind = kind;
    return true;
}

VideoBackend choose_video_backend() {
    {
        // The block ends before any call to select_video_backend(), which takes the same
        // non-recursive mutex.
        std::lock_guard<std::mutex> guard(choice_lock);
        if (chosen) return current_kind;
        chosen = true;
    }
    // The program is starting: whatever draws, its textures load next, each
    // through large temporary buffers.
    keep_freed_heap_memory();
    const char* forced = std::getenv("VANTRELLO_VIDEO");
    // An empty variable counts as unset. An unknown word is reported and then falls through to the
    // test for a display.
    if (forced && *forced) {
        if (!strcasecmp(forced, "headless")) {
            select_video_backend(VideoBackend::headless);
            return VideoBackend::headless;
        }
        if (!strcasecmp(forced, "egl")) {
            select_video_backend(VideoBackend::egl);
            return VideoBackend::egl;
        }
        if (!strcasecmp(forced, "gl")) {
            if (select_video_backend(VideoBackend::gl)) return VideoBackend::gl;
            std::fprintf(stderr, "VANTRELLO_VIDEO=gl: no display could be opened; running headless\n");
            select_video_backend(VideoBackend::headless);
            return VideoBackend::headless;
        }
        std::fprintf(stderr, "VANTRELLO_VIDEO=%s is not one of headless, gl, egl; choosing by the display\n", forced);
    }
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    bool display = (x && *x) || (wayland && *wayland);
    if (display && select_video_backend(VideoBackend::gl)) return VideoBackend::gl;
    if (display) {
        display_failed = true;
        std::fprintf(stderr,
                     "vantrello: the display \"%s\" cannot be opened (VANTRELLO_VIDEO=headless runs without one)\n",
                     x && *x ? x : wayland);
    }
    select_video_backend(VideoBackend::headless);
    return VideoBackend::headless;
}

bool named_display_failed() {
    std::lock_guard<std::mutex> guard(choice_lock);
    return display_failed;
}

VideoBackend video_backend() {
    std::lock_guard<std::mutex> guard(choice_lock);
    return current ? current_kind : VideoBackend::headless;
}

void release_video_backend() {
    std::lock_guard<std::mutex> guard(choice_lock);
    if (!sdl || windows_open()) return;
    // The pointer is switched before the object is destroyed, so that backend() does not hand out
    // a dead one.
    if (current == sdl) {
        install_backend(&headless_backend());
        current_kind = VideoBackend::headless;
    }
    destroy_sdl_backend(sdl);
    sdl = nullptr;
}

}  // namespace plat
