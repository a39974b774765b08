// The recipe panel for its other callers: an event script shows a recipe to
// look at, the offer-a-dish panel lets the player pick the company recipe
// it offers, the ingredient-buying panel browses the restaurant's recipes,
// and the contest's cooking stage lists the recipes that meet its round and
// takes the one the player enters. Each hides the editing buttons and gives
// the confirm button its own meaning.
#include "interface/menus/recipe_menu.h"

#include "engine/app/input_device.h"
#include "engine/app/sys.h"
#include "game/business/company_recipe.h"
#include "game/cityview/city_view.h"
#include "game/business/firm.h"
#include "game/contest/contest_def.h"
#include "game/contest/cook_contest.h"
#include "game/interior/place.h"
#include "game/placeview/place_view.h"
#include "game/res/ingredient_array.h"
#include "game/res/recipe_res.h"
#include "interface/contest/cook_cont_cs_panel.h"
#include "interface/menus/supplier_panel.h"
#include "interface/panel_layout.h"

namespace {

bool left_double_click() { return input_device.press_count(0) == 2; }

// Gives null both when no place is on view and when the place has no contest, so callers need only
// one test.
CookContest* place_contest() {
    Place* place = place_view.get_current_place();
    return place ? place->contest : nullptr;
}

}  // namespace

// Cooking and judging are the two phases that open_for_contest() also treats as fixed. The answer
// is false while the player is still choosing, and wherever the place view is not in a contest.
bool RecipeMenuInterface::contest_dish_fixed() {
    const CookContest* contest = place_view_in_contest() ? place_contest() : nullptr;
    return contest && (contest->phase == CookContest::PHASE_COOKING || contest->phase == CookContest::PHASE_JUDGING);
}

// The stock list counts from 1 and holds inventory ids, not entries, so each id is looked up and
// one that finds nothing is skipped. The loop condition tests the list itself, so an offer without
// one reserves nothing.
bool RecipeMenuInterface::offer_reserves(i16 ingredient) const {
    const DynArray* stock = offer_link.stock_entries;
    for (i32 n = 1; stock && n <= stock->count; ++n) {
        const InventoryEntry* e = inventory_array.get(*static_cast<const i16*>(stock->get(n)));
        if (e && e->kind == InventoryEntry::KIND_INGREDIENT && e->second_id == ingredient) return true;
    }
    return false;
}

// ---- opening --------------------------------------------------------------------------------------------------

void RecipeMenuInterface::enter_special_mode(u8 RecipeMenuInterface::*mode) {
    // All three flags are cleared before the one passed in is set, so switching straight from one
    // mode to another cannot leave two set.
    view_only_mode = offer_mode = browse_mode = 0;
    this->*mode = 1;
    for (Button2D* b : {&duplicate_button, &to_food_menu_button, &food_menu_button, &recipe_mode_button,
                        &food_menu_mode_button, &contest_previous_button, &contest_next_button})
        b->visible = 0;
    contest_confirm_button.visible = 1;
}

// Cuisine types count from 1 and tabs from 0, so type 3 enables tabs[2]. An unknown recipe gives
// type 0, which matches no tab and leaves them all disabled, as does a matching tab without
// entries. The entry counts are read here, so the lists must be filled first.
void RecipeMenuInterface::enable_only_tab_of(i16 recipe) {
    const RecipeInfo* def = recipe_res.get_recipe(recipe);
    const i32 type = def ? def->cuisine_type_for_firm(city_view.current_firm()) : 0;
    for (i32 t = 0; t < kCuisineTypes; ++t) tabs[t].tab.enabled = u8(t == type - 1 && entry_count(t) > 0);
}

void RecipeMenuInterface::open_view_only(i16 recipe) {
    enter_special_mode(&RecipeMenuInterface::view_only_mode);
    contest_confirm_button.set_help_bitmap("ccView");
    reset_state();
    Filter f;
    f.recipe = recipe;
    open_with_filter(f);
    enable_only_tab_of(recipe);
    open_flag = 1;
}

void RecipeMenuInterface::open_for_offer(i16 recipe, const OfferLink& link) {
    enter_special_mode(&RecipeMenuInterface::offer_mode);
    // offer_reserves() looks up the stock through this link, so it is stored before the panel
    // opens.
    offer_link = link;
    reset_state();
    Filter f;
    f.recipe = recipe;
    open_with_filter(f);
    enable_only_tab_of(recipe);
    open_flag = 1;
}

// No filter is set and no tab is singled out, unlike the two modes above, because the player is
// free to look through the whole list.
void RecipeMenuInterface::open_for_browsing() {
    enter_special_mode(&RecipeMenuInterface::browse_mode);
    reset_state();
    open();
    open_flag = 1;
}

// The contest has no mode flag of its own: the other three are cleared and the contest's phase
// decides what is listed and which buttons show. It can be called again when the phase changes,
// since it rebuilds the lists each time.
void RecipeMenuInterface::open_for_contest(CookContest& contest) {
    const bool choosing = contest.phase == CookContest::PHASE_CHOOSING;
    const bool fixed = contest.phase == CookContest::PHASE_COOKING || contest.phase == CookContest::PHASE_JUDGING;
    const ContestDef* def = contest.get_definition();
    const ContestRound* round = def ? def->get_round(contest.round) : nullptr;
    // The id is looked up rather than compared with zero, so a choice whose recipe no longer
    // exists counts as no choice.
    const bool chosen = recipe_array.get(contest.chosen_recipe) != nullptr;
    // Without a round to meet, or later without a dish, there is nothing to list.
    if ((choosing && !round) || (fixed && !chosen) || (!choosing && !fixed)) {
        // A phase other than choosing, cooking or judging also ends here, which takes down a list
        // opened in an earlier phase.
        hide();
        clear_lists();
        return;
    }
    view_only_mode = offer_mode = browse_mode = 0;
    reset_state();
    Filter f;
    if (choosing) {
        f.cuisine_class = round->cuisine_class;
        f.cuisine_type = round->cuisine_type;
        f.recipe = round->recipe;
        f.min_matches = round->min_ingredients;
        f.ingredient_count = round->ingredient_count;
        f.ingredients = round->ingredients;
    } else {
        // From cooking on, the list is narrowed to the one company recipe already entered, and the
        // round's conditions are not applied again.
        f.company_recipe = contest.chosen_recipe;
    }
    open_with_filter(f);
    // This has to follow the filtering, which fills the lists to select from. Reopening while
    // still choosing thus returns to the earlier pick.
    if (chosen) select_recipe(contest.chosen_recipe);
    for (i32 t = 0; t < kCuisineTypes; ++t) remembered[t] = 0;
    for (Button2D* b :
         {&duplicate_button, &to_food_menu_button, &food_menu_button, &recipe_mode_button, &food_menu_mode_button})
        b->visible = 0;
    // Stepping makes sense only while there are several dishes to choose between.
    contest_previous_button.visible = contest_next_button.visible = u8(choosing);
    contest_confirm_button.visible = 1;
    open_flag = 1;
}

// ---- input ------------------------------------------------------------------------------------------------------

bool RecipeMenuInterface::handle_view_only_input() {
    // While the zoom window is up it takes all input. What it does not use itself goes to turning
    // the preview, and nothing reaches the panel behind.
    if (zoom_window.is_shown()) {
        if (zoom_window.detect() == PopUpWin::NOTHING) drag_view(zoom_preview, 1);
        return true;
    }
    // There is nothing to confirm in this mode, so both buttons simply close the panel.
    if (panel_clicked(contest_confirm_button) || panel_clicked(close_button)) {
        hide();
        clear_lists();
        return true;
    }
    if (handle_preview_input(false)) return true;
    // A double click that hit nothing is still reported as used, while a single press is passed on
    // as unused.
    return left_double_click();
}

bool RecipeMenuInterface::handle_offer_input() {
    // The supplier panel lies over this one, so while it shows it gets the input alone and the
    // main handler is not run.
    if (supplier_panel.visible) {
        Frame2D::detect(&supplier_panel, 0);
        return true;
    }
    return handle_main_input();
}

// The argument tells whether the input was already used. It is handed back unchanged where nothing
// here applies, and it blocks the buttons below when true.
bool RecipeMenuInterface::handle_contest_input(CookContest* contest, bool used) {
    if (!open_flag || !contest) return used;
    if (zoom_window.is_shown()) {
        if (zoom_window.detect() == PopUpWin::NOTHING) drag_view(zoom_preview, 1);
        return true;
    }
    if (question_window.is_shown() || message_window.is_shown()) return used;
    // The press that closes the list is used up, so it cannot also work a button lying under the
    // mouse.
    if (dropdown_open && input_device.press_count(0) && !mouse_on_dropdown_area()) {
        dropdown_open = 0;
        dropdown_close_time = sys.last_tick_time;
        return true;
    }
    // Without a selected recipe none of the buttons below respond, so confirm has a dish to work
    // with.
    if (!selected()) return used;
    if (!used && toggle_dropdown()) return true;
    if (dropdown_open) return handle_dropdown() || used;
    used = handle_preview_input(used);
    const bool choosing = contest->phase == CookContest::PHASE_CHOOSING;
    if (!used && panel_clicked(contest_confirm_button)) {
        // The id is copied first because the lists are cleared before it is used.
        const i16 pick = i16(selected_id);
        hide();
        clear_lists();
        if (choosing) {
            // Another dish wants other ingredients; the same one keeps them.
            if (contest->chosen_recipe != pick) contest->chosen_ingredients.clear(false);
            // Stored only after the comparison above, which needs the old choice.
            contest->chosen_recipe = pick;
            cook_cont_cs_panel.show_dish(pick);
            // The cursor counts from 1, so a pick listed third gives 3, and it stays 0 if the dish
            // is not in that panel's list.
            cook_cont_cs_panel.recipe_cursor = 0;
            for (i32 n = 1; n <= cook_cont_cs_panel.recipe_ids.count; ++n)
                if (cook_cont_cs_panel.recipe_id(n) == pick) cook_cont_cs_panel.recipe_cursor = i16(n);
        }
        // After the choosing phase, confirm only closes the panel and leaves the contest as it
        // was.
        return true;
    }
    if (!used && choosing) {
        if (panel_clicked(contest_previous_button)) {
            contest_step(-1);
            return true;
        }
        if (panel_clicked(contest_next_button)) {
            contest_step(1);
            return true;
        }
    }
    if (!used && !choosing && panel_clicked(close_button)) {
        hide();
        clear_lists();
        return true;
    }
    return used;
}

void RecipeMenuInterface::contest_step(i32 by) {
    const i32 open_types = RecipeRes::available_cuisine_types();
    // An entry index of 0 means nothing is selected, so there is no place to step from.
    if (!entry_index || current_tab < 0 || current_tab >= open_types) return;
    const i32 old_tab = current_tab;
    i32 tab = current_tab, n = entry_index + by;
    // Past either end: the nearest tab with entries that way round, which
    // may be this one again.
    if (n < 1 || n > entry_count(current_tab)) {
        for (i32 k = 1; k <= open_types; ++k) {
            // The second modulo keeps the tab from going negative: with 5 types, stepping back
            // from tab 0 gives (-1 % 5 + 5) % 5 = 4. The last round, k equal to open_types, comes
            // back to the starting tab, so a single filled tab wraps onto itself.
            const i32 t = ((current_tab + by * k) % open_types + open_types) % open_types;
            if (entry_count(t) > 0) {
                tab = t;
                break;
            }
        }
        // Stepping back enters a tab at its last entry and stepping forward at its first, so the
        // dishes run on in one circle.
        n = by < 0 ? entry_count(tab) : 1;
    }
    // The marking loop at the end touches only the new tab, so the old tab's buttons are released
    // here.
    if (tab != old_tab)
        for (i32 k = 1; k <= entry_count(old_tab); ++k) get_entry(old_tab, k)->button.down = 0;
    current_tab = tab;
    for (i32 t = 0; t < kCuisineTypes; ++t) tabs[t].tab.down = u8(t == tab);
    mark_seen();
    entry_index = i16(n);
    selected_id = entry_recipe(n);
    show_selected_recipe();
    scroll_bar.set_range(1, entry_count(tab), n);
    for (i32 k = 1; k <= entry_count(tab); ++k) {
        RecipeEntry* e = get_entry(tab, k);
        e->button.down = u8(e->recipe == selected_id);
        if (e->button.down) scroll_bar.set_value(k);
    }
}
