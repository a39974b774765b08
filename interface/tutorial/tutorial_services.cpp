// The tutorial window's services for the lessons' handlers: the input every
// lesson lets through at its step (the bars and panels that stay usable),
// and pointers into the interior panel's lists. Other panels are read
// through the small queries they offer.
#include <algorithm>
#include <initializer_list>

#include "engine/app/input_device.h"
#include "engine/app/sys.h"
#include "engine/device/display_mode.h"
#include "game/business/firm.h"
#include "game/cityview/city_view.h"
#include "game/interior/floor.h"
#include "game/interior/room.h"
#include "game/res/item_res.h"
#include "game/tutorial/tutorial.h"
#include "interface/frontend/option_menu.h"
#include "interface/frontend/system_menu_panel.h"
#include "interface/hud/control_bar.h"
#include "interface/hud/restaurant_panel.h"
#include "interface/hud/top_menu_bar.h"
#include "interface/interior/interior_panel.h"
#include "interface/menus/beverage_panel.h"
#include "interface/menus/food_menu_panel.h"
#include "interface/menus/recipe_menu.h"
#include "interface/menus/supplier_panel.h"
#include "interface/reports/report_panel.h"
#include "interface/staff/staff_panel.h"
#include "interface/tutorial/tutorial_panel.h"

namespace {

using Bar = ControlBar;
using List = InteriorPanel::EntryList;

// Uses the corners in `draw_rect` in the order x1, y1, x2, y2, so the answer follows the rectangle
// stored on the button and not its code or state.
bool on(const Button2D& b) {
    return input_device.is_mouse_in_area(b.draw_rect[0], b.draw_rect[1], b.draw_rect[2], b.draw_rect[3]) != 0;
}

bool on_bar(Bar::ButtonId id) { return on(bot_menu_bar.control(id)); }

bool on_frame(const Frame2D& f) { return input_device.is_mouse_in_area(f.left, f.top, f.right, f.bottom) != 0; }

// Whether the mouse lies on an entry of the list with one of the codes,
// scanned from the last entry to the first.
bool on_entry_with_code(List list, std::initializer_list<i32> codes) {
    // List entries are numbered from 1 to the list's size inclusive. A null entry is skipped, here
    // and in the scans below.
    for (i32 n = interior_panel.list_size(list); n >= 1; --n) {
        const Button2D* b = interior_panel.list_entry(list, n);
        if (!b || !on(*b)) continue;
        for (i32 code : codes)
            if (b->id == code) return true;
    }
    return false;
}

// True over an entry whose code differs from `code`. Being over no entry gives false, as does
// being over an entry that has the code, so false alone does not mean the code was found.
bool on_entry_without_code(List list, i32 code) {
    for (i32 n = interior_panel.list_size(list); n >= 1; --n) {
        const Button2D* b = interior_panel.list_entry(list, n);
        if (b && on(*b) && b->id != code) return true;
    }
    return false;
}

bool on_any_entry(List list) {
    for (i32 n = interior_panel.list_size(list); n >= 1; --n) {
        const Button2D* b = interior_panel.list_entry(list, n);
        if (b && on(*b)) return true;
    }
    return false;
}

// The code of the selected entry of a list; 0 when none is selected.
i32 selected_code(List list) {
    // With nothing selected the lookup is expected to give null, which becomes 0, so callers
    // cannot tell that case from an entry whose code is 0.
    const Button2D* b = interior_panel.list_entry(list, interior_panel.list_selection(list));
    return b ? b->id : 0;
}

// The interior panel's part of the common check while it is visible; -1
// when it does not decide.
i32 interior_rule(i32 lesson, i32 step) {
    using C = InteriorPanel::Control;
    // Inside the frame the answer is final: 0 refuses the input, 1 lets it through, and -1 is not
    // returned. The refusals depend on lesson and step, and what none of them catches is let
    // through.
    if (on_frame(interior_panel)) {
        if (lesson == 1 && step <= 13 && on_any_entry(InteriorPanel::CATALOGUE_LIST)) return 0;
        if (lesson == 1 && step == 13 && on_entry_with_code(InteriorPanel::ITEM_LIST, {9, 10, 11})) return 0;
        if (lesson == 1 && step >= 14 && step <= 17 && on_entry_with_code(InteriorPanel::ITEM_LIST, {5, 4})) return 0;
        if (lesson == 2 && step == 5 && on(interior_panel.control(C::DELETE_ITEM))) return 1;
        // Up to step 4 of lesson 6, catalogue entries with code 3 stay usable and the others are
        // refused. Add Room opens at step 5 and Delete Room at step 8.
        if (lesson == 6 && step <= 4 && on_entry_without_code(InteriorPanel::CATALOGUE_LIST, 3)) return 0;
        if (lesson == 6 && step < 5 && on(interior_panel.control(C::ADD_ROOM))) return 0;
        if (lesson == 6 && step < 8 && on(interior_panel.control(C::DELETE_ROOM))) return 0;
        if (lesson <= 2 && on_entry_with_code(InteriorPanel::CATEGORY_LIST, {1, 4})) return 0;
        return 1;
    }
    // Reached only with the mouse outside the frame, so these two refusals cover the parts of the
    // delete buttons that lie beyond it, in every lesson.
    if (on(interior_panel.control(C::DELETE_ITEM))) return 0;
    if (on(interior_panel.control(C::DELETE_ROOM))) return 0;
    return -1;
}

}  // namespace

// The first rule that matches decides, so refusals stand ahead of the wider permissions they cut
// into. Permissions build up with the lesson number: from 2 the recipe, menu, beverage and
// supplier panels, from 3 the staff, report and time controls, from 4 the floor and wall buttons.
// Input that no rule matches gives false.
bool TutorialPanel::passes_input() {
    const i32 lesson = tutorial.lesson, step = tutorial.current_step();
    const bool city = sys.game_mode == GAME_MODE_CITY;
    const i32 camera = city_view.mode;
    // Has to come first, because later rules would let bar buttons such as Play or Recipes
    // through. Options is only exempted here and still needs one of the rules below to pass.
    if (lesson == 6 && step >= 11 && step <= 16 && input_device.y >= bot_menu_bar.top_edge() && !on_bar(Bar::OPTIONS))
        return false;
    if (city && camera < 1 && on_bar(Bar::OPTIONS)) return true;
    if (city && camera >= 1 && camera <= 9) {
        if (on_bar(Bar::INTERIOR) || on_bar(Bar::OPTIONS)) return true;
        if (interior_panel.visible) {
            const i32 rule = interior_rule(lesson, step);
            // A decided 0 ends the whole check with false, while -1 goes on to the rules below.
            if (rule >= 0) return rule != 0;
        }
    }
    // The game option menu is asked only while the option menu is hidden. A visible option menu
    // with the mouse elsewhere falls through to the lesson rules.
    if (option_menu.visible) {
        if (option_menu.mouse_on_menu() || option_menu.mouse_on_open_popup()) return true;
    } else if (game_option_menu.is_shown() && game_option_menu.mouse_on_menu()) {
        return true;
    }
    if (lesson >= 2) {
        if (city && (on_bar(Bar::RECIPES) || on_bar(Bar::FOOD_MENU))) return true;
        RecipeMenuInterface& recipes = recipe_menu_interface;
        if (recipes.is_open()) {
            // These three refusals must precede the general panel test, which would accept the
            // same spots wherever they lie on the panel.
            if (lesson == 2 && step == 2 && recipes.mouse_on_courses()) return false;
            if (lesson == 2 && step == 6 && recipes.mouse_on_list_or_menu_controls()) return false;
            if (lesson == 5 && step == 6 && recipes.mouse_on_contest_button()) return false;
            if (recipes.mouse_on_panel()) return true;
        }
        FoodMenuPanel& menu = food_menu_interface;
        if (menu.is_open()) {
            // At this step Add is tested before the book, so it stays usable even where the two
            // overlap. Close and the rest of the book are refused, while the strip and page
            // buttons still pass through the test below.
            if (lesson == 2 && step == 1) {
                if (on(menu.control(FoodMenuPanel::ADD))) return true;
                if (on(menu.control(FoodMenuPanel::CLOSE)) || menu.mouse_on_book()) return false;
            }
            if (menu.mouse_on_book() || menu.mouse_on_strip() || on(menu.control(FoodMenuPanel::NEXT_PAGE)) ||
                on(menu.control(FoodMenuPanel::PREV_PAGE)))
                return true;
        }
        if (beverage_panel.visible && on_frame(beverage_panel)) return true;
        if (supplier_panel.visible && on_frame(supplier_panel)) return true;
    }
    if (lesson >= 3) {
        if (city &&
            (on_bar(Bar::RESTAURANT_LIST) || on_bar(Bar::CUSTOMERS) || on_bar(Bar::STAFF) || on_bar(Bar::REPORTS)))
            return true;
        // Play and Stop are withheld at step 25 of lesson 6; the other bar buttons above are not
        // affected.
        if (city && !(lesson == 6 && step == 25) && (on_bar(Bar::PLAY) || on_bar(Bar::STOP))) return true;
        if (restaurant_panel.mouse_on_scroll_bar()) return true;
        if (top_menu_bar.mouse_on_restaurant_list()) return true;
        if (chef_panel.is_shown()) {
            if (chef_panel.mouse_on_restaurant_or_transfer_button()) return false;
            if (chef_panel.mouse_on_panel() || chef_panel.mouse_on_open_popup()) return true;
        }
        // Over a visible report panel the answer is final, so the floor and wall rule below is not
        // reached. Only lesson 3 refuses its management and list buttons.
        if (report_panel.visible && on_frame(report_panel))
            return !(lesson == 3 && report_panel.mouse_on_management_or_list_button());
    }
    if (lesson >= 4 && (on_bar(Bar::FLOOR_UP) || on_bar(Bar::FLOOR_DOWN) || on_bar(Bar::WALLS))) return true;
    return false;
}

// Leads the player in two stages: arrows go to the category until it is selected, then to the item
// within it. If the category is selected but the item is not listed, nothing is drawn.
void TutorialPanel::point_at_category(i32 category_code, i32 item_code) {
    if (!interior_panel.visible) return;
    if (selected_code(InteriorPanel::CATEGORY_LIST) == category_code) {
        for (i32 n = interior_panel.list_size(InteriorPanel::ITEM_LIST); n >= 1; --n) {
            const Button2D* b = interior_panel.list_entry(InteriorPanel::ITEM_LIST, n);
            if (b && b->id == item_code) {
                draw_arrows_at(*b);
                return;
            }
        }
        return;
    }
    // Unlike the item scan above, this loop does not stop at a match, so each entry with the code
    // gets arrows.
    for (i32 n = 1; n <= interior_panel.list_size(InteriorPanel::CATEGORY_LIST); ++n) {
        const Button2D* b = interior_panel.list_entry(InteriorPanel::CATEGORY_LIST, n);
        if (b && b->id == category_code) draw_arrows_at(*b);
    }
}

// Adds a third stage to `point_at_category`: once category and item are both selected, arrows go
// to the first matching catalogue entry currently shown.
void TutorialPanel::point_at_catalogue_entry(i32 category_code, i32 item_code, i32 item_type, i32 item_info) {
    if (!interior_panel.visible) return;
    // An item list with at most one entry leaves nothing to choose, so it counts as fitting
    // whatever is selected.
    const bool item_fits =
        selected_code(InteriorPanel::ITEM_LIST) == item_code || interior_panel.list_size(InteriorPanel::ITEM_LIST) <= 1;
    if (selected_code(InteriorPanel::CATEGORY_LIST) != category_code || !item_fits) {
        point_at_category(category_code, item_code);
        return;
    }
    // Limits the search to the visible page, so no arrows are drawn for an entry scrolled out of
    // view. With 4 columns, 3 rows and first entry 9, the page would end at 9 + 12 - 1 = 20, but a
    // list of 15 entries cuts it to 15.
    const i32 first = interior_panel.first_shown_entry();
    const i32 last = std::min(first + current_display_mode.interior_columns * current_display_mode.interior_rows - 1,
                              interior_panel.list_size(InteriorPanel::CATALOGUE_LIST));
    for (i32 n = std::max(first, 1); n <= last; ++n) {
        const Button2D* b = interior_panel.list_entry(InteriorPanel::CATALOGUE_LIST, n);
        if (!b) continue;
        bool match;
        // In this category the entry's code is compared with `item_type` directly, only for item
        // code 8, and `item_info` is ignored.
        if (category_code == CATEGORY_RAW) {
            match = item_code == 8 && b->id == item_type;
        } else {
            // Elsewhere the entry's code is looked up as an item record and the record's type must
            // match. An `item_info` of 0 accepts any item of that type; another value demands that
            // exact code.
            const ItemInfo* info = item_res.get_info(b->id);
            match = info && info->type == item_type && (item_info == 0 || b->id == item_info);
        }
        if (match) {
            draw_arrows_at(*b);
            return;
        }
    }
}

// Answers only while the shown floor is the firm's last one. Floors are indexed from 0, so with
// three floors that is index 2; on another floor the result is false even if the selected room has
// the type.
bool TutorialPanel::selected_room_has_type(i32 room_type) {
    Firm* firm = city_view.current_firm();
    Floor* floor = city_view.shown_floor();
    if (!firm || !floor || floor != firm->get_floor(firm->floor_count() - 1)) return false;
    // Rooms are numbered from 1, unlike floors. The first room found with the selected id settles
    // the answer, and no such room gives false.
    for (i32 i = floor->rooms.count; i >= 1; --i) {
        const Room* room = floor->get_room(i);
        if (room && room->id == city_view.room_id) return room->room_type == room_type;
    }
    return false;
}
