// Message queues, the pump and the message wait.
#include <algorithm>
#include <chrono>

#include "platform/clock.h"
#include "window_core.h"

using namespace plat::detail;

namespace {

// Gives each thread a queue of posted messages plus a quit flag, and derives paint messages from
// window state instead of queueing them. Posting appends to the owning thread's queue and wakes
// that thread; peeking and getting first pump the window system, then take the first match.
// Getting alternates this with a wait that watches handles, queue status and window system events
// together. Queues and windows are shared through the core state and read under its lock, which is
// released before window procedures run.
bool in_range(UINT message, UINT first, UINT last) {
    return (first == 0 && last == 0) || (message >= first && message <= last);
}

// A null filter matches everything; THREAD_MESSAGES matches just messages posted without a window.
bool window_matches(HWND filter, HWND window) {
    if (!filter) return true;
    if (filter == plat::THREAD_MESSAGES) return window == nullptr;
    return filter == window;
}

DWORD status_of(UINT message) {
    if (message >= WM_KEYFIRST && message <= WM_KEYLAST) return QS_KEY;
    // Tested before the mouse range, which contains WM_MOUSEMOVE and would report it as a button.
    if (message == WM_MOUSEMOVE) return QS_MOUSEMOVE;
    if (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) return QS_MOUSEBUTTON;
    return QS_POSTMESSAGE | QS_ALLPOSTMESSAGE;
}

// Queue status bits of the calling thread. Needs the lock.
DWORD queue_status_locked(CoreState& s, std::uint32_t thread) {
    DWORD bits = 0;
    auto it = s.queues.find(thread);
    if (it != s.queues.end()) {
        for (const MSG& m : it->second.posted) bits |= status_of(m.message);
        if (it->second.quit) bits |= QS_POSTMESSAGE | QS_ALLPOSTMESSAGE;
    }
    for (const Window* w : s.windows)
        if (w->thread == thread && w->invalid && w->visible && !w->minimized) bits |= QS_PAINT;
    return bits;
}

void pump_window_system() {
    pump_injected();
    WindowBackend& b = backend();
    // Threads that do not pump the backend still handle injected input above, but leave window
    // system events alone.
    if (b.pumps_here()) b.pump();
}

// Takes the next message for the calling thread, in queue order: posted
// messages, the quit message, then paint.
bool take_message(MSG* msg, HWND filter, UINT first, UINT last, bool remove) {
    CoreState& s = core();
    std::uint32_t thread = plat::current_thread_id();
    std::lock_guard<std::mutex> guard(s.lock);
    ThreadQueue& q = s.queues[thread];
    for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
        if (!window_matches(filter, it->hwnd) || !in_range(it->message, first, last)) continue;
        *msg = *it;
        if (remove) q.posted.erase(it);
        return true;
    }
    DWORD now = plat::time_ms();
    // Quit comes after matching posted messages, and a filter on one particular window does not
    // see it.
    if (q.quit && (!filter || filter == plat::THREAD_MESSAGES) && in_range(WM_QUIT, first, last)) {
        *msg = MSG{nullptr, WM_QUIT, WPARAM(q.quit_code), 0, now, s.last_cursor};
        if (remove) q.quit = false;
        return true;
    }
    if (filter == plat::THREAD_MESSAGES || !in_range(WM_PAINT, first, last)) return false;
    // Paint stays pending until the window is validated.
    for (const Window* w : s.windows) {
        if (w->thread != thread || !w->invalid || !w->visible || w->minimized || w->destroying) continue;
        if (filter && filter != w->handle) continue;
        *msg = MSG{w->handle, WM_PAINT, 0, 0, now, s.last_cursor};
        return true;
    }
    return false;
}

bool filter_valid(HWND filter) { return !filter || filter == plat::THREAD_MESSAGES || IsWindow(filter); }

}  // namespace

LRESULT SendMessageA(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    WNDPROC proc;
    {
        CoreState& s = core();
        std::lock_guard<std::mutex> guard(s.lock);
        Window* w = find_locked(s, window);
        if (!w) return 0;
        // The procedure is copied out and called after the lock is released, because it may well
        // call back into functions that take this non-recursive mutex. It runs on the caller's
        // thread, whichever thread owns the window.
        proc = w->proc;
    }
    return proc(window, message, wparam, lparam);
}

BOOL PostMessageA(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    CoreState& s = core();
    std::uint32_t thread;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        if (window) {
            Window* w = find_locked(s, window);
            if (!w) return FALSE;
            thread = w->thread;
        } else {
            // Without a window the message goes to the caller's own queue.
            thread = plat::current_thread_id();
        }
        s.queues[thread].posted.push_back(MSG{window, message, wparam, lparam, plat::time_ms(), s.last_cursor});
    }
    plat::wake_thread(thread, WAKE_MESSAGES);
    return TRUE;
}

void PostQuitMessage(int exit_code) {
    CoreState& s = core();
    std::lock_guard<std::mutex> guard(s.lock);
    // Quit is a flag, not a queue entry: a second call before delivery replaces the exit code and
    // still yields one WM_QUIT.
    ThreadQueue& q = s.queues[plat::current_thread_id()];
    q.quit = true;
    q.quit_code = exit_code;
}

BOOL PeekMessageA(MSG* msg, HWND window, UINT first, UINT last, UINT remove) {
    if (!msg || !filter_valid(window)) return FALSE;
    pump_window_system();
    return take_message(msg, window, first, last, (remove & PM_REMOVE) != 0) ? TRUE : FALSE;
}

BOOL GetMessageA(MSG* msg, HWND window, UINT first, UINT last) {
    // This BOOL has three outcomes: -1 for a bad argument or vanished window, 0 for WM_QUIT, 1
    // otherwise. A loop testing for nonzero would keep running on -1.
    if (!msg || !filter_valid(window)) return -1;
    for (;;) {
        pump_window_system();
        if (take_message(msg, window, first, last, true)) return msg->message == WM_QUIT ? 0 : 1;
        // The window may have been destroyed while pumping, and waiting for its messages would
        // then have no end.
        if (!filter_valid(window)) return -1;
        MsgWaitForMultipleObjectsEx(0, nullptr, INFINITE, QS_ALLINPUT, 0);
    }
}

// Nothing is translated: keys reach the application through the input
// devices, not as key messages.
BOOL TranslateMessage(const MSG*) { return FALSE; }

LRESULT DispatchMessageA(const MSG* msg) {
    if (!msg || !msg->hwnd) return 0;
    return SendMessageA(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

// Returns a handle's result, WAIT_OBJECT_0 + count for messages, or a timeout. With 2 handles, a
// waiting message gives WAIT_OBJECT_0 + 2.
DWORD MsgWaitForMultipleObjectsEx(DWORD count, plat::Event* const* handles, DWORD ms, DWORD wake_mask, DWORD flags) {
    if (flags & MWMO_WAITALL) return WAIT_FAILED;
    bool alertable = (flags & MWMO_ALERTABLE) != 0;
    CoreState& s = core();
    std::uint32_t thread = plat::current_thread_id();
    auto start = std::chrono::steady_clock::now();
    for (;;) {
        // Objects come before messages, as their indexes are lower.
        if (count) {
            DWORD r = plat::wait_with_wake(handles, count, 0, 0, false);
            if (r != WAIT_TIMEOUT) return r;
        }
        DWORD status;
        {
            std::lock_guard<std::mutex> guard(s.lock);
            status = queue_status_locked(s, thread);
        }
        WindowBackend& b = backend();
        bool here = b.pumps_here();
        // Untranslated events of the window system may become any kind of message.
        if (injected_pending() || (here && b.events_pending())) status |= QS_ALLINPUT;
        if (status & wake_mask) return WAIT_OBJECT_0 + count;

        // Another look without blocking, this time alertable if asked. A message wake starts the
        // loop over, so the queue status decides whether it matches the mask.
        DWORD r = plat::wait_with_wake(handles, count, 0, WAKE_MESSAGES, alertable);
        if (r == WAIT_OBJECT_0 + count) continue;
        if (r != WAIT_TIMEOUT) return r;

        DWORD remaining = INFINITE;
        if (ms != INFINITE) {
            auto spent =
                std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
            // Measured from the one start time, so wakes that match nothing do not extend the
            // wait: 30 ms spent of 100 leaves 70. With ms at 0 this becomes a plain poll.
            remaining = spent.count() >= ms ? 0 : DWORD(ms - spent.count());
            if (remaining == 0) return WAIT_TIMEOUT;
            if (plat::virtual_clock_active()) {
                // Under a virtual clock the remaining time is skipped at once instead of being
                // waited out.
                plat::advance_virtual_clock(remaining);
                return WAIT_TIMEOUT;
            }
        }
        if (here && b.needs_polled_wait()) {
            // The window system wakes nobody through the wake bits: wait on it
            // in short slices, looking at the queue and the completions between.
            b.wait_events(remaining == INFINITE ? 1 : std::min<DWORD>(remaining, 1));
            continue;
        }
        // Blocks for the whole remainder, relying on wake_thread() from PostMessageA to end it
        // when a message arrives.
        r = plat::wait_with_wake(handles, count, remaining, WAKE_MESSAGES, alertable);
        if (r == WAIT_OBJECT_0 + count) continue;
        return r;
    }
}
