// The restaurant list's rows city by city (collapsing and expanding a city
// moves the later ones), its filters (the player's, the rivals' and every
// restaurant), its scrolling, its layouts by display height, the rows'
// revenue and profit bars, and a shown position beyond its city's firms.
#include <gtest/gtest.h>

#include "engine/device/display_mode.h"
#include "game/flow/game.h"
#include "interface/hud/restaurant_panel.h"
#include "tests/engine/ui2d/widget_input.h"
#include "tests/support/heap_allocations.h"
#include "tests/game/business/firm_fixture.h"
#include "tests/interface/hud/sample_pictures.h"

namespace {

class RestaurantPanelTest : public FirmFixture {
protected:
    void SetUp() override {
        FirmFixture::SetUp();
        ASSERT_TRUE(load_sample_pictures(restaurant_panel_res, "RESTPANE"));
        saved_mode = current_display_mode;
        current_display_mode.width = 1024;
        current_display_mode.height = 768;
        panel().init();
    }
    void TearDown() override {
        panel().deinit();
        current_display_mode = saved_mode;
        restaurant_panel_res.free();
        FirmFixture::TearDown();
    }
    static RestaurantPanel& panel() { return restaurant_panel; }
    // A rival's firm, then `mine` restaurants of the player, in city `c`,
    // four to a row of the city's cells.
    void fill_city(i16 c, i32 mine) {
        city_id = c;
        for (i32 k = 0; k <= mine; ++k)
            ASSERT_NE(add_firm(k == 0 ? kComputer : kPlayer, 1, 1, 600.0f + 800.0f * float(k % 4),
                               900.0f + 1000.0f * float(k / 4)),
                      nullptr);
    }
    // The row (0-based, from the top of the list) a button was moved to by
    // the last drawing, -1 when it is not shown.
    static i32 row_of(const Button2D& b) {
        return b.enabled ? (b.draw_rect[1] - RestaurantPanel::kListTop) / RestaurantPanel::kRowHeight : -1;
    }
    DisplayMode saved_mode{};
};

TEST_F(RestaurantPanelTest, CitiesAreHeadersOverTheirRestaurantsAndCollapseShiftsTheLaterOnes) {
    const i16 a = city_id;
    fill_city(a, 3);
    const i16 b = i16(add_test_city(16, 16));
    fill_city(b, 1);
    const i16 none = i16(add_test_city(16, 16));
    fill_city(none, 0);
    panel().view_mode = RestaurantPanel::LIST_VIEW;
    panel().open();
    panel().show();
    const RestaurantCityGroup* g = panel().city_groups;
    EXPECT_EQ(g[a].first_row, 0);
    EXPECT_EQ(g[b].first_row, 4);
    EXPECT_EQ(panel().total_rows, 6);

    panel().draw(1);
    // City A's rows after its rival's firm (position 1): rows 1..3; B's restaurant row 5.
    EXPECT_EQ(row_of(g[a].row_buttons[0]), -1) << "a rival's firm is not listed";
    EXPECT_EQ(row_of(g[a].row_buttons[1]), 1);
    EXPECT_EQ(row_of(g[a].row_buttons[3]), 3);
    EXPECT_EQ(row_of(g[b].row_buttons[1]), 5);
    EXPECT_TRUE(g[a].collapse_button.enabled);
    EXPECT_FALSE(g[none].collapse_button.enabled || g[none].expand_button.enabled) << "no header without restaurants";

    panel().collapse(a);
    EXPECT_EQ(g[b].first_row, 1);
    EXPECT_EQ(panel().total_rows, 3);
    panel().draw(1);
    EXPECT_EQ(row_of(g[a].row_buttons[1]), -1);
    EXPECT_EQ(row_of(g[b].row_buttons[1]), 2);
    EXPECT_TRUE(g[a].expand_button.enabled);
    EXPECT_FALSE(g[a].collapse_button.enabled);

    panel().expand(a);
    EXPECT_EQ(g[b].first_row, 4);
    EXPECT_EQ(panel().total_rows, 6);
}

// The filter toggles, clicked in the list view: the rows each shows of a
// city holding a rival's firm and two of the player's, one toggle down.
TEST_F(RestaurantPanelTest, TheFilterTogglesListThePlayersTheRivalsOrEveryRestaurant) {
    fill_city(city_id, 2);  // position 1 the rival's, 2 and 3 the player's
    WidgetInput input;
    city_view.mode = 0;
    panel().view_mode = RestaurantPanel::LIST_VIEW;
    panel().open();
    panel().show();
    RestaurantPanel& p = panel();
    const RestaurantCityGroup& g = p.city_groups[city_id];
    struct Case {
        Button2D RestaurantPanel::*toggle;
        i16 filter;
        i32 rows[3];  // the row of each firm position, -1 when not listed
    };
    const Case cases[] = {
        {&RestaurantPanel::all_filter_button, RestaurantPanel::ALL_RESTAURANTS, {1, 2, 3}},
        {&RestaurantPanel::rival_filter_button, RestaurantPanel::RIVAL_RESTAURANTS, {1, -1, -1}},
        {&RestaurantPanel::my_filter_button, RestaurantPanel::MY_RESTAURANTS, {-1, 1, 2}},
    };
    for (const Case& c : cases) {
        for (i32 pass : {1, 2, 4}) p.draw(pass);
        const Button2D& toggle = p.*c.toggle;
        input.press(0, toggle.draw_rect[0] + 2, toggle.draw_rect[1] + 2);
        EXPECT_TRUE(p.detect()) << c.filter;
        input.idle();
        EXPECT_EQ(p.list_filter, c.filter);
        EXPECT_EQ(p.my_filter_button.down + p.rival_filter_button.down + p.all_filter_button.down, 1);
        EXPECT_TRUE(toggle.down) << "the chosen toggle stays down";
        p.draw(1);
        for (i32 k = 0; k < 3; ++k) EXPECT_EQ(row_of(g.row_buttons[k]), c.rows[k]) << c.filter << " position " << k;
    }
    p.view_mode = RestaurantPanel::DETAIL_VIEW;
    p.city_index = city_id;
    for (i32 pass : {1, 2, 4}) p.draw(pass);
    input.press(0, p.all_filter_button.draw_rect[0] + 2, p.all_filter_button.draw_rect[1] + 2);
    p.detect();
    input.idle();
    EXPECT_EQ(p.list_filter, RestaurantPanel::MY_RESTAURANTS) << "the toggles belong to the list";
}

TEST_F(RestaurantPanelTest, TheLayoutFollowsTheDisplayHeight) {
    struct Case {
        i32 height, rows, bottom_y, list_bottom;
    };
    const Case cases[] = {{480, 21, 407, 419}, {600, 28, 527, 539}, {768, 35, 695, 707}, {1080, 35, 695, 707}};
    for (const Case& c : cases) {
        current_display_mode.height = c.height;
        panel().init();
        EXPECT_EQ(panel().visible_rows, c.rows) << c.height;
        EXPECT_EQ(panel().bottom_y, c.bottom_y) << c.height;
        EXPECT_EQ(panel().list_bottom, c.list_bottom) << c.height;
    }
}

TEST_F(RestaurantPanelTest, ALongListScrollsAndRowsOutOfViewAreNotShown) {
    current_display_mode.height = 480;  // 21 rows
    panel().init();
    fill_city(i16(add_test_city(32, 32)), 25);  // a header and 25 rows
    panel().open();
    panel().show();
    EXPECT_EQ(panel().total_rows, 26);
    EXPECT_EQ(panel().scroll_max(), 6);
    EXPECT_EQ(panel().scroll_bar.max, 6);
    const RestaurantCityGroup& g = panel().city_groups[city_id];
    panel().draw(1);
    EXPECT_EQ(row_of(g.row_buttons[20]), 20);
    EXPECT_EQ(row_of(g.row_buttons[21]), -1) << "below the last visible row";
    panel().scroll_bar.set_value(5);
    panel().draw(1);
    EXPECT_EQ(row_of(g.row_buttons[1]), -1) << "scrolled out above";
    EXPECT_EQ(row_of(g.row_buttons[25]), 20) << "the last restaurant reaches the bottom row";
    EXPECT_FALSE(g.collapse_button.enabled) << "the header scrolled away";
}

TEST_F(RestaurantPanelTest, RowBarsScaleTheMonthsRevenueAndProfit) {
    struct Case {
        float sales, other;
        i32 revenue_bar, profit_bar;
    };
    // Revenue and other income as thirty days of the running month's totals;
    // costs none.
    const Case cases[] = {
        {1000, 0, 5, 10},   // 30,000: half the revenue bar, the whole profit bar
        {2000, 0, 10, 10},  // 60,000 and more fill them
        {500, 0, 3, 5},     // 15,000: the bar's top is cut to its row 7, so 3 pixels
        {0, -500, 0, -5},   // a loss of 15,000 hangs half a bar down
        {0, 0, 0, 0},
    };
    Firm* f = add_firm(kPlayer);
    for (const Case& c : cases) {
        f->month_totals[FINANCE_SALES] = c.sales;
        f->month_totals[FINANCE_OTHER_INCOME] = c.other;
        const float cost = f->sum_cost_components();
        EXPECT_FLOAT_EQ(RestaurantPanel::row_revenue(*f), 30 * c.sales) << c.sales;
        EXPECT_EQ(RestaurantPanel::revenue_bar(RestaurantPanel::row_revenue(*f)), c.revenue_bar) << c.sales;
        EXPECT_EQ(RestaurantPanel::profit_bar(RestaurantPanel::row_profit(*f) + cost), c.profit_bar) << c.sales;
    }
}

TEST_F(RestaurantPanelTest, APositionBeyondItsCitysFirmsShowsTheFirst) {
    Firm* first = add_firm(kPlayer);
    add_firm(kPlayer, 1, 1, 3000, 3000);
    panel().city_index = city_id;
    for (i16 position : {i16(3), i16(40), i16(0), i16(-2)}) {
        panel().firm_index = position;
        EXPECT_EQ(panel().shown_restaurant(), first) << position;
        EXPECT_EQ(panel().firm_index, 1) << position;
    }
    panel().city_index = 99;
    EXPECT_EQ(panel().shown_restaurant(), nullptr) << "a city that does not exist shows nothing";
}

TEST_F(RestaurantPanelTest, TheGraphDrawsTheCompletedMonthsSinceTheStart) {
    struct Case {
        i32 month, year, start_month, start_year, start;
    };
    const Case cases[] = {
        {5, 2010, 3, 2010, 117},                           // months -2 and -1
        {3, 2010, 3, 2010, 119},                           // nothing completed yet
        {2, 2011, 6, 2010, 111}, {8, 2011, 6, 2010, 107},  // the last twelve
        {1, 2015, 6, 2010, 107},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RestaurantPanel::graph_start(c.month, c.year, c.start_month, c.start_year), c.start)
            << c.month << "/" << c.year;
}

TEST_F(RestaurantPanelTest, AChangedFirmCountRebuildsTheShownList) {
    fill_city(city_id, 2);
    panel().open();
    panel().show();
    EXPECT_EQ(panel().total_rows, 3);
    add_firm(kPlayer, 1, 1, 3000, 3400);
    panel().process();
    EXPECT_TRUE(panel().lists_built);
    EXPECT_EQ(panel().total_rows, 4);
    panel().draw(1);  // every row drawn is one the list holds
}

TEST_F(RestaurantPanelTest, AFrameOfEitherViewAllocatesNothing) {
    fill_city(city_id, 3);
    WidgetInput input;
    panel().open();
    panel().show();
    auto frame = [] {
        for (i32 pass : {1, 2, 4}) panel().draw(pass);
        panel().detect();
        panel().process();
    };
    for (i16 view : {i16(RestaurantPanel::LIST_VIEW), i16(RestaurantPanel::DETAIL_VIEW)}) {
        panel().view_mode = view;
        panel().city_index = city_id;
        panel().firm_index = 2;
        frame();
        HeapAllocations heap;
        for (i32 k = 0; k < 10; ++k) frame();
        EXPECT_EQ(heap.made(), 0u) << "view " << view;
    }
}

TEST_F(RestaurantPanelTest, ClicksCollapseACitySelectARowAndADoubleClickOpensItsDetails) {
    fill_city(city_id, 2);
    WidgetInput input;
    city_view.city_index = city_id;
    city_view.mode = 0;  // over the city
    panel().view_mode = RestaurantPanel::LIST_VIEW;
    panel().open();
    panel().show();
    RestaurantCityGroup& g = panel().city_groups[city_id];
    auto click = [&](const Button2D& b, i32 clicks = 1) {
        for (i32 pass : {1, 2, 4}) panel().draw(pass);
        input.press(0, b.draw_rect[0] + 2, b.draw_rect[1] + 2, clicks);
        const bool used = panel().detect();
        input.idle();
        return used;
    };
    EXPECT_TRUE(click(g.collapse_button));
    EXPECT_FALSE(g.expanded);
    EXPECT_EQ(panel().total_rows, 1);
    EXPECT_TRUE(click(g.expand_button));
    EXPECT_EQ(panel().total_rows, 3);

    // The player's second restaurant is the city's third firm.
    EXPECT_TRUE(click(g.row_buttons[2]));
    EXPECT_EQ(panel().view_mode, RestaurantPanel::LIST_VIEW);
    EXPECT_EQ(panel().firm_index, 3);
    EXPECT_EQ(panel().city_index, city_id);
    EXPECT_TRUE(g.row_buttons[2].down) << "the selected row";
    EXPECT_TRUE(click(g.row_buttons[1], 2));
    EXPECT_EQ(panel().view_mode, RestaurantPanel::DETAIL_VIEW);
    EXPECT_EQ(panel().firm_index, 2);
    EXPECT_FALSE(g.row_buttons[2].down) << "one row is selected at a time";
    EXPECT_TRUE(panel().switch_button.enabled);
    // Only a running lesson disables the switch: the game's tutorial stage
    // (the lesson started last, which a finished lesson leaves) does not.
    game.tutorial_lesson = 3;
    for (i32 pass : {1, 2, 4}) panel().draw(pass);
    EXPECT_TRUE(panel().switch_button.enabled);
    game.tutorial_lesson = 0;

    EXPECT_TRUE(click(panel().switch_button));
    EXPECT_EQ(panel().view_mode, RestaurantPanel::LIST_VIEW);
    for (i32 pass : {1, 2, 4}) panel().draw(pass);
    input.key(27);
    EXPECT_TRUE(panel().detect()) << "Escape closes the panel";
    EXPECT_FALSE(panel().visible);
    EXPECT_NE(panel().hide_time, 0u);
}

}  // namespace
