// The chef page's status view: the dish the shown chef is cooking, with his
// skill with it as a gauge, the dish's stars and its food rating with him,
// its cooking time as clocks, and below it the restaurant's queue of dish
// orders still waiting for a cook. Drawn from the orders as they stand each
// frame; nothing here allocates.
#include <cstdlib>

#include "engine/app/help_system.h"
#include "engine/app/input_device.h"
#include "engine/base/misc.h"
#include "engine/ui2d/bitmap_set.h"
#include "engine/ui2d/canvas.h"
#include "engine/ui2d/font.h"
#include "game/business/company_recipe.h"
#include "game/business/firm.h"
#include "game/business/food_order.h"
#include "game/cityview/city_view.h"
#include "game/flow/game.h"
#include "game/res/game_play.h"
#include "game/res/recipe_res.h"
#include "game/units/unit_array.h"
#include "game/units/unit_chef.h"
#include "generated/texts/t_chefin.h"
#include "interface/menus/recipe_menu.h"
#include "interface/staff/staff_panel.h"

namespace {

constexpr u32 kWhite = 0xFFFFFFFFu, kBlack = 0xFF000000u;
// Coloured text: the glyphs take the colour given.
constexpr DrawModes kTint = {2, 0, 0};
constexpr i32 kNumberStyle = 1, kPercentStyle = 3;
// Pixel sizes of the gauge and of the star and clock rows. kMostClocks is also the answer of
// clock_count for any time too long to show exactly.
constexpr i32 kGaugeX = 64, kGaugeWidth = 72, kIconStep = 12, kStarPlaces = 5, kMostClocks = 5;
constexpr i32 kQueueTop = 410, kQueueLine = 20;

constexpr const char* kTypeIcons[ChefInfoPanel::kCuisineTypes] = {"bre",   "app",   "soup",  "main", "des",
                                                                  "cHot",  "cIced", "cTea",  "cOth", "cFood",
                                                                  "dCake", "dPast", "dSorb", "dOth", "dBev"};
constexpr const char* kClassIcons[] = {"usa", "french", "italian", "german", "coffee", "dessert"};

void put(i32 x, i32 y, const char* name, BmpRes* set, const ImageOptions& options = {}) {
    canvas.put_bitmap(i16(x), i16(y), name, set, options);
}

// Minutes of cooking a clock stands for, read once from the game-play table.
i32 minutes_per_clock() {
    // A static local, so the table is read and parsed on the first call only. Text that is not a
    // number makes atoi return 0, which clock_count handles without dividing.
    static i32 minutes = std::atoi(game_play_text_or_fatal("RECIPEIN", "NUMMIN"));
    return minutes;
}

// The one test for the queue: its length, its strips and its names all use it, which keeps their
// numbering the same. Drinks and orders past the ordered state are left out.
bool waits_for_a_cook(const FoodOrder* o) { return o && !o->is_beverage_order() && o->state == ORDER_ORDERED; }

// The shown chef's order and its company recipe, or nulls.
struct CurrentDish {
    UnitChef* chef = nullptr;
    const FoodOrder* order = nullptr;
    const Recipe* recipe = nullptr;
    const RecipeInfo* definition = nullptr;
};

// Follows chef, order, company recipe and definition, each step passing null on to the next.
// Looked up anew by each caller, so no pointer is kept between frames.
CurrentDish current_dish(i16 chef_id) {
    CurrentDish d;
    Unit* u = chef_id > 0 ? unit_array.get(chef_id) : nullptr;
    d.chef = u ? u->as_chef() : nullptr;
    d.order = d.chef ? d.chef->get_current_food_order(false) : nullptr;
    d.recipe = d.order && !d.order->is_beverage_order() ? recipe_array.get(d.order->recipe_id) : nullptr;
    d.definition = d.recipe ? recipe_res.get_recipe(d.recipe->definition) : nullptr;
    // Order, recipe and definition are set together or not at all, so callers need to test only
    // d.recipe. The chef is kept, which lets the text pass name a chef who has no dish.
    if (!d.definition) d.order = nullptr, d.recipe = nullptr;
    return d;
}

// Draws whole stars, then at most one half star in the next place: 3.5 gives three full and one
// half. Places past the rating stay blank, and a rating of 5 or more fills all five.
void star_row(i32 y, float stars, BmpRes* set) {
    bool half = false;
    const i32 full = ChefInfoPanel::full_stars(stars, &half);
    for (i32 i = 0; i < kStarPlaces; ++i) {
        if (i < full)
            put(63 + kIconStep * i, y, "star_fu", set);
        else if (i == full && half)
            put(63 + kIconStep * i, y, "star_ha", set);
    }
}

}  // namespace

// Integer division rounds down, so skill 50 gives 36 pixels and skill 1 gives 0. Anything above
// 100 is held at the full 72.
i32 ChefInfoPanel::gauge_width(i32 skill) { return skill < 101 ? kGaugeWidth * skill / 100 : kGaugeWidth; }

// Rounds up to whole clocks: with 10 minutes per clock, 10 minutes give 1, 25 give 3, and anything
// above 40 gives 5. A step below 1 also gives 5, and no time gives none.
i32 ChefInfoPanel::clock_count(i32 minutes, i32 per_clock) {
    if (minutes < 1) return 0;
    if (per_clock < 1) return kMostClocks;
    for (i32 n = 1; n < kMostClocks; ++n)
        if (minutes <= n * per_clock) return n;
    return kMostClocks;
}

i32 ChefInfoPanel::full_stars(float stars, bool* half) {
    const i32 full = i32(stars);
    if (half) *half = stars > float(full);
    return full;
}

i32 ChefInfoPanel::queue_count() const {
    if (!current_firm) return 0;
    i32 n = 0;
    // Orders are numbered from 1, and each true result adds 1 to the sum.
    for (i32 i = 1; i <= current_firm->customer_orders.count; ++i) n += waits_for_a_cook(current_firm->get_order(i));
    return n;
}

void ChefInfoPanel::update_queue_range() {
    if (!current_firm) return;
    const i32 n = queue_count();
    // The limit follows the queue as orders come and go: 8 waiting with 5 visible lines give a
    // maximum of 4, and a queue that fits gives 0.
    queue_slider.set_max(n > queue_rows ? n - queue_rows + 1 : 0);
}

void ChefInfoPanel::disp_status() {
    // The four help areas cover the skill gauge, the two star rows and the clocks, in that order
    // from the top; move them along with the drawing below.
    help_system.set_help(63, 311, 163, 329, "ChStSk");
    help_system.set_help(63, 335, 163, 353, "ChStRr");
    help_system.set_help(63, 359, 163, 377, "ChStOrr");
    help_system.set_help(63, 387, 163, 405, "ChStCt");
    put(63, 311, "stGuaBg", set_panel, {.right = 135, .bottom = 327});
    put(16, list_bottom_y - 23, "queueBot", set_panel);
    // The dish box's texts are black: a pale ground under them, below the
    // pale band of the view's heading.
    put(20, 250, "stDishBg", set_panel, {.right = 163, .bottom = 306});
    const CurrentDish d = current_dish(chef_unit_id);
    if (d.recipe) {
        put(24, 264, "stPreBg", set_panel);
        put(21, 269, d.definition->code, &recipe_preview_res, {.right = 67, .bottom = 301});
        const i32 w = gauge_width(d.chef->get_dish_skill(d.recipe->id, false));
        // A skill too low for a single pixel gives width 0, and then the picture is left out
        // altogether.
        if (w > 0) put(kGaugeX, 312, "stGuage", set_panel, {.right = i16(kGaugeX + w), .bottom = 327});
        star_row(335, d.recipe->get_star_rating(0, false, false, nullptr), set_panel);
        u8 half = 0;
        // This row is the food rating with the shown chef, turned into stars. star_row takes the
        // half star from the fraction of the returned value, not from half.
        star_row(359, Game::rating_to_stars(float(d.recipe->food_rating(d.chef->id, 0, false)), &half), set_panel);
        const i32 clocks = clock_count(d.definition->total_cooking_time(), minutes_per_clock());
        for (i32 i = 0; i < clocks; ++i) put(63 + kIconStep * i, 387, "time", set_panel);
    }
    put(24, 308, "stSkill", set_panel);
    put(24, 332, "stIngred", set_panel);
    put(24, 352, "stRate", set_panel);
    put(24, 378, "stClock", set_panel);
    // The range is brought up to date before the slider is drawn and its value read, so the lines
    // below use a position that belongs to this frame's queue.
    update_queue_range();
    queue_slider.disp(1);
    if (!current_firm) return;
    const i32 s = queue_slider.value;
    for (i32 i = 1, p = 0; i <= current_firm->customer_orders.count; ++i) {
        const FoodOrder* o = current_firm->get_order(i);
        if (!waits_for_a_cook(o)) continue;
        const i32 line = p++ - s;
        if (line < 0 || line >= queue_rows) continue;
        const i32 y = kQueueLine * line;
        // line + s is the order's place in the whole queue, so a strip keeps its shade while the
        // list scrolls.
        put(20, kQueueTop + y, (line + s) % 2 ? "queueLi" : "queueDa", set_panel);
        const Recipe* r = recipe_array.get(o->recipe_id);
        const RecipeInfo* def = r ? recipe_res.get_recipe(r->definition) : nullptr;
        // The strip is already drawn by now, so an order whose recipe cannot be found still takes
        // up its line, only without icons.
        if (!def) continue;
        const i32 type = def->default_cuisine_type();
        if (type >= 1 && type <= kCuisineTypes) put(32, 412 + y, kTypeIcons[type - 1], set_panel);
        const i32 cls = def->first_cuisine_class();
        // The class is checked against the picture table itself, so a class without a picture here
        // gets no icon.
        if (cls >= 1 && cls <= i32(std::size(kClassIcons))) put(19, 408 + y, kClassIcons[cls - 1], set_panel);
    }
}

void ChefInfoPanel::disp_status_texts() {
    font_verdana_10_bold.put_text(24, 238, t_chefin_chefin_58(), kBlack, -1, 0, kTint, {});
    const CurrentDish d = current_dish(chef_unit_id);
    if (d.recipe) {
        const i32 skill = d.chef->get_dish_skill(d.recipe->id, false);
        font_verdana_10_bold.put_text(141, 312, misc.format_number(skill, kPercentStyle), kWhite, -1, 0, {}, {});
        // The ingredient figure is the mean of the definition's base rating and the company
        // recipe's ingredient score with this chef: 60 and 80 show as 70.
        const i32 ingredients =
            misc.round((double(d.definition->base_rating) + double(d.recipe->ingredient_score(d.chef->id))) / 2.0);
        font_verdana_10_bold.put_text(138, 336, misc.format_number(ingredients, kPercentStyle), kWhite, -1, 0, {}, {});
        const i32 rating = d.recipe->food_rating(d.chef->id, 0, false);
        font_verdana_10_bold.put_text(138, 360, misc.format_number(rating, kPercentStyle), kWhite, -1, 0, {}, {});
        font_verdana_10_bold.put_text(24, 252, t_chefin_chefin_19(), kBlack, -1, 0, kTint, {});
        // A company recipe's name already carries its version number when above 1.
        font_verdana_10.put_paragraph(68, 268, 163, 308, d.recipe->name, kBlack, {.modes = kTint});
    } else if (d.chef) {
        font_verdana_10.put_paragraph(24, 252, 163, 308, t_chefin_chefin_20(d.chef->get_name()), kBlack,
                                      {.modes = kTint});
    }
    if (current_firm) {
        const i32 s = queue_slider.value;
        // Must number the waiting orders just as disp_status does, skipping and counting alike, or
        // the names would land on other orders' strips.
        for (i32 i = 1, p = 0; i <= current_firm->customer_orders.count; ++i) {
            const FoodOrder* o = current_firm->get_order(i);
            if (!waits_for_a_cook(o)) continue;
            const i32 line = p++ - s;
            if (line < 0 || line >= queue_rows) continue;
            const Recipe* r = recipe_array.get(o->recipe_id);
            const RecipeInfo* def = r ? recipe_res.get_recipe(r->definition) : nullptr;
            if (def) font_verdana_10.put_text(61, 413 + kQueueLine * line, def->name, kWhite, 147, 0, {}, {});
        }
    }
    font_verdana_10.put_paragraph(24, list_bottom_y - 21, 134, list_bottom_y + 7, t_chefin_chefin_70(), kWhite, {});
    // Shows the whole number of waiting orders, including those scrolled out of view.
    font_verdana12_bold_outline_shadow.put_text_right(
        164, list_bottom_y - 19, misc.format_number(queue_count(), kNumberStyle), kWhite, 0, {}, {});
}

bool ChefInfoPanel::detect_status() {
    if (queue_slider.detect()) return true;
    const CurrentDish d = current_dish(chef_unit_id);
    // The click area lies over the dish's picture and works only while a dish is shown. The id
    // passed on is the company recipe's, not that of its definition.
    if (d.recipe && input_device.single_press_in_area(24, 264, 64, 304, 0)) {
        city_view.close_panels(true, true, false);
        recipe_menu_interface.show_recipe(d.recipe->id);
        return true;
    }
    return false;
}
