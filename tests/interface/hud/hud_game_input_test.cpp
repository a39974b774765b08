// The full map and the restaurant list reached through the game's own input
// pass in the one-restaurant game: the M key, F5, the control bar's
// Restaurant list button and Escape, with the panels answering the city
// view's questions about the scene they cover.
#include <gtest/gtest.h>

#include <cmath>

#include "game/business/firm.h"
#include "game/city/city.h"
#include "game/cityview/city_view.h"
#include "engine/app/input_device.h"
#include "game/state/panel_hooks.h"
#include "interface/frontend/option_menu.h"
#include "interface/hud/control_bar.h"
#include "interface/hud/mini_map.h"
#include "interface/hud/restaurant_panel.h"
#include "interface/hud/top_menu_bar.h"
#include "interface/reports/report_panel.h"
#include "interface/reports/report_report.h"
#include "platform/dinput.h"
#include "tests/support/one_restaurant.h"
#include "tests/support/panel_driver.h"

namespace {

// Escape's character code, sent through driver->key like the letters; the function keys have no
// character and go through scan_key with their DIK codes.
constexpr i32 kEscapeKey = 27;

// Starts each test inside the restaurant with the full map closed. Tests about the street leave
// the restaurant themselves with change_city.
class HudGameInputTest : public OneRestaurantDrivenTest {
protected:
    void SetUp() override {
        OneRestaurantDrivenTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check the tick below would run on a game that was never fully set up.
        if (HasFatalFailure()) return;
        // A tick: the map the build wizard opened on the sites closes inside the restaurant.
        panels().process();
    }
    // The button follows the list's state when a frame is drawn, so a test calls driver->frame()
    // after opening or closing the list and before asking.
    static bool list_button_down() { return bot_menu_bar.buttons[ControlBar::RESTAURANT_LIST].down != 0; }
};

TEST_F(HudGameInputTest, MOpensTheFullMapAndClosesItAgain) {
    // M is a toggle, so a map already open would make the first press close it and turn both
    // checks round.
    ASSERT_FALSE(mini_map.open);
    driver->key('M');
    EXPECT_TRUE(mini_map.open);
    EXPECT_TRUE(panels().hides_status_line());
    driver->frame();
    EXPECT_GT(driver->log.count(PanelDrawLog::PICTURE, &mini_map_res), 0) << "the map is drawn";
    // The lower-case letter must work as well as the capital: one opens the map and the other
    // closes it.
    driver->key('m');
    EXPECT_FALSE(mini_map.open);
    driver->frame();
    EXPECT_EQ(driver->log.count(PanelDrawLog::PICTURE, &mini_map_res), 0);
}

TEST_F(HudGameInputTest, HoldingTheButtonOnTheMapMovesTheCamera) {
    city_view.change_city(rome->city);  // in the street
    driver->key('M');
    ASSERT_TRUE(mini_map.open);
    ASSERT_NE(mini_map.city, nullptr);
    CameraParams before;
    city_view.view->get_camera(&before);
    // A cell far from where the camera looks: the map's centre.
    const i32 x = mini_map.panel_x + MiniMap::kMapX + mini_map.city->width / 2;
    const i32 y = MiniMap::kMapY + mini_map.city->height / 2;
    driver->frame();
    input->press(0, x, y);
    // The press gets an input pass of its own, so the panel sees the button go down before the
    // loop presents it as held.
    game_hooks.view_input(GAME_MODE_CITY);
    // Each step of this clock runs the panels and tickers. Thirty turns of 33 ms give about 990 ms
    // of holding, with one input pass before each.
    panel_test::DrivenClock clock([] { game_hooks.panels_and_tickers(GAME_MODE_CITY); });
    for (i32 tick = 0; tick < 30; ++tick) {
        input->idle();
        // Set after idle(), so this pass sees a button still held and no new press.
        input_device.left_held = 1;
        game_hooks.view_input(GAME_MODE_CITY);
        clock.run(33);
    }
    input->release(0, x, y);
    game_hooks.view_input(GAME_MODE_CITY);
    input->idle();
    CameraParams after;
    city_view.view->get_camera(&after);
    // The distances along both axes are added, so movement in either direction counts: 0.8 in x
    // and 0.5 in y give 1.3 and pass.
    EXPECT_GT(std::abs(after.target.x - before.target.x) + std::abs(after.target.y - before.target.y), 1.0f)
        << "from (" << before.target.x << ", " << before.target.y << ") to (" << after.target.x << ", "
        << after.target.y << ")";
    EXPECT_TRUE(mini_map.open) << "the map stays open";
}

TEST_F(HudGameInputTest, TheListButtonOpensTheListOnTheShownRestaurantAndEscapeClosesIt) {
    // The button is found by its help name and not by a position. From inside a restaurant it
    // opens the detail view, while F5 in the street opens the plain list.
    ASSERT_TRUE(driver->click_help("BRest"));
    ASSERT_TRUE(restaurant_panel.visible);
    EXPECT_EQ(restaurant_panel.view_mode, RestaurantPanel::DETAIL_VIEW);
    EXPECT_EQ(restaurant_panel.city_index, rome->city);
    EXPECT_EQ(restaurant_panel.shown_restaurant(), rome) << "on the shown restaurant's row";
    driver->frame();
    EXPECT_TRUE(list_button_down()) << "pressed while the list is open";
    EXPECT_GT(driver->log.count(PanelDrawLog::PICTURE, &restaurant_panel_res), 0);

    driver->key(kEscapeKey);
    EXPECT_FALSE(restaurant_panel.visible);
    EXPECT_FALSE(option_menu.visible) << "the list took the Escape";
    driver->frame();
    EXPECT_FALSE(list_button_down());
    EXPECT_EQ(driver->log.count(PanelDrawLog::PICTURE, &restaurant_panel_res), 0);
}

TEST_F(HudGameInputTest, F5TogglesTheListWhichCoversTheSceneOnlyAsAList) {
    city_view.change_city(rome->city);  // in the street
    // With no floor on show the game is in the street, where F5 is expected to bring up the list
    // view and not a restaurant's detail.
    ASSERT_EQ(city_view.current_floor(), nullptr);
    driver->scan_key(DIK_F5);
    ASSERT_TRUE(restaurant_panel.visible);
    EXPECT_EQ(restaurant_panel.view_mode, RestaurantPanel::LIST_VIEW);
    // Over the list, nothing is picked and the wheel does not zoom; beside it, the scene is free.
    EXPECT_TRUE(panels().covers_scene(100, 100));
    // The same height as the covered point but right of the list; the next check is one pixel
    // below its bottom edge. Together they show that only the list's own rectangle covers the
    // scene.
    EXPECT_FALSE(panels().covers_scene(600, 100));
    EXPECT_FALSE(panels().covers_scene(100, restaurant_panel.bottom_y + 1));
    // Written straight into the panel with no frame between, so covers_scene has to read the view
    // mode at the moment it is asked.
    restaurant_panel.view_mode = RestaurantPanel::DETAIL_VIEW;
    EXPECT_FALSE(panels().covers_scene(100, 100)) << "the detail view leaves the scene to the view";
    // Put back before closing. In the detail view the last check would be false anyway, and would
    // not show that a hidden list covers nothing.
    restaurant_panel.view_mode = RestaurantPanel::LIST_VIEW;

    driver->scan_key(DIK_F5);
    EXPECT_FALSE(restaurant_panel.visible);
    EXPECT_FALSE(panels().covers_scene(100, 100));
}

TEST_F(HudGameInputTest, TheReportTabKeysToggleTheReportsPageOnTheirTab) {
    // The reports page sits inside the report hub, and each has its own visible flag; the hub's
    // section says which page is on show.
    ReportReport& page = report_report_panel;
    driver->scan_key(DIK_F11);
    ASSERT_TRUE(report_panel.visible);
    EXPECT_EQ(report_panel.section, ReportPanel::REPORTS);
    EXPECT_TRUE(page.visible);
    EXPECT_EQ(page.tab, ReportReport::INCOME);
    driver->scan_key(DIK_F11);
    EXPECT_FALSE(report_panel.visible) << "the key of the tab on show closes the hub";

    // The hub is closed at this point, so a graph key that ignored Shift would open it and be
    // noticed.
    driver->key('G', InputDevice::LEFT_SHIFT);
    EXPECT_FALSE(report_panel.visible) << "the graph's key does nothing with Shift";
    driver->key('g');
    ASSERT_TRUE(report_panel.visible);
    EXPECT_EQ(page.tab, ReportReport::GRAPH);
    // The period comes with the tab: the graph starts at SINCE_START, and F8 below must replace
    // that with THIS_MONTH.
    EXPECT_EQ(page.period, ReportReport::SINCE_START);
    driver->scan_key(DIK_F8);  // another tab's key switches the open page over
    EXPECT_TRUE(report_panel.visible);
    EXPECT_EQ(page.tab, ReportReport::RATINGS);
    EXPECT_EQ(page.period, ReportReport::THIS_MONTH);
    driver->scan_key(DIK_F12);
    EXPECT_EQ(page.tab, ReportReport::COMMENTS);
    driver->key(kEscapeKey);
}

// The first flag closes the list and the second the map. The third stays false throughout, so
// nothing here depends on it.
TEST_F(HudGameInputTest, TheCityViewsCloseAllClosesTheMapAndTheListByItsFlags) {
    driver->key('M');
    ASSERT_TRUE(mini_map.open);
    restaurant_panel.open_on(RestaurantPanel::LIST_VIEW, 0, 0);
    ASSERT_TRUE(restaurant_panel.visible);
    // The groups are indexed by city number. These fatal checks stop the test before the reference
    // below could reach a group or row that was not filled.
    ASSERT_GE(restaurant_panel.city_group_count, rome->city);
    ASSERT_GE(restaurant_panel.city_groups[rome->city].row_count, 1);
    // A reference, not a copy, so the later check sees what close_panels does to the panel's own
    // button.
    Button2D& row = restaurant_panel.city_groups[rome->city].row_buttons[0];
    row.down = 1;  // a row selected
    city_view.close_panels(false, false, false);
    EXPECT_TRUE(mini_map.open);
    EXPECT_TRUE(restaurant_panel.visible);
    EXPECT_FALSE(row.down) << "the list kept open lets go of its selection";
    city_view.close_panels(true, false, false);
    EXPECT_TRUE(mini_map.open);
    EXPECT_FALSE(restaurant_panel.visible);
    city_view.close_panels(false, true, false);
    EXPECT_FALSE(mini_map.open);
}

TEST_F(HudGameInputTest, TheSatisfactionPopUpLiesOverThePanelsAndEndsTheInputPass) {
    top_menu_bar.popup_open = 1;
    top_menu_bar.ok_button.visible = 1;
    driver->frame();
    EXPECT_NE(driver->log.drew_picture(&top_bar_res, "smilefac"), nullptr) << "drawn in the top layer";
    driver->key('M');
    EXPECT_FALSE(mini_map.open) << "no key reaches the panels while the pop-up is open";
    // The corners are stored as left, top, right, bottom, so the averages give the middle: 400 and
    // 440 give 420.
    const Button2D& ok = top_menu_bar.ok_button;
    const i32 x = (ok.hit_rect[0] + ok.hit_rect[2]) / 2, y = (ok.hit_rect[1] + ok.hit_rect[3]) / 2;
    input->press(0, x, y);
    game_hooks.view_input(GAME_MODE_CITY);
    // A click takes two input passes, one for the press and one for the release.
    input->release(0, x, y);
    game_hooks.view_input(GAME_MODE_CITY);
    input->idle();
    EXPECT_FALSE(top_menu_bar.popup_open) << "its OK closes it";
    // The same key now opens the map, so it was the pop-up that held the earlier press back.
    driver->key('M');
    EXPECT_TRUE(mini_map.open);
}

}  // namespace
