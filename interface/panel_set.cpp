// The game's panel hooks as the interface answers them: which panels a
// view's frame processes, asks for input and draws, in their fixed orders,
// and the requests and questions the game puts to them.
#include "interface/panel_set.h"

#include <initializer_list>

#include "engine/app/input_device.h"
#include "engine/app/sys.h"
#include "engine/base/misc.h"
#include "engine/device/display_mode.h"
#include "engine/ui2d/bitmap_set.h"
#include "engine/ui2d/canvas.h"
#include "game/city/cinematics_panel.h"
#include "game/city/city.h"
#include "game/cityview/city_view.h"
#include "game/flow/game.h"
#include "interface/build/build_rt_bd_panel.h"
#include "interface/build/build_rt_ip_panel.h"
#include "interface/interior/interior_panel.h"
#include "interface/interior/item_detail_panel.h"
#include "interface/interior/performance_panels.h"
#include "interface/build/build_rt_rr_panel.h"
#include "interface/contest/cook_cont_reg_panel.h"
#include "interface/contest/cook_cont_cs_panel.h"
#include "interface/contest/cook_cont_score_broad.h"
#include "interface/contest/cook_cont_mini_game.h"
#include "interface/contest/cook_cont_win_lose_panel.h"
#include "interface/frontend/credits_screen.h"
#include "interface/frontend/demo_screen.h"
#include "interface/frontend/game_option_ex.h"
#include "interface/frontend/loading_progress.h"
#include "interface/frontend/main_menu.h"
#include "interface/frontend/option_menu.h"
#include "interface/frontend/sand_box_panel.h"
#include "interface/frontend/screen_fade.h"
#include "interface/frontend/select_campaign_panel.h"
#include "interface/frontend/system_menu_panel.h"
#include "interface/frontend/win_lose_screen.h"
#include "interface/business/close_firm_panel.h"
#include "interface/menus/supplier_panel.h"
#include "interface/business/upgrade_exterior_panel.h"
#include "interface/business/end_of_month_report.h"
#include "interface/hud/control_bar.h"
#include "interface/hud/adventure_panel.h"
#include "interface/hud/message_panel.h"
#include "interface/hud/tips_panel.h"
#include "interface/tutorial/tutorial_panel.h"
#include "interface/hud/hud_panels.h"
#include "interface/hud/mini_map.h"
#include "interface/hud/restaurant_panel.h"
#include "interface/menus/recipe_menu.h"
#include "interface/staff/staff_panel.h"
#include "interface/hud/top_menu_bar.h"
#include "interface/customers/chef_choice_panel.h"
#include "interface/customers/customer_dialog_panel.h"
#include "interface/customers/customer_panel.h"
#include "interface/customers/offer_dish_panel.h"
#include "interface/staff/chef_assignment_panel.h"
// The food-menu book and the beverage panel.
#include "interface/menus/beverage_panel.h"
#include "interface/menus/food_menu_panel.h"
#include "interface/staff/purchase_panel.h"
#include "interface/reports/report_list.h"
#include "interface/reports/report_management.h"
#include "interface/reports/report_panel.h"
#include "interface/reports/report_report.h"
#include "interface/reports/report_goal.h"
#include "interface/reports/recipe_research_report.h"
#include "interface/tutorial/tile_game_panel.h"
#include "platform/dinput.h"

namespace {

constexpr i32 kPageUp = DIK_PRIOR << PanelHooks::kKeyScanShift;
constexpr i32 kPageDown = DIK_NEXT << PanelHooks::kKeyScanShift;
constexpr i32 kF5 = DIK_F5 << PanelHooks::kKeyScanShift;
constexpr i16 kCampaignGame = 2;
constexpr i32 kF1 = DIK_F1 << PanelHooks::kKeyScanShift;
constexpr i32 kF2 = DIK_F2 << PanelHooks::kKeyScanShift;
// The recipe, food-menu, staff and customer panels' keys.
constexpr i32 kF3 = DIK_F3 << PanelHooks::kKeyScanShift, kF4 = DIK_F4 << PanelHooks::kKeyScanShift,
              kF6 = DIK_F6 << PanelHooks::kKeyScanShift, kF7 = DIK_F7 << PanelHooks::kKeyScanShift;

// The restaurant panels' keys act only while the view shows a restaurant.
bool looking_at_firm() { return city_view.mode >= CITY_MODE_INSPECT && city_view.mode <= CITY_MODE_ADJUST_ROOM; }
// The reports page's tab keys.
constexpr i32 kF8 = DIK_F8 << PanelHooks::kKeyScanShift, kF9 = DIK_F9 << PanelHooks::kKeyScanShift,
              kF10 = DIK_F10 << PanelHooks::kKeyScanShift, kF11 = DIK_F11 << PanelHooks::kKeyScanShift,
              kF12 = DIK_F12 << PanelHooks::kKeyScanShift;

// A reports page tab key: closes the hub shown on that tab, else opens the
// hub on the reports page and that tab. With `shift_blocks`, nothing while
// a shift key is held.
bool toggle_report_tab(i16 tab, bool shift_blocks) {
    if (game.tutorial_lesson == 1 || game.tutorial_lesson == 2) return true;
    if (shift_blocks && (input_device.event_modifiers & InputDevice::SHIFT)) return true;
    if (report_panel.visible && report_panel.section == ReportPanel::REPORTS && report_report_panel.tab == tab) {
        report_panel.close();
        return true;
    }
    city_view.close_panels(true, true, false);
    report_panel.section = ReportPanel::REPORTS;
    report_panel.list_open = 0;
    open_report_hub();
    report_report_panel.key_tab(tab);
    return true;
}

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

// ---- the loading screen ---------------------------------------------------------------------------------------

void InterfacePanels::init_loading_screen() {
    progress_res.load("PROGRESS");
    load_progress.init(&progress_res);
}

void InterfacePanels::release_loading_screen() { load_progress.release(); }
void InterfacePanels::begin_loading_screen(i32 screen) { load_progress.begin(screen); }
void InterfacePanels::loading_step(const char* text) { load_progress.step(text); }
void InterfacePanels::clear_loading_count() { load_progress.count_clear(); }
void InterfacePanels::end_loading_screen() { load_progress.end(); }
void InterfacePanels::echo_loading_steps(bool on) { load_progress.echo_steps = on ? 1 : 0; }

// ---- the tick step ------------------------------------------------------------------------------------------

// Every panel's step of the tick, in the game's fixed order: a panel may
// rely on those before it having stepped in the same tick.
const PanelStep kPanelStepOrder[] = {
    {"main_menu", [] { main_menu.process(); }},
    {"select_campaign_panel", [] { select_campaign_panel.process(); }},
    {"recipe_menu_interface", [] { recipe_menu_interface.process(); }},
    {"food_menu_interface", [] { food_menu_interface.process(); }},
    {"game_option_menu", [] { game_option_menu.process(); }},
    {"game_option_ex", [] { game_option_ex.process(); }},
    {"beverage_panel", [] { beverage_panel.process(); }},
    {"chef_assignment_panel", [] { chef_assignment_panel.process(); }},
    {"supplier_panel", [] { supplier_panel.process(); }},
    {"chef_panel", [] { chef_panel.process(); }},
    {"customer_panel", [] { customer_panel.process(); }},
    {"performance_panel", [] { performance_panel.process(); }},
    {"interior_panel", [] { interior_panel.process(); }},
    {"win_lose_screen", [] { win_lose_screen.process(); }},
    {"mini_map", [] { mini_map.process(); }},
    {"restaurant_panel", [] { restaurant_panel.process(); }},
    {"adventure_panel", [] { adventure_panel.process(); }},
    {"end_of_month_report", [] { end_of_month_report.process(); }},
    {"recipe_research_report", [] { recipe_research_report.process(); }},
    {"option_menu", [] { option_menu.process(); }},
    {"close_firm_panel", [] { close_firm_panel.process(); }},
    {"tips_panel", [] { tips_panel.process(); }},
    {"report_panel", [] { report_panel.process(); }},
    {"report_management_panel", [] { report_management_panel.process(); }},
    {"report_list_panel", [] { report_list_panel.process(); }},
    {"report_report_panel", [] { report_report_panel.process(); }},
    {"report_goal_panel", [] { report_goal_panel.process(); }},
    {"building_resturant_rename_panel", [] { building_resturant_rename_panel.process(); }},
    {"building_resturant_building_detail_panel", [] { building_resturant_building_detail_panel.process(); }},
    {"building_resturant_independent_panel", [] { building_resturant_independent_panel.process(); }},
    // The build wizard has no franchise step: no franchise panel steps here.
    {"upgrade_exterior_panel", [] { upgrade_exterior_panel.process(); }},
    {"buy_ingredients_panel", [] { buy_ingredients_panel.process(); }},
    {"message_panel", [] { message_panel.process(); }},
    {"tutorial_panel", [] { tutorial_panel.process(); }},
    {"item_detail_panel", [] { item_detail_panel.process(); }},
    {"perf_detail_panel", [] { perf_detail_panel.process(); }},
    {"cook_cont_reg_panel", [] { cook_cont_reg_panel.process(); }},
    {"cook_cont_cs_panel", [] { cook_cont_cs_panel.process(); }},
    {"cook_cont_score_broad", [] { cook_cont_score_broad.process(); }},
    {"cook_cont_win_lose_panel", [] { cook_cont_win_lose_panel.process(); }},
    {"cc_mini_game1_panel", [] { cc_mini_game_panel(1)->process(); }},
    {"cc_mini_game2_panel", [] { cc_mini_game_panel(2)->process(); }},
    {"cc_mini_game3_panel", [] { cc_mini_game_panel(3)->process(); }},
    {"cc_mini_game4_panel", [] { cc_mini_game_panel(4)->process(); }},
    {"cc_mini_game5_panel", [] { cc_mini_game_panel(5)->process(); }},
    // The tile game's board steps before the panels (GameHooks::panels_and_tickers).
    {"tile_game_panel", [] { tile_game_panel.process(); }},
    {"sand_box_panel", [] { sand_box_panel.process(); }},
    {"credits_screen", [] { credits_screen.process(); }},
    {"demo_screen", [] { demo_screen.process(); }},
    {"offer_favor_food_panel", [] { offer_favor_food_panel.process(); }},
    {"customer_dialog_panel", [] { customer_dialog_panel.process(); }},
    {"customer_dialog_select_chef_panel", [] { customer_dialog_select_chef_panel.process(); }},
    {"bot_menu_bar", [] { bot_menu_bar.process(); }},
    // The performance stage, a part of the game, steps after them (GameHooks::panels_and_tickers).
};

std::span<const PanelStep> panel_step_order() { return kPanelStepOrder; }

void InterfacePanels::process() {
    for (const PanelStep& step : kPanelStepOrder) step.run();
}

// ---- input ------------------------------------------------------------------------------------------------------

bool InterfacePanels::front_end_input() {
    if (demo_screen.detect(0)) return true;
    // The credits take every input while they play; the options dialog
    // opened from the title lies over it and has the input.
    if (credits_screen.visible) {
        Frame2D::detect(&credits_screen, 0);
        return true;
    }
    if (title_shown() && game_option_ex.visible) {
        Frame2D::detect(&game_option_ex, 0);
        return true;
    }
    // The system menu opened from the title lies over it and has the input.
    if (title_shown() && game_option_menu.open) {
        game_option_menu.detect();
        return true;
    }
    // While the title menu shows, the input pass ends with it: no city-view
    // key (Escape for the in-game menu among them) works at the title.
    Frame2D::detect(&main_menu, 0);
    if (title_shown()) return true;
    if (Frame2D::detect(&select_campaign_panel, 0) || select_campaign_panel.visible) return true;
    return Frame2D::detect(&sand_box_panel, 0) || sand_box_panel.visible;
}

PanelHooks::Input InterfacePanels::city_input(bool view_blocked) {
    // The system menu first, then the tutorial window (a lesson decides what
    // reaches the rest), the options dialog, the adventure panel and the
    // ingredient panel.
    bool used = game_option_menu.detect();
    if (!used) used = Frame2D::detect(&tutorial_panel, 0);
    // The options dialog.
    if (!used) used = Frame2D::detect(&game_option_ex, 0);
    if (!used) used = adventure_panel.detect();
    if (!used) used = Frame2D::detect(&buy_ingredients_panel, 0);
    if (!used) used = Frame2D::detect(&win_lose_screen, 0);
    // The research result card lies over the month's report, whose Proceed
    // it would otherwise hand the card's clicks: the card is asked first.
    used = Frame2D::detect(&recipe_research_report, u8(used)) || used;
    if (!used) used = Frame2D::detect(&end_of_month_report, 0);
    // An open research report, the month report's modal part and the
    // win-or-lose screen end the pass.
    if (recipe_research_report.visible) return INPUT_STOP;
    if (win_lose_screen.opened && win_lose_screen.visible) return INPUT_STOP;
    // The main menu, the campaign selection, the sandbox set-up, the credits
    // and the demo screen are asked before the city view (the game's view
    // input); while one is up, the pass has ended there.
    if (front_end_shown(true)) return INPUT_STOP;
    // The recipe panel, then the food-menu book; after them a pending place
    // entry or contest, or input switched off, ends the pass.
    if (!used) used = recipe_menu_interface.handle_input();
    if (!used) used = food_menu_interface.detect();
    if (view_blocked) return INPUT_STOP;
    // The wizard's steps: only one is shown at a time.
    if (!used) used = Frame2D::detect(&building_resturant_rename_panel, 0);
    if (!used) used = Frame2D::detect(&building_resturant_independent_panel, 0);
    if (!used) used = Frame2D::detect(&building_resturant_building_detail_panel, 0);
    if (!used) used = Frame2D::detect(&upgrade_exterior_panel, 0);
    if (!used) used = Frame2D::detect(&message_panel, 0);
    // The item detail panel, the performer detail panel.
    if (!used) used = Frame2D::detect(&item_detail_panel, 0);
    if (!used) used = Frame2D::detect(&perf_detail_panel, 0);
    // The offer-a-dish panel, over the customer panel.
    used = offer_favor_food_panel.handle_input(used) || used;
    if (!used) used = top_menu_bar.handle_input();
    // The staff panel.
    if (!used) used = chef_panel.detect();
    // The customer panel.
    if (!used) used = customer_panel.detect();
    // The performance group choice, then the interior catalogue.
    if (!used) used = Frame2D::detect(&performance_panel, 0);
    if (!used) used = Frame2D::detect(&interior_panel, 0);
    // The full map, then the restaurant list: a click the map used reaches
    // neither the list nor any panel after it.
    if (!used) used = hud_panels_input();
    if (!used) used = Frame2D::detect(&beverage_panel, 0);
    if (!used) used = Frame2D::detect(&chef_assignment_panel, 0);
    // The contest registration.
    if (!used) used = Frame2D::detect(&cook_cont_reg_panel, 0);
    if (!used) used = Frame2D::detect(&option_menu, 0);
    // The lists page lies over the management page when its restaurant
    // list is open: it is asked before the hub's pages.
    if (!used) used = report_list_panel.detect(0);
    // The report hub's page, then the hub (whose Escape and frame end the pass), then the close-firm panel
    // and the tips panel.
    if (!used)
        used = report_management_panel.detect(0) || report_report_panel.detect(0) || report_goal_panel.detect(0) ||
               report_panel.detect(0);
    if (!used) used = Frame2D::detect(&close_firm_panel, 0);
    if (!used) used = Frame2D::detect(&tips_panel, 0);
    if (!used) used = bot_menu_bar.detect();
    return used ? INPUT_USED : INPUT_FREE;
}

bool InterfacePanels::popup_input() {
    if (hud_popup_input()) return true;
    // The conversation's chef choice, else the conversation panel, takes the whole pass while it shows.
    if (customer_dialog_select_chef_panel.visible) {
        customer_dialog_select_chef_panel.detect(0);
        return true;
    }
    if (!customer_dialog_panel.visible) return false;
    // A press beside the conversation while the month's statement shows is
    // the statement's: its OK is the panel on top where the click lands.
    const Frame2D& talk = customer_dialog_panel;
    if (end_of_month_report.visible && input_device.press_count(0) != 0 &&
        !input_device.press_count_in_area(talk.left, talk.top, talk.right, talk.bottom, 0))
        return false;
    customer_dialog_panel.detect(0);
    return true;
}

// The bonus game that is up takes the input before the stage under it.
static bool mini_game_input() {
    for (i32 n = 1; n <= 5; ++n)
        if (Frame2D::detect(cc_mini_game_panel(n), 0)) return true;
    return false;
}

bool InterfacePanels::place_input() {
    // The tutorial window is offered the input first, and the options dialog
    // after the system menu; the place view's message pop-up was offered it
    // before. The ingredient panel and the contest registration after them;
    // a bonus game that is up before the stage under it; the cooking stage,
    // the score board and the result panel after them, each asked itself:
    // they cover the screen, and a click they leave is the hall's.
    return Frame2D::detect(&tutorial_panel, 0) || game_option_menu.detect() || Frame2D::detect(&game_option_ex, 0) ||
           Frame2D::detect(&option_menu, 0) || Frame2D::detect(&buy_ingredients_panel, 0) ||
           Frame2D::detect(&cook_cont_reg_panel, 0) || mini_game_input() ||
           (cook_cont_cs_panel.opened && cook_cont_cs_panel.detect(0)) ||
           (cook_cont_score_broad.opened && cook_cont_score_broad.detect(0)) ||
           (cook_cont_win_lose_panel.opened && cook_cont_win_lose_panel.detect(0)) ||
           (tile_game_panel.opened && tile_game_panel.detect(0));
}

bool InterfacePanels::city_key(i32 key) {
    const bool front_end = !front_end_shown(true);
    switch (key) {
    case kKeyEscape:
        if (option_menu.visible) {
            option_menu.close();
        } else {
            city_view.close_panels(true, true, false);
            option_menu.open();
            option_menu.show();
        }
        return true;
    case '0':
        if (front_end) bot_menu_bar.set_speed(0, true);
        return true;
    case '1':
    case '2':
    case '3':
    case '4':
        if (front_end) bot_menu_bar.set_speed(key - '0', false);
        return true;
    case 'P':
    case 'p':
        if (front_end) bot_menu_bar.set_speed(0, false);
        return true;
    case ' ': {
        // The contest registration and the adventure panel hold Space back.
        if (cook_cont_reg_panel.is_open() || adventure_panel.shown) return true;
        City* city = city_view.current_city();
        if (city && city->list_count(City::FIRMS) > 0) {
            const bool moved = input_device.event_modifiers & InputDevice::SHIFT ? top_menu_bar.previous_restaurant()
                                                                                 : top_menu_bar.next_restaurant();
            if (moved) top_menu_bar.announce_restaurant();
        }
        return true;
    }
    case kPageUp:
    case kPageDown: {
        // As the control bar's floor buttons, while they are offered; the
        // camera stops following.
        const bool up = key == kPageUp;
        if (city_view.shown_floor() &&
            bot_menu_bar.buttons[up ? ControlBar::FLOOR_UP : ControlBar::FLOOR_DOWN].enabled) {
            city_view.stop_follow(false);
            bot_menu_bar.step_floor(up ? 1 : -1);
        }
        return true;
    }
    case 'L':
    case 'l': toggle_system_menu(SystemMenuPanel::LOAD_PAGE); return true;
    case 'S':
    case 's': toggle_system_menu(SystemMenuPanel::SAVE_PAGE); return true;
    case 'M':
    case 'm': toggle_full_map(); return true;
    case kF5: toggle_restaurant_list(); return true;
    case 'A':
    case 'a':
        // The adventure panel, in campaigns: the key opens it and closes it again.
        if (game.game_type != kCampaignGame) return false;
        if (adventure_panel.shown) {
            adventure_panel.hide();
            adventure_panel.reset();
        } else {
            city_view.close_panels(true, true, false);
            adventure_panel.open();
            adventure_panel.show();
        }
        return true;
    case kF1:
        // The key opens the hub on the goal list, and closes the hub shown on it.
        if (game.tutorial_lesson == 1 || game.tutorial_lesson == 2) return true;
        if (report_panel.visible && report_panel.section == ReportPanel::GOALS &&
            report_goal_panel.page == ReportGoal::GOAL_PAGE) {
            report_panel.close();
            return true;
        }
        city_view.close_panels(true, true, false);
        report_panel.section = ReportPanel::GOALS;
        report_panel.list_open = 0;
        open_report_hub();
        report_goal_panel.update_goal_scroll();
        report_goal_panel.page = ReportGoal::GOAL_PAGE;
        return true;
    case kF2:
        if (game.tutorial_lesson == 1 || game.tutorial_lesson == 2) return true;
        if (report_panel.visible) {
            report_panel.close();
        } else {
            city_view.close_panels(true, true, false);
            open_report_hub();
        }
        return true;
    case 'G':
    case 'g': return toggle_report_tab(ReportReport::GRAPH, true);
    case kF8: return toggle_report_tab(ReportReport::RATINGS, false);
    case kF9: return toggle_report_tab(ReportReport::SALES, false);
    case kF10: return toggle_report_tab(ReportReport::STATISTICS, true);
    case kF11: return toggle_report_tab(ReportReport::INCOME, false);
    case kF12: return toggle_report_tab(ReportReport::COMMENTS, true);
    case kF3:
        // The recipe panel, with the control bar's recipe button.
        if (game.tutorial_lesson == 1) return true;
        if (recipe_menu_interface.open_flag) {
            recipe_menu_interface.hide();
            recipe_menu_interface.clear_lists();
        } else {
            city_view.close_panels(true, true, false);
            recipe_menu_interface.show();
        }
        bot_menu_bar.buttons[ControlBar::RECIPES].down = recipe_menu_interface.open_flag;
        return true;
    case kF4:
        // The food-menu book of the restaurant shown, with the control bar's menu button.
        if (game.tutorial_lesson == 1 || !looking_at_firm()) return true;
        if (food_menu_interface.open) {
            food_menu_interface.close_subpanels();
            food_menu_interface.close();
            food_menu_interface.hide_time = misc.get_time_ms();
        } else {
            city_view.close_panels(true, true, false);
            food_menu_interface.open = 1;
            food_menu_interface.load_menu();
        }
        bot_menu_bar.buttons[ControlBar::FOOD_MENU].down = food_menu_interface.open;
        return true;
    case kF6:
        // The staff panel of the restaurant shown, with the control bar's staff button.
        if (game.tutorial_lesson == 1 || game.tutorial_lesson == 2 || !looking_at_firm()) return true;
        if (chef_panel.shown) {
            chef_panel.close();
        } else {
            city_view.close_panels(true, true, false);
            chef_panel.open();
            chef_panel.show();
        }
        bot_menu_bar.buttons[ControlBar::STAFF].down = chef_panel.shown;
        return true;
    case kF7:
        // The customer panel of the restaurant shown.
        if (game.tutorial_lesson == 1 || game.tutorial_lesson == 2 || !looking_at_firm()) return true;
        if (customer_panel.open) {
            customer_panel.close();
        } else {
            city_view.close_panels(true, true, false);
            customer_panel.open_list();
        }
        return true;
    case 'O':
    case 'o':
        // The options dialog, in play only.
        if (!front_end) return false;
        if (game_option_ex.visible) {
            game_option_ex.close();
        } else {
            city_view.close_panels(false, false, false);
            game_option_ex.open(GameOptionEX::IN_GAME_MODE);
        }
        return true;
    default: return false;
    }
}

void InterfacePanels::place_escape(bool contest) {
    if (game_option_menu.open) {
        game_option_menu.close();
        return;
    }
    if (game_option_ex.visible) {
        game_option_ex.close();
        return;
    }
    if (!option_menu.visible && !contest) {
        option_menu.open();
        option_menu.show();
    }
}

// ---- drawing ----------------------------------------------------------------------------------------------------

void InterfacePanels::draw(Layer layer, i32 pass) {
    const bool title = title_shown();
    switch (layer) {
    case CITY_PANELS:
        // In z-order: the credits' black screen and scrollers first; while they play they cover every panel.
        Frame2D::disp(&credits_screen, pass);
        if (credits_screen.visible) break;
        Frame2D::disp(&main_menu, pass);
        Frame2D::disp(&select_campaign_panel, pass);
        Frame2D::disp(&cinematics_panel, pass);
        Frame2D::disp(&sand_box_panel, pass);
        // The full map lies under the in-game menu; it is never open at the title.
        mini_map.draw(pass);
        Frame2D::disp(&option_menu, pass);
        if (title) break;
        top_menu_bar.draw(pass);
        bot_menu_bar.disp(pass);
        chef_panel.disp(pass);
        customer_panel.disp(pass);
        Frame2D::disp(&performance_panel, pass);
        Frame2D::disp(&interior_panel, pass);
        // The win-or-lose screen and the research result card lie over all of these (CITY_OVER).
        // The recipe panel's body, then the food-menu book.
        recipe_menu_interface.disp(pass);
        // Without a render target its overlay (the list, the message box) is drawn here; with one, over the dish.
        if (!canvas.can_render()) recipe_menu_interface.disp_recipe_info(pass);
        food_menu_interface.disp(pass);
        restaurant_panel.draw(pass);
        adventure_panel.disp(pass);
        Frame2D::disp(&end_of_month_report, pass);
        Frame2D::disp(&close_firm_panel, pass);
        Frame2D::disp(&tips_panel, pass);
        Frame2D::disp(&cook_cont_reg_panel, pass);
        // The report hub, then its page inside it.
        Frame2D::disp(&report_panel, pass);
        Frame2D::disp(&report_management_panel, pass);
        Frame2D::disp(&report_list_panel, pass);
        Frame2D::disp(&report_report_panel, pass);
        Frame2D::disp(&report_goal_panel, pass);
        // The wizard's steps: only one is shown at a time.
        Frame2D::disp(&building_resturant_rename_panel, pass);
        Frame2D::disp(&building_resturant_building_detail_panel, pass);
        Frame2D::disp(&building_resturant_independent_panel, pass);
        Frame2D::disp(&upgrade_exterior_panel, pass);
        Frame2D::disp(&message_panel, pass);
        Frame2D::disp(&item_detail_panel, pass);
        Frame2D::disp(&perf_detail_panel, pass);
        Frame2D::disp(&buy_ingredients_panel, pass);
        // The offer-a-dish panel over the customer panel, then the customer conversation.
        Frame2D::disp(&offer_favor_food_panel, pass);
        Frame2D::disp(&customer_dialog_panel, pass);
        break;
    case CITY_OVER:
        // The research result card over the panels.
        Frame2D::disp(&recipe_research_report, pass);
        Frame2D::disp(&win_lose_screen, pass);
        if (!title) {
            top_menu_bar.draw_lists(pass);
            top_menu_bar.draw_notice(pass);
        }
        break;
    case CITY_PREVIEWS:
        // The sandbox set-up's preview lies over the panels drawn so far; its
        // arrow, theme list and name list lie over the preview.
        // The exterior upgrade panel's two views, then its pop-up and the lines to the chosen item.
        if (upgrade_exterior_panel.visible && canvas.can_render()) {
            canvas.render();
            upgrade_exterior_panel.render_previews();
            for (i32 p : {1, 2, 4}) upgrade_exterior_panel.disp_overlay(p);
        }
        // The interior catalogue's preview over its box.
        if (interior_panel.visible && canvas.can_render()) {
            canvas.render();
            interior_panel.render_preview();
        }
        // The uniforms tab's staff previews.
        if (report_management_panel.visible && canvas.can_render()) {
            canvas.render();
            report_management_panel.draw_previews();
        }
        // The stage's preview.
        if (perf_detail_panel.visible && canvas.can_render()) {
            canvas.render();
            perf_detail_panel.render_preview();
        }
        // The chef assignment panel's chef over its frame.
        if (chef_assignment_panel.visible && canvas.can_render()) {
            canvas.render();
            chef_assignment_panel.disp_preview();
        }
        // The customer panel's figure over its frame, the offer panel's previews over it.
        if (customer_panel.open && canvas.can_render()) {
            canvas.render();
            customer_panel.render_preview();
        }
        if (offer_favor_food_panel.visible && canvas.can_render()) {
            canvas.render();
            offer_favor_food_panel.render_previews();
        }
        // The conversation's two portraits over their bubbles.
        if (customer_dialog_panel.visible && canvas.can_render()) {
            canvas.render();
            customer_dialog_panel.render_portraits();
        }
        // The staff panel's portrait over its frame.
        if (chef_panel.shown && canvas.can_render()) {
            canvas.render();
            chef_panel.render_portrait();
        }
        // The recipe panel's dish over its body, then its overlay and pop-ups.
        if (recipe_menu_interface.open_flag && canvas.can_render()) {
            canvas.render();
            recipe_menu_interface.disp_preview();
            for (i32 p : {1, 2, 4}) recipe_menu_interface.disp_recipe_info(p);
        }
        // The item detail panel's preview, and its open amenity list over it.
        if (item_detail_panel.visible && canvas.can_render()) {
            canvas.render();
            item_detail_panel.render_preview();
            for (i32 p : {1, 2, 4}) item_detail_panel.disp_amenity_list(p);
        }
        // The credits' models, then their panels and faders over them.
        if (credits_screen.visible && canvas.can_render()) {
            canvas.render();
            credits_screen.render_views();
        }
        if (credits_screen.visible)
            for (i32 p : {1, 2, 4}) credits_screen.draw_overlay(p);
        // The food-menu book's turning leaf over its pages.
        if (food_menu_interface.leaf && canvas.can_render()) {
            canvas.render();
            food_menu_interface.render_book();
        }
        if (!sand_box_panel.visible || !canvas.can_render()) break;
        canvas.render();
        sand_box_panel.render_preview();
        for (i32 p : {1, 2, 4}) {
            sand_box_panel.disp_arrow(p);
            sand_box_panel.disp_themes(p);
            sand_box_panel.disp_name_list(p);
        }
        break;
    case CITY_LISTS:
        // The report hub's restaurant list and the reports page's period list over the pages.
        if (!title) report_panel.draw_list(pass);
        if (!title) report_report_panel.disp_period_list(pass);
        // The beverage panel and the chef assignment panel over the whole
        // food-menu book, their texts too: what was batched so far is drawn first.
        if (!title && beverage_panel.visible) {
            if (pass == 1 && canvas.can_render()) canvas.render();
            Frame2D::disp(&beverage_panel, pass);
        }
        if (!title && chef_assignment_panel.visible) {
            if (pass == 1 && canvas.can_render()) canvas.render();
            Frame2D::disp(&chef_assignment_panel, pass);
        }
        // The lists page's column chooser and city list.
        if (!title) report_list_panel.disp_overlays(pass);
        // The goals page's period list.
        if (!title) report_goal_panel.disp_period_list(pass);
        // The conversation's chef choice over the conversation.
        if (!title) Frame2D::disp(&customer_dialog_select_chef_panel, pass);
        break;
    case CITY_FRONT: demo_screen.disp(0); break;
    case CITY_ZOOMS:
        // The recipe panel's zoom window shows its dish.
        if (recipe_menu_interface.open_flag && canvas.can_render()) {
            canvas.render();
            recipe_menu_interface.disp_popup_preview();
        }
        break;
    case CITY_POPUPS:
        // The ingredient purchase panel's zoom over the panel.
        buy_ingredients_panel.disp_popup(pass);
        game_option_menu.disp(pass);
        // The options dialog.
        Frame2D::disp(&game_option_ex, pass);
        win_lose_screen.disp_easier_popup(pass);
        option_menu.disp_popups(pass);
        // The tips panel's category list over the other panels.
        tips_panel.disp_overlay(pass);
        // The contest registration's refusal box.
        cook_cont_reg_panel.disp_refusal_box(pass);
        // The food-menu book's delete question and the beverage panel's pop-ups.
        if (food_menu_interface.open) food_menu_interface.delete_popup.disp(u8(pass));
        beverage_panel.disp_popups(pass);
        break;
    case CITY_TOP:
        // The top bar's satisfaction pop-up, the tutorial window over it.
        if (!title) hud_popup_draw(pass);
        Frame2D::disp(&tutorial_panel, pass);
        break;
    case PLACE_TOP: Frame2D::disp(&tutorial_panel, pass); break;
    case PLACE_PANELS:
        // The ingredient panel, then the contest's panels with the bonus games over the stage, then the
        // tile-game panel with its tutorial box and result panel, under the in-game menu that can end it.
        Frame2D::disp(&buy_ingredients_panel, pass);
        Frame2D::disp(&cook_cont_reg_panel, pass);
        Frame2D::disp(&cook_cont_cs_panel, pass);
        Frame2D::disp(&cook_cont_score_broad, pass);
        Frame2D::disp(&cook_cont_win_lose_panel, pass);
        for (i32 n = 1; n <= 5; ++n) Frame2D::disp(cc_mini_game_panel(n), pass);
        Frame2D::disp(&tile_game_panel, pass);
        // The in-game menus over them, the options dialog after them.
        Frame2D::disp(&option_menu, pass);
        game_option_menu.disp(pass);
        Frame2D::disp(&game_option_ex, pass);
        // Then the recipe panel the ingredient panel or a script opens, and the contest's chef assignment.
        recipe_menu_interface.disp(pass);
        // Without a render target the overlay is drawn here; with one, over the dish below.
        if (!canvas.can_render()) recipe_menu_interface.disp_recipe_info(pass);
        Frame2D::disp(&chef_assignment_panel, pass);
        break;
    case PLACE_PREVIEWS:
        // The recipe panel's dish over its body, then its overlay and pop-ups and its zoom's dish.
        if (recipe_menu_interface.open_flag && canvas.can_render()) {
            canvas.render();
            recipe_menu_interface.disp_preview();
            for (i32 p : {1, 2, 4}) recipe_menu_interface.disp_recipe_info(p);
            canvas.render();
            recipe_menu_interface.disp_popup_preview();
        }
        // The cooking stage's dish over its box.
        if (cook_cont_cs_panel.visible && canvas.can_render()) {
            canvas.render();
            cook_cont_cs_panel.render_preview();
        }
        // The contest registration's chef view, then the team slots, buttons and close-up over it.
        if (cook_cont_reg_panel.team_step_shown() && canvas.can_render()) {
            canvas.render();
            cook_cont_reg_panel.render_view();
            for (i32 p : {1, 2, 4}) cook_cont_reg_panel.disp_step2_overlay(p);
        }
        break;
    case PLACE_POPUPS:
        // The chef assignment panel's chef over the panel.
        if (pass == 4 && chef_assignment_panel.visible && canvas.can_render()) {
            canvas.render();
            chef_assignment_panel.disp_preview();
        }
        // The ingredient purchase panel's zoom over the panel.
        buy_ingredients_panel.disp_popup(pass);
        option_menu.disp_popups(pass);
        // The contest registration's refusal box.
        cook_cont_reg_panel.disp_refusal_box(pass);
        // The cooking stage's message box.
        cook_cont_cs_panel.disp_dialog(pass);
        // The bonus games' help and result boxes over everything.
        for (i32 n = 1; n <= 5; ++n) cc_mini_game_panel(n)->disp_box(pass);
        break;
    }
}

void InterfacePanels::draw_fade() {
    screen_fade.update(sys.game_time_ms);
    screen_fade.draw();
}

// ---- questions ----------------------------------------------------------------------------------------------

bool InterfacePanels::title_shown() { return main_menu.opened && main_menu.visible; }

bool InterfacePanels::front_end_shown(bool with_title) {
    return demo_screen.open || credits_screen.visible || select_campaign_panel.visible || sand_box_panel.visible ||
           (with_title && title_shown());
}

bool InterfacePanels::system_menu_open() { return game_option_menu.open; }
bool InterfacePanels::in_game_menu_shown() { return option_menu.visible; }

bool InterfacePanels::over_bars(i32 x, i32 y) {
    const i32 h = current_display_mode.height;
    if (interior_panel.visible && x >= interior_panel.left && x <= interior_panel.right && y >= interior_panel.top &&
        y <= interior_panel.bottom)
        return true;
    if (top_menu_bar.shown && y >= 0 && y < TopMenuBar::kHeight) return true;
    return bot_menu_bar.shown && y >= h - ControlBar::kHeight && y < h;
}

bool InterfacePanels::over_lesson_window(i32 x, i32 y) {
    const TutorialPanel& w = tutorial_panel;
    return w.opened && w.visible && x >= w.left && x <= w.right && y >= w.top && y <= w.bottom;
}

bool InterfacePanels::covers_scene(i32 x, i32 y) {
    // The staff panel covers its frame, and the hire list while hiring.
    // The customer panel covers its frame.
    if (customer_panel.open && x >= 8 && x <= 240 && y >= 32 && y <= customer_panel.bottom_piece_top + 79) return true;
    const ChefInfoPanel& staff = chef_panel;
    const bool hire_list = staff.action == ChefInfoPanel::HIRE && staff.page != ChefInfoPanel::OVERVIEW_PAGE;
    if (staff.shown && y >= 32 &&
        ((x >= 8 && x <= 215 && y <= staff.bound_y2 - 30) || (hire_list && x > 215 && x <= 655 && y <= 340)))
        return true;
    const InteriorPanel& p = interior_panel;
    if (p.visible && x >= p.left && x <= p.right && y >= p.top && y <= p.bottom) return true;
    // The recipe panel.
    const RecipeMenuInterface& r = recipe_menu_interface;
    if (r.open_flag && x >= r.left && x <= r.right && y >= r.top && y <= r.bottom) return true;
    for (const Frame2D* d :
         {static_cast<const Frame2D*>(&item_detail_panel), static_cast<const Frame2D*>(&perf_detail_panel),
          static_cast<const Frame2D*>(&performance_panel)})
        if (d->visible && x >= wizard_x(d->left) && x <= wizard_x(d->right) && y >= wizard_y(d->top) &&
            y <= wizard_y(d->bottom))
            return true;
    // The food-menu book (its pages and its strip) and the beverage panel.
    const FoodMenuPanel& book = food_menu_interface;
    if (book.open) {
        for (const i16* r : {book.book_rect, book.strip_rect})
            if (x >= r[0] && x <= r[2] && y >= r[1] && y <= r[3]) return true;
    }
    const BeveragePanel& drinks = beverage_panel;
    if (drinks.visible && x >= drinks.left && x <= drinks.right && y >= drinks.top && y <= drinks.bottom) return true;
    return hud_panels_cover(x, y) || report_panel.covers(x, y);
}

bool InterfacePanels::wheel_taken() {
    return buy_ingredients_panel.visible || upgrade_exterior_panel.visible || report_panel.visible;
}

bool InterfacePanels::interior_shown() { return interior_panel.visible; }
void InterfacePanels::room_selected() { interior_panel.room_selected(); }

void InterfacePanels::open_item_panel(i32 view, i32 item) {
    constexpr i32 kStageView = 4;
    if (view == kStageView) perf_detail_panel.open(i16(item));
    if (view >= ItemDetailPanel::MODE_TABLE && view <= ItemDetailPanel::MODE_OTHER)
        item_detail_panel.open(u8(view), i16(item));
}

bool InterfacePanels::item_panel_shown() { return item_detail_panel.visible != 0; }

bool InterfacePanels::hides_status_line() {
    return item_detail_panel.visible || chef_panel.shown || food_menu_interface.open ||
           recipe_menu_interface.open_flag || customer_panel.open || restaurant_panel.visible ||
           adventure_panel.shown || mini_map.open || message_panel.visible || report_panel.visible;
}

bool InterfacePanels::save_enabled() { return option_menu.save_enabled; }
i32 InterfacePanels::speed_level(i32 multiplier) { return ControlBar::level_of_speed(multiplier); }

// ---- requests -----------------------------------------------------------------------------------------------

void InterfacePanels::set_speed(i32 level, bool pause_only) { bot_menu_bar.set_speed(level, pause_only); }
void InterfacePanels::hide_title() { main_menu.hide(); }
void InterfacePanels::title_city_built() { main_menu.put_aside_draw_distance(); }

void InterfacePanels::won(bool won) {
    win_lose_screen.show(won ? WinLoseScreen::WON : WinLoseScreen::LOST, WinLoseScreen::RESULT);
}

// The message panel and the month's report.
void InterfacePanels::messages_changed() { message_panel.messages_changed(); }
bool InterfacePanels::month_report_shown() { return end_of_month_report.visible != 0; }
void InterfacePanels::month_report() {
    end_of_month_report.open();
    end_of_month_report.show();
}

// The ingredient purchase panel.
void InterfacePanels::open_ingredients(i16 seller) { buy_ingredients_panel.show(seller); }
void InterfacePanels::set_ingredients_buyer(i16 unit) { buy_ingredients_panel.set_buyer(unit); }
bool InterfacePanels::ingredients_shown() { return buy_ingredients_panel.visible != 0; }
void InterfacePanels::open_recipe(i16 company_recipe) { recipe_menu_interface.show_recipe(company_recipe); }

void InterfacePanels::close_ingredients() {
    if (buy_ingredients_panel.visible) buy_ingredients_panel.close();
    // The recipe panel it may have opened for browsing.
    if (recipe_menu_interface.open_flag) recipe_menu_interface.hide();
}

void InterfacePanels::month_end() { win_lose_screen.show(WinLoseScreen::PROGRESS, WinLoseScreen::MONTHLY); }

void InterfacePanels::enable_save(bool on) {
    if (on)
        option_menu.enable_save();
    else
        option_menu.disable_save();
}

void InterfacePanels::place_entered() {
    option_menu.disable_save();
    option_menu.move_down();
}

void InterfacePanels::place_left(bool save_enabled) {
    if (save_enabled) option_menu.enable_save();
    option_menu.move_up();
}

void InterfacePanels::game_loaded(bool ok) {
    if (ok) {
        // The bar stays on show; its drop-down rows were built for the
        // world that is gone.
        top_menu_bar.close_popups();
        top_menu_bar.city_list_built = top_menu_bar.restaurant_list_built = 0;
    }
    tutorial_panel.reset();
    game_option_menu.close();
}

void InterfacePanels::open_staff_member(i16 unit_id) { chef_panel.open_on_member(unit_id); }
// The customer panel.
void InterfacePanels::open_customer(i16 unit_id) { customer_panel.open_on_customer(unit_id); }
// The customer conversation panel.
void InterfacePanels::open_conversation() { customer_dialog_panel.open(); }
void InterfacePanels::close_conversation() {
    if (customer_dialog_select_chef_panel.visible) customer_dialog_select_chef_panel.close();
    if (customer_dialog_panel.visible) customer_dialog_panel.close();
}
void InterfacePanels::close_chef_choice() {
    if (customer_dialog_select_chef_panel.visible) customer_dialog_select_chef_panel.close();
}
bool InterfacePanels::conversation_shown() { return customer_dialog_panel.visible != 0; }
void InterfacePanels::add_speech(i32 side, i16 speaker, const char* text) {
    customer_dialog_panel.add_speech(side, speaker, text);
}
void InterfacePanels::add_answer(i32 side, const char* text, bool shown) {
    customer_dialog_panel.add_choice(side, text, shown);
}
void InterfacePanels::delete_speech(i32 side) { customer_dialog_panel.delete_speech(side); }
i32 InterfacePanels::chosen_answer(i32 side) { return customer_dialog_panel.chosen(side); }
bool InterfacePanels::speech_read() { return customer_dialog_panel.speech_finished(); }
bool InterfacePanels::answer_chosen(i32 side) { return customer_dialog_panel.choice_made(side); }
i16 InterfacePanels::conversation_chef() { return customer_dialog_panel.chef; }
void InterfacePanels::allow_chef_choice(bool on) { customer_dialog_panel.chef_button.visible = u8(on); }

void InterfacePanels::back_to_title() { option_menu.return_to_main_menu(false); }
// The title menu behind a campaign's ending.
void InterfacePanels::show_title_menu() {
    main_menu.load_pictures();
    main_menu.show();
}

void InterfacePanels::saves_changed(i16 selected) { game_option_menu.refresh_file_list(selected); }

void InterfacePanels::close_all(bool restaurant_list, bool full_map) {
    if (option_menu.visible) option_menu.close();
    top_menu_bar.close_popups();
    // The staff panel, then the interior catalogue and the performance group choice.
    if (chef_panel.shown) chef_panel.close();
    // The customer panel.
    if (customer_panel.open) customer_panel.close();
    if (interior_panel.visible) interior_panel.close();
    if (performance_panel.visible) performance_panel.close();
    // In this order after the top bar's pop-ups:
    if (game_option_ex.visible) game_option_ex.close();
    // The food-menu book, the recipe panel, the beverage panel and the chef
    // assignment panel.
    if (food_menu_interface.open) {
        food_menu_interface.close_subpanels();
        food_menu_interface.close();
        food_menu_interface.hide_time = misc.get_time_ms();
    }
    if (recipe_menu_interface.open_flag) recipe_menu_interface.hide();
    if (beverage_panel.visible) beverage_panel.close();
    if (chef_assignment_panel.visible) chef_assignment_panel.close();
    if (game_option_menu.open) game_option_menu.close();
    // The full map with `full_map`, the restaurant list with `restaurant_list`.
    close_hud_panels(restaurant_list, full_map);
    // The adventure panel, then the report panels.
    if (adventure_panel.shown) {
        adventure_panel.hide();
        adventure_panel.reset();
    }
    report_panel.close();
    close_build_wizard();
    // Then the exterior upgrade panel, which gives its pictures back ten
    // seconds later, the message panel, the item detail panel and the
    // performer detail panel.
    upgrade_exterior_panel.close();
    message_panel.close();
    if (item_detail_panel.visible) item_detail_panel.close();
    if (perf_detail_panel.visible) perf_detail_panel.close();
    // Always: the contest registration, the closing panel, the tips and the
    // offer of a dish.
    if (cook_cont_reg_panel.visible) cook_cont_reg_panel.close();
    close_firm_panel.close();
    tips_panel.hide();
    if (offer_favor_food_panel.visible) offer_favor_food_panel.close();
    // With `dialogues` the city view closes buy_ingredients_panel and recipe_menu_interface (close_ingredients).
}

i32 InterfacePanels::update_fade(u32 now) {
    screen_fade.update(now);
    return screen_fade.alpha;
}

bool InterfacePanels::fading(Fade direction) {
    switch (direction) {
    case FADE_IN: return screen_fade.is_fading_in();
    case FADE_OUT: return screen_fade.is_fading_out();
    default: return screen_fade.is_fading();
    }
}

void InterfacePanels::start_fade(Fade direction, u32 seconds, u32 now) {
    if (direction == FADE_OUT) {
        screen_fade.set_fade_out_seconds(seconds);
        screen_fade.start_fade_out(now);
    } else {
        screen_fade.set_fade_in_seconds(seconds);
        screen_fade.start_fade_in(now);
    }
}

// ---- the contest registration ----------------------------------------------------------------------------------

// ---- the exterior upgrade panel ---------------------------------------------------------------------------------

void InterfacePanels::close_upgrade_panel() { upgrade_exterior_panel.close(); }

void InterfacePanels::flip_upgrade_star_waiver() {
    UpgradeExteriorPanel& p = upgrade_exterior_panel;
    p.star_waiver = u8(!p.star_waiver);
    p.list_id = 0;
    p.build_upgrade_list();
}

void InterfacePanels::open_contest_registration(i32 floor_id, i16 leading_chef) {
    cook_cont_reg_panel.open(floor_id, leading_chef);
}

bool InterfacePanels::contest_registration_open() { return cook_cont_reg_panel.is_open(); }

void InterfacePanels::close_contest_registration() {
    if (cook_cont_reg_panel.is_open()) cook_cont_reg_panel.close();
}

// ---- the cooking stage, the score board and the result panel --------------------------------------------

void InterfacePanels::show_cooking_stage() {
    if (cook_cont_cs_panel.opened) cook_cont_cs_panel.show();
}

bool InterfacePanels::cooking_stage_shown() { return cook_cont_cs_panel.visible != 0; }

void InterfacePanels::hide_cooking_stage() {
    if (chef_assignment_panel.visible) chef_assignment_panel.close();
    if (cook_cont_cs_panel.visible) cook_cont_cs_panel.hide();
}

void InterfacePanels::show_score_board() {
    if (cook_cont_score_broad.opened) cook_cont_score_broad.show();
}

bool InterfacePanels::score_board_shown() { return cook_cont_score_broad.visible != 0; }

void InterfacePanels::show_contest_result() {
    if (cook_cont_win_lose_panel.opened) cook_cont_win_lose_panel.show();
}

void InterfacePanels::close_contest_panels() {
    hide_cooking_stage();
    if (cook_cont_score_broad.visible) cook_cont_score_broad.hide();
    if (cook_cont_win_lose_panel.visible) cook_cont_win_lose_panel.hide();
    for (i32 n = 1; n <= 5; ++n)
        if (cc_mini_game_panel(n)->visible) cc_mini_game_panel(n)->close();
}
// ---- the contest's bonus games ------------------------------------------------------------------------------

void InterfacePanels::reset_mini_game_levels(bool all) {
    for (i32 n = 1; n <= (all ? 5 : 4); ++n) cc_mini_game_panel(n)->play_level = 0;
}

bool InterfacePanels::mini_game_open() { return cook_cont_cs_panel.mini_game_open(); }

void InterfacePanels::start_tile_game(const char* level, i32 slot, i32 easier, bool from_file) {
    if (tile_game_panel.opened) tile_game_panel.start(level, slot, easier, from_file);
}

void InterfacePanels::leave_tile_game() {
    if (tile_game_panel.visible) tile_game_panel.leave();
}

void InterfacePanels::close_tile_game() {
    if (tile_game_panel.visible) tile_game_panel.close();
}

void InterfacePanels::close_mini_games() {
    for (i32 n = 1; n <= 5; ++n) cc_mini_game_panel(n)->close();
    cook_cont_cs_panel.open_dialog(CookContCSPanel::DIALOG_MINI_GAME);
}

void InterfacePanels::research_day_started() { recipe_research_report.day_started(); }
void InterfacePanels::research_result(i16 recipe, i16 grade) { recipe_research_report.add_result(recipe, grade); }

// The recipe panel's view-only mode for scripts.
void InterfacePanels::open_recipe_view_only(i16 recipe) { recipe_menu_interface.open_view_only(recipe); }
bool InterfacePanels::recipe_panel_shown() { return recipe_menu_interface.open_flag != 0; }
void InterfacePanels::hide_recipe_panel() {
    if (!recipe_menu_interface.open_flag) return;
    recipe_menu_interface.hide();
    recipe_menu_interface.clear_lists();
}

// The tutorial window, for the lesson runner.
void InterfacePanels::tutorial_place(i32 x, i32 y, i32 w, i32 h) {
    tutorial_panel.restore();
    tutorial_panel.set_rect(x, y, w, h);
}

void InterfacePanels::tutorial_step_begun(bool new_step) {
    if (new_step) {
        tutorial_panel.minimise();
        tutorial_panel.restore();
    }
    tutorial_panel.step_announced = 0;
}

void InterfacePanels::tutorial_reset() { tutorial_panel.reset(); }

void InterfacePanels::tutorial_show() { tutorial_panel.show(); }

void InterfacePanels::tutorial_set_chef(i16 record) { tutorial_panel.lesson11_chef = record; }

// The credits.
void InterfacePanels::start_credits() {
    main_menu.hide();
    credits_screen.start();
}
bool InterfacePanels::credits_shown() { return credits_screen.visible != 0; }
