// Every panel reached the way the game reaches it, in the one-restaurant
// game: by its city-view key, its control-bar button or a script line, each
// through the game's own input pass or script run; stepped by the tick's
// panel step and drawn by the city view's frame while open; and gone, drawn
// no more, after the same key or button, Escape, its own close or the
// script's closing line. The contest hall's panels are reached from the
// place view (the panel smoke test's hall rows).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/cityview/city_view.h"
#include "game/business/firm.h"
#include "game/flow/game.h"
#include "game/state/panel_hooks.h"
#include "interface/business/close_firm_panel.h"
#include "interface/customers/customer_dialog_panel.h"
#include "interface/customers/customer_panel.h"
#include "interface/frontend/game_option_ex.h"
#include "interface/frontend/option_menu.h"
#include "interface/frontend/system_menu_panel.h"
#include "interface/hud/adventure_panel.h"
#include "interface/hud/hud_panels.h"
#include "interface/hud/message_panel.h"
#include "interface/hud/mini_map.h"
#include "interface/hud/restaurant_panel.h"
#include "interface/interior/interior_panel.h"
#include "interface/hud/top_menu_bar.h"
#include "interface/menus/beverage_panel.h"
#include "interface/menus/food_menu_panel.h"
#include "interface/menus/recipe_menu.h"
#include "interface/panel_set.h"
#include "interface/reports/report_goal.h"
#include "interface/reports/report_panel.h"
#include "interface/reports/report_report.h"
#include "interface/staff/purchase_panel.h"
#include "interface/staff/staff_panel.h"
#include "platform/dinput.h"
#include "tests/game/script/script_test_support.h"
#include "tests/support/one_restaurant.h"
#include "tests/support/panel_driver.h"

namespace panel_reach {
namespace {

using panel_test::PanelDriver;

// The character code of Escape. Because it is an ordinary character code, `take` can send it
// through the same `key` call as a letter.
constexpr i32 kEscape = 27;

// How a row's panel is opened and closed.
struct Way {
    // The kind decides which other field counts: CHAR_KEY, SCAN_KEY and ESCAPE read `key`, while
    // BUTTON, CLICK and SCRIPT read `text`. BUTTON and CLICK are carried out alike, by help code;
    // they differ only in what the row tells its reader, a control-bar button or a button on the
    // panel itself.
    enum Kind : u8 { CHAR_KEY, SCAN_KEY, BUTTON, SCRIPT, ESCAPE, CLICK } kind;
    i32 key = 0;                 // the character or the scan code
    const char* text = nullptr;  // the button's or the click's help code, or the script line
};

// These makers keep the table short and fill only the field their kind reads. `button("BRest")`,
// for example, gives kind BUTTON with key 0 and that help code, and `scan_key(DIK_F1)` leaves
// `text` null.
Way char_key(i32 c) { return {Way::CHAR_KEY, c}; }
Way scan_key(i32 scan) { return {Way::SCAN_KEY, scan}; }
Way button(const char* help) { return {Way::BUTTON, 0, help}; }
Way script(const char* line) { return {Way::SCRIPT, 0, line}; }
Way escape() { return {Way::ESCAPE, kEscape}; }
Way click(const char* help) { return {Way::CLICK, 0, help}; }

// One panel and one way to reach it. A panel that can be reached by a key, a button and a script
// line has a row for each, so a failure names the route that broke.
struct ReachRow {
    const char* name;
    Way open;
    Way close;
    // A plain function pointer, so the lambdas in the table must capture nothing and read the
    // global panels directly. Each reads its own panel's flag, because the panels keep that state
    // under different names: `visible`, `open`, `shown` or `open_flag`.
    bool (*shown)();
    // The picture set the panel is drawn from. The test takes a picture drawn from this set as
    // proof that the panel was drawn, so it has to be a set that nothing else in the city view's
    // frame draws from while the panel is closed.
    const BmpRes* set;
    // Null where the one-restaurant game already offers the panel. It runs after the fixture's
    // setup, so it may count on a restaurant being shown.
    void (*prepare)() = nullptr;  // what the game holds before it opens
};

// A campaign's stage: the adventure panel is offered.
void in_a_campaign() {
    // Both values are set before the panel is asked for, since they are what the key A and the
    // "BAdvent" button rows depend on here.
    game.game_type = 2;
    game.scenario_number = 1;
}

// A message for the shown restaurant: the Messages button is offered.
void with_a_message() { city_view.current_firm()->add_message(1, "Table 4 wants the chef"); }

// F8 to F12 and G all lead to this one panel, so their rows share this check and the same picture
// set.
bool report_page_shown() { return report_report_panel.visible != 0; }

// Each row becomes a test of its own, so the order of rows carries no meaning and no row may rely
// on another. Where the same key opens and closes a panel, the letter rows open with the capital
// and close with the small letter, so both cases of the key are covered: 'G' opens the graph and
// 'g' closes it. The buy-ingredients row is closed by its own "BiCancel" button, and rows closed
// by `escape()` show that Escape closes that panel too.
const ReachRow kRows[] = {
    // The city view's keys.
    {"key_F1_goals", scan_key(DIK_F1), scan_key(DIK_F1), [] { return report_goal_panel.visible != 0; },
     &report_goal_res},
    {"key_F2_reports", scan_key(DIK_F2), scan_key(DIK_F2), [] { return report_panel.visible != 0; }, &report_panel_res},
    {"key_F3_recipes", scan_key(DIK_F3), scan_key(DIK_F3), [] { return recipe_menu_interface.open_flag != 0; },
     &recipe_menu_res},
    {"key_F4_food_menu", scan_key(DIK_F4), scan_key(DIK_F4), [] { return food_menu_interface.open != 0; },
     &food_menu_res},
    {"key_F5_restaurants", scan_key(DIK_F5), scan_key(DIK_F5), [] { return restaurant_panel.visible != 0; },
     &restaurant_panel_res},
    {"key_F6_staff", scan_key(DIK_F6), scan_key(DIK_F6), [] { return chef_panel.shown != 0; }, &chef_panel_res},
    {"key_F7_customers", scan_key(DIK_F7), scan_key(DIK_F7), [] { return customer_panel.open != 0; },
     &customer_panel_res},
    {"key_F8_ratings", scan_key(DIK_F8), scan_key(DIK_F8), report_page_shown, &report_report_res},
    {"key_F9_sales", scan_key(DIK_F9), scan_key(DIK_F9), report_page_shown, &report_report_res},
    {"key_F10_statistics", scan_key(DIK_F10), scan_key(DIK_F10), report_page_shown, &report_report_res},
    {"key_F11_income", scan_key(DIK_F11), scan_key(DIK_F11), report_page_shown, &report_report_res},
    {"key_F12_comments", scan_key(DIK_F12), scan_key(DIK_F12), report_page_shown, &report_report_res},
    {"key_G_graph", char_key('G'), char_key('g'), report_page_shown, &report_report_res},
    {"key_M_full_map", char_key('M'), char_key('m'), [] { return mini_map.open != 0; }, &mini_map_res},
    {"key_L_load", char_key('L'), char_key('l'), [] { return game_option_menu.open != 0; }, &game_option_res},
    {"key_S_save", char_key('S'), char_key('s'), [] { return game_option_menu.open != 0; }, &game_option_res},
    {"key_Escape_options", escape(), escape(), [] { return option_menu.visible != 0; }, &option_menu_res},
    {"key_A_adventure", char_key('A'), char_key('a'), [] { return adventure_panel.shown != 0; }, &adventure_panel_res,
     in_a_campaign},
    {"key_O_options", char_key('O'), char_key('o'), [] { return game_option_ex.visible != 0; }, &game_option_ex_res},
    // The control bar's buttons.
    {"button_recipes", button("BRecipe"), escape(), [] { return recipe_menu_interface.open_flag != 0; },
     &recipe_menu_res},
    {"button_food_menu", button("BMenu"), button("BMenu"), [] { return food_menu_interface.open != 0; },
     &food_menu_res},
    {"button_restaurants", button("BRest"), button("BRest"), [] { return restaurant_panel.visible != 0; },
     &restaurant_panel_res},
    {"button_staff", button("BChef"), button("BChef"), [] { return chef_panel.shown != 0; }, &chef_panel_res},
    {"button_customers", button("BCust"), button("BCust"), [] { return customer_panel.open != 0; },
     &customer_panel_res},
    {"button_reports", button("BReport"), escape(), [] { return report_panel.visible != 0; }, &report_panel_res},
    // The Tips button is left out: the one-restaurant game holds no tip, and without one it is never offered.
    {"button_interior", button("BInter"), button("BInter"), [] { return interior_panel.visible != 0; },
     &interior_panel_res},
    {"button_messages", button("BMessage"), button("BMessage"), [] { return message_panel.visible != 0; },
     &message_panel_res, with_a_message},
    {"button_options", button("BOption"), button("BOption"), [] { return option_menu.visible != 0; }, &option_menu_res},
    {"button_adventure", button("BAdvent"), button("BAdvent"), [] { return adventure_panel.shown != 0; },
     &adventure_panel_res, in_a_campaign},
    // The script functions that open panels in the city view.
    {"script_conversation", script(R"(FUNC("open_customer_dialog_panel"))"),
     script(R"(FUNC("close_customer_dialog_panel"))"), [] { return customer_dialog_panel.visible != 0; },
     &customer_dialog_res},
    {"script_ingredients", script(R"(FUNC("open_ingredients_panel", 0))"), click("BiCancel"),
     [] { return buy_ingredients_panel.visible != 0; }, &buy_ingredients_panel_res},
    {"script_recipe_view", script(R"(FUNC("open_recipe_menu", 1))"), escape(),
     [] { return recipe_menu_interface.open_flag != 0; }, &recipe_menu_res},
};

// Runs the reach test once for each row on top of the one-restaurant game. The base fixture
// supplies the game, `input` and `frame()`; this class adds the virtual clock and the driver that
// turns a `Way` into input or a script run.
class PanelReachTest : public OneRestaurantTest, public ::testing::WithParamInterface<ReachRow> {
protected:
    void SetUp() override {
        OneRestaurantTest::SetUp();
        // A fatal assertion in the base setup returns only from that function, so the failure has
        // to be looked for here. Going on would build the driver on a game that was never made
        // ready.
        if (HasFatalFailure()) return;
        plat::use_virtual_clock(true);
        // Built after the base setup, because `*input` is dereferenced here. The first callback
        // draws a frame of the fixture's game, the second runs the city view's input pass, so keys
        // and clicks travel through the game's own handling and not straight to a panel.
        driver = new PanelDriver(
            *input, [this] { frame(); }, [] { game_hooks.view_input(GAME_MODE_CITY); });
        // A tick: the map the build wizard opened on the sites closes inside the restaurant.
        panels().process();
    }
    void TearDown() override {
        // The driver goes first, as it was built on the fixture's input and calls back into the
        // fixture. GoogleTest runs TearDown even after a failed SetUp; the pointer is then still
        // null and the delete does nothing.
        delete driver;
        plat::use_virtual_clock(false);
        OneRestaurantTest::TearDown();
    }

    // Carries out one way of opening or closing. The ASSERTs inside return only from this
    // function, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop the test as well.
    void take(const Way& way) {
        switch (way.kind) {
        case Way::CHAR_KEY:
        case Way::ESCAPE: driver->key(way.key); break;
        case Way::SCAN_KEY: driver->scan_key(way.key); break;
        case Way::BUTTON:
        case Way::CLICK: ASSERT_TRUE(driver->click_help(way.text)) << way.text; break;
        case Way::SCRIPT: {
            // Wraps the row's line into a whole script before compiling it. The recipe row, for
            // example, becomes `"t" { FUNC("open_recipe_menu", 1) EXIT }`.
            ScriptRoot root = compile_script(std::string("\"t\" { ") + way.text + " EXIT }");
            // A line that does not compile ends the row here, before the root is dereferenced
            // below.
            ASSERT_TRUE(root);
            root->execute(SHK_GAME, nullptr);
            break;
        }
        }
    }

    // Owned by the fixture: made in SetUp, deleted in TearDown, null in between fixtures' setups
    // and when setup stops early.
    PanelDriver* driver = nullptr;
};

// Takes one row through its whole life: closed, opened, stepped, drawn, closed again and no longer
// drawn. The order matters, since many rows use the same key or button both ways, and the second
// use closes the panel only if the first one opened it.
TEST_P(PanelReachTest, OpensIsSteppedAndDrawnAndClosesTheWayTheGameReachesIt) {
    const ReachRow& row = GetParam();
    if (row.prepare) row.prepare();
    // A panel already up would make the opening step meaningless, and for a key that works both
    // ways it would close the panel.
    ASSERT_FALSE(row.shown());
    ASSERT_NO_FATAL_FAILURE(take(row.open));
    ASSERT_TRUE(row.shown()) << "opened";
    // From here on, running the clock runs the game's panel and ticker step for the city view.
    panel_test::DrivenClock clock([] { game_hooks.panels_and_tickers(GAME_MODE_CITY); });
    // Runs 99 on the clock, three times the stretch run after closing, so a panel that shuts
    // itself when stepped is caught by the next check.
    clock.run(3 * 33);
    EXPECT_TRUE(row.shown()) << "still open after the tick's steps";
    driver->frame();
    // Any number of pictures will do; the check is that the frame reached the panel's drawing at
    // all, not what it looks like.
    EXPECT_GT(driver->log.count(PanelDrawLog::PICTURE, row.set), 0) << "drawn by the frame";

    ASSERT_NO_FATAL_FAILURE(take(row.close));
    // Checked before the clock runs again, so the key, click or script line must itself have
    // closed the panel, without help from a later step.
    EXPECT_FALSE(row.shown()) << "closed";
    // One more stretch of steps before drawing, so a panel that a step brings back, or whose
    // drawing outlives its flag, shows up in the count below.
    clock.run(33);
    driver->frame();
    // The open panel was counted in the earlier frame, so this can be zero only because the log is
    // read for the newest frame and does not add up over the test.
    EXPECT_EQ(driver->log.count(PanelDrawLog::PICTURE, row.set), 0) << "nothing of it drawn once closed";
}

// The tick steps the panels in the game's fixed order, each once: a panel
// may rely on those before it having stepped in the same tick.
TEST(PanelStepOrder, EveryPanelStepsOnceInTheGamesOrder) {
    // The expected order, by step name. A panel added to the step table, removed from it or moved
    // within it needs the same change here, at the same place.
    const std::vector<std::string> kOrder = {"main_menu",
                                             "select_campaign_panel",
                                             "recipe_menu_interface",
                                             "food_menu_interface",
                                             "game_option_menu",
                                             "game_option_ex",
                                             "beverage_panel",
                                             "chef_assignment_panel",
                                             "supplier_panel",
                                             "chef_panel",
                                             "customer_panel",
                                             "performance_panel",
                                             "interior_panel",
                                             "win_lose_screen",
                                             "mini_map",
                                             "restaurant_panel",
                                             "adventure_panel",
                                             "end_of_month_report",
                                             "recipe_research_report",
                                             "option_menu",
                                             "close_firm_panel",
                                             "tips_panel",
                                             "report_panel",
                                             "report_management_panel",
                                             "report_list_panel",
                                             "report_report_panel",
                                             "report_goal_panel",
                                             "building_resturant_rename_panel",
                                             "building_resturant_building_detail_panel",
                                             "building_resturant_independent_panel",
                                             "upgrade_exterior_panel",
                                             "buy_ingredients_panel",
                                             "message_panel",
                                             "tutorial_panel",
                                             "item_detail_panel",
                                             "perf_detail_panel",
                                             "cook_cont_reg_panel",
                                             "cook_cont_cs_panel",
                                             "cook_cont_score_broad",
                                             "cook_cont_win_lose_panel",
                                             "cc_mini_game1_panel",
                                             "cc_mini_game2_panel",
                                             "cc_mini_game3_panel",
                                             "cc_mini_game4_panel",
                                             "cc_mini_game5_panel",
                                             "tile_game_panel",
                                             "sand_box_panel",
                                             "credits_screen",
                                             "demo_screen",
                                             "offer_favor_food_panel",
                                             "customer_dialog_panel",
                                             "customer_dialog_select_chef_panel",
                                             "bot_menu_bar"};
    std::vector<std::string> stepped;
    // Only the table is read; no step is run, so this test needs no game set up.
    for (const PanelStep& step : panel_step_order()) {
        // EXPECT and not ASSERT, so one empty entry is reported by name and the whole order is
        // still compared afterwards.
        EXPECT_NE(step.run, nullptr) << step.name;
        stepped.emplace_back(step.name);
    }
    // Comparing the whole lists catches a missing, extra, repeated or misplaced step alike.
    EXPECT_EQ(stepped, kOrder);
}

// In the street no restaurant is shown: its food-menu, staff and customer keys do nothing there.
using StreetKeysTest = OneRestaurantTest;

TEST_F(StreetKeysTest, TheRestaurantKeysWaitForARestaurant) {
    // Changing to the city itself leaves the restaurant; the ASSERT below confirms that none is
    // shown, without which the rest would prove nothing.
    city_view.change_city(rome->city);
    ASSERT_EQ(city_view.current_firm(), nullptr);
    // A local driver on the base fixture, made once the view is in the street and gone before
    // TearDown.
    PanelDriver driver(
        *input, [this] { frame(); }, [] { game_hooks.view_input(GAME_MODE_CITY); });
    const struct {
        i32 scan;
        bool (*shown)();
    } kKeys[] = {{DIK_F4, [] { return food_menu_interface.open != 0; }},
                 {DIK_F6, [] { return chef_panel.shown != 0; }},
                 {DIK_F7, [] { return customer_panel.open != 0; }}};
    for (const auto& k : kKeys) {
        driver.scan_key(k.scan);
        EXPECT_FALSE(k.shown()) << k.scan;
    }
    // This also shows that keys do arrive in the street, so the panels above stayed closed because
    // of the missing restaurant and not because no input came through.
    driver.scan_key(DIK_F3);
    EXPECT_TRUE(recipe_menu_interface.open_flag) << "the recipe panel needs no restaurant";
}

// A panel working on the shown restaurant holds the switch to the next one.
using RestaurantSwitchTest = OneRestaurantTest;

// Opens each holding panel in turn, tries to move to the next restaurant, then closes the panel
// and asks again.
TEST_F(RestaurantSwitchTest, APanelOnTheShownRestaurantHoldsTheSwitch) {
    const struct {
        const char* name;
        void (*open)();
        void (*close)();
    } kHolders[] = {
        {"beverages",
         [] {
             // Set before `open`, so that the panel opens on the beverage list.
             beverage_panel.target = BeveragePanel::BEVERAGE_LIST;
             beverage_panel.open();
         },
         [] { beverage_panel.close(); }},
        {"closing", [] { close_firm_panel.open(CloseFirmPanel::CLOSE_MENU); }, [] { close_firm_panel.close(); }}};
    // Taken before any panel opens, as the restaurant that must still be shown after each refused
    // switch.
    Firm* shown = city_view.current_firm();
    for (const auto& h : kHolders) {
        h.open();
        EXPECT_FALSE(top_menu_bar.next_restaurant()) << h.name;
        EXPECT_EQ(city_view.current_firm(), shown) << h.name;
        h.close();
        // Shows that the open panel was what held the switch, and that nothing is left to hold it
        // when the next row begins.
        EXPECT_TRUE(top_menu_bar.can_switch_restaurant()) << h.name << " closed";
    }
}

// Showing the interior catalogue closes each other restaurant panel that is up.
using InteriorShowTest = OneRestaurantTest;

// Puts up one panel at a time, shows the interior catalogue over it and expects that panel to be
// gone. The panels are opened by direct calls, because only the catalogue's effect on them is
// tested here.
TEST_F(InteriorShowTest, ShowingTheCatalogueClosesTheOtherRestaurantPanels) {
    const struct {
        const char* name;
        void (*open)();
        bool (*shown)();
    } kOthers[] = {
        {"staff",
         [] {
             chef_panel.open();
             chef_panel.show();
         },
         [] { return chef_panel.shown != 0; }},
        {"food menu",
         [] {
             // The flag is set by hand and the menu loaded after it, in place of the key or button
             // that the reach test uses.
             food_menu_interface.open = 1;
             food_menu_interface.load_menu();
         },
         [] { return food_menu_interface.open != 0; }},
        {"recipes", [] { recipe_menu_interface.show(); }, [] { return recipe_menu_interface.open_flag != 0; }},
        {"customers", [] { customer_panel.open_list(); }, [] { return customer_panel.open != 0; }},
        {"restaurant list", open_restaurant_list, [] { return restaurant_panel.visible != 0; }},
        {"adventure",
         [] {
             adventure_panel.open();
             adventure_panel.show();
         },
         [] { return adventure_panel.shown != 0; }},
        {"full map", toggle_full_map, [] { return mini_map.open != 0; }},
        {"reports", open_report_hub, [] { return report_panel.visible != 0; }},
        {"messages", [] { message_panel.open(); }, [] { return message_panel.visible != 0; }},
    };
    for (const auto& other : kOthers) {
        other.open();
        // Without this check, a panel that never opened would pass as one the catalogue had
        // closed.
        ASSERT_TRUE(other.shown()) << other.name;
        interior_panel.open_menu(InteriorPanel::menu_of_selection());
        interior_panel.show();
        EXPECT_TRUE(interior_panel.visible);
        EXPECT_FALSE(other.shown()) << other.name << " closes";
        // The catalogue is taken down again so that the next panel opens without it and has to be
        // closed by a fresh `show`.
        interior_panel.close();
    }
}

// The row's name becomes the end of the test's name, so GoogleTest needs it to be unique and made
// of letters, digits and underscores only. A single row can then be picked with a filter such as
// `*key_F1_goals`.
INSTANTIATE_TEST_SUITE_P(Panels, PanelReachTest, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<ReachRow>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace panel_reach
