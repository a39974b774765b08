/*
 * Draws a bar from the slider's current rectangle, thumb span and drag flag, keeping no state
 * between calls; the track goes out before the thumb that overlaps it.
 */
#include "interface/panel_scroll_bar.h"

#include <algorithm>
#include <cstdio>

#include "engine/app/input_device.h"
#include "engine/ui2d/canvas.h"
#include "engine/ui2d/slider.h"

namespace {

void put(i32 x, i32 y, const char* name, BmpRes* set, i32 right = -1, i32 bottom = -1) {
    canvas.put_bitmap(i16(x), i16(y), name, set, {.right = i16(right), .bottom = i16(bottom)});
}

}  // namespace

void draw_panel_scroll_bar(const Slider2D& bar, BmpRes* set, const ScrollBarLook& look) {
    const i32 x1 = bar.track[0], y1 = bar.track[1], x2 = bar.track[2], y2 = bar.track[3];
    put(x1, y1, "sbvtop", set);
    put(x1, y1 + 5, "sbvcen", set, x2, y2 - 5);
    put(x1, y2 - 4, "sbvbot", set);
    if (look.thumb_only_with_range && bar.max <= bar.min) return;
    const bool over = input_device.is_mouse_in_area(x1, y1, x2, y2) != 0;
    // Dragging outranks hovering, so the thumb keeps its dragged look when the cursor leaves the
    // track.
    const char* state = bar.dragging ? "d" : over ? "o" : "u";
    // Nine bytes hold exactly "sbvtop_u" and its terminator; a longer suffix would be cut.
    char top[9], centre[9], bottom[9];
    std::snprintf(top, sizeof top, "sbvtop_%s", state);
    std::snprintf(centre, sizeof centre, "sbvcen_%s", state);
    std::snprintf(bottom, sizeof bottom, "sbvbot_%s", state);
    const i32 start = bar.thumb_start(), end = bar.thumb_end();
    if (end - start >= 18) {
        put(x1 - 1, start - 1, top, set);
        put(x1 - 1, start + 8, centre, set, x2 + 3, end - 6);
        put(x1 - 1, end - 5, bottom, set);
    } else {
        // With y1 = 100 and a thumb from 100 to 110, 105 is raised to 109, so the top piece starts
        // at 100. The track must be at least 18 high, or clamp's bounds cross.
        const i32 middle = std::clamp((start + end) / 2, y1 + 9, y2 - 9);
        put(x1 - 1, middle - 9, top, set);
        put(x1 - 1, middle, bottom, set);
    }
}
