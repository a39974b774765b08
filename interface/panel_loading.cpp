// The panels' loading and release: the interface picture sets and the panel
// globals in their fixed loading order (each a step of the loading screen),
// their release in the order the game takes its resources down, and their
// new layout after a display change.
#include <cstdio>

#include "engine/device/display_mode.h"
#include "engine/fx/lens_flare.h"
#include "engine/ui2d/bitmap_set.h"
#include "engine/ui2d/popup_window.h"
#include "game/city/cinematics_panel.h"
#include "game/cityview/city_view.h"
#include "game/state/mysterious_item.h"
#include "game/placeview/place_view.h"
#include "game/script/dialog_system.h"
#include "interface/build/build_rt_bd_panel.h"
#include "interface/build/build_rt_ip_panel.h"
#include "interface/interior/interior_panel.h"
#include "interface/interior/item_detail_panel.h"
#include "interface/menus/recipe_menu.h"
#include "interface/interior/performance_panels.h"
#include "interface/build/build_rt_rr_panel.h"
#include "interface/contest/cook_cont_reg_panel.h"
#include "interface/contest/cook_cont_cs_panel.h"
#include "interface/contest/cook_cont_score_broad.h"
#include "interface/contest/cook_cont_win_lose_panel.h"
#include "interface/contest/cook_cont_mini_game.h"
#include "interface/tutorial/tile_game_panel.h"
#include "interface/frontend/credits_screen.h"
#include "interface/frontend/demo_screen.h"
#include "interface/frontend/game_option_ex.h"
#include "interface/frontend/loading_progress.h"
#include "interface/frontend/main_menu.h"
#include "interface/frontend/option_menu.h"
#include "interface/frontend/sand_box_panel.h"
#include "interface/frontend/select_campaign_panel.h"
#include "interface/frontend/system_menu_panel.h"
#include "interface/frontend/win_lose_screen.h"
#include "interface/business/close_firm_panel.h"
#include "interface/business/end_of_month_report.h"
#include "interface/hud/control_bar.h"
#include "interface/hud/adventure_panel.h"
#include "interface/hud/message_panel.h"
#include "interface/hud/tips_panel.h"
#include "interface/tutorial/tutorial_panel.h"
#include "interface/hud/mini_map.h"
#include "interface/hud/restaurant_panel.h"
#include "interface/staff/staff_panel.h"
#include "interface/reports/report_list.h"
#include "interface/reports/report_management.h"
#include "interface/reports/report_report.h"
#include "interface/reports/report_goal.h"
#include "interface/reports/recipe_research_report.h"
#include "interface/reports/report_panel.h"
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
// The supplier panel.
#include "interface/menus/supplier_panel.h"
// The exterior upgrade panel.
#include "interface/business/upgrade_exterior_panel.h"
#include "interface/panel_set.h"

namespace {

using Init = void (*)();

struct LoadStep {
    const char* name;  // shown as "Loading <name>"
    Init init;         // null: its panel is not part of the program yet
};

void announce_step(const char* name) {
    char text[96];
    std::snprintf(text, sizeof text, "Loading %s", name);
    load_progress.step(text);
}

// The play screens take the whole display, in real pixels; the in-game menu
// sits in its lower right corner.
i16 display_w() { return i16(current_display_mode.width); }
i16 display_h() { return i16(current_display_mode.height); }

void open_option_menu(u8 visible) {
    Frame2D::open(&option_menu, i16(display_w() - OptionMenu::kRightMargin),
                  i16(display_h() - OptionMenu::kBottomMargin), OptionMenu::kOpenWidth, OptionMenu::kOpenHeight, 0, 1,
                  visible);
}
void open_full_screen(Frame2D* panel, u8 visible) {
    Frame2D::open(panel, 0, 0, display_w(), display_h(), 0, 1, visible);
}
// A bonus game's pop-up, centred, closed until the stage starts a play.
void open_mini_game(CookContMiniGamePanel& game) {
    Frame2D::open(&game, i16(game.x0()), i16(game.y0()), CookContMiniGamePanel::kWidth, game.layout.height, 0, 1, 0);
}
void open_win_lose_screen() { open_full_screen(&win_lose_screen, 0); }
void open_sand_box_panel() { open_full_screen(&sand_box_panel, 0); }
void open_select_campaign_panel() { open_full_screen(&select_campaign_panel, 0); }
bool open_main_menu() { return Frame2D::open(&main_menu, 0, 0, 800, 600, 1, 1, 1); }
// The option panel places itself when it is shown; a rebuild of the panels
// only places it anew, so these two are its loading and release steps alone.
void open_option_panel() { Frame2D::open(&game_option_ex, -1, -1, 0, 0, 0, 1, 0); }
void release_option_panel() { Frame2D::close(&game_option_ex); }
// The credits cover the display.
void open_credits_screen() {
    Frame2D::open(&credits_screen, 0, 0, i16(display_w() - 1), i16(display_h() - 1), 0, 1, 0);
}

// The message panel, the closing panel and the month's report lie in real
// pixels: the message panel at the lower right, the others centred each
// frame. The report takes no presses of its own, only its Proceed button.
void open_message_panel(u8 visible) {
    Frame2D::open(&message_panel, i16(display_w() - 360), i16(display_h() - 290), 360, 252, 0, 1, visible);
}
void open_month_report(u8 visible) { Frame2D::open(&end_of_month_report, 0, 0, 0, 0, 0, 1, visible); }
void open_close_firm_panel(u8 visible) { Frame2D::open(&close_firm_panel, 8, 32, 239, 159, 0, 1, visible); }
// The ingredient purchase panel, centred.
void open_purchase_panel(u8 visible) {
    Frame2D::open(&buy_ingredients_panel, i16((display_w() - BuyIngredPanel::kWidth) / 2),
                  i16((display_h() - BuyIngredPanel::kHeight) / 2), BuyIngredPanel::kWidth, BuyIngredPanel::kHeight, 0,
                  1, visible);
}
// The tips panel, centred.
void open_tips_panel(u8 visible) {
    Frame2D::open(&tips_panel, i16((display_w() - TipsPanel::kWidth) / 2), i16((display_h() - TipsPanel::kHeight) / 2),
                  TipsPanel::kWidth, TipsPanel::kHeight, 0, 1, visible);
}

// The build wizard's steps lie on the virtual screen, hidden until the
// control bar starts the wizard.
void open_wizard_step(Frame2D* step, i16 x1, i16 y1, i16 x2, i16 y2) {
    Frame2D::open(step, x1, y1, i16(x2 - x1 + 1), i16(y2 - y1 + 1), 1, 1, 0);
}

// The interface picture sets: global and set name. A null global keeps its
// step and loads nothing: no lens flare is ever set up, the customer panel
// draws no drink pictures, and the building wizard has no franchise step.
struct PictureStep {
    const char* name;
    BmpRes* global;
    const char* set;
};

const PictureStep kPictureSteps[] = {
    {"lens_flare_res", nullptr, "LFLARE"},
    {"recipe_menu_res", &recipe_menu_res, "RECIPGEN"},
    {"recipe_preview_res", &recipe_preview_res, "RECIPREV"},
    {"ingredient_preview_res", &ingredient_preview_res, "INGRPREV"},
    {"popup_win_res", &popup_win_res, "POPUPWIN"},
    {"food_menu_res", &food_menu_res, "FOODMENU"},
    {"game_option_res", &game_option_res, "GAMEOPTI"},
    {"beverage_panel_res", &beverage_panel_res, "BEVERIN"},
    {"chef_assignment_res", &chef_assignment_res, "CHEFASS"},
    {"supplier_panel_res", &supplier_panel_res, "SUPPLIST"},
    {"main_menu_res", &main_menu_res, "MAINMENU"},
    {"select_campaign_panel_res", &select_campaign_panel_res, "SELCMP"},
    {"top_bar_res", &top_bar_res, "TOPBAR"},
    {"bottom_bar_res", &bottom_bar_res, "BOTBAR"},
    {"chef_panel_res", &chef_panel_res, "CHEF"},
    {"chef_hire_list_res", &chef_hire_list_res, "CHEFHLST"},
    {"customer_panel_res", &customer_panel_res, "CUSTOM"},
    {"restaurant_panel_res", &restaurant_panel_res, "RESTPANE"},
    {"mini_map_res", &mini_map_res, "MINIMAP"},
    {"adventure_panel_res", &adventure_panel_res, "ADVENT"},
    {"chef_face_res", &chef_face_res, "CFACE"},
    {"chef_face_small_res", &chef_face_small_res, "CFACES"},
    {"chef_portrait_res", &chef_portrait_res, "CHEFPORT"},
    {"end_of_month_report_res", &end_of_month_report_res, "ENDMONTH"},
    {"option_menu_res", &option_menu_res, "OPMENU"},
    {"report_panel_res", &report_panel_res, "REPORT"},
    {"report_management_res", &report_management_res, "REPOMANA"},
    {"report_list_res", &report_list_res, "REPOLIST"},
    {"report_report_res", &report_report_res, "REPOREPO"},
    {"report_goal_res", &report_goal_res, "REPOGOAL"},
    {"interior_panel_res", &interior_panel_res, "INTERIN"},
    {"win_lose_screen_res", &win_lose_screen_res, "WINLOSIN"},
    {"beverage_preview_res", &beverage_preview_res, "BEVEPREV"},
    {"close_panel_res", &close_panel_res, "CLOSEIN"},
    {"tips_panel_res", &tips_panel_res, "TIPSIN"},
    {"buy_ingredients_panel_res", &buy_ingredients_panel_res, "BINGREIN"},
    {"building_resturant_build_detail_res", &building_resturant_build_detail_res, "BUILBDIN"},
    {"building_resturant_franchise_res", nullptr, "BUILFCIN"},
    {"building_resturant_independent_res", &building_resturant_independent_res, "BUILIPIN"},
    {"building_resturant_rename_rt_res", &building_resturant_rename_rt_res, "BUILRRIN"},
    {"upgrade_exterior_panel_res", &upgrade_exterior_panel_res, "UGEXTIN"},
    {"message_panel_res", &message_panel_res, "MESSAGIN"},
    {"tutorial_panel_res", &tutorial_panel_res, "TUTORIN"},
    {"item_detail_panel_res", &item_detail_panel_res, "IDETAIIN"},
    {"performance_panel_res", &performance_panel_res, "PERFIN"},
    {"game_option_ex_res", &game_option_ex_res, "GAMEOPEX"},
    {"dialog_system_res", &dialog_system_res, "DLGSYS"},
    {"place_view_bmp_res", &place_view_bmp_res, "PLACEV"},
    {"cook_cont_step1_res", &cook_cont_step1_res, "CCSTEP1"},
    {"cook_cont_cs_res", &cook_cont_cs_res, "CCCOOKS"},
    {"cook_cont_score_res", &cook_cont_score_res, "CCSCORE"},
    {"cook_cont_winlose_res", &cook_cont_winlose_res, "CCWINLOS"},
    // The result screens' chef pictures, one for each contest chef.
    {"cook_cont_winlose_chef_res", &cook_cont_winlose_chef_res, "CCWLCHEF"},
    {"cook_cont_minigame1_res", &cook_cont_minigame1_res, "CCMGAME1"},
    {"cook_cont_minigame2_res", &cook_cont_minigame2_res, "CCMGAME2"},
    {"cook_cont_minigame3_res", &cook_cont_minigame3_res, "CCMGAME3"},
    {"cook_cont_minigame4_res", &cook_cont_minigame4_res, "CCMGAME4"},
    {"cook_cont_minigame5_res", &cook_cont_minigame5_res, "CCMGAME5"},
    {"sand_box_panel_res", &sand_box_panel_res, "SANDBOXP"},
    {"offer_favor_food_panel_res", &offer_favor_food_panel_res, "OFFERFD"},
    {"customer_dialog_res", &customer_dialog_res, "CUST4DLG"},
    {"customer_select_chef_res", &customer_select_chef_res, "CUST4SEL"},
    // An array of one set: element i is "CREDITS" followed by the digit i.
    {"credits_screen_res[]", &credits_screen_res[0], "CREDITS0"},
    {"demo_screen_res", &demo_screen_res, "DEMO"},
    {"tile_game_res", &tile_game_res, "TILEGAME"},
    {"mysterious_item_preview_res", &mysterious_item_preview_res, "ITEMPREV"},
};

// The panels, in their opening order; a null entry opens nothing: the
// building wizard has no franchise step.
const LoadStep kPanelSteps[] = {
    {"food_menu_interface", [] { food_menu_interface.init(); }},
    {"recipe_menu_interface", [] { recipe_menu_interface.init(); }},
    {"game_option_menu", [] { game_option_menu.init(); }},
    {"game_option_ex", open_option_panel},
    {"beverage_panel", [] { Frame2D::open(&beverage_panel, 0, 0, 0, 0, 0, 1, 0); }},
    {"chef_assignment_panel", [] { Frame2D::open(&chef_assignment_panel, -1, -1, 0, 0, 0, 1, 0); }},
    {"supplier_panel", [] { Frame2D::open(&supplier_panel, -1, -1, 0, 0, 0, 1, 0); }},
    {"buy_ingredients_panel", [] { open_purchase_panel(0); }},
    {"upgrade_exterior_panel",
     [] {
         Frame2D::open(&upgrade_exterior_panel, UpgradeExteriorPanel::kLeft, UpgradeExteriorPanel::kTop,
                       UpgradeExteriorPanel::kRight - UpgradeExteriorPanel::kLeft + 1,
                       UpgradeExteriorPanel::kBottom - UpgradeExteriorPanel::kTop + 1, 1, 1, 0);
     }},
    {"message_panel", [] { open_message_panel(0); }},
    {"tutorial_panel", [] { Frame2D::open(&tutorial_panel, 8, 32, 200, 200, 0, 1, 0); }},
    {"item_detail_panel", [] { Frame2D::open(&item_detail_panel, -1, -1, 0, 0, 0, 1, 0); }},
    {"perf_detail_panel", [] { Frame2D::open(&perf_detail_panel, -1, -1, 0, 0, 0, 1, 0); }},
    {"building_resturant_building_detail_panel",
     [] { open_wizard_step(&building_resturant_building_detail_panel, 8, 32, 351, 438); }},
    {"building_resturant_rename_panel", [] { open_wizard_step(&building_resturant_rename_panel, 8, 32, 246, 206); }},
    {"building_resturant_independent_panel",
     [] { open_wizard_step(&building_resturant_independent_panel, 8, 32, 392, 342); }},
    {"building_resturant_franchise_panel", nullptr},
    // The city and place editors' menus have no initialiser: their steps
    // only move the bar.
    {"city_edit_menu", nullptr},
    {"place_edit_menu", nullptr},
    {"top_menu_bar", [] { top_menu_bar.init(); }},
    {"bot_menu_bar", [] { bot_menu_bar.init(); }},
    {"chef_panel", [] { chef_panel.init(); }},
    {"customer_panel", [] { customer_panel.init(); }},
    {"performance_panel", [] { Frame2D::open(&performance_panel, -1, -1, 0, 0, 0, 1, 0); }},
    {"restaurant_panel", [] { restaurant_panel.init(); }},
    {"adventure_panel", [] { adventure_panel.init(); }},
    {"mini_map", [] { mini_map.init(); }},
    {"end_of_month_report", [] { open_month_report(0); }},
    {"recipe_research_report", [] { Frame2D::open(&recipe_research_report, 0, 0, 0, 0, 0, 1, 0); }},
    {"option_menu", [] { open_option_menu(0); }},
    {"close_firm_panel", [] { open_close_firm_panel(0); }},
    {"tips_panel", [] { open_tips_panel(0); }},
    {"report_panel", [] { Frame2D::open(&report_panel, 0, 0, 631, 407, 0, 1, 0); }},
    {"report_management_panel", [] { Frame2D::open(&report_management_panel, 0, 0, 631, 407, 0, 1, 0); }},
    {"report_list_panel", [] { Frame2D::open(&report_list_panel, 0, 0, 631, 407, 0, 1, 0); }},
    {"report_report_panel", [] { Frame2D::open(&report_report_panel, 0, 0, 631, 407, 0, 1, 0); }},
    {"report_goal_panel", [] { Frame2D::open(&report_goal_panel, -1, -1, 0, 0, 0, 1, 0); }},
    {"interior_panel", [] { interior_panel.open_on_display(); }},
    {"credits_screen", open_credits_screen},
    {"demo_screen", [] { demo_screen.init(); }},
    {"win_lose_screen", open_win_lose_screen},
    {"cook_cont_reg_panel",
     [] {
         Frame2D::open(&cook_cont_reg_panel, i16(CookContRegPanel::x()), i16(CookContRegPanel::y()),
                       CookContRegPanel::kWidth, CookContRegPanel::kHeight, 0, 1, 0);
     }},
    {"cook_cont_cs_panel", [] { Frame2D::open(&cook_cont_cs_panel, 0, 0, display_w(), display_h(), 0, 1, 0); }},
    {"cook_cont_score_broad", [] { Frame2D::open(&cook_cont_score_broad, 0, 0, display_w(), display_h(), 0, 1, 0); }},
    {"cook_cont_win_lose_panel",
     [] { Frame2D::open(&cook_cont_win_lose_panel, 0, 0, display_w(), display_h(), 0, 1, 0); }},
    {"cc_mini_game1_panel", [] { open_mini_game(cc_mini_game1_panel); }},
    {"cc_mini_game2_panel", [] { open_mini_game(cc_mini_game2_panel); }},
    {"cc_mini_game3_panel", [] { open_mini_game(cc_mini_game3_panel); }},
    {"cc_mini_game4_panel", [] { open_mini_game(cc_mini_game4_panel); }},
    {"cc_mini_game5_panel", [] { open_mini_game(cc_mini_game5_panel); }},
    {"tile_game_panel", [] { open_full_screen(&tile_game_panel, 0); }},
    {"tile_game_win_lose_panel", [] { open_full_screen(&tile_game_win_lose_panel, 0); }},
    {"sand_box_panel", open_sand_box_panel},
    {"offer_favor_food_panel", [] { Frame2D::open(&offer_favor_food_panel, -1, -1, 0, 0, 0, 1, 0); }},
    {"customer_dialog_panel", [] { Frame2D::open(&customer_dialog_panel, -1, -1, 0, 0, 0, 1, 0); }},
    {"customer_dialog_select_chef_panel",
     [] { Frame2D::open(&customer_dialog_select_chef_panel, -1, -1, 0, 0, 0, 1, 0); }},
    {"cinematics_panel", [] { Frame2D::open(&cinematics_panel, 0, 0, display_w(), display_h(), 0, 0, 0); }},
    {"main_menu", [] { open_main_menu(); }},
    {"select_campaign_panel", open_select_campaign_panel},
};

static_assert(sizeof kPanelSteps / sizeof kPanelSteps[0] == 59, "59 panel steps");
static_assert(sizeof kPictureSteps / sizeof kPictureSteps[0] == 66, "66 picture sets");

// The panels' part of the game's release, each after a step
// "Reloading...". A null entry releases nothing: the building wizard has
// no franchise step.
const Init kReleases[] = {
    [] { Frame2D::close(&main_menu); },
    [] { Frame2D::close(&select_campaign_panel); },
    [] { food_menu_interface.deinit(); },
    [] { recipe_menu_interface.deinit(); },
    [] { game_option_menu.deinit(); },
    release_option_panel,
    [] { Frame2D::close(&beverage_panel); },
    [] { Frame2D::close(&chef_assignment_panel); },
    [] { Frame2D::close(&supplier_panel); },
    [] { top_menu_bar.deinit(); },
    [] { bot_menu_bar.deinit(); },
    [] { chef_panel.deinit(); },
    [] { customer_panel.deinit(); },
    [] { Frame2D::close(&performance_panel); },
    [] { restaurant_panel.deinit(); },
    [] { adventure_panel.deinit(); },
    [] { mini_map.deinit(); },
    [] { Frame2D::close(&end_of_month_report); },
    [] { Frame2D::close(&recipe_research_report); },
    [] { Frame2D::close(&option_menu); },
    [] { Frame2D::close(&close_firm_panel); },
    [] { Frame2D::close(&tips_panel); },
    [] { Frame2D::close(&win_lose_screen); },
    [] { Frame2D::close(&credits_screen); },
    [] { demo_screen.deinit(); },
    [] { Frame2D::close(&interior_panel); },
    [] { Frame2D::close(&buy_ingredients_panel); },
    [] { Frame2D::close(&building_resturant_independent_panel); },
    nullptr,  // building_resturant_franchise_panel
    [] { Frame2D::close(&building_resturant_rename_panel); },
    [] { Frame2D::close(&building_resturant_building_detail_panel); },
    [] { Frame2D::close(&upgrade_exterior_panel); },
    [] { Frame2D::close(&message_panel); },
    [] { Frame2D::close(&tutorial_panel); },
    [] { Frame2D::close(&item_detail_panel); },
    [] { Frame2D::close(&perf_detail_panel); },
    [] { Frame2D::close(&report_panel); },
    [] { Frame2D::close(&report_management_panel); },
    [] { Frame2D::close(&report_list_panel); },
    [] { Frame2D::close(&report_report_panel); },
    [] { Frame2D::close(&report_goal_panel); },
    [] { Frame2D::close(&cook_cont_reg_panel); },
    [] { Frame2D::close(&cook_cont_cs_panel); },
    [] { Frame2D::close(&cook_cont_score_broad); },
    [] { Frame2D::close(&cook_cont_win_lose_panel); },
    [] { Frame2D::close(&cc_mini_game1_panel); },
    [] { Frame2D::close(&cc_mini_game2_panel); },
    [] { Frame2D::close(&cc_mini_game3_panel); },
    [] { Frame2D::close(&cc_mini_game4_panel); },
    [] { Frame2D::close(&cc_mini_game5_panel); },
    [] { Frame2D::close(&tile_game_panel); },
    [] { Frame2D::close(&tile_game_win_lose_panel); },
    [] { tile_game.reset(true); },
    [] { Frame2D::close(&sand_box_panel); },
    [] { Frame2D::close(&offer_favor_food_panel); },
    [] { Frame2D::close(&customer_dialog_select_chef_panel); },
    [] { Frame2D::close(&customer_dialog_panel); },
};

// A panel that covers the display, opened again at its new size with its
// shown state kept; one that was never opened stays closed.
void reopen(Frame2D* panel, void (*open)(u8 visible)) {
    if (!panel->opened) return;
    const u8 visible = panel->visible;
    Frame2D::close(panel);
    open(visible);
}

}  // namespace

void InterfacePanels::load_pictures() {
    for (const PictureStep& s : kPictureSteps) {
        announce_step(s.name);
        if (s.global) s.global->load(s.set);
    }
}

void InterfacePanels::release_pictures() {
    for (const PictureStep& s : kPictureSteps)
        if (s.global) s.global->free();
    progress_res.free();
}

void InterfacePanels::load() {
    for (const LoadStep& s : kPanelSteps) {
        announce_step(s.name);
        if (s.init) s.init();
    }
}

void InterfacePanels::recreate() {
    // The bars are laid out in real pixels: a bar that was set up takes the
    // new size, shown or hidden as it was.
    if (bot_menu_bar.buttons[ControlBar::OPTIONS].created) {
        const u8 shown = bot_menu_bar.shown;
        bot_menu_bar.init();
        bot_menu_bar.shown = shown;
    }
    if (top_menu_bar.ok_button.created) {
        const u8 shown = top_menu_bar.shown;
        top_menu_bar.init();
        top_menu_bar.shown = shown;
    }
    // The full map and the restaurant list start again, closed, at the new size.
    if (mini_map.pictures) mini_map.init();
    if (restaurant_panel.pictures) restaurant_panel.init();
    // The staff panel starts again hidden, without selections.
    if (chef_panel.set_panel) chef_panel.init();
    // The recipe panel starts again closed, centred on the new size.
    if (recipe_menu_interface.pictures) {
        recipe_menu_interface.hide();
        recipe_menu_interface.init();
    }
    // The customer panel starts again, closed, at the new size; the offer panel hidden, keeping its values.
    if (customer_panel.close_button.created) customer_panel.init();
    // The conversation panel starts again hidden, without its conversation.
    if (customer_dialog_panel.opened) {
        Frame2D::close(&customer_dialog_panel);
        Frame2D::open(&customer_dialog_panel, -1, -1, 0, 0, 0, 1, 0);
    }
    if (customer_dialog_select_chef_panel.opened) {
        Frame2D::close(&customer_dialog_select_chef_panel);
        Frame2D::open(&customer_dialog_select_chef_panel, -1, -1, 0, 0, 0, 1, 0);
    }
    if (offer_favor_food_panel.opened) {
        const u8 shown = offer_favor_food_panel.visible;
        Frame2D::close(&offer_favor_food_panel);
        Frame2D::open(&offer_favor_food_panel, -1, -1, 0, 0, 0, 1, 0);
        offer_favor_food_panel.visible = shown;
    }
    // The report hub and its management page start again, closed, at the new size.
    if (report_panel.opened) report_panel.init();
    if (report_management_panel.opened) report_management_panel.init();
    if (report_report_panel.opened) report_report_panel.init();
    if (report_list_panel.opened) report_list_panel.init();
    // The research result card is placed again; its queue is kept.
    if (recipe_research_report.opened) recipe_research_report.change_display();
    // The goals page starts again on its score page.
    if (report_goal_panel.opened) report_goal_panel.init();
    reopen(&option_menu, open_option_menu);
    reopen(&win_lose_screen, [](u8 visible) { open_full_screen(&win_lose_screen, visible); });
    reopen(&sand_box_panel, [](u8 visible) { open_full_screen(&sand_box_panel, visible); });
    reopen(&select_campaign_panel, [](u8 visible) { open_full_screen(&select_campaign_panel, visible); });
    // The message panel, the closing panel and the month's report.
    reopen(&message_panel, open_message_panel);
    reopen(&end_of_month_report, open_month_report);
    reopen(&close_firm_panel, open_close_firm_panel);
    reopen(&tips_panel, open_tips_panel);
    reopen(&buy_ingredients_panel, open_purchase_panel);
    // The chef assignment panel starts again, closed, at the new size.
    if (chef_assignment_panel.opened) {
        Frame2D::close(&chef_assignment_panel);
        Frame2D::open(&chef_assignment_panel, -1, -1, 0, 0, 0, 1, 0);
    }
    // The exterior upgrade panel starts again closed, its pop-up and views at the new size.
    if (upgrade_exterior_panel.opened) {
        upgrade_exterior_panel.close();
        upgrade_exterior_panel.deinit();
        upgrade_exterior_panel.init();
    }
    // The supplier panel, centred anew and hidden.
    if (supplier_panel.opened) {
        supplier_panel.hide();
        Frame2D::close(&supplier_panel);
        Frame2D::open(&supplier_panel, -1, -1, 0, 0, 0, 1, 0);
    }
    // The adventure panel starts again, hidden.
    if (adventure_panel.pictures) {
        adventure_panel.deinit();
        adventure_panel.init();
    }
    // The interior catalogue: opened again hidden at the new size, its lists rebuilt when next opened.
    if (interior_panel.opened) {
        Frame2D::close(&interior_panel);
        interior_panel.open_on_display();
    }
    // The food-menu book and the beverage panel start again, closed, at the new size.
    if (food_menu_interface.pictures) {
        food_menu_interface.deinit();
        food_menu_interface.init();
    }
    if (beverage_panel.opened) {
        Frame2D::close(&beverage_panel);
        Frame2D::open(&beverage_panel, 0, 0, 0, 0, 0, 1, 0);
    }
    // The contest registration starts again at the new size, closed.
    if (cook_cont_reg_panel.opened) {
        cook_cont_reg_panel.close();
        Frame2D::close(&cook_cont_reg_panel);
        Frame2D::open(&cook_cont_reg_panel, i16(CookContRegPanel::x()), i16(CookContRegPanel::y()),
                      CookContRegPanel::kWidth, CookContRegPanel::kHeight, 0, 1, 0);
    }
    // The cooking stage, the score board and the result panel lay out again at the new size. The presentation
    // shows the stage and the board again at their steps; the result keeps its screen.
    if (cook_cont_cs_panel.visible) cook_cont_cs_panel.hide();
    if (cook_cont_score_broad.visible) cook_cont_score_broad.hide();
    const auto reopen_full = [](Frame2D* panel) {
        if (!panel->opened) return;
        const u8 shown = panel->visible;
        Frame2D::close(panel);
        Frame2D::open(panel, 0, 0, display_w(), display_h(), 0, 1, 0);
        panel->visible = shown;
    };
    reopen_full(&cook_cont_cs_panel);
    reopen_full(&cook_cont_score_broad);
    reopen_full(&cook_cont_win_lose_panel);
    // The tile game closes and opens again, hidden, at the new size.
    if (tile_game_panel.opened) {
        tile_game_panel.close();
        Frame2D::close(&tile_game_panel);
        open_full_screen(&tile_game_panel, 0);
    }
    if (tile_game_win_lose_panel.opened) {
        Frame2D::close(&tile_game_win_lose_panel);
        open_full_screen(&tile_game_win_lose_panel, 0);
    }
    // The bonus games centre again at the new size: a running play ends as a forced close does, the levels stay.
    for (i32 n = 1; n <= 5; ++n) {
        CookContMiniGamePanel* game = cc_mini_game_panel(n);
        if (!game->opened) continue;
        if (game->visible) game->close();
        const i16 level = game->play_level;
        Frame2D::close(game);
        open_mini_game(*game);
        game->play_level = level;
    }
}

void InterfacePanels::release() {
    for (Init release : kReleases) {
        load_progress.step("Reloading...");
        if (release) release();
    }
}

// A pop-up that was set up opens again centred on the new screen, hidden,
// with its size, font and buttons.
static void recentre_popup(PopUpWin& popup) {
    if (popup.width == 0) return;
    const i16 w = popup.width, h = popup.height, capacity = popup.capacity;
    const u8 cancel = popup.cancel_flag, ok = popup.ok_flag;
    Font2D* font = popup.font;
    popup.close();
    popup.open(i16((display_w() - w) / 2), i16((display_h() - h) / 2), w, h, cancel, font, ok, capacity);
}

void recreate_all_panels() {
    recentre_popup(rt_popup_window);
    recentre_popup(popup_window);
    for (Init release : kReleases)
        if (release && release != release_option_panel) release();
    for (const LoadStep& s : kPanelSteps)
        if (s.init && s.init != open_option_panel) s.init();
    const u8 mode = game_option_ex.mode;
    game_option_ex.mode = GameOptionEX::NO_MODE;
    if (game_option_ex.visible) {
        game_option_ex.close();
        game_option_ex.open(mode);
    }
}
