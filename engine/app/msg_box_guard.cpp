#include "engine/app/msg_box_guard.h"

#include "engine/app/input_device.h"
#include "engine/app/mouse_cursor.h"
#include "engine/device/surface.h"
#include "engine/device/sys3d.h"
#include "platform/win32.h"

namespace {
// Where the system cursor was when the last box closed; every box opens with
// the cursor there.
POINT saved_cursor = {0, 0};

MsgBoxGuard system_dialog_guard;
}  // namespace

void enter_system_dialog() { system_dialog_guard.enter(); }

void leave_system_dialog() { system_dialog_guard.leave(); }

void MsgBoxGuard::enter() {
    SetCursorPos(saved_cursor.x, saved_cursor.y);
    cursor_was_hidden = mouse_cursor.hidden;
    if (!cursor_was_hidden) input_device.hide_cursor();
    const u32 buffers = sys3d.device ? sys3d.back_buffer_count() : 0;
    if (buffers >= 2) sys3d.present_fill_buffers();
    if (buffers >= 3 && screen_surface.surface) screen_surface.suspend_lock();
    ShowCursor(TRUE);
}

void MsgBoxGuard::leave() {
    GetCursorPos(&saved_cursor);
    ShowCursor(FALSE);
    const u32 buffers = sys3d.device ? sys3d.back_buffer_count() : 0;
    if (buffers >= 2) sys3d.present_repeat();
    if (buffers >= 3 && screen_surface.surface) screen_surface.resume_lock();
    if (!cursor_was_hidden) input_device.show_cursor();
    // The clicks that closed the box must not reach the game.
    input_device.next_event();
    input_device.next_event();
}
