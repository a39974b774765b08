// Windows without a window system: records and where each client area is, a
// cursor inside a fixed desktop, a clipboard in memory; and the queue of
// injected events.
#include <algorithm>
#include <vector>

#include "../win32/window_core.h"
#include "platform/clock.h"
#include "platform/input_feed.h"
#include "platform/msgbox.h"
#include "platform/window_inject.h"

namespace plat::detail {

namespace {

// Answers window calls from plain records under one mutex, so threads may call it at once. Methods
// that would need a real screen do nothing or return a fixed value.
class HeadlessBackend : public WindowBackend {
public:
    VideoBackend kind() const override { return VideoBackend::headless; }
    bool pumps_here() const override { return true; }

    // A window system that puts every window where it is asked to, until
    // a test places one elsewhere.
    bool create_window(HWND window, const char*, const RECT& client, DWORD, DWORD) override {
        place_window(window, client);
        return true;
    }
    void destroy_window(HWND window) override {
        std::lock_guard<std::mutex> guard(lock);
        std::erase_if(origins, [&](const Origin& o) { return o.window == window; });
    }
    void set_title(HWND, const char*) override {}
    void place_window(HWND window, const RECT& client) override { set_origin(window, client.left, client.top); }
    bool client_origin(HWND window, POINT* origin) override {
        std::lock_guard<std::mutex> guard(lock);
        for (const Origin& o : origins)
            if (o.window == window) {
                *origin = o.at;
                return true;
            }
        return false;
    }
    // Keeps at most one record per window: an existing one is overwritten, otherwise one is added.
    // Both place_window and place_headless_window end here, so the later call wins.
    void set_origin(HWND window, int x, int y) {
        std::lock_guard<std::mutex> guard(lock);
        for (Origin& o : origins)
            if (o.window == window) {
                o.at = POINT{x, y};
                return;
            }
        origins.push_back({window, POINT{x, y}});
    }
    void show_window(HWND, int) override {}
    void set_style(HWND, DWORD, DWORD) override {}
    void set_fullscreen(HWND, bool) override {}
    void* native_handle(HWND) override { return nullptr; }

    // Nothing arrives from a native source, and the wait returns at once, ignoring its timeout.
    // Injected events travel through pump_injected() instead.
    void pump() override {}
    bool events_pending() override { return false; }
    bool wait_events(std::uint32_t) override { return false; }
    bool needs_polled_wait() const override { return false; }

    void cursor_pos(POINT* point) override {
        std::lock_guard<std::mutex> guard(lock);
        *point = cursor;
    }
    void set_cursor_pos(int x, int y) override {
        std::lock_guard<std::mutex> guard(lock);
        // The cursor stays within 0 to size - 1: on the default 1920-wide desktop, x = 5000
        // becomes 1919 and x = -3 becomes 0. The inner max keeps the upper bound from falling
        // below the lower, which std::clamp requires.
        cursor.x = std::clamp(x, 0, std::max(desktop_width - 1, 0));
        cursor.y = std::clamp(y, 0, std::max(desktop_height - 1, 0));
    }
    void show_cursor(bool) override {}
    void desktop_size(int* width, int* height) override {
        std::lock_guard<std::mutex> guard(lock);
        *width = desktop_width;
        *height = desktop_height;
    }

    std::string clipboard() override {
        std::lock_guard<std::mutex> guard(lock);
        return clip;
    }
    void set_clipboard(const char* text) override {
        std::lock_guard<std::mutex> guard(lock);
        clip = text;
    }

    int message_box(HWND, const char*, const char*, unsigned) override { return 0; }

    void set_desktop(int width, int height) {
        std::lock_guard<std::mutex> guard(lock);
        // At least 1 by 1, so the last valid cursor position is never negative.
        desktop_width = std::max(width, 1);
        desktop_height = std::max(height, 1);
        // Shrinking pulls the cursor inside: at x = 1900, a new width of 800 leaves it at 799.
        // Only the upper edge needs checking, since set_cursor_pos already keeps it from going
        // below 0.
        cursor.x = std::min<LONG>(cursor.x, desktop_width - 1);
        cursor.y = std::min<LONG>(cursor.y, desktop_height - 1);
    }

    // Forgets the clipboard, cursor position and window origins; the desktop size stays as last
    // set.
    void reset() {
        std::lock_guard<std::mutex> guard(lock);
        clip.clear();
        cursor = POINT{0, 0};
        origins.clear();
    }

private:
    struct Origin {
        HWND window;
        POINT at;
    };

    std::mutex lock;
    std::vector<Origin> origins;  // client areas' top-left corners, per window
    int desktop_width = 1920;
    int desktop_height = 1080;
    POINT cursor{0, 0};
    std::string clip;
};

// Created on first use and never deleted, so it stays usable while other static objects are
// destroyed at exit.
HeadlessBackend& headless() {
    static HeadlessBackend* b = new HeadlessBackend;
    return *b;
}

enum class Kind { close, focus, minimize, restore, resize, moved, expose, key, motion, button, wheel };

// The meaning of a and b depends on kind: width and height for resize, a code and a down flag for
// key and button, notches in a for wheel. Input events carry a null window.
struct Injected {
    Kind kind;
    HWND window;
    int a;
    int b;
};

// Events wait in `events`; the pump swaps them into `batch` and translates
// them there. Both lists keep their room, so the pump allocates nothing.
struct InjectQueue {
    std::mutex lock;
    std::vector<Injected> events;
    std::vector<Injected> batch;
    // True from the swap until the batch is cleared; while it is set, only the pumping thread
    // touches `batch`.
    bool pumping = false;
};

InjectQueue& injected() {
    static InjectQueue* q = new InjectQueue;
    return *q;
}

// Queues the event before waking the thread, so the woken thread can find it. The queue lock is
// released before the core lock is taken, so the two are never nested here.
void push(Injected e) {
    {
        InjectQueue& q = injected();
        std::lock_guard<std::mutex> guard(q.lock);
        q.events.push_back(e);
    }
    // Wake the thread that will pump: the window's, or the main window's for input.
    HWND target = e.window ? e.window : static_cast<HWND>(plat::main_window());
    // Stays 0 when the target window is not found; the event then remains queued without a wake.
    std::uint32_t thread = 0;
    {
        CoreState& s = core();
        std::lock_guard<std::mutex> guard(s.lock);
        if (Window* w = find_locked(s, target)) thread = w->thread;
    }
    if (thread) plat::wake_thread(thread, WAKE_MESSAGES);
}

void translate(const Injected& e) {
    // Input is stamped when it is translated, not when it was injected.
    std::uint32_t now = plat::time_ms();
    switch (e.kind) {
    case Kind::close: native_close(e.window); break;
    case Kind::focus: native_focus(e.window, e.a != 0); break;
    case Kind::minimize:
        native_minimized(e.window);
        native_focus(e.window, false);
        break;
    case Kind::restore:
        native_restored(e.window);
        native_focus(e.window, true);
        break;
    case Kind::resize: native_user_resized(e.window, e.a, e.b); break;
    case Kind::moved: native_moved(e.window, e.a, e.b); break;
    case Kind::expose: native_exposed(e.window); break;
    case Kind::key: plat::feed_key(e.a, e.b != 0, now); break;
    // The cursor stops at the desktop edge but the full movement is still fed: at x = 1915 on a
    // 1920-wide headless desktop, a motion of 10 puts the cursor at 1919 and reports 10.
    case Kind::motion: {
        POINT p;
        backend().cursor_pos(&p);
        backend().set_cursor_pos(p.x + e.a, p.y + e.b);
        plat::feed_mouse_motion(e.a, e.b, now);
        break;
    }
    case Kind::button: plat::feed_mouse_button(e.a, e.b != 0, now); break;
    case Kind::wheel: plat::feed_mouse_wheel(e.a, now); break;
    }
}

}  // namespace

WindowBackend& headless_backend() { return headless(); }

void pump_injected() {
    InjectQueue& q = injected();
    {
        std::lock_guard<std::mutex> guard(q.lock);
        // One thread pumps at a time; a pump from inside a translation
        // leaves the new events for the next one.
        if (q.events.empty() || q.pumping) return;
        q.pumping = true;
        // The previous pump left `batch` empty, so `events` gets back an empty list with its room
        // kept.
        q.batch.swap(q.events);
    }
    // Runs without the lock, so a translation may inject again without deadlock; such events go to
    // `events` and leave this loop's list unchanged.
    for (const Injected& e : q.batch) translate(e);
    std::lock_guard<std::mutex> guard(q.lock);
    q.batch.clear();
    q.pumping = false;
}

// Counts only waiting events, not those in a batch being translated.
bool injected_pending() {
    InjectQueue& q = injected();
    std::lock_guard<std::mutex> guard(q.lock);
    return !q.events.empty();
}

}  // namespace plat::detail

namespace plat {

using namespace detail;

void inject_close(HWND window) { push({Kind::close, window, 0, 0}); }
void inject_focus(HWND window, bool active) { push({Kind::focus, window, active ? 1 : 0, 0}); }
void inject_minimize(HWND window) { push({Kind::minimize, window, 0, 0}); }
void inject_restore(HWND window) { push({Kind::restore, window, 0, 0}); }
void inject_user_resize(HWND window, int client_width, int client_height) {
    push({Kind::resize, window, client_width, client_height});
}
void inject_moved(HWND window, int client_x, int client_y) { push({Kind::moved, window, client_x, client_y}); }
void inject_expose(HWND window) { push({Kind::expose, window, 0, 0}); }
void inject_key(int sdl_scancode, bool down) { push({Kind::key, nullptr, sdl_scancode, down ? 1 : 0}); }
void inject_mouse_motion(int dx, int dy) { push({Kind::motion, nullptr, dx, dy}); }
void inject_mouse_button(int button, bool down) { push({Kind::button, nullptr, button, down ? 1 : 0}); }
void inject_mouse_wheel(int notches) { push({Kind::wheel, nullptr, notches, 0}); }

void set_headless_desktop(int width, int height) { headless().set_desktop(width, height); }

// Changes only the recorded origin and queues no moved event; inject_moved does that.
void place_headless_window(HWND window, int client_x, int client_y) {
    headless().set_origin(window, client_x, client_y);
}

// Discards waiting events first, so none is left for a dropped window. The queue lock covers only
// that step and is free during the calls that follow.
void reset_windows() {
    {
        InjectQueue& q = injected();
        std::lock_guard<std::mutex> guard(q.lock);
        q.events.clear();
    }
    drop_all_windows();
    reset_cursor_state();
    reset_pointer_hold();
    reset_clipboard_state();
    headless().reset();
}

}  // namespace plat
