// What the recipe panel draws: the body with its labels and buttons, the
// figures of the chosen recipe, the overlay with its status and cuisine
// icons, the drop-down recipe list, the pop-ups, and the turning dish in
// the panel and in the zoom window.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/app/help_system.h"
#include "engine/app/input_device.h"
#include "engine/app/mouse_cursor.h"
#include "engine/app/sys.h"
#include "engine/base/misc.h"
#include "engine/model/actor.h"
#include "engine/model/actor_def.h"
#include "engine/model/model3d.h"
#include "engine/scene/camera_params.h"
#include "engine/scene/material.h"
#include "engine/scene/plane.h"
#include "engine/scene/view.h"
#include "engine/ui2d/bitmap_set.h"
#include "engine/ui2d/canvas.h"
#include "engine/ui2d/font.h"
#include "game/business/company_recipe.h"
#include "game/business/firm.h"
#include "game/business/food_menu.h"
#include "game/cityview/city_view.h"
#include "game/flow/game.h"
#include "game/res/game_play.h"
#include "game/placeview/place_view.h"
#include "game/res/item_res.h"
#include "game/res/recipe_res.h"
#include "generated/texts/t_help2.h"
#include "generated/texts/t_new.h"
#include "generated/texts/t_recipe.h"
#include "interface/menus/recipe_menu.h"
#include "interface/menus/supplier_panel.h"

namespace {

// The panel is painted in numbered passes: pictures go out in pass 1, text in pass 4, and buttons
// and pop-ups get every pass to sort out themselves. Nearly all of it starts from `selected()` and
// its definition, and copes with either being null. The turning dish takes another path:
// `setup_preview_scene` sets the cameras, `show_dish` fills both scenes, `turn_preview` and
// `drag_view` change the cameras, and `disp_preview` and `disp_popup_preview` render them. The
// body's drawing also writes state, since it refreshes button flags and registers the help areas.
constexpr u32 kWhite = 0xFFFFFFFFu, kBlack = 0xFF000000u;
constexpr DrawModes kTint = {2, 0, 0};
constexpr i32 kMoneyStyle = 2, kPercentStyle = 3, kRankStyle = 1;
constexpr i32 kCursorNormal = 1, kCursorTurn = 7;
constexpr i32 kKitchenItemClass = 4;
constexpr float kPi = 3.14159265f;
constexpr float kPreviewPitch = kPi / 4.0f, kPreviewDistance = 21.0f;
// One radian takes 7000 ms, so a full turn lasts about 44 seconds.
constexpr float kTurnMsPerRadian = 7000.0f;
// Dragging 400 pixels turns the view by one radian; a single tick's movement is capped at about
// 170 degrees.
constexpr float kDragScale = 400.0f, kMaxDrag = 2.9670596f;
// The camera can be dragged between 20 and 90 degrees of pitch, so it never goes below the dish or
// over the top.
constexpr float kLowestPitch = 0.34906584f, kHighestPitch = 1.5707964f;
constexpr ColorBGRA kWhiteLight{255, 255, 255, 255}, kNoLight{0, 0, 0, 255};
// Indexed by cuisine class minus one. Callers must check for 1 to 6 first, and a further class
// needs an entry here as well as a wider check in each of them.
constexpr const char* kClassIcons[] = {"american", "french", "italian", "german", "coffee", "dessert"};

// The equipment icons: an item type and the suffix of its pictures.
struct EquipmentIcon {
    i16 type;
    const char* suffix;
};
constexpr EquipmentIcon kEquipment[] = {
    {12, "_coun"}, {14, "_proc"},  {15, "_frid"},   {16, "_gril"},   {17, "_micr"},  {20, "_stov"},
    {143, "_icm"}, {149, "_blen"}, {151, "_cbrew"}, {155, "_tbrew"}, {180, "_whip"},
};

const char* equipment_suffix(i16 type) {
    for (const EquipmentIcon& e : kEquipment)
        if (e.type == type) return e.suffix;
    // A type missing from the table gives an empty suffix, so the picture name built from it is
    // just "ry" or "rn".
    return "";
}

// An edge left at -1 is one the caller does not fix; giving `right` or `bottom` sets where the
// picture ends, as the list's frame and the slider's middle pieces do.
void put(i32 x, i32 y, const char* name, BmpRes* set, i32 right = -1, i32 bottom = -1) {
    ImageOptions o;
    o.right = i16(right);
    o.bottom = i16(bottom);
    canvas.put_bitmap(i16(x), i16(y), name, set, o);
}

void paragraph(Font2D& font, i32 x1, i32 y1, i32 x2, i32 y2, const char* text, u32 colour, i32 alignment = 1) {
    font.put_paragraph(x1, y1, x2, y2, text, colour, {.modes = kTint, .alignment = alignment});
}

Firm* firm_now() { return city_view.current_firm(); }

// Null when there is no current firm, so each caller tests the menu before using it.
FoodMenu* menu_now() {
    Firm* firm = firm_now();
    return firm ? firm->get_food_menu() : nullptr;
}

// The dish's menu status: its rank once served, "not served yet", or "not on the menu".
const char* menu_status(const Recipe& r) {
    const FoodMenu* menu = menu_now();
    // `find_dish` gives a position that is 0 for a dish not on the menu; the "not on the menu"
    // text relies on `get_dish` answering null for it.
    const FoodMenuDish* dish = menu ? menu->get_dish(menu->find_dish(r.id)) : nullptr;
    if (!dish) return t_recipe_recipein_8();
    if (dish->total_served > 0) return misc.format_number(dish->rank, kRankStyle);
    return t_recipe_recipein_9();
}

}  // namespace

bool RecipeMenuInterface::place_view_in_contest() {
    return place_view.get_current_place() && place_view.view_mode == PlaceView::MODE_CONTEST;
}

// Gives the smallest count from 1 to 4 whose clocks cover the total, otherwise 5. With 15 minutes
// per clock, 15 minutes show one clock, 16 show two, 60 show four and 61 show five. A step of zero
// or less would cover nothing, so it falls back to one clock.
i32 RecipeMenuInterface::clock_count(i32 total, i32 per_clock) {
    if (per_clock <= 0) return 1;
    // Below one minute still shows one clock.
    for (i32 n = 1; n <= 4; ++n)
        if (total <= n * per_clock) return n;
    return 5;
}

i32 RecipeMenuInterface::cooking_minutes_per_clock() {
    // Read once per game-play table.
    if (minutes_per_clock < 0 || minutes_generation != game_play_res.generation) {
        GamePlaySection* s = game_play_res.find_section("RECIPEIN");
        GamePlayKey* key = s ? game_play_res.find_key(s, "NUMMIN") : nullptr;
        // A missing section or key is stored as 0, not -1, so the search is not repeated every
        // frame; `clock_count` then shows a single clock. A new table generation makes the value
        // be read again.
        minutes_per_clock = key ? std::atoi(key->value) : 0;
        minutes_generation = game_play_res.generation;
    }
    return minutes_per_clock;
}

// ---- the body ---------------------------------------------------------------------------------------------------

void RecipeMenuInterface::disp(i32 pass) {
    // The textures are tested because the panel can be asked to draw while they are not loaded.
    if (!open_flag || tutorial_blocks() || !texture || !preview_texture) return;
    // The supplier panel stands in for the body while it is shown.
    if (supplier_panel.visible) return;
    if (pass == 1) put(left, top, "panel", pictures);
    for (Button2D* b : {&duplicate_button, &close_button, &to_food_menu_button, &food_menu_button, &recipe_mode_button})
        b->disp(pass);
    const FoodMenu* menu = menu_now();
    // Worked out anew at each draw, so the button follows the menu as soon as its first dish is
    // added or its last one removed.
    food_menu_mode_button.enabled = u8(menu && menu->dish_count() > 0);
    food_menu_mode_button.disp(pass);
    // The confirm button's help says what it does in the mode at hand.
    if (offer_mode) {
        contest_confirm_button.set_help_bitmap("ccOffer");
    } else if (place_view_in_contest()) {
        contest_confirm_button.set_help_bitmap(contest_dish_fixed() ? "ccView" : "ccD");
        contest_previous_button.set_help_bitmap("ccScLeft");
        contest_next_button.set_help_bitmap("ccScRigh");
    } else {
        contest_confirm_button.set_help_bitmap("ccView");
    }
    for (Button2D* b : {&contest_confirm_button, &contest_previous_button, &contest_next_button, &group_left_button,
                        &group_right_button})
        b->disp(pass);
    // Has to run before the arrows and tabs are drawn, since it sets the `visible` and `enabled`
    // flags they are drawn with.
    refresh_buttons();
    previous_button.disp(pass);
    next_button.disp(pass);
    const i32 open_types = RecipeRes::available_cuisine_types();
    for (i32 t = 0; t < open_types; ++t) tabs[t].tab.disp(pass);
    if (pass == 4) disp_fixed_labels();
    const Recipe* r = selected();
    RecipeInfo* def = r ? r->get_definition() : nullptr;
    // With no recipe selected the frame, buttons, tabs and fixed labels are already drawn; only
    // the recipe's own part is left out.
    if (!def) return;
    if (pass == 1) put(left + 39, top + 44, def->code, recipe_pictures);
    if (pass == 4) paragraph(font_verdana_10_bold, left + 104, top + 44, left + 244, top + 84, r->name, kBlack);
    disp_recipe_figures(pass);
    disp_ingredient_rows(pass);
    register_help();
}

void RecipeMenuInterface::refresh_buttons() {
    // With no tab chosen (-1) `entry_count` answers 0, which hides both arrows; with one entry,
    // wrapping would only lead back to the same recipe.
    previous_button.visible = next_button.visible = u8(entry_count(current_tab) >= 2);
    for (CourseTab& t : tabs) t.tab.enabled = u8(t.entries.count >= 1);
}

void RecipeMenuInterface::disp_fixed_labels() {
    struct Label {
        // The table holds the text functions rather than their strings, so it can be a
        // compile-time constant while each text is fetched when drawn. Coordinates count from the
        // panel's corner.
        const char* (*text)();
        i16 x1, y1, x2, y2;
        bool white, centred;
    };
    static constexpr Label kLabels[] = {
        {t_recipe_recipein_22, 10, 5, 70, 17, true, true},
        {t_recipe_recipein_3, 16, 108, 66, 122, false, false},
        {t_recipe_recipein_4, 16, 134, 116, 147, false, false},
        {t_recipe_recipein_20, 152, 108, 247, 121, false, false},
        {t_recipe_recipein_21, 152, 142, 252, 155, false, false},
        {t_recipe_recipein_6, 16, 167, 116, 180, false, false},
        {t_recipe_recipein_7, 8, 353, 108, 366, false, false},
        {t_recipe_recipein_23, 290, 9, 440, 21, true, false},
        {t_recipe_recipein_24, 290, 201, 440, 213, true, false},
        {t_recipe_recipein_25, 448, 16, 511, 28, true, true},
        {t_recipe_recipein_26, 512, 16, 550, 28, true, true},
        {t_recipe_recipein_27, 551, 16, 611, 28, true, true},
    };
    for (const Label& l : kLabels)
        paragraph(font_verdana_10_bold, left + l.x1, top + l.y1, left + l.x2, top + l.y2, l.text(),
                  l.white ? kWhite : kBlack, l.centred ? 2 : 1);
}

void RecipeMenuInterface::disp_recipe_figures(i32 pass) {
    const Recipe* r = selected();
    RecipeInfo* def = r ? r->get_definition() : nullptr;
    if (!def) return;
    const i32 x = left, y = top;
    // The quality shown is the mean of the definition's base rating and the ingredients' score: 40
    // and 60 give 50.
    const i32 q = misc.round((double(def->base_rating) + double(r->ingredient_score(0))) / 2.0);
    const char* quality = misc.format_number(-q, kPercentStyle);
    // The figure is right-aligned at x + 127, so its width is needed to place the stars just left
    // of it, whatever its number of digits.
    const i32 w = font_verdana_10_bold.text_width(quality, -1, 0, 0, 1.0f);
    if (pass == 4) {
        font_verdana12_bold_outline.center_text(x + 16, y + 372, x + 106, y + 388,
                                                misc.format_float(shown_price, kMoneyStyle), kWhite, 0, kTint, {});
        font_verdana10_bold_outline.center_text(x + 67, y + 110, x + 127, y + 122,
                                                misc.format_float(r->ingredient_cost(), kMoneyStyle), kWhite, 0, kTint,
                                                {});
        font_verdana_10_bold.put_text_right(x + 127, y + 147, quality, kBlack, 0, kTint, {});
        font_verdana_10_bold.put_text_right(x + 127, y + 167, menu_status(*r), kBlack, 0, kTint, {});
        return;
    }
    if (pass != 1) return;
    u8 half = 0;
    const float rating = r->get_star_rating(0, false, false, &half);
    const i32 full = std::min(i32(rating), kMaxStars);
    // A half star needs a remainder of at least 0.5, and five full stars leave no room for one.
    const bool has_half = rating - float(i32(rating)) >= 0.5f && full < kMaxStars;
    // Full stars run leftwards from here in steps of 12, and a half star takes the place nearest
    // the figure. With a figure 30 pixels wide and a rating of 3.5, the half star lies at x + 88
    // and the full ones at x + 76, 64 and 52.
    const i32 first = (has_half ? 106 : 110) - w;
    for (i32 k = 0; k < full; ++k) put(x + first - 12 * k, y + 147, "starall", pictures);
    if (has_half) put(x + 118 - w, y + 147, "starhalf", pictures);
    // The kitchen equipment of the cooking steps, right to left, each type once.
    const CookingStep* steps = def->get_cooking_info();
    const bool contest = place_view_in_contest();
    Firm* firm = firm_now();
    for (i32 k = 0; k < RECIPE_STEP_MAX; ++k) {
        const i16 type = steps[k].value;
        if (!steps[k].method || !type) continue;
        bool repeated = false;
        // Only earlier steps that passed the same method test count as repeats, so the first
        // usable step of a type is the one that gets the icon.
        for (i32 j = 0; j < k; ++j) repeated = repeated || (steps[j].method && steps[j].value == type);
        if (repeated) continue;
        // At the contest all equipment counts as present; elsewhere the firm must own at least one
        // item of the type, and without a firm everything shows as absent.
        const bool there = contest || (firm && firm->count_items(kKitchenItemClass, type) > 0);
        char name[16];
        std::snprintf(name, sizeof name, "r%s%s", there ? "y" : "n", equipment_suffix(type));
        // The place follows the step number, not the number of icons drawn, so a skipped step
        // leaves a gap: step 0 lies at x + 238 and step 2 at x + 182 even when step 1 has no icon.
        const i32 sx = x + 238 - 28 * k;
        put(sx, y + 157, name, pictures);
        const ItemType* item_type = item_res.get_type(type);
        const char* type_name = item_type ? item_type->name : "";
        char text[Button2D::kTextLength + 1];
        std::snprintf(text, sizeof text, "%s\n%s", t_help2_recipein_1(type_name), t_help2_recipein_2());
        help_system.set_custom_help(sx, y + 157, sx + 24, y + 181, t_new_recipein_1(type_name), text);
    }
    const i32 clocks = clock_count(def->total_cooking_time(), cooking_minutes_per_clock());
    // The row is flush right and grows leftwards: one clock lies at x + 237, and the fifth at x +
    // 189.
    for (i32 k = 0; k < clocks; ++k) put(x + 249 - 12 * (k + 1), y + 122, "time", pictures);
}

void RecipeMenuInterface::register_help() {
    help_system.set_help(left + 104, top + 44, left + 244, top + 84, "RecipNam");
    // The price and the preview lie wholly under the open list's frame, so their help is held back
    // while it covers them. The name stays visible above the list and keeps its help.
    if (dropdown_open) return;
    help_system.set_help(left + 16, top + 372, left + 106, top + 388, "RECIPRIC");
    help_system.set_help(left + 15, top + 205, left + 265, top + 345, "RecipZoo");
}

// ---- the overlay --------------------------------------------------------------------------------------------

void RecipeMenuInterface::disp_recipe_info(i32 pass) {
    if (!open_flag || tutorial_blocks() || !texture) return;
    const Recipe* r = selected();
    if (pass == 1 && r) {
        const char* exclusive = r->exclusivity_level == 1 ? "exc_res" : r->exclusivity_level == 2 ? "exc_grp" : nullptr;
        if (exclusive) {
            put(left + 245, top + 205, exclusive, pictures);
            help_system.set_help(left + 245, top + 205, left + 265, top + 225, exclusive);
        }
        const FoodMenu* menu = menu_now();
        // There is room for exactly the three icons tested below; a fourth condition needs a
        // larger array. Icons that do not apply leave no gap, as `n` counts only those added.
        const char* icons[3];
        i32 n = 0;
        if (r->get_note(1)) icons[n++] = "icWinCC";
        if (menu && menu->find_dish(r->id)) icons[n++] = "icInMenu";
        if (!r->seen) icons[n++] = "icNew";
        for (i32 k = 0; k < n; ++k) {
            const i32 ix = left + 10 + 25 * k;
            put(ix, top + 202, icons[k], pictures);
            help_system.set_help(ix + 4, top + 205, ix + 20, top + 230, icons[k]);
        }
    }
    if (r) disp_cuisine_icons(pass, left + 265, top + 345);
    // The list takes the whole overlay: while it is open neither the supplier panel nor any pop-up
    // is drawn.
    if (dropdown_open) {
        disp_dropdown(pass);
        return;
    }
    if (supplier_panel.visible) {
        // The qualified call runs the base frame's drawing directly, whatever the supplier panel's
        // own class defines under that name.
        Frame2D::disp(&supplier_panel, pass);
        return;
    }
    question_window.disp(u8(pass));
    zoom_window.disp(u8(pass));
    if (zoom_window.is_shown() && r) {
        // The icons hang from this corner, and the name's paragraph ends 25 pixels left of it to
        // keep clear of the first icon.
        const i32 ax = zoom_window.right - 25, ay = zoom_window.top + 284;
        disp_cuisine_icons(pass, ax, ay);
        if (pass == 4)
            font_verdana_12.center_paragraph(zoom_window.left + 15, zoom_window.top + 250, ax - 24 - 1,
                                             zoom_window.top + 290, r->name, kBlack, {.modes = kTint});
    }
    message_window.disp(u8(pass));
}

// `ax`, `ay` is the bottom right corner of the icon group. Icons are 12 pixels apart going left,
// every second one 5 pixels higher, so with `ax` at 265 three of them start at 241, 229 and 217.
void RecipeMenuInterface::disp_cuisine_icons(i32 pass, i32 ax, i32 ay) {
    const Recipe* r = selected();
    const RecipeInfo* def = r ? r->get_definition() : nullptr;
    if (!def || pass != 1) return;
    i32 x = ax - 24, y = ay - 24, shown = 0;
    char names[Button2D::kTextLength + 1] = "";
    // Runs from the last class to the first because the icons are laid from right to left; the
    // first class thus ends up leftmost. Class positions count from 1.
    for (i32 i = def->class_count; i >= 1; --i) {
        const i16 c = def->get_cuisine_class(i);
        if (c < 1 || c > 6 || !RecipeRes::is_cuisine_class_available(c)) continue;
        put(x, y, kClassIcons[c - 1], pictures);
        ++shown;
        x -= 12;
        y = y == ay - 24 ? ay - 29 : ay - 24;
    }
    for (i32 i = 1; i <= def->class_count; ++i) {
        const i16 c = def->get_cuisine_class(i);
        const CuisineClass* cls = recipe_res.get_cuisine_class(c);
        if (!cls || !RecipeRes::is_cuisine_class_available(c)) continue;
        // `strncat` takes the room left without the terminator, hence the extra -1; names that do
        // not fit are cut off.
        if (names[0]) std::strncat(names, ", ", sizeof names - std::strlen(names) - 1);
        std::strncat(names, cls->name, sizeof names - std::strlen(names) - 1);
    }
    if (shown)
        help_system.set_custom_help(x + 12, shown == 1 ? ay - 24 : ay - 29, ax, ay, t_recipe_recipein_17(), names);
}

// ---- the drop-down list --------------------------------------------------------------------------------------

void RecipeMenuInterface::disp_dropdown(i32 pass) {
    // The slider's value is the 1-based number of the entry in the top row.
    const i32 x = left, y = top, v = scroll_bar.value;
    if (pass == 1) {
        put(x + 12, y + 80, "dropdtop", pictures);
        put(x + 12, y + 96, "dropd1px", pictures, -1, y + 384);
        put(x + 12, y + 385, "dropdbot", pictures);
        // The stripe depends on row plus scroll position, so each entry keeps its shade while
        // scrolling: odd entries get "dropdbo1". All six rows are painted even when the tab has
        // fewer entries.
        for (i32 k = 1; k <= kDropdownRows; ++k)
            put(x + 16, y + 96 + 48 * (k - 1), (k + v) % 2 == 0 ? "dropdbo1" : "dropdbo2", pictures);
    }
    const i32 count = entry_count(current_tab);
    for (i32 n = v; n <= v + kDropdownRows - 1 && n <= count; ++n) {
        RecipeEntry* e = get_entry(current_tab, n);
        const i32 ey = y + 96 + 48 * (n - v);
        // The entries' buttons have no fixed place; they are moved to their row at each draw, so
        // the third visible one starts at y + 192.
        e->button.move(i16(x + 16), i16(ey), i16(x + 250), i16(ey + 47), 0);
        e->button.disp(pass);
    }
    scroll_bar.disp(pass);
    if (pass == 1)
        help_system.set_help(x + kDropdownLeft, y + kDropdownTop, x + kDropdownRight, y + kDropdownBottom, nullptr);
}

bool RecipeMenuInterface::draw_recipe_entry(Button2D* b, i32 pass) {
    // The callback receives nothing but the button, so it goes through the global panel and finds
    // the entry by its button's address. Only the current tab is searched; a button of another tab
    // draws nothing.
    RecipeMenuInterface& p = recipe_menu_interface;
    const RecipeEntry* e = nullptr;
    for (i32 n = 1; n <= p.entry_count(p.current_tab) && !e; ++n)
        if (&p.get_entry(p.current_tab, n)->button == b) e = p.get_entry(p.current_tab, n);
    const Recipe* r = e ? recipe_array.get(e->recipe) : nullptr;
    const RecipeInfo* def = r ? r->get_definition() : nullptr;
    if (!def) return true;
    const i32 x = b->draw_rect[0], y = b->draw_rect[1];
    if (pass == 1) {
        if (b->down)
            put(x, y, "dropdbod", p.pictures);
        else if (input_device.is_mouse_in_area(x, y, b->draw_rect[2], b->draw_rect[3]))
            put(x, y, "dropdboh", p.pictures);
        put(x + 4, y + 4, def->code, p.recipe_pictures, x + 52, y + 44);
        u8 half = 0;
        const float rating = r->get_star_rating(0, false, false, &half);
        const i32 full = std::min(i32(rating), kMaxStars);
        for (i32 k = 0; k < full; ++k) put(x + 128 + 9 * k, y + 33, "starall", p.pictures);
        // Any remainder above the full stars draws the half star here, so 3.2 shows three and a
        // half.
        if (full < kMaxStars && rating > float(full)) put(x + 128 + 9 * full, y + 33, "starhalf", p.pictures);
        i32 icons = 0;
        for (i32 i = 1; i <= def->class_count && icons < 3; ++i) {
            const i16 c = def->get_cuisine_class(i);
            if (c < 1 || c > 6 || !RecipeRes::is_cuisine_class_available(c)) continue;
            // `icons` advances only for a class that is drawn, so unavailable ones leave no gap;
            // at most three fit the row.
            put(x + 57 + 20 * icons++, y + 28, kClassIcons[c - 1], p.pictures);
        }
    }
    if (pass == 4) {
        paragraph(font_verdana_10_bold, x + 60, y + 4, x + 228, y + 32, r->name, kBlack);
        font_verdana_10_bold.put_text_right(x + 230, y + 33, menu_status(*r), kBlack, 0, kTint, {});
    }
    return true;
}

bool RecipeMenuInterface::draw_slider(Slider2D* s, i32 pass) {
    if (pass != 1) return true;
    BmpRes* set = recipe_menu_interface.pictures;
    const i32 x1 = s->track[0], y1 = s->track[1], x2 = s->track[2], y2 = s->track[3];
    put(x1, y1, "vback_tp", set, x2, -1);
    put(x1, y1 + 5, "vback_ct", set, x2, y2 - 5);
    put(x1, y2 - 4, "vback_bt", set, x2, -1);
    // Dragging wins over hovering, so the thumb stays pressed when the mouse slips off the track.
    // Hovering anywhere on the track lights the thumb.
    const char* state = s->dragging ? "dn" : input_device.is_mouse_in_area(x1, y1, x2, y2) ? "hl" : "up";
    // Nine characters hold exactly an eight-letter name such as "vb_tp_dn" and its terminator;
    // longer names need a larger buffer.
    char piece[3][9];
    std::snprintf(piece[0], sizeof piece[0], "vb_tp_%s", state);
    std::snprintf(piece[1], sizeof piece[1], "vb_ct_%s", state);
    std::snprintf(piece[2], sizeof piece[2], "vb_bt_%s", state);
    const i32 start = s->thumb_start(), end = s->thumb_end();
    // A thumb from 100 to 140 has its top at 100, a middle from 109 to 133 and its bottom at 133.
    // Up to 17 pixels there is no room for a middle, so the two ends meet at the thumb's centre.
    if (end - start > 17) {
        put(x1 - 1, start, piece[0], set);
        put(x1 - 1, start + 9, piece[1], set, -1, end - 7);
        put(x1 - 1, end - 7, piece[2], set);
    } else {
        // Keeps both ends within the track. The track must be at least 18 pixels high, or the
        // clamp's lower bound would exceed its upper one.
        const i32 m = std::clamp((start + end) / 2, y1 + 9, y2 - 9);
        put(x1 - 1, m - 9, piece[0], set);
        put(x1 - 1, m, piece[2], set);
    }
    return true;
}

// ---- the dish preview -----------------------------------------------------------------------------------------

void RecipeMenuInterface::setup_preview_scene() {
    dish_actor = plate_actor = nullptr;
    for (ModelPreview* v : {&preview, &zoom_preview}) {
        v->reset();
        if (!v->view) continue;
        CameraParams camera;
        camera.init();
        // Only the starting view is set here. `show_dish` later changes nothing but the target, so
        // pitch and heading carry over from one recipe to the next.
        camera.pitch = kPreviewPitch;
        camera.distance = kPreviewDistance;
        v->view->set_camera(&camera);
    }
}

void RecipeMenuInterface::clear_preview_scene() {
    preview.clear();
    zoom_preview.clear();
    dish_actor = plate_actor = nullptr;
}

void RecipeMenuInterface::show_dish() {
    // Clearing comes first, so that every early return below leaves an empty scene and a null
    // `dish_actor` instead of the previous dish.
    clear_preview_scene();
    const Recipe* r = selected();
    RecipeInfo* def = r ? r->get_definition() : nullptr;
    // A missing model leaves the preview empty.
    ActorDef* dish = def && def->has_model(0) ? def->get_model(0) : nullptr;
    if (!dish || !dish->model) return;
    ActorDef* plate = def->on_plate ? item_res.food_plate_model() : nullptr;
    for (ModelPreview* v : {&preview, &zoom_preview}) {
        Actor* a = v->add_model(dish, 0.0f, 0.0f, 0.0f);
        if (a && a->mesh)
            for (i32 m = 0; m < a->mesh->material_count; ++m) {
                // Full white ambient light and no highlights show the dish evenly lit from
                // whatever side it is turned to.
                a->mesh->materials[m].set_ambient(kWhiteLight);
                a->mesh->materials[m].set_specular(kNoLight, 0.0f);
            }
        // Each scene has its own actors, but only the small preview's are remembered; `dish_shown`
        // and `turn_preview` go by this pointer.
        if (v == &preview) dish_actor = a;
        if (plate) {
            Actor* p = v->add_model(plate, 0.0f, 0.0f, 0.0f);
            if (v == &preview) plate_actor = p;
        }
        if (!v->view) continue;
        CameraParams camera;
        v->view->get_camera(&camera);
        // Aims at the model's middle height, so tall and flat dishes both turn about the centre of
        // the picture.
        camera.target = D3DVECTOR{0.0f, 0.0f, dish->model->center.z};
        v->view->set_camera(&camera);
    }
}

void RecipeMenuInterface::turn_preview(u32 elapsed_ms) {
    if (!dish_actor) return;
    for (ModelPreview* v : {&preview, &zoom_preview}) {
        // The zoom view turns only while its window is shown, so its heading can differ from the
        // small preview's.
        if (!v->view || (v == &zoom_preview && !zoom_window.is_shown())) continue;
        CameraParams camera;
        v->view->get_camera(&camera);
        // The angle is wrapped into -pi to pi afterwards, which keeps it from growing, and losing
        // float precision, while the panel stays open.
        camera.heading += float(elapsed_ms) / kTurnMsPerRadian;
        while (camera.heading > kPi) camera.heading -= 2.0f * kPi;
        while (camera.heading < -kPi) camera.heading += 2.0f * kPi;
        v->view->set_camera(&camera);
    }
}

bool RecipeMenuInterface::drag_view(ModelPreview& v, i32 sign) {
    // The cursor's movement since the previous tick.
    const i32 x = input_device.x, y = input_device.y;
    // The button must be held with the mouse inside the view on this very tick; leaving the
    // rectangle stops the drag.
    if (!v.view || !input_device.left_held || x < v.x1 || x > v.x2 || y < v.y1 || y > v.y2) return false;
    const float dx = std::clamp(float(input_device.dx) / kDragScale, -kMaxDrag, kMaxDrag);
    const float dy = std::clamp(float(input_device.dy) / kDragScale, -kMaxDrag, kMaxDrag);
    CameraParams camera;
    v.view->get_camera(&camera);
    camera.heading += float(sign) * dx;
    camera.pitch = std::clamp(camera.pitch + dy, kLowestPitch, kHighestPitch);
    v.view->set_camera(&camera);
    // Counts as used input even when the mouse has not moved, so a held button over the view does
    // not reach other controls.
    return true;
}

bool RecipeMenuInterface::handle_preview_input(bool used, i32 sign) {
    const bool over = input_device.is_mouse_in_area(left + 15, top + 205, left + 265, top + 345) != 0;
    const bool turnable = dish_shown() && !dropdown_open && over;
    // Set on every call, even when the input is already used, so the turning cursor goes away once
    // the mouse leaves the dish or the list opens.
    mouse_cursor.set_shape(turnable ? kCursorTurn : kCursorNormal);
    if (!used && turnable && input_device.single_press_in_area(left + 15, top + 205, left + 265, top + 345, 0) &&
        sys.last_tick_time - dropdown_close_time > kZoomAfterDropdownMs) {
        // Clears a pressed state left on the button, so that the window does not open with it
        // down.
        zoom_window.ok_button.down = 0;
        zoom_window.show();
        mouse_cursor.set_shape(kCursorNormal);
        return true;
    }
    // The drag comes first on purpose: with the operands swapped, used input would short-circuit
    // it and the dish could not be turned.
    return drag_view(preview, sign) || used;
}

void RecipeMenuInterface::disp_preview() {
    if (!open_flag || tutorial_blocks() || !texture) return;
    preview.render();
}

void RecipeMenuInterface::disp_popup_preview() {
    // Rendered apart from the small preview, because the zoomed dish has to come after the overlay
    // has drawn the window beneath it.
    if (!open_flag || tutorial_blocks() || !zoom_window.is_shown()) return;
    zoom_preview.render();
}
