// The report hub: its place on each display, scope stepping with back and
// next, Escape, the restaurant list's rows (groups collapse and move the
// later ones), the selection's repair after a sale or a franchise's end,
// and where the line graph puts its points.
#include <gtest/gtest.h>

#include "tests/interface/reports/report_fixture.h"

namespace {

using Hub = ReportPanel;

class ReportHubTest : public ReportFixture {};

TEST_F(ReportHubTest, TheHubIsCentredOnEachDisplay) {
    struct Case {
        i32 w, h, x, y;
    };
    for (const Case& c : {Case{1024, 768, 196, 180}, Case{800, 600, 84, 96}, Case{640, 480, 4, 36}}) {
        set_display(c.w, c.h);
        EXPECT_EQ(Hub::origin_x(), c.x) << c.w;
        EXPECT_EQ(Hub::origin_y(), c.y) << c.w;
        EXPECT_EQ(report_panel.buttons[Hub::CLOSE].draw_rect[0], c.x + 605) << c.w;
    }
}

TEST_F(ReportHubTest, NextFromTheLastRestaurantSkipsInvalidEntriesInOneClick) {
    add_restaurants(3);
    open_management(ReportManagement::UNIFORMS);  // withdraws the company-wide entry
    ASSERT_EQ(report_panel.all_entry, 0);
    EXPECT_EQ(report_panel.scope, Hub::RESTAURANT) << "without the company entry the hub reports restaurant 1";
    report_panel.firm_index = 3;
    driver->frame();
    ASSERT_TRUE(driver->click_help("NextRest"));
    // The company entry (withdrawn), franchise 1 (none) and restaurant 1: three steps, one click.
    EXPECT_EQ(report_panel.scope, Hub::RESTAURANT);
    EXPECT_EQ(report_panel.firm_index, 1);

    ASSERT_TRUE(driver->click_help("BackRest"));
    EXPECT_EQ(report_panel.scope, Hub::RESTAURANT);
    EXPECT_EQ(report_panel.firm_index, 3) << "back from restaurant 1 wraps the other way";
}

TEST_F(ReportHubTest, SteppingRunsThroughTheCompanyFranchisesAndRestaurants) {
    add_franchise(2);
    add_restaurants(1);
    open_management(ReportManagement::POLICY);
    report_panel.scope = Hub::COMPANY;
    struct Step {
        i16 scope, franchise, firm;
    };
    const Step forward[] = {{Hub::FRANCHISE, 1, -1},
                            {Hub::RESTAURANT, -1, 1},
                            {Hub::RESTAURANT, -1, 2},
                            {Hub::RESTAURANT, -1, 3},
                            {Hub::COMPANY, -1, -1}};
    for (const Step& s : forward) {
        report_panel.step_scope(true);
        EXPECT_EQ(report_panel.scope, s.scope);
        if (s.franchise >= 0) {
            EXPECT_EQ(report_panel.franchise_index, s.franchise);
        }
        if (s.firm >= 0) {
            EXPECT_EQ(report_panel.firm_index, s.firm);
        }
    }
    report_panel.step_scope(false);
    EXPECT_EQ(report_panel.scope, Hub::RESTAURANT);
    EXPECT_EQ(report_panel.firm_index, 3);
}

TEST_F(ReportHubTest, EscapeClosesTheHubAndIsUsed) {
    add_restaurants(1);
    open_management(ReportManagement::POLICY);
    ASSERT_TRUE(report_panel.visible);
    driver->frame();
    input->key(27);
    const bool used = report_management_panel.detect(0) || report_panel.detect(0);
    input->idle();
    EXPECT_TRUE(used) << "Escape must not reach the city";
    EXPECT_FALSE(report_panel.visible);
    EXPECT_FALSE(report_management_panel.visible);

    // A second Escape with the hub closed is the city's.
    input->key(27);
    EXPECT_FALSE(report_management_panel.detect(0) || report_panel.detect(0));
    input->idle();
}

TEST_F(ReportHubTest, TheListGroupsFranchisesAndCitiesAndCollapsesThem) {
    // Two franchises of one restaurant each and one independent restaurant,
    // all three in one city; a rival's franchise is not listed.
    add_franchise(1);
    add_franchise(1, kComputer);
    add_franchise(1);
    add_restaurants(1);
    open_management(ReportManagement::POLICY);
    Hub& hub = report_panel;
    const ReportCityGroup& g = hub.city_groups[city_id];
    // Rows 0 all restaurants, 1 the franchise header, 2-3 the franchises,
    // 4 the city, 5-7 its restaurants.
    EXPECT_EQ(hub.franchise_header_row, 1);
    EXPECT_EQ(hub.franchise_row_count, 2);
    EXPECT_EQ(g.header_row, 4);
    EXPECT_EQ(g.row_count, 3);
    EXPECT_EQ(hub.row_count, 8);
    EXPECT_EQ(hub.scroll_bar.max, 0) << "eight rows need no scrolling";

    hub.list_open = 1;
    driver->frame();
    EXPECT_EQ(g.rows[0].button.draw_rect[1], Hub::origin_y() + 64 + 16 * 5);
    EXPECT_TRUE(hub.franchise_rows[1].button.enabled);

    hub.expand_franchises(false);
    EXPECT_EQ(g.header_row, 2) << "collapsing the franchises moves the city up by two";
    EXPECT_EQ(hub.row_count, 6);
    driver->frame();
    EXPECT_EQ(g.rows[0].button.draw_rect[1], Hub::origin_y() + 64 + 16 * 3);
    EXPECT_FALSE(hub.franchise_rows[1].button.enabled) << "a collapsed group's rows take no clicks";

    // Without the company-wide entry the franchise header is row 0 and the city row 3.
    hub.expand_franchises(true);
    hub.set_all_entry(0);
    EXPECT_EQ(hub.franchise_header_row, 0);
    EXPECT_EQ(hub.city_groups[city_id].header_row, 3);
}

TEST_F(ReportHubTest, ALongListScrollsAndCollapsingResetsTheScroll) {
    add_restaurants(28);  // all restaurants, the city and 28 rows
    open_management(ReportManagement::POLICY);
    Hub& hub = report_panel;
    ASSERT_EQ(hub.row_count, 30);
    hub.scroll_bar.set_value(99);
    EXPECT_EQ(hub.scroll_bar.value, 12) << "the first shown row runs 0..12";
    hub.expand_city(city_id, false);
    EXPECT_EQ(hub.row_count, 2);
    EXPECT_EQ(hub.scroll_bar.value, 0);
}

TEST_F(ReportHubTest, ChoosingAListRowSetsTheScope) {
    const i16 fr = add_franchise(2);
    open_management(ReportManagement::POLICY);
    Hub& hub = report_panel;
    // A press in the restaurant box opens the list.
    const i32 X = Hub::origin_x(), Y = Hub::origin_y();
    input->press(0, X + 500, Y + 48);
    report_management_panel.detect(0) || hub.detect(0);
    input->release(0, X + 500, Y + 48);
    input->idle();
    ASSERT_TRUE(hub.list_open);
    driver->frame();
    const Button2D& row = hub.franchise_rows[0].button;
    const i32 x = (row.draw_rect[0] + row.draw_rect[2]) / 2, y = (row.draw_rect[1] + row.draw_rect[3]) / 2;
    input->press(0, x, y);
    report_management_panel.detect(0) || hub.detect(0);
    input->idle();
    EXPECT_EQ(hub.scope, Hub::FRANCHISE);
    EXPECT_EQ(hub.franchise_index, fr);
    EXPECT_FALSE(hub.list_open);
}

TEST_F(ReportHubTest, AVanishedSelectionIsRepairedAtTheNextTick) {
    std::vector<Firm*> firms = add_restaurants(3);
    const i16 fr = add_franchise(1);
    open_management(ReportManagement::POLICY);
    Hub& hub = report_panel;
    hub.scope = Hub::RESTAURANT;
    hub.firm_index = 4;
    // Restaurant 3 is sold: the company's list ends at 3.
    hub.company->remove_firm(3);
    firms[2]->group_id = kComputer;
    tick();
    EXPECT_EQ(hub.firm_index, 3) << "the sold restaurant's place goes to the new last one";
    EXPECT_EQ(hub.scope, Hub::RESTAURANT);

    hub.scope = Hub::FRANCHISE;
    hub.franchise_index = fr;
    franchise_array.del(fr);
    tick();
    EXPECT_EQ(hub.scope, Hub::RESTAURANT);
    driver->frame();  // a repaired list draws without the franchise's rows
    EXPECT_EQ(hub.franchise_row_count, 0);
}

TEST_F(ReportHubTest, TheLineGraphPlacesItsPoints) {
    struct Case {
        i32 x1, y1, x2, y2, first, last, top, bottom, i, v;
        i32 x, y;
    };
    const Case cases[] = {
        {32, 304, 184, 382, 0, 5, 5, 0, 0, 0, 32, 382},            // the first point on the bottom edge
        {32, 304, 184, 382, 0, 5, 5, 0, 1, 1, 62, 367},            // 30 across, 15 up
        {32, 304, 184, 382, 0, 5, 5, 0, 5, 5, 184, 304},           // the last point on the top edge
        {0, 0, 100, 100, 0, 1, 100, -100, 1, -100, 100, 100},      // -100 lands on the bottom edge
        {0, 0, 100, 100, 0, 1, 15000, -15000, 0, -20000, 0, 100},  // clamped to the bottom edge
        {0, 0, 100, 100, 0, 1, 100, 0, 0, 200, 0, -100},           // unclamped: outside the rectangle
    };
    for (const Case& c : cases) {
        i32 x = 0, y = 0;
        Hub::line_graph_point(c.x1, c.y1, c.x2, c.y2, c.first, c.last, c.top, c.bottom, c.i, c.v, &x, &y);
        EXPECT_EQ(x, c.x) << c.i << " " << c.v;
        EXPECT_EQ(y, c.y) << c.i << " " << c.v;
    }
    const i32 values[] = {0, 1, 2, 3, 4, 5};
    EXPECT_EQ(report_panel.draw_line_graph(32, 304, 184, 382, values, 0, 5, 5, 0, 0xFFFFFFFFu), 382);
    EXPECT_EQ(report_panel.draw_line_graph(0, 0, 100, 100, values, 0, 5, 100, -100, 0xFFFFFFFFu), 50);
}

}  // namespace
