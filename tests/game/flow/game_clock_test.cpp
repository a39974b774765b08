// The game clock on the sample tuning table (PROSPEED 1, INITTIME 9): its
// start, the minute rate by the time of day, day changes only in the city
// view, the day step's stop days and the order of month and year steps.
#include "game/state/game_clock.h"

#include <gtest/gtest.h>

#include "engine/app/config.h"
#include "engine/base/date_info.h"
#include "game/state/no_panels.h"
#include "game/tutorial/tutorial.h"
#include "tests/game/flow/flow_fixture.h"

namespace {

constexpr u32 kOneGameMinuteMs = 1000;  // at PROSPEED 1 a game second is a game minute

class GameClockTest : public SampleTuningTest {
protected:
    void SetUp() override {
        SampleTuningTest::SetUp();
        saved_day_step = game_config.game_clock_mode;
        game_config.game_clock_mode = 0;
    }
    void TearDown() override {
        game_config.game_clock_mode = saved_day_step;
        SampleTuningTest::TearDown();
    }
    GameClock clock;
    i32 saved_day_step = 0;
};

TEST_F(GameClockTest, StartsOnTheGivenDateAtTheTableHour) {
    clock.init(2002, 1, 1);
    EXPECT_EQ(clock.day, date_info.julian_date(2002, 1, 1));
    EXPECT_EQ(clock.start_day, clock.day);
    EXPECT_EQ(clock.start_year, 2002);
    EXPECT_EQ(clock.month, 1);
    EXPECT_EQ(clock.month_day, 1);
    EXPECT_FLOAT_EQ(clock.minute, 9 * 60.0f);
    EXPECT_EQ(clock.skip_enabled, 1);
    EXPECT_FLOAT_EQ(clock.meal_windows[0][0], 7 * 60.0f);  // breakfast from 7:00
    EXPECT_FLOAT_EQ(clock.meal_windows[7][1], 18 * 60.0f);
}

struct MinuteCase {
    const char* what;
    float minute_before;
    u32 tick_ms;
    bool city_view;
    float minute_after;
    i32 days_moved;
};

TEST_F(GameClockTest, MinutesAdvanceByRateAndWrapAtMidnight) {
    const MinuteCase cases[] = {
        {"speed 0 moves nothing", 600.0f, 0, true, 600.0f, 0},
        {"daytime runs at rate 1", 600.0f, 30 * kOneGameMinuteMs, true, 630.0f, 0},
        {"a tick from 359.9 runs at rate 4 past six", 359.9f, 10 * kOneGameMinuteMs, true, 399.9f, 0},
        {"exactly 1440 is not a new day", 1430.0f, 10 * kOneGameMinuteMs, true, 1440.0f, 0},
        {"crossing midnight in the city view carries the surplus", 1430.0f, 20 * kOneGameMinuteMs, true, 10.0f, 31},
        {"in the place view the time wraps but the date stays", 1430.0f, 20 * kOneGameMinuteMs, false, 10.0f, 0},
    };
    for (const MinuteCase& c : cases) {
        clock.init(2002, 1, 1);
        clock.minute = c.minute_before;
        const i32 day = clock.day;
        clock.process(c.tick_ms, c.city_view);
        EXPECT_NEAR(clock.minute, c.minute_after, 0.01f) << c.what;
        EXPECT_EQ(clock.day - day, c.days_moved) << c.what;
    }
}

struct DayStepCase {
    i32 day_step;
    i32 month, day;
    i16 days;
};

TEST_F(GameClockTest, DayChangesStopAtTheDayStepsStopDays) {
    const DayStepCase cases[] = {
        {0, 1, 1, 31},   // to 1 February
        {0, 1, 31, 1},   // the next day is already the 1st
        {1, 1, 1, 14},   // to the 15th
        {1, 1, 15, 17},  // to 1 February
        {2, 1, 1, 1},    // any other step: one day
    };
    for (const DayStepCase& c : cases) {
        game_config.game_clock_mode = c.day_step;
        clock.init(2002, c.month, c.day);
        EXPECT_EQ(clock.days_to_advance(), c.days) << "day step " << c.day_step << " from " << c.month << "/" << c.day;
    }
}

TEST_F(GameClockTest, ADayChangeOnTheFirstOfJanuaryRunsOneMonthStep) {
    clock.init(2002, 1, 1);
    game.reputation_history[GAME_REPUTATION_MONTHS - 1] = 7.0f;
    clock.change_day();
    EXPECT_EQ(clock.day, date_info.julian_date(2002, 2, 1));
    EXPECT_EQ(clock.month, 2);
    EXPECT_EQ(clock.month_day, 1);
    EXPECT_EQ(clock.month_slot, 1);
    EXPECT_EQ(clock.day_slot, 31 % 30);
    // The game's monthly step ran once: the reputation history moved by one.
    EXPECT_FLOAT_EQ(game.reputation_history[GAME_REPUTATION_MONTHS - 2], 7.0f);
    EXPECT_FLOAT_EQ(game.reputation_history[GAME_REPUTATION_MONTHS - 3], 0.0f);
    EXPECT_EQ(clock.years_passed, 0);
}

TEST_F(GameClockTest, NewYearRunsTheMonthStepBeforeTheYearStep) {
    clock.init(2002, 12, 31);
    clock.next_day();
    EXPECT_EQ(clock.month, 1);
    EXPECT_EQ(clock.year, 2003);
    EXPECT_EQ(clock.years_passed, 1);
    EXPECT_EQ(clock.year_slot, 1);
    EXPECT_EQ(clock.month_slot, 1);
}

TEST_F(GameClockTest, TheMonthDayNeverPassesThirty) {
    clock.init(2002, 1, 29);
    clock.next_day();
    clock.next_day();
    EXPECT_EQ(clock.month_day, 30);  // the 31st
    clock.next_day();
    EXPECT_EQ(clock.month_day, 1);
}

// The end-of-month report is withheld while the game is over or a lesson
// is running; a lesson reached earlier and finished since (the record keeps
// its number) no longer holds it back.
TEST_F(GameClockTest, TheMonthsReportWaitsOnlyWhileALessonRuns) {
    struct ReportCount : NoPanels {
        void month_report() override { ++reports; }
        i32 reports = 0;
    };
    const struct {
        const char* what;
        i8 game_over;  // -1 lost
        i16 lesson_reached;
        i8 lesson_running;
        bool report;
    } cases[] = {
        {"a plain month", 0, 0, 0, true},     {"a lesson reached and finished", 0, 3, 0, true},
        {"a lesson running", 0, 3, 3, false}, {"a lesson running before any was reached", 0, 0, 1, false},
        {"the game lost", -1, 0, 0, false},
    };
    PanelHooks* const saved_panels = panel_hooks;
    for (const auto& c : cases) {
        ReportCount count;
        panel_hooks = &count;
        game.game_over = c.game_over;
        game.tutorial_lesson = c.lesson_reached;
        tutorial.lesson = c.lesson_running;
        clock.init(2002, 1, 1);
        clock.change_day();
        EXPECT_EQ(clock.month, 2) << c.what;
        EXPECT_EQ(count.reports, c.report ? 1 : 0) << c.what;
    }
    panel_hooks = saved_panels;
    game.game_over = 0;
    game.tutorial_lesson = 0;
    tutorial.lesson = 0;
}

TEST_F(GameClockTest, MinutesSinceALaterTimeCountFromThePreviousDay) {
    clock.init(2002, 1, 1);
    clock.minute = 600.0f;
    EXPECT_FLOAT_EQ(clock.minutes_since(540.0f), 60.0f);
    EXPECT_FLOAT_EQ(clock.minutes_since(700.0f), 1440.0f - 100.0f);
}

}  // namespace
