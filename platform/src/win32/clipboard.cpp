// The clipboard: one holder at a time, text contents only.
#include <algorithm>
#include <cstring>

#include "window_core.h"

using namespace plat::detail;

// Tracks who holds the clipboard in the shared core state, while the text itself lives in the
// window backend. Emptying and setting need an open clipboard; reading does not. The lock covers
// the holder fields and is released before the backend is called. Opening again with the same
// owner succeeds but is not counted, so one close ends it.
BOOL OpenClipboard(HWND owner) {
    CoreState& s = core();
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.clipboard_open && s.clipboard_owner != owner) return FALSE;
    s.clipboard_open = true;
    s.clipboard_owner = owner;
    return TRUE;
}

BOOL CloseClipboard() {
    CoreState& s = core();
    std::lock_guard<std::mutex> guard(s.lock);
    if (!s.clipboard_open) return FALSE;
    s.clipboard_open = false;
    s.clipboard_owner = nullptr;
    return TRUE;
}

BOOL EmptyClipboard() {
    {
        CoreState& s = core();
        std::lock_guard<std::mutex> guard(s.lock);
        if (!s.clipboard_open) return FALSE;
    }
    backend().set_clipboard("");
    return TRUE;
}

BOOL IsClipboardFormatAvailable(UINT format) {
    if (format != CF_TEXT) return FALSE;
    return backend().clipboard().empty() ? FALSE : TRUE;
}

namespace plat {

// Returns the full text length even when the copy was cut, so callers can detect truncation:
// "hello" with capacity 4 stores "hel" and returns 5. A null buffer just asks for the length.
int clipboard_text(char* out, int capacity) {
    std::string text = backend().clipboard();
    if (out && capacity > 0) {
        std::size_t n = std::min<std::size_t>(text.size(), std::size_t(capacity - 1));
        std::memcpy(out, text.data(), n);
        out[n] = '\0';
    }
    return int(text.size());
}

bool set_clipboard_text(const char* text) {
    {
        CoreState& s = core();
        std::lock_guard<std::mutex> guard(s.lock);
        if (!s.clipboard_open) return false;
    }
    backend().set_clipboard(text ? text : "");
    return true;
}

}  // namespace plat

namespace plat::detail {

void reset_clipboard_state() {
    CoreState& s = core();
    std::lock_guard<std::mutex> guard(s.lock);
    s.clipboard_open = false;
    s.clipboard_owner = nullptr;
}

}  // namespace plat::detail
