/*
 * Sorts the tips that have come up into lists of instance ids by category, and lets the player
 * page through them. show rebuilds the lists when needed and picks a category and position. These
 * two are the state that paging, timing and drawing share, read through current_slot and
 * shown_tip. process counts the other categories for the drop-down list and marks the tip read,
 * detect turns presses into changes of that state, and disp and disp_overlay draw it pass by pass.
 * init has to run before show, since the row buttons are made from the picture set it assigns.
 */
#include "interface/hud/tips_panel.h"

#include <cstdio>
#include <iterator>

#include "engine/app/help_system.h"
#include "engine/app/input_device.h"
#include "engine/base/misc.h"
#include "engine/texts/text_special.h"
#include "engine/ui2d/bitmap_set.h"
#include "engine/ui2d/canvas.h"
#include "engine/ui2d/font.h"
#include "generated/texts/t_tipsin.h"
#include "interface/panel_layout.h"

namespace {

constexpr u32 kWhite = 0xFFFFFFFFu, kBlack = 0xFF000000u;
constexpr DrawModes kTint = {2, 0, 0};
constexpr i32 kTipsGrow = 30;
// The category bar, where a press opens the list; the list's left and right.
constexpr i32 kBarX1 = 147, kBarY1 = 20, kBarX2 = 270, kBarY2 = 36;
constexpr i32 kListX1 = 131, kListTop = 41, kListX2 = 286;

void put(i32 x, i32 y, const char* name, BmpRes* set, const ImageOptions& options = {}) {
    canvas.put_bitmap(i16(x), i16(y), name, set, options);
}

bool hide_panel(TipsPanel& p) {
    p.hide();
    return true;
}

// Paging starts the shown tip's reading time again.
template <i32 kStep>
bool page_category(TipsPanel& p) {
    p.category = p.step_category(kStep);
    p.shown_at = misc.get_time_ms();
    return true;
}

template <i32 kStep>
bool page_tip(TipsPanel& p) {
    // detect calls this only while current_slot is not null, which the dereference relies on. When
    // step_tip finds nothing it gives 0, and position 0 shows no tip.
    p.current_slot()->position = p.step_tip(kStep);
    p.shown_at = misc.get_time_ms();
    return true;
}

// The panel's buttons, latched while held and acting when let go over
// themselves; `Row` names them in the table's order.
enum Row : size_t { OK, NEXT_TIP, PREV_TIP, NEXT_CATEGORY, PREV_CATEGORY };

constexpr ButtonOptions kLatch = {.release_mode = 1};
// click_row is handed a Row as the index into this table, so a row added or moved here needs the
// same change in the enum.
constexpr PanelButtonRow<TipsPanel> kButtons[] = {
    {&TipsPanel::ok_button, {"okU", "okD", "okH"}, 267, 152, nullptr, nullptr, hide_panel, kLatch},
    {&TipsPanel::next_tip_button, {"s_righ_u", "s_righ_d", "s_righ_h"}, 42, 118, "NTip", nullptr, page_tip<1>, kLatch},
    {&TipsPanel::prev_tip_button, {"s_left_u", "s_left_d", "s_left_h"}, 12, 118, "PTip", nullptr, page_tip<-1>, kLatch},
    {&TipsPanel::next_category_button,
     {"nextU", "nextD", "nextO"},
     274,
     19,
     "NTCat",
     nullptr,
     page_category<1>,
     kLatch},
    {&TipsPanel::prev_category_button,
     {"lastU", "lastD", "lastO"},
     130,
     19,
     "PTCat",
     nullptr,
     page_category<-1>,
     kLatch},
};

// A category's line in the drop-down list, placed on the first line; the
// list moves it to its line when drawn.
constexpr PanelButtonRow<TipsPanel> kCategoryBar = {
    nullptr, {"opBarU", "opBarD", "opBarO"}, kListX1, kListTop, nullptr, nullptr, nullptr};

bool click(TipsPanel& p, Row row) { return click_row(p, kButtons, row); }

}  // namespace

// categories_built at 0 makes the first show fill the lists even when no unread tip is waiting.
bool TipsPanel::init() {
    place_centred();
    pictures = &tips_panel_res;
    category = -1;
    category_list_open = 1;
    categories_built = 0;
    clear_categories();
    create_panel_buttons(*this, kButtons, pictures);
    return true;
}

// Takes the buttons down through the same table that created them, then empties the category lists
// before releasing them.
bool TipsPanel::deinit() {
    for (size_t i = 0; i < std::size(kButtons); ++i) row_button(*this, kButtons, i).deinit();
    clear_categories();
    for (TipCategorySlot& slot : slots) slot.tips.release();
    pictures = nullptr;
    release_texture();
    return true;
}

// Runs before a rebuild, at init and deinit and from the destructor, so a slot may have no button
// yet. The created test lets it be called repeatedly.
void TipsPanel::clear_categories() {
    for (TipCategorySlot& slot : slots) {
        if (slot.bar_button.created) slot.bar_button.deinit();
        slot.tips.clear(false);
        slot.position = 0;
    }
}

// Any number may be passed: one outside 1..9, such as the -1 of no category, holds no tips.
bool TipsPanel::holds_tips(i32 c) const { return c >= 1 && c <= kCategories && slots[c - 1].tips.count > 0; }

// Positions run from 1 to the list's count. Outside that range the answer is 0, which matches no
// instance because ids start at 1.
i16 TipsPanel::entry(const TipCategorySlot& slot, i32 position) const {
    const void* p = position >= 1 && position <= slot.tips.count ? slot.tips.get(position) : nullptr;
    return p ? *static_cast<const i16*>(p) : 0;
}

// Walks the instances in id order, so a category's list keeps the order of the tips list. Without
// a tips list the count is 0 and the slots stay empty.
void TipsPanel::build_categories() {
    clear_categories();
    const i32 n = tips_query ? tips_query->count() : 0;
    for (i32 id = 1; id <= n; ++id) {
        const TipInstance* t = tips_query->get(id);
        if (!t) continue;
        const i32 c = tips_query->category_of(t->tip);
        // A category outside 1..9 has no slot; without this test the index c - 1 would leave the
        // array.
        if (c < 1 || c > kCategories) continue;
        TipCategorySlot& slot = slots[c - 1];
        // An element size of 0 marks a list not set up yet, which needs init before its first
        // append.
        if (slot.tips.elem_size == 0) slot.tips.init(sizeof(i16), kTipsGrow, 0);
        // The lists store 16-bit ids and entry reads them back as i16, so both have to change
        // together.
        const i16 value = i16(id);
        slot.tips.append(&value);
    }
    for (TipCategorySlot& slot : slots) {
        // Empty slots get position 1 too; shown_tip compares the position with the count, so they
        // still show nothing.
        slot.position = 1;
        create_button_from_row(slot.bar_button, kCategoryBar, pictures, {left, top});
    }
    // The lowest category holding tips becomes the current one. When none does, category keeps its
    // value.
    for (i32 c = 1; c <= kCategories; ++c)
        if (holds_tips(c)) {
            category = i16(c);
            break;
        }
    categories_built = 1;
}

// Without an unread tip the built lists are kept, so the panel reopens at the category and
// position the player left. With one, the rebuild sets the positions back to 1 and the newest
// unread tip is then looked up. If it is instance 7 in category 3, whose list is 2, 5, 7, the
// panel opens at category 3, position 3.
void TipsPanel::show() {
    const i32 latest = tips_query ? tips_query->latest_unread() : 0;
    if (!categories_built || latest != 0) build_categories();
    if (const TipInstance* t = latest ? tips_query->get(latest) : nullptr) {
        const i32 c = tips_query->category_of(t->tip);
        if (c >= 1 && c <= kCategories) {
            category = i16(c);
            TipCategorySlot& slot = slots[c - 1];
            for (i32 p = 1; p <= slot.tips.count; ++p)
                if (entry(slot, p) == latest) {
                    slot.position = i16(p);
                    break;
                }
        }
    }
    hold_texture("TIPSIN");
    shown_at = misc.get_time_ms();
    visible = 1;
    drawn = 0;
}

void TipsPanel::hide() {
    if (visible) mark_hidden();
    category_list_open = 0;
    visible = drawn = 0;
}

// Null also when the instance at the position has been removed since the lists were built, so
// callers test the result.
TipInstance* TipsPanel::shown_tip() const {
    const TipCategorySlot* slot = current_slot();
    if (!slot || !tips_query || slot->position < 1 || slot->position > slot->tips.count) return nullptr;
    return tips_query->get(entry(*slot, slot->position));
}

// Tries up to nine steps, the last of which comes back to the current category, so a lone category
// finds itself. With no current category the start is 0 or 10, and the first try is then 1 going
// forward or 9 going back.
i16 TipsPanel::step_category(i32 step) const {
    for (i32 k = 1; k <= kCategories; ++k) {
        // From the one after (or before) the current, round the nine.
        const i32 from = category >= 1 && category <= kCategories ? category : (step > 0 ? 0 : kCategories + 1);
        i32 c = from + step * k;
        // Brings c back into 1..9. The added kCategories is needed because % keeps the sign: from
        // 1 back, c is 0, -1 % 9 is -1, plus 9 is 8, and the result is 9.
        c = ((c - 1) % kCategories + kCategories) % kCategories + 1;
        if (holds_tips(c)) return i16(c);
    }
    return -1;
}

// Skips removed instances and may end on the current position again. An empty list never enters
// the loop, so there is no division by a count of 0.
i16 TipsPanel::step_tip(i32 step) const {
    const TipCategorySlot* slot = current_slot();
    if (!slot || !tips_query) return 0;
    const i32 n = slot->tips.count;
    for (i32 k = 1; k <= n; ++k) {
        i32 p = slot->position + step * k;
        p = ((p - 1) % n + n) % n + 1;
        if (tips_query->get(entry(*slot, p))) return i16(p);
    }
    return 0;
}

// Does the timed work apart from drawing: lets the texture go while hidden, refreshes
// other_categories, and marks the shown tip read.
void TipsPanel::process() {
    if (!visible) {
        release_idle_texture();
        return;
    }
    i32 holding = 0;
    for (i32 c = 1; c <= kCategories; ++c) holding += holds_tips(c);
    // The current category is left out of the list, hence the minus one; with no tips at all this
    // is -1, and detect does not open the list.
    other_categories = i16(holding - 1);
    TipCategorySlot* slot = current_slot();
    if (!slot || slot->position == 0 || shown_at == 0) return;
    // A tip shown at 5000 is still unread at 6000 and read from 6001 on.
    if (misc.get_time_ms() - shown_at <= kReadAfterMs) return;
    if (TipInstance* t = shown_tip()) t->read = 1;
    // Zero stops the timing until paging, choosing a category or show sets a new time.
    shown_at = 0;
}

// Relies on disp_category_list having placed and enabled the row buttons. The tests for the
// current and the empty categories are the same there, so only rows on show can be chosen.
bool TipsPanel::select_category() {
    for (i32 c = 1; c <= kCategories; ++c) {
        if (c == category || !holds_tips(c)) continue;
        if (!panel_clicked(slots[c - 1].bar_button)) continue;
        category = i16(c);
        category_list_open = 0;
        shown_at = misc.get_time_ms();
        return true;
    }
    return false;
}

// Mouse only: a key is left to others. The buttons are asked before the list, so they work while
// it is open.
bool TipsPanel::detect(u8 key) {
    if (key) return false;
    if (click(*this, OK) || click(*this, NEXT_CATEGORY) || click(*this, PREV_CATEGORY)) return true;
    if (current_slot() && (click(*this, NEXT_TIP) || click(*this, PREV_TIP))) return true;
    if (!category_list_open) {
        if (input_device.single_press_in_area(left + kBarX1, top + kBarY1, left + kBarX2, top + kBarY2, 0) &&
            other_categories >= 1) {
            category_list_open = 1;
            return true;
        }
        return false;
    }
    // The area spans the whole screen, so this catches a press anywhere. One outside the rows
    // closes the list and goes no further.
    const bool pressed = input_device.single_press_in_area(0, 0, 0x7FFF, 0x7FFF, 0) != 0;
    const bool inside = input_device.single_press_in_area(left + kListX1, top + kListTop, left + kListX2,
                                                          top + kListTop + kRowHeight * other_categories, 0) != 0;
    if (pressed && !inside) {
        category_list_open = 0;
        return true;
    }
    return select_category();
}

// Pass 1 draws pictures, pass 2 lines and pass 4 text. A non-null tip implies that tips_query is
// set, which the text pass relies on.
bool TipsPanel::disp(i32 pass) {
    const i32 x = left, y = top;
    const TipCategorySlot* slot = current_slot();
    const TipInstance* tip = shown_tip();
    if (pass == 1) {
        canvas.put_box(i16(x), i16(y), i16(x + 311), i16(y + 149), "top", pictures, kWhite, {}, 0.0f);
        put(x, y + 150, "panel_10", pictures, {.bottom = i16(y + 175)});
        put(x + 16, y + 150, "panel_11", pictures, {.right = i16(x + 287), .bottom = i16(y + 175)});
        put(x + 288, y + 150, "panel_12", pictures, {.bottom = i16(y + 175)});
        put(x, y + 175, "panel_13", pictures);
        put(x + 16, y + 175, "panel_14", pictures, {.right = i16(x + 287)});
        put(x + 288, y + 175, "panel_15", pictures);
        put(x + 131, y + 20, "opBox", pictures);
        help_system.set_help(x + kBarX1, y + kBarY1, x + kBarX2, y + kBarY2, "TipBar");
        if (tip) {
            if (!tip->read)
                put(x + 273, y + 119, "lit", pictures);
            else
                put(x + 272, y + 127, "unlit", pictures);
        }
    }
    if (pass == 2) {
        canvas.draw_line(i16(x + 12), i16(y + 40), i16(x + 292), i16(y + 40), kWhite, kWhite);
        canvas.draw_line(i16(x + 12), i16(y + 116), i16(x + 292), i16(y + 116), kWhite, kWhite);
    }
    if (pass == 4 && slot) {
        font_verdana10_reg_outline.put_text(x + 13, y + 20, t_tipsin_tipsin_12(slot->position), kWhite, x + 130, 0,
                                            kTint, {});
        font_verdana_10.center_text(x + kBarX1, y + kBarY1, x + kBarX2, y + kBarY2,
                                    tips_query ? tips_query->category_name(category) : "", kBlack, 0, kTint, {});
        if (tip) {
            font_verdana_10.put_paragraph(x + 20, y + 45, x + 291, y + 110, tips_query->text_of(tip->tip), kBlack,
                                          {.modes = kTint, .alignment = 1});
            char footer[160];
            std::snprintf(footer, sizeof footer, "%s %s", t_tipsin_tipsin_by_type(category),
                          t_tipsin_tipsin_11(slot->position, i16(slot->tips.count)));
            font_verdana_12.put_text(x + 14, y + 158, footer, kWhite, -1, 0, kTint, {});
        }
    }
    next_category_button.disp(pass);
    prev_category_button.disp(pass);
    next_tip_button.disp(pass);
    prev_tip_button.disp(pass);
    ok_button.disp(pass);
    return true;
}

void TipsPanel::disp_overlay(i32 pass) {
    if (!visible || !category_list_open) return;
    disp_category_list(pass);
}

// r counts the rows listed, not the categories, so skipped ones leave no gap. Three rows lie at
// 41, 57 and 73 below the panel's top, and the closing piece follows at 89.
void TipsPanel::disp_category_list(i32 pass) {
    const i32 x = left + kListX1;
    if (pass == 1) put(x, top + 29, "opTop", pictures);
    i32 r = 0;
    for (i32 c = 1; c <= kCategories; ++c) {
        Button2D& bar = slots[c - 1].bar_button;
        if (c == category || !holds_tips(c)) {
            // Disabled as well as undrawn, since the button may still stand where an earlier draw
            // put it.
            bar.enabled = 0;
            continue;
        }
        const i32 y = top + kListTop + kRowHeight * r;
        bar.move(i16(x), i16(y), -1, -1, 0);
        bar.enabled = 1;
        bar.disp(pass);
        if (pass == 4 && tips_query)
            font_verdana_10.center_text(bar.draw_rect[0], bar.draw_rect[1], bar.draw_rect[2], bar.draw_rect[3],
                                        tips_query->category_name(c), kBlack, 0, kTint, {});
        ++r;
    }
    if (pass == 1) put(x, top + kListTop + kRowHeight * r, "opBot", pictures);
}
