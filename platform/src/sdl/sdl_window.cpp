// Windows on a display through SDL: SDL windows behind the window records,
// SDL events translated into window messages and input.
#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "../gl/heap_policy.h"
#include "../win32/window_core.h"
#include "sdl_screen_query.h"
#include "platform/clock.h"
#include "platform/input_feed.h"
#include "platform/msgbox.h"
#include "platform/pointer_hold.h"

namespace plat::detail {

namespace {

class SdlBackend : public WindowBackend {
public:
    SdlBackend(bool opengl, std::uint32_t thread) : opengl(opengl), owner(thread) {}

    VideoBackend kind() const override { return VideoBackend::gl; }
    bool pumps_here() const override { return plat::current_thread_id() == owner; }

    bool create_window(HWND window, const char* title, const RECT& client, DWORD style, DWORD ex_style) override {
        if (!pumps_here()) return false;
        Uint32 flags = SDL_WINDOW_HIDDEN | style_flags(style, ex_style);
        int width = std::max<LONG>(client.right - client.left, 1);
        int height = std::max<LONG>(client.bottom - client.top, 1);
        SDL_Window* native = nullptr;
        if (opengl) native = SDL_CreateWindow(title, client.left, client.top, width, height, flags | SDL_WINDOW_OPENGL);
        // Without GL the window still opens (the device draws nowhere yet).
        if (!native) native = SDL_CreateWindow(title, client.left, client.top, width, height, flags);
        if (!native) return false;
        by_handle[window] = native;
        by_id[SDL_GetWindowID(native)] = window;
        return true;
    }

    void destroy_window(HWND window) override {
        SDL_Window* native = find(window);
        if (!native) return;
        by_id.erase(SDL_GetWindowID(native));
        by_handle.erase(window);
        if (by_handle.empty()) hold_pointer(false);
        SDL_DestroyWindow(native);
    }

    void set_title(HWND window, const char* title) override {
        if (SDL_Window* native = find(window)) SDL_SetWindowTitle(native, title);
    }

    void place_window(HWND window, const RECT& client) override {
        SDL_Window* native = find(window);
        if (!native) return;
        // A window manager that takes the asked place as its frame's would
        // move a window asked to stay where it is by the frame's size.
        int x = 0, y = 0;
        sdl_client_origin(native, &x, &y);
        if (x != client.left || y != client.top) SDL_SetWindowPosition(native, client.left, client.top);
        SDL_SetWindowSize(native, std::max<LONG>(client.right - client.left, 1),
                          std::max<LONG>(client.bottom - client.top, 1));
    }

    bool client_origin(HWND window, POINT* origin) override {
        SDL_Window* native = find(window);
        if (!native) return false;
        int x = 0, y = 0;
        sdl_client_origin(native, &x, &y);
        *origin = POINT{x, y};
        return true;
    }

    void show_window(HWND window, int state) override {
        SDL_Window* native = find(window);
        if (!native) return;
        switch (state) {
        case 0: SDL_HideWindow(native); break;
        case 2:
            SDL_ShowWindow(native);
            SDL_MinimizeWindow(native);
            break;
        case 3:
            SDL_ShowWindow(native);
            SDL_MaximizeWindow(native);
            break;
        default:
            SDL_ShowWindow(native);
            if (SDL_GetWindowFlags(native) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED)) SDL_RestoreWindow(native);
            break;
        }
    }

    void set_style(HWND window, DWORD style, DWORD ex_style) override {
        SDL_Window* native = find(window);
        if (!native) return;
        Uint32 flags = style_flags(style, ex_style);
        SDL_SetWindowBordered(native, (flags & SDL_WINDOW_BORDERLESS) ? SDL_FALSE : SDL_TRUE);
        SDL_SetWindowResizable(native, (flags & SDL_WINDOW_RESIZABLE) ? SDL_TRUE : SDL_FALSE);
        SDL_SetWindowAlwaysOnTop(native, (flags & SDL_WINDOW_ALWAYS_ON_TOP) ? SDL_TRUE : SDL_FALSE);
    }

    void set_fullscreen(HWND window, bool on) override {
        if (SDL_Window* native = find(window)) SDL_SetWindowFullscreen(native, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    }

    void* native_handle(HWND window) override { return find(window); }

    void pump() override {
        SDL_Event e;
        while (SDL_PollEvent(&e)) translate(e);
        show_cursor(plat::cursor_visible());
        hold_pointer(!by_handle.empty() && plat::pointer_hold_wanted(plat::pointer_hold_inputs()));
    }

    bool events_pending() override {
        SDL_PumpEvents();
        return SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) == SDL_TRUE;
    }

    bool wait_events(std::uint32_t ms) override { return SDL_WaitEventTimeout(nullptr, int(ms)) == 1; }

    bool needs_polled_wait() const override { return true; }

    void cursor_pos(POINT* point) override {
        int x = 0, y = 0;
        // Any window of ours reaches the display; none off this thread.
        SDL_Window* any = pumps_here() && !by_handle.empty() ? by_handle.begin()->second : nullptr;
        sdl_pointer_on_screen(any, &x, &y);
        *point = POINT{x, y};
    }

    void set_cursor_pos(int x, int y) override { SDL_WarpMouseGlobal(x, y); }

    // Relative mouse mode: SDL hides the pointer, keeps it in the window and
    // still reports the motion the game's cursor follows.
    void hold_pointer(bool on) {
        if (held == on) return;
        held = on;
        SDL_SetRelativeMouseMode(on ? SDL_TRUE : SDL_FALSE);
    }

    void show_cursor(bool visible) override {
        if (cursor_shown == int(visible)) return;
        cursor_shown = int(visible);
        SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
    }

    void desktop_size(int* width, int* height) override {
        SDL_DisplayMode mode;
        if (SDL_GetDesktopDisplayMode(0, &mode) == 0) {
            *width = mode.w;
            *height = mode.h;
        } else {
            *width = 0;
            *height = 0;
        }
    }

    std::string clipboard() override {
        char* text = SDL_GetClipboardText();
        std::string result = text ? text : "";
        SDL_free(text);
        return result;
    }

    void set_clipboard(const char* text) override { SDL_SetClipboardText(text); }

    int message_box(HWND owner, const char* text, const char* title, unsigned style) override;

private:
    static Uint32 style_flags(DWORD style, DWORD ex_style) {
        Uint32 flags = 0;
        if ((style & WS_CAPTION) != WS_CAPTION) flags |= SDL_WINDOW_BORDERLESS;
        if (style & WS_THICKFRAME) flags |= SDL_WINDOW_RESIZABLE;
        if (ex_style & WS_EX_TOPMOST) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
        return flags;
    }

    SDL_Window* find(HWND window) {
        if (!pumps_here()) return nullptr;
        auto it = by_handle.find(window);
        return it == by_handle.end() ? nullptr : it->second;
    }

    HWND window_of(Uint32 id) {
        auto it = by_id.find(id);
        return it == by_id.end() ? nullptr : it->second;
    }

    static bool resize_follows(Uint32 id) {
        SDL_Event pending[64];
        int n = SDL_PeepEvents(pending, 64, SDL_PEEKEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT);
        for (int i = 0; i < n; ++i)
            if (pending[i].window.windowID == id && pending[i].window.event == SDL_WINDOWEVENT_RESIZED) return true;
        return false;
    }

    void translate(const SDL_Event& e);
    void translate_window(const SDL_WindowEvent& e);

    bool opengl;
    std::uint32_t owner;
    int cursor_shown = -1;
    bool held = false;
    std::unordered_map<HWND, SDL_Window*> by_handle;
    std::unordered_map<Uint32, HWND> by_id;
};

void SdlBackend::translate_window(const SDL_WindowEvent& e) {
    HWND window = window_of(e.windowID);
    if (!window) return;
    switch (e.event) {
    case SDL_WINDOWEVENT_CLOSE: native_close(window); break;
    case SDL_WINDOWEVENT_FOCUS_GAINED: native_focus(window, true); break;
    case SDL_WINDOWEVENT_FOCUS_LOST: native_focus(window, false); break;
    case SDL_WINDOWEVENT_MINIMIZED: native_minimized(window); break;
    case SDL_WINDOWEVENT_MAXIMIZED: native_maximized(window); break;
    case SDL_WINDOWEVENT_RESTORED: native_restored(window); break;
    case SDL_WINDOWEVENT_RESIZED: {
        // Our own size requests come back as this event too: only a size
        // that differs from the record is the user's.
        RECT client;
        if (GetClientRect(window, &client) && client.right == e.data1 && client.bottom == e.data2) break;
        native_user_resized(window, e.data1, e.data2);
        break;
    }
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        // A change the user made comes as this event followed by RESIZED;
        // that one carries it, through WM_SIZING.
        if (!resize_follows(e.windowID)) native_size_changed(window, e.data1, e.data2);
        break;
    case SDL_WINDOWEVENT_MOVED: native_moved(window, e.data1, e.data2); break;
    case SDL_WINDOWEVENT_EXPOSED: native_exposed(window); break;
    default: break;
    }
}

void SdlBackend::translate(const SDL_Event& e) {
    std::uint32_t now = plat::time_ms();
    switch (e.type) {
    case SDL_WINDOWEVENT: translate_window(e.window); break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        // The input devices report transitions only, never auto-repeat.
        if (!e.key.repeat) plat::feed_key(int(e.key.keysym.scancode), e.type == SDL_KEYDOWN, now);
        break;
    case SDL_MOUSEMOTION:
        if (e.motion.which != SDL_TOUCH_MOUSEID) plat::feed_mouse_motion(e.motion.xrel, e.motion.yrel, now);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        if (e.button.which == SDL_TOUCH_MOUSEID) break;
        int button = -1;
        switch (e.button.button) {
        case SDL_BUTTON_LEFT: button = 0; break;
        case SDL_BUTTON_RIGHT: button = 1; break;
        case SDL_BUTTON_MIDDLE: button = 2; break;
        case SDL_BUTTON_X1: button = 3; break;
        default: break;
        }
        if (button >= 0) plat::feed_mouse_button(button, e.type == SDL_MOUSEBUTTONDOWN, now);
        break;
    }
    case SDL_MOUSEWHEEL: {
        if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
        int notches = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
        if (notches) plat::feed_mouse_wheel(notches, now);
        break;
    }
    default:
        // SDL_QUIT follows the close of the last window, which already
        // became WM_CLOSE.
        break;
    }
}

int SdlBackend::message_box(HWND owner, const char* text, const char* title, unsigned style) {
    SDL_MessageBoxButtonData buttons[2];
    int count;
    int escape_answer;
    switch (style & 0xF) {
    case MB_OKCANCEL:
        buttons[0] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDOK, "OK"};
        buttons[1] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDCANCEL, "Cancel"};
        count = 2;
        escape_answer = IDCANCEL;
        break;
    case MB_YESNO:
        buttons[0] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDYES, "Yes"};
        buttons[1] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDNO, "No"};
        count = 2;
        escape_answer = IDNO;
        break;
    default:
        buttons[0] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDOK, "OK"};
        count = 1;
        escape_answer = IDOK;
        break;
    }
    Uint32 flags = SDL_MESSAGEBOX_INFORMATION;
    if ((style & 0xF0) == MB_ICONERROR) flags = SDL_MESSAGEBOX_ERROR;
    if ((style & 0xF0) == MB_ICONWARNING) flags = SDL_MESSAGEBOX_WARNING;
    SDL_MessageBoxData data{};
    data.flags = flags;
    // A box from another thread has no parent: SDL wants the parent's thread.
    data.window = find(owner);
    data.title = title ? title : "";
    data.message = text ? text : "";
    data.numbuttons = count;
    data.buttons = buttons;
    // The box must be answerable: let go of the pointer first (a box on
    // another thread leaves that to the next pump of the window's thread).
    if (pumps_here()) hold_pointer(false);
    int pressed = -1;
    if (SDL_ShowMessageBox(&data, &pressed) != 0) return 0;
    return pressed < 0 ? escape_answer : pressed;
}

}  // namespace

WindowBackend* create_sdl_backend(bool opengl) {
    // From here on the program loads its textures and draws: big buffers
    // are taken and freed again all the time.
    keep_freed_heap_memory();
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return nullptr;
    // When no display answers, SDL settles on a driver that draws into
    // memory: windows nobody sees, that nobody can close. That is no display,
    // unless SDL_VIDEODRIVER asked for it.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    bool invisible = driver && (!std::strcmp(driver, "offscreen") || !std::strcmp(driver, "dummy"));
    if (invisible && !(asked && *asked)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    return new SdlBackend(opengl, plat::current_thread_id());
}

void destroy_sdl_backend(WindowBackend* backend) {
    SDL_SetRelativeMouseMode(SDL_FALSE);
    delete backend;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace plat::detail
