// The reports page: its period arrows, period list and tab memory, the
// period windows over the 120-month histories, the shared icon row and half
// stars, and the income statement's figures by scope and period as drawn
// (truncated dollars, lines hidden by game and scope moving the rest up).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/date_info.h"
#include "engine/texts/text_tables.h"
#include "game/business/firm_constants.h"
#include "game/business/franchise.h"
#include "game/state/game_clock.h"
#include "game/state/opinion_array.h"
#include "game/state/opinion_res.h"
#include "engine/base/mem.h"
#include "tests/interface/reports/report_fixture.h"
#include "generated/texts/t_basic.h"
#include "tests/support/panel_draw_log.h"
#include "tests/support/sample_source.h"
#include "tools/datagen/txr_writer.h"

namespace {

using Page = ReportReport;
using Hub = ReportPanel;

// Drives the reports page tab by tab: the fixture supplies restaurants and franchises, a test
// writes known figures into their histories or books, sets the clock, period and scope, and
// compares what the page works out or draws. Drawn results come from the frame's log, searched by
// text, or by row and right edge where a figure must stand in its own place. The page, hub, clock
// and text tables are globals shared by the tests. Clearing old figures and setting the clock
// therefore come before the redraw, and a tick is needed where the page has to rebuild its lists
// or sliders.
class ReportReportTest : public ReportFixture {
protected:
    // The labels are the sample texts, so that each line is told apart.
    void SetUp() override {
        ReportFixture::SetUp();
        // The tables are written into the fixture's directory and then loaded, so the base has to
        // be set up before this and the loads have to follow it.
        datagen::sample_text_tables(sample_source_dir(), dir.path());
        text_basic.load("RESOURCE\\T_BASIC.TXR");
        text_help.load("RESOURCE\\T_HELP.TXR");
        Frame2D::open(&report_report_panel, 0, 0, Hub::kWidth, Hub::kHeight, 0, 1, 0);
    }
    void TearDown() override {
        ReportFixture::TearDown();
        // The texts go after the base has taken the page down, as the page draws from them.
        text_basic.deinit();
        text_help.deinit();
    }
    static Page& page() { return report_report_panel; }
    // The game started in `start_month` of 2000 and runs in month `month`
    // of `year`.
    static void set_clock(i32 start_month, i32 year, i32 month) {
        game_clock.start_day = date_info.julian_date(2000, start_month, 1);
        game_clock.year = year;
        game_clock.month = month;
        // The page takes in the new date at once, so that a test can read its figures without a
        // tick.
        page().process();
    }
    void open_page(i16 tab) {
        // The section is chosen before the hub opens so that it opens on the reports. The tab's
        // tick and frame follow, which leaves the log holding that tab's drawing.
        report_panel.section = Hub::REPORTS;
        open_report_hub();
        page().select_tab(tab);
        tick();
        driver->frame();
    }
    // Clears the books and the category history of a restaurant, so that the amounts a test then
    // enters are the whole of its income statement. Returns the same restaurant, to allow its use
    // in a declaration.
    static Firm* only_firm(Firm* f) {
        std::memset(f->month_totals, 0, sizeof f->month_totals);
        std::memset(f->last_month_totals, 0, sizeof f->last_month_totals);
        std::memset(f->year_totals, 0, sizeof f->year_totals);
        std::memset(f->last_year_totals, 0, sizeof f->last_year_totals);
        std::memset(f->category_history, 0, sizeof f->category_history);
        return f;
    }
    // What the page drew, from a fresh frame.
    void redraw() { driver->frame(); }
    // A click at a screen point, after a frame has drawn the buttons.
    void click_at(i32 x, i32 y) {
        driver->frame();
        input->press(0, x, y);
        // The page has first call on the press and the hub gets what it leaves, which decides the
        // outcome where the two overlap.
        report_report_panel.detect(0) || report_panel.detect(0);
        input->release(0, x, y);
        report_report_panel.detect(0) || report_panel.detect(0);
        input->idle();
    }
    PanelDrawLog& log() { return driver->log; }
};

TEST_F(ReportReportTest, PeriodArrowsCycleThroughTheTabsPeriods) {
    add_restaurants(1);
    struct Case {
        i16 tab, from;
        bool forward;
        i16 to;
    } cases[] = {
        {Page::SALES, Page::THIS_MONTH, false, Page::SINCE_START},
        {Page::SALES, Page::SINCE_START, true, Page::THIS_MONTH},
        {Page::SALES, Page::LAST_MONTH, true, Page::THIS_YEAR},
        {Page::GRAPH, Page::SINCE_START, true, Page::THIS_YEAR},
        {Page::GRAPH, Page::THIS_YEAR, false, Page::SINCE_START},
        {Page::GRAPH, Page::LAST_YEAR, false, Page::THIS_YEAR},
    };
    open_page(Page::SALES);
    for (const Case& c : cases) {
        // Tab and period are set as plain fields; select_tab() would bring back the period
        // remembered for the tab and spoil the case's start.
        page().tab = c.tab;
        page().period = c.from;
        // On the sales tab the arrows run in a ring through five periods, so one step back from
        // this month is since the start. The graph's ring has three and passes over both month
        // periods.
        page().step_period(c.forward);
        EXPECT_EQ(page().period, c.to) << "tab " << c.tab << " from " << c.from;
    }
}

TEST_F(ReportReportTest, ThePeriodListOffersTheOtherPeriodsOnConsecutiveRows) {
    add_restaurants(1);
    open_page(Page::SALES);
    page().period = Page::LAST_MONTH;
    // The period was set without the page's own methods, so the list has to be rebuilt by hand.
    page().build_period_list();
    i32 shown = 0;
    i32 expected_slot = 0;
    for (i32 p = 0; p < Page::PERIODS; ++p) {
        if (!page().period_rows[p].shown) continue;
        ++shown;
        // Slots are given without gaps: the chosen period is left out and the ones after it move
        // up a row.
        EXPECT_EQ(page().period_rows[p].slot, expected_slot++) << p;
    }
    // Five periods less the one in use.
    EXPECT_EQ(shown, 4);
    EXPECT_FALSE(page().period_rows[Page::LAST_MONTH].shown);

    page().select_tab(Page::GRAPH);  // the graph opens on its own period, since the start
    EXPECT_EQ(page().period, Page::SINCE_START);
    shown = 0;
    // The flags are added up as 0 or 1; the graph has three periods and shows two besides its own.
    for (const PeriodRow& r : page().period_rows) shown += r.shown;
    EXPECT_EQ(shown, 2);
    EXPECT_TRUE(page().period_rows[Page::THIS_YEAR].shown && page().period_rows[Page::LAST_YEAR].shown);

    // Opening the list and choosing a row through the mouse.
    const i32 ox = Hub::origin_x(), oy = Hub::origin_y();
    // The first click opens the list, the second picks from it.
    click_at(ox + 430, oy + 96);
    EXPECT_EQ(page().period_list_open, 1);
    // Rows are 16 high from 104 down, and 8 more is the middle of one. Since the start is in use,
    // so this year has the first row and last year the second.
    click_at(ox + 400, oy + 104 + 16 + 8);  // the second row: last year
    EXPECT_EQ(page().period, Page::LAST_YEAR);
    EXPECT_EQ(page().period_list_open, 0);
}

TEST_F(ReportReportTest, ThePeriodBoxDoesNotOpenOnRatingsNorOverTheHubsList) {
    add_restaurants(1);
    const i32 ox = Hub::origin_x(), oy = Hub::origin_y();
    open_page(Page::RATINGS);
    // The ratings tab has no period to choose, so the same point that opens the list elsewhere
    // does nothing here.
    click_at(ox + 430, oy + 96);
    EXPECT_EQ(page().period_list_open, 0);
    page().select_tab(Page::INCOME);
    // With the hub's list open, the press belongs to that list and must not reach the box beneath
    // it. Once the flag is cleared, the same click opens the period list.
    report_panel.list_open = 1;  // the hub's own list lies over the box
    click_at(ox + 430, oy + 96);
    EXPECT_EQ(page().period_list_open, 0);
    report_panel.list_open = 0;
    click_at(ox + 430, oy + 96);
    EXPECT_EQ(page().period_list_open, 1);
    click_at(ox + 20, oy + 20);  // a press outside closes it
    EXPECT_EQ(page().period_list_open, 0);
}

TEST_F(ReportReportTest, TheGraphKeepsItsOwnPeriodAndTheOtherTabsShareTheirs) {
    add_restaurants(1);
    open_page(Page::SALES);
    page().period = Page::LAST_MONTH;
    page().select_tab(Page::GRAPH);
    EXPECT_EQ(page().period, Page::SINCE_START);
    // One step back from since the start wraps to last year, a period that differs from the one
    // kept for the other tabs.
    page().step_period(false);  // last year on the graph
    // Going by way of another tab shows that the shared period survives both the graph and a
    // change between tabs that share it.
    page().select_tab(Page::RATINGS);
    page().select_tab(Page::SALES);
    EXPECT_EQ(page().period, Page::LAST_MONTH);
    page().select_tab(Page::GRAPH);
    EXPECT_EQ(page().period, Page::LAST_YEAR);
    page().select_tab(Page::COMMENTS);
    // The comments tab opens on this month, whatever the sales tab or the graph was left on.
    EXPECT_EQ(page().period, Page::THIS_MONTH);
}

TEST_F(ReportReportTest, PeriodWindowsReadTheRightMonthsOfAHistory) {
    float history[Page::kHistoryMonths] = {};
    for (i32 i = 0; i < Page::kHistoryMonths; ++i) history[i] = float(i + 1);  // entry i holds i + 1
    // `average` divides the sum by the months in the window. With entry i holding i + 1, a result
    // gives its window away: entries 107 to 116 hold 108 to 117, which sum to 1125 and average
    // 112.5, while entries 96 to 107 hold 97 to 108 and sum to 1230.
    struct Case {
        i32 start, year, month;
        i16 period;
        bool average;
        float expected;
    } cases[] = {
        // The start month: since the start and this year read nothing.
        {3, 2000, 3, Page::SINCE_START, false, 0.0f},
        {3, 2000, 3, Page::THIS_YEAR, false, 0.0f},
        {3, 2000, 3, Page::THIS_MONTH, false, 120.0f},
        {3, 2000, 3, Page::LAST_MONTH, false, 119.0f},
        // Two months in: since the start is entries 117 and 118 (118 + 119).
        {3, 2000, 5, Page::SINCE_START, false, 237.0f},
        {3, 2000, 5, Page::SINCE_START, true, 118.5f},
        // January outside the start year: this year is empty.
        {3, 2002, 1, Page::THIS_YEAR, false, 0.0f},
        // March of the second year: last year runs from the start month
        // (entries S - M + 107 = 107 .. 119 - M = 116, ten months).
        {3, 2001, 3, Page::LAST_YEAR, false, 1125.0f},
        {3, 2001, 3, Page::LAST_YEAR, true, 112.5f},
        // Later years: the whole calendar year before (96..107).
        {3, 2003, 12, Page::LAST_YEAR, false, 1230.0f},
    };
    for (const Case& c : cases) {
        // The clock comes first, as the window's ends are reckoned from the start month and the
        // current date.
        set_clock(c.start, c.year, c.month);
        page().period = c.period;
        EXPECT_FLOAT_EQ(page().period_value(history, c.average, false), c.expected)
            << c.year << "-" << c.month << " period " << c.period;
    }
    i16 counts[Page::kHistoryMonths] = {};
    // The two completed months of the game, March and April; the running month, entry 119, is not
    // part of since the start.
    counts[117] = 3;
    counts[118] = 4;
    set_clock(3, 2000, 5);
    page().period = Page::SINCE_START;
    EXPECT_EQ(page().period_quantity(counts), 7);
    i8 ratings[Page::kHistoryMonths] = {};
    ratings[118] = 60;  // one rated month of two: by count 60, by months 30
    // The last argument decides the divisor: the months that have a rating, or all months of the
    // window.
    EXPECT_FLOAT_EQ(page().period_rating(ratings, true, true), 60.0f);
    EXPECT_FLOAT_EQ(page().period_rating(ratings, true, false), 30.0f);
}

TEST_F(ReportReportTest, IconRowsAndHalfStars) {
    add_restaurants(1);
    open_page(Page::RATINGS);
    struct Stars {
        // A half star stands for ten points and the rest is dropped: 75 and 70 both give seven
        // halves, 69 gives six. Rounding would have turned 69 into 3.5 stars and 75 into 4.
        float rating, half_stars;
    } stars[] = {{75, 3.5f}, {74, 3.5f}, {70, 3.5f}, {69, 3.0f}, {100, 5.0f}, {0, 0.0f}};
    for (const Stars& s : stars) EXPECT_FLOAT_EQ(Page::rating_to_half_stars(s.rating), s.half_stars) << s.rating;

    // The opening of the tab has already drawn icons, which must not mix with the three rows
    // below.
    log().clear();
    // 3.5 becomes three whole stars and one half star, each 14 pixels after the last. Plus signs
    // stand 12 apart.
    page().draw_icon_row(200, Page::STARS, 3.5f, 1, 0);
    page().draw_icon_row(220, Page::PLUS_SIGNS, 2.0f, 1, 0);  // plus signs have no half
    // This row gives its own screen position, 100, in place of the kind's usual column.
    page().draw_icon_row(240, Page::COMPLAINTS, 1.0f, 0, 100);
    std::string row;
    const i32 ox = Hub::origin_x();
    for (const PanelDrawLog::Entry& e : log().entries)
        if (e.kind == PanelDrawLog::PICTURE && e.source == &report_report_res)
            row += e.name + "@" + std::to_string(e.left - (e.top == 240 ? 0 : ox)) + " ";
    EXPECT_EQ(row, "starW@326 starW@340 starW@354 starH@368 plus@472 plus@484 complain@100 ");
}

// ---- the rating tab ---------------------------------------------------------------------------------------------

// The icons of one kind drawn on a row, as "full+half" (3.5 stars: "3+1").
std::string icons_on_row(const PanelDrawLog& log, i32 y, const char* full, const char* half) {
    i32 whole = 0, halves = 0;
    for (const PanelDrawLog::Entry& e : log.entries) {
        if (e.kind != PanelDrawLog::PICTURE || e.source != &report_report_res || e.top != y) continue;
        whole += e.name == full;
        // The test for null comes first, since a string cannot be compared with a null pointer.
        halves += half && e.name == half;
    }
    return std::to_string(whole) + "+" + std::to_string(halves);
}

TEST_F(ReportReportTest, RatingsShowAsTruncatedHalfStarsAndPercentages) {
    Firm* f = add_restaurants(1)[0];
    report_panel.scope = Hub::RESTAURANT;
    report_panel.firm_index = 1;
    open_page(Page::RATINGS);
    const i32 oy = Hub::origin_y();
    // Stars are cut to halves while the percentage keeps every point, so 75, 74 and 70 share their
    // stars and differ in the figure.
    struct Case {
        float food;
        const char* stars;
        const char* percent;
    } cases[] = {{75, "3+1", "75%"}, {74, "3+1", "74%"}, {70, "3+1", "70%"}, {69, "3+0", "69%"}, {0, "0+0", "0%"}};
    for (const Case& c : cases) {
        // The rating is written straight into the restaurant and shown by the next frame, without
        // a tick that might reckon it anew.
        f->food_rating = c.food;
        redraw();
        EXPECT_EQ(icons_on_row(log(), oy + 152, "starW", "starH"), c.stars) << c.food;
        const PanelDrawLog::Entry* figure = nullptr;
        // The figure is found by its row and by the right edge of its column, since the same
        // percentage may well stand on other rows.
        for (const PanelDrawLog::Entry& e : log().entries)
            if (e.kind == PanelDrawLog::TEXT && e.top == oy + 153 && e.right == Hub::origin_x() + 433) figure = &e;
        // Stops the test here if nothing was found, before the pointer is used.
        ASSERT_NE(figure, nullptr) << log().describe();
        EXPECT_EQ(figure->name, c.percent);
    }
    // Twice the scale of the other ratings, so that the cut to 100 % comes from the halving and
    // 200 % would show its absence.
    f->price_rating = 200;  // halved: 100 % and five dollars
    redraw();
    EXPECT_EQ(icons_on_row(log(), oy + 216, "dollar", "dollarH"), "5+0");
    EXPECT_NE(log().drew_text("100%"), nullptr);
    EXPECT_EQ(icons_on_row(log(), oy + 219, "minus", nullptr), "5+0");
    EXPECT_EQ(icons_on_row(log(), oy + 235, "minus", nullptr), "3+0");
}

TEST_F(ReportReportTest, RatingRowsFollowTheScopeAndTheGame) {
    std::vector<Firm*> firms = add_restaurants(2);
    // Two unequal ratings with a mean of 60, a value that neither restaurant has.
    firms[0]->overall_rating = 80;
    firms[1]->overall_rating = 40;
    const i32 oy = Hub::origin_y();
    // The constants are global, so the weight is kept here and put back below for the tests that
    // follow.
    const float kept_weight = firm_constants.food_weight;
    firm_constants.food_weight = 2.9f;
    report_panel.scope = Hub::COMPANY;
    open_page(Page::RATINGS);
    EXPECT_FLOAT_EQ(page().rating_means().overall, 60.0f);
    EXPECT_EQ(icons_on_row(log(), oy + 155, "plus", nullptr), "2+0") << "a weight of 2.9 shows 2 signs";
    // No franchise in view: no consistency row at all.
    EXPECT_EQ(page().consistency_shown, 0);
    EXPECT_EQ(log().drew_text(t_basic_report_37()), nullptr);
    EXPECT_NE(log().drew_text(t_basic_report_189()), nullptr);
    firm_constants.food_weight = kept_weight;
    // The row's label and its stars both have to go, not just one of them.
    game.game_type = 1;  // no performances
    redraw();
    EXPECT_EQ(log().drew_text(t_basic_report_189()), nullptr);
    EXPECT_EQ(icons_on_row(log(), oy + 344, "starW", "starH"), "0+0");
    // A franchise of the player's shows its consistency.
    add_franchise(2);
    redraw();
    EXPECT_EQ(page().consistency_shown, 1);
    EXPECT_NE(log().drew_text(t_basic_report_37()), nullptr);
}

TEST_F(ReportReportTest, ACompanyWithoutRestaurantsShowsZerosAndNoStars) {
    // No restaurant is added, which makes the mean one over nothing: it has to be 0 and not the
    // result of a division by zero.
    report_panel.scope = Hub::COMPANY;
    open_page(Page::RATINGS);
    const ReportRatings r = page().rating_means();
    for (float v : {r.overall, r.food, r.service, r.environment, r.price, r.complaints, r.decoration, r.comfort, r.view,
                    r.performance})
        EXPECT_EQ(v, 0.0f);
    redraw();
    const i32 oy = Hub::origin_y();
    // The rows on which the tab puts stars, from the overall rating at the top to the
    // performances.
    for (i32 y : {109, 152, 168, 184, 216, 234, 296, 312, 328, 344})
        EXPECT_EQ(icons_on_row(log(), oy + y, "starW", "starH"), "0+0") << y;
    EXPECT_NE(log().drew_text("0%"), nullptr);
}

// ---- the statistics tab -----------------------------------------------------------------------------------------

// The figure drawn right-aligned on the statistics row at screen row `row`.
std::string statistic_on_row(const PanelDrawLog& log, i32 row) {
    for (const PanelDrawLog::Entry& e : log.entries)
        if (e.kind == PanelDrawLog::TEXT && e.top == Hub::origin_y() + 112 + 16 * row + 2 &&
            e.right == Hub::origin_x() + 584)
            return e.name;
    return "";
}

TEST_F(ReportReportTest, StatisticsAverageOverThePeriodsMonths) {
    Firm* f = add_restaurants(1)[0];
    report_panel.scope = Hub::RESTAURANT;
    report_panel.firm_index = 1;
    open_page(Page::STATISTICS);
    // The start in March and the date in May make entries 117 and 118 the two completed months.
    set_clock(3, 2000, 5);  // two completed months since the start
    page().period = Page::SINCE_START;
    // The histories are emptied first, so that other months cannot add to the figures.
    std::memset(f->history.staff_count, 0, sizeof f->history.staff_count);
    std::memset(f->history.customers_served, 0, sizeof f->history.customers_served);
    std::memset(f->history.overall_rating, 0, sizeof f->history.overall_rating);
    f->history.staff_count[117] = 3;
    f->history.staff_count[118] = 4;
    f->history.customers_served[117] = 300;
    f->history.customers_served[118] = 1250;
    f->history.overall_rating[117] = 50;
    f->history.overall_rating[118] = 60;
    redraw();
    // One restaurant: the rating is the first row, staff the twelfth.
    EXPECT_EQ(statistic_on_row(log(), 11), "3") << "a sum of 7 over two months" << log().describe();
    EXPECT_EQ(statistic_on_row(log(), 10), "1550") << "customers are summed";
    // 50 and 60 average 55, which is five halves: two whole stars and one half.
    EXPECT_EQ(icons_on_row(log(), Hub::origin_y() + 112 + 1, "starW", "starH"), "2+1") << "55 is 2.5 stars";
    // An average of 9 does not reach the first half star, so the row would be blank without the
    // text.
    f->history.overall_rating[117] = f->history.overall_rating[118] = 9;
    redraw();
    EXPECT_EQ(statistic_on_row(log(), 0), "0") << "below 10: the text 0";
    // In the start month no month is complete, so the average is again one over nothing and has to
    // show 0.
    set_clock(3, 2000, 3);  // the start month: nothing since the start
    redraw();
    EXPECT_EQ(statistic_on_row(log(), 11), "0");
}

// Figures beyond the 16-bit range stop at its ends: a loss never wraps
// round into a gain, nor a large count into a negative one.
TEST(ReportStatisticShort, TruncatesTowardZeroAndHoldsAtTheRangesEnds) {
    // The values lie on both sides of each end. Plain 16-bit wrapping would turn 65536 into 0 and
    // -49138 into a gain of 16398. Infinities go to the end of their sign, and what is not a
    // number becomes 0.
    const struct {
        float v;
        i16 shown;
    } cases[] = {
        {0.0f, 0},           {1.9f, 1},           {-1.9f, -1},         {32767.0f, 32767},
        {32767.9f, 32767},   {32768.0f, 32767},   {65536.0f, 32767},   {-32768.0f, -32768},
        {-32768.9f, -32768}, {-32769.0f, -32768}, {-49138.0f, -32768}, {1e30f, 32767},
        {-1e30f, -32768},    {INFINITY, 32767},   {-INFINITY, -32768}, {NAN, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(Page::statistic_short(c.v), c.shown) << c.v;
}

TEST_F(ReportReportTest, StatisticsShowALossAsALossAndTheSeatsAsPlaced) {
    Firm* f = add_restaurants(1)[0];
    report_panel.scope = Hub::RESTAURANT;
    report_panel.firm_index = 1;
    open_page(Page::STATISTICS);
    set_clock(3, 2000, 5);
    page().period = Page::THIS_MONTH;
    // A month that lost $21,915 on $44.60 of sales, paying $50,000 an hour
    // more than it took; 16 chairs; more customers than a 16-bit count holds
    // over the year.
    f->history.margin[FINANCE_CURRENT] = (44.60f - 21959.60f) / 44.60f;
    f->history.hourly_profit[FINANCE_CURRENT] = -50000.0f;
    f->history.dining_seats[FINANCE_CURRENT] = 16;
    // Each month alone fits a 16-bit count, but the two together do not, so the limit is met by
    // the sum.
    f->history.customers_served[FINANCE_CURRENT - 2] = 30000;
    f->history.customers_served[FINANCE_CURRENT - 1] = 30000;
    redraw();
    // One restaurant: hourly profit on row 2, the margin on row 7, the
    // customers on row 10, the seats on row 12.
    const std::string margin = statistic_on_row(log(), 7), hourly = statistic_on_row(log(), 2);
    // The expected text comes from the same number formatter, so the test fixes the value at the
    // range's end and not the way it is written.
    EXPECT_EQ(margin, misc.format_number(-32768, 3)) << log().describe();
    EXPECT_EQ(hourly, misc.format_number(-32768, 2));
    // Negative figures are written in parentheses.
    EXPECT_EQ(margin.front(), '(') << margin;
    EXPECT_EQ(hourly.front(), '(') << hourly;
    EXPECT_EQ(statistic_on_row(log(), 12), "16");
    // The two months before this one now come into the window: 60,000 customers, shown as 32767.
    page().period = Page::SINCE_START;
    redraw();
    EXPECT_EQ(statistic_on_row(log(), 10), "32767") << "two months' 60,000 customers";
}

TEST_F(ReportReportTest, StatisticsScrollOnlyWhenTheCountRowIsThere) {
    add_restaurants(1);
    report_panel.scope = Hub::RESTAURANT;
    report_panel.firm_index = 1;
    open_page(Page::STATISTICS);
    // One restaurant has no use for a row that counts restaurants, so there are 14 rows and
    // nothing to scroll.
    EXPECT_EQ(page().statistics_row_count(), 14);
    EXPECT_EQ(page().statistics_slider.last_value(), 0) << "14 rows fill the list";
    redraw();
    EXPECT_NE(log().drew_text(t_basic_report_60()), nullptr);
    EXPECT_EQ(log().drew_text(t_basic_report_58()), nullptr);

    report_panel.scope = Hub::COMPANY;
    // The tick has to run before the slider is read, as that is when the page notices the change
    // of scope.
    tick();  // a new scope resets the slider
    EXPECT_EQ(page().statistics_row_count(), 15);
    // Fifteen rows in a view of fourteen leave one position.
    EXPECT_EQ(page().statistics_slider.last_value(), 1);
    page().statistics_slider.set_value(1);
    redraw();
    EXPECT_EQ(log().drew_text(t_basic_report_58()), nullptr) << "row 0 scrolled away";
    const PanelDrawLog::Entry* last = log().drew_text(t_basic_report_70());
    ASSERT_NE(last, nullptr);
    // Scrolled by one, the fifteenth row stands in the fourteenth place, which is row 13 counted
    // from 0.
    EXPECT_EQ(last->top, Hub::origin_y() + 112 + 16 * 13 + 2);
    report_panel.scope = Hub::RESTAURANT;
    tick();
    // Back to fourteen rows, where a slider left at 1 would hide the first and show an empty place
    // at the end.
    EXPECT_EQ(page().statistics_slider.value, 0);
}

// ---- the graph tab ----------------------------------------------------------------------------------------------

TEST_F(ReportReportTest, GraphAxisValuesFollowTheBoxesAndTheRangeSeenSoFar) {
    Firm* f = add_restaurants(1)[0];
    std::memset(f->income_history, 0, sizeof f->income_history);
    std::memset(f->expense_history, 0, sizeof f->expense_history);
    // The two amounts are in different months: income alone sets the top of the range, and the
    // month with an expense but no income takes the profit below zero.
    f->income_history[110] = 20000;
    f->expense_history[111] = 5000;  // a month's profit of -5,000
    report_panel.scope = Hub::RESTAURANT;
    report_panel.firm_index = 1;
    open_page(Page::GRAPH);
    // From March 2000 to January 2001 the completed months are entries 109 to 118, so both amounts
    // are in the window.
    set_clock(3, 2001, 1);
    ASSERT_EQ(page().period, Page::SINCE_START);
    redraw();
    // Checked first because the lookup below uses the number 196 itself.
    ASSERT_EQ(Hub::origin_x(), 196);
    // Finds an axis figure by its right edge and row, or gives an empty string if the axis is not
    // labelled.
    auto right_aligned_at = [&](i32 y) -> std::string {
        for (const PanelDrawLog::Entry& e : log().entries)
            if (e.kind == PanelDrawLog::TEXT && e.right == 196 + 154 && e.top == y) return e.name;
        return "";
    };
    // The highest value stands at the top, the lowest at the bottom and zero between them.
    EXPECT_EQ(right_aligned_at(301), "20,000") << log().describe();
    EXPECT_EQ(right_aligned_at(427), "(5,000)");
    EXPECT_EQ(right_aligned_at(409), "0");

    // Boxes ticked together, and whether the axis then has figures. Box 4 alone has them and loses
    // them when 1 or 7 is added, while 7 and 8 can share them. With no box ticked there is nothing
    // to measure.
    struct Case {
        std::vector<i32> boxes;
        bool axis;
    } cases[] = {{{4, 1}, false}, {{4}, true}, {{6}, true}, {{4, 7}, false}, {{7, 8}, true}, {{}, false}};
    for (const Case& c : cases) {
        // The boxes count from 1. All are cleared first, so that a case has just its own ticked.
        for (i32 i = 1; i <= Page::kChecks; ++i) page().checks[i].down = 0;
        for (i32 k : c.boxes) page().checks[k].down = 1;
        redraw();
        EXPECT_EQ(!right_aligned_at(301).empty(), c.axis) << c.boxes.size() << " boxes from " << c.boxes[0];
    }

    // Last year in the first year: no months, no dates.
    set_clock(3, 2000, 7);
    page().period = Page::LAST_YEAR;
    i32 first = -1, last = -1;
    page().get_period_range(&first, &last);
    // Equal ends stand for an empty range.
    EXPECT_EQ(first, last);
    redraw();
    // The dates under the graph stand on one row, so no text at all may appear there.
    for (const PanelDrawLog::Entry& e : log().entries)
        EXPECT_FALSE(e.kind == PanelDrawLog::TEXT && e.top == Hub::origin_y() + 259) << e.name;
}

TEST_F(ReportReportTest, AClickOnACheckBoxTogglesItsSeries) {
    add_restaurants(1);
    open_page(Page::GRAPH);
    // The boxes as the tab opens, which decides what the clicks below have to change.
    EXPECT_TRUE(page().checks[1].down && page().checks[3].down && !page().checks[4].down);
    const i32 ox = Hub::origin_x(), oy = Hub::origin_y();
    // Box n lies 16 × (n - 1) below the first, so box 4 is 48 down. The first click ticks an empty
    // box and the second clears a ticked one.
    click_at(ox + 176 + 5, oy + 280 + 16 * 3 + 5);  // box 4
    EXPECT_TRUE(page().checks[4].down);
    click_at(ox + 176 + 5, oy + 280 + 5);  // box 1
    EXPECT_FALSE(page().checks[1].down);
}

// ---- the customer comments tab ------------------------------------------------------------------------------

// Two opinion rules, of strength 30 and 7, for the life of the object.
struct CommentRules {
    CommentRules() {
        const std::string text =
            "[ID]1\r\n[CLASS]PRICE\r\n[TYPE]PRICE\r\n[STR]Far too dear.\r\n[SERIOUS]10\r\n[COND]1\r\n"
            "[ID]2\r\n[CLASS]PRICE\r\n[TYPE]PRICE\r\n[STR]A little dear.\r\n[SERIOUS]7\r\n[COND]1\r\n";
        // What the reader prints is held back and shown with the failure, if there is one.
        testing::internal::CaptureStderr();
        int result = opinion_res.parse_text(text.c_str(), i32(text.size()));
        // The check is made only on a table that was read without error, so the first failure is
        // the one reported.
        if (result == 0) result = opinion_res.check();
        const std::string messages = testing::internal::GetCapturedStderr();
        EXPECT_EQ(result, 0) << messages;
        // The weights are reckoned on the first byte of the condition, which
        // a rule table may set beyond the checked scale.
        if (OpinionInfo* rule = const_cast<OpinionInfo*>(opinion_res.get(1))) rule->conditions[0].seriousness = 30;
    }
    ~CommentRules() {
        opinion_array.deinit();
        opinion_res.deinit();
    }
    // A comment of `rule` in the restaurant, with its own text when given.
    static void add(const Firm& f, i16 rule, const char* text = nullptr) {
        // The comment is filed under the restaurant's id, which is how the page later finds it by
        // scope.
        const i16 index = opinion_array.add(rule, 0, f.id);
        Opinion* o = opinion_array.get(index);
        // Leaves this function alone if it fails; the calling test goes on.
        ASSERT_NE(o, nullptr);
        o->condition = 1;
        if (text) {
            // The opinion gets its own copy, as the caller's buffer is reused for the next
            // comment. The one extra byte is for the closing zero.
            o->text = static_cast<char*>(MEM_ALLOC_ZERO(i32(std::strlen(text)) + 1));
            std::strcpy(o->text, text);
        }
    }
};

TEST_F(ReportReportTest, EqualCommentsMergeAndWeighByTheirCount) {
    CommentRules rules;
    const i16 fr = add_franchise(2);
    Franchise* franchise = franchise_array.get(fr);
    ASSERT_EQ(franchise->member_count(), 2);
    // The same rule in two different members: the franchise's page has to merge them across
    // restaurants, and leave the second rule's comment apart.
    CommentRules::add(*franchise->get_firm(1), 1);
    CommentRules::add(*franchise->get_firm(2), 1);
    CommentRules::add(*franchise->get_firm(2), 2);
    ASSERT_EQ(franchise->get_firm(2)->opinions.count, 2) << "the firm lists its opinions";
    report_panel.scope = Hub::FRANCHISE;
    report_panel.franchise_index = fr;
    open_page(Page::COMMENTS);
    // Three comments recorded, two lines shown.
    ASSERT_EQ(page().comments.count, 2);
    EXPECT_EQ(page().comment(1)->count, 2);
    // Strength times count: 2 × 30 is 60 and 1 × 7 is 7. The heavier comment comes first.
    EXPECT_EQ(page().comment(1)->weight, 60);
    EXPECT_EQ(page().comment(2)->weight, 7);
    EXPECT_EQ(page().comment_total, 3);
    redraw();
    const i32 oy = Hub::origin_y();
    EXPECT_NE(log().drew_text("(X 2)"), nullptr) << log().describe();
    // An icon stands for 20 points of weight, so 60 gives three and 7 gives none.
    EXPECT_EQ(icons_on_row(log(), oy + 120 + 16 + 2, "complain", "complaiH"), "3+0");
    EXPECT_EQ(icons_on_row(log(), oy + 120 + 32 + 2, "complain", "complaiH"), "0+0") << "strength 7: no icon";

    // Recorded four times, strength 30 weighs 100: five icons.
    CommentRules::add(*franchise->get_firm(1), 1);
    CommentRules::add(*franchise->get_firm(1), 1);
    // The page gathers the comments on a tick; a redraw alone would still show the old count.
    tick();
    EXPECT_EQ(page().comment(1)->weight, 100);
    redraw();
    EXPECT_EQ(icons_on_row(log(), oy + 120 + 16 + 2, "complain", "complaiH"), "5+0");
}

TEST_F(ReportReportTest, TwentyCommentsScrollOverEightPositions) {
    CommentRules rules;
    Firm* f = add_restaurants(1)[0];
    for (i32 k = 0; k < 20; ++k) {
        char text[32];
        // All twenty use rule 1 and would merge into one line if their texts were equal, so each
        // has its own number.
        std::snprintf(text, sizeof text, "Comment number %d.", k);
        CommentRules::add(*f, 1, text);
    }
    report_panel.scope = Hub::RESTAURANT;
    report_panel.firm_index = 1;
    open_page(Page::COMMENTS);
    EXPECT_EQ(page().comments.count, 20);
    // Twenty comments less the twelve rows in view.
    EXPECT_EQ(page().comments_slider.last_value(), 8);
    page().comments_slider.set_value(8);
    redraw();
    i32 rows = 0;
    // Each comment occurs once, so its "(X 1)" serves to count the lines drawn at the last
    // position.
    for (const PanelDrawLog::Entry& e : log().entries) rows += e.kind == PanelDrawLog::TEXT && e.name == "(X 1)";
    EXPECT_EQ(rows, 12);
}

// ---- the income statement -----------------------------------------------------------------------------------

TEST_F(ReportReportTest, LastMonthsStatementOfARestaurant) {
    Firm* f = only_firm(add_restaurants(1)[0]);
    // Category and amount. Category 0 is the sales, 1 and 2 make up the cost of sales (3000 +
    // 600), and the others are expenses: 2400 + 300 + 500 + 200 + 100 = 3500.
    const struct {
        i32 c;
        float v;
    } books[] = {{0, 12000}, {1, 3000}, {2, 600}, {3, 2400}, {4, 300}, {7, 500}, {9, 200}, {11, 100}};
    for (auto b : books) f->last_month_totals[b.c] = b.v;
    report_panel.scope = Hub::RESTAURANT;
    report_panel.firm_index = 1;
    open_page(Page::INCOME);
    page().period = Page::LAST_MONTH;
    redraw();
    const IncomeStatement s = page().income_statement();
    EXPECT_FLOAT_EQ(s.sales, 12000);
    EXPECT_FLOAT_EQ(s.cost_of_sales, 3600);
    // 12000 less 3600; taking off the expenses of 3500 then leaves 4900.
    EXPECT_FLOAT_EQ(s.gross, 8400);
    EXPECT_FLOAT_EQ(s.expenses, 3500);
    EXPECT_FLOAT_EQ(s.net, 4900);
    for (const char* text : {"$12,000", "$3,600", "$8,400", "$3,500", "$4,900", "$2,400"})
        EXPECT_NE(log().drew_text(text), nullptr) << text << "\n" << log().describe();
    // No research or other line at restaurant scope.
    EXPECT_EQ(log().drew_text(t_basic_endmonth_22()), nullptr);
    EXPECT_EQ(log().drew_text(t_basic_endmonth_15()), nullptr);
    const PanelDrawLog::Entry* net = log().drew_text("$4,900");
    ASSERT_NE(net, nullptr);
    // The place is checked as well as the amount, since lines left out at this scope must not
    // shift the net line.
    EXPECT_EQ(net->top, Hub::origin_y() + 349);
    EXPECT_EQ(net->right, Hub::origin_x() + 552);
}

TEST_F(ReportReportTest, ThisMonthShowsADaysWorthOfTheRunningCosts) {
    Firm* f = only_firm(add_restaurants(1)[0]);
    // Budgets are for a month of 30 days, so the statement should show 300 as 10 and 600 as 20 a
    // day.
    f->set_training_budget(300);
    f->set_advert_budget(600);
    f->month_totals[0] = 1500;
    f->month_totals[1] = 90;
    // Running costs too, though kept in the books: 900 and 60 become 30 and 2.
    f->month_totals[10] = 900;
    f->month_totals[11] = 60;
    report_panel.scope = Hub::RESTAURANT;
    report_panel.firm_index = 1;
    open_page(Page::INCOME);
    page().period = Page::THIS_MONTH;
    const IncomeStatement s = page().income_statement();
    EXPECT_FLOAT_EQ(s.sales, 1500);  // the running month's totals, not a day's
    EXPECT_FLOAT_EQ(s.cost_of_sales, 90);
    EXPECT_FLOAT_EQ(s.line[4], 10);
    EXPECT_FLOAT_EQ(s.line[7], 20);
    EXPECT_FLOAT_EQ(s.line[10], 30);
    EXPECT_FLOAT_EQ(s.line[11], 2);
    // Pay and upkeep come from the restaurant as it stands now, as its books for them were cleared
    // and would give 0.
    EXPECT_FLOAT_EQ(s.line[3], f->sum_accrued_pay() / 30.0f);
    EXPECT_FLOAT_EQ(s.line[9], f->get_upkeep() / 30.0f);
    float lines = 0;
    // The lines are added up one by one to show that the total is made of exactly these
    // categories; the small tolerance is for float rounding.
    for (i32 c : {3, 4, 5, 7, 9, 10, 11}) lines += s.line[c];
    EXPECT_NEAR(s.expenses, lines, 0.01f);
    // The same total by a second way: the restaurant's own sum of its costs, taken for a day, less
    // the cost of sales.
    EXPECT_NEAR(f->sum_cost_components() / 30.0f - s.cost_of_sales, s.expenses, 0.01f);
}

TEST_F(ReportReportTest, NetFiguresAreCutTowardZeroBeforeTheyAreWritten) {
    Firm* f = only_firm(add_restaurants(1)[0]);
    report_panel.scope = Hub::RESTAURANT;
    report_panel.firm_index = 1;
    open_page(Page::INCOME);
    page().period = Page::LAST_MONTH;
    f->last_month_totals[0] = 0.9f;
    redraw();
    const PanelDrawLog::Entry* net = nullptr;
    for (const PanelDrawLog::Entry& e : log().entries)
        if (e.kind == PanelDrawLog::TEXT && e.top == Hub::origin_y() + 349 && e.name[0] != 'N') net = &e;
    ASSERT_NE(net, nullptr) << log().describe();
    EXPECT_EQ(net->name, "$0");
    // 0.9 less 8.8 is -7.9. Cut toward zero it is -7, where rounding down or to the nearest would
    // give 8 in the parentheses.
    f->last_month_totals[3] = 8.8f;  // net -7.9
    redraw();
    EXPECT_NE(log().drew_text("($7)"), nullptr) << log().describe();
}

TEST_F(ReportReportTest, WithoutPerformancesTheLinesBelowMoveUpButStillCount) {
    Firm* f = only_firm(add_restaurants(1)[0]);
    // Category 5 is the line that gets hidden and 7 is the advertising below it, so both the move
    // and the total can be seen.
    f->last_month_totals[5] = 500;
    f->last_month_totals[7] = 700;
    report_panel.scope = Hub::RESTAURANT;
    report_panel.firm_index = 1;
    open_page(Page::INCOME);
    page().period = Page::LAST_MONTH;
    const i32 oy = Hub::origin_y();
    // Advertising is the seventh line: 4 x 21 + 2 x 16 below the first, or
    // one line higher without performances.
    const i32 with = oy + 112 + 4 * 21 + 3 * 16 + 1;
    game.game_type = 0;
    redraw();
    const PanelDrawLog::Entry* advert = log().drew_text(t_basic_endmonth_12());
    ASSERT_NE(advert, nullptr);
    EXPECT_EQ(advert->top, with);
    EXPECT_NE(log().drew_text(t_basic_endmonth_21()), nullptr);
    game.game_type = 1;
    redraw();
    advert = log().drew_text(t_basic_endmonth_12());
    ASSERT_NE(advert, nullptr);
    EXPECT_EQ(advert->top, with - 16);
    EXPECT_EQ(log().drew_text(t_basic_endmonth_21()), nullptr);
    // The hidden 500 stays in the total with the 700 shown, so the visible lines no longer add up
    // to it.
    EXPECT_FLOAT_EQ(page().income_statement().expenses, 1200);
    EXPECT_NE(log().drew_text("$1,200"), nullptr);
}

TEST_F(ReportReportTest, ScopesReadTheirOwnBooksAndMissingRecordsShowZeros) {
    std::vector<Firm*> firms = add_restaurants(2);
    const i16 fr_id = add_franchise(1);
    Franchise* fr = franchise_array.get(fr_id);
    ASSERT_NE(fr, nullptr);
    Group* company = group_array.player();
    // Each scope has books of its own and different amounts are put in them, so a figure read from
    // the wrong one would show.
    fr->month_totals[0] = 700;
    fr->month_totals[12] = 50;
    // The year's sales include the running month: 5000 less 1000 gives the 4000 expected. Category
    // 10 is treated alike, 400 less 100, while category 3 keeps its full 900.
    company->year_totals[0] = 5000;
    company->month_totals[0] = 1000;
    company->year_totals[10] = 400;
    company->month_totals[10] = 100;
    company->year_totals[3] = 900;
    company->month_totals[3] = 300;
    open_page(Page::INCOME);
    // `line_category` names the expense line that `line` is compared with; `other` is always
    // category 12.
    struct Case {
        i16 scope, index, period;
        float sales, line, other;
        i32 line_category;
    } cases[] = {
        // A franchise's this month and this year are its books as they stand.
        {Hub::FRANCHISE, fr_id, Page::THIS_MONTH, 700, 0, 50, 3},
        // The company's this year leaves the running month out, apart from
        // the running costs' lines.
        {Hub::COMPANY, 0, Page::THIS_YEAR, 4000, 900, 0, 3},
        {Hub::COMPANY, 0, Page::THIS_YEAR, 4000, 300, 0, 10},
        // Out of range: zeros, never a read outside a table.
        {Hub::FRANCHISE, 99, Page::LAST_MONTH, 0, 0, 0, 3},
        {Hub::RESTAURANT, 9, Page::LAST_MONTH, 0, 0, 0, 3},
    };
    for (const Case& c : cases) {
        report_panel.scope = c.scope;
        // Both indexes get the same number, as the scope decides which of them is read.
        report_panel.franchise_index = c.index;
        report_panel.firm_index = c.index;
        page().period = c.period;
        const IncomeStatement s = page().income_statement();
        EXPECT_FLOAT_EQ(s.sales, c.sales) << c.scope << "/" << c.index;
        EXPECT_FLOAT_EQ(s.line[c.line_category], c.line) << c.scope << "/" << c.index;
        EXPECT_FLOAT_EQ(s.line[12], c.other);
        // Other income comes in after the expenses, so it adds to the net without being part of
        // the gross.
        EXPECT_FLOAT_EQ(s.net, s.sales - s.cost_of_sales - s.expenses + s.line[12]);
    }
    (void)firms;
}

TEST_F(ReportReportTest, TheTopBarOpensLastMonthsStatementAndTheListTheRatings) {
    Firm* f = add_restaurants(2)[1];
    // The flag picks the way in: true opens the income statement on last month, false the ratings.
    // Either call also points the hub at the restaurant given, here the second, whose index is 2.
    open_report_page(f, true);
    EXPECT_EQ(report_panel.section, Hub::REPORTS);
    EXPECT_EQ(report_panel.scope, Hub::RESTAURANT);
    EXPECT_EQ(report_panel.firm_index, 2);
    EXPECT_EQ(page().tab, Page::INCOME);
    EXPECT_EQ(page().period, Page::LAST_MONTH);
    EXPECT_TRUE(page().visible);
    // Closing the hub has to hide the page with it, and the second call then has to bring it back
    // on another tab.
    report_panel.close();
    EXPECT_FALSE(page().visible);
    open_report_page(f, false);
    EXPECT_EQ(page().tab, Page::RATINGS);
    EXPECT_TRUE(page().visible);
}

}  // namespace
