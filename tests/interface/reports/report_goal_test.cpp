// The goals page: the goal list's projections and verdicts, its rows by
// kind, scrolling and the time gauge; the score page's weighted rows, the
// graph's month windows and the period controls.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/app/input_device.h"
#include "game/res/end_cond_res.h"
#include "game/flow/game.h"
#include "game/state/game_clock.h"
#include "game/res/game_play.h"
#include "interface/panel_set.h"
#include "interface/reports/report_goal.h"
#include "platform/dinput.h"
#include "tests/interface/reports/report_fixture.h"
#include "engine/texts/text_tables.h"
#include "tools/datagen/table_schemas.h"
#include "tools/datagen/txr_writer.h"

namespace {

enum Row : u8 { REVENUE = 1, PROFIT, MARGIN, CONTEST, CUSTOM, RESTAURANTS };

class ReportGoalTest : public ReportFixture {
protected:
    std::vector<TableRows> set_tables() override {
        std::vector<TableRows> tables = ReportFixture::set_tables();
        tables.push_back({"ECOND",
                          datagen::kEndConditionColumns,
                          {{"Monthly Revenue", "Revenue", "$%1d a month", "", "0", "0"},
                           {"Monthly Profit", "Profit", "$%1d profit", "", "0", "0"},
                           {"Operating Profit Margin", "Margin", "%1d%% margin", "", "0", "0"},
                           {"Cooking Competition", "Contest", "The contest", "", "1", "3"},
                           {"Custom Condition", "Special", "Find the lost recipe", "", "0", "0"},
                           {"Number of Restaurants", "Restaurants", "%1d restaurants", "", "1", "5"}}});
        return tables;
    }
    void load_tables() override { end_cond_res.load(); }

    void SetUp() override {
        ReportFixture::SetUp();
        // The labels are the sample texts, so that each line is told apart.
        datagen::sample_text_tables(sample_source_dir(), dir.path());
        text_basic.load("RESOURCE\\T_BASIC.TXR");
        ASSERT_TRUE(load_sample_pictures(report_goal_res, "REPOGOAL"));
        Frame2D::open(&report_goal_panel, -1, -1, 0, 0, 0, 1, 0);
        delete driver;
        driver = new panel_test::PanelDriver(
            *input, [] { draw_goal_frame(); }, [] { report_goal_panel.detect(0) || report_panel.detect(0); });
        game_clock.init(2026, 4, 10);
        game.free_end_conds();
        game.deadline_day = game_clock.day + 20;
        game.scenario_start_day = 0;
    }
    void TearDown() override {
        game.free_end_conds();
        Frame2D::close(&report_goal_panel);
        report_goal_res.free();
        end_cond_res.free();
        ReportFixture::TearDown();
        text_basic.deinit();
    }

    static void draw_goal_frame() {
        for (i32 pass : {1, 2, 4}) {
            Frame2D::disp(&report_panel, pass);
            Frame2D::disp(&report_goal_panel, pass);
        }
        for (i32 pass : {1, 2, 4}) report_goal_panel.disp_period_list(pass);
    }
    static void goal_tick() {
        report_panel.process();
        report_goal_panel.process();
    }
    // The hub opened on the goals, on `page`, after one tick.
    void open_goals(i16 page) {
        report_panel.section = ReportPanel::GOALS;
        open_report_hub();
        report_goal_panel.page = page;
        goal_tick();
        driver->frame();
    }
    const PanelDrawLog::Entry* text(const char* part) const { return driver->log.drew_text(part); }
    i32 oy() const { return ReportPanel::origin_y(); }
};

TEST_F(ReportGoalTest, MonthlyGoalsAreJudgedByTheMonthsProjection) {
    add_restaurants(1);
    // April: 30 days.
    struct Case {
        float target;
        const char* mark;
        u32 colour;
        const char* verdict;
    };
    const Case cases[] = {{30000.0f, "Yes", 0xFFFFFF00u, "On target"}, {31000.0f, "No", 0xFFFFFFFFu, "Behind target"}};
    for (const Case& c : cases) {
        game.free_end_conds();
        group_array.player()->income_history[FINANCE_CURRENT] = 1000.0f;
        game.add_end_cond(REVENUE, GAME_GOAL_LIST_WIN, c.target, 0, 0.0f, 0);
        open_goals(ReportGoal::GOAL_PAGE);
        ASSERT_NE(text("$1,000 X 30"), nullptr) << driver->log.describe();
        EXPECT_NE(text("= $30,000"), nullptr);
        const PanelDrawLog::Entry* mark = nullptr;
        for (const PanelDrawLog::Entry& e : driver->log.entries)
            if (e.kind == PanelDrawLog::TEXT && e.name == c.mark) mark = &e;
        ASSERT_NE(mark, nullptr) << c.target;
        EXPECT_EQ(mark->colour, c.colour) << c.target;
        EXPECT_NE(text(c.verdict), nullptr) << c.target;
    }
}

TEST_F(ReportGoalTest, RowsShowEachKindAndAVanishedRestaurantCountsAsNothing) {
    Firm* firm = add_restaurants(1)[0];
    firm->rest_name_id = 1;
    // A profit goal for a restaurant-name number that no restaurant carries.
    game.add_end_cond(PROFIT, GAME_GOAL_LIST_WIN, 100.0f, 0, 0.0f, 99);
    game.add_end_cond(CONTEST, GAME_GOAL_LIST_WIN, 2.0f, 0, 0.0f, 0);
    game.add_end_cond(CUSTOM, GAME_GOAL_LIST_BONUS, 0.0f, 0, 0.0f, 0);
    open_goals(ReportGoal::GOAL_PAGE);
    EXPECT_FLOAT_EQ(ReportGoal::goal_daily_profit(1, 0), 0.0f);
    EXPECT_NE(text("$0 X 30"), nullptr) << driver->log.describe();
    EXPECT_NE(text("Behind target"), nullptr);
    // The competition's target by its stage, its result by whether it came.
    EXPECT_NE(text("Reach the final"), nullptr);
    EXPECT_NE(text("Not yet"), nullptr);
    EXPECT_NE(text("0 of 2 goals reached"), nullptr);
    // A company-wide special goal: its description alone, 10 below the row's top.
    const PanelDrawLog::Entry* special = text("Find the lost recipe");
    ASSERT_NE(special, nullptr);
    EXPECT_EQ(special->top, oy() + 240 + 10);
    EXPECT_NE(text("Special goal"), nullptr);
    EXPECT_NE(text("1 of 1 bonus goal reached"), nullptr);
}

TEST_F(ReportGoalTest, ThreeGoalsScrollTwoRowsAtATime) {
    add_restaurants(1);
    for (i32 n = 1; n <= 3; ++n) game.add_end_cond(RESTAURANTS, GAME_GOAL_LIST_WIN, float(n), 0, 0.0f, 0);
    open_goals(ReportGoal::GOAL_PAGE);
    VSlider2D& bar = report_goal_panel.scroll_bars[0];
    EXPECT_EQ(bar.set_value(5), 1);
    driver->frame();
    // Rows 1 and 2 show (targets 2 and 3); row 0 (target 1) does not.
    i32 targets = 0;
    for (const PanelDrawLog::Entry& e : driver->log.entries)
        if (e.kind == PanelDrawLog::TEXT && e.left >= ReportPanel::origin_x() + 288 &&
            e.left < ReportPanel::origin_x() + 390 && e.top >= oy() + 136 && e.top < oy() + 200)
            targets |= 1 << std::stoi(e.name);
    EXPECT_EQ(targets, (1 << 2) | (1 << 3));
    // A list that shrinks pulls the scroll value back.
    game.del_end_cond(RESTAURANTS, GAME_GOAL_LIST_WIN);
    goal_tick();
    EXPECT_EQ(bar.value, 0);
}

TEST_F(ReportGoalTest, TheTimeGaugeRunsFromTheStartToTheDeadline) {
    open_goals(ReportGoal::GOAL_PAGE);
    const i32 start = game_clock.start_day;
    struct Case {
        i32 today;
        i32 width;
    };
    const Case cases[] = {{start + 20, 463}, {start + 10, 231}, {start, 0}, {start - 10, -231}, {start + 40, 926}};
    for (const Case& c : cases) {
        game_clock.day = c.today;
        EXPECT_EQ(ReportGoal::gauge_width(), c.width) << c.today - start;
    }
    // A campaign stage counts from the stage's start.
    game.scenario_number = 2;
    game.scenario_start_day = game.deadline_day - 10;
    game_clock.day = game.deadline_day - 5;
    EXPECT_EQ(ReportGoal::gauge_width(), 231);
    // A deadline on the start day is used up at once, with no division by nothing.
    game.deadline_day = game.scenario_start_day;
    EXPECT_EQ(ReportGoal::gauge_width(), 463);
}

TEST_F(ReportGoalTest, ScoreRowsPrintTheFormulaAndTheWeightedValue) {
    // A company without restaurants: rating 0 and no star chefs.
    EXPECT_STREQ(ReportGoal::score_row(ReportGoal::RATING_ROW).formula, "(0.00 X 100)");
    EXPECT_STREQ(ReportGoal::score_row(ReportGoal::STAR_CHEF_ROW).formula, "(0 X 50)");
    add_restaurants(1);
    GroupBase* company = group_array.player();
    company->add_income(FINANCE_SALES, 150000, false);
    company->add_expense(FINANCE_SALARIES, 150610.5f, false);
    company->next_month();
    // The sample table divides revenue by 100.
    ScoreRowTexts revenue = ReportGoal::score_row(ReportGoal::REVENUE_ROW);
    EXPECT_STREQ(revenue.formula, "($150,000 / $100)");
    EXPECT_STREQ(revenue.value, "1,500");
    // A loss wears its own parentheses, and the formula none around it.
    const ScoreRowTexts profit = ReportGoal::score_row(ReportGoal::PROFIT_ROW);
    EXPECT_STREQ(profit.formula, "($610.50) / $50");
    EXPECT_STREQ(profit.value, "(12)");
    // An operator that is none of X, x, * and / leaves the value raw, in
    // the row and in the total, and still shows in the formula.
    set_tuning("REPOGOAL", "MAXREVE_", "?");
    revenue = ReportGoal::score_row(ReportGoal::REVENUE_ROW);
    EXPECT_STREQ(revenue.formula, "($150,000 ? $100)");
    EXPECT_STREQ(revenue.value, "150,000");
    EXPECT_GE(game.reputation_value(0, true, 0), 150000.0f - 13.0f) << "the raw revenue, less the loss's weighted 12";
    open_goals(ReportGoal::SCORE_PAGE);
    EXPECT_NE(text("($150,000 ? $100)"), nullptr) << driver->log.describe();
    EXPECT_NE(text("Total score"), nullptr);
}

TEST_F(ReportGoalTest, TheGraphWindowFollowsThePeriodAndTheMonthsSinceTheStart) {
    struct Case {
        i32 start_month, start_year, month, year;
        i16 period;
        i32 first, last;
    };
    const Case cases[] = {
        {4, 2026, 4, 2026, ReportGoal::SINCE_START, 119, 119},  // the first month: no graph
        {4, 2026, 9, 2026, ReportGoal::LAST_YEAR, 0, 0},        // the first year: no graph
        {4, 2026, 9, 2026, ReportGoal::THIS_YEAR, 114, 119},   {4, 2026, 2, 2027, ReportGoal::THIS_YEAR, 118, 119},
        {4, 2026, 2, 2027, ReportGoal::LAST_YEAR, 109, 117},   {4, 2026, 2, 2028, ReportGoal::LAST_YEAR, 106, 117},
        {4, 2026, 9, 2026, ReportGoal::SINCE_START, 114, 119},
    };
    for (const Case& c : cases) {
        game_clock.init(c.start_year, c.start_month, 1);
        game_clock.month = c.month;
        game_clock.year = c.year;
        report_goal_panel.period = c.period;
        report_goal_panel.process();
        i32 first = -1, last = -1;
        report_goal_panel.graph_range(&first, &last);
        EXPECT_EQ(first, c.first) << c.month << "/" << c.year << " period " << c.period;
        EXPECT_EQ(last, c.last) << c.month << "/" << c.year << " period " << c.period;
    }
}

TEST_F(ReportGoalTest, PeriodArrowsWrapAndTheTimeBarOpensTheList) {
    open_goals(ReportGoal::SCORE_PAGE);
    for (i16 expected : {ReportGoal::SINCE_START, ReportGoal::LAST_YEAR, ReportGoal::THIS_YEAR}) {
        ASSERT_TRUE(driver->click_help("LstPeri"));
        EXPECT_EQ(report_goal_panel.period, expected);
    }
    ASSERT_TRUE(driver->click_help("NxtPeri"));
    EXPECT_EQ(report_goal_panel.period, ReportGoal::LAST_YEAR);
    const i32 bx = ReportPanel::origin_x() + 170, by = oy() + 232;
    // Not while the hub's restaurant list is open.
    report_panel.list_open = 1;
    input->press(0, bx, by);
    EXPECT_FALSE(report_goal_panel.detect(0) && report_goal_panel.period_list_open);
    input->idle();
    report_panel.list_open = 0;
    input->press(0, bx, by);
    EXPECT_TRUE(report_goal_panel.detect(0));
    input->idle();
    EXPECT_EQ(report_goal_panel.period_list_open, 1);
    // The list offers the two other periods; choosing one closes it.
    driver->frame();
    const PanelDrawLog::Entry* row = driver->log.drew_text("Since the start");
    ASSERT_NE(row, nullptr) << driver->log.describe(&report_goal_res);
    input->press(0, row->left + 2, row->top + 2);
    report_goal_panel.detect(0);
    input->release(0, row->left + 2, row->top + 2);
    report_goal_panel.detect(0);
    input->idle();
    EXPECT_EQ(report_goal_panel.period, ReportGoal::SINCE_START);
    EXPECT_EQ(report_goal_panel.period_list_open, 0);
}

TEST_F(ReportGoalTest, F1OpensTheGoalListAndClosesTheHubShownOnIt) {
    InterfacePanels hooks;
    PanelHooks* saved = panel_hooks;
    panel_hooks = &hooks;
    const i32 f1 = DIK_F1 << PanelHooks::kKeyScanShift;
    EXPECT_TRUE(hooks.city_key(f1));
    EXPECT_EQ(report_panel.visible, 1);
    EXPECT_EQ(report_panel.section, ReportPanel::GOALS);
    EXPECT_EQ(report_goal_panel.visible, 1);
    EXPECT_EQ(report_goal_panel.page, ReportGoal::GOAL_PAGE);
    EXPECT_TRUE(hooks.city_key(f1));
    EXPECT_EQ(report_panel.visible, 0);
    EXPECT_EQ(report_goal_panel.visible, 0);
    // On the score page the key turns to the goal list instead.
    hooks.city_key(f1);
    report_goal_panel.page = ReportGoal::SCORE_PAGE;
    hooks.city_key(f1);
    EXPECT_EQ(report_panel.visible, 1);
    EXPECT_EQ(report_goal_panel.page, ReportGoal::GOAL_PAGE);
    panel_hooks = saved;
}

}  // namespace
