// The system cursor: show counter, shape, position and window mapping.
#include "platform/msgbox.h"
#include "window_core.h"

using namespace plat::detail;

namespace {

// Keeps the cursor's show counter, shape and last known position in the shared core state and
// passes visibility and position on to the window backend. Changes compute visibility under the
// lock and apply it after release. The stored position is what the message queue stamps on
// messages.
char arrow_object;

// A null shape hides the cursor only once SetCursor has been called; before that, null means the
// default arrow. The counter must also be 0 or more, so two hides need two shows.
bool visible_locked(const CoreState& s) { return s.show_count >= 0 && (!s.cursor_set || s.cursor != nullptr); }

void apply_visibility(bool visible) {
    WindowBackend& b = backend();
    // Other threads leave it to the next pump, which applies the state.
    if (b.pumps_here()) b.show_cursor(visible);
}

}  // namespace

namespace plat {

// The handle is just a unique address.
HCURSOR arrow_cursor() { return reinterpret_cast<HCURSOR>(&arrow_object); }

bool cursor_visible() {
    CoreState& s = core();
    std::lock_guard<std::mutex> guard(s.lock);
    return visible_locked(s);
}

int show_cursor(bool show) { return ShowCursor(show ? TRUE : FALSE); }

}  // namespace plat

namespace plat::detail {

void reset_cursor_state() {
    CoreState& s = core();
    {
        std::lock_guard<std::mutex> guard(s.lock);
        s.show_count = 0;
        s.cursor = nullptr;
        s.cursor_set = false;
    }
    apply_visibility(true);
}

}  // namespace plat::detail

HCURSOR SetCursor(HCURSOR cursor) {
    CoreState& s = core();
    HCURSOR previous;
    bool visible;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        // Before the first call the arrow is reported, so a caller restoring the previous shape
        // does not hide the cursor by passing null.
        previous = s.cursor_set ? s.cursor : plat::arrow_cursor();
        s.cursor = cursor;
        s.cursor_set = true;
        visible = visible_locked(s);
    }
    apply_visibility(visible);
    return previous;
}

int ShowCursor(BOOL show) {
    CoreState& s = core();
    int count;
    bool visible;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        s.show_count += show ? 1 : -1;
        count = s.show_count;
        visible = visible_locked(s);
    }
    apply_visibility(visible);
    return count;
}

BOOL GetCursorPos(POINT* point) {
    if (!point) return FALSE;
    backend().cursor_pos(point);
    CoreState& s = core();
    std::lock_guard<std::mutex> guard(s.lock);
    s.last_cursor = *point;
    return TRUE;
}

BOOL SetCursorPos(int x, int y) {
    backend().set_cursor_pos(x, y);
    POINT now;
    // Read back so that the stored position is what the backend reports, not what was requested.
    backend().cursor_pos(&now);
    CoreState& s = core();
    std::lock_guard<std::mutex> guard(s.lock);
    s.last_cursor = now;
    return TRUE;
}

BOOL ScreenToClient(HWND window, POINT* point) {
    // Called before the lock is taken; the rectangle is then read under it.
    follow_client_origin(window);
    CoreState& s = core();
    std::lock_guard<std::mutex> guard(s.lock);
    Window* w = find_locked(s, window);
    if (!w || !point) return FALSE;
    RECT client = client_screen_rect_locked(*w);
    point->x -= client.left;
    point->y -= client.top;
    return TRUE;
}

BOOL ClientToScreen(HWND window, POINT* point) {
    follow_client_origin(window);
    CoreState& s = core();
    std::lock_guard<std::mutex> guard(s.lock);
    Window* w = find_locked(s, window);
    if (!w || !point) return FALSE;
    RECT client = client_screen_rect_locked(*w);
    // The inverse of ScreenToClient: with the client area's left edge at 100, x = 5 becomes 105.
    point->x += client.left;
    point->y += client.top;
    return TRUE;
}
