/*
 * Carries window messages to one application object and keeps its state bytes in step with them.
 * Closing takes two passes through shutdown: the first destroys the window, and WM_DESTROY then
 * re-enters it with destroying set, to run the stop hook. The message target must be set before
 * the window exists, or handle_message misses WM_CREATE, which stores the handle.
 */
#include "engine/app/sys_base.h"

namespace {
SysBase* message_target = nullptr;
}

void sys_set_message_target(SysBase* target) { message_target = target; }

LRESULT sys_wnd_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (!message_target) return DefWindowProcA(window, message, wparam, lparam);
    return message_target->handle_message(window, message, wparam, lparam);
}

SysBase::~SysBase() {
    // Later messages then fall back to DefWindowProcA instead of reaching a dead object.
    if (message_target == this) message_target = nullptr;
}

i32 SysBase::init(HINSTANCE program_instance) {
    instance = program_instance;
    destroying = 0;
    if (!create_window()) return 0;
    if (!start_hook()) return 0;
    initialised = 1;
    return 1;
}

void SysBase::shutdown() {
    if (!destroying) {
        pump_messages();
        return;
    }
    if (initialised) {
        stop_hook();
        initialised = 0;
    }
}

void SysBase::pump_messages() {
    // WM_DESTROY runs the real shutdown and clears the handle, so normally
    // nothing is left to pump afterwards.
    if (window) DestroyWindow(window);
    initialised = 0;
    if (window) {
        MSG msg;
        // Ends on WM_QUIT (0) and on an error (-1) alike.
        while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
}

void SysBase::deactivate() { deactivated = 1; }

void SysBase::activate() { deactivated = 0; }

// Without an override, init stops here and returns 0.
i32 SysBase::create_window() { return 0; }

void SysBase::set_title(const char* text) { SendMessageA(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)); }

LRESULT SysBase::handle_message(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_CREATE: window = hwnd; break;
    case WM_DESTROY:
        window = nullptr;
        destroying = 1;
        shutdown();
        destroying = 0;
        PostQuitMessage(0);
        break;
    case WM_PAINT: repaint = 1; break;
    case WM_ACTIVATEAPP:
        active = wparam != 0;
        if (active) {
            activate();
            repaint = 1;
        } else {
            deactivate();
        }
        break;
    // Skipping DefWindowProcA refuses the keyboard layout change.
    case WM_INPUTLANGCHANGEREQUEST: return 0;
    default: break;
    }
    return DefWindowProcA(hwnd, message, wparam, lparam);
}
