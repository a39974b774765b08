/*
 * Passes the city view's set-up, tick and input calls on to the full map and the restaurant list,
 * the map first. The satisfaction pop-up is reached through the top bar's own flags and stays
 * apart from those calls. The toggles and close_hud_panels keep no state here: they read each
 * panel's open or visible flag, and closing the map or the list pairs a hide with a reset.
 */
#include "interface/hud/hud_panels.h"

#include "engine/app/input_device.h"
#include "game/business/firm.h"
#include "game/cityview/city_view.h"
#include "game/flow/game.h"
#include "interface/build/build_rt_bd_panel.h"
#include "interface/hud/top_menu_bar.h"
#include "interface/hud/mini_map.h"
#include "interface/hud/restaurant_panel.h"
#include "interface/customers/customer_panel.h"
#include "interface/staff/staff_panel.h"
#include "interface/reports/report_panel.h"
#include "interface/interior/interior_panel.h"
#include "interface/menus/food_menu_panel.h"
#include "interface/menus/recipe_menu.h"
#include "interface/business/upgrade_exterior_panel.h"

void hud_panels_init() {
    mini_map.init();
    restaurant_panel.init();
}

void hud_panels_deinit() {
    mini_map.deinit();
    restaurant_panel.deinit();
}

void hud_panels_process() {
    mini_map.process();
    restaurant_panel.process();
}

// The list is asked only when the map has not used the input, so one click cannot act on both.
bool hud_panels_input() { return mini_map.handle_input() || restaurant_panel.detect(); }

void hud_popup_draw(i32 pass) {
    if (top_menu_bar.shown) top_menu_bar.draw_satisfaction_popup(pass);
}

bool hud_popup_input() {
    if (!top_menu_bar.shown || !top_menu_bar.popup_open) return false;
    top_menu_bar.handle_popup_input();
    return true;
}

bool hud_panels_cover(i32 x, i32 y) {
    const RestaurantPanel& list = restaurant_panel;
    // The edges count as covered: with bottom_y 300, point (248, 300) is on the list and (249,
    // 300) is not.
    return list.visible && list.view_mode == RestaurantPanel::LIST_VIEW && x >= 8 && x <= 248 && y >= 32 &&
           y <= list.bottom_y;
}

void toggle_full_map() {
    if (chef_panel.shown) chef_panel.close();
    if (food_menu_interface.open) {
        food_menu_interface.close_subpanels();
        food_menu_interface.close();
    }
    if (recipe_menu_interface.open_flag) recipe_menu_interface.hide();
    if (customer_panel.open) customer_panel.close();
    report_panel.close();
    if (interior_panel.visible) interior_panel.close();
    if (mini_map.open) {
        mini_map.hide();
        mini_map.reset();
    } else {
        // A restaurant on show is left as the top bar's Leave leaves it: the
        // map closes itself while one is current, so it would not stay open.
        if (city_view.current_firm()) TopMenuBar::leave_restaurant();
        mini_map.prepare();
        mini_map.show();
    }
    upgrade_exterior_panel.close();
    close_build_wizard();
}

void open_restaurant_list() { restaurant_panel.open_from_view(); }

void toggle_restaurant_list() {
    // In lessons 1 and 2 the key does nothing, neither opening nor hiding the list.
    if (game.tutorial_lesson == 1 || game.tutorial_lesson == 2) return;
    if (restaurant_panel.visible) {
        restaurant_panel.hide();
        restaurant_panel.reset();
        return;
    }
    city_view.close_panels(true, true, false);
    restaurant_panel.open_from_view();
}

void close_hud_panels(bool restaurant_list, bool full_map) {
    if (full_map && mini_map.open) {
        mini_map.hide();
        mini_map.reset();
    }
    if (restaurant_list && restaurant_panel.visible) {
        restaurant_panel.hide();
        restaurant_panel.reset();
    } else if (!restaurant_list) {
        // Reached only when the caller keeps the list; a request to close a list already hidden
        // leaves its selection alone.
        restaurant_panel.clear_selection();
    }
}
