// The rule of holding the pointer and the state it is decided from: the
// application's activation and cursor counter of the window core, the
// message boxes being shown, and the end of the program.
#include "platform/pointer_hold.h"

#include <atomic>

#include "window_core.h"

namespace plat {
namespace {

std::atomic<bool> ending{false};

}  // namespace

bool pointer_hold_wanted(const PointerHoldInputs& in) {
    return in.window_active && in.system_cursor_hidden && !in.box_up && !in.ending && in.fullscreen;
}

PointerHoldInputs pointer_hold_inputs() {
    PointerHoldInputs in;
    {
        detail::CoreState& s = detail::core();
        std::lock_guard<std::mutex> guard(s.lock);
        in.window_active = s.app_active;
        for (const detail::Window* w : s.windows)
            if (w->top_level && w->fullscreen) in.fullscreen = true;
    }
    in.system_cursor_hidden = !cursor_visible();
    in.box_up = detail::message_boxes_up() > 0;
    in.ending = ending.load();
    return in;
}

void release_pointer_for_exit() { ending = true; }

}  // namespace plat

namespace plat::detail {

void reset_pointer_hold() { ending = false; }

}  // namespace plat::detail
