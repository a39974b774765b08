// The staff panel's mystery item list: the mystery items the player's
// company owns, in a framed list right of the panel, each row with the
// item's picture, name, description, whom it suits and how many are owned.
// Rows the shown member cannot receive are greyed and take no click; a
// click chooses the item that the confirmation then gives.
#include <cstdio>

#include "engine/app/input_device.h"
#include "engine/base/misc.h"
#include "engine/ui2d/bitmap_set.h"
#include "engine/ui2d/canvas.h"
#include "engine/ui2d/font.h"
#include "game/business/firm.h"
#include "game/state/mysterious_item.h"
#include "game/units/unit_array.h"
#include "game/units/unit_staff.h"
#include "generated/texts/t_chefin.h"
#include "interface/interior/performance_panels.h"
#include "interface/panel_layout.h"
#include "interface/staff/staff_panel.h"
#include "interface/staff/staff_rows.h"

namespace {

constexpr u32 kWhite = 0xFFFFFFFFu, kBlack = 0xFF000000u;
// Coloured text: the glyphs take the colour given.
constexpr DrawModes kTint = {2, 0, 0};
// Five rows are visible, with tops at 67, 127, 187, 247 and 307; the last of these is kLastTop.
constexpr i32 kRowX = 232, kRowRight = 566, kTop = 67, kRowHeight = 60, kLastTop = 307, kVisible = 5;

void stretch(const char* name, i32 x1, i32 y1, i32 x2, i32 y2, BmpRes* set = &performance_panel_res) {
    canvas.put_bitmap(i16(x1), i16(y1), name, set, {.right = i16(x2), .bottom = i16(y2)});
}

// A picture box of nine pieces "MI_1" .. "MI_9": 8-pixel corners and edges.
void item_frame(i32 x, i32 y, i32 w, i32 h) {
    // The corners take 16 pixels from each dimension, so a 64 by 48 box has a 48 by 32 middle.
    // Boxes smaller than 16 either way draw nothing.
    const i32 iw = w - 16, ih = h - 16;
    if (iw < 0 || ih < 0) return;
    const i32 xs[] = {x, x + 8, x + 8 + iw}, ws[] = {8, iw, 8};
    const i32 ys[] = {y, y + 8, y + 8 + ih}, hs[] = {8, ih, 8};
    char name[8];
    for (i32 r = 0; r < 3; ++r)
        for (i32 c = 0; c < 3; ++c) {
            // Pieces are numbered row by row: row 1, column 2 is piece 6.
            std::snprintf(name, sizeof name, "MI_%d", r * 3 + c + 1);
            stretch(name, xs[c], ys[r], xs[c] + ws[c], ys[r] + hs[r]);
        }
}

// The rows' own drawing callback, handed to create_custom. It paints the background in pass 1
// only; disp_mystery_list adds pictures and texts on top.
bool draw_row(Button2D* b, i32 pass) {
    if (pass != 1) return true;
    const i32 x1 = b->draw_rect[0], y1 = b->draw_rect[1], y2 = b->draw_rect[3];
    // The order decides the face: a disabled row stays grey even when pressed or under the mouse,
    // and a pressed row ignores the mouse.
    const char* family = !b->enabled                                                  ? "b_g"
                         : b->down                                                    ? "b_y"
                         : input_device.is_mouse_in_area(x1, y1, b->draw_rect[2], y2) ? "b_m"
                                                                                      : "b_w";
    char l[8], m[8], r[8], s[8];
    std::snprintf(l, sizeof l, "%s_l", family);
    std::snprintf(m, sizeof m, "%s_m", family);
    std::snprintf(r, sizeof r, "%s_r", family);
    std::snprintf(s, sizeof s, "%s_s", family);
    // The pieces cover x offsets 0 to 334, which from 232 ends at kRowRight (566). The divider at
    // 75 sets off the picture, and the one at 250 splits the bottom third into the target text and
    // the owned count. The text positions in disp_mystery_list rely on these offsets.
    stretch(l, x1, y1, x1 + 4, y2);
    stretch(m, x1 + 5, y1, x1 + 74, y2);
    stretch(s, x1 + 75, y1, x1 + 79, y2);
    stretch(m, x1 + 80, y1, x1 + 329, y1 + 20);
    stretch(m, x1 + 80, y1 + 20, x1 + 329, y1 + 40);
    stretch(m, x1 + 80, y1 + 40, x1 + 249, y1 + 60);
    stretch(s, x1 + 250, y1 + 40, x1 + 254, y1 + 60);
    stretch(m, x1 + 255, y1 + 40, x1 + 329, y1 + 60);
    for (i32 k = 0; k < 3; ++k) stretch(r, x1 + 330, y1 + 20 * k, x1 + 334, y1 + 20 * (k + 1));
    return true;
}

// An all_staff of 1 overrides the target, and the target is read only when all_staff is 0. Null
// means the row shows no target line.
const char* target_text(const MysteriousItemInfo& info) {
    if (info.all_staff == 1) return t_chefin_chefin_100();
    if (info.all_staff != 0) return nullptr;
    switch (info.target) {
    case MYSTERIOUS_ANY_STAFF: return t_chefin_chefin_97();
    case MYSTERIOUS_CHEFS: return t_chefin_chefin_98();
    case MYSTERIOUS_NOT_CHEFS: return t_chefin_chefin_99();
    default: return nullptr;
    }
}

}  // namespace

void ChefInfoPanel::free_mystery_list() {
    staff_rows::delete_rows(mystery_rows, mystery_row_count);
    mystery_row_count = 0;
}

void ChefInfoPanel::build_mystery_list() {
    // The selection is an entry number in the array being listed again, so it must not outlive the
    // old rows.
    mystery_selected = 0;
    free_mystery_list();
    const i32 n = mysterious_item_array.size();
    mystery_rows = staff_rows::new_rows<MysteryRow>(n);
    mystery_row_count = i16(n);
    for (i32 i = 1; i <= n; ++i) {
        MysteryRow& row = mystery_rows[i - 1];
        // A provisional position: disp_mystery_list sets the row's real y from the slider each
        // time it draws.
        row.button.create_custom(kRowX, i16(kTop + kRowHeight * i), kRowRight, i16(kTop + kRowHeight * i + 59),
                                 draw_row, {});
        row.entry = u16(i);
    }
    // Needs the finished rows, since it looks up each row's entry to set its enabled flag.
    update_mystery_usable();
    // Up to 5 items need no scrolling; 6 give a range of 0 to 2, and 8 give 0 to 4.
    mystery_slider.set_range(0, n < kVisible + 1 ? 0 : n - (kVisible - 1), 0);
}

void ChefInfoPanel::update_mystery_usable() {
    if (mystery_row_count < 1) return;
    const i16 id = page == CHEF_PAGE ? chef_unit_id : page == STAFF_PAGE ? staff_unit_id : 0;
    Unit* u = id > 0 ? unit_array.get(id) : nullptr;
    // With no staff member shown, for example on the overview page, the rows keep the flags they
    // had.
    if (!u || !u->as_staff()) return;
    for (i32 i = 0; i < mystery_row_count; ++i) {
        const MysteriousItemEntry* e = mysterious_item_array.get(mystery_rows[i].entry);
        mystery_rows[i].button.enabled = u8(e && u->can_use_mysterious_item(i16(e->item)));
        // A row that turns grey also loses its pressed state, so it does not come back pressed
        // once another member can use it.
        if (!mystery_rows[i].button.enabled) mystery_rows[i].button.down = 0;
    }
}

void ChefInfoPanel::disp_mystery_list(i32 pass) {
    if (mysterious_item_array.size() < 1) return;
    const i32 s = mystery_slider.value;
    if (pass == 1) {
        // The title's width sizes the top border. With w = 100 the title part spans x 239 to 338,
        // its end piece 339 to 366, and the filler the rest up to 587.
        const i32 w = font_verdana10_bold_outline.text_width(t_chefin_chefin_91(), -1, 0, 0, 1.0f);
        stretch("i_ub_l", 216, 32, 238, 64);
        stretch("i_ub_m", 239, 32, 238 + w, 64);
        stretch("i_ub_end", 239 + w, 32, 266 + w, 64);
        stretch("i_ub_r", 588, 32, 610, 64);
        stretch("i_ub_m2", 267 + w, 32, 587, 64);
        stretch("i_lb_m", 216, 65, 238, 370);
        stretch("i_rb_m", 588, 65, 610, 370);
        stretch("i_m_m", 239, 65, 587, 370);
        stretch("i_lb_b", 216, 371, 238, 391);
        stretch("i_rb_b", 588, 371, 610, 391);
        stretch("i_m_b", 239, 371, 587, 391);
    }
    mystery_slider.disp(pass);
    for (i32 i = 1; i <= mystery_row_count; ++i) {
        Button2D& b = mystery_rows[i - 1].button;
        const i32 y = kTop + kRowHeight * (i - 1 - s);
        // Rows are placed before the visibility test, which works on the new y. With the slider at
        // 2, row 3 lands at 67 and is the first one shown, while row 2 lands at 7 and is hidden.
        b.move(b.draw_rect[0], i16(y), b.draw_rect[2], i16(y + kRowHeight), 0);
        b.visible = u8(y > kTop - 1 && y <= kLastTop);
        if (!b.visible) continue;
        b.disp(pass);
        const MysteriousItemEntry* e = mysterious_item_array.get(mystery_rows[i - 1].entry);
        const MysteriousItemInfo* info = e ? mysterious_item_res.get_item(e->item) : nullptr;
        if (!info) continue;
        const i32 x = b.draw_rect[0];
        // Pictures belong to pass 1 and texts to pass 4, so the texts are drawn in a later pass
        // than the row faces.
        if (pass == 1) {
            item_frame(x + 8, y + 6, 64, 48);
            stretch(info->extra, x + 8, y + 6, x + 71, y + 53, &mysterious_item_preview_res);
        } else if (pass == 4) {
            font_verdana_10_bold.put_text(x + 85, y + 4, info->name, kBlack, x + 329, 0, kTint, {});
            font_verdana_10_bold.center_text(x + 80, y + 20, x + 329, y + 39, info->description, kBlack, 0, kTint, {});
            if (const char* target = target_text(*info))
                font_verdana_10_bold.put_text(x + 85, y + 44, t_chefin_chefin_95(target), kBlack, x + 249, 0, kTint,
                                              {});
            font_verdana_10_bold.center_text(x + 255, y + 40, x + 329, y + 59, t_chefin_chefin_96(e->count), kBlack, 0,
                                             kTint, {});
        }
    }
    if (pass == 4)
        font_verdana10_bold_outline.center_text(
            239, 35, 238 + font_verdana10_bold_outline.text_width(t_chefin_chefin_91(), -1, 0, 0, 1.0f), 52,
            t_chefin_chefin_91(), kWhite, 0, {}, {});
    // mouse_on_panel tests against this edge, so drawing the list makes the panel's mouse area end
    // at the frame's right side.
    bound_x2 = 610;
}

bool ChefInfoPanel::detect_mystery_list() {
    if (action != MYSTERY_ITEM) return false;
    if (mystery_slider.detect()) return true;
    for (i32 i = 0; i < mystery_row_count; ++i) {
        if (!panel_clicked(mystery_rows[i].button)) continue;
        // Exactly one row stays pressed, like a set of radio buttons.
        for (i32 k = 0; k < mystery_row_count; ++k) mystery_rows[k].button.down = u8(k == i);
        // This is the entry's number in the array, not the item's id; confirm_mystery_item passes
        // it on to use().
        mystery_selected = mystery_rows[i].entry;
        return true;
    }
    return false;
}

// Returns true when there is nothing to give or the item was given, and false when no staff member
// is shown or the item could not be used. After a false the list and the selection stay as they
// were.
bool ChefInfoPanel::confirm_mystery_item() {
    if (action != MYSTERY_ITEM || mystery_selected < 1) return true;
    const i16 id = page == CHEF_PAGE ? chef_unit_id : page == STAFF_PAGE ? staff_unit_id : 0;
    Unit* u = id > 0 ? unit_array.get(id) : nullptr;
    if (!u || !u->as_staff()) return false;
    if (mysterious_item_array.use(mystery_selected, u->get_firm(), id) != MYSTERIOUS_USED) return false;
    // The owned items have changed, so the entry numbers are read anew. This also clears the
    // selection, so a second confirmation gives nothing.
    build_mystery_list();
    // The last item is gone: the panel leaves the mystery mode, as there is no list left to choose
    // from.
    if (mystery_row_count < 1) {
        mystery_button.down = 0;
        action = NO_ACTION;
    }
    return true;
}
