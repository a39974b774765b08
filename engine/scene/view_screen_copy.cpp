// The view's screen copy: the switch and the frame's begin and end around
// the pass that copies the frame and draws it back.
#include "engine/base/mem.h"
#include "engine/fx/screen_copy_pass.h"
#include "engine/scene/view.h"

void View::create_screen_copy() {
    if (screen_copy) return;
    screen_copy = mem_new<ScreenCopyPass>();
    screen_copy->create(width, height);
}

void View::set_screen_copy(i32 on) {
    if (on && !screen_copy) create_screen_copy();
    if (screen_copy) screen_copy->set_enabled(on);
}

i32 View::screen_copy_on() const { return screen_copy ? screen_copy->on : 0; }

void View::begin_screen_copy() {
    if (!screen_copy_on() || screen_copy_active) return;
    if (!screen_copy) create_screen_copy();
    screen_copy_active = 1;
}

void View::end_screen_copy() {
    if (!screen_copy_on()) return;
    if (screen_copy->is_ready()) {
        screen_copy->run();
        screen_copy->finish();
    }
    screen_copy_active = 0;
}
