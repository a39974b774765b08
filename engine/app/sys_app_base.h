#pragma once
// The engine's application base: the order in which the engine's shared
// objects start and stop, and the window rules that belong to the display
// (activation, minimising, the 4:3 client area).
#include "engine/app/sys_base.h"

class SysAppBaseQV : public SysBase {
public:
    SysAppBaseQV() = default;

    void shutdown() override;
    LRESULT handle_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override;
    void deactivate() override;
    void activate() override;
    virtual void idle_hook();
    virtual void restore_device();
    virtual void set_display_mode(u8 windowed_flag, i32 mode, u8 force);

    i32 init(HINSTANCE instance);
    // On the "gl" video backend the device draws into the main window.
    void attach_window_renderer();
    i32 init_resource_dirs();
    void release_engine();
    void apply_video_config(u8 force);
    void present();
    void capture_screen();
    void empty_hook() {}

    // The device's presentation mode; windowed while there is no device.
    bool is_windowed() const;
    void set_windowed(bool on) { windowed = on ? 1 : 0; }
    bool device_ready() const;
    bool fast_mode() const { return flags[FLAG_FAST_MODE] != 0; }

    // Slots of `flags`: the 500-ticks fast mode (set at start), and one that
    // every start clears and nothing reads yet.
    enum : i32 { FLAG_CLEARED_AT_START = 1, FLAG_FAST_MODE = 4 };
    u8 flags[8] = {};
    // The read buffer the resource containers share (owned by them).
    u8* scratch = nullptr;

protected:
    u8 windowed = 1;
};

// Keeps the client area of a window being dragged at 4:3. `frame_w` and
// `frame_h` are the window's size minus its client size; `edge` is the
// WM_SIZING edge. Integer divisions truncate towards zero.
void sys_keep_aspect(WPARAM edge, RECT* dragged, i32 frame_w, i32 frame_h);
