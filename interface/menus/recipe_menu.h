#pragma once
// The recipe panel: the player's cookbook. The company recipes sorted into
// tabs by cuisine type (five per cuisine group), the chosen one in detail
// with a turning 3D dish, its price, ingredient cost, rating, cooking time,
// kitchen equipment and menu status; its ingredient lines with their
// quality, use and supplier; a copy of the recipe; the dish put on the
// current restaurant's menu or into one of its two sets.
//
// Laid out in screen pixels, 631 x 407 centred on the display. An older kind
// of panel without virtual operations: its callers build the lists with
// `open` (or `open_with_filter`) and then set `open_flag`, or call `show`.
#include "engine/base/dyn_array.h"
#include "engine/base/types.h"
#include "engine/ui2d/button.h"
#include "engine/ui2d/popup_window.h"
#include "engine/ui2d/slider.h"
#include "interface/model_preview.h"

class Actor;
class BmpRes;
class CookContest;
class Firm;
class FoodMenu;
class Recipe;
class TextureBase;
struct IngredientEntry;
struct IngredInfo;

class RecipeMenuInterface {
public:
    static constexpr i32 kWidth = 631, kHeight = 407;
    static constexpr i32 kCuisineTypes = 15, kTypesPerGroup = 5;
    static constexpr i32 kDropdownRows = 6;
    // The open drop-down list's frame, from the panel's corner: a press
    // outside it closes the list.
    static constexpr i32 kDropdownLeft = 12, kDropdownTop = 80, kDropdownRight = 268, kDropdownBottom = 393;
    static constexpr i32 kPopupChars = 200;
    static constexpr u32 kReleaseAfterMs = 9999;
    // A click closing the drop-down list does not open the zoom window.
    static constexpr u32 kZoomAfterDropdownMs = 500;
    static constexpr i32 kMinQuality = 10, kMaxQuality = 60, kQualityStep = 10;
    static constexpr i32 kMaxStars = 5;
    // Sets of the food menu, as `FoodMenu::add_item` numbers them.
    enum Section : u8 { DISH_LIST = 0, SET_1 = 1, SET_2 = 2 };

    // The lists' filter; every zero field filters nothing.
    struct Filter {
        i16 cuisine_class = 0;
        i16 cuisine_type = 0;
        i16 recipe = 0;          // a recipe definition
        i16 company_recipe = 0;  // that company recipe alone
        i16 min_matches = 0;
        i16 ingredient_count = 0;
        const i16* ingredients = nullptr;
    };

    // One entry of a tab: a custom-drawn button standing for a company recipe.
    struct RecipeEntry {
        Button2D button;
        i16 recipe = 0;
    };
    struct CourseTab {
        Button2D tab;
        DynArray entries;  // RecipeEntry*
    };
    // One ingredient line of the selected recipe.
    struct IngredientRow {
        Button2D body, quality_up, quality_down, use, unuse, supplier;
        i32 entry = 0;  // the ingredient entry
    };

    // Where the offer mode hands the picked recipe, and the stock reserved
    // for the dish, whose ingredients keep their quality.
    struct OfferLink {
        i16* offered_recipe = nullptr;
        const DynArray* stock_entries = nullptr;  // i16 InventoryArray ids
    };

    RecipeMenuInterface();
    ~RecipeMenuInterface();
    RecipeMenuInterface(const RecipeMenuInterface&) = delete;
    RecipeMenuInterface& operator=(const RecipeMenuInterface&) = delete;

    void init();
    void deinit();
    // Lists every company recipe of the current restaurant's cuisine class.
    void open();
    void open_with_filter(const Filter& filter);
    // Opening for other panels: the lists of the current restaurant shown,
    // with a menu section when the dish is meant for a set.
    void show(u8 section = DISH_LIST);
    // As `show`, with that company recipe selected when it is listed.
    void show_recipe(i16 company_recipe, u8 section = DISH_LIST);
    void select_recipe(i16 company_recipe);
    // The previous (-1) or next (1) entry of the tab, wrapping at both ends.
    void step_entry(i32 by);
    // The arrows shown for a tab of two entries or more, the tabs with entries enabled.
    void refresh_buttons();
    void hide();
    void clear_lists();
    // The mode buttons: the recipes' list, or the food menu's dishes.
    void switch_list(bool to_recipes);
    void reset_state();
    void process();
    bool handle_input();

    // ---- the other callers' modes ----
    // The company recipes of one recipe definition, only to look at; the
    // confirm button closes the panel.
    void open_view_only(i16 recipe);
    // The company recipes of the customer's favourite definition; the
    // confirm button hands the selected one to the link and closes.
    void open_for_offer(i16 recipe, const OfferLink& link);
    // The restaurant's recipes without suppliers or quality changes; the
    // buying panel that opens it closes it on the confirm button.
    void open_for_browsing();
    // The cooking stage's recipe tab: at the choosing phase the recipes that
    // meet the round's requirement, afterwards the chosen recipe alone.
    void open_for_contest(CookContest& contest);
    bool handle_view_only_input();
    bool handle_offer_input();
    // Run by the cooking stage every frame with whether the input is used;
    // answers whether it is used afterwards.
    bool handle_contest_input(CookContest* contest, bool used);
    // The contest's previous (-1) and next (1): across the tabs with entries.
    void contest_step(i32 by);
    bool special_mode() const { return view_only_mode || offer_mode || browse_mode; }
    // Whether the offer's reserved stock holds the ingredient.
    bool offer_reserves(i16 ingredient) const;
    // The place view's contest at phase 3 or 4: the dish is fixed.
    static bool contest_dish_fixed();

    // Drawing, in the view's order: the body, the preview, the overlay and
    // its pop-ups, the zoom's preview.
    void disp(i32 pass);
    void disp_preview();
    void disp_recipe_info(i32 pass);
    void disp_popup_preview();

    // ---- lists and selection ----
    void build_recipe_lists(const Filter& filter);
    void build_food_menu_lists();
    void set_group(i32 group);
    // The group arrows: the previous (-1) or next (1) open group, wrapping.
    void step_group(i32 by);
    void show_selected_recipe();
    i16 entry_recipe(i32 n) const;
    CourseTab* current_course() {
        return current_tab >= 0 && current_tab < kCuisineTypes ? &tabs[current_tab] : nullptr;
    }
    i32 entry_count(i32 tab) const { return tab >= 0 && tab < kCuisineTypes ? tabs[tab].entries.count : 0; }
    RecipeEntry* get_entry(i32 tab, i32 n) const;
    Recipe* selected() const;
    // The recipe's cuisine type at the current restaurant.
    static i16 cuisine_type_of(const Recipe& recipe);
    static bool tutorial_blocks();
    // The place view's cooking-contest mode: every kitchen item counts as there.
    static bool place_view_in_contest();
    // Whether the panel is open, and whether the mouse lies on the panel, on
    // one of the course tabs the game offers, on the recipe list or its
    // food-menu and mode buttons, or on the contest button.
    bool is_open() const { return open_flag != 0; }
    bool mouse_on_panel() const;
    bool mouse_on_courses() const;
    bool mouse_on_list_or_menu_controls() const;
    bool mouse_on_contest_button() const;
    // Whether the mouse lies on the drop-down list's frame (open or not).
    bool mouse_on_dropdown_area() const;
    // The panel's corner, its drop-down list, its pop-ups (second: the zoom,
    // third: the message), a course tab (0..14) and the controls lessons point at.
    enum class Control : i32 { PREVIOUS, NEXT, FOOD_MENU, DUPLICATE, TO_FOOD_MENU, RECIPE_MODE };
    i16 x() const { return left; }
    i16 y() const { return top; }
    bool list_open() const { return dropdown_open != 0; }
    bool second_popup_shown() const { return zoom_window.is_shown(); }
    const PopUpWin& third_popup() const { return message_window; }
    const Button2D& course_button(i32 k) const { return tabs[k].tab; }
    const Button2D& control(Control c) const {
        switch (c) {
        case Control::PREVIOUS: return previous_button;
        case Control::NEXT: return next_button;
        case Control::FOOD_MENU: return food_menu_button;
        case Control::DUPLICATE: return duplicate_button;
        case Control::TO_FOOD_MENU: return to_food_menu_button;
        default: return recipe_mode_button;
        }
    }

    // ---- figures ----
    // How many clocks the cooking time shows, for a step of `per_clock` minutes.
    static i32 clock_count(i32 total_minutes, i32 per_clock);
    i32 cooking_minutes_per_clock();

    // ---- ingredients and menu actions ----
    void build_ingredient_rows();
    void free_ingredient_rows(DynArray& list);
    bool handle_ingredient_rows();
    bool can_change_quality(i32 entry) const;
    bool ingredient_has_supplier(i32 entry) const;
    // The quality a click `offset` pixels into the quality bar sets.
    static i32 quality_at(i32 offset);
    // The quality arrows (by -1 or 1) and the bar; nothing where it cannot change.
    void step_quality(i32 entry, i32 by);
    void set_quality_from_bar(i32 entry, i32 offset);
    void ingredients_changed();
    void ask_duplicate();
    void duplicate_recipe();
    void add_to_food_menu();
    void go_to_food_menu();
    IngredientRow* row_of(const Button2D* body) const;
    // What an ingredient's supplier button does: the supplier panel on the
    // entry, which then has the panel's input and stands in for its body.
    void open_supplier(i32 entry);
    IngredientRow* get_row(const DynArray& list, i32 n) const;

    // ---- preview ----
    void setup_preview_scene();
    void clear_preview_scene();
    void show_dish();
    bool dish_shown() const { return dish_actor != nullptr; }
    void turn_preview(u32 elapsed_ms);

    i16 left = 0, top = 0, right = 0, bottom = 0;
    Button2D duplicate_button, close_button, to_food_menu_button, food_menu_button, recipe_mode_button,
        food_menu_mode_button, group_left_button, group_right_button, contest_confirm_button, contest_previous_button,
        contest_next_button, previous_button, next_button;
    VSlider2D scroll_bar;
    PopUpWin question_window, zoom_window, message_window;
    BmpRes* pictures = nullptr;
    BmpRes* recipe_pictures = nullptr;
    TextureBase* texture = nullptr;
    TextureBase* preview_texture = nullptr;
    i16 current_group = 0;
    i16 entry_index = 0;
    i32 current_tab = -1;
    i32 selected_id = 0;
    float shown_price = 0.0f;
    u16 remembered[kCuisineTypes] = {};
    u32 hide_time = 0;
    u32 dropdown_close_time = 0;
    u8 open_flag = 0;
    u8 dropdown_open = 0;
    u8 food_menu_mode = 0;
    u8 menu_section = DISH_LIST;
    u8 view_only_mode = 0, offer_mode = 0, browse_mode = 0;
    OfferLink offer_link;
    ModelPreview preview, zoom_preview;
    Actor* dish_actor = nullptr;
    Actor* plate_actor = nullptr;
    CourseTab tabs[kCuisineTypes];
    DynArray essential_rows;  // IngredientRow*
    DynArray optional_rows;   // IngredientRow*
    i32 minutes_per_clock = -1;
    u32 minutes_generation = 0;
    u32 last_process_time = 0;

private:
    void empty_tabs();
    void choose_first_entry(i32 tab);
    void mark_seen();
    void disp_recipe_figures(i32 pass);
    void disp_fixed_labels();
    void disp_ingredient_rows(i32 pass);
    void disp_rows(DynArray& list, i32 first_y, bool optional, i32 pass);
    void disp_cuisine_icons(i32 pass, i32 ax, i32 ay);
    void disp_dropdown(i32 pass);
    void register_help();
    bool handle_dropdown();
    // The preview's cursor, zoom click and drag; `sign` -1 turns the small dish the other way.
    bool handle_preview_input(bool used, i32 sign = 1);
    bool handle_main_input();
    // A click in the name area opens or closes the drop-down list.
    bool toggle_dropdown();
    bool drag_view(ModelPreview& view, i32 sign);
    // The buttons the special modes hide and show; the open flag set.
    void enter_special_mode(u8 RecipeMenuInterface::*mode);
    void enable_only_tab_of(i16 recipe);
    void open_message(const char* text);
    static bool draw_recipe_entry(Button2D* button, i32 pass);
    static bool draw_ingredient_row(Button2D* button, i32 pass);
    static bool draw_slider(Slider2D* slider, i32 pass);
};

extern RecipeMenuInterface recipe_menu_interface;
extern BmpRes recipe_menu_res;
extern BmpRes recipe_preview_res;
extern BmpRes ingredient_preview_res;
