#pragma once
// The goals page, section 3 of the report hub, in two pages: the score page
// (the five weighted parts of the player's score, their total and a graph
// of the monthly score over this year, last year or since the start) and
// the goal list (the scenario's win and bonus goals with target, current
// value and whether each is reached, and a gauge of the time from the start
// to the deadline).
//
// Nothing here changes the game: every figure is read afresh on each drawn
// frame. The page is laid out in display pixels from the hub's centred
// origin; its open period list is drawn by the city view after all panels.
#include "engine/base/types.h"
#include "engine/ui2d/button.h"
#include "engine/ui2d/frame.h"
#include "engine/ui2d/slider.h"

class BmpRes;
class TextureBase;
struct EndCond;

// One entry of the period drop-down: its button, name, row and whether it
// is offered (the current period is not).
struct GoalPeriodRow {
    Button2D button;
    const char* name = nullptr;
    i16 row = 0;
    u8 shown = 0;
};

// What the score page prints for one weighted part: the formula's three
// pieces and the right column.
struct ScoreRowTexts {
    char formula[96];
    char value[32];
};

class ReportGoal final : public Frame2D {
public:
    enum Page : i16 { SCORE_PAGE = 0, GOAL_PAGE = 1 };
    enum Period : i16 { THIS_YEAR = 2, LAST_YEAR = 3, SINCE_START = 4, PERIOD_SLOTS = 5 };
    enum ButtonId : i32 { PREV_PERIOD, NEXT_PERIOD, SCORE_TAB, GOAL_TAB, BUTTON_COUNT };
    enum ScoreRow : i32 { RATING_ROW, REVENUE_ROW, PROFIT_ROW, BONUS_ROW, STAR_CHEF_ROW, SCORE_ROWS };
    static constexpr i32 kGoalLists = 2;
    static constexpr i32 kRowsShown = 2;
    static constexpr i32 kGoalRowHeight = 32;
    static constexpr i32 kGaugeWidth = 463;
    static constexpr i32 kHistoryMonths = 120;
    static constexpr u32 kReleaseDelayMs = 10000;

    ReportGoal() = default;
    ~ReportGoal() override { deinit(); }
    ReportGoal(const ReportGoal&) = delete;
    ReportGoal& operator=(const ReportGoal&) = delete;

    bool init() override;
    bool deinit() override;
    bool detect(u8 skip) override;
    bool disp(i32 pass) override;

    void open();
    void show();
    void close();
    void process();
    i16 shown_page() const { return page; }
    const Button2D& control(ButtonId id) const { return buttons[id]; }
    void disp_period_list(i32 pass);
    void build_period_list();
    void step_period(bool forward);

    // Score page.
    // The score history entries the period draws (first == last: no graph).
    void graph_range(i32* first, i32* last) const;
    // The formula and right column of one weighted part.
    static ScoreRowTexts score_row(ScoreRow row);
    // Whole months from the clock's start month to today, at most 119.
    static i32 months_since_start();

    // Goal list.
    void update_goal_scroll();
    // The daily profit of a monthly-profit goal: `list` 1 win, 2 bonus.
    static float goal_daily_profit(i32 list, i32 row);
    // The time gauge's share from the start day to the deadline (unclamped)
    // and the width it draws.
    static float gauge_fraction();
    static i32 gauge_width();
    // A goal's two reached verdicts: whether it counts as reached, for
    // monthly revenue and profit from the month's projection.
    static bool goal_reached(const EndCond& c, i32 list, i32 row);
    // Goal list `l` (0 win, 1 bonus): its goals and count.
    static const EndCond* goal_list(i32 l, i32* count);

    Button2D buttons[BUTTON_COUNT];
    i16 page = SCORE_PAGE;
    i16 period = THIS_YEAR;
    u8 period_list_open = 0;
    i16 months_elapsed = 0;
    const char* competition_texts[3] = {};
    GoalPeriodRow period_rows[PERIOD_SLOTS];
    VSlider2D scroll_bars[kGoalLists];
    i16 rows_shown[kGoalLists] = {kRowsShown, kRowsShown};
    u32 hide_time = 0;
    TextureBase* texture = nullptr;
    BmpRes* pictures = nullptr;

private:
    bool detect_score_page();
    bool detect_period_list();
    bool detect_goal_page();
    void draw_score_pictures();
    void draw_score_graph();
    void draw_score_texts();
    void draw_score_values();
    void draw_goal_pictures();
    void draw_goal_texts();
    void draw_goal_row(const EndCond& c, i32 list, i32 index, i32 y);
};

extern ReportGoal report_goal_panel;
extern BmpRes report_goal_res;
