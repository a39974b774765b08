/*
 * Lists the ingredient records a seller holds and sells chosen amounts of them to a chef for the
 * player company's money. show() stores the seller and marks the list stale; the next disp()
 * rebuilds the entries, draws the visible rows, then stores the total that can_buy() and buy()
 * read. detect() gives input to whatever lies on top: the recipe panel, the preview, a message,
 * then the panel's own buttons. Entries keep record ids and look the record up at each use.
 * close() drops the entries with their chosen amounts, and process() releases the background
 * texture some time later.
 */
#include "interface/staff/purchase_panel.h"
#include "interface/menus/recipe_menu.h"
#include "interface/panel_layout.h"
#include "interface/panel_scroll_bar.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <new>

#include "engine/app/help_system.h"
#include "engine/app/input_device.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "engine/device/display_mode.h"
#include "engine/device/texture_manager.h"
#include "engine/model/actor.h"
#include "engine/model/actor_def.h"
#include "engine/model/model3d.h"
#include "engine/scene/material.h"
#include "engine/scene/plane.h"
#include "engine/ui2d/bitmap_set.h"
#include "engine/ui2d/canvas.h"
#include "engine/ui2d/font.h"
#include "game/business/group.h"
#include "game/flow/game.h"
#include "game/res/ingred_res.h"
#include "game/res/ingredient_array.h"
#include "game/res/supplier_res.h"
#include "game/units/unit.h"
#include "game/units/unit_array.h"
#include "game/units/unit_chef.h"
#include "generated/texts/t_basic.h"
#include "generated/texts/t_help.h"

namespace {

constexpr i32 kTextureKind = 1;
constexpr i16 kPlayerCompany = 1;
constexpr u32 kWhite = 0xFFFFFFFFu, kBlack = 0xFF000000u;
constexpr DrawModes kTint = {2, 0, 0};
constexpr i32 kEnter = 13;
constexpr i32 kOtherIncome = 12;
constexpr i32 kPopupWidth = 300, kPopupHeight = 100;
constexpr float kThousand = 1000.0f;
// The preview pop-up lies 100 pixels above the centre, its view 20 below
// the pop-up's top and 70 short of its bottom, over the OK button.
constexpr i32 kPreviewRaise = 100, kViewTop = 80, kViewBottom = 149;
// The preview's tilt under the mouse: 20 to 90 degrees.
constexpr float kPi = 3.14159265f;
constexpr float kLowestPitch = kPi / 9.0f, kHighestPitch = kPi / 2.0f;
constexpr ColorBGRA kWhiteLight{255, 255, 255, 255}, kNoLight{0, 0, 0, 255};

// A unit price to the cent, an exact half away from zero (0.125 is 0.13).
float to_cents(float value) { return float(std::round(double(value) * 100.0) / 100.0); }

void put(i32 x, i32 y, const char* name, BmpRes* set) { canvas.put_bitmap(i16(x), i16(y), name, set, {}); }

// Ids count from 1; 0 or a negative id means no unit, and callers get null for it without a
// lookup.
Unit* unit_of(i16 id) { return id > 0 ? unit_array.get(id) : nullptr; }

// Null both for a missing unit and for a unit that is not a chef, so one test of the result covers
// both cases.
UnitChef* chef_of(i16 id) {
    Unit* unit = unit_of(id);
    return unit ? unit->as_chef() : nullptr;
}

// Reads the id from the start of the stored item, which therefore has to begin with an i16. The
// callers count positions from 1 up to and including inventory.count. An empty position gives 0.
i16 inventory_id(const Unit& unit, i32 i) {
    const void* p = unit.inventory.get(i);
    return p ? *static_cast<const i16*>(p) : 0;
}

// Accepts a null unit and answers false, which lets price_text() pass on a failed unit lookup
// unchecked. The comparison is case-sensitive.
bool symbol_is(const IngredUnit* u, const char* a, const char* b) {
    return u && (std::strcmp(u->abbreviation, a) == 0 || std::strcmp(u->abbreviation, b) == 0);
}

// The entry chosen in the list; null when none.
BuyIngredEntry* selected_of(BuyIngredPanel& p) {
    return p.entries && p.selected_entry >= 0 && p.selected_entry < p.entry_count ? &p.entries[p.selected_entry]
                                                                                  : nullptr;
}

bool buy(BuyIngredPanel& p) {
    // The click counts as handled even when the purchase is refused, so the result of the purchase
    // is dropped here.
    p.buy();
    return true;
}

// More and less step the chosen entry's amount; the zoom shows its model.
bool more(BuyIngredPanel& p) {
    // The pointer is not tested here: detect() reads the More and Less buttons only after
    // selected_of() has returned an entry. Another caller has to make the same check first.
    p.more(*selected_of(p));
    return true;
}

bool less(BuyIngredPanel& p) {
    p.less(*selected_of(p));
    return true;
}

bool zoom(BuyIngredPanel& p) {
    p.open_preview();
    return true;
}

bool browse_recipes(BuyIngredPanel&) {
    recipe_menu_interface.open_for_browsing();
    return true;
}

// The panel's buttons; `Row` names them in the table's order. More, less
// and the zoom stand beside the chosen ingredient, moved there where drawn.
enum Row : size_t { CLOSE, BUY, CANCEL, MORE, LESS, ZOOM, RECIPE };

using P = BuyIngredPanel;
constexpr ButtonOptions kLatch = {.release_mode = 1};
constexpr PanelButtonRow<P> kButtons[] = {
    {&P::close_button, {"bg_closu", "bg_closd", "bg_closo"}, 369, 1, "BiClose", nullptr, close_panel},
    {&P::buy_button, {"okU", "okD", "okH", "okDs"}, 210, 235, "BiBuy", nullptr, buy},
    {&P::cancel_button, {"cancelU", "cancelD", "cancelH"}, 243, 235, "BiCancel", nullptr, close_panel},
    {&P::more_button, {"bg_addu", "bg_addd", "bg_addo"}, 0, 0, "BiInc", nullptr, more, kLatch},
    {&P::less_button, {"bg_subu", "bg_subd", "bg_subo"}, 0, 0, "BiDec", nullptr, less, kLatch},
    {&P::zoom_button, {"bg_zoom", "bg_zoom", "bg_zoom"}, 0, 0, "BiZoom", nullptr, zoom},
    {&P::recipe_button, {"recipeUp", "recipDn", "recipeHl", "recipeDs"}, 138, 234, "BIRecipe", nullptr, browse_recipes},
};

// An entry's buttons: the frame over its picture, one picture further
// right per entry, and its more, less and check, one line lower per entry.
// The panel reads them itself.
using E = BuyIngredEntry;
constexpr i32 kPictureStep = 56;
constexpr PanelButtonRow<E> kEntryPicture[] = {
    {&E::select_button, {"bg_highb", "bg_highb", "bg_highb"}, 70, 23, nullptr, nullptr, nullptr},
};
constexpr PanelButtonRow<E> kEntryLine[] = {
    {&E::up_button, {"up_u", "up_d", "up_o"}, 225, 52, nullptr, nullptr, nullptr, kLatch},
    {&E::down_button, {"down_u", "down_d", "down_o"}, 240, 52, nullptr, nullptr, nullptr, kLatch},
    {&E::check_button, {nullptr, "check"}, 241, 35, nullptr, nullptr, nullptr, {.box = 1, .width = 12, .height = 12}},
};

bool click(BuyIngredPanel& p, Row row) { return click_row(p, kButtons, row); }

}  // namespace

// The cast cuts the fraction off instead of rounding: 1.9 in the display unit is written as 1.
void BuyIngredPanel::amount_text(char* out, size_t size, i32 ingredient, i32 amount) {
    float shown = 0.0f;
    const char* unit = "";
    ingred_res.show_purchase_amount(float(amount), ingredient, shown, unit);
    std::snprintf(out, size, "%d %s", i32(shown), unit);
}

// Converts the stored unit price into a price for the unit the amounts are displayed in. The
// purchase amount is asked for with 0 because just the unit is wanted here. If that unit is the
// ingredient's unit[0], or the ingredient is unknown, the price stays as it is. The printed number
// loses its fraction: 4.7 appears as 4.
void BuyIngredPanel::price_text(char* out, size_t size, const InventoryEntry& r) {
    const IngredInfo* g = ingred_res.get(r.second_id);
    float price = r.mean_value;
    float shown = 0.0f;
    const char* unit = "";
    ingred_res.show_purchase_amount(0.0f, r.second_id, shown, unit);
    const i16 display_unit = ingred_res.find_unit(unit);
    if (g && display_unit != g->unit[0]) {
        // Moves the price from unit[0] to unit[1] by the ratio of the two values. With values 2
        // and 10, a price of 3 becomes 15. A zero value[0] skips the step, which avoids a division
        // by zero.
        if (g->value[0] != 0.0f) price = price * g->value[1] / g->value[0];
        const IngredUnit* second = ingred_res.get_unit(g->unit[1]);
        if (g->unit[1] != display_unit) {
            // The display unit is neither of the ingredient's two units, so the price is scaled by
            // a thousand between the small and the large unit. A price of 0.02 per G becomes 20; a
            // price of 20 per KG becomes 0.02.
            if (symbol_is(second, "G", "ML")) price *= kThousand;
            if (symbol_is(second, "KG", "L")) price /= kThousand;
        }
    }
    std::snprintf(out, size, "%d/%s", i32(price), unit);
}

// Can run again on a panel already set up: the entries are freed and each pop-up is closed before
// it is opened anew. The pictures must be set before the buttons are created, because the button
// helpers are handed that pointer. The pop-ups are left hidden until something shows them.
bool BuyIngredPanel::init() {
    centre_on_display(*this, kWidth, kHeight);
    pictures = &buy_ingredients_panel_res;
    panel_texture = nullptr;
    hide_time = 0;
    free_entries();
    create_fixed_buttons();
    for (Row row : {MORE, LESS, ZOOM, RECIPE}) create_row_button(*this, kButtons, row, pictures, {left, top});
    const PanelOrigin popup = centred_origin(kPopupWidth, kPopupHeight);
    for (PopUpWin* p : {&done_popup, &error_popup}) {
        p->close();
        p->open(i16(popup.x), i16(popup.y), kPopupWidth, kPopupHeight, 0, &font_verdana_12_bold, 1, kPopupChars);
        p->hide();
    }
    done_popup.set_text(t_basic_buyingre_4());
    const PanelOrigin view = centred_origin(kPreviewSize, kPreviewSize);
    const i32 px = view.x, py = view.y;
    preview_popup.close();
    preview_popup.open(i16(px), i16(py - kPreviewRaise), kPreviewSize, kPreviewSize, 0, &font_verdana_12_bold, 1,
                       kPopupChars);
    preview_popup.hide();
    preview.create();
    preview.set_rect(px, py - kViewTop, px + kPreviewSize - 1, py + kViewBottom);
    return true;
}

// Close, Buy and Cancel are made afresh at every showing.
void BuyIngredPanel::create_fixed_buttons() {
    // The bar is taken down first because this runs at every show() as well as in init(). Its
    // range of a single position is a placeholder until rebuild_list() knows the number of
    // entries.
    scroll_bar.deinit();
    for (Row row : {CLOSE, BUY, CANCEL}) create_row_button(*this, kButtons, row, pictures, {left, top});
    scroll_bar.create(i16(left + 260), i16(top + 32), i16(left + 269), i16(top + 210), kVisibleRows, draw_scroll_bar, 0,
                      1, 1);
    scroll_bar.set_drag_area(left, top, right, bottom);
    scroll_bar.set_range(1, 1, 1);
}

bool BuyIngredPanel::deinit() {
    // Clearing the preview first also resets ingredient_actor, so the pointer does not outlast the
    // scene that preview.free() takes down.
    clear_preview();
    preview.free();
    for (size_t i = 0; i < std::size(kButtons); ++i) row_button(*this, kButtons, i).deinit();
    scroll_bar.deinit();
    preview_popup.close();
    done_popup.close();
    error_popup.close();
    free_entries();
    pictures = nullptr;
    if (panel_texture) texture_manager.release(panel_texture);
    panel_texture = nullptr;
    return true;
}

// Only the first entry_count slots hold constructed entries; the rest of the block is zeroed
// storage, so the loop must not go by the seller's record count. A second call does nothing, which
// the destructor relies on after close() or deinit(). listed_records is left alone: a caller that
// wants a fresh list has to set it to -1, as close() does.
void BuyIngredPanel::free_entries() {
    if (!entries) return;
    for (i32 i = 0; i < entry_count; ++i)
        for (Button2D* b :
             {&entries[i].select_button, &entries[i].up_button, &entries[i].down_button, &entries[i].check_button})
            b->deinit();
    MEM_DEL(entries);
    entries = nullptr;
    entry_count = 0;
}

void BuyIngredPanel::show(i16 seller) {
    seller_unit = seller;
    // No inventory has -1 records, so the next rebuild_list() cannot mistake the new seller's list
    // for the current one when both hold the same number of records.
    listed_records = -1;
    create_fixed_buttons();
    visible = 1;
    drawn = 0;
}

// Chosen amounts are lost here, since they live in the entries. The texture is kept for the
// moment: the time stored in hide_time starts the delay that process() watches, so reopening soon
// needs no new load.
void BuyIngredPanel::close() {
    visible = drawn = 0;
    preview_popup.hide();
    clear_preview();
    free_entries();
    listed_records = -1;
    hide_time = misc.get_time_ms();
}

void BuyIngredPanel::process() {
    if (visible && preview_popup.is_shown()) preview.spin(kSpinPerTick);
    // A hide_time of 0 means no release is pending. Closed at 5,000 ms, the panel still keeps its
    // texture at 15,000 and releases it at the first call after that. Being visible again holds
    // the release back, and the next close() restarts the delay.
    if (visible || hide_time == 0 || misc.get_time_ms() - hide_time <= kReleaseAfterMs) return;
    if (panel_texture) texture_manager.release(panel_texture);
    panel_texture = nullptr;
    hide_time = 0;
}

// Looks the record up by id at each call, so a record that has gone is noticed instead of being
// reached through an old pointer. Callers have to handle null.
InventoryEntry* BuyIngredPanel::record_of(const BuyIngredEntry& e) const {
    return e.record ? inventory_array.get(e.record) : nullptr;
}

// Called from every disp() that draws the list, so it must return early while the seller's record
// count is unchanged; a rebuild sets all amounts back to 0. Only the count is compared: a changed
// quantity or price needs no rebuild, because the rows read the records afresh.
void BuyIngredPanel::rebuild_list() {
    const Unit* seller = unit_of(seller_unit);
    const i32 records = seller ? seller->inventory.count : 0;
    // A seller without any record leaves the list as it was.
    if (records == listed_records || records == 0) return;
    free_entries();
    listed_records = i16(records);
    // Room for one entry per record is an upper bound. Records of other kinds are skipped without
    // leaving gaps: 10 records with 4 ingredients fill slots 0 to 3, and entry_count ends at 4.
    entries = static_cast<BuyIngredEntry*>(MEM_ALLOC_ZERO(i32(sizeof(BuyIngredEntry)) * records));
    for (i32 i = 1; i <= records; ++i) {
        const InventoryEntry* r = inventory_array.get(inventory_id(*seller, i));
        if (!r || r->kind != InventoryEntry::KIND_INGREDIENT) continue;
        BuyIngredEntry* e = new (&entries[entry_count]) BuyIngredEntry();
        e->record = r->id;
        e->amount = 0;
        const i32 k = entry_count;
        // The picture frame steps to the right while the line's buttons step down: entry 2 starts
        // 112 pixels right and 72 down. draw_row() later places them by visible row, so scrolling
        // moves them.
        create_panel_buttons(*e, kEntryPicture, pictures, {left + kPictureStep * k, top});
        create_panel_buttons(*e, kEntryLine, pictures, {left, top + kRowHeight * k});
        ++entry_count;
    }
    scroll_bar.set_range(1, std::max<i32>(entry_count, 1), 1);
    if (entry_count > 0) selected_entry = 0;
}

// The bar counts from 1 and the entries from 0, so a bar value of 3 gives entry 2. Limiting the
// value to the bar's last position, and the result to 0 or more, keeps the index valid when the
// range has shrunk.
i32 BuyIngredPanel::first_visible() const {
    return std::max(0, std::min<i32>(scroll_bar.value, scroll_bar.last_value()) - 1);
}

// Stops at the seller's stock: with a quantity of 3, an amount of 2 becomes 3 and stays there. If
// the stock has fallen below the amount, the next step brings the amount down to it.
void BuyIngredPanel::more(BuyIngredEntry& e) const {
    const InventoryEntry* r = record_of(e);
    if (!r) return;
    e.amount = r->quantity > float(e.amount) ? e.amount + 1 : i32(r->quantity);
}

void BuyIngredPanel::less(BuyIngredEntry& e) const { e.amount = e.amount >= 1 ? e.amount - 1 : 0; }

// Ticking takes the seller's whole quantity, cut to a whole number; unticking, or a record that
// has gone, gives 0.
void BuyIngredPanel::check(BuyIngredEntry& e, bool on) const {
    const InventoryEntry* r = record_of(e);
    e.amount = on && r ? i32(r->quantity) : 0;
}

// Each price is rounded before it is multiplied, so the sum follows the cent price: 3 units at
// 0.333 cost 0.99, not 1.00. Entries whose record has gone add nothing.
float BuyIngredPanel::compute_total() const {
    float total = 0.0f;
    for (i32 i = 0; i < entry_count; ++i)
        if (const InventoryEntry* r = record_of(entries[i]))
            total += to_cents(r->mean_value) * float(entries[i].amount);
    return total;
}

bool BuyIngredPanel::can_buy() const { return total_cost != 0.0f && chef_of(buyer_unit) != nullptr; }

// Checks everything before changing anything: first the money, then the room in the chef's
// inventory. A refusal therefore leaves both untouched. The cost is total_cost as disp() last
// stored it, not a new sum.
bool BuyIngredPanel::buy() {
    GroupBase* company = group_array.get(kPlayerCompany);
    if (company && !company->as_group()) company = nullptr;
    UnitChef* chef = chef_of(buyer_unit);
    // Without a chef to buy for nothing is bought; Buy is not offered then.
    if (!company || !chef) return false;
    if (total_cost > company->get_cash()) {
        error_popup.set_text(t_basic_extup_9());
        error_popup.show();
        return false;
    }
    i32 new_records = 0;
    for (i32 i = 0; i < entry_count; ++i) {
        const InventoryEntry* r = record_of(entries[i]);
        if (!r || entries[i].amount < 1) continue;
        bool held = false;
        // An ingredient the chef already holds in the same quality needs no new record, so it does
        // not count against the free room.
        for (i32 k = chef->inventory.count; k >= 1 && !held; --k) {
            const InventoryEntry* own = inventory_array.get(inventory_id(*chef, k));
            held = own && own->kind == r->kind && own->second_id == r->second_id && own->quality == r->quality;
        }
        new_records += !held;
    }
    // With 98 records held there is room for 2 more, so a purchase that needs 3 new records is
    // refused as a whole.
    if (kMaxInventory - chef->inventory.count < new_records) {
        // The pop-up holds at most its 200 characters of the text.
        error_popup.set_text(t_basic_buyingre_5(chef->get_name()));
        error_popup.show();
        return false;
    }
    for (i32 i = 0; i < entry_count; ++i) {
        const InventoryEntry* r = record_of(entries[i]);
        if (!r || entries[i].amount < 1) continue;
        chef->add_inventory(InventoryEntry::KIND_INGREDIENT, r->second_id, float(entries[i].amount), r->quality,
                            r->mean_value);
    }
    if (total_cost > 0.0f) {
        // The cost is booked as a negative income.
        company->add_direct_income(kOtherIncome, -total_cost, false);
        done_popup.show();
    }
    return true;
}

// A static callback has no panel of its own, so it goes through the global buy_ingredients_panel.
// With five entries or fewer there is nothing to scroll and no bar is drawn.
bool BuyIngredPanel::draw_scroll_bar(Slider2D* s, i32 pass) {
    if (pass == 1 && buy_ingredients_panel.entry_count > kVisibleRows)
        draw_panel_scroll_bar(*s, buy_ingredients_panel.pictures);
    return true;
}

// index is the entry's place in the whole list, r its row on the screen. With the list scrolled by
// 2, entry 4 is drawn in row 2, 72 pixels below the first. The buttons are moved on each call
// because r changes with scrolling.
void BuyIngredPanel::draw_row(BuyIngredEntry& e, i32 index, i32 r, i32 pass) {
    const InventoryEntry* rec = record_of(e);
    if (!rec) return;
    const IngredInfo* g = ingred_res.get(rec->second_id);
    // A special supply name found for this ingredient at this quality replaces the ingredient's
    // ordinary name.
    const char* special = supplier_res.find_super_supply(rec->second_id, float(rec->quality));
    const char* name = special ? special : g ? g->name : "";
    const i32 x = left, y = top, dy = kRowHeight * r;
    e.select_button.move(i16(x + 70 + 56 * r), i16(y + 23), i16(x + 164 + 56 * r), i16(y + 137), 0);
    // The frames are 94 pixels wide but only 56 apart, so they overlap. The narrower hit areas do
    // not: the first spans 90 to 144, the second 146 to 200, and a click finds one picture.
    e.select_button.set_hit_rect(i16(x + 90 + 56 * r), i16(y + 18), i16(x + 144 + 56 * r), i16(y + 132), 0);
    e.up_button.move(i16(x + 225), i16(y + 52 + dy), -1, -1, 0);
    e.down_button.move(i16(x + 240), i16(y + 52 + dy), -1, -1, 0);
    e.check_button.move(i16(x + 241), i16(y + 35 + dy), -1, -1, 0);
    e.up_button.set_help_text(t_help_bingrein_3(), t_help_bingrein_4(name));
    e.down_button.set_help_text(t_help_bingrein_5(), t_help_bingrein_6(name));
    e.check_button.set_help_text(t_help_reporepo_1(name),
                                 e.check_button.down ? t_help_bingrein_2() : t_help_bingrein_1(name));
    if (pass == 1) {
        // The stripe follows the entry, not the screen row, so a line keeps its shade while the
        // list scrolls. Entry 0 is dark, entry 1 light.
        put(x + 16, y + 32 + dy, (index + 1) % 2 ? "dark" : "light", pictures);
        u8 half = 0;
        const i32 stars = i32(Game::rating_to_stars(float(rec->quality), &half));
        for (i32 j = 0; j < stars; ++j) put(x + 20 + 8 * j, y + 48 + dy, "starW", pictures);
        // The half star follows the whole ones: after 3 stars it lands 24 pixels right of the
        // first.
        if (half) put(x + 20 + 8 * stars, y + 48 + dy, "starH", pictures);
        help_system.set_help(x + 16, y + 32 + dy, x + 236, y + 48 + dy, "IngrName");
        help_system.set_help(x + 16, y + 48 + dy, x + 80, y + 68 + dy, "IngrStar");
        help_system.set_help(x + 80, y + 48 + dy, x + 132, y + 68 + dy, "IngrPric");
        help_system.set_help(x + 176, y + 48 + dy, x + 222, y + 61 + dy, "IngrAmou");
    }
    if (pass == 4) {
        char text[64];
        font_verdana_10_bold.put_text(x + 21, y + 34 + dy, name, kBlack, -1, 0, kTint, {});
        price_text(text, sizeof text, *rec);
        font_verdana_10_bold.put_text(x + 83, y + 53 + dy, text, kBlack, -1, 0, kTint, {});
        amount_text(text, sizeof text, rec->second_id, e.amount);
        font_verdana10_bold_outline.center_text(x + 174, y + 50 + dy, x + 223, y + 62 + dy, text, kBlack, 0, kTint, {});
    }
    e.up_button.disp(pass);
    e.down_button.disp(pass);
    e.check_button.disp(pass);
    // From here on only the chosen entry is concerned. Its frame has been moved above, so the
    // three shared buttons can be placed relative to the frame's current corner.
    if (index != selected_entry) return;
    e.select_button.disp(pass);
    const i32 sx = e.select_button.draw_rect[0], sy = e.select_button.draw_rect[1];
    less_button.move(i16(sx + 3), i16(sy + 74), i16(sx + 17), i16(sy + 88), 0);
    more_button.move(i16(sx + 75), i16(sy + 74), i16(sx + 89), i16(sy + 88), 0);
    zoom_button.move(i16(sx + 53), i16(sy + 37), i16(sx + 70), i16(sy + 54), 0);
    less_button.disp(pass);
    more_button.disp(pass);
    zoom_button.disp(pass);
}

bool BuyIngredPanel::disp(i32 pass) {
    // Nothing while the recipe panel it opened lies over it.
    if (recipe_menu_interface.open_flag) return true;
    // Loaded on demand, because process() may have released the texture since the last showing.
    if (!panel_texture) panel_texture = texture_manager.load("BIngreIn", kTextureKind, false, false);
    if (done_popup.is_shown()) {
        // A message takes the place of the whole panel: the list is neither rebuilt nor drawn
        // while one is up.
        done_popup.disp(u8(pass));
        return true;
    }
    if (error_popup.is_shown()) {
        error_popup.disp(u8(pass));
        return true;
    }
    rebuild_list();
    const i32 x = left, y = top;
    if (pass == 1) {
        canvas.put_box(i16(x), i16(y), i16(x + 292), i16(y + 280), "bg", pictures, kWhite, {}, 0.0f);
        canvas.put_box(i16(x + 12), i16(y + 28), i16(x + 272), i16(y + 216), "box", pictures, kWhite, {}, 0.0f);
        canvas.put_box(i16(x + 16), i16(y + 237), i16(x + 136), i16(y + 261), "amount", pictures, kWhite, {}, 0.0f);
        help_system.set_help(x + 16, y + 237, x + 136, y + 261, "IngrTota");
    }
    if (pass == 4) font_verdana10_bold_outline.put_text(x + 16, y + 4, t_basic_buyingre_6(), kWhite, -1, 0, kTint, {});
    const i32 first = first_visible();
    for (i32 i = 0; i < entry_count; ++i) {
        BuyIngredEntry& e = entries[i];
        const bool on_list = i >= first && i < first + kVisibleRows;
        // Entries scrolled out of view keep their last position, so their buttons are disabled to
        // keep them from reacting there.
        for (Button2D* b : {&e.select_button, &e.up_button, &e.down_button, &e.check_button}) b->enabled = u8(on_list);
        if (on_list) draw_row(e, i, i - first, pass);
    }
    // Comes before can_buy(), which tests the stored total. The same value is later compared with
    // the company's cash and charged by buy().
    total_cost = compute_total();
    // The tick follows the amount, so stepping with the arrows sets or clears it too. The rows
    // above are already drawn, so a change shows from the next call on.
    for (i32 i = 0; i < entry_count; ++i) entries[i].check_button.down = u8(entries[i].amount >= 1);
    buy_button.enabled = u8(can_buy());
    if (pass == 4) {
        font_verdana12_bold_outline.put_paragraph(x + 16, y + 219, x + 136, y + 236, t_basic_buyingre_3(), kBlack,
                                                  {.modes = kTint, .alignment = 1});
        font_verdana12_bold_outline.put_text(x + 36, y + 240, misc.format_float(total_cost, 1), kBlack, -1, 0, kTint,
                                             {});
    }
    close_button.disp(pass);
    buy_button.disp(pass);
    cancel_button.disp(pass);
    recipe_button.disp(pass);
    scroll_bar.disp(pass);
    return true;
}

// The order of the tests is the order of what lies on top. Each layer that is up returns true even
// when it made no use of the input, so nothing reaches the controls beneath.
bool BuyIngredPanel::detect(u8 key) {
    if (key) return false;
    // The recipe panel it opened has the input while it is shown.
    if (recipe_menu_interface.open_flag) {
        // Its confirm button is this panel's to close it by.
        if (recipe_menu_interface.browse_mode && recipe_menu_interface.contest_confirm_button.visible &&
            panel_clicked(recipe_menu_interface.contest_confirm_button)) {
            recipe_menu_interface.hide();
            recipe_menu_interface.clear_lists();
            return true;
        }
        // The call is needed for its effect; its answer is discarded, as the input counts as
        // handled either way.
        return recipe_menu_interface.handle_input() || true;
    }
    if (preview_popup.is_shown()) {
        // The pop-up lies over the list: nothing beneath takes the mouse
        // while the model is shown.
        if (preview_popup.detect() == 0) preview.drag_from_press(kLowestPitch, kHighestPitch);
        if (!preview_popup.is_shown()) clear_preview();
        return true;
    }
    if (done_popup.is_shown()) {
        const i32 answer = done_popup.detect();
        // Confirming the finished purchase closes the whole panel, not just the message.
        if (answer == PopUpWin::OK || answer == PopUpWin::ENTER_KEY || input_device.event_char == kEnter) close();
        return true;
    }
    if (error_popup.is_shown()) {
        error_popup.detect();
        return true;
    }
    if (click(*this, CLOSE) || click(*this, CANCEL)) return true;
    // The chosen entry's buttons are read only with an entry chosen.
    const bool selected = selected_of(*this) != nullptr;
    if (selected && click(*this, ZOOM)) return true;
    if (click(*this, BUY)) return true;
    if (selected && (click(*this, LESS) || click(*this, MORE))) return true;
    if (click(*this, RECIPE)) return true;
    if (scroll_bar.detect()) return true;
    const i32 first = first_visible();
    // Only the visible entries are read, the same range that disp() draws. The pictures are tested
    // in a loop of their own, ahead of the buttons on the lines.
    for (i32 i = first; i < entry_count && i < first + kVisibleRows; ++i) {
        if (!record_of(entries[i]) || !panel_clicked(entries[i].select_button)) continue;
        selected_entry = i16(i);
        return true;
    }
    for (i32 i = first; i < entry_count && i < first + kVisibleRows; ++i) {
        BuyIngredEntry& e = entries[i];
        if (!record_of(e)) continue;
        if (panel_clicked(e.up_button)) {
            more(e);
            return true;
        }
        if (panel_clicked(e.down_button)) {
            less(e);
            return true;
        }
        if (panel_clicked(e.check_button)) {
            // An amount of 0 becomes the full stock; an amount of 1 or more, even a partial one,
            // goes back to 0.
            check(e, e.amount < 1);
            return true;
        }
    }
    return false;
}

bool BuyIngredPanel::preview_shown() const { return visible && preview_popup.is_shown(); }

// The old model goes before the new one is built. The pop-up is shown even when no model could be
// built, and its view is then empty.
void BuyIngredPanel::open_preview() {
    clear_preview();
    build_preview();
    preview_popup.show();
}

void BuyIngredPanel::clear_preview() {
    preview.clear();
    ingredient_actor = nullptr;
}

// Any missing link from the chosen entry to its model ends the build early, with the scene already
// reset and ingredient_actor null.
void BuyIngredPanel::build_preview() {
    preview.reset();
    ingredient_actor = nullptr;
    const BuyIngredEntry* e =
        entries && selected_entry >= 0 && selected_entry < entry_count ? &entries[selected_entry] : nullptr;
    const InventoryEntry* r = e ? record_of(*e) : nullptr;
    IngredInfo* g = r ? ingred_res.get(r->second_id) : nullptr;
    ActorDef* model = g ? g->get_model() : nullptr;
    if (!model || !model->model) return;
    // Centred on the origin, lit evenly without highlights.
    const D3DVECTOR c = model->model->center;
    ingredient_actor = preview.add_model(model, -c.x, -c.y, -c.z);
    if (!ingredient_actor) return;
    if (Plane* mesh = ingredient_actor->mesh)
        for (i32 m = 0; m < mesh->material_count; ++m) {
            mesh->materials[m].set_ambient(kWhiteLight);
            mesh->materials[m].set_specular(kNoLight, 0.0f);
        }
    preview.fit(ModelPreview::Fit{.size = model->model->radius,
                                  .start = kPreviewFarthest,
                                  .base = kPreviewBase,
                                  .ratio = kPreviewRatio,
                                  .target_z = kPreviewTargetZ,
                                  .step = 1.0f,
                                  .closest = kPreviewClosest,
                                  .target_after = true});
}

void BuyIngredPanel::disp_popup(i32 pass) {
    // The message pop-ups take precedence: while either is up, the preview stays undrawn.
    if (!preview_shown() || done_popup.is_shown() || error_popup.is_shown()) return;
    preview_popup.disp(u8(pass));
    if (pass != 4 || !canvas.can_render()) return;
    // The queued 2D drawing has to be flushed before the model is rendered; otherwise the pop-up's
    // background would be drawn over it.
    canvas.render();
    disp_preview();
}

void BuyIngredPanel::disp_preview() {
    // Repeats the tests of disp_popup() because this method is public and can be called on its
    // own.
    if (!preview_shown() || done_popup.is_shown() || error_popup.is_shown()) return;
    preview.render();
}
