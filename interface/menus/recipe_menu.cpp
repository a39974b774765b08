// The recipe panel's life cycle, its lists by cuisine type, the choice of
// a recipe and the input of one frame.
#include "interface/menus/recipe_menu.h"
#include "interface/menus/supplier_panel.h"

#include <cstring>

#include "engine/app/input_device.h"
#include "engine/app/mouse_cursor.h"
#include "engine/app/sys.h"
#include "engine/base/mem.h"
#include "engine/device/texture_manager.h"
#include "engine/ui2d/font.h"
#include "game/business/company_recipe.h"
#include "game/business/firm.h"
#include "game/business/food_menu.h"
#include "game/cityview/city_view.h"
#include "game/flow/game.h"
#include "game/state/panel_hooks.h"
#include "game/res/recipe_res.h"
#include "generated/texts/t_recipe.h"
#include "interface/lesson_window.h"
#include "interface/panel_layout.h"

namespace {

constexpr i32 kTextureKind = 1;
constexpr i32 kQuestionWidth = 311, kQuestionHeight = 150;
constexpr i32 kZoomWidth = 300, kZoomHeight = 340;
// The growth steps given to the dynamic arrays in the constructor, for a tab's entries and for the
// ingredient lines.
constexpr i32 kEntryGrow = 10, kRowGrow = 30;
constexpr i32 kCursorNormal = 1;
// The dish lesson 6 opens the panel on at its step 24.
constexpr const char* kLesson6Recipe = "STUFFEDP";

// The button table needs plain functions that take the panel, so this and the next ones wrap its
// methods. Returning true reports the click as handled.
bool hide_and_clear(RecipeMenuInterface& p) {
    p.hide();
    p.clear_lists();
    return true;
}

// The direction is a template argument because a table row stores a bare function pointer with no
// room for a value; step_entry and switch_list below do the same.
template <i32 kBy>
bool step_group(RecipeMenuInterface& p) {
    p.step_group(kBy);
    return true;
}

template <i32 kBy>
bool step_entry(RecipeMenuInterface& p) {
    p.step_entry(kBy);
    return true;
}

template <bool kToRecipes>
bool switch_list(RecipeMenuInterface& p) {
    p.switch_list(kToRecipes);
    return true;
}

bool ask_duplicate(RecipeMenuInterface& p) {
    p.ask_duplicate();
    return true;
}

bool add_to_food_menu(RecipeMenuInterface& p) {
    p.add_to_food_menu();
    return true;
}

bool go_to_food_menu(RecipeMenuInterface& p) {
    p.go_to_food_menu();
    return true;
}

// The rows of kButtons, in its order.
enum ButtonRowId : size_t {
    // click_row picks a button by its index in kButtons, so a row inserted or moved there needs
    // the same change here. BUTTON_ROWS stays last, where its value is the number of rows.
    DUPLICATE,
    CLOSE,
    TO_FOOD_MENU,
    FOOD_MENU,
    RECIPE_MODE,
    FOOD_MENU_MODE,
    GROUP_LEFT,
    GROUP_RIGHT,
    CONTEST_CONFIRM,
    CONTEST_PREVIOUS,
    CONTEST_NEXT,
    PREVIOUS,
    NEXT,
    BUTTON_ROWS
};

// The panel's buttons. The contest's buttons are read by the contest's
// modes, each its own way. Previous and next repeat while held.
using R = RecipeMenuInterface;
constexpr ButtonOptions kHidden = {.visible = 0};
// Several buttons share a place: the two mode buttons at 232, and the contest's three with
// duplicate, to_food_menu and food_menu at 124, 160 and 196. Visibility decides which one of each
// pair the player has; process and hide keep the pairs apart.
constexpr PanelButtonRow<RecipeMenuInterface> kButtons[] = {
    {&R::duplicate_button, {"DupliOF", "DupliON", "DupliH"}, 124, 364, nullptr, nullptr, ask_duplicate},
    {&R::close_button, {"closeUP", "closeDN", "closeHL"}, 607, 0, "CloseInt", nullptr, hide_and_clear},
    // Their faces carry only a short label, so they explain themselves while enabled too.
    {&R::to_food_menu_button,
     {"TofoodOF", "TofoodON", "TofoodH", "TofoodDS"},
     160,
     364,
     "ToFood",
     "TofoodDS",
     add_to_food_menu},
    {&R::food_menu_button,
     {"FoodMeUp", "FoodMeDn", "FoodMeHl", "FoodMeDs"},
     196,
     364,
     "FoodMenu",
     "FoodMeDS",
     go_to_food_menu},
    {&R::recipe_mode_button,
     {"trecipUP", "trecipDN", "trecipHL", "trecipDS"},
     232,
     364,
     nullptr,
     "trecipDS",
     switch_list<true>,
     kHidden},
    {&R::food_menu_mode_button,
     {"tfoodUP", "tfoodDN", "tfoodHL", "tfoodDS"},
     232,
     364,
     nullptr,
     "trecipDS",
     switch_list<false>},
    {&R::group_left_button, {"left_u", "left_d", "left_o"}, 78, 17, nullptr, nullptr, step_group<-1>},
    {&R::group_right_button, {"right_u", "right_d", "right_o"}, 252, 17, nullptr, nullptr, step_group<1>},
    {&R::contest_confirm_button, {"ccU", "ccD", "ccH"}, 124, 364, nullptr, nullptr, nullptr, kHidden},
    {&R::contest_previous_button, {"ccLeftUp", "ccLeftDn", "ccLeftHl"}, 160, 364, nullptr, nullptr, nullptr, kHidden},
    {&R::contest_next_button, {"ccRighUp", "ccRighDn", "ccRighHl"}, 196, 364, nullptr, nullptr, nullptr, kHidden},
    {&R::previous_button, {"ArLeUn", "ArLeSe", "ArLeH"}, 11, 55, "PrevReci", nullptr, step_entry<-1>},
    {&R::next_button, {"ArRiUn", "ArRiSe", "ArRiH"}, 251, 55, "NextReci", nullptr, step_entry<1>},
};
// Catches a missing or extra row at compile time, but not two rows in the wrong order.
static_assert(sizeof kButtons / sizeof kButtons[0] == BUTTON_ROWS, "a row per button");

// The tabs in cuisine-type order, five to a group side by side; the panel
// shows one group's and reads them itself.
constexpr i16 kTabY = 10;
// The button member is null in each row because a tab's button lives in the tabs array; init pairs
// row t with tabs[t]. The five x positions, 94 to 222 in steps of 32, repeat for each group, so
// only one group may be visible at a time.
constexpr PanelButtonRow<RecipeMenuInterface> kTabs[RecipeMenuInterface::kCuisineTypes] = {
    {nullptr, {"breakfUP", "breakfDN", "breakfHL", "breakfDI"}, 94, kTabY, nullptr, nullptr, nullptr},
    {nullptr, {"AppetiOF", "AppetiON", "AppetiH", "AppetiDI"}, 126, kTabY, nullptr, nullptr, nullptr},
    {nullptr, {"SoupOF", "SoupON", "SoupH", "SoupDI"}, 158, kTabY, nullptr, nullptr, nullptr},
    {nullptr, {"MainCoOF", "MainCoON", "MainCoH", "MainCoDI"}, 190, kTabY, nullptr, nullptr, nullptr},
    {nullptr, {"DesserOF", "DesserON", "DesserH", "DesserDI"}, 222, kTabY, nullptr, nullptr, nullptr},
    {nullptr, {"HotCofUP", "HotCofDN", "HotCofHL", "HotCofDI"}, 94, kTabY, nullptr, nullptr, nullptr},
    {nullptr, {"IceCofUP", "IceCofDN", "IceCofHL", "IceCofDI"}, 126, kTabY, nullptr, nullptr, nullptr},
    {nullptr, {"TeaUP", "TeaDN", "TeaHL", "TeaDI"}, 158, kTabY, nullptr, nullptr, nullptr},
    {nullptr, {"OthDkUP", "OthDkDN", "OthDkHL", "OthDkDI"}, 190, kTabY, nullptr, nullptr, nullptr},
    {nullptr, {"FoodUP", "FoodDN", "FoodHL", "FoodDI"}, 222, kTabY, nullptr, nullptr, nullptr},
    {nullptr, {"CakeUP", "CakeDN", "CakeHL", "CakeDI"}, 94, kTabY, nullptr, nullptr, nullptr},
    {nullptr, {"PastryUP", "PastryDN", "PastryHL", "PastryDI"}, 126, kTabY, nullptr, nullptr, nullptr},
    {nullptr, {"SorbetUP", "SorbetDN", "SorbetHL", "SorbetDI"}, 158, kTabY, nullptr, nullptr, nullptr},
    {nullptr, {"PubGelUP", "PubGelDN", "PubGelHL", "PubGelDI"}, 190, kTabY, nullptr, nullptr, nullptr},
    {nullptr, {"BeverUP", "BeverDN", "BeverHL", "BeverDI"}, 222, kTabY, nullptr, nullptr, nullptr},
};

bool left_double_click() { return input_device.press_count(0) == 2; }

// The entries are stored as pointers, so the sort hands over pointers to pointers. A recipe that
// no longer exists compares as an empty name and therefore sorts to the front.
int compare_entries(const void* a, const void* b) {
    const auto* ea = *static_cast<RecipeMenuInterface::RecipeEntry* const*>(a);
    const auto* eb = *static_cast<RecipeMenuInterface::RecipeEntry* const*>(b);
    const Recipe* ra = recipe_array.get(ea->recipe);
    const Recipe* rb = recipe_array.get(eb->recipe);
    return std::strcmp(ra ? ra->name : "", rb ? rb->name : "");
}

// Null both without a current restaurant and for one that has no menu.
FoodMenu* current_menu() {
    Firm* firm = city_view.current_firm();
    return firm ? firm->get_food_menu() : nullptr;
}

}  // namespace

// The arrays store pointers, so the element size is that of a pointer. This has to happen before
// anything is appended, and it lets deinit run on a panel that was never initialised or filled.
RecipeMenuInterface::RecipeMenuInterface() {
    for (CourseTab& t : tabs) t.entries.init(i32(sizeof(RecipeEntry*)), kEntryGrow, 0);
    essential_rows.init(i32(sizeof(IngredientRow*)), kRowGrow, 0);
    optional_rows.init(i32(sizeof(IngredientRow*)), kRowGrow, 0);
}

RecipeMenuInterface::~RecipeMenuInterface() { deinit(); }

// ---- life cycle -------------------------------------------------------------------------------------------------

void RecipeMenuInterface::init() {
    const PanelOrigin origin = centred_origin(kWidth, kHeight);
    left = i16(origin.x);
    top = i16(origin.y);
    // The far edges are inclusive, so a panel at left 100 ends at 100 + kWidth - 1.
    right = i16(left + kWidth - 1);
    bottom = i16(top + kHeight - 1);
    pictures = &recipe_menu_res;
    recipe_pictures = &recipe_preview_res;
    create_panel_buttons(*this, kButtons, pictures, origin);
    // Escape works as a click on the close button, which is why handle_main_input asks that button
    // before it looks at the key.
    close_button.shortcut = PanelHooks::kKeyEscape;
    for (i32 t = 0; t < kCuisineTypes; ++t) create_button_from_row(tabs[t].tab, kTabs[t], pictures, origin);
    // Released before it is created again, as the pop-up windows below are closed before they
    // open, so that init can run more than once.
    scroll_bar.deinit();
    scroll_bar.create(i16(left + 253), i16(top + 96), i16(left + 263), i16(top + 384), kDropdownRows, draw_slider, 0, 1,
                      1);
    scroll_bar.set_drag_area(left, top, right, bottom);
    scroll_bar.set_range(1, 1, 1);
    const PanelOrigin question = centred_origin(kQuestionWidth, kQuestionHeight);
    // The question and the message use the same place and size; the flag that differs between them
    // is set for the question window alone.
    for (PopUpWin* p : {&question_window, &message_window}) {
        p->close();
        p->open(i16(question.x), i16(question.y), kQuestionWidth, kQuestionHeight, p == &question_window,
                &font_verdana_12_bold, 1, kPopupChars);
        p->hide();
    }
    const PanelOrigin zoom = centred_origin(kZoomWidth, kZoomHeight);
    zoom_window.close();
    zoom_window.open(i16(zoom.x), i16(zoom.y), kZoomWidth, kZoomHeight, 0, &font_verdana_12_bold, 1, kPopupChars);
    zoom_window.hide();
    reset_state();
    // Every tab stays shown until a group is chosen at the next opening.
    current_group = 0;
    open_flag = 0;
    view_only_mode = offer_mode = browse_mode = 0;
    preview.create();
    preview.set_rect(left + 15, top + 205, left + 265, top + 345);
    zoom_preview.create();
    // Placed relative to the zoom window, so that window must have been opened first.
    zoom_preview.set_rect(zoom_window.left + 15, zoom_window.top + 25, zoom_window.left + 275, zoom_window.top + 250);
}

// Releases what init and the openings created. The texture pointers are set to null at the end, so
// a later call, such as the one from the destructor, does not release them twice.
void RecipeMenuInterface::deinit() {
    clear_preview_scene();
    for (const PanelButtonRow<RecipeMenuInterface>& r : kButtons) (this->*r.button).deinit();
    empty_tabs();
    for (CourseTab& t : tabs) t.tab.deinit();
    scroll_bar.deinit();
    question_window.close();
    zoom_window.close();
    message_window.close();
    free_ingredient_rows(essential_rows);
    free_ingredient_rows(optional_rows);
    if (texture) texture_manager.release(texture);
    if (preview_texture) texture_manager.release(preview_texture);
    texture = preview_texture = nullptr;
    preview.free();
    zoom_preview.free();
    open_flag = 0;
}

// Puts the selection into its empty state: tab -1 and entry 0 mean none, since tabs count from 0
// and entries from 1, and id 0 stands for no recipe.
void RecipeMenuInterface::reset_state() {
    entry_index = 0;
    current_tab = -1;
    selected_id = 0;
    shown_price = 0.0f;
    dropdown_open = 0;
    menu_section = DISH_LIST;
    food_menu_mode = 0;
}

// Filters by the class of the current restaurant. Without a restaurant the class is 0, which lets
// recipes of all classes through.
void RecipeMenuInterface::open() {
    const Firm* firm = city_view.current_firm();
    Filter filter;
    filter.cuisine_class = firm ? i16(firm->cuisine_class) : 0;
    open_with_filter(filter);
}

// Fills the lists before the panel is marked open. A section beyond the second set falls back to
// the dish list.
void RecipeMenuInterface::show(u8 section) {
    open();
    menu_section = section <= SET_2 ? section : u8(DISH_LIST);
    open_flag = 1;
}

// The recipe is chosen after show, because opening makes a selection of its own that this one has
// to replace.
void RecipeMenuInterface::show_recipe(i16 company_recipe, u8 section) {
    show(section);
    select_recipe(company_recipe);
}

// Closes the panel and undoes what the special modes changed, so the next opening starts as a
// normal one. selected_id is kept on purpose of the next opening, which returns to that recipe if
// it is still listed. The textures stay loaded for a while; process releases them.
void RecipeMenuInterface::hide() {
    mark_seen();
    question_window.hide();
    zoom_window.hide();
    message_window.hide();
    dropdown_open = 0;
    open_flag = 0;
    menu_section = DISH_LIST;
    view_only_mode = offer_mode = browse_mode = 0;
    offer_link = OfferLink{};
    if (supplier_panel.visible) supplier_panel.hide();
    // The contest's buttons take the places of these three, so both sets are switched together.
    duplicate_button.visible = to_food_menu_button.visible = food_menu_button.visible = 1;
    contest_confirm_button.visible = contest_previous_button.visible = contest_next_button.visible = 0;
    group_left_button.visible = group_right_button.visible = 0;
    clear_lists();
    // Starts the delay after which process releases the textures.
    hide_time = sys.last_tick_time;
    dropdown_close_time = 0;
}

// Empties the lists and forgets which recipe each tab last showed, but leaves selected_id alone. A
// caller that wants no selection, such as switch_list, sets it to 0 itself.
void RecipeMenuInterface::clear_lists() {
    current_tab = -1;
    entry_index = 0;
    menu_section = DISH_LIST;
    food_menu_mode = 0;
    mouse_cursor.set_shape(kCursorNormal);
    for (i32 t = 0; t < kCuisineTypes; ++t) {
        remembered[t] = 0;
        tabs[t].tab.down = 0;
    }
    empty_tabs();
    free_ingredient_rows(essential_rows);
    free_ingredient_rows(optional_rows);
    clear_preview_scene();
}

// Entries are allocated one by one in add_entry, so each button is released, then its entry, and
// the array is emptied at the end. Pointers to entries taken earlier are invalid after this call.
void RecipeMenuInterface::empty_tabs() {
    for (CourseTab& t : tabs) {
        for (i32 i = 1; i <= t.entries.count; ++i) {
            RecipeEntry* e = *static_cast<RecipeEntry**>(t.entries.get(i));
            e->button.deinit();
            mem_delete(e);
        }
        t.entries.clear(false);
    }
}

void RecipeMenuInterface::process() {
    // Unsigned subtraction gives the right interval even when the tick counter wraps. The time is
    // stored while the panel is closed too, so the preview doesn't jump by the whole closed period
    // at the first open frame.
    const u32 now = sys.last_tick_time, elapsed = now - last_process_time;
    last_process_time = now;
    if (!open_flag) {
        // Waiting before the release lets a quick reopening use the loaded textures again;
        // open_with_filter loads them only when the pointers are null. A hide_time of 0 means no
        // release is pending.
        if (hide_time && now - hide_time > kReleaseAfterMs) {
            if (texture) texture_manager.release(texture);
            if (preview_texture) texture_manager.release(preview_texture);
            texture = preview_texture = nullptr;
            hide_time = 0;
        }
        return;
    }
    // The contest view and the special modes keep the mode buttons as they are.
    const bool special = view_only_mode || offer_mode || browse_mode || place_view_in_contest();
    if (!special) {
        const Firm* firm = city_view.current_firm();
        if (food_menu_mode) {
            recipe_mode_button.visible = 1;
            food_menu_mode_button.visible = 0;
            // A restaurant's menu can't be listed once there is no restaurant, so the panel drops
            // the selection and goes back to the recipe list. food_menu_mode must be 0 before
            // open, which reads it to choose the list.
            if (!firm) {
                clear_lists();
                selected_id = 0;
                food_menu_mode = 0;
                open();
            }
        } else {
            food_menu_mode_button.visible = 1;
            recipe_mode_button.visible = 0;
            food_menu_mode_button.enabled = u8(firm != nullptr);
        }
    }
    turn_preview(elapsed);
}

// ---- lists ----------------------------------------------------------------------------------------------------

i16 RecipeMenuInterface::cuisine_type_of(const Recipe& recipe) {
    const RecipeInfo* def = recipe.get_definition();
    // Type 0 means no definition; the list builders skip it, as their types start at 1.
    return def ? def->cuisine_type_for_firm(city_view.current_firm()) : 0;
}

// Tabs count from 0 and entries from 1. Out-of-range values, including tab -1 for no tab, give
// null, so callers can pass the current state unchecked.
RecipeMenuInterface::RecipeEntry* RecipeMenuInterface::get_entry(i32 tab, i32 n) const {
    if (tab < 0 || tab >= kCuisineTypes) return nullptr;
    void* p = tabs[tab].entries.get(n);
    return n >= 1 && p ? *static_cast<RecipeEntry**>(p) : nullptr;
}

// Gives 0 where there is no such entry.
i16 RecipeMenuInterface::entry_recipe(i32 n) const {
    const RecipeEntry* e = get_entry(current_tab, n);
    return e ? e->recipe : 0;
}

// Looked up by id at each call, so the result is null once nothing is selected or the recipe is
// gone.
Recipe* RecipeMenuInterface::selected() const { return recipe_array.get(selected_id); }

namespace {

// The button gets neither a place nor a draw callback here. The list builders fetch the entry they
// just appended and set the callback.
void add_entry(RecipeMenuInterface::CourseTab& tab, i16 recipe) {
    auto* e = mem_new<RecipeMenuInterface::RecipeEntry>();
    e->recipe = recipe;
    e->button.create_custom(0, 0, 0, 0, nullptr, {});
    tab.entries.append(&e);
}

}  // namespace

// Replaces the contents of all tabs with the company recipes that pass the filter. Filter fields
// left at 0 don't restrict anything, and the ones that are set must all be met.
void RecipeMenuInterface::build_recipe_lists(const Filter& f) {
    empty_tabs();
    const i32 open_types = RecipeRes::available_cuisine_types();
    auto place = [&](const Recipe& r, i32 type) {
        // Types count from 1 and tabs from 0, so type 4 goes to tabs[3]. Types that are not open
        // in the current game are dropped.
        if (type < 1 || type > open_types) return;
        add_entry(tabs[type - 1], r.id);
        RecipeEntry* e = *static_cast<RecipeEntry**>(tabs[type - 1].entries.get(tabs[type - 1].entries.count));
        e->button.draw_callback = draw_recipe_entry;
    };
    // A filter on one company recipe lists that recipe alone and ignores the other fields.
    if (f.company_recipe) {
        if (const Recipe* r = recipe_array.get(f.company_recipe)) place(*r, cuisine_type_of(*r));
    } else {
        for (i32 id = 1; id <= recipe_array.size(); ++id) {
            const Recipe* r = recipe_array.get(id);
            const RecipeInfo* def = r ? r->get_definition() : nullptr;
            if (!def) continue;
            if (f.recipe && r->definition != f.recipe) continue;
            // The type seen by the current restaurant has to be an open one even when a filter
            // below replaces it.
            i32 type = cuisine_type_of(*r);
            if (type < 1 || type > open_types) continue;
            if (f.cuisine_type) {
                if (!def->find_cuisine_type(f.cuisine_type)) continue;
                // A dish can belong to several cuisine types, so with a type filter it is listed
                // under the type asked for. A class filter picks the type for that class only when
                // no type was given.
                type = f.cuisine_type;
            }
            if (f.cuisine_class) {
                if (!def->find_cuisine_class(f.cuisine_class)) continue;
                if (!f.cuisine_type) type = def->cuisine_type_for_class(f.cuisine_class);
            }
            if (f.min_matches && f.ingredient_count && f.ingredients) {
                // With min_matches 2 and three ingredients given, a recipe that contains any two
                // of them passes.
                i32 matches = 0;
                for (i32 k = 0; k < f.ingredient_count; ++k) matches += r->find_ingredient(f.ingredients[k]) != 0;
                if (matches < f.min_matches) continue;
            }
            place(*r, type);
        }
    }
    // Sorted by name after everything is in, so entry positions are valid from here until the
    // lists are rebuilt.
    for (CourseTab& t : tabs)
        if (t.entries.count > 1) t.entries.sort(compare_entries);
}

// Lists the dishes on the current restaurant's menu instead of all company recipes. Without a menu
// the loop ends at once and the tabs stay empty.
void RecipeMenuInterface::build_food_menu_lists() {
    empty_tabs();
    const FoodMenu* menu = current_menu();
    const i32 open_types = RecipeRes::available_cuisine_types();
    for (i32 i = 1; menu && i <= menu->dish_count(); ++i) {
        const FoodMenuDish* dish = menu->get_dish(i);
        const Recipe* r = dish ? dish->get_recipe() : nullptr;
        const i32 type = r ? cuisine_type_of(*r) : 0;
        if (type < 1 || type > open_types) continue;
        add_entry(tabs[type - 1], r->id);
        RecipeEntry* e = *static_cast<RecipeEntry**>(tabs[type - 1].entries.get(tabs[type - 1].entries.count));
        e->button.draw_callback = draw_recipe_entry;
    }
    for (CourseTab& t : tabs)
        if (t.entries.count > 1) t.entries.sort(compare_entries);
}

void RecipeMenuInterface::open_with_filter(const Filter& f) {
    if (!texture) texture = texture_manager.load("RECIPGEN", kTextureKind, false, false);
    if (!preview_texture) preview_texture = texture_manager.load("RECIPREV", kTextureKind, false, false);
    // In food menu mode the filter has no effect on the lists, but it still decides the cuisine
    // group further down.
    if (food_menu_mode)
        build_food_menu_lists();
    else
        build_recipe_lists(f);
    setup_preview_scene();
    // Lesson 6 at step 24 opens on the newest company recipe of the stuffed dish.
    if (tutorial_lesson::lesson_at(6, 24))
        if (const i32 stuffed = recipe_array.find_recipe(recipe_res.find_recipe(kLesson6Recipe))) selected_id = stuffed;
    // The earlier selection is kept only if it is in the lists just built; otherwise the first
    // entry of the first filled tab is chosen. The entry is searched under the type the current
    // restaurant sees.
    const Recipe* wanted = selected();
    const i32 open_types = RecipeRes::available_cuisine_types();
    const i32 wanted_type = wanted ? cuisine_type_of(*wanted) : 0;
    bool listed = false;
    if (wanted_type >= 1 && wanted_type <= open_types)
        for (i32 n = 1; n <= entry_count(wanted_type - 1) && !listed; ++n)
            listed = get_entry(wanted_type - 1, n)->recipe == selected_id;
    if (listed) {
        select_recipe(i16(selected_id));
    } else {
        i32 first = -1;
        for (i32 t = 0; t < open_types && first < 0; ++t)
            if (entry_count(t) > 0) first = t;
        if (first >= 0) {
            choose_first_entry(first);
        } else {
            current_tab = 1;
            for (CourseTab& t : tabs) t.tab.down = 0;
        }
    }
    // The cuisine group.
    i32 group = 0;
    const Recipe* company = recipe_array.get(f.company_recipe);
    const RecipeInfo* def = company ? company->get_definition() : recipe_res.get_recipe(f.recipe);
    // The most specific filter decides: a recipe before a type, a type before a class. With none
    // of them the group stays 0, and set_group then keeps the group shown last, unless none has
    // been chosen yet or it is no longer available.
    if (def)
        group = RecipeRes::cuisine_class_group(def->first_cuisine_class());
    else if (f.cuisine_type)
        group = RecipeRes::cuisine_type_group(f.cuisine_type);
    else if (f.cuisine_class)
        group = RecipeRes::cuisine_class_group(f.cuisine_class);
    else if (current_group == 0 || current_group > RecipeRes::available_cuisine_groups())
        group = 1;
    set_group(group);
    // The group arrows appear only for an unfiltered opening, and only when there is another group
    // to go to.
    const bool free_choice = !f.cuisine_class && !f.cuisine_type && !f.recipe && !f.company_recipe;
    group_left_button.visible = group_right_button.visible =
        u8(free_choice && RecipeRes::available_cuisine_groups() > 1);
}

// The tab must have at least one entry, because the first is used without a test; open_with_filter
// makes sure of that.
void RecipeMenuInterface::choose_first_entry(i32 tab) {
    current_tab = tab;
    for (i32 t = 0; t < kCuisineTypes; ++t) tabs[t].tab.down = u8(t == tab);
    scroll_bar.set_range(1, entry_count(tab), 1);
    entry_index = 1;
    RecipeEntry* e = get_entry(tab, 1);
    selected_id = e->recipe;
    e->button.down = 1;
    show_selected_recipe();
}

// Changes which tabs can be seen and leaves the chosen tab and recipe as they are. Group 0 means
// no change, and the current group is skipped because its tabs already show.
void RecipeMenuInterface::set_group(i32 group) {
    if (group == 0 || group == current_group) return;
    current_group = i16(group);
    const i32 open_types = RecipeRes::available_cuisine_types();
    for (i32 t = 0; t < open_types; ++t) tabs[t].tab.visible = u8(RecipeRes::cuisine_type_group(t + 1) == group);
}

// Wraps at both ends: with three groups, right from 3 leads to 1 and left from 1 leads to 3. With
// a single group it arrives at the same one and set_group does nothing.
void RecipeMenuInterface::step_group(i32 by) {
    const i32 groups = RecipeRes::available_cuisine_groups();
    if (by < 0)
        set_group(current_group <= 1 ? groups : current_group - 1);
    else
        set_group(current_group >= groups ? 1 : current_group + 1);
}

// Chooses a recipe by id and brings the tab, the list position and the pressed buttons into line
// with it. An unknown id changes nothing. A recipe that exists but isn't listed is still shown,
// with the tab and position left as they were.
void RecipeMenuInterface::select_recipe(i16 id) {
    if (!recipe_array.get(id)) return;
    selected_id = id;
    const i32 open_types = RecipeRes::available_cuisine_types();
    for (i32 t = 0; t < open_types; ++t)
        for (i32 n = 1; n <= entry_count(t); ++n) {
            RecipeEntry* e = get_entry(t, n);
            e->button.down = u8(e->recipe == id);
            if (e->recipe != id) continue;
            entry_index = i16(n);
            current_tab = t;
        }
    for (i32 t = 0; t < kCuisineTypes; ++t) tabs[t].tab.down = u8(t == current_tab);
    show_selected_recipe();
}

// Follows each change of selected_id: it refreshes the price, the ingredient lines and the picture
// of the dish. Skipping it would leave the lines of the previous recipe on the panel.
void RecipeMenuInterface::show_selected_recipe() {
    const Recipe* r = selected();
    if (!r) return;
    shown_price = r->price;
    // In food menu mode the price is the one on the restaurant's menu, and the recipe's own is the
    // fallback. add_to_food_menu later writes shown_price to the menu.
    if (food_menu_mode)
        if (const FoodMenu* menu = current_menu())
            if (const FoodMenuDish* dish = menu->get_dish(menu->find_dish(r->id))) shown_price = dish->price;
    build_ingredient_rows();
    show_dish();
}

// Marks the recipe selected at this moment, so it has to be called before selected_id moves on to
// another.
void RecipeMenuInterface::mark_seen() {
    if (Recipe* r = selected()) r->seen = 1;
}

// Moves along the current tab and wraps: with five entries, next from 5 gives 1 and previous from
// 1 gives 5. Does nothing while no entry is chosen.
void RecipeMenuInterface::step_entry(i32 by) {
    const i32 count = entry_count(current_tab);
    if (!entry_index || count < 1) return;
    i32 n = entry_index + by;
    if (n < 1) n = count;
    if (n > count) n = 1;
    entry_index = i16(n);
    mark_seen();
    selected_id = entry_recipe(n);
    show_selected_recipe();
    for (i32 k = 1; k <= count; ++k) {
        RecipeEntry* e = get_entry(current_tab, k);
        e->button.down = u8(e->recipe == selected_id);
        // Keeps the slider on the chosen entry, so the dropdown opens at it.
        if (e->button.down) scroll_bar.set_value(k);
    }
}

bool RecipeMenuInterface::tutorial_blocks() { return tutorial_lesson::lesson_under_option_menu(); }

// ---- input ------------------------------------------------------------------------------------------------------

bool RecipeMenuInterface::handle_input() {
    if (!open_flag || tutorial_blocks()) return false;
    // View-only mode comes before the offer, so if both are set the panel only shows.
    if (view_only_mode) return handle_view_only_input();
    if (offer_mode) return handle_offer_input();
    return handle_main_input();
}

// Reads one frame's input from the topmost layer down: the supplier panel, then the pop-up
// windows, the close button, the tabs, the dropdown and last the controls beneath. Each open layer
// returns true even without a click, so nothing under it reacts. The order of these tests is
// therefore part of the behaviour.
bool RecipeMenuInterface::handle_main_input() {
    const bool has_menu = current_menu() != nullptr;
    to_food_menu_button.enabled = food_menu_button.enabled = u8(has_menu);
    if (supplier_panel.visible) {
        Frame2D::detect(&supplier_panel, 0);
        return true;
    }
    if (question_window.is_shown()) {
        if (question_window.detect() == PopUpWin::OK) {
            // The copy isn't in the lists yet, so they are rebuilt. That replaces the entries,
            // hence the new selection of the same recipe and the new slider range for the changed
            // count.
            duplicate_recipe();
            if (food_menu_mode)
                build_food_menu_lists();
            else
                open();
            select_recipe(i16(selected_id));
            scroll_bar.set_range(1, entry_count(current_tab), entry_index ? entry_index : 1);
        }
        return true;
    }
    if (message_window.is_shown()) {
        if (message_window.detect() == PopUpWin::OK) mark_seen();
        return true;
    }
    if (zoom_window.is_shown()) {
        // While the zoom window stays open, input it doesn't use turns the large dish.
        if (zoom_window.detect() == PopUpWin::NOTHING) drag_view(zoom_preview, 1);
        return true;
    }
    if (click_row(*this, kButtons, CLOSE)) return true;
    if (offer_mode && panel_clicked(contest_confirm_button)) {
        // The choice is written through offer_link before hide, which resets that link.
        if (offer_link.offered_recipe && selected()) *offer_link.offered_recipe = i16(selected_id);
        hide();
        clear_lists();
        return true;
    }
    if (input_device.event_key == PanelHooks::kKeyEscape) return false;
    if (click_row(*this, kButtons, GROUP_LEFT) || click_row(*this, kButtons, GROUP_RIGHT)) return true;
    const i32 open_types = RecipeRes::available_cuisine_types();
    for (i32 t = 0; t < open_types; ++t) {
        if (!panel_clicked(tabs[t].tab)) continue;
        if (CourseTab* old = current_course()) {
            // Remembered under the old tab before current_tab changes, so that coming back to it
            // restores this recipe.
            if (entry_index && selected()) remembered[current_tab] = u16(selected_id);
            for (i32 n = 1; n <= old->entries.count; ++n) get_entry(current_tab, n)->button.down = 0;
        }
        current_tab = t;
        for (i32 k = 0; k < kCuisineTypes; ++k) tabs[k].tab.down = u8(k == t);
        clear_preview_scene();
        // Cleared before the new tab is looked at, so a tab without entries ends with no selection
        // and no dish.
        entry_index = 0;
        selected_id = 0;
        const i32 count = entry_count(t);
        if (count > 0) {
            // The first entry is the default. The remembered recipe replaces it only if it still
            // exists and is in this tab.
            i32 found = 1;
            if (recipe_array.get(remembered[t]))
                for (i32 n = 1; n <= count; ++n)
                    if (get_entry(t, n)->recipe == remembered[t]) found = n;
            RecipeEntry* e = get_entry(t, found);
            e->button.down = 1;
            entry_index = i16(found);
            selected_id = e->recipe;
            scroll_bar.set_range(1, count, found);
            show_selected_recipe();
        }
        return true;
    }
    // A press outside the open list only closes it. Returning true keeps that press from also
    // reaching a button under the mouse.
    if (dropdown_open && input_device.press_count(0) && !mouse_on_dropdown_area()) {
        dropdown_open = 0;
        dropdown_close_time = sys.last_tick_time;
        return true;
    }
    // The controls below all act on the selected recipe.
    if (!selected()) return false;
    if (toggle_dropdown()) return true;
    // While the list is open it takes the rest of the input, since it covers the buttons and the
    // preview.
    if (dropdown_open) return handle_dropdown();
    for (size_t row : {RECIPE_MODE, FOOD_MENU_MODE, DUPLICATE, TO_FOOD_MENU, FOOD_MENU})
        if (click_row(*this, kButtons, row)) return true;
    // Previous and next are read apart from the others because they repeat while held.
    for (size_t row : {PREVIOUS, NEXT})
        if (click_row(*this, kButtons, row, {.repeat = 1})) return true;
    if (handle_ingredient_rows()) return true;
    // The offer turns the small dish the other way.
    if (handle_preview_input(false, offer_mode ? -1 : 1)) return true;
    return left_double_click();
}

// The order matters: the recipe is marked before selected_id is cleared, and the mode is set after
// clear_lists, which resets it to 0, but before open, which reads it.
void RecipeMenuInterface::switch_list(bool to_recipes) {
    mark_seen();
    clear_lists();
    food_menu_mode = u8(!to_recipes);
    selected_id = 0;
    open();
}

// Reads a press on the field with the recipe's name. The press is handled even when the list stays
// shut, which is the case for a tab with fewer than two entries.
bool RecipeMenuInterface::toggle_dropdown() {
    if (!input_device.single_press_in_area(left + 34, top + 42, left + 248, top + 88, 0)) return false;
    CourseTab* course = current_course();
    const i32 count = course ? course->entries.count : 0;
    if (dropdown_open)
        for (i32 n = 1; n <= count; ++n) get_entry(current_tab, n)->button.down = 0;
    if (count > 1) {
        dropdown_open = u8(!dropdown_open);
        if (dropdown_open)
            scroll_bar.set_range(1, count, entry_index ? entry_index : 1);
        else
            dropdown_close_time = sys.last_tick_time;
    }
    return true;
}

bool RecipeMenuInterface::handle_dropdown() {
    if (tutorial_blocks()) return false;
    // The slider is asked first, so dragging it doesn't choose an entry.
    if (scroll_bar.detect()) return true;
    const i32 count = entry_count(current_tab);
    const i32 first = scroll_bar.value;
    // Only the entries in view can be clicked: kDropdownRows of them from the slider's value on,
    // or fewer at the end of the list.
    for (i32 n = first; n <= first + kDropdownRows - 1 && n <= count; ++n) {
        RecipeEntry* e = get_entry(current_tab, n);
        if (!panel_clicked(e->button)) continue;
        for (i32 k = 1; k <= count; ++k) get_entry(current_tab, k)->button.down = u8(k == n);
        entry_index = i16(n);
        // The old recipe is marked as seen before the id moves to the clicked one.
        mark_seen();
        selected_id = e->recipe;
        show_selected_recipe();
        dropdown_open = 0;
        dropdown_close_time = sys.last_tick_time;
        return true;
    }
    return left_double_click();
}

void RecipeMenuInterface::open_message(const char* text) {
    message_window.set_text(text);
    message_window.show();
}

namespace {
// Unlike the hover test of the ingredient lines, this ignores whether the button is visible.
bool mouse_on(const Button2D& b) {
    return input_device.is_mouse_in_area(b.draw_rect[0], b.draw_rect[1], b.draw_rect[2], b.draw_rect[3]) != 0;
}
}  // namespace

bool RecipeMenuInterface::mouse_on_panel() const {
    return input_device.is_mouse_in_area(left, top, right, bottom) != 0;
}

bool RecipeMenuInterface::mouse_on_courses() const {
    // Tabs of groups not on view are tested too, which makes no difference because each group uses
    // the same five places. The count is capped at the size of the tabs array.
    const i32 n = std::min(RecipeRes::available_cuisine_types(), kCuisineTypes);
    for (i32 k = 0; k < n; ++k)
        if (mouse_on(tabs[k].tab)) return true;
    return false;
}

bool RecipeMenuInterface::mouse_on_dropdown_area() const {
    return input_device.is_mouse_in_area(left + kDropdownLeft, top + kDropdownTop, left + kDropdownRight,
                                         top + kDropdownBottom) != 0;
}

bool RecipeMenuInterface::mouse_on_list_or_menu_controls() const {
    // The list counts only while it is open: shut, its frame lies over the
    // preview and the button row below it, which stay the player's.
    if (dropdown_open && mouse_on_dropdown_area()) return true;
    // The two mode buttons share one place, so the answer is the same whichever of them is
    // showing.
    return mouse_on(food_menu_button) || mouse_on(recipe_mode_button) || mouse_on(food_menu_mode_button);
}

// True over the button's area even while it is hidden, when the duplicate button has that place.
bool RecipeMenuInterface::mouse_on_contest_button() const { return mouse_on(contest_confirm_button); }
