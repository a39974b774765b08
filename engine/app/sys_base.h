#pragma once
// The bottom of the application object: the window handle, the activation
// bytes and the quit flag, and the message pump that tears the window down.
#include "engine/base/types.h"
#include "platform/win32.h"

class SysBase {
public:
    SysBase() = default;
    virtual ~SysBase();

    virtual void shutdown();
    virtual LRESULT handle_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    virtual i32 create_window();
    virtual void pump_messages();
    virtual void deactivate();
    virtual void activate();

    i32 init(HINSTANCE instance);
    void set_title(const char* text);

    HINSTANCE instance = nullptr;
    HWND window = nullptr;
    u8 active = 0;
    u8 deactivated = 0;
    u8 spare_a = 0;
    u8 initialised = 0;
    u8 quit = 0;
    u8 repaint = 0;
    u8 destroying = 0;
    u8 spare_b = 0;

protected:
    // The engine's start and stop hooks around the window's life.
    i32 start_hook() { return 1; }
    void stop_hook() {}
};

// The window class's procedure: hands every message to the application
// object that created the window.
LRESULT sys_wnd_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// The object sys_wnd_proc forwards to (the global `sys` unless a test
// creates its own application object's window).
void sys_set_message_target(SysBase* target);
