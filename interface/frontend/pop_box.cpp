/*
 * Turns mouse presses into the states of a drop-down box, closed or dropped, and draws whichever
 * state it is in. create_items() allocates blank entries, which the owner then fills; the
 * rectangle, list_width and row_height must also be set, since detect() and disp() both work from
 * them. detect() writes dropped, hover and selected, and disp() reads them back, so the
 * highlighted row is the one found by the last detect() call that included LIST.
 */
#include "interface/frontend/pop_box.h"

#include "engine/app/input_device.h"
#include "engine/base/mem_array.h"
#include "engine/ui2d/bitmap_set.h"
#include "engine/ui2d/canvas.h"
#include "engine/ui2d/font.h"
#include "interface/frontend/game_option_ex.h"

namespace {

// Text in the colour given (the fonts' glyphs are tinted, not replaced).
constexpr DrawModes kTint = {2, 0, 0};

constexpr u32 kWhite = 0xFFFFFFFFu;
constexpr u32 kHoverText = 0xFF00FFFFu;
constexpr u32 kGreyedVeil = 0x80FFFFFFu;
constexpr i32 kLeftButton = 0;

}  // namespace

void PopBox::create_items(i32 n) {
    // Freeing first also resets selected to -1, so an index into the old entries cannot outlive
    // them.
    free_items();
    if (n > 0) {
        items = mem_new_array<PopBoxItem>(n);
        item_count = n;
    }
    enabled = 1;
}

void PopBox::free_items() {
    // The array is released with the count it was made with, so item_count may be zeroed only
    // afterwards.
    if (items) mem_delete_array(items, item_count);
    items = nullptr;
    item_count = 0;
    selected = -1;
}

void PopBox::set_rect(i16 left, i16 top, i16 right, i16 bottom) {
    x1 = left;
    y1 = top;
    x2 = right;
    y2 = bottom;
}

i32 PopBox::find_value(i16 value) const {
    for (i32 i = 0; i < item_count; ++i)
        if (items[i].value == value) return i;
    return -1;
}

const PopBoxItem* PopBox::selected_item() const {
    return selected >= 0 && selected < item_count ? &items[selected] : nullptr;
}

i32 PopBox::detect(i32, i32* out_selection, i32 flags) {
    if (!enabled) return 0;
    *out_selection = -1;
    if (!dropped) {
        if ((flags & HEAD) && input_device.press_count_in_area(x1, y1, x2, y2, kLeftButton)) {
            dropped = 1;
            return 1;
        }
        return 0;
    }
    if (flags & LIST) {
        hover = -1;
        const i32 top = list_top();
        // The hover test stops one pixel above list_bottom(), which keeps the row below
        // item_count. With y1 = 100, row_height = 16 and three entries the list covers 122 to 169,
        // and a mouse at y = 140 gives (140 - 122) / 16 = row 1.
        if (input_device.is_mouse_in_area(x1, top, x1 + list_width - 1, list_bottom() - 1)) {
            // The row comes from where the mouse is now, so the one pixel
            // wider press area never selects past the last row.
            hover = i16((input_device.y - top) / row_height);
            if (input_device.press_count_in_area(x1, top, x1 + list_width, list_bottom(), kLeftButton)) {
                selected = hover;
                *out_selection = hover;
                dropped = 0;
                return 1;
            }
        }
    }
    // A second press on the head closes the list with the selection unchanged and -1 reported,
    // which lets the owner tell it from a choice. A press elsewhere returns 0 and leaves the list
    // dropped.
    if ((flags & HEAD) && input_device.press_count_in_area(x1, y1, x2, y2, kLeftButton)) {
        dropped = 0;
        return 1;
    }
    return 0;
}

void PopBox::disp(i32 flags) {
    BmpRes* set = pictures ? pictures : &game_option_ex_res;
    const PopBoxItem* chosen = selected_item();
    const auto head_text = [&] {
        if (chosen && chosen->text)
            font_verdana10_bold_outline.center_text(x1 + 3, y1 + 2, x1 + list_width + 3, y1 + row_height + 2,
                                                    chosen->text, kWhite, 0, kTint, {});
    };
    if (flags & DRAW_HEAD) {
        if (flags & PICTURES) {
            const bool over = enabled && input_device.is_mouse_in_area(x1, y1, x2, y2);
            const char* face = dropped ? "popbox_D" : over ? "popbox_O" : "popbox_N";
            canvas.put_bitmap(x1, y1, face, set, {});
        }
        if (flags & TEXTS) head_text();
        if ((flags & PICTURES) && !dropped && !enabled)
            canvas.put_texture(x1, y1, x2, y2, nullptr, {.colour = kGreyedVeil}, 3);
    }
    if ((flags & DRAW_LIST) && dropped) {
        const i32 top = list_top();
        if (flags & PICTURES) canvas.put_bitmap(i16(x1 + 3), i16(top), "popb_out", set, {.bottom = i16(list_bottom())});
        if (flags & TEXTS)
            for (i32 i = 0; i < item_count; ++i) {
                if (!items[i].text) continue;
                const i32 row = top + i * row_height;
                font_verdana10_bold_outline.center_text(x1 + 3, row, x1 + list_width + 3, row + row_height,
                                                        items[i].text, i == hover ? kHoverText : kWhite, 0, kTint, {});
            }
    }
}
