// The end-of-month report: the month's length the daily averages divide
// by, money in dollars with a loss in parentheses, the pages (a restaurant
// page only when the company has more than one), waiting for every
// restaurant to close, the idle close, the month before a January change,
// and the company page when the restaurant on show is gone.
#include <gtest/gtest.h>

#include <string>

#include "engine/device/display_mode.h"
#include "game/cityview/city_view.h"
#include "game/state/panel_hooks.h"
#include "interface/business/end_of_month_report.h"
#include "interface/panel_set.h"
#include "interface/reports/recipe_research_report.h"
#include "platform/clock.h"
#include "tests/engine/ui2d/widget_input.h"
#include "tests/game/business/firm_fixture.h"
#include "tests/interface/hud/sample_pictures.h"

namespace {

// Runs the global report through a month's change: open(), show() and process() bring it up,
// process() makes it ready once the restaurants are closed, and presses on Proceed turn its pages
// and close it. What it shows comes from the totals of the last month kept by the firm and the
// company, gathered into MonthFigures. The tests steer it through shared globals, namely the game
// clock, the display size, the selected occupier and the research card, so the fixture sets a
// known start for most of these.
class MonthReportTest : public FirmFixture {
protected:
    void SetUp() override {
        FirmFixture::SetUp();
        ASSERT_TRUE(load_sample_pictures(end_of_month_report_res, "ENDMONTH"));
        plat::use_virtual_clock(true);
        plat::set_virtual_time(100000);
        // proceed() works out the report's corner from this same size, so the two must change
        // together.
        current_display_mode.width = 1024;
        current_display_mode.height = 768;
        report().init();
        firm = add_firm(kPlayer);
        city_view.city_index = city_id;
        city_view.selected_occupier = firm->id;
        // Any month but January keeps the step back over a year's end in its own test.
        game_clock.month = 3;
        game_clock.year = 2004;
    }
    void TearDown() override {
        // A test may end with the report still up, so it is hidden here before deinit().
        report().visible = 0;
        report().deinit();
        plat::use_virtual_clock(false);
        end_of_month_report_res.free();
        city_view.city_index = 0;
        FirmFixture::TearDown();
    }
    static EndOfMonthReport& report() { return end_of_month_report; }
    static void close_all(std::initializer_list<Firm*> firms) {
        // Sets the state itself, which the report waits on, without running the firm's own
        // closing.
        for (Firm* f : firms) f->open_state = FIRM_CLOSED;
    }
    // The report as the month's change opens it, and a frame's step.
    static void month_change() {
        report().open();
        report().show();
        // Without this step ready would not yet reflect the restaurants' states.
        report().process();
    }
    // A press on Proceed as the tick's event; true when the report used it.
    static bool proceed(WidgetInput& input) {
        // The report is centred: a width of 640 would put x0 at 192 and the press at 552.
        const i32 x0 = (1024 - EndOfMonthReport::kWidth) / 2, y0 = (768 - EndOfMonthReport::kHeight) / 2;
        for (i32 pass : {1, 2, 4}) report().disp(pass);
        input.press(0, x0 + 360, y0 + 360);
        bool used = report().detect(0);
        input.release(0, x0 + 360, y0 + 360);
        // detect() stands on the left of the || so that the release is handled even when the press
        // was already used.
        used = report().detect(0) || used;
        input.idle();
        return used;
    }
    Firm* firm = nullptr;
};

TEST_F(MonthReportTest, DaysAndMoneyOfTheStatement) {
    const struct {
        i32 month, year, days;
    } months[] = {{2, 2004, 29}, {2, 2003, 28}, {4, 2004, 30}, {1, 2004, 31}, {12, 2003, 31}};
    for (const auto& m : months) EXPECT_EQ(EndOfMonthReport::days_in_month(m.month, m.year), m.days) << m.month;
    EXPECT_STREQ(EndOfMonthReport::money(-1234.0f), "($1,234)");
    // Cents are cut off, not rounded: 1,234,567.9 stays at 567.
    EXPECT_STREQ(EndOfMonthReport::money(1234567.9f), "$1,234,567");
    EXPECT_STREQ(EndOfMonthReport::money(0.0f), "$0");
}

TEST_F(MonthReportTest, OneRestaurantShowsTheCompanyPageTwoNeedProceedTwice) {
    WidgetInput input;
    close_all({firm});
    month_change();
    ASSERT_TRUE(report().ready);
    ASSERT_EQ(group_array.get(kPlayer)->firm_count(), 1);
    EXPECT_EQ(report().restaurant_page, 0) << "a single restaurant: the company page only";
    EXPECT_TRUE(proceed(input));
    EXPECT_FALSE(report().visible);

    // The same report opens again with two restaurants, so the page must be chosen afresh at each
    // opening.
    Firm* second = add_firm(kPlayer, 1, 1, 3000, 3000);
    close_all({firm, second});
    month_change();
    EXPECT_EQ(report().restaurant_page, 1);
    EXPECT_TRUE(proceed(input));
    EXPECT_TRUE(report().visible) << "the first Proceed turns to the company page";
    EXPECT_EQ(report().restaurant_page, 0);
    EXPECT_TRUE(proceed(input));
    EXPECT_FALSE(report().visible);
}

TEST_F(MonthReportTest, WaitsForEveryRestaurantToCloseThenClosesAfterFiftyIdleSeconds) {
    WidgetInput input;
    firm->open_state = FIRM_OPEN;
    month_change();
    EXPECT_FALSE(report().ready) << "a restaurant is still open";
    EXPECT_FALSE(proceed(input));
    close_all({firm});
    report().process();
    ASSERT_TRUE(report().ready);
    // Moving the mouse keeps it up; fifty seconds without input close it.
    plat::advance_virtual_clock(40000);
    // Offset from the cursor the report last saw, so it counts as movement wherever the mouse was.
    input.mouse(report().last_cursor_x + 5, report().last_cursor_y);
    report().process();
    plat::advance_virtual_clock(40000);
    report().process();
    EXPECT_TRUE(report().visible);
    // The idle time since the move is 40000 already, so this brings it to kIdleCloseMs + 1; with
    // fifty seconds the step is 10001.
    plat::advance_virtual_clock(EndOfMonthReport::kIdleCloseMs - 40000 + 1);
    report().process();
    EXPECT_FALSE(report().visible);
}

TEST_F(MonthReportTest, TheResearchCardComesFirstAndHoldsTheReportBack) {
    WidgetInput input;
    Frame2D::open(&recipe_research_report, 0, 0, 0, 0, 0, 1, 0);
    // One result gives the card something to announce, and a single next() then finishes it.
    recipe_research_report.add_result(1, 1);
    close_all({firm});
    month_change();
    ASSERT_TRUE(report().ready);
    EXPECT_EQ(recipe_research_report.visible, 1) << "the month's finds are announced first";
    EXPECT_FALSE(report().disp(1));
    EXPECT_FALSE(proceed(input)) << "the report takes no input behind the card";
    recipe_research_report.next();
    EXPECT_EQ(recipe_research_report.visible, 0);
    EXPECT_TRUE(proceed(input));
    EXPECT_FALSE(report().visible);
    // The fixture knows nothing of the card, so the test closes what it opened.
    Frame2D::close(&recipe_research_report);
}

TEST_F(MonthReportTest, AJanuaryChangeReportsDecember) {
    game_clock.month = 1;
    game_clock.year = 2004;
    // Neither open() nor show() has run: process() alone works out the month to report.
    report().process();
    EXPECT_EQ(report().report_month, 12);
    EXPECT_EQ(report().report_year, 2003);
}

TEST_F(MonthReportTest, TheRestaurantPageFallsBackToTheCompanyWhenNothingIsOnShow) {
    Firm* second = add_firm(kPlayer, 1, 1, 3000, 3000);
    close_all({firm, second});
    // The two amounts differ so that the sales row tells whose totals were read.
    firm->last_month_totals[FINANCE_SALES] = 2900.0f;
    group_array.get(kPlayer)->last_month_totals[FINANCE_SALES] = 5800.0f;
    month_change();
    ASSERT_EQ(report().restaurant_page, 1);
    MonthFigures f;
    ASSERT_TRUE(report().page_figures(f));
    EXPECT_FLOAT_EQ(f.rows[MonthFigures::SALES], 2900.0f);
    // The restaurant page is still the chosen one; the fallback happens as the figures are
    // fetched.
    city_view.selected_occupier = 0;
    ASSERT_TRUE(report().page_figures(f));
    EXPECT_FLOAT_EQ(f.rows[MonthFigures::SALES], 5800.0f) << "the company's figures, never a missing restaurant's";
}

TEST_F(MonthReportTest, StatementRowsAddUp) {
    GroupBase* company = group_array.get(kPlayer);
    // The second and third figures make the cost of sales, 2000 + 1000, and 10000 less that is the
    // gross profit of 7000. The fourth to the twelfth add up to the expenses, 500 + 400 + 300 +
    // 200 + 100 + 50 + 25 = 1575.
    const float figures[13] = {10000, 2000, 1000, 500, 400, 0, 300, 200, 0, 100, 50, 25, 700};
    for (i32 c = 0; c < 13; ++c) company->last_month_totals[c] = figures[c];
    const MonthFigures f = MonthFigures::of_company(*company);
    EXPECT_FLOAT_EQ(f.rows[MonthFigures::COST_OF_SALES], 3000.0f);
    EXPECT_FLOAT_EQ(f.rows[MonthFigures::GROSS_PROFIT], 7000.0f);
    EXPECT_FLOAT_EQ(f.rows[MonthFigures::EXPENSES], 1575.0f);
    // The last figure, 700, stays out of the expenses and is added at the end, giving 6125.
    EXPECT_FLOAT_EQ(f.rows[MonthFigures::NET_PROFIT], 7000.0f - 1575.0f + 700.0f);
}

}  // namespace
