// Window classes and windows: records, placement, styles and the default
// window procedure.
#include "window_core.h"

#include <strings.h>

#include <algorithm>
#include <cstring>

#include "platform/input_feed.h"
#include "platform/msgbox.h"

namespace plat::detail {

// The state that every function here shares. Its mutex is not recursive: functions ending in
// `_locked` expect the caller to hold it, and it is released before a window procedure or the
// backend is called, since a procedure may call straight back into these functions.
CoreState& core() {
    // Never destroyed: windows may still be touched while globals end.
    static CoreState* s = new CoreState;
    return *s;
}

// The record is valid only while the lock is held, because DestroyWindow deletes it. Code that
// drops the lock keeps the handle and looks the window up again.
Window* find_locked(CoreState& s, HWND window) {
    if (!window) return nullptr;
    for (Window* w : s.windows)
        if (w->handle == window) return w;
    return nullptr;
}

// Answers the thickness of the four sides, not a rectangle on the screen. The strongest style
// decides the border: WS_THICKFRAME with WS_CAPTION gives 4 on each side and 4 + 19 = 23 on top.
RECT frame_extents(DWORD style, DWORD ex_style, bool menu) {
    LONG border = 0;
    if (style & WS_THICKFRAME)
        border = 4;
    else if ((style & WS_DLGFRAME) || (ex_style & WS_EX_DLGMODALFRAME))
        border = 3;
    else if (style & WS_BORDER)
        border = 1;
    if (ex_style & WS_EX_CLIENTEDGE) border += 2;
    LONG top = border;
    // WS_CAPTION consists of two bits, one of them WS_BORDER, so both must be present; a plain
    // border would otherwise get a title bar.
    if ((style & WS_CAPTION) == WS_CAPTION) top += 19;
    if (menu) top += 19;
    return RECT{border, top, border, border};
}

// The origin comes from the window rectangle plus the frame, the size from the stored client size.
// Callers that have changed only the rectangle must correct the right and bottom edges themselves.
RECT client_screen_rect_locked(const Window& w) {
    RECT ext = frame_extents(w.style, w.ex_style, false);
    LONG left = w.rect.left + ext.left;
    LONG top = w.rect.top + ext.top;
    return RECT{left, top, left + w.client_width, top + w.client_height};
}

namespace {

constexpr DWORD STATE_BITS = WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE;

// The three flags are the truth and the style bits their copy, so this must run after each change
// of a flag.
void sync_style_bits(Window& w) {
    w.style = (w.style & ~STATE_BITS) | (w.visible ? WS_VISIBLE : 0) | (w.minimized ? WS_MINIMIZE : 0) |
              (w.maximized ? WS_MAXIMIZE : 0);
}

// The client size follows the window rectangle and the frame of the style.
void fit_client_locked(Window& w) {
    RECT ext = frame_extents(w.style, w.ex_style, false);
    // A rectangle smaller than its own frame gives a client size of zero, not a negative one.
    w.client_width = std::max<LONG>(0, w.rect.right - w.rect.left - ext.left - ext.right);
    w.client_height = std::max<LONG>(0, w.rect.bottom - w.rect.top - ext.top - ext.bottom);
}

// Whether some other top-level window still shows its client area.
bool other_window_shown_locked(CoreState& s, HWND except) {
    // A window already inside DestroyWindow counts as gone, as do child windows and minimised
    // ones.
    for (Window* w : s.windows)
        if (w->handle != except && w->top_level && !w->destroying && w->visible && !w->minimized) return true;
    return false;
}

// Width goes in the low word and height in the high word: 640 by 480 becomes 0x01E00280. Clamping
// keeps a size outside 16 bits from wrapping to an unrelated value.
LPARAM client_size_lparam(int width, int height) {
    return MAKELPARAM(WORD(std::clamp(width, 0, 0xFFFF)), WORD(std::clamp(height, 0, 0xFFFF)));
}

void send_size(HWND window, WPARAM type) {
    int width = 0, height = 0;
    {
        CoreState& s = core();
        std::lock_guard<std::mutex> guard(s.lock);
        Window* w = find_locked(s, window);
        if (!w) return;
        // A minimised window is reported as 0 by 0, while its record keeps the real client size
        // for the time it is restored.
        if (type != SIZE_MINIMIZED) {
            width = w->client_width;
            height = w->client_height;
        }
    }
    deliver(window, WM_SIZE, type, client_size_lparam(width, height));
}

// Applies a new visible/minimised/maximised state; answers the old visibility.
bool change_state(HWND window, bool visible, bool minimized, bool maximized, bool* state_changed) {
    CoreState& s = core();
    bool was_visible;
    bool changed;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        Window* w = find_locked(s, window);
        if (!w) return false;
        was_visible = w->visible;
        changed = w->visible != visible || w->minimized != minimized || w->maximized != maximized;
        w->visible = visible;
        w->minimized = minimized;
        w->maximized = maximized;
        sync_style_bits(*w);
    }
    // The backend takes one number for the state: 0 hidden, 1 normal, 2 minimised, 3 maximised.
    // Hidden wins over the other flags. No message is sent from here; WM_SIZE, activation and
    // repainting are left to the callers.
    if (changed) backend().show_window(window, !visible ? 0 : minimized ? 2 : maximized ? 3 : 1);
    if (state_changed) *state_changed = changed;
    return was_visible;
}

// Takes a snapshot under the lock. The three outputs are left unwritten when the window does not
// exist, so the answer must be checked before they are used.
bool window_state(HWND window, bool* visible, bool* minimized, bool* maximized) {
    CoreState& s = core();
    std::lock_guard<std::mutex> guard(s.lock);
    Window* w = find_locked(s, window);
    if (!w) return false;
    *visible = w->visible;
    *minimized = w->minimized;
    *maximized = w->maximized;
    return true;
}

// Deactivates the application when no window of it shows any more.
void deactivate_unless_shown(HWND window) {
    bool shown;
    {
        CoreState& s = core();
        std::lock_guard<std::mutex> guard(s.lock);
        shown = other_window_shown_locked(s, window);
    }
    if (!shown) set_app_active(false);
}

}  // namespace

// Calls the window procedure directly on the window's own thread. From another thread the message
// is posted and 0 is answered, so the result says nothing there, and a pointer in `lparam` would
// have to outlive the call.
LRESULT deliver(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    WNDPROC proc;
    std::uint32_t thread;
    {
        CoreState& s = core();
        std::lock_guard<std::mutex> guard(s.lock);
        Window* w = find_locked(s, window);
        if (!w) return 0;
        // The procedure and thread are copied out because the lock must be free, and the record
        // may be deleted, while the procedure runs.
        proc = w->proc;
        thread = w->thread;
    }
    if (thread != plat::current_thread_id()) {
        PostMessageA(window, message, wparam, lparam);
        return 0;
    }
    return proc(window, message, wparam, lparam);
}

void set_app_active(bool active) {
    std::vector<HWND> targets;
    {
        CoreState& s = core();
        std::lock_guard<std::mutex> guard(s.lock);
        // Only a real change goes on, so repeated focus events do not repeat WM_ACTIVATEAPP.
        if (s.app_active == active) return;
        s.app_active = active;
        // Handles are collected rather than records: a procedure may destroy other windows while
        // the list is worked through, and deliver() then skips the ones that are gone.
        for (Window* w : s.windows)
            if (w->top_level && !w->destroying) targets.push_back(w->handle);
    }
    plat::feed_focus(active);
    for (HWND h : targets) deliver(h, WM_ACTIVATEAPP, active ? TRUE : FALSE, 0);
}

// A null handle marks every window. The mark only asks for a later WM_PAINT; the threads that own
// the windows are woken once the lock is released.
void invalidate(HWND window, bool erase) {
    std::vector<std::uint32_t> threads;
    {
        CoreState& s = core();
        std::lock_guard<std::mutex> guard(s.lock);
        for (Window* w : s.windows) {
            if (window && w->handle != window) continue;
            w->invalid = true;
            // A request to erase stays until the next paint, even if a later call does not ask for
            // it.
            w->erase = w->erase || erase;
            threads.push_back(w->thread);
        }
    }
    for (std::uint32_t t : threads) plat::wake_thread(t, WAKE_MESSAGES);
}

// ---- Events of the window system ----

void native_close(HWND window) { PostMessageA(window, WM_CLOSE, 0, 0); }

// An event may arrive after its window was destroyed; it then must not change the activation.
void native_focus(HWND window, bool active) {
    if (IsWindow(window)) set_app_active(active);
}

void native_minimized(HWND window) {
    bool visible, minimized, maximized;
    // ShowWindow updates the record before it calls the backend, so an event that merely echoes
    // that change stops here and WM_SIZE is not sent twice.
    if (!window_state(window, &visible, &minimized, &maximized) || minimized) return;
    change_state(window, true, true, false, nullptr);
    send_size(window, SIZE_MINIMIZED);
}

void native_restored(HWND window) {
    bool visible, minimized, maximized;
    // Nothing is left to do only when the window is already visible and neither minimised nor
    // maximised.
    if (!window_state(window, &visible, &minimized, &maximized) || (!minimized && !maximized && visible)) return;
    change_state(window, true, false, false, nullptr);
    send_size(window, SIZE_RESTORED);
    invalidate(window, true);
}

void native_maximized(HWND window) {
    bool visible, minimized, maximized;
    if (!window_state(window, &visible, &minimized, &maximized) || maximized) return;
    change_state(window, true, false, true, nullptr);
    send_size(window, SIZE_MAXIMIZED);
    invalidate(window, true);
}

// Turns a resize by the user into the Win32 sequence: build the new outer rectangle, let the
// procedure adjust it through WM_SIZING, store it, correct the native window if the size was
// altered, then report WM_SIZE.
void native_user_resized(HWND window, int client_width, int client_height) {
    // The dragged rectangle keeps the window where it really is.
    follow_client_origin(window);
    RECT dragged;
    RECT ext;
    std::uint32_t thread;
    {
        CoreState& s = core();
        std::unique_lock<std::mutex> guard(s.lock);
        Window* w = find_locked(s, window);
        if (!w) return;
        // A full-screen window takes what the display gives it.
        if (w->fullscreen) {
            // native_size_changed() takes the lock itself, so it has to be released first.
            guard.unlock();
            native_size_changed(window, client_width, client_height);
            return;
        }
        ext = frame_extents(w->style, w->ex_style, false);
        // The outer rectangle is rebuilt from the new client size. With a frame of 4, 23, 4, 4 and
        // a window at 100, 100, a client of 640 by 480 gives right 748 and bottom 607.
        dragged = RECT{w->rect.left, w->rect.top, w->rect.left + ext.left + client_width + ext.right,
                       w->rect.top + ext.top + client_height + ext.bottom};
        thread = w->thread;
    }
    // The window system reports no dragged edge: the width leads, as when
    // the right edge is dragged. The rectangle can only be answered on the
    // window's own thread.
    if (thread == plat::current_thread_id()) deliver(window, WM_SIZING, WMSZ_RIGHT, LPARAM(&dragged));
    // The size is worked out again from the rectangle, since the procedure may have changed it,
    // for example to keep a ratio of width to height.
    int width = std::max<LONG>(0, dragged.right - dragged.left - ext.left - ext.right);
    int height = std::max<LONG>(0, dragged.bottom - dragged.top - ext.top - ext.bottom);
    RECT client;
    {
        CoreState& s = core();
        std::lock_guard<std::mutex> guard(s.lock);
        Window* w = find_locked(s, window);
        if (!w) return;
        // Only the rectangle is stored here. The client size keeps its old value so that
        // native_size_changed() below still sees a difference and sends WM_SIZE.
        w->rect = dragged;
        client = client_screen_rect_locked(*w);
        // The record still holds the old client size, so the edges are set from the new one.
        client.right = client.left + width;
        client.bottom = client.top + height;
    }
    if (width != client_width || height != client_height) backend().place_window(window, client);
    native_size_changed(window, width, height);
}

void native_size_changed(HWND window, int client_width, int client_height) {
    WPARAM type;
    {
        CoreState& s = core();
        std::lock_guard<std::mutex> guard(s.lock);
        Window* w = find_locked(s, window);
        // A size reported while minimised is ignored; the record keeps the size to return to.
        if (!w || w->minimized) return;
        // An unchanged size ends here, without a message or a repaint.
        if (w->client_width == client_width && w->client_height == client_height) return;
        RECT ext = frame_extents(w->style, w->ex_style, false);
        w->client_width = client_width;
        w->client_height = client_height;
        w->rect.right = w->rect.left + ext.left + client_width + ext.right;
        w->rect.bottom = w->rect.top + ext.top + client_height + ext.bottom;
        type = w->maximized ? SIZE_MAXIMIZED : SIZE_RESTORED;
    }
    send_size(window, type);
    invalidate(window, true);
}

namespace {

// Moves the record so that its client area starts at `origin`; the frame
// and the size stay.
void set_client_origin(HWND window, POINT origin) {
    CoreState& s = core();
    std::lock_guard<std::mutex> guard(s.lock);
    Window* w = find_locked(s, window);
    if (!w) return;
    RECT ext = frame_extents(w->style, w->ex_style, false);
    LONG width = w->rect.right - w->rect.left;
    LONG height = w->rect.bottom - w->rect.top;
    // The frame is subtracted to get from client to window: a client area at 104, 123 with a frame
    // of 4 and 23 puts the window at 100, 100.
    w->rect.left = origin.x - ext.left;
    w->rect.top = origin.y - ext.top;
    w->rect.right = w->rect.left + width;
    w->rect.bottom = w->rect.top + height;
}

}  // namespace

void native_moved(HWND window, int client_x, int client_y) {
    POINT origin{client_x, client_y};
    // The position from the event is the starting value; the backend may replace it with the
    // origin it knows.
    backend().client_origin(window, &origin);
    set_client_origin(window, origin);
}

// Brings the record up to date with the place of the native window. If the backend cannot tell it,
// the recorded place stays.
void follow_client_origin(HWND window) {
    POINT origin;
    if (backend().client_origin(window, &origin)) set_client_origin(window, origin);
}

void native_exposed(HWND window) {
    if (IsWindow(window)) invalidate(window, true);
}

// Clears the windows without running their procedures: no WM_DESTROY is sent. The list is swapped
// out first, so the backend is called without the lock and lookups already find nothing.
void drop_all_windows() {
    std::vector<Window*> gone;
    {
        CoreState& s = core();
        std::lock_guard<std::mutex> guard(s.lock);
        gone.swap(s.windows);
        s.classes.clear();
        s.queues.clear();
        s.focus = nullptr;
        s.app_active = false;
    }
    for (Window* w : gone) {
        backend().destroy_window(w->handle);
        delete w;
    }
    plat::set_main_window(nullptr);
}

}  // namespace plat::detail

using namespace plat::detail;

// ---- Classes ----

ATOM RegisterClassA(const WNDCLASSA* window_class) {
    if (!window_class || !window_class->lpfnWndProc || !window_class->lpszClassName || !window_class->lpszClassName[0])
        return 0;
    CoreState& s = core();
    std::lock_guard<std::mutex> guard(s.lock);
    // Class names are compared without regard to case, and a second registration of a name is
    // refused with 0.
    for (const WindowClass& c : s.classes)
        if (!strcasecmp(c.name.c_str(), window_class->lpszClassName)) return 0;
    s.classes.push_back(WindowClass{window_class->lpszClassName, window_class->lpfnWndProc, window_class->hInstance,
                                    window_class->hbrBackground, window_class->style});
    return ATOM(0xC000 + s.classes.size() - 1);
}

BOOL UnregisterClassA(const char* class_name, HINSTANCE) {
    if (!class_name) return FALSE;
    CoreState& s = core();
    std::lock_guard<std::mutex> guard(s.lock);
    // A class stays registered as long as a window carries its name.
    for (Window* w : s.windows)
        if (!strcasecmp(w->class_name.c_str(), class_name)) return FALSE;
    for (auto it = s.classes.begin(); it != s.classes.end(); ++it) {
        if (!strcasecmp(it->name.c_str(), class_name)) {
            s.classes.erase(it);
            return TRUE;
        }
    }
    return FALSE;
}

// ---- Windows ----

HWND CreateWindowExA(DWORD ex_style, const char* class_name, const char* title, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, void* param) {
    if (!class_name) return nullptr;
    if (!title) title = "";
    CoreState& s = core();
    HWND handle;
    RECT client;
    bool top_level = parent == nullptr;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        const WindowClass* cls = nullptr;
        for (const WindowClass& c : s.classes)
            if (!strcasecmp(c.name.c_str(), class_name)) cls = &c;
        if (!cls) return nullptr;
        if (parent && !find_locked(s, parent)) return nullptr;
        Window* w = new Window{};
        // The handle is a number, not the address of the record, so a stale one is simply not
        // found instead of pointing at freed memory.
        handle = reinterpret_cast<HWND>(std::uintptr_t(0x10000) + s.next_id++ * 0x10);
        w->handle = handle;
        w->class_name = cls->name;
        w->proc = cls->proc;
        w->background = cls->background;
        w->title = title;
        // The window starts hidden, whatever the style asks. WS_VISIBLE is applied further down,
        // after WM_CREATE has been accepted.
        w->style = style & ~STATE_BITS;
        w->ex_style = ex_style;
        w->rect = RECT{x, y, x + std::max(width, 0), y + std::max(height, 0)};
        w->top_level = top_level;
        w->thread = plat::current_thread_id();
        fit_client_locked(*w);
        // The record goes in before the native window is made, so that lookups by handle already
        // work during its creation.
        s.windows.push_back(w);
        client = client_screen_rect_locked(*w);
    }
    // Without a native window the record is taken out again; the procedure has seen no message by
    // then.
    if (!backend().create_window(handle, title, client, style & ~STATE_BITS, ex_style)) {
        std::lock_guard<std::mutex> guard(s.lock);
        auto it = std::find_if(s.windows.begin(), s.windows.end(), [&](Window* w) { return w->handle == handle; });
        delete *it;
        s.windows.erase(it);
        return nullptr;
    }
    // The first top-level window becomes the main window and stays so until it is destroyed or
    // replaced.
    if (top_level && !plat::main_window()) plat::set_main_window(handle);

    CREATESTRUCTA create{param, instance, menu, parent, height, width, y, x, LONG(style), title, class_name, ex_style};
    // A procedure refuses the window by answering -1 to WM_CREATE. DestroyWindow then still sends
    // WM_DESTROY, so what was set up so far can be released.
    if (deliver(handle, WM_CREATE, 0, LPARAM(&create)) == -1) {
        DestroyWindow(handle);
        return nullptr;
    }
    // The procedure may have destroyed its own window during WM_CREATE.
    if (!IsWindow(handle)) return nullptr;
    if (style & WS_VISIBLE) {
        change_state(handle, true, false, false, nullptr);
        if (top_level) set_app_active(true);
    }
    // Sent to hidden windows as well, so that a program learns its first client size here.
    send_size(handle, SIZE_RESTORED);
    if (style & WS_VISIBLE) invalidate(handle, true);
    // Activation and WM_SIZE ran the procedure again, so the window is checked once more before
    // its handle is given out.
    return IsWindow(handle) ? handle : nullptr;
}

BOOL DestroyWindow(HWND window) {
    CoreState& s = core();
    WNDPROC proc;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        Window* w = find_locked(s, window);
        // The flag makes a second DestroyWindow from inside WM_DESTROY fail instead of recursing.
        if (!w || w->destroying) return FALSE;
        w->destroying = true;
        proc = w->proc;
    }
    // The record is still in the list at this point, so the procedure can query its window while
    // it cleans up.
    proc(window, WM_DESTROY, 0, 0);
    backend().destroy_window(window);
    Window* gone = nullptr;
    bool deactivated = false;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        // The list may have changed while the procedure ran, so the position is looked up afresh.
        auto it = std::find_if(s.windows.begin(), s.windows.end(), [&](Window* w) { return w->handle == window; });
        if (it != s.windows.end()) {
            gone = *it;
            s.windows.erase(it);
        }
        // Messages still queued for the window are dropped, so none is dispatched to a handle that
        // no longer exists.
        for (auto& [thread, queue] : s.queues)
            std::erase_if(queue.posted, [&](const MSG& m) { return m.hwnd == window; });
        if (s.focus == window) s.focus = nullptr;
        if (s.clipboard_owner == window) s.clipboard_owner = nullptr;
        // When the last shown window goes, activation ends directly here: the input side is told
        // below, but no WM_ACTIVATEAPP is sent.
        if (s.app_active && !other_window_shown_locked(s, window)) {
            s.app_active = false;
            deactivated = true;
        }
    }
    if (plat::main_window() == window) plat::set_main_window(nullptr);
    if (deactivated) plat::feed_focus(false);
    delete gone;
    return TRUE;
}

// A window inside WM_DESTROY still counts as existing; it stops doing so when its record leaves
// the list.
BOOL IsWindow(HWND window) {
    CoreState& s = core();
    std::lock_guard<std::mutex> guard(s.lock);
    return find_locked(s, window) ? TRUE : FALSE;
}

BOOL IsIconic(HWND window) {
    CoreState& s = core();
    std::lock_guard<std::mutex> guard(s.lock);
    Window* w = find_locked(s, window);
    return w && w->minimized ? TRUE : FALSE;
}

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    CoreState& s = core();
    switch (message) {
    case WM_CLOSE: DestroyWindow(window); return 0;
    case WM_PAINT: {
        bool erase;
        {
            std::lock_guard<std::mutex> guard(s.lock);
            Window* w = find_locked(s, window);
            if (!w) return 0;
            // Both marks are cleared before WM_ERASEBKGND is sent, so an invalidation made while
            // erasing is kept for the next paint.
            erase = w->erase;
            w->invalid = false;
            w->erase = false;
        }
        if (erase) SendMessageA(window, WM_ERASEBKGND, 0, 0);
        return 0;
    }
    case WM_ERASEBKGND: {
        std::lock_guard<std::mutex> guard(s.lock);
        Window* w = find_locked(s, window);
        // Draws nothing; the answer only tells whether the class has a background brush.
        return w && w->background ? 1 : 0;
    }
    case WM_SETTEXT: {
        const char* text = reinterpret_cast<const char*>(lparam);
        {
            std::lock_guard<std::mutex> guard(s.lock);
            Window* w = find_locked(s, window);
            if (!w) return FALSE;
            w->title = text ? text : "";
        }
        backend().set_title(window, text ? text : "");
        return TRUE;
    }
    case WM_GETTEXT: {
        char* out = reinterpret_cast<char*>(lparam);
        if (!out || wparam == 0) return 0;
        std::lock_guard<std::mutex> guard(s.lock);
        Window* w = find_locked(s, window);
        if (!w) return 0;
        // `wparam` is the size of the buffer with the terminator: a buffer of 5 receives at most 4
        // characters and the zero.
        std::size_t n = std::min<std::size_t>(w->title.size(), wparam - 1);
        std::memcpy(out, w->title.data(), n);
        out[n] = '\0';
        return LRESULT(n);
    }
    case WM_SYSCOMMAND:
        // The low four bits are not part of the command, so 0xF021 is still read as 0xF020, which
        // is SC_MINIMIZE.
        switch (wparam & 0xFFF0) {
        case SC_CLOSE: SendMessageA(window, WM_CLOSE, 0, 0); break;
        case SC_MINIMIZE: ShowWindow(window, SW_MINIMIZE); break;
        case SC_MAXIMIZE: ShowWindow(window, SW_MAXIMIZE); break;
        case SC_RESTORE: ShowWindow(window, SW_RESTORE); break;
        default: break;
        }
        return 0;
    case WM_SIZING: return TRUE;
    default: return 0;
    }
}

// Answers whether the window was visible before the call, not whether the call succeeded. The
// state is changed first, then WM_SIZE, activation and repainting follow, so that a procedure
// already sees the new state.
BOOL ShowWindow(HWND window, int command) {
    bool visible, minimized, maximized;
    if (!window_state(window, &visible, &minimized, &maximized)) return FALSE;
    bool changed = false;
    switch (command) {
    case SW_HIDE:
        // The minimised and maximised flags survive hiding, so a later SW_SHOW brings the window
        // back as it was.
        change_state(window, false, minimized, maximized, &changed);
        if (changed) deactivate_unless_shown(window);
        return visible ? TRUE : FALSE;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
        change_state(window, true, true, false, &changed);
        if (!minimized) send_size(window, SIZE_MINIMIZED);
        // SW_SHOWMINIMIZED leaves the application active; the other two deactivate it if no other
        // window shows.
        if (command != SW_SHOWMINIMIZED) deactivate_unless_shown(window);
        return visible ? TRUE : FALSE;
    case SW_SHOWMAXIMIZED:
        change_state(window, true, false, true, &changed);
        if (!maximized) send_size(window, SIZE_MAXIMIZED);
        set_app_active(true);
        if (changed) invalidate(window, true);
        return visible ? TRUE : FALSE;
    case SW_SHOW:
    case SW_SHOWNA:
        change_state(window, true, minimized, maximized, &changed);
        // Showing a window that is still minimised does not activate the application, and
        // SW_SHOWNA does not activate it at all.
        if (command == SW_SHOW && !minimized) set_app_active(true);
        if (changed) invalidate(window, true);
        return visible ? TRUE : FALSE;
    case SW_SHOWNORMAL:
    case SW_SHOWNOACTIVATE:
    case SW_RESTORE:
    case SW_SHOWDEFAULT:
        change_state(window, true, false, false, &changed);
        // A window that was merely hidden keeps its size, so it gets a repaint but no WM_SIZE.
        if (minimized || maximized) send_size(window, SIZE_RESTORED);
        if (command != SW_SHOWNOACTIVATE) set_app_active(true);
        if (changed) invalidate(window, true);
        return visible ? TRUE : FALSE;
    default: return visible ? TRUE : FALSE;
    }
}

BOOL UpdateWindow(HWND window) {
    bool paint;
    {
        CoreState& s = core();
        std::lock_guard<std::mutex> guard(s.lock);
        Window* w = find_locked(s, window);
        if (!w) return FALSE;
        // Paints at once, without waiting for the message loop, but only if something is marked
        // and can be seen. Finding nothing to paint is still a success.
        paint = w->invalid && w->visible && !w->minimized;
    }
    if (paint) SendMessageA(window, WM_PAINT, 0, 0);
    return TRUE;
}

// Only records the focus; no message is sent. Null clears it. A null answer can mean either that
// nothing had the focus or that the handle is unknown, in which case the focus stays.
HWND SetFocus(HWND window) {
    CoreState& s = core();
    std::lock_guard<std::mutex> guard(s.lock);
    if (window && !find_locked(s, window)) return nullptr;
    HWND previous = s.focus;
    s.focus = window;
    return previous;
}

HWND GetFocus() {
    CoreState& s = core();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.focus;
}

BOOL SetWindowPos(HWND window, HWND insert_after, int x, int y, int width, int height, UINT flags) {
    // A window asked to stay stays where it really is, not where it was.
    if (flags & SWP_NOMOVE) follow_client_origin(window);
    CoreState& s = core();
    bool size_changed, style_changed = false, show = false, hide = false, minimized;
    RECT client;
    DWORD style, ex_style;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        Window* w = find_locked(s, window);
        if (!w) return FALSE;
        int old_width = w->client_width, old_height = w->client_height;
        if (!(flags & SWP_NOMOVE)) {
            // The move shifts all four edges and so keeps the size. It comes before the resize,
            // which measures from the new left and top.
            LONG dx = x - w->rect.left, dy = y - w->rect.top;
            w->rect.left += dx;
            w->rect.right += dx;
            w->rect.top += dy;
            w->rect.bottom += dy;
        }
        if (!(flags & SWP_NOSIZE)) {
            w->rect.right = w->rect.left + std::max(width, 0);
            w->rect.bottom = w->rect.top + std::max(height, 0);
        }
        if (!(flags & SWP_NOZORDER)) {
            DWORD before = w->ex_style;
            if (insert_after == HWND_TOPMOST) w->ex_style |= WS_EX_TOPMOST;
            if (insert_after == HWND_NOTOPMOST) w->ex_style &= ~WS_EX_TOPMOST;
            style_changed = before != w->ex_style;
        }
        // The frame may have changed since the last fit, through SetWindowLongA. An outer size of
        // 648 by 507 holds 640 by 480 with a caption and thick frame, and the full 648 by 507 once
        // they are removed.
        fit_client_locked(*w);
        size_changed = old_width != w->client_width || old_height != w->client_height;
        // Showing and hiding count only if they change something, judged by the visibility before
        // the call.
        show = (flags & SWP_SHOWWINDOW) && !w->visible;
        hide = (flags & SWP_HIDEWINDOW) && w->visible;
        minimized = w->minimized;
        client = client_screen_rect_locked(*w);
        style = w->style;
        ex_style = w->ex_style;
    }
    if (style_changed || (flags & SWP_FRAMECHANGED)) backend().set_style(window, style, ex_style);
    backend().place_window(window, client);
    if (size_changed && !minimized) {
        send_size(window, SIZE_RESTORED);
        if (!(flags & SWP_NOREDRAW)) invalidate(window, true);
    }
    if (show) {
        bool visible = false, min = false, max = false;
        // WM_SIZE may have run the procedure in between, so the flags are read again rather than
        // taken from above.
        window_state(window, &visible, &min, &max);
        change_state(window, true, min, max, nullptr);
        if (!(flags & SWP_NOACTIVATE) && !min) set_app_active(true);
        invalidate(window, true);
    }
    if (hide) {
        bool visible = false, min = false, max = false;
        window_state(window, &visible, &min, &max);
        change_state(window, false, min, max, nullptr);
        deactivate_unless_shown(window);
    }
    return TRUE;
}

// Answers the previous value; 0 can also mean an unknown window or index. A new style reaches the
// backend at once, but the recorded client size follows only at the next SetWindowPos.
LONG SetWindowLongA(HWND window, int index, LONG value) {
    CoreState& s = core();
    LONG previous;
    DWORD style, ex_style;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        Window* w = find_locked(s, window);
        if (!w) return 0;
        switch (index) {
        case GWL_STYLE:
            previous = LONG(w->style);
            // The state bits follow ShowWindow, not this word.
            w->style = (DWORD(value) & ~STATE_BITS) | (w->style & STATE_BITS);
            break;
        case GWL_EXSTYLE:
            previous = LONG(w->ex_style);
            w->ex_style = DWORD(value);
            break;
        case GWL_USERDATA:
            previous = w->user_data;
            w->user_data = value;
            // User data does not concern the window system, so the backend is not called.
            return previous;
        default: return 0;
        }
        style = w->style;
        ex_style = w->ex_style;
    }
    backend().set_style(window, style, ex_style);
    return previous;
}

LONG GetWindowLongA(HWND window, int index) {
    CoreState& s = core();
    std::lock_guard<std::mutex> guard(s.lock);
    Window* w = find_locked(s, window);
    if (!w) return 0;
    switch (index) {
    case GWL_STYLE: return LONG(w->style);
    case GWL_EXSTYLE: return LONG(w->ex_style);
    case GWL_USERDATA: return w->user_data;
    default: return 0;
    }
}

// The reverse of fitting the client: it grows a wanted client rectangle by the frame. 0, 0, 640,
// 480 with a caption and thick frame becomes -4, -23, 644, 484, which is 648 by 507 outside.
BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD ex_style) {
    if (!rect) return FALSE;
    RECT ext = frame_extents(style, ex_style, menu != FALSE);
    rect->left -= ext.left;
    rect->top -= ext.top;
    rect->right += ext.right;
    rect->bottom += ext.bottom;
    return TRUE;
}

BOOL GetClientRect(HWND window, RECT* rect) {
    CoreState& s = core();
    std::lock_guard<std::mutex> guard(s.lock);
    Window* w = find_locked(s, window);
    if (!w || !rect) return FALSE;
    *rect = RECT{0, 0, w->client_width, w->client_height};
    return TRUE;
}

BOOL GetWindowRect(HWND window, RECT* rect) {
    // The user may have moved the window, so the record is first brought to its real place.
    follow_client_origin(window);
    CoreState& s = core();
    std::lock_guard<std::mutex> guard(s.lock);
    Window* w = find_locked(s, window);
    if (!w || !rect) return FALSE;
    *rect = w->rect;
    return TRUE;
}

BOOL InvalidateRect(HWND window, const RECT*, BOOL erase) {
    // Null is let through on purpose: it stands for all windows. The rectangle is ignored and the
    // whole window is marked.
    if (window && !IsWindow(window)) return FALSE;
    invalidate(window, erase != FALSE);
    return TRUE;
}

BOOL SetWindowTextA(HWND window, const char* text) {
    if (!IsWindow(window)) return FALSE;
    // The text goes through WM_SETTEXT, so a procedure can handle it itself; DefWindowProcA stores
    // it and passes it to the backend.
    return SendMessageA(window, WM_SETTEXT, 0, LPARAM(text)) ? TRUE : FALSE;
}

// Reads the stored title directly, without sending WM_GETTEXT. `capacity` includes the terminator,
// and an unknown window gives an empty string.
int GetWindowTextA(HWND window, char* text, int capacity) {
    if (!text || capacity <= 0) return 0;
    CoreState& s = core();
    std::lock_guard<std::mutex> guard(s.lock);
    Window* w = find_locked(s, window);
    if (!w) {
        text[0] = '\0';
        return 0;
    }
    std::size_t n = std::min<std::size_t>(w->title.size(), std::size_t(capacity - 1));
    std::memcpy(text, w->title.data(), n);
    text[n] = '\0';
    return int(n);
}

HWND FindWindowA(const char* class_name, const char* title) {
    CoreState& s = core();
    std::lock_guard<std::mutex> guard(s.lock);
    // Windows are searched in order of creation and the first match wins. A null class or title
    // matches everything; the class ignores case, the title must be equal.
    for (Window* w : s.windows) {
        if (!w->top_level || w->destroying) continue;
        if (class_name && strcasecmp(w->class_name.c_str(), class_name)) continue;
        if (title && w->title != title) continue;
        return w->handle;
    }
    return nullptr;
}

int GetSystemMetrics(int index) {
    // Zero is the answer if the backend leaves the sizes unset.
    int width = 0, height = 0;
    if (index != SM_CXSCREEN && index != SM_CYSCREEN) return 0;
    backend().desktop_size(&width, &height);
    return index == SM_CXSCREEN ? width : height;
}

namespace plat {

bool app_active() {
    CoreState& s = core();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.app_active;
}

void set_window_fullscreen(HWND window, bool on) {
    {
        CoreState& s = core();
        std::lock_guard<std::mutex> guard(s.lock);
        Window* w = find_locked(s, window);
        if (!w || w->fullscreen == on) return;
        // The flag is set before the backend switches, so size events that come during the switch
        // already take the full-screen path of native_user_resized().
        w->fullscreen = on;
    }
    backend().set_fullscreen(window, on);
}

bool window_fullscreen(HWND window) {
    CoreState& s = core();
    std::lock_guard<std::mutex> guard(s.lock);
    Window* w = find_locked(s, window);
    return w && w->fullscreen;
}

void* native_window(HWND window) { return IsWindow(window) ? backend().native_handle(window) : nullptr; }

}  // namespace plat
