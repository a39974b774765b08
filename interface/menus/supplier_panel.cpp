/*
 * Lists the suppliers that sell one ingredient and lets the player pick at most one of them for
 * the company. Opening the panel stores the ingredient entry's id and builds a sorted row for each
 * supplier, and the pressed state of a row's button is the selection itself. Clicks change only
 * that state; confirming compares it with the supplier found on opening and then updates both the
 * ingredient entry and the company's supply entries. Hiding frees the rows and forgets the entry,
 * so whatever reads the selection must run before it. The drawing callbacks are static and reach
 * the rows through the global panel.
 */
#include "interface/menus/supplier_panel.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "engine/app/help_system.h"
#include "engine/app/input_device.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "engine/ui2d/bitmap_set.h"
#include "engine/ui2d/canvas.h"
#include "engine/ui2d/font.h"
#include "game/business/group.h"
#include "game/flow/game.h"
#include "game/res/ingredient_array.h"
#include "game/res/supplier_res.h"
#include "generated/texts/t_recipe.h"
#include "interface/lesson_window.h"
#include "interface/panel_layout.h"

namespace {

constexpr i16 kPlayerCompany = 1;
constexpr i32 kEscape = 27;
constexpr u32 kWhite = 0xFFFFFFFFu, kBlack = 0xFF000000u;
constexpr DrawModes kTint = {2, 0, 0};
// Quality stars: from 299 pixels into the row, 15 apart, none past 360.
constexpr i32 kStarsX = 299, kStarStep = 15, kStarStepPastFive = 7, kStarsEnd = 360;
constexpr i32 kGaugeX = 464, kGaugeDy = 4;
constexpr i32 kNameX = 10, kNameCut = 167;
constexpr i32 kProductX1 = 169, kProductX2 = 295, kPriceX1 = 377, kPriceX2 = 455;
constexpr i32 kHeadTop = 51, kHeadBottom = 65;

// The right and bottom arguments overwrite those in the base options, so the base is for the other
// settings, such as the source cut used by the gauge.
void put(i32 x, i32 y, const char* name, BmpRes* set, i32 right = -1, i32 bottom = -1, const ImageOptions& base = {}) {
    ImageOptions o = base;
    o.right = i16(right);
    o.bottom = i16(bottom);
    canvas.put_bitmap(i16(x), i16(y), name, set, o);
}

bool reset_choice(SupplierPanel& p) {
    p.reset_choice();
    return true;
}

// The order matters: hide() frees the rows and clears the entry id, and confirm() reads both.
bool confirm_and_hide(SupplierPanel& p) {
    p.confirm();
    p.hide();
    return true;
}

bool hide_panel(SupplierPanel& p) {
    p.hide();
    return true;
}

// The panel's buttons, read in this order.
constexpr ButtonOptions kOnRelease = {.release_mode = 1};
constexpr PanelButtonRow<SupplierPanel> kButtons[] = {
    {&SupplierPanel::reset_button,
     {"resetU", "resetD", "resetH"},
     456,
     18,
     "SUPPREST",
     nullptr,
     reset_choice,
     kOnRelease},
    {&SupplierPanel::ok_button, {"okU", "okD", "okH"}, 496, 18, "okD", nullptr, confirm_and_hide, kOnRelease},
    {&SupplierPanel::cancel_button,
     {"cancelU", "cancelD", "cancelH"},
     536,
     18,
     "cancelD",
     nullptr,
     hide_panel,
     kOnRelease},
    {&SupplierPanel::close_button, {"closeU", "closeD", "closeH"}, 573, 0, "CloseInt", nullptr, hide_panel, kOnRelease},
};

// The column headings: title, box and hover help.
struct Heading {
    const char* (*text)();
    i32 x1, x2, help_x1, help_x2;
    const char* help;
};

const Heading kHeadings[] = {
    {t_recipe_supplin_2, 26, 183, 16, 183, "SuppSupp"},   {t_recipe_supplin_3, 185, 311, 184, 311, "SuppInve"},
    {t_recipe_supplin_4, 313, 391, 312, 391, "SuppQual"}, {t_recipe_supplin_5, 393, 471, 392, 471, "SuppPric"},
    {t_recipe_supplin_6, 473, 567, 472, 567, "SuppPurc"},
};

// Turns a position in the company's supplier list into the supplier's record. Positions and ids
// are separate numberings, both counted from 1. A missing company or an id out of range gives
// null.
const SupplierInfo* supplier_at(const GroupBase* company, i32 position) {
    const i16 id = company ? company->get_supplier_id(position) : 0;
    return id >= 1 && id <= supplier_res.count ? supplier_res.get(id) : nullptr;
}

bool lesson_menu_blocks() { return tutorial_lesson::lesson_under_option_menu(); }

}  // namespace

// Gives null when the player's slot is empty or does not hold a group, so callers test the result
// before using it.
GroupBase* SupplierPanel::company() {
    GroupBase* g = group_array.get(kPlayerCompany);
    return g && g->as_group() ? g : nullptr;
}

// An entry id of 0 means that no ingredient is being edited.
IngredientEntry* SupplierPanel::ingredient_entry() const { return entry_id ? ingredient_array.get(entry_id) : nullptr; }

bool SupplierPanel::init() {
    place_centred();
    // Must be set before create_buttons(), which passes it on to the buttons.
    pictures = &supplier_panel_res;
    panel_texture = nullptr;
    hide_time = 0;
    create_buttons();
    return true;
}

void SupplierPanel::create_buttons() {
    create_panel_buttons(*this, kButtons, pictures);
    close_button.shortcut = kEscape;
    // The old scroll bar is released first, so the buttons can be created again on a panel that
    // already has them.
    scroll_bar.deinit();
    scroll_bar.create(i16(left + 570), i16(top + kFirstRowY), i16(left + 580), i16(top + 307), kVisibleRows,
                      draw_scroll_bar, 0, 1, 1);
    scroll_bar.set_range(1, kVisibleRows, 1);
}

bool SupplierPanel::deinit() {
    clear_rows();
    for (const PanelButtonRow<SupplierPanel>& row : kButtons) (this->*row.button).deinit();
    scroll_bar.deinit();
    pictures = nullptr;
    release_texture();
    hide_time = 0;
    return true;
}

void SupplierPanel::show(i32 new_mode, i16 recipe, i16 entry) {
    mode = new_mode;
    recipe_id = recipe;
    entry_id = entry;
    // build_rows() sets this only when it finds the present supplier, so a value left from the
    // last ingredient would make confirm() remove the wrong supply entry.
    current_position = 0;
    for (const PanelButtonRow<SupplierPanel>& row : kButtons) {
        Button2D& b = this->*row.button;
        b.visible = 1;
        b.drawn = 0;
    }
    build_rows();
    visible = 1;
    drawn = 0;
}

void SupplierPanel::hide() {
    clear_rows();
    entry_id = 0;
    mark_hidden();
    visible = drawn = 0;
}

void SupplierPanel::process() { release_idle_texture(); }

// The count is zeroed along with the pointer, so loops over the rows do nothing until they are
// built again. Calling it with no rows is harmless, and build_rows() relies on that.
void SupplierPanel::clear_rows() {
    if (!rows) return;
    for (i32 i = 0; i < row_count; ++i) rows[i].button.deinit();
    MEM_DEL(rows);
    rows = nullptr;
    row_count = 0;
}

void SupplierPanel::build_rows() {
    clear_rows();
    GroupBase* g = company();
    const IngredientEntry* entry = ingredient_entry();
    if (!g || !entry) return;
    // The positions that sell the ingredient, last to first, then in the
    // byte order of their suppliers' names.
    std::vector<i16> positions;
    for (i32 p = g->suppliers.count; p >= 1; --p) {
        const SupplierInfo* s = supplier_at(g, p);
        if (s && s->find_ingredient(entry->ingredient)) positions.push_back(i16(p));
    }
    // The stable sort keeps suppliers of equal name in the order they were collected: positions 2
    // and 5 with the same name are listed as 5, then 2. Each position here was already found to
    // have a supplier, so the comparison needs no null test.
    std::stable_sort(positions.begin(), positions.end(),
                     [g](i16 a, i16 b) { return std::strcmp(supplier_at(g, a)->name, supplier_at(g, b)->name) < 0; });
    if (!positions.empty()) {
        rows = static_cast<SupplierRow*>(MEM_ALLOC_ZERO(sizeof(SupplierRow) * positions.size()));
        row_count = i32(positions.size());
    }
    for (i32 i = 0; i < row_count; ++i) {
        SupplierRow& r = rows[i];
        // The rows are raw zeroed memory, so the button is constructed in place before anything is
        // called on it.
        new (&r.button) Button2D();
        r.position = positions[size_t(i)];
        // The rectangle is left empty because disp() moves each visible row into place whenever it
        // draws.
        r.button.create_custom(0, 0, 0, 0, draw_row, {});
        r.button.set_help_bitmap("SuppBar");
        const SupplierInfo* s = supplier_at(g, r.position);
        // The entry remembers its supplier by number, with 0 for none, while the company's supply
        // entries go by position. The match is therefore made on the number and the position is
        // kept for confirm().
        if (entry->supplier != 0 && s->number == entry->supplier) {
            current_position = r.position;
            r.button.down = 1;
        }
    }
    // With no rows the range is still 1 to 1, so the scroll bar never gets an end below its start.
    scroll_bar.set_range(1, std::max(row_count, 1), 1);
}

// Counts from 1. The scroll value is held to the last one allowed, and the outer limit of 1 wins
// if that is lower still.
i32 SupplierPanel::first_row() const { return std::max(1, std::min(scroll_bar.value, scroll_bar.last_value())); }

// Gives the row's number counted from 1, or 0 when none is pressed.
i32 SupplierPanel::selected_row() const {
    for (i32 n = row_count; n >= 1; --n)
        if (rows[n - 1].button.down) return n;
    return 0;
}

// The supplier's offers are found by a number counted from 1, so offer 1 is offers[0]. The range
// test turns an ingredient that is not sold into null.
const SupplyEntry* SupplierPanel::offer_of(const SupplierRow& row) const {
    const SupplierInfo* s = supplier_at(company(), row.position);
    const IngredientEntry* entry = ingredient_entry();
    if (!s || !entry) return nullptr;
    const i16 n = s->find_ingredient(entry->ingredient);
    return n >= 1 && n <= s->offer_count ? &s->offers[n - 1] : nullptr;
}

// The width is this ingredient's share of all the company's supply entries with the same supplier.
// An entry of value 30 where the supplier's entries total 120 fills a quarter of the gauge.
// Without an entry for this ingredient, or with a total of zero, the width is 0, which also avoids
// the division.
i32 SupplierPanel::gauge_width(const SupplierRow& row) const {
    const GroupBase* g = company();
    const IngredientEntry* entry = ingredient_entry();
    if (!g || !entry) return 0;
    const GroupSupplyEntry* mine = g->get_supply_entry(g->find_supply_entry(row.position, entry->ingredient));
    if (!mine) return 0;
    i32 total = 0;
    for (i32 i = 1; i <= g->supply_entries.count; ++i)
        if (const GroupSupplyEntry* e = g->get_supply_entry(i))
            if (e->supplier_position == row.position) total += e->value;
    return total > 0 ? i32(float(kGaugeWidth) * float(mine->value) / float(total)) : 0;
}

// An offer of the best quality takes its name from the super supplies if that supplier exists and
// has a name for the ingredient. Otherwise the offer's own description is used.
const char* SupplierPanel::product_name(const SupplyEntry& offer) {
    if (offer.quality == SupplierRes::kBestQuality && supplier_res.find(SupplierRes::kSuperCode) >= 1)
        if (const char* best = supplier_res.find_super_supply(offer.ingredient, float(offer.quality))) return best;
    return offer.description;
}

// Clicking the selected row clears it, and clicking another moves the selection: with row 3
// pressed, a click on 3 leaves none and a click on 5 leaves only 5. The row must still have its
// state from before the click.
void SupplierPanel::select_only(i32 n) {
    for (i32 i = 1; i <= row_count; ++i) rows[i - 1].button.down = u8(i == n && !rows[i - 1].button.down);
}

// Works on the company at once rather than waiting for confirm: it clears the entry's supplier and
// removes the supply entry of the pressed row. The entry is looked up before the row is released,
// since the pressed state tells which one to remove.
void SupplierPanel::reset_choice() {
    GroupBase* g = company();
    IngredientEntry* entry = ingredient_entry();
    if (entry) entry->supplier = 0;
    for (i32 i = 0; i < row_count; ++i) {
        if (rows[i].button.down && g && entry)
            if (const i32 n = g->find_supply_entry(rows[i].position, entry->ingredient)) g->remove_supply_entry(n);
        rows[i].button.down = 0;
    }
}

// Reads the selected row's position and releases its button on the way. No pressed row leaves the
// position at 0, which means the ingredient is to have no supplier.
void SupplierPanel::confirm() {
    i16 chosen = 0;
    for (i32 n = row_count; n >= 1 && !chosen; --n) {
        if (rows[n - 1].button.down) chosen = rows[n - 1].position;
        rows[n - 1].button.down = 0;
    }
    GroupBase* g = company();
    IngredientEntry* entry = ingredient_entry();
    if (!g || !entry || chosen == current_position) return;
    const i16 ingredient = entry->ingredient;
    // The old supply entry goes before the new one is added: changing from position 2 to 5 removes
    // the entry for 2, then adds one for 5. Otherwise the ingredient would be supplied by both.
    if (current_position)
        if (const i32 n = g->find_supply_entry(current_position, ingredient)) g->remove_supply_entry(n);
    if (!chosen) {
        entry->supplier = 0;
        return;
    }
    const SupplierInfo* s = supplier_at(g, chosen);
    // The ingredient entry takes the supplier's number, while the supply entry below takes the
    // position.
    entry->supplier = s ? s->number : 0;
    g->add_supply_entry(chosen, ingredient, 1);
}

bool SupplierPanel::detect(u8 key) {
    // Calls that carry a key are turned down; Escape is picked up below from the input device and
    // through the close button's shortcut.
    if (!visible || lesson_menu_blocks() || key != 0) return false;
    if (dispatch_panel_click(*this, kButtons)) return true;
    bool used = scroll_bar.detect() != 0;
    if (input_device.event_char == kEscape) used = true;
    const i32 first = first_row();
    // Only the rows on show are tested, since those scrolled away keep the rectangle they last
    // had.
    for (i32 n = first; n <= std::min(row_count, first + kVisibleRows - 1); ++n) {
        Button2D& b = rows[n - 1].button;
        // The row's own pressed state is the selection; the click flips it.
        const u8 was = b.down;
        if (panel_clicked(b)) {
            // The state is put back before select_only() runs, because that flips the row
            // according to what it was.
            b.down = was;
            select_only(n);
            return true;
        }
        // Also put back when there was no full click, so that merely pressing on a row cannot
        // alter the selection.
        b.down = was;
    }
    return used;
}

bool SupplierPanel::draw_scroll_bar(Slider2D* s, i32 pass) {
    BmpRes* set = supplier_panel.pictures;
    if (pass != 1 || !set) return false;
    const i32 x1 = s->track[0], y1 = s->track[1], x2 = s->track[2], y2 = s->track[3];
    put(x1, y1, "vback_tp", set, x2, -1);
    put(x1, y1 + 5, "vback_ct", set, x2, y2 - 5);
    put(x1, y2 - 4, "vback_bt", set, x2, -1);
    // The suffix picks the thumb's pictures, and dragging comes before hovering so the thumb stays
    // pressed when the mouse leaves the track.
    const char* state = s->dragging ? "dn" : input_device.is_mouse_in_area(x1, y1, x2, y2) ? "hl" : "up";
    char top[12], centre[12], bottom[12];
    std::snprintf(top, sizeof top, "vb_tp_%s", state);
    std::snprintf(centre, sizeof centre, "vb_ct_%s", state);
    std::snprintf(bottom, sizeof bottom, "vb_bt_%s", state);
    const i32 start = s->thumb_start(), end = s->thumb_end();
    put(x1, start, top, set);
    // The centre is stretched between two end pieces: for a thumb from 100 to 140 it runs from 104
    // to 136, and the bottom piece starts at 137.
    put(x1, start + 4, centre, set, -1, end - 4);
    put(x1, end - 3, bottom, set);
    return true;
}

// The callback gets only the button, so the row is worked out from the button's address within the
// row array. A button before or beyond the array is refused.
bool SupplierPanel::draw_row(Button2D* button, i32 pass) {
    SupplierPanel& p = supplier_panel;
    if (!p.rows || button < &p.rows[0].button) return false;
    // The division rounds down, so the button may sit anywhere inside its row: with rows of 200
    // bytes, an offset of 408 gives row 2.
    const i32 index = i32((reinterpret_cast<char*>(button) - reinterpret_cast<char*>(p.rows)) / sizeof(SupplierRow));
    if (index >= p.row_count) return false;
    const SupplierRow& row = p.rows[index];
    const SupplyEntry* offer = p.offer_of(row);
    const SupplierInfo* s = supplier_at(company(), row.position);
    if (!offer || !s) return false;
    const i32 x1 = button->draw_rect[0], y1 = button->draw_rect[1], y2 = button->draw_rect[3];
    const bool selected = button->down != 0;
    if (pass == 1) {
        if (selected)
            put(x1, y1, "slotdown", p.pictures);
        else if (input_device.is_mouse_in_area(x1, y1, button->draw_rect[2], y2))
            put(x1, y1, "slotover", p.pictures);
        u8 half = 0;
        const float v = Game::rating_to_stars(float(offer->quality), &half);
        // Counts down the whole stars left to draw. A rating of 3 with the half set draws whole
        // stars at k = 3, 2 and 1, a half star at 0, and nothing below that.
        i32 k = i32(v);
        for (i32 x = x1 + kStarsX, step = 0; step < 5 && x <= x1 + kStarsEnd; ++step, --k) {
            if (k > 0)
                put(x, y1, "starall", p.pictures);
            else if (k == 0 && half)
                put(x, y1, "starhalf", p.pictures);
            x += v > 5.0f ? kStarStepPastFive : kStarStep;
        }
        const i32 gauge = p.gauge_width(row);
        // The gauge picture is cut, not squeezed: a width of 40 shows its columns 0 to 39.
        if (gauge > 0) put(x1 + kGaugeX, y1 + kGaugeDy, "guage", p.pictures, -1, -1, {.src_x2 = gauge - 1});
    } else if (pass == 4) {
        const u32 colour = selected ? kBlack : kWhite;
        const i32 h = font_verdana_10_bold.font_height;
        const char* name = s->name;
        // A name too wide for its column is cut off when drawn, so the full name is given as hover
        // help while the mouse is on the row.
        if (font_verdana_10_bold.text_width(name, -1, 0, 0, 1.0f) > kNameCut - kNameX &&
            input_device.is_mouse_in_area(x1, y1, button->draw_rect[2], y2))
            help_system.set_custom_help(x1, y1, button->draw_rect[2], y2, name, nullptr);
        font_verdana_10_bold.put_text(x1 + kNameX, y1 + (kRowHeight - h) / 2, name, colour, x1 + kNameCut, 0, kTint,
                                      {});
        font_verdana_10_bold.center_text(x1 + kProductX1, y1, x1 + kProductX2, y2, product_name(*offer), colour, 0,
                                         kTint, {});
        font_verdana_10_bold.center_text(x1 + kPriceX1, y1, x1 + kPriceX2, y2, misc.format_float(offer->price, 2),
                                         colour, 0, kTint, {});
    }
    return true;
}

bool SupplierPanel::disp(i32 pass) {
    if (!visible || lesson_menu_blocks()) return false;
    hold_texture("Supplist");
    const i32 x0 = left, y0 = top;
    const i32 s = first_row();
    if (pass == 1) {
        put(x0, y0, "fulltop", pictures);
        put(x0, y0 + 48, "frame1px", pictures, -1, y0 + 303);
        put(x0, y0 + 304, "fullbot", pictures);
        put(x0 + 16, y0 + kHeadTop, "header", pictures);
        // The stripes move with the rows.
        for (i32 k = 0; k < kVisibleRows; ++k)
            put(x0 + kRowLeft, y0 + kFirstRowY + kRowHeight * k, (k + 1 + s) % 2 == 0 ? "slot1" : "slot2", pictures);
    }
    for (const PanelButtonRow<SupplierPanel>& row : kButtons) (this->*row.button).disp(pass);
    if (pass == 4) {
        font_verdana10_bold_outline.center_paragraph(x0 + 10, y0 + 5, x0 + 160, y0 + 19, t_recipe_supplin_1(), kWhite,
                                                     {.modes = kTint});
        for (const Heading& h : kHeadings)
            font_verdana_10_bold.center_paragraph(x0 + h.x1, y0 + kHeadTop, x0 + h.x2, y0 + kHeadTop + 16, h.text(),
                                                  kBlack, {.modes = kTint});
    }
    for (i32 n = 1; n <= row_count; ++n) {
        Button2D& b = rows[n - 1].button;
        const bool shown = n >= s && n < s + kVisibleRows;
        // Rows scrolled out of view are disabled as well as hidden, so they cannot take input at
        // their old place.
        b.visible = b.enabled = u8(shown);
        if (!shown) continue;
        // The first visible row always takes the top slot: scrolled to row 4, row 4 is drawn there
        // and row 5 one row height lower.
        const i32 y = y0 + kFirstRowY + kRowHeight * (n - s);
        b.move(i16(x0 + kRowLeft), i16(y), i16(x0 + kRowRight), i16(y + kRowHeight - 1), 0);
        b.disp(pass);
    }
    for (const Heading& h : kHeadings)
        help_system.set_help(x0 + h.help_x1, y0 + kHeadTop, x0 + h.help_x2, y0 + kHeadBottom, h.help);
    scroll_bar.disp(pass);
    drawn = 1;
    return true;
}
