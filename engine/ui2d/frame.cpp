/*
 * Applies the rules shared by panels around each panel's own virtual operations. Opening stores
 * the rectangle and flags before the panel's init runs, drawing sets the drawn flag, and detection
 * refuses input until that flag is set, so a panel must be drawn once before it can react.
 */
#include "engine/ui2d/frame.h"

#include "engine/app/input_device.h"
#include "engine/ui2d/canvas.h"
#include "engine/ui2d/draw_log.h"

bool Frame2D::open(Frame2D* panel, i16 x, i16 y, i16 w, i16 h, u8 scale, u8 input, u8 visible) {
    panel->left = x;
    panel->top = y;
    // Inclusive edges: x 10 with w 100 gives right 109.
    panel->right = i16(x + w - 1);
    panel->bottom = i16(y + h - 1);
    panel->width = w;
    panel->height = h;
    panel->scaled = scale;
    panel->takes_input = input;
    panel->visible = visible;
    panel->drawn = 0;
    if (!panel->init()) return false;
    panel->opened = 1;
    return true;
}

bool Frame2D::close(Frame2D* panel) {
    if (!panel->deinit()) return false;
    panel->opened = 0;
    return true;
}

bool Frame2D::detect(Frame2D* panel, u8 skip) {
    if (!panel->opened || !panel->visible || !panel->drawn || !panel->takes_input) return false;
    ScreenRect r = {panel->left, panel->top, panel->right, panel->bottom};
    // The stored rectangle stays virtual; only the local copy is scaled.
    if (panel->scaled) {
        float sx, sy;
        ScreenRect in = r;
        Canvas2D::scale_rect(in, &sx, &sy, &r);
    }
    const bool on_panel = input_device.press_count_in_area(r.left, r.top, r.right, r.bottom, 0) != 0 ||
                          input_device.release_in_area(r.left, r.top, r.right, r.bottom, 0) != 0;
    // The panel sees the tick's input even when the click was on it, so that
    // its widgets can take it.
    const bool used = panel->detect(skip);
    return on_panel || used;
}

bool Frame2D::disp(Frame2D* panel, i32 pass) {
    if (!panel->opened) return false;
    if (!panel->visible) {
        panel->drawn = 0;
        return false;
    }
    if (draw_log) draw_log->pass = pass;
    // A pass that draws nothing returns here and leaves the flag as earlier passes set it.
    if (!panel->disp(pass)) return false;
    panel->drawn = 1;
    return true;
}
