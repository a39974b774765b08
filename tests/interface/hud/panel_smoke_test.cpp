// Every panel, one row each, over the one-restaurant game at every display
// preset: opened, three ticks, a frame that draws pictures of the panel's
// own set with nothing missing and nothing wholly off the screen, Escape or
// its close hides it, and 10,001 ms later the textures it took are given
// back. Each later panel adds its row.
#include <gtest/gtest.h>

#include <strings.h>

#include <map>
#include <string>

#include "engine/app/config.h"
#include "engine/app/help_system.h"
#include "engine/device/display_mode.h"
#include "engine/device/texture.h"
#include "engine/device/texture_manager.h"
#include "engine/ui2d/bitmap_set.h"
#include "engine/ui2d/font.h"
#include "platform/clock.h"
#include "game/cityview/city_view.h"
#include "game/business/firm.h"
#include "game/state/panel_hooks.h"
#include "game/interior/floor.h"
#include "game/interior/item.h"
#include "game/interior/item_stage.h"
#include "game/res/item_res.h"
#include "engine/base/mem.h"
#include "game/contest/cook_contest.h"
#include "game/interior/place.h"
#include "interface/contest/cook_cont_reg_panel.h"
#include "interface/tutorial/tile_game_panel.h"
#include "interface/contest/cook_cont_cs_panel.h"
#include "interface/contest/cook_cont_score_broad.h"
#include "interface/contest/cook_cont_win_lose_panel.h"
#include "interface/contest/cook_cont_mini_game.h"
#include "interface/frontend/game_option_ex.h"
#include "interface/frontend/option_menu.h"
#include "interface/frontend/system_menu_panel.h"
#include "interface/business/close_firm_panel.h"
#include "interface/business/end_of_month_report.h"
#include "interface/customers/customer_panel.h"
#include "interface/hud/control_bar.h"
#include "interface/hud/adventure_panel.h"
#include "interface/hud/message_panel.h"
#include "interface/hud/tips_panel.h"
#include "interface/hud/hud_panels.h"
#include "interface/hud/mini_map.h"
#include "interface/hud/restaurant_panel.h"
#include "interface/hud/top_menu_bar.h"
#include "interface/staff/staff_panel.h"
#include "interface/business/upgrade_exterior_panel.h"
#include "interface/staff/purchase_panel.h"
#include "interface/staff/chef_assignment_panel.h"
#include "game/business/company_recipe.h"
#include "game/business/food_menu.h"
#include "game/res/recipe_res.h"
#include "interface/reports/report_list.h"
#include "interface/reports/report_management.h"
#include "interface/reports/report_report.h"
#include "interface/reports/report_goal.h"
#include "interface/reports/recipe_research_report.h"
#include "interface/reports/report_panel.h"
#include "interface/interior/interior_panel.h"
#include "interface/interior/item_detail_panel.h"
#include "interface/menus/recipe_menu.h"
#include "interface/interior/performance_panels.h"
#include "interface/menus/beverage_panel.h"
#include "interface/menus/food_menu_panel.h"
#include "game/tutorial/tutorial.h"
#include "interface/tutorial/tutorial_panel.h"
#include "tests/support/guests.h"
#include "tests/support/one_restaurant.h"
#include "tests/support/contest_hall.h"
#include "tests/support/panel_driver.h"

namespace {

using panel_test::PanelDriver;

// Where the panel is opened: inside the Rome restaurant, in its street, or
// over a contest hall the place view shows (drawn with the place view's layers).
enum Fixture : u8 { INSIDE, STREET, HALL };

struct PanelRow {
    const char* name;
    void (*open)();
    // Escape, or the panel's own close.
    void (*close)(PanelDriver& driver);
    bool (*shown)();
    const BmpRes* set;
    Fixture fixture;
    std::initializer_list<i32> presets;
    // Textures the panel keeps by design once opened, until it is released.
    const char* kept = "";
};

constexpr i32 kEscape = 27;

// A small stage placed once in the shown restaurant.
i32 small_stage() {
    Floor* floor = city_view.shown_floor();
    for (i32 i = 1; floor && i <= floor->all_items.count; ++i)
        if (Item* it = floor->get_item(i); it && it->as_stage()) return it->id;
    i32 x = 0, y = 0;
    if (!floor || !floor->find_free_cell(floor->width / 2, floor->height / 2, &x, &y, 0, 60, true)) return 0;
    const i32 id = floor->add_item(item_res.find_info_by_name("SmallStage"), 0, x, y, false, true);
    ItemStage* stage = item_array.get(id) ? item_array.get(id)->as_stage() : nullptr;
    if (!stage) return 0;
    return id;
}

void open_on_first_table() {
    Floor* floor = city_view.shown_floor();
    for (i32 i = 1; floor && i <= floor->all_items.count; ++i)
        if (Item* it = floor->get_item(i); it && it->type == ITEM_TYPE_DINING_TABLE) {
            panels().open_item_panel(ItemDetailPanel::MODE_TABLE, it->id);
            return;
        }
}

// A place holding the sample contest, its registration opened.
void open_contest_registration() {
    Place* hall = mem_new<Place>();
    floor_array.add(hall);
    hall->init(0, 30, 30);
    hall->contest->set_definition("SPRING.TXT");
    panels().open_contest_registration(hall->id, 0);
}
// The chef assignment panel on the first dish of the shown restaurant's
// menu, a soup put on it when the menu is empty.
void open_chef_assignment() {
    Firm* firm = city_view.current_firm();
    FoodMenu* menu = firm ? firm->get_food_menu() : nullptr;
    if (!menu) return;
    if (menu->dish_count() == 0) {
        const i16 recipe = i16(recipe_array.add(recipe_res.find_recipe("ONIONSP"), true, 0));
        menu->set_dish(recipe, recipe_array.get(recipe)->price, FoodMenuDish::ORIGIN_PANEL, "", 0);
    }
    chef_assignment_panel.open(menu->id, 1);
}
// The customer panel on a guest of the shown restaurant, one added when it has none.
void open_customer_page() {
    Firm* firm = city_view.current_firm();
    Floor* floor = city_view.shown_floor();
    if (!firm || !floor) return;
    i16 guest = 0;
    for (i32 i = 1; i <= firm->unit_count() && !guest; ++i)
        if (Unit* u = unit_array.get(firm->get_unit_id(i)); u && u->as_customer()) guest = u->id;
    if (!guest) {
        const std::vector<UnitCustomer*> added = guests::add(*firm, *floor, 1);
        if (!added.empty()) guest = added[0]->id;
    }
    customer_panel.open_on_customer(guest);
}
constexpr std::initializer_list<i32> kAllPresets = {0, 1, 2, 3, 4, 5};
constexpr std::initializer_list<i32> kTilePresets = {2, 3, 4, 5};
void close_tile_game(PanelDriver&) { panels().close_tile_game(); }

// The sample contest's hall with a team of two, round 1 choosing its dish;
// for the board round 1 scored, for the result both rounds, the player first.
void open_cooking_stage() {
    contest_hall::open(2);
    panels().show_cooking_stage();
}
void open_score_board() {
    if (CookContest* contest = contest_hall::open(2)) contest_hall::set_scores(*contest, 1, {90, 80, 70});
    panels().show_score_board();
    // Slid in: the button comes from beyond the right edge during the first second.
    cook_cont_score_broad.show_time -= CookContScoreBroad::kSlideMs;
}
void open_contest_result() {
    if (CookContest* contest = contest_hall::open(2)) {
        contest_hall::set_scores(*contest, 1, {90, 80, 70});
        contest_hall::set_scores(*contest, 2, {90, 80, 70});
    }
    panels().show_contest_result();
}
// A bonus game in the sample contest's hall, its help up.
template <i32 N>
void open_mini_game() {
    contest_hall::open(2);
    game_config.contest_flags = 0x0F;
    cc_mini_game_panel(N)->start();
}
template <i32 N>
void close_mini_game(PanelDriver&) {
    if (cc_mini_game_panel(N)->visible) cc_mini_game_panel(N)->close();
}

// The options dialog by the O key on a tab; closed by O and released.
void open_options(i32 tab) {
    panels().city_key('O');
    game_option_ex.select_tab(tab);
}
void close_options(PanelDriver& driver) {
    if (game_option_ex.visible) driver.key('O');
    Frame2D::close(&game_option_ex);
    Frame2D::open(&game_option_ex, -1, -1, 0, 0, 0, 1, 0);
}

const PanelRow kRows[] = {
    {"control_bar", [] { bot_menu_bar.init(); }, [](PanelDriver&) { bot_menu_bar.deinit(); },
     [] { return bot_menu_bar.shown != 0; }, &bottom_bar_res, INSIDE, kAllPresets},
    {"top_bar", [] { top_menu_bar.init(); }, [](PanelDriver&) { top_menu_bar.deinit(); },
     [] { return top_menu_bar.shown != 0; }, &top_bar_res, INSIDE, kAllPresets},
    {"option_menu",
     [] {
         option_menu.open();
         option_menu.show();
     },
     [](PanelDriver& driver) { driver.key(kEscape); }, [] { return option_menu.visible != 0; }, &option_menu_res,
     STREET, kAllPresets},
    {"system_menu",
     [] {
         game_option_menu.select_page(SystemMenuPanel::SAVE_PAGE);
         game_option_menu.show();
     },
     [](PanelDriver&) { game_option_menu.close(); }, [] { return game_option_menu.open != 0; }, &game_option_res,
     STREET, kAllPresets},
    // The full map has no Escape: its close button shuts it.
    {"full_map", toggle_full_map,
     [](PanelDriver& driver) {
         if (mini_map.open) driver.click_help("CloseMap");
     },
     [] { return mini_map.open != 0; }, &mini_map_res, INSIDE, kAllPresets},
    // Opened inside on the restaurant's detail view, in the street on the list.
    {"restaurant_detail", open_restaurant_list,
     [](PanelDriver& driver) {
         if (restaurant_panel.visible) driver.key(kEscape);
     },
     [] { return restaurant_panel.visible != 0; }, &restaurant_panel_res, INSIDE, kAllPresets},
    {"restaurant_list", open_restaurant_list,
     [](PanelDriver& driver) {
         if (restaurant_panel.visible) driver.key(kEscape);
     },
     [] { return restaurant_panel.visible != 0; }, &restaurant_panel_res, STREET, kAllPresets},
    // The staff panel on its overview, as the control bar's Staff button opens it; the item
    // previews' and the performers' pictures stay, shared with the interior panels.
    {"staff_panel",
     [] {
         chef_panel.open();
         chef_panel.show();
     },
     [](PanelDriver& driver) {
         if (chef_panel.shown) driver.click_help("CloseCh");
     },
     [] { return chef_panel.shown != 0; }, &chef_panel_res, INSIDE, kAllPresets, "ITEMPREV PERFIN "},
    {"message_panel", [] { message_panel.open(); }, [](PanelDriver& driver) { driver.click_help("CloseInt"); },
     [] { return message_panel.visible != 0; }, &message_panel_res, INSIDE, kAllPresets},
    // The close menu's Cancel row, clicked in a fresh frame.
    {"close_menu", [] { close_firm_panel.open(CloseFirmPanel::CLOSE_MENU); },
     [](PanelDriver& driver) {
         if (!close_firm_panel.visible) return;
         driver.frame();
         i32 box[4];
         close_firm_panel.row_box(CloseFirmPanel::ROW_CANCEL, box);
         driver.input.press(0, (box[0] + box[2]) / 2, (box[1] + box[3]) / 2);
         game_hooks.view_input(GAME_MODE_CITY);
         driver.input.idle();
     },
     [] { return close_firm_panel.visible != 0; }, &close_panel_res, INSIDE, kAllPresets},
    // The opening sign goes by itself.
    {"opening_sign", [] { close_firm_panel.open(CloseFirmPanel::GRAND_OPENING); },
     [](PanelDriver&) {
         for (i32 k = 0; k < 100 && close_firm_panel.visible; ++k) {
             plat::advance_virtual_clock(33);
             close_firm_panel.process();
         }
     },
     [] { return close_firm_panel.visible != 0; }, &close_panel_res, INSIDE, kAllPresets},
    // The tips panel (no tip has come up), closed by its OK.
    {"tips_panel", [] { tips_panel.show(); },
     [](PanelDriver& driver) {
         if (!tips_panel.visible) return;
         driver.frame();
         const Button2D& ok = tips_panel.ok_button;
         const i32 x = (ok.draw_rect[0] + ok.draw_rect[2]) / 2, y = (ok.draw_rect[1] + ok.draw_rect[3]) / 2;
         driver.input.press(0, x, y);
         game_hooks.view_input(GAME_MODE_CITY);
         driver.input.release(0, x, y);
         game_hooks.view_input(GAME_MODE_CITY);
         driver.input.idle();
     },
     [] { return tips_panel.visible != 0; }, &tips_panel_res, INSIDE, kAllPresets},
    {"adventure_panel",
     [] {
         adventure_panel.open();
         adventure_panel.show();
     },
     [](PanelDriver& driver) {
         if (adventure_panel.shown) driver.key(kEscape);
     },
     [] { return adventure_panel.shown != 0; }, &adventure_panel_res, INSIDE, kAllPresets},
    // The ingredient shop of a seller with nothing on offer, closed by its Cancel.
    {"purchase_panel", [] { buy_ingredients_panel.show(0); },
     [](PanelDriver& driver) {
         if (buy_ingredients_panel.visible) driver.click_help("BiCancel");
     },
     [] { return buy_ingredients_panel.visible != 0; }, &buy_ingredients_panel_res, INSIDE, kAllPresets},
    // The report of the restaurant's company, once it has closed for the day.
    {"month_report",
     [] {
         city_view.current_firm()->open_state = FIRM_CLOSED;
         end_of_month_report.open();
         end_of_month_report.show();
         end_of_month_report.process();
     },
     [](PanelDriver& driver) {
         // A restaurant page first when the company has more than one.
         for (i32 k = 0; k < 2 && end_of_month_report.visible; ++k) driver.click_help("Proceed");
     },
     [] { return end_of_month_report.visible != 0; }, &end_of_month_report_res, INSIDE, kAllPresets},
    // The report hub as the control bar opens it, on its management page
    // (the player's choice where the hub opens on the goals), and with its
    // restaurant list open over the page.
    {"report_management",
     [] {
         open_report_hub();
         report_panel.choose_section(ReportPanel::MANAGEMENT);
     },
     [](PanelDriver& driver) {
         if (report_panel.visible) driver.key(kEscape);
     },
     [] { return report_management_panel.visible != 0; }, &report_management_res, INSIDE, kAllPresets},
    {"report_list",
     [] {
         open_report_hub();
         report_panel.choose_section(ReportPanel::MANAGEMENT);
         report_panel.list_open = 1;
     },
     [](PanelDriver& driver) {
         if (report_panel.visible) driver.key(kEscape);
     },
     [] { return report_panel.visible != 0; }, &report_panel_res, STREET, kAllPresets},
    {"interior_catalogue",
     [] {
         interior_panel.open_menu(InteriorPanel::menu_of_selection());
         interior_panel.show();
     },
     // Its preview loads the entry's models into the item tables' model
     // cache, which keeps them for every view: they are loaded before the
     // textures are counted, when the closed catalogue is first asked to close.
     [](PanelDriver& driver) {
         if (interior_panel.visible) {
             driver.key(kEscape);
         } else {
             interior_panel.open_menu(InteriorPanel::menu_of_selection());
             interior_panel.clear_preview();
         }
     },
     [] { return interior_panel.visible != 0; }, &interior_panel_res, INSIDE, kAllPresets},
    // On the restaurant's first dining table; its models are loaded into
    // the item tables' cache before the textures are counted, as the
    // catalogue's are.
    {"item_detail", open_on_first_table,
     [](PanelDriver& driver) {
         if (item_detail_panel.visible) {
             driver.key(kEscape);
         } else {
             open_on_first_table();
             item_detail_panel.close();
         }
     },
     [] { return item_detail_panel.visible != 0; }, &item_detail_panel_res, INSIDE, kAllPresets},
    // The choice of a group for a small stage.
    {"group_choice", [] { performance_panel.open(i16(small_stage())); },
     [](PanelDriver& driver) {
         if (performance_panel.visible) driver.key(kEscape);
     },
     [] { return performance_panel.visible != 0; }, &performance_panel_res, INSIDE, kAllPresets},
    // The performer panel of a small stage; as the catalogue's, its preview
    // loads the stage's models into the item tables' cache, which keeps them:
    // they are loaded before the textures are counted.
    {"performer_detail", [] { perf_detail_panel.open(i16(small_stage())); },
     [](PanelDriver& driver) {
         if (perf_detail_panel.visible) {
             driver.key(kEscape);
         } else {
             perf_detail_panel.open(i16(small_stage()));
             perf_detail_panel.close();
         }
     },
     [] { return perf_detail_panel.visible != 0; }, &performance_panel_res, INSIDE, kAllPresets},
    // The registration for the sample contest, in a contest place of its own.
    {"contest_registration", open_contest_registration, [](PanelDriver& driver) { driver.key(kEscape); },
     [] { return cook_cont_reg_panel.is_open(); }, &cook_cont_step1_res, STREET, kAllPresets},
    // The reports page as the top bar's profit figure opens it: last
    // month's income statement of the company.
    {"report_report", [] { open_report_page(nullptr, true); },
     [](PanelDriver& driver) {
         if (report_panel.visible) driver.key(kEscape);
     },
     [] { return report_report_panel.visible != 0; }, &report_report_res, INSIDE, kAllPresets},
    // The chef assignment panel on a dish of the restaurant's menu.
    {"chef_assignment", open_chef_assignment,
     [](PanelDriver& driver) {
         if (chef_assignment_panel.visible) driver.click_help("CloseInt");
     },
     [] { return chef_assignment_panel.visible != 0; }, &chef_assignment_res, INSIDE, kAllPresets},
    // The food-menu book on the restaurant's menu, opened on its first spread.
    {"food_menu",
     [] {
         food_menu_interface.open = 1;
         food_menu_interface.load_menu();
     },
     [](PanelDriver& driver) {
         if (food_menu_interface.open) driver.key(kEscape);
     },
     [] { return food_menu_interface.open != 0; }, &food_menu_res, INSIDE, kAllPresets},
    // The beverage panel on its own, every beverage listed.
    {"beverage_panel",
     [] {
         beverage_panel.target = BeveragePanel::BEVERAGE_LIST;
         beverage_panel.open();
     },
     [](PanelDriver& driver) {
         if (beverage_panel.visible) driver.key(kEscape);
     },
     [] { return beverage_panel.visible != 0; }, &beverage_panel_res, INSIDE, kAllPresets},
    // The recipe panel as the control bar's Recipes button opens it. Its
    // dish's model stays with the recipe table for every view: it is loaded
    // before the textures are counted, as the catalogue's are.
    {"recipe_panel", [] { recipe_menu_interface.show(); },
     [](PanelDriver& driver) {
         if (recipe_menu_interface.open_flag) {
             driver.key(kEscape);
         } else {
             recipe_menu_interface.show();
             recipe_menu_interface.hide();
         }
     },
     [] { return recipe_menu_interface.open_flag != 0; }, &recipe_menu_res, INSIDE, kAllPresets},
    // The exterior upgrade panel on the shown restaurant, as the control bar opens it.
    {"upgrade_exterior",
     [] {
         upgrade_exterior_panel.chosen_id = city_view.current_firm()->id;
         upgrade_exterior_panel.page = UpgradeExteriorPanel::UPGRADE_PAGE;
         upgrade_exterior_panel.open();
     },
     [](PanelDriver& driver) {
         if (upgrade_exterior_panel.visible) driver.click_help("UgClose");
     },
     [] { return upgrade_exterior_panel.visible != 0; }, &upgrade_exterior_panel_res, INSIDE, kAllPresets},
    // The lists page on the restaurant table with its column chooser and
    // city list open, and on the suppliers.
    {"report_lists_page",
     [] {
         open_report_hub();
         report_list_panel.current_list = ReportList::RESTAURANTS;
         report_panel.choose_section(ReportPanel::LISTS);
         report_list_panel.open_column_chooser();
         report_list_panel.city_list_open = 1;
     },
     [](PanelDriver& driver) {
         if (report_panel.visible) driver.key(kEscape);
     },
     [] { return report_list_panel.visible != 0; }, &report_list_res, INSIDE, kAllPresets},
    {"report_lists_suppliers",
     [] {
         open_report_hub();
         report_panel.choose_section(ReportPanel::LISTS);
         report_list_panel.select_list(ReportList::SUPPLIERS);
     },
     [](PanelDriver& driver) {
         if (report_panel.visible) driver.key(kEscape);
     },
     [] { return report_list_panel.visible != 0; }, &report_list_res, INSIDE, kAllPresets},
    // The contest's cooking stage, score board and result over their hall; leaving the contest closes them.
    {"cooking_stage", open_cooking_stage, [](PanelDriver&) { panels().close_contest_panels(); },
     [] { return panels().cooking_stage_shown(); }, &cook_cont_cs_res, HALL, kAllPresets},
    {"score_board", open_score_board, [](PanelDriver&) { panels().close_contest_panels(); },
     [] { return panels().score_board_shown(); }, &cook_cont_score_res, HALL, kAllPresets},
    {"contest_result", open_contest_result, [](PanelDriver&) { panels().close_contest_panels(); },
     [] { return cook_cont_win_lose_panel.visible != 0; }, &cook_cont_winlose_res, HALL, kAllPresets},
    // The contest's bonus games over the hall, each opening on its help box.
    {"mini_game1", open_mini_game<1>, close_mini_game<1>, [] { return cc_mini_game_panel(1)->visible != 0; },
     &cook_cont_minigame1_res, HALL, kAllPresets},
    {"mini_game2", open_mini_game<2>, close_mini_game<2>, [] { return cc_mini_game_panel(2)->visible != 0; },
     &cook_cont_minigame2_res, HALL, kAllPresets},
    {"mini_game3", open_mini_game<3>, close_mini_game<3>, [] { return cc_mini_game_panel(3)->visible != 0; },
     &cook_cont_minigame3_res, HALL, kAllPresets},
    {"mini_game4", open_mini_game<4>, close_mini_game<4>, [] { return cc_mini_game_panel(4)->visible != 0; },
     &cook_cont_minigame4_res, HALL, kAllPresets},
    // The goals page on its goal list, as the F1 key opens it.
    {"report_goal",
     [] {
         report_panel.section = ReportPanel::GOALS;
         open_report_hub();
         report_goal_panel.page = ReportGoal::GOAL_PAGE;
     },
     [](PanelDriver& driver) {
         if (report_panel.visible) driver.key(kEscape);
     },
     [] { return report_goal_panel.visible != 0; }, &report_goal_res, INSIDE, kAllPresets},
    // The research card for one found dish, as the month's report opens it,
    // moved on past its last. It keeps its pictures until it is released.
    {"research_card",
     [] {
         recipe_research_report.clear_results();
         recipe_research_report.add_result(1, 1);
         recipe_research_report.open();
     },
     [](PanelDriver&) {
         while (recipe_research_report.visible) recipe_research_report.next();
     },
     [] { return recipe_research_report.visible != 0; }, &cook_cont_winlose_res, INSIDE, kAllPresets,
     "CCWINLOS RECIPREV "},
    // The customer panel's list, as the control bar's Customers button opens it, and a guest's page.
    {"customer_list", [] { customer_panel.open_list(); },
     [](PanelDriver& driver) {
         if (customer_panel.open) driver.click_help("CloseCu");
     },
     [] { return customer_panel.open != 0; }, &customer_panel_res, INSIDE, kAllPresets},
    {"customer_page", open_customer_page,
     [](PanelDriver& driver) {
         if (customer_panel.open) driver.key(kEscape);
     },
     [] { return customer_panel.open != 0; }, &customer_panel_res, INSIDE, kAllPresets},
    // The tile game over the hall: the default board, the tutorial level with its help box, and a won level's
    // result. It lies in the display's own pixels, which its fixed places fit from 1024 x 768 up.
    {"tile_game", [] { panels().start_tile_game("default", 0, 0, false); }, close_tile_game,
     [] { return tile_game_panel.visible != 0; }, &tile_game_res, HALL, kTilePresets},
    {"tile_game_tutorial", [] { panels().start_tile_game("tutorial.txt", 0, 0, false); }, close_tile_game,
     [] { return tile_game_panel.visible && tile_game.tutorial; }, &tile_game_res, HALL, kTilePresets},
    {"tile_game_result",
     [] {
         panels().start_tile_game("default", 0, 0, false);
         tile_game_win_lose_panel.set_results({.tiles_matched = 120, .final_score = 1450, .chef_value = 40});
         tile_game_win_lose_panel.show(TileGameWinLosePanel::WIN);
     },
     close_tile_game, [] { return tile_game_win_lose_panel.visible != 0; }, &tile_game_res, HALL, kTilePresets},
    // The tutorial window on lesson 1's first step; Complete (or leaving the game) ends a lesson.
    {"tutorial_window",
     [] {
         tutorial.start(1);
         tutorial_panel.show();
     },
     [](PanelDriver&) { tutorial.quit_lesson(); }, [] { return tutorial_panel.visible != 0; }, &tutorial_panel_res,
     INSIDE, kAllPresets},
    // The options dialog in play, opened and closed with O, on its video and game-play tabs; it holds its textures
    // until its release, which the close ends with. It is 700 pixels high: 1024 x 768 and up.
    {"options_video",
     [] { open_options(GameOptionEX::VIDEO_TAB); },
     close_options,
     [] { return game_option_ex.visible != 0; },
     &game_option_ex_res,
     STREET,
     {2, 3, 4, 5}},
    {"options_gameplay",
     [] { open_options(GameOptionEX::GAMEPLAY_TAB); },
     close_options,
     [] { return game_option_ex.visible != 0; },
     &game_option_ex_res,
     STREET,
     {2, 3, 4, 5}},
};

// The references each named texture holds for its users (a released
// texture waiting in the cache holds only the cache's own), the fonts'
// textures left out: a font makes its texture on its first text, for
// every panel after it.
using TextureRefs = std::map<std::string, i32>;
TextureRefs texture_references() {
    TextureRefs refs;
    for (i32 i = 0; i < texture_manager.named.count; ++i) {
        const TextureBase* t = texture_manager.named.items[i];
        bool font = false;
        for (const FontSpec& spec : font_specs) font = font || strcasecmp(spec.layout.texture, t->name) == 0;
        if (font) continue;
        i32 n = t->ref_count;
        for (i32 k = 0; k < texture_manager.cache.count; ++k)
            if (texture_manager.cache.items[k] == t) --n;
        refs[t->name] = n;
    }
    return refs;
}

// The textures holding more references than before: what a panel kept.
std::string kept_textures(const TextureRefs& before, const TextureRefs& after) {
    std::string kept;
    for (const auto& [name, refs] : after) {
        auto was = before.find(name);
        if (refs > (was == before.end() ? 0 : was->second)) kept += name + " ";
    }
    return kept;
}

class PanelSmokeTest : public OneRestaurantTest, public ::testing::WithParamInterface<PanelRow> {
protected:
    // The panels time their textures' release on the millisecond clock:
    // the test moves it.
    void SetUp() override {
        OneRestaurantTest::SetUp();
        plat::use_virtual_clock(true);
    }
    void TearDown() override {
        plat::use_virtual_clock(false);
        select_display_mode(panel_test::kPreset1024);
        panels().recreate();
        OneRestaurantTest::TearDown();
    }
};

TEST_P(PanelSmokeTest, OpensDrawsClosesAndGivesItsTexturesBackAtEveryPreset) {
    const PanelRow& row = GetParam();
    if (row.fixture == STREET) city_view.change_city(rome->city);
    PanelDriver driver(
        *input,
        [this, &row] {
            frame();
            // The contest's panels are the place view's.
            if (row.fixture == HALL)
                for (i32 pass : {1, 2, 4}) {
                    panels().draw(PanelHooks::PLACE_PANELS, pass);
                    panels().draw(PanelHooks::PLACE_POPUPS, pass);
                }
        },
        [] { game_hooks.view_input(GAME_MODE_CITY); });
    panel_test::DrivenClock clock([] { game_hooks.panels_and_tickers(GAME_MODE_CITY); });
    help_system.load("HELP.RES");
    for (i32 preset : row.presets) {
        select_display_mode(preset);
        panels().recreate();
        const i32 w = current_display_mode.width, h = current_display_mode.height;
        SCOPED_TRACE(std::string(row.name) + " at " + std::to_string(w) + " x " + std::to_string(h));

        row.close(driver);
        const TextureRefs references = texture_references();
        row.open();
        ASSERT_TRUE(row.shown());
        clock.run(3 * 33);
        driver.frame();
        EXPECT_GT(driver.log.count(PanelDrawLog::PICTURE, row.set), 0) << "a picture of its own set";
        EXPECT_EQ(driver.log.misses(row.set), 0) << driver.log.describe(row.set);
        EXPECT_EQ(driver.log.misses(), 0) << "no picture or text missing\n" << driver.log.describe();
        EXPECT_EQ(driver.log.off_screen(w, h, row.set), 0) << driver.log.describe(row.set);
        // Every button's hover help, its disabled one included, is in the help file.
        std::string unexplained;
        for (const PanelDrawLog::Entry& e : driver.log.entries)
            if (e.kind == PanelDrawLog::BUTTON && !e.name.empty() && !help_system.find(e.name.c_str()) &&
                unexplained.find(e.name + " ") == std::string::npos)
                unexplained += e.name + " ";
        EXPECT_EQ(unexplained, "") << "help codes without a help entry";

        row.close(driver);
        EXPECT_FALSE(row.shown());
        driver.frame();
        EXPECT_EQ(driver.log.count(PanelDrawLog::PICTURE, row.set), 0) << "nothing of it drawn once hidden";
        // The panels compare the clock with the moment they were hidden, so
        // second-long ticks serve as well as frame-long ones, at a thirtieth
        // of the ticks.
        clock.run(10001, 1000);
        EXPECT_EQ(kept_textures(references, texture_references()), row.kept) << "the textures it took are given back";
        row.open();
    }
}

INSTANTIATE_TEST_SUITE_P(Panels, PanelSmokeTest, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<PanelRow>& info) { return std::string(info.param.name); });

}  // namespace
