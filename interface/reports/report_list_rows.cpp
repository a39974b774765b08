// The lists page's other five lists: the ingredient suppliers' offers, the
// star chefs with their achievements, the popular food with what customers
// say, and the performer groups and furniture suppliers with the strip of
// what they bring or sell. Each has its build step, its pictures (pass 1),
// its texts (pass 4) and its input; the frame is in report_list.cpp.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/app/help_system.h"
#include "engine/base/mem_array.h"
#include "engine/base/misc.h"
#include "engine/device/texture_manager.h"
#include "engine/ui2d/bitmap_set.h"
#include "engine/ui2d/canvas.h"
#include "engine/ui2d/font.h"
#include "game/business/company_recipe.h"
#include "game/business/firm.h"
#include "game/business/group.h"
#include "game/flow/game.h"
#include "game/state/pop_rank.h"
#include "game/city/occupier_array.h"
#include "game/interior/item_stage.h"
#include "game/res/furni_res.h"
#include "game/res/model_res.h"
#include "game/res/name_tables.h"
#include "game/res/perform_group_res.h"
#include "game/res/recipe_res.h"
#include "game/res/supplier_res.h"
#include "game/res/staff_res.h"
#include "game/units/unit_array.h"
#include "game/units/unit_classes.h"
#include "generated/texts/t_basic.h"
#include "generated/texts/t_help.h"
#include "generated/texts/t_new2.h"
#include "interface/reports/report_list.h"
#include "interface/reports/report_panel.h"

namespace {

constexpr u32 kWhite = 0xFFFFFFFFu, kBlack = 0xFF000000u;
// Drawing modes for black text only: text() and centred() pick them when the colour is kBlack and
// use default modes for other colours.
constexpr DrawModes kTint = {2, 0, 0};
constexpr i32 kRow = 16;
// Three rows of 88 pixels fill the chefs' band exactly: tops at 104, 192 and 280, with the last
// one ending at 368.
constexpr i32 kChefPitch = 88;
constexpr i32 kImageKind = 1;
// Six pictures 55 wide at a pitch of 76 start at x 118 and end at 498 + 55 = 553, inside the
// strip's box, which runs from 98 to 573.
constexpr i32 kStripPitch = 76, kStripPicture = 55;

// The helpers below take page coordinates and add this origin themselves. Button rectangles are in
// screen coordinates, so code that reads `draw_rect` has to subtract Y() first.
i32 X() { return ReportPanel::origin_x(); }
i32 Y() { return ReportPanel::origin_y(); }

// Only x and y are shifted by the origin. The `right` and `bottom` edges inside `options` are
// passed on untouched, so callers must give them as screen positions with X() and Y() already
// added.
void put(BmpRes* set, i32 x, i32 y, const char* name, const ImageOptions& options = {}) {
    canvas.put_bitmap(i16(X() + x), i16(Y() + y), name, set, options);
}
void put(i32 x, i32 y, const char* name, const ImageOptions& options = {}) {
    put(&report_list_res, x, y, name, options);
}

void help(i32 x1, i32 y1, i32 x2, i32 y2, const char* code) {
    help_system.set_help(X() + x1, Y() + y1, X() + x2, Y() + y2, code);
}

// Draws a horizontal line only: both ends share the same y.
void line(i32 x1, i32 y, i32 x2) {
    canvas.draw_line(i16(X() + x1), i16(Y() + y), i16(X() + x2), i16(Y() + y), kWhite, kWhite);
}

// Texts at page positions.
void text(Font2D& font, i32 x, i32 y, const char* s, u32 colour, i32 limit = -1) {
    // `limit` is a page x like the others and is shifted with them; a negative one is passed on as
    // -1 without the shift.
    font.put_text(X() + x, Y() + y, s, colour, limit < 0 ? -1 : X() + limit, 0, colour == kBlack ? kTint : DrawModes{},
                  {});
}
void centred(Font2D& font, i32 x1, i32 y1, i32 x2, i32 y2, const char* s, u32 colour) {
    font.center_text(X() + x1, Y() + y1, X() + x2, Y() + y2, s, colour, 0, colour == kBlack ? kTint : DrawModes{}, {});
}

// A row of quality stars from x: full stars while whole ones remain, then a
// half one; the run stops once x passes `stop`.
void draw_quality_stars(i32 x, i32 y, float rating, i32 stop) {
    u8 half = 0;
    // Gives the number of stars and, through `half`, whether a half star follows the whole ones.
    const float s = Game::rating_to_stars(rating, &half);
    // More than five stars are set closer together. From x 522 with stop 579, a step of 13 leaves
    // room for five places (522 to 574) and a step of 7 for nine (522 to 578).
    const i32 step = s > 5.0f ? 7 : 13;
    // One turn more than the whole stars, to leave a place for the half one. With s = 3 and `half`
    // set, turns 1 to 3 see 3, 2 and 1 remaining and draw full stars; turn 4 sees 0 and draws the
    // half.
    for (i32 k = 1; k <= i32(s) + 1; ++k) {
        const i32 remaining = i32(s - float(k - 1));
        if (remaining > 0)
            put(x, y, "starall");
        else if (remaining == 0 && half)
            put(x, y, "starhalf");
        x += step;
        // Tested after the step, so a star whose left edge lies exactly on `stop` is still drawn.
        if (x > stop) break;
    }
}

const SupplierInfo* supplier_of(const Group* company, i32 i) {
    // Position i is 1-based. The id is checked against the supplier table before the lookup, so a
    // missing company or an id outside 1 to count gives null, and callers skip that supplier.
    const i32 id = company ? company->get_supplier_id(i) : 0;
    return id >= 1 && id <= supplier_res.count ? supplier_res.get(id) : nullptr;
}

// Every offer of the company's suppliers that are not flagged, numbered
// 1, 2, ... across suppliers; `each` answers false to stop.
template <class Each>
void for_supplier_rows(const Group* company, Each each) {
    if (!company) return;
    // The number runs on across suppliers and counts only the offers that are handed out. With
    // suppliers of 4 offers, a flagged one and one of 3, the rows are 1 to 4 and then 5 to 7.
    // count_supplier_entries applies the same filter; the two must stay alike, or the scroll range
    // no longer fits the rows.
    i32 r = 0;
    for (i32 i = 1; i <= company->suppliers.count; ++i) {
        const SupplierInfo* s = supplier_of(company, i);
        if (!s || s->flag) continue;
        // Offers are indexed from 0, while suppliers are indexed from 1.
        for (i32 e = 0; e < s->offer_count; ++e)
            if (!each(++r, *s, s->offers[e])) return;
    }
}

const char* model_name(i32 unique_model) {
    const ModelUnique* m = model_res.unique(unique_model);
    return m ? m->name : nullptr;
}

// The ranked chef's unit; null when no chef unit holds its record.
UnitChef* ranked_chef(i32 staff) {
    Unit* u = unit_array.get(pop_rank.chef_unit(staff));
    return u ? u->as_chef() : nullptr;
}

// The achievements the ranked chef's unit holds.
i32 achievement_count(i32 staff) {
    // The count ends at the first number without a text, so achievements are taken to be numbered
    // from 1 without gaps.
    i32 k = 0;
    while (pop_rank.chef_recipe(staff, k + 1)) ++k;
    return k;
}

const char* cuisine_flag(const Firm& f) {
    // Classes other than 2 and 3 share the default flag.
    switch (f.cuisine_class) {
    case 2: return "french";
    case 3: return "italian";
    default: return "usa";
    }
}

// The prize icon of an achievement: the first contest whose name it holds.
const char* prize_icon(const char* achievement) {
    // Table order decides when the text holds several contest names.
    for (i32 n = 1; n <= cook_cont_name_res.count; ++n) {
        const CookContNameRecord* c = cook_cont_name_res.get(n);
        // The test for an empty name is needed because strstr finds an empty string in any text,
        // so a blank record would match everything.
        if (!c->name[0] || !std::strstr(achievement, c->name)) continue;
        // The first matching contest settles the result. If its kind is not 1, 2 or 3 the answer
        // is null, and later contests are not tried.
        switch (c->kind) {
        case 1: return "medal";
        case 2: return "plaque";
        case 3: return "trophy";
        default: return nullptr;
        }
    }
    return nullptr;
}

// The picture named "_" and the code, else the code, stretched over the
// strip's place; false when there is neither.
bool put_strip_picture(i32 x, i32 y, const char* code) {
    char name[40];
    // The buffer holds the underscore and up to 38 characters of the code; a longer code is cut
    // here, but the second attempt below uses it whole.
    std::snprintf(name, sizeof name, "_%s", code);
    TextureBase* t = texture_manager.load(name, kImageKind, false, false);
    if (!t) t = texture_manager.load(code, kImageKind, false, false);
    if (!t) return false;
    // `right` and `bottom` are screen edges 55 pixels from the corner, which stretches a picture
    // of any size to the strip's square.
    canvas.put_texture_image(i16(X() + x), i16(Y() + y), t,
                             {.right = i16(X() + x + kStripPicture), .bottom = i16(Y() + y + kStripPicture)});
    // The texture is loaded afresh on each call and given back once drawn, so `t` must not be used
    // after this.
    texture_manager.release(t);
    return true;
}

}  // namespace

// ---- suppliers --------------------------------------------------------------------------------------------

i32 ReportList::count_supplier_entries() const {
    i32 total = 0;
    // The loop condition includes the company, so without one the total is 0.
    for (i32 i = 1; company && i <= company->suppliers.count; ++i)
        if (const SupplierInfo* s = supplier_of(company, i); s && !s->flag) total += s->offer_count;
    return total;
}

void ReportList::count_supplier_rows() {
    // While the flag is set, the total and the bar's position are kept. The draw methods walk the
    // suppliers anew each time, so after a change in suppliers the flag must be cleared for the
    // bar to follow.
    if (supplier_rows_counted) return;
    supplier_row_total = i16(count_supplier_entries());
    const i32 t = supplier_row_total;
    // Fifteen rows fit. Up to 15 offers give an upper bound of 0; 20 offers give 20 - 14 = 6.
    // Setting the range also puts the bar back to 0.
    supplier_scroll.set_range(0, t > kSupplierRowsShown ? t - (kSupplierRowsShown - 1) : 0, 0);
    supplier_rows_counted = 1;
}

void ReportList::draw_supplier_rows() {
    put(80, 112, "supHead");
    help(80, 112, 216, 128, "RpSpSp");
    help(296, 112, 464, 128, "RpSpIn");
    help(464, 112, 521, 128, "RpSpPr");
    help(520, 112, 592, 128, "RpSpQu");
    supplier_scroll.disp(1);
    // The scroll value is the number of rows skipped at the top: with 3, row 4 takes the first
    // place at y 128.
    const i32 s = supplier_scroll.value;
    for_supplier_rows(company, [&](i32 r, const SupplierInfo&, const SupplyEntry&) {
        // Ends the walk once the page is full. Rows above the window return true instead, because
        // they still have to be counted.
        if (r - s > kSupplierRowsShown) return false;
        // The stripe follows the row's own number, not its place on the page, so a row keeps its
        // shade while scrolling.
        if (r - s >= 1) put(80, 128 + kRow * (r - s - 1), r % 2 ? "suplstDa" : "suplstLi");
        return true;
    });
}

void ReportList::draw_supplier_text() {
    text(font_verdana_12_bold, 72, 74, t_basic_report_15(), kBlack);
    Font2D& bold = font_verdana_10_bold;
    text(bold, 170, 114, t_basic_report_16(), kBlack);
    text(bold, 347, 114, t_basic_report_19(), kBlack);
    text(bold, 476, 114, t_basic_report_20(), kBlack);
    text(bold, 534, 114, t_basic_report_21(), kBlack);
    const i32 s = supplier_scroll.value;
    // Uses the same window and row positions as draw_supplier_rows. A change to the geometry has
    // to be made in both, or the texts leave their stripes.
    for_supplier_rows(company, [&](i32 r, const SupplierInfo& sup, const SupplyEntry& e) {
        if (r - s > kSupplierRowsShown) return false;
        if (r - s < 1) return true;
        const i32 y = 128 + kRow * (r - s - 1);
        text(bold, 86, y + 2, sup.name, kWhite, 292);
        const char* ingredient = ingredient_name(e.ingredient);
        centred(bold, 296, y, 464, y + 16, ingredient ? ingredient : "", kWhite);
        char price[48];
        std::snprintf(price, sizeof price, "$%s", misc.format_float(e.price, 1));
        centred(bold, 464, y, 521, y + 16, price, kWhite);
        // Drawn along with the texts rather than with the stripes, so the stars come after the
        // row's background. The stop at 579 keeps them inside the quality column.
        draw_quality_stars(522, y, float(e.quality), 579);
        return true;
    });
}

// The scroll bar is this list's only input, and it is asked only while the list is current.
bool ReportList::detect_supplier_list() { return current_list == SUPPLIERS && supplier_scroll.detect() != 0; }

// ---- star chefs and popular food -------------------------------------------------------------------------

namespace {

// The lists' rows, in dark and light stripes: the ranked lists', the
// performer groups' and the furniture suppliers'.
constexpr PanelButtonRow<ReportList> kStarChefRows[2] = {
    {nullptr, {"chflstDa", "chflstD", "chflstO"}, 80, 104, nullptr, nullptr, nullptr},
    {nullptr, {"chflstLi", "chflstD", "chflstO"}, 80, 104, nullptr, nullptr, nullptr},
};
// The stripes differ in their first face and share the other two. The place is that of the first
// row at scroll 0; the draw methods move each button from there.
constexpr PanelButtonRow<ReportList> kPopularFoodRows[2] = {
    {nullptr, {"fdlstDa", "fdlstD", "fdlstO"}, 80, 120, nullptr, nullptr, nullptr},
    {nullptr, {"fdlstLi", "fdlstD", "fdlstO"}, 80, 120, nullptr, nullptr, nullptr},
};
constexpr PanelButtonRow<ReportList> kPerformerRows[2] = {
    {nullptr, {"pfLstDa", "pfLstD", "pfLstO"}, 80, 128, nullptr, nullptr, nullptr},
    {nullptr, {"pfLstLi", "pfLstD", "pfLstO"}, 80, 128, nullptr, nullptr, nullptr},
};
constexpr PanelButtonRow<ReportList> kSupplierRows[2] = {
    {nullptr, {"fsLstDa", "fsLstD", "fsLstO"}, 80, 128, nullptr, nullptr, nullptr},
    {nullptr, {"fsLstLi", "fsLstD", "fsLstO"}, 80, 128, nullptr, nullptr, nullptr},
};

}  // namespace

// Rows are freed with the old count before the new one is stored. The left scroll bar is shared
// with the popular food list, so each build sets its range anew; showing one of these lists
// without building it would leave the other's range in force.
void ReportList::build_star_chef_list() {
    free_list_rows(star_chef_rows, star_chef_row_count);
    const i16 n = i16(std::min<i32>(pop_rank.chef_count, kMostStarChefs));
    star_chef_rows = make_rows(n, kStarChefRows);
    star_chef_row_count = n;
    // Three chefs fit in the band. Ten chefs give an upper bound of 8, fewer than three give 0.
    left_scroll.set_range(0, n >= 3 ? n - 2 : 0, 0);
    // Selections are 1-based ranks; 0 means that no row is chosen.
    selected_star_chef = 0;
}

void ReportList::build_popular_food_list() {
    free_list_rows(popular_food_rows, popular_food_row_count);
    const i16 n = i16(std::min<i32>(pop_rank.recipe_count, kMostPopularFood));
    popular_food_rows = make_rows(n, kPopularFoodRows);
    popular_food_row_count = n;
    // Fifteen rows of 16 pixels fit, more than the ten dishes the list can hold, so the upper
    // bound comes out as 0.
    left_scroll.set_range(0, n >= 15 ? n - 14 : 0, 0);
    selected_popular_food = 0;
}

bool ReportList::detect_ranked_list(ListRow* rows, i16 count, i16* selected, i32 band_top, i32 band_bottom) {
    // The list is recognised by which selection field the caller passes: the star chefs' field
    // means that list, and any other pointer is treated as popular food.
    const i16 list = selected == &selected_star_chef ? STAR_CHEFS : POPULAR_FOOD;
    if (current_list != list) return false;
    for (i32 i = 0; i < count; ++i) {
        Button2D& b = rows[i].button;
        // Rows are tested where the last draw put them, and `enabled` also comes from that draw.
        // Rows scrolled out of the band are therefore not clickable.
        const i32 y = b.draw_rect[1] - Y();
        if (y < band_top || y > band_bottom || !b.enabled) continue;
        if (!panel_clicked(b, {.keep_down = 1})) continue;
        // All rows are released before the clicked one is pressed, which leaves exactly one down.
        // The texts rely on this to pick their colour.
        for (i32 k = 0; k < count; ++k) rows[k].button.down = 0;
        b.down = 1;
        *selected = i16(i + 1);
        return true;
    }
    // The right bar is asked only when the left one did not react.
    return left_scroll.detect() || right_scroll.detect();
}

void ReportList::draw_star_chef_rows() {
    left_scroll.disp(1);
    right_scroll.disp(1);
    canvas.put_box(i16(X() + 336), i16(Y() + 104), i16(X() + 592), i16(Y() + 368), "achieve", pictures, kWhite, {},
                   0.0f);
    const i32 s = left_scroll.value;
    for (i32 i = 1; i <= star_chef_row_count; ++i) {
        Button2D& b = star_chef_rows[i - 1].button;
        // With the bar at 3, row 5 lands at 104 + 88 * 1 = 192. Rows above the window get a y
        // below 104 and rows after it one of 368 or more.
        const i32 y = 104 + kChefPitch * (i - 1 - s);
        b.move(i16(X() + 80), i16(Y() + y), -1, -1, 0);
        // `enabled` doubles as the mark for a visible row: draw_star_chef_text and
        // detect_ranked_list read it, so this pass has to run before them.
        b.enabled = u8(y >= 104 && y <= 367);
        if (!b.enabled) continue;
        b.disp(1);
        const i32 staff = pop_rank.chef_entry(i);
        // A chef may be ranked without having a unit. The face and the gauge then come from the
        // staff record, and the flag is left out.
        const UnitChef* u = ranked_chef(staff);
        const StaffInfo* info = staff_res.get(staff);
        const char* face = u ? u->unique_model_name() : info ? model_name(info->body_model) : nullptr;
        if (face) put(&chef_face_res, 88, y + 8, face);
        const i32 p = u ? pop_rank.chef_value(staff) : info ? info->reputation : 0;
        // Percent to pixels on a gauge 79 wide: 50 gives 3950 / 100 = 39. The clamp keeps the
        // width within the picture for values outside 0 to 100.
        const i32 w = std::clamp(79 * p / 100, 0, 79);
        // The source and the target are both cut to w, so the gauge is cropped at its right end
        // and not squeezed.
        put(224, y + 33, "guage",
            {.src_x1 = 0,
             .src_y1 = 0,
             .src_x2 = w,
             .src_y2 = 8,
             .right = i16(X() + 224 + w),
             .bottom = i16(Y() + y + 41)});
        if (const Firm* f = u ? u->get_firm() : nullptr) put(207, y + 41, cuisine_flag(*f));
    }
    // The selection is a rank and has to be turned into a staff record through the ranking.
    // Achievements are shown only for a chef who has a unit.
    const i32 staff = selected_star_chef ? pop_rank.chef_entry(selected_star_chef) : 0;
    if (!staff || !pop_rank.chef_unit(staff)) return;
    const i32 t = right_scroll.value;
    const i32 k = achievement_count(staff);
    for (i32 j = 1; j <= k; ++j) {
        // The place in the box, 0 to 2. draw_star_chef_text computes the same value, which keeps
        // each text beside its picture.
        const i32 r = j - 1 - t;
        const char* a = pop_rank.chef_recipe(staff, j);
        if (r < 0 || r > 2 || !a) continue;
        put(341, 109 + kChefPitch * r, "preview");
        // Drawn at the same corner as the preview and after it, so the icon lies on top.
        if (const char* icon = prize_icon(a)) put(341, 109 + kChefPitch * r, icon);
        line(341, 184 + kChefPitch * r, 589);
    }
}

void ReportList::draw_star_chef_text() {
    text(font_verdana_12_bold, 72, 74, t_basic_report_22(), kBlack);
    Font2D& bold = font_verdana_10_bold;
    text(bold, 414, 86, t_new2_report_2(), kWhite);
    for (i32 i = 1; i <= star_chef_row_count; ++i) {
        const Button2D& b = star_chef_rows[i - 1].button;
        if (!b.enabled) continue;
        // The y is read back from the button that draw_star_chef_rows moved, which keeps the text
        // on its row without repeating the scroll arithmetic.
        const i32 y = b.draw_rect[1] - Y();
        const i32 staff = pop_rank.chef_entry(i);
        const UnitChef* u = ranked_chef(staff);
        const StaffInfo* info = staff_res.get(staff);
        const char* name = u ? u->get_name() : info ? info->full_name : "";
        const i32 age = u ? u->get_age(true) : info ? info->age : 0;
        // A pressed row has another face, on which these texts turn black. The rank and the name
        // are black in either state.
        const u32 c = b.down ? kBlack : kWhite;
        centred(bold, 152, y + 10, 175, y + 22, misc.format_number(i, 1), kBlack);
        centred(bold, 185, y + 10, 305, y + 22, name ? name : "", kBlack);
        text(bold, 154, y + 30, t_basic_report_24(), c);
        text(bold, 154, y + 62, t_basic_report_26(), c);
        text(bold, 184, y + 62, misc.format_number(age, 1), c);
        // The workplace label and the restaurant's name need a unit; a chef known only from the
        // staff record ends here.
        if (!u) continue;
        text(bold, 154, y + 46, t_basic_report_176(), c);
        if (const Firm* f = u->get_firm()) text(bold, 231, y + 46, f->get_name(), c, 301);
    }
    const i32 staff = selected_star_chef ? pop_rank.chef_entry(selected_star_chef) : 0;
    if (!staff || !pop_rank.chef_unit(staff)) {
        // Without a selected chef who has a unit there is nothing to scroll on the right.
        right_scroll.set_max(0);
        return;
    }
    const i32 k = achievement_count(staff);
    // The right bar's bound depends on the selection, so it is set on each text pass and not in
    // the build step. Six achievements give 4, up to three give 0.
    right_scroll.set_max(k >= 4 ? k - 2 : 0);
    const i32 t = right_scroll.value;
    for (i32 j = 1; j <= k; ++j) {
        const i32 r = j - 1 - t;
        const char* a = pop_rank.chef_recipe(staff, j);
        if (r < 0 || r > 2 || !a) continue;
        font_verdana_10.put_paragraph(X() + 414, Y() + 114 + kChefPitch * r, X() + 584, Y() + 172 + kChefPitch * r, a,
                                      kBlack, {.modes = kTint});
    }
}

void ReportList::draw_popular_food_rows() {
    left_scroll.disp(1);
    right_scroll.disp(1);
    canvas.put_box(i16(X() + 336), i16(Y() + 104), i16(X() + 592), i16(Y() + 368), "achieve", pictures, kWhite, {},
                   0.0f);
    put(80, 104, "fdLstHe");
    const i32 s = left_scroll.value;
    for (i32 i = 1; i <= popular_food_row_count; ++i) {
        Button2D& b = popular_food_rows[i - 1].button;
        // With the bar at 0, row 1 stands at 120 and row 15 at 344. The next would be at 360, past
        // the limit of 359 tested below.
        const i32 y = 120 + kRow * (i - 1 - s);
        b.move(i16(X() + 80), i16(Y() + y), -1, -1, 0);
        b.enabled = u8(y >= 120 && y <= 359);
        if (b.enabled) b.disp(1);
    }
    // The selected rank is turned into a ranking entry, and that entry into the company's recipe.
    const i32 e = selected_popular_food ? pop_rank.recipe_entry(selected_popular_food) : 0;
    const Recipe* r = recipe_array.get(pop_rank.company_recipe(e));
    // The dish's picture and popularity bar are left out unless the recipe exists and has at least
    // a first customer note.
    if (!r || !pop_rank.recipe_item(e, 1)) return;
    put(341, 109, "preview");
    if (const RecipeInfo* info = recipe_res.get_recipe(r->definition)) put(&recipe_preview_res, 345, 120, info->code);
    line(341, 184, 589);
    const i32 p = i8(pop_rank.recipe_value(e));
    // The bar is 111 pixels wide: 40 gives 4440 / 100 = 44. A negative value is clamped to an
    // empty bar.
    const i32 w = std::clamp(111 * p / 100, 0, 111);
    put(414, 158, "popBarBg");
    // The bar sits one pixel inside its background, hence 415 and 159 against 414 and 158.
    put(415, 159, "popBar",
        {.src_x1 = 0, .src_y1 = 0, .src_x2 = w, .src_y2 = 8, .right = i16(X() + 415 + w), .bottom = i16(Y() + 167)});
    // The exact value is shown as help over the bar, unclamped.
    help_system.set_custom_help(X() + 414, Y() + 158, X() + 527, Y() + 168, misc.format_number(p, 3), nullptr);
}

void ReportList::draw_popular_food_text() {
    text(font_verdana_12_bold, 72, 74, t_basic_report_148(), kBlack);
    Font2D& bold = font_verdana_10_bold;
    text(bold, 414, 86, t_basic_report_149(), kWhite);
    centred(bold, 80, 103, 119, 119, t_basic_report_150(), kWhite);
    centred(bold, 119, 103, 312, 119, t_basic_report_151(), kWhite);
    for (i32 i = 1; i <= popular_food_row_count; ++i) {
        const Button2D& b = popular_food_rows[i - 1].button;
        if (!b.enabled) continue;
        const i32 y = b.draw_rect[1] - Y();
        const u32 c = b.down ? kBlack : kWhite;
        centred(font_verdana_10, 80, y, 119, y + 16, misc.format_number(i, 1), c);
        const Recipe* r = recipe_array.get(pop_rank.company_recipe(pop_rank.recipe_entry(i)));
        if (!r) continue;
        if (std::strlen(r->name) > size_t(kRecipeNameShown)) {
            // Room for the 50 characters kept, three dots and the closing zero: 54 in all.
            char cut[kRecipeNameShown + 4];
            std::snprintf(cut, sizeof cut, "%.*s...", kRecipeNameShown, r->name);
            text(font_verdana_10, 124, y + 2, cut, c, 309);
            // Only a shortened name gets this help, which shows it in full.
            help_system.set_custom_help(X() + 119, Y() + y, X() + 222, Y() + y + 16, t_help_chefin_3(), r->name);
        } else {
            text(font_verdana_10, 124, y + 2, r->name, c, 309);
        }
    }
    // The bar's bound is reset on both early exits, so the range of a dish chosen before does not
    // stay behind.
    if (!selected_popular_food) {
        right_scroll.set_max(0);
        return;
    }
    text(bold, 414, 142, t_basic_report_152(), kBlack);
    const i32 e = pop_rank.recipe_entry(selected_popular_food);
    const Recipe* r = recipe_array.get(pop_rank.company_recipe(e));
    if (!r) {
        right_scroll.set_max(0);
        return;
    }
    const i32 k = r->note_count;
    // Four notes fit, 40 pixels apart from y 202. Seven notes give a bound of 4, up to four give
    // 0.
    right_scroll.set_max(k >= 5 ? k - 3 : 0);
    const i32 t = right_scroll.value;
    for (i32 j = 1; j <= k; ++j) {
        const i32 row = j - 1 - t;
        const char* note = pop_rank.recipe_item(e, j);
        // A note without text is skipped but keeps its place, so a gap remains there.
        if (row < 0 || row > 3 || !note) continue;
        font_verdana_10.put_paragraph(X() + 356, Y() + 202 + 40 * row, X() + 566, Y() + 227 + 40 * row, note, kBlack,
                                      {.modes = kTint});
    }
}

// ---- performer groups and furniture suppliers -----------------------------------------------------------

namespace {

i16 performer_group_id(const Group* company, i32 i) {
    // Positions are 1-based; without a company or outside the array the answer is 0.
    if (!company || i < 1 || i > company->perform_group_types.count) return 0;
    return *static_cast<const i16*>(company->perform_group_types.get(i));
}

// Whether a restaurant of the company has hired the group.
bool company_hired(const Group* company, i32 group) {
    // Walks the company's restaurants and the groups each one has hired, and stops at the first
    // match. A firm id that finds no firm is passed over by the inner loop's condition.
    for (i32 i = 1; company && i <= company->firm_count(); ++i) {
        const Firm* f = occupier_array.get_firm(company->get_firm_id(i));
        for (i32 k = 1; f && k <= f->perform_groups.count; ++k) {
            const PerformGroup* g = f->get_perform_group(k);
            if (g && g->group_type == group) return true;
        }
    }
    return false;
}

}  // namespace

void ReportList::build_performer_list() {
    // Clearing the group empties the strip on the page, since draw_strip_rows draws entries only
    // for a selected group.
    strip_group = 0;
    performer_strip_first = 0;
    free_list_rows(performer_rows, performer_row_count);
    const i32 n = company ? company->perform_group_types.count : 0;
    i16 made = 0;
    // First pass: counts the ids that have a record, adding 1 for each. The array is made to this
    // size, so the filling pass below must skip by the same test or it would write past the end.
    for (i32 i = 1; i <= n; ++i) made += perform_group_res.get_group(performer_group_id(company, i)) != nullptr;
    performer_rows = make_rows(made, kPerformerRows);
    // The count restarts as the fill index and ends equal to `made`.
    performer_row_count = 0;
    for (i32 i = 1; i <= n; ++i) {
        const i16 id = performer_group_id(company, i);
        if (!perform_group_res.get_group(id)) continue;
        performer_rows[performer_row_count++].id = id;
    }
    // Eight rows fit. Ten groups give an upper bound of 3, seven or fewer give 0.
    performer_scroll.set_range(0, made >= 8 ? made - 7 : 0, 0);
}

void ReportList::build_furniture_supplier_list() {
    strip_supplier = 0;
    supplier_strip_first = 0;
    free_list_rows(furniture_supplier_rows, furniture_supplier_row_count);
    const i32 n = company ? company->furni_suppliers.count : 0;
    i16 made = 0;
    // Counts and fills in two passes like build_performer_list, and the same rule holds: both must
    // use the same test.
    for (i32 i = 1; i <= n; ++i) made += furni_supplier_res.get_supplier(company->get_furni_supplier_id(i)) != nullptr;
    furniture_supplier_rows = make_rows(made, kSupplierRows);
    furniture_supplier_row_count = 0;
    for (i32 i = 1; i <= n; ++i) {
        const i16 id = company->get_furni_supplier_id(i);
        if (!furni_supplier_res.get_supplier(id)) continue;
        furniture_supplier_rows[furniture_supplier_row_count++].id = id;
    }
    furniture_supplier_scroll.set_range(0, made >= 8 ? made - 7 : 0, 0);
}

void ReportList::fill_performer_strip(i16 group) {
    strip_group = group;
    performer_strip_first = 0;
    // The old strip is freed with the count it was made with, so the count may be zeroed only
    // afterwards.
    mem_delete_array(performer_strip, performer_strip_count);
    performer_strip_count = 0;
    // Group 0 just empties the strip.
    if (group == 0) return;
    const i32 total = furni_res.count_of_kind(kPerformerKind);
    // Points at the first element of the company's supplier ids, which are read as a plain run of
    // `supplier_count` values.
    const i16* suppliers = company ? static_cast<const i16*>(company->furni_suppliers.get(1)) : nullptr;
    const i32 supplier_count = company ? company->furni_suppliers.count : 0;
    // An entry qualifies if it belongs to the performers' kind, is offered to these suppliers and
    // goes with the group. Both loops use this one test, so the array size and the number of
    // entries written agree.
    auto suits = [&](i32 e) {
        return furni_res.matches_kind(kPerformerKind, e) &&
               furni_res.is_offered_to(kPerformerKind, e, suppliers, supplier_count, true) &&
               FurniRes::matches_perform_group(e, group);
    };
    i32 n = 0;
    for (i32 e = total; e >= 1; --e) n += suits(e);
    if (n == 0) return;
    performer_strip = mem_new_array<i16>(n);
    // Runs downwards, so the entries last in the catalogue come first in the strip.
    for (i32 e = total; e >= 1; --e)
        if (suits(e)) performer_strip[performer_strip_count++] = i16(e);
    // The first entry shown is 1-based and stays 0 for an empty strip, which is how the draw
    // method tells the two apart.
    performer_strip_first = 1;
}

void ReportList::select_furniture_supplier(i16 supplier) {
    // Nothing is copied here: the strip of a furniture supplier is read from its offers when
    // drawn, unlike the performers' strip, which is an owned array.
    strip_supplier = supplier;
    supplier_strip_first = 0;
    const FurniSupplier* s = furni_supplier_res.get_supplier(supplier);
    if (s && s->offers.count > 0) supplier_strip_first = 1;
}

i32 ReportList::strip_entry_count(i16 list) const {
    // Any list other than PERFORMERS is answered for the selected furniture supplier, with 0 when
    // none is selected.
    if (list == PERFORMERS) return performer_strip_count;
    const FurniSupplier* s = strip_supplier ? furni_supplier_res.get_supplier(strip_supplier) : nullptr;
    return s ? s->offers.count : 0;
}

void ReportList::strip_step(i16 list, bool forward) {
    i16& first = list == PERFORMERS ? performer_strip_first : supplier_strip_first;
    if (forward) {
        // Moves by whole pages of six and only if the next page has an entry. With 14 entries the
        // first goes 1, 7, 13 and stays, as 19 is past the end.
        if (first + kStripEntriesShown <= strip_entry_count(list)) first = i16(first + kStripEntriesShown);
    } else if (first > kStripEntriesShown) {
        first = i16(first - kStripEntriesShown);
    }
}

bool ReportList::detect_strip_list(i16 list) {
    if (current_list != list) return false;
    const bool performers = list == PERFORMERS;
    // The scroll bar is asked before the rows, and a press it takes reaches neither the rows nor
    // the arrows.
    if ((performers ? performer_scroll : furniture_supplier_scroll).detect()) return true;
    ListRow* rows = performers ? performer_rows : furniture_supplier_rows;
    const i16 count = performers ? performer_row_count : furniture_supplier_row_count;
    for (i32 i = count - 1; i >= 0; --i) {
        Button2D& b = rows[i].button;
        if (!b.enabled || !panel_clicked(b, {.keep_down = 1})) continue;
        // As in the ranked lists, the others are released first so that one row stays down. The
        // choice then refills the strip from its first page.
        for (i32 k = 0; k < count; ++k) rows[k].button.down = 0;
        b.down = 1;
        if (performers)
            fill_performer_strip(rows[i].id);
        else
            select_furniture_supplier(rows[i].id);
        return true;
    }
    if (panel_clicked(strip_arrows[STRIP_LEFT])) {
        strip_step(list, false);
        return true;
    }
    if (panel_clicked(strip_arrows[STRIP_RIGHT])) {
        strip_step(list, true);
        return true;
    }
    return false;
}

void ReportList::draw_strip_rows(i16 list) {
    const bool performers = list == PERFORMERS;
    put(80, 112, "supHead");
    if (performers) {
        help(90, 112, 200, 127, "RpPgPt");
        help(216, 112, 336, 127, "RpPgPn");
        help(352, 112, 423, 127, "RpPgHr");
        help(439, 112, 494, 127, "RpPgQt");
        help(510, 112, 584, 127, "RpPgAv");
    } else {
        help(90, 112, 286, 127, "RpFsDr");
        help(302, 112, 576, 127, "RpFsFt");
    }
    VSlider2D& bar = performers ? performer_scroll : furniture_supplier_scroll;
    ListRow* rows = performers ? performer_rows : furniture_supplier_rows;
    const i16 count = performers ? performer_row_count : furniture_supplier_row_count;
    const i32 s = bar.value;
    for (i32 i = count; i >= 1; --i) {
        Button2D& b = rows[i - 1].button;
        // Eight places are visible: with the bar at 2, rows 3 to 10. The text and input methods
        // rely on this flag, so it is set for hidden rows too, although only visible ones are
        // moved.
        b.enabled = u8(i - s >= 1 && i - s <= kStripRowsShown);
        if (!b.enabled) continue;
        // i - s runs from 1 to 8, which puts the rows at 128 to 240, just below the heading at
        // 112.
        b.move(i16(X() + 80), i16(Y() + 112 + kRow * (i - s)), -1, -1, 0);
        b.disp(1);
    }
    bar.disp(1);
    canvas.put_box(i16(X() + 98), i16(Y() + 272), i16(X() + 573), i16(Y() + 367), "disp_bg", pictures, kWhite, {},
                   0.0f);
    const i16 selected = performers ? strip_group : strip_supplier;
    const i16 first = performers ? performer_strip_first : supplier_strip_first;
    const FurniSupplier* supplier = performers ? nullptr : furni_supplier_res.get_supplier(strip_supplier);
    if (selected && first) {
        const i32 total = strip_entry_count(list);
        // Shows at most six entries from `first` and fewer on the last page.
        for (i32 e = first; e < first + kStripEntriesShown && e <= total; ++e) {
            const i32 x = 118 + kStripPitch * (e - first), y = 292;
            put(x, y, "sdisp_bg");
            const char* code = nullptr;
            const char* name = nullptr;
            if (performers) {
                // `e` is 1-based like `first`, while the strip array starts at 0. The array holds
                // entries of the performers' kind alone, so the kind is fixed here; a supplier's
                // offer carries its own.
                furni_res.get_entry_texts(kPerformerKind, performer_strip[e - 1], &code, &name);
            } else if (const FurniOffer* o = supplier ? supplier->get_offer(e) : nullptr) {
                furni_res.get_entry_texts(o->kind, o->entry, &code, &name);
            }
            // The name is set as help only over a picture that was really drawn; otherwise just
            // the empty frame stays.
            if (code && put_strip_picture(x, y, code))
                help_system.set_custom_help(X() + x, Y() + y, X() + x + kStripPicture, Y() + y + kStripPicture,
                                            name ? name : "", nullptr);
        }
    }
    for (Button2D& b : strip_arrows) b.disp(1);
}

void ReportList::draw_strip_text(i16 list) {
    const bool performers = list == PERFORMERS;
    Font2D& bold = font_verdana_10_bold;
    if (performers) {
        text(font_verdana_12_bold, 72, 74, t_basic_report_180(), kBlack);
        text(bold, 90, 114, t_basic_report_181(), kBlack);
        text(bold, 216, 114, t_basic_report_182(), kBlack);
        text(bold, 352, 114, t_basic_report_183(), kBlack);
        text(bold, 439, 114, t_basic_report_184(), kBlack);
        text(bold, 510, 114, t_basic_report_185(), kBlack);
    } else {
        text(font_verdana_12_bold, 72, 74, t_basic_report_192(), kBlack);
        text(bold, 90, 114, t_basic_report_193(), kBlack);
        text(bold, 302, 114, t_basic_report_195(), kBlack);
    }
    ListRow* rows = performers ? performer_rows : furniture_supplier_rows;
    const i16 count = performers ? performer_row_count : furniture_supplier_row_count;
    for (i32 i = count; i >= 1; --i) {
        const ListRow& row = rows[i - 1];
        // Relies on draw_strip_rows having run: it sets `enabled` and the rectangle from which the
        // row's y is taken.
        if (!row.button.enabled) continue;
        const i32 y = row.button.draw_rect[1] - Y();
        const u32 c = row.button.down ? kBlack : kWhite;
        if (performers) {
            const PerfGroup* g = perform_group_res.get_group(row.id);
            if (!g) continue;
            const PerfGroupType* t = perform_group_res.get_type(g->type);
            text(bold, 90, y + 2, t ? t->name : "", c, 200);
            text(bold, 216, y + 2, g->name, c, 336);
            // The fee loses its fraction and is aligned to the right edge of its column at 423.
            bold.put_text_right(X() + 423, Y() + y + 2, misc.format_number(i32(g->fee), 2), c, 0,
                                c == kBlack ? kTint : DrawModes{}, {});
            draw_quality_stars(435, y, g->rating, 487);
            // The mark goes to groups that none of the company's restaurants has hired.
            if (!company_hired(company, row.id)) put(544, y + 2, "check");
        } else {
            const FurniSupplier* s = furni_supplier_res.get_supplier(row.id);
            if (!s) continue;
            text(bold, 90, y + 2, s->name, c, 286);
            char kinds[401];
            i32 used = 0;
            kinds[0] = 0;
            // Joins the names of the supplier's kinds, last to first, until the buffer's 400
            // characters are used up. The separator depends on text already written, so a kind
            // without a record leaves no stray comma.
            for (i32 k = s->kinds.count; k >= 1 && used < i32(sizeof kinds) - 1; --k) {
                const FurniKindRecord* rec = furni_res.get_type(s->get_kind(k));
                if (!rec) continue;
                const i32 n =
                    std::snprintf(kinds + used, sizeof kinds - size_t(used), "%s%s", used ? ", " : "", rec->name);
                // snprintf returns the length it wanted to write, which can exceed the room left.
                // Capping at 400 keeps the remaining size at 1 or more and ends the loop; a
                // negative result counts as nothing written.
                used = std::min<i32>(used + std::max(n, 0), i32(sizeof kinds) - 1);
            }
            text(bold, 302, y + 2, kinds, c, 576);
        }
    }
}
