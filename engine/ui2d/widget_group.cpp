/*
 * Keeps a growing array of widget pointers and moves a current widget through it with Tab or two
 * controller buttons. Adding and removing may disturb the order and only clear `sorted`; `cycle`
 * sorts by id when it next has to step.
 */
#include <algorithm>

#include "engine/app/input_device.h"
#include "engine/base/mem.h"
#include "engine/ui2d/frame.h"

namespace {
constexpr i32 kTab = 9;
}

bool WidgetGroup::add(Widget2D* widget) {
    if (capacity < count + 1) {
        const i32 grown = capacity + kGrowBy;
        widgets = static_cast<Widget2D**>(MEM_RESIZE(widgets, i32(grown * i32(sizeof(Widget2D*)))));
        capacity = i16(grown);
    }
    for (i32 i = 0; i < count; ++i)
        if (widgets[i] == widget) return false;
    widgets[count++] = widget;
    sorted = 0;
    return true;
}

bool WidgetGroup::remove(Widget2D* widget) {
    for (i32 i = 0; i < count; ++i) {
        if (widgets[i] != widget) continue;
        // The last widget fills the gap, which avoids shifting the rest but breaks the id order.
        if (i != count - 1) {
            widgets[i] = widgets[count - 1];
            sorted = 0;
        }
        --count;
        return true;
    }
    return false;
}

// Releases the array only; the widgets themselves are not deleted.
void WidgetGroup::free() {
    if (widgets) MEM_DEL(widgets);
    widgets = nullptr;
    capacity = 0;
    count = 0;
}

Widget2D* WidgetGroup::cycle() {
    if (count < 2) return nullptr;

    i32 step = 0;
    const u8 back = input_device.controller_button(kControllerBack) ? 1 : 0;
    const u8 forward = input_device.controller_button(kControllerForward) ? 1 : 0;
    if (input_device.event_char == kTab)
        step = (input_device.event_modifiers & InputDevice::SHIFT) ? -1 : 1;
    else if (back && !prev_back)
        step = -1;
    else if (forward && !prev_forward)
        step = 1;
    // Stored even when Tab decided the step, so a held button steps once per press.
    prev_back = back;
    prev_forward = forward;
    if (step == 0) return nullptr;

    if (!sorted) {
        // Widgets with equal ids keep their present order.
        std::stable_sort(widgets, widgets + count, [](const Widget2D* a, const Widget2D* b) { return a->id < b->id; });
        sorted = 1;
    }

    Widget2D* now = current ? *current : nullptr;
    i32 at = -1;
    for (i32 i = 0; i < count; ++i)
        if (widgets[i] == now) at = i;
    // Adding `count` keeps the remainder from going negative: from 0 back among three is (0 - 1 +
    // 3) % 3 = 2. A current widget outside the group enters at the first or last.
    i32 next;
    if (at < 0)
        next = step > 0 ? 0 : count - 1;
    else
        next = (at + step + count) % count;
    if (current) *current = widgets[next];
    return widgets[next];
}
