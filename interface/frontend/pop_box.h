#pragma once
// The drop-down box of the option tabs: a one-line head showing the chosen
// entry and, while dropped, a list of every entry under it. It is a plain
// value the owning tab keeps in an array, places, feeds with input and
// draws; the owner reads `selected` and reacts to a change itself. Lay-out
// is in real screen pixels.
#include "engine/base/types.h"

class BmpRes;

struct PopBoxItem {
    i16 value = -1;              // the owner's code for the entry
    const char* text = nullptr;  // not owned: a table text or a constant
};

class PopBox {
public:
    // `detect` flags: the head, the dropped list. `disp` flags: pictures,
    // texts, the head, the dropped list.
    enum : i32 { HEAD = 1, LIST = 2 };
    enum : i32 { PICTURES = 1, TEXTS = 2, DRAW_HEAD = 4, DRAW_LIST = 8 };

    PopBox() = default;
    ~PopBox() { free_items(); }
    PopBox(const PopBox&) = delete;
    PopBox& operator=(const PopBox&) = delete;

    // Replaces the entries with n empty ones (none for n <= 0) and enables the box.
    void create_items(i32 n);
    // Drops the entries and the selection; `enabled` stays.
    void free_items();
    void set_item_text(i32 i, const char* text) { items[i].text = text; }
    void set_item_value(i32 i, i16 value) { items[i].value = value; }
    void set_rect(i16 left, i16 top, i16 right, i16 bottom);
    i32 find_value(i16 value) const;
    const PopBoxItem* selected_item() const;
    // Selects entry i, -1 for none (an index outside the entries selects none).
    void select(i32 i) { selected = i16(i >= 0 && i < item_count ? i : -1); }

    // 1 when the input was used; `out_selection` gets the chosen row or -1
    // (untouched while the box is disabled).
    i32 detect(i32 key, i32* out_selection, i32 flags);
    void disp(i32 flags);

    // The dropped list's top, and the row band under the mouse's y.
    i32 list_top() const { return y1 + row_height + 6; }
    i32 list_bottom() const { return list_top() + row_height * item_count; }

    PopBoxItem* items = nullptr;
    i32 item_count = 0;
    i16 x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    i16 list_width = 0;
    i16 row_height = 0;
    u8 dropped = 0;
    i16 hover = -1;
    i16 selected = -1;
    u8 enabled = 0;
    // The pictures' set; the option panel's by default.
    BmpRes* pictures = nullptr;
};
