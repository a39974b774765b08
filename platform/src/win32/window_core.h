#pragma once
// Shared state of the window layer and the interface of its backends.
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/video.h"
#include "platform/win32.h"

namespace plat::detail {

// The wake bit that tells a waiting thread that messages or window-system
// events arrived.
constexpr std::uint32_t WAKE_MESSAGES = 1;

struct WindowClass {
    std::string name;
    WNDPROC proc;
    HINSTANCE instance;
    HBRUSH background;
    UINT style;
};

struct Window {
    HWND handle;
    std::string class_name;
    WNDPROC proc;
    HBRUSH background;
    std::string title;
    DWORD style;  // WS_VISIBLE/WS_MINIMIZE/WS_MAXIMIZE follow the state below
    DWORD ex_style;
    RECT rect;  // screen coordinates, frame included
    int client_width;
    int client_height;
    bool visible;
    bool minimized;
    bool maximized;
    bool invalid;
    bool erase;
    bool destroying;
    bool fullscreen;
    bool top_level;
    std::uint32_t thread;
    LONG user_data;
};

struct ThreadQueue {
    std::deque<MSG> posted;
    bool quit = false;
    int quit_code = 0;
};

struct CoreState {
    std::mutex lock;
    std::vector<WindowClass> classes;
    std::vector<Window*> windows;  // creation order
    std::unordered_map<std::uint32_t, ThreadQueue> queues;
    std::uintptr_t next_id = 1;
    HWND focus = nullptr;
    bool app_active = false;
    int show_count = 0;
    HCURSOR cursor = nullptr;  // set to the arrow on first use
    bool cursor_set = false;
    POINT last_cursor{0, 0};
    bool clipboard_open = false;
    HWND clipboard_owner = nullptr;
};

CoreState& core();
// Null for a handle that is not a live window. Needs the lock.
Window* find_locked(CoreState& s, HWND window);

// Frame added around the client area for these styles.
RECT frame_extents(DWORD style, DWORD ex_style, bool menu);
// Client-area rectangle of a window in screen coordinates. Needs the lock.
RECT client_screen_rect_locked(const Window& w);

// Calls the window procedure on this thread when the window lives here,
// else posts the message (answering 0).
LRESULT deliver(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// Application activation; sends WM_ACTIVATEAPP to the top-level windows and
// tells the input devices, only when the state changes.
void set_app_active(bool active);
void invalidate(HWND window, bool erase);

// What the window system reports, already mapped to windows.
void native_close(HWND window);
void native_focus(HWND window, bool active);
void native_minimized(HWND window);
void native_restored(HWND window);
void native_maximized(HWND window);
// A size the user dragged: WM_SIZING decides, then the size is applied.
void native_user_resized(HWND window, int client_width, int client_height);
// The client area has this size now (for whatever reason).
void native_size_changed(HWND window, int client_width, int client_height);
// The window system reports the client area's top-left corner here
// (screen coordinates). Such reports come late and out of order under a
// reparenting window manager: where the backend can tell where the window
// really is, that answer is taken instead.
void native_moved(HWND window, int client_x, int client_y);
// Brings the record's client origin to where the window system has it now.
void follow_client_origin(HWND window);
void native_exposed(HWND window);

// How the layer reaches a window system. Window operations and pumping are
// called on the backend's thread only (the one that started it), never with
// the core lock held.
class WindowBackend {
public:
    virtual ~WindowBackend() = default;
    virtual plat::VideoBackend kind() const = 0;
    // True when pump() may run on the calling thread.
    virtual bool pumps_here() const = 0;

    virtual bool create_window(HWND window, const char* title, const RECT& client, DWORD style, DWORD ex_style) = 0;
    virtual void destroy_window(HWND window) = 0;
    virtual void set_title(HWND window, const char* title) = 0;
    virtual void place_window(HWND window, const RECT& client) = 0;
    // Where the window system has the client area's top-left corner now, in
    // screen coordinates; false (and `origin` untouched) when it cannot say,
    // for instance on another thread than the backend's.
    virtual bool client_origin(HWND window, POINT* origin) = 0;
    // 0 hidden, 1 normal, 2 minimised, 3 maximised.
    virtual void show_window(HWND window, int state) = 0;
    virtual void set_style(HWND window, DWORD style, DWORD ex_style) = 0;
    virtual void set_fullscreen(HWND window, bool on) = 0;
    virtual void* native_handle(HWND window) = 0;

    // Translates the pending events of the window system.
    virtual void pump() = 0;
    // Whether events of the window system wait to be translated.
    virtual bool events_pending() = 0;
    // Waits up to `ms` for such events; true when some are pending.
    virtual bool wait_events(std::uint32_t ms) = 0;
    // False when waiting on the window system needs no slices (events then
    // wake the thread through WAKE_MESSAGES).
    virtual bool needs_polled_wait() const = 0;

    virtual void cursor_pos(POINT* point) = 0;
    virtual void set_cursor_pos(int x, int y) = 0;
    virtual void show_cursor(bool visible) = 0;
    virtual void desktop_size(int* width, int* height) = 0;

    virtual std::string clipboard() = 0;
    virtual void set_clipboard(const char* text) = 0;

    // A message box over the window; 0 when the backend has none to show.
    virtual int message_box(HWND owner, const char* text, const char* title, unsigned style) = 0;
};

WindowBackend& backend();
WindowBackend& headless_backend();
void install_backend(WindowBackend* backend);
// Null when SDL cannot start its video part.
WindowBackend* create_sdl_backend(bool opengl);
void destroy_sdl_backend(WindowBackend* backend);

// Events queued by the injections of platform/window_inject.h, translated
// by every pump whatever the backend.
void pump_injected();
bool injected_pending();

// Forgets every window and class without messages (used by reset_windows).
void drop_all_windows();
void reset_cursor_state();
// Message boxes waiting for an answer now (any thread); the pointer is not
// held while one is.
int message_boxes_up();
// Forgets that the program was ending (for the next test).
void reset_pointer_hold();
void reset_clipboard_state();

}  // namespace plat::detail
