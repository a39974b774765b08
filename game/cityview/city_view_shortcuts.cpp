// The city view's panels in their input order and its keyboard shortcuts:
// Escape for the in-game menu, the game speed keys, the keys that open the
// management panels and reports, switch restaurants, floors and the walls,
// and the developer keys. A key whose panel is not part of the game yet
// does nothing.
#include "engine/app/input_device.h"
#include "engine/app/sys.h"
#include "game/business/group.h"
#include "game/flow/mysterious_item.h"
#include "game/cityview/city_view.h"
#include "game/city/city.h"
#include "game/flow/game.h"
#include "game/script/dialog_system.h"
#include "interface/build/build_rt_bd_panel.h"
#include "interface/build/build_rt_ip_panel.h"
#include "interface/build/build_rt_rr_panel.h"
#include "interface/hud/control_bar.h"
#include "interface/frontend/sand_box_panel.h"
#include "interface/hud/top_menu_bar.h"
#include "interface/frontend/demo_screen.h"
#include "interface/frontend/main_menu.h"
#include "interface/frontend/option_menu.h"
#include "interface/frontend/select_campaign_panel.h"
#include "interface/frontend/system_menu_panel.h"
#include "interface/frontend/win_lose_screen.h"
#include "platform/dinput.h"

namespace {

constexpr i32 kEscape = 27;
constexpr i32 kEscapeScan = 1;
constexpr i32 kScanShift = 8;
constexpr i32 kPageUp = DIK_PRIOR << kScanShift;
constexpr i32 kPageDown = DIK_NEXT << kScanShift;
constexpr float kDeveloperCash = 100000.0f;

// The L and S keys: the system menu on the key's page; the key of the page
// that is open closes the menu, the other page's key opens it again on its
// own page.
void toggle_system_menu(i32 page) {
    const bool same_page = game_option_menu.open && game_option_menu.page == page;
    if (game_option_menu.open)
        game_option_menu.close();
    else
        city_view.close_panels(true, true, false);
    if (same_page) return;
    game_option_menu.select_page(page);
    game_option_menu.show();
}

}  // namespace

bool CityView::front_end_closed() {
    // The credits count here once they exist.
    return !(main_menu.opened && main_menu.visible) && !select_campaign_panel.visible && !sand_box_panel.visible &&
           !demo_screen.open;
}

void CityView::close_panels(bool restaurant_list, bool full_map, bool dialogues) {
    if (option_menu.visible) option_menu.close();
    top_menu_bar.close_popups();
    // In this order after the top bar's pop-ups, once each exists: the staff panel, interior_panel, performance_panel,
    // game_option_ex, customer_panel, food_menu_interface, recipe_menu_interface,
    // beverage_panel, chef_assignment_panel and cook_cont_reg_panel close here once they exist.
    if (game_option_menu.open) game_option_menu.close();
    // The full map (full_map) and the restaurant list (restaurant_list, else
    // only its selection), the adventure panel and the report panels close here once they exist.
    close_build_wizard();
    // Then upgrade_exterior_panel, message_panel,
    // item_detail_panel and perf_detail_panel follow here once they exist.
    (void)restaurant_list;
    (void)full_map;
    // Always: cook_cont_reg_panel, close_firm_panel, tips_panel,
    // offer_favor_food_panel reset here once they exist.
    // With `dialogues`, the customer dialogues, buy_ingredients_panel and recipe_menu_interface close here once they exist.
    if (dialogues) dialog_system.clear();
}

CityView::PanelInput CityView::panels_input() {
    // The system menu first; game_option_ex, the tutorial, adventure and
    // ingredient panels are asked after it here once they exist.
    bool used = game_option_menu.detect();
    if (!used) used = Frame2D::detect(&win_lose_screen, 0);
    // The month and research reports are asked here once they exist; an open
    // research report, the month report's modal part and the win-or-lose
    // screen end the pass.
    if (win_lose_screen.opened && win_lose_screen.visible) return PANELS_STOP;
    // The main menu, the campaign selection, the sandbox set-up, the credits
    // and the demo screen are asked before the city view (the game's view
    // input); while one is up, the pass has ended there.
    if (!front_end_closed()) return PANELS_STOP;
    // The recipe and food menu interfaces are asked here once they exist;
    // after them a pending place entry or contest, or input switched off,
    // ends the pass.
    if (picking_blocked || contest_pending || !input_enabled) return PANELS_STOP;
    // The building, upgrade, message, detail and favour panels, the top bar,
    // the staff, customer, performance and interior panels, the mini map and
    // the restaurant, beverage, chef assignment and contest panels are asked
    // here in that order once they exist.
    if (!used) used = Frame2D::detect(&option_menu, 0);
    // The wizard's steps: only one is shown at a time.
    if (!used) used = Frame2D::detect(&building_resturant_building_detail_panel, 0);
    if (!used) used = Frame2D::detect(&building_resturant_independent_panel, 0);
    if (!used) used = Frame2D::detect(&building_resturant_rename_panel, 0);
    if (!used) used = top_menu_bar.handle_input();
    // The report panels, the close-firm panel and the tips panel here once they exist.
    if (!used) used = bot_menu_bar.detect();
    return used ? PANELS_USED : PANELS_FREE;
}

void CityView::toggle_walls() {
    wall_display = u8(kDefaultWallDisplay - wall_display);
    refresh_city(kRefreshFloorMeshes);
    remove_upgrade_actors();
}

void CityView::developer_keys() {
    if (input_device.event_type != InputDevice::KEY_DOWN || input_device.event_is_mouse) return;
    const u16 m = input_device.event_modifiers;
    const bool shift = (m & InputDevice::SHIFT) != 0, ctrl = (m & InputDevice::CTRL) != 0,
               alt = (m & InputDevice::ALT) != 0;
    const i32 key = input_device.event_key;
    if (shift && alt && !ctrl) {
        switch (key) {
        case DIK_W:
            // The game's next serial number is drawn here once serials exist.
            break;
        case DIK_C:
            if (GroupBase* company = group_array.get(1)) company->add_cash(kDeveloperCash);
            break;
        case DIK_V:
            if (sys.developer_mode) game.check_end_conditions(1);
            break;
        default: break;
        }
    } else if (ctrl && alt && !shift) {
        // Ctrl+Alt+E flips the exterior-upgrade panel's extended list here once that panel exists.
        if (key == DIK_A) mysterious_item_array.give_all(1);
    }
}

i32 CityView::shortcut_key() {
    if (input_device.event_type != InputDevice::KEY_DOWN || input_device.event_is_mouse) return 0;
    if (input_device.event_key == kEscapeScan) return kEscape;
    if (input_device.event_char) return input_device.event_char;
    return input_device.event_key << kScanShift;
}

i32 CityView::process_shortcuts() {
    if (sys.input_hold > 0) return 0;
    const i32 key = shortcut_key();
    if (key == 0) return 0;
    const bool front_end = front_end_closed();
    switch (key) {
    case kEscape:
        if (option_menu.visible) {
            option_menu.close();
        } else {
            close_panels(true, true, false);
            option_menu.open();
            option_menu.show();
        }
        break;
    case '0':
        if (front_end) bot_menu_bar.set_speed(0, true);
        break;
    case '1':
    case '2':
    case '3':
    case '4':
        if (front_end) bot_menu_bar.set_speed(key - '0', false);
        break;
    case 'P':
    case 'p':
        if (front_end) bot_menu_bar.set_speed(0, false);
        break;
    case ' ':
        // The contest registration and the adventure panel hold Space back here once they exist.
        if (current_city() && current_city()->list_count(City::FIRMS) > 0) {
            if (input_device.event_modifiers & InputDevice::SHIFT)
                top_menu_bar.previous_restaurant();
            else
                top_menu_bar.next_restaurant();
        }
        break;
    case 'W':
    case 'w':
        if (current_firm() && shown_floor()) toggle_walls();
        break;
    case kPageUp:
    case kPageDown: {
        // As the control bar's floor buttons, while they are offered; the
        // camera stops following.
        const bool up = key == kPageUp;
        if (shown_floor() && bot_menu_bar.buttons[up ? ControlBar::FLOOR_UP : ControlBar::FLOOR_DOWN].enabled) {
            stop_follow(false);
            bot_menu_bar.step_floor(up ? 1 : -1);
        }
        break;
    }
    case 'L':
    case 'l': toggle_system_menu(SystemMenuPanel::LOAD_PAGE); break;
    case 'S':
    case 's': toggle_system_menu(SystemMenuPanel::SAVE_PAGE); break;
    default:
        // A opens the adventure panel in campaigns, G and F1 to F12 the
        // report pages and panels, M the full map and O the option panel,
        // here once each of them exists.
        break;
    }
    developer_keys();
    return key;
}
