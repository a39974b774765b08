// The option tabs' drop-down box as a table of presses: where the press
// was recorded, where the mouse is now, and what the box reports and keeps.
#include <gtest/gtest.h>

#include "interface/frontend/pop_box.h"
#include "tests/engine/ui2d/widget_input.h"

namespace {

// Head (100, 50)-(249, 69); the list's rows are 14 high from y 70, 126 wide.
constexpr i16 kX1 = 100, kY1 = 50, kX2 = 249, kY2 = 69;

struct PressCase {
    const char* what;
    i32 entries;
    bool dropped;
    bool enabled;
    i32 selected_before;
    i32 press_x, press_y;  // where the press was recorded
    i32 mouse_x, mouse_y;  // where the mouse is now
    i32 flags;
    i32 used, out, selected, still_dropped;
};

constexpr i32 kBoth = PopBox::LIST | PopBox::HEAD;
constexpr PressCase kCases[] = {
    {"a press on the closed head drops the list", 3, false, true, 0, 120, 55, 120, 55, PopBox::HEAD, 1, -1, 0, 1},
    {"the list of a box without entries has no row", 0, true, true, -1, 110, 70, 110, 70, PopBox::LIST, 0, -1, -1, 1},
    {"the row comes from the mouse now, not the press", 3, true, true, 0, 110, 72, 110, 100, kBoth, 1, 2, 2, 0},
    {"the pixel row under the last row selects nothing", 3, true, true, 0, 110, 112, 110, 112, PopBox::LIST, 0, -1, 0,
     1},
    {"the pixel column right of the list selects nothing", 3, true, true, 0, 226, 75, 226, 75, PopBox::LIST, 0, -1, 0,
     1},
    {"choosing the same entry closes the list and reports it", 3, true, true, 1, 110, 85, 110, 85, kBoth, 1, 1, 1, 0},
    {"a press on the head of a dropped box closes it", 3, true, true, 2, 120, 55, 120, 55, kBoth, 1, -1, 2, 0},
    {"a disabled box takes nothing and reports nothing", 3, true, false, 0, 110, 75, 110, 75, kBoth, 0, 77, 0, 1},
};

TEST(PopBox, PressesAsTheTableSays) {
    for (const PressCase& c : kCases) {
        SCOPED_TRACE(c.what);
        WidgetInput input;
        PopBox box;
        box.create_items(c.entries);
        box.list_width = 126;
        box.row_height = 14;
        box.set_rect(kX1, kY1, kX2, kY2);
        box.select(c.selected_before);
        box.dropped = u8(c.dropped);
        box.enabled = u8(c.enabled);
        input.press(0, c.press_x, c.press_y);
        input.mouse(c.mouse_x, c.mouse_y);
        i32 out = 77;
        EXPECT_EQ(box.detect(0, &out, c.flags), c.used);
        EXPECT_EQ(out, c.out);
        EXPECT_EQ(box.selected, c.selected);
        EXPECT_EQ(box.dropped, c.still_dropped);
    }
}

TEST(PopBox, HoverFollowsTheMouseAndEntriesKeepTheirValues) {
    WidgetInput input;
    PopBox box;
    box.create_items(0);
    EXPECT_EQ(box.enabled, 1);  // even without entries
    EXPECT_EQ(box.list_bottom(), box.list_top());
    EXPECT_EQ(box.selected_item(), nullptr);

    box.create_items(3);
    box.list_width = 126;
    box.row_height = 14;
    box.set_rect(kX1, kY1, kX2, kY2);
    for (i32 i = 0; i < 3; ++i) box.set_item_value(i, i16(10 + i));
    box.dropped = 1;
    // Moving without pressing only lights the row under the mouse.
    input.mouse(110, 99);
    i32 out = 0;
    EXPECT_EQ(box.detect(0, &out, PopBox::LIST), 0);
    EXPECT_EQ(box.hover, 2);
    EXPECT_EQ(box.selected, -1);
    EXPECT_EQ(box.find_value(11), 1);
    EXPECT_EQ(box.find_value(13), -1);
    box.select(7);  // outside the entries: none
    EXPECT_EQ(box.selected_item(), nullptr);
    // Freeing drops the selection but not the switch.
    box.select(1);
    box.free_items();
    EXPECT_EQ(box.selected, -1);
    EXPECT_EQ(box.item_count, 0);
    EXPECT_EQ(box.enabled, 1);
}

}  // namespace
