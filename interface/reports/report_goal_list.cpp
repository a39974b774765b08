// The goals page's goal list: the win goals, then the bonus goals, two rows
// each with their own scroll bar, and under them the gauge of the time from
// the start to the deadline with the dates and the real time played.
// Monthly revenue and profit goals are judged by the month's projection
// (the daily amount times the month's days), so that the row says early
// whether the month is on course.
#include <algorithm>
#include <cstdio>
#include <ctime>

#include "engine/base/date_info.h"
#include "engine/base/misc.h"
#include "engine/texts/text_special.h"
#include "engine/ui2d/bitmap_set.h"
#include "engine/ui2d/canvas.h"
#include "engine/ui2d/font.h"
#include "game/business/firm.h"
#include "game/business/firm_array.h"
#include "game/business/group.h"
#include "game/city/occupier_array.h"
#include "game/res/end_cond_res.h"
#include "game/flow/game.h"
#include "game/state/game_clock.h"
#include "game/res/name_tables.h"
#include "generated/texts/t_basic.h"
#include "interface/reports/report_goal.h"
#include "interface/reports/report_panel.h"

namespace {

// Judges, scrolls and draws the two goal lists and the deadline gauge from the game's live
// figures, keeping no results between frames. goal_list is the common way to the goals and their
// count, and update_goal_scroll turns that count into the scroll range. Drawing starts at each
// bar's value and passes a goal's index in its list, not its strip on screen, down to the helpers
// that look it up again. Monthly revenue and profit take a path of their own through daily_amount,
// which feeds both the printed projection and the reached mark.
constexpr u32 kWhite = 0xFFFFFFFFu, kBlack = 0xFF000000u, kYellow = 0xFFFFFF00u;
constexpr DrawModes kTint = {2, 0, 0};
// Each list starts 16 pixels below its heading at kHeadTop. The upper one covers 136 to 200 with
// two rows of 32, and the bonus list begins at 240.
constexpr i32 kListTop[ReportGoal::kGoalLists] = {136, 240};
constexpr i32 kHeadTop[ReportGoal::kGoalLists] = {120, 224};
constexpr i32 kThisMonth = END_COND_THIS_MONTH;
// Turns monthly costs and other income into daily amounts. The projection multiplies by the real
// length of the month instead, so monthly costs of 3000 become 100 a day and 3100 in a month of 31
// days.
constexpr float kDaysPerMonth = 30.0f;
constexpr i32 kSecondsPerMinute = 60;
// Columns.
constexpr i32 kDescX1 = 88, kDescX2 = 280, kTargetX1 = 288, kTargetX2 = 390, kCurrentX2 = 519, kReachedX2 = 592;
constexpr i32 kProjectionX = 400, kProjectionCut = 509;

i32 X() { return ReportPanel::origin_x(); }
i32 Y() { return ReportPanel::origin_y(); }

u8 kind_of(const EndCond& c) { return end_cond_res.kind_of_row(c.row); }

// These two kinds show a calculation in place of a current value and are judged by it; the drawing
// and goal_reached both ask here, so that they agree.
bool projected(u8 kind) { return kind == END_COND_MONTHLY_REVENUE || kind == END_COND_MONTHLY_PROFIT; }

// A goal's value as its kind shows it: percent, dollars, a count or two decimals.
const char* format_kind_value(u8 kind, float v) {
    // The casts cut towards zero, so a satisfaction of 74.9 shows as 74 percent. The returned text
    // lives in a buffer of misc that the next call of the same formatter reuses, so a caller
    // needing two values has to copy the first.
    switch (kind) {
    case END_COND_AVERAGE_SATISFACTION:
    case END_COND_SEAT_OCCUPANCY:
    case END_COND_PROFIT_MARGIN:
    case END_COND_MARKET_SHARE:
    case END_COND_COURSES_ON_TIME: return misc.format_number(i32(v), 3);
    case END_COND_MONTHLY_REVENUE:
    case END_COND_MONTHLY_PROFIT:
    case END_COND_SPENDING_PER_CUSTOMER:
    case END_COND_PROFIT_PER_CUSTOMER: return misc.format_number(i32(v), 2);
    case END_COND_STAR_STATUS:
    case END_COND_AVERAGE_RATING:
    case END_COND_FOOD_RATING:
    case END_COND_SERVICE_RATING:
    case END_COND_ENVIRONMENT_RATING: return misc.format_float(v, 1);
    default: return misc.format_number(i32(v), 1);
    }
}

i32 days_this_month() { return date_info.days_in_month(game_clock.month); }

// The restaurant a goal names; none when no restaurant carries the number.
Firm* named_firm(i16 number) {
    // Slots count from 1 and may be empty. The search runs downwards, so if two restaurants
    // carried the same number the one in the higher slot would be found.
    for (i32 i = firm_array.count(); i >= 1; --i)
        if (Firm* f = firm_array.get(i); f && f->rest_name_id == number) return f;
    return nullptr;
}

const char* rest_name(i16 number) {
    // Restaurant numbers count from 1; one outside the table gives an empty name instead of a
    // lookup past its end.
    return number >= 1 && number <= restaurant_name_res.count ? restaurant_name_res.get(number)->name : "";
}

}  // namespace

// A negative count is raised to 0, so callers can loop to the count without a check of their own.
// The goals returned are the game's own, not a copy.
const EndCond* ReportGoal::goal_list(i32 l, i32* count) {
    *count = std::max(0, i32(l == 0 ? game.win_goal_count : game.bonus_goal_count));
    return l == 0 ? game.win_goals : game.bonus_goals;
}

void ReportGoal::update_goal_scroll() {
    for (i32 l = 0; l < kGoalLists; ++l) {
        i32 n = 0;
        goal_list(l, &n);
        // The last scroll position puts the last goal on the top strip: five goals give a maximum
        // of 4, with an empty strip below. One or two goals fit without scrolling and give 0.
        scroll_bars[l].set_max(n > rows_shown[l] ? n - 1 : 0);
    }
}

// The list number counts from 1 here but from 0 in goal_list and the drawing code, hence the - 1
// below and the + 1 in daily_amount. A missing list, row, restaurant or player company gives 0.
float ReportGoal::goal_daily_profit(i32 list, i32 row) {
    i32 n = 0;
    const EndCond* goals = goal_list(list - 1, &n);
    if (!goals || row < 0 || row >= n) return 0.0f;
    const i16 number = goals[row].firm_number;
    if (number != 0) {
        const Firm* f = named_firm(number);
        if (!f) return 0.0f;
        // Sales go in as they stand, while costs and other income are spread over 30 days: sales
        // of 500, costs of 3000 and other income of 600 give 500 - 100 + 20 = 420.
        return f->get_month_figure(FINANCE_SALES) - f->sum_cost_components() / kDaysPerMonth +
               f->get_month_figure(FINANCE_OTHER_INCOME) / kDaysPerMonth;
    }
    // A goal with restaurant number 0 is for the whole company.
    const GroupBase* company = group_array.player();
    if (!company) return 0.0f;
    // The company's monthly costs are its restaurants' together.
    float costs = 0.0f;
    // Restaurants are numbered from 1 within the company, and an id that finds no restaurant adds
    // no costs.
    for (i32 i = 1; i <= company->firm_count(); ++i)
        if (const Firm* f = occupier_array.get_firm(company->get_firm_id(i))) costs += f->sum_cost_components();
    return company->get_month_figure(FINANCE_SALES) - costs / kDaysPerMonth +
           company->get_month_figure(FINANCE_OTHER_INCOME) / kDaysPerMonth;
}

namespace {

// The daily amount a monthly revenue or profit goal projects.
float daily_amount(const EndCond& c, i32 list, i32 row) {
    // Revenue takes the goal's own current value as the daily amount; profit is worked out from
    // the goal's place in its list, which is why the row index has to be passed along.
    return kind_of(c) == END_COND_MONTHLY_REVENUE ? c.current_value(kThisMonth)
                                                  : ReportGoal::goal_daily_profit(list + 1, row);
}

// A campaign stage counts from its own start day, any other game from the day the clock began. The
// gauge and the printed dates share this, so they agree.
i32 goal_start_day() { return game.scenario_number != 0 ? game.scenario_start_day : game_clock.start_day; }

}  // namespace

bool ReportGoal::goal_reached(const EndCond& c, i32 list, i32 row) {
    // The projection is compared before any rounding for display: 420 a day over 31 days is 13020,
    // which reaches a target of 13000 from the first day that pace holds. Other kinds leave the
    // verdict to the goal itself.
    if (projected(kind_of(c))) return daily_amount(c, list, row) * float(days_this_month()) >= c.target;
    return c.is_reached(kThisMonth);
}

float ReportGoal::gauge_fraction() {
    // The case of a zero span also keeps the division below from dividing by zero.
    const i32 start = goal_start_day(), span = game.deadline_day - start;
    // A deadline on the start day is all used up from the start.
    if (span == 0) return game_clock.day >= start ? 1.0f : 0.0f;
    // With a start on day 1000 and a deadline on day 1400, day 1100 gives 100 / 400 = 0.25, which
    // gauge_width turns into 115 of 463 pixels. The result is negative before the start and above
    // 1 after the deadline.
    return float(game_clock.day - start) / float(span);
}

i32 ReportGoal::gauge_width() { return i32(float(kGaugeWidth) * gauge_fraction()); }

bool ReportGoal::detect_goal_page() {
    if (page != GOAL_PAGE) return false;
    // Once the first bar has taken the input, the second is not asked.
    return scroll_bars[0].detect() || scroll_bars[1].detect();
}

void ReportGoal::draw_goal_pictures() {
    const i32 ox = X(), oy = Y();
    for (VSlider2D& s : scroll_bars) s.disp(1);
    canvas.put_bitmap(i16(ox + 80), i16(oy + 120), "goalHead", pictures, {});
    canvas.put_bitmap(i16(ox + 108), i16(oy + 322), "guageBk", pictures, {});
    // Outside the start and the deadline the gauge is drawn empty or full.
    const i32 w = std::clamp(gauge_width(), 0, kGaugeWidth);
    // The source is cropped to the same width as the target, so the gauge picture is uncovered
    // from the left and not squeezed. A width of 0 is skipped, as there is nothing to draw.
    if (w > 0)
        canvas.put_bitmap(
            i16(ox + 109), i16(oy + 324), "guage", pictures,
            {.src_x1 = 0, .src_y1 = 0, .src_x2 = w, .src_y2 = 8, .right = i16(ox + 109 + w), .bottom = i16(oy + 332)});
    canvas.put_bitmap(i16(ox + 104), i16(oy + 340), "infoBar", pictures, {});
    for (i32 l = 0; l < kGoalLists; ++l) {
        if (l == 1) canvas.put_bitmap(i16(ox + 80), i16(oy + 224), "goalHead", pictures, {});
        i32 n = 0;
        goal_list(l, &n);
        const i32 s = scroll_bars[l].value;
        // Two strips always show, empty ones past the list's end.
        for (i32 r = 0; r < rows_shown[l]; ++r) {
            const i32 i = s + r;
            // The shade follows the goal's index, not the strip's place, so a goal keeps its shade
            // while the list scrolls.
            canvas.put_bitmap(i16(ox + 80), i16(oy + kListTop[l] + kGoalRowHeight * r),
                              i % 2 == 0 ? "goalDa" : "goalLi", pictures, {});
        }
    }
}

void ReportGoal::draw_goal_texts() {
    const i32 ox = X(), oy = Y();
    font_verdana_12_bold.put_text(ox + 72, oy + 74, t_basic_report_92(), kBlack, -1, 0, kTint, {});
    for (i32 l = 0; l < kGoalLists; ++l) {
        i32 n = 0;
        const EndCond* goals = goal_list(l, &n);
        i32 k = 0;
        // This asks each goal itself and does not go through goal_reached, so a monthly revenue or
        // profit goal can be marked reached in its row by projection without being counted here.
        for (i32 i = 0; i < n; ++i) k += goals[i].is_reached(kThisMonth);
        const char* count = l == 0 ? (n > 1 ? t_basic_report_171(k, n) : t_basic_report_93(k, n))
                                   : (n > 1 ? t_basic_report_172(k, n) : t_basic_report_94(k, n));
        font_verdana_10_bold.put_text(ox + (l == 0 ? 224 : 228), oy + (l == 0 ? 102 : 206), count, kWhite, -1, 0, {},
                                      {});
        const i32 y1 = oy + kHeadTop[l], y2 = y1 + 16;
        font_verdana_10_bold.put_text(ox + kDescX1, y1 + 2, t_basic_report_95(), kBlack, -1, 0, kTint, {});
        font_verdana_10_bold.center_text(ox + kTargetX1, y1, ox + kTargetX2, y2, t_basic_report_96(), kBlack, 0, kTint,
                                         {});
        font_verdana_10_bold.center_text(ox + kTargetX2, y1, ox + kCurrentX2, y2, t_basic_report_97(), kBlack, 0, kTint,
                                         {});
        font_verdana_10_bold.center_text(ox + kCurrentX2, y1, ox + kReachedX2, y2, t_basic_report_98(), kBlack, 0,
                                         kTint, {});
    }

    // The time from the start (the stage's in a campaign) to the deadline.
    const bool stage = game.scenario_number != 0;
    const i32 start = goal_start_day();
    auto date_of = [](i32 day) {
        return t_basic_date_1(date_info.get_date_part(day, 'D'), date_info.get_date_part(day, 'M'),
                              date_info.get_date_part(day, 'Y'));
    };
    font_verdana_10.put_text(ox + 112, oy + 355, stage ? t_basic_report_141() : t_basic_report_102(), kBlack, -1, 0,
                             kTint, {});
    font_verdana_10.put_text_right(ox + 568, oy + 355, stage ? t_basic_report_142() : t_basic_report_103(), kBlack, 0,
                                   kTint, {});
    font_verdana_10.center_text(ox + 104, oy + 343, ox + 576, oy + 353,
                                t_basic_report_100(t_basic_date_diff(game_clock.day, start, 1, 0)), kBlack, 0, kTint,
                                {});
    if (stage) {
        font_verdana_10.put_text(ox + 112, oy + 344, date_of(start), kBlack, -1, 0, kTint, {});
    } else {
        // Outside a stage the year is taken from the clock's own start year and not from the day
        // number, as the score page does for its start month.
        font_verdana_10.put_text(ox + 112, oy + 344,
                                 t_basic_date_1(date_info.get_date_part(start, 'D'),
                                                date_info.get_date_part(start, 'M'), game_clock.start_year),
                                 kBlack, -1, 0, kTint, {});
    }
    // Adds the seconds since play_start to the total already stored. The whole division below then
    // drops the started minute, so 3659 seconds count as 60 minutes.
    const u32 played = game_clock.played_seconds + u32(std::time(nullptr)) - game_clock.play_start;
    font_verdana_10.center_text(
        ox + 104, oy + 355, ox + 576, oy + 365,
        t_basic_report_101(t_basic_elapsed_time(double(played / kSecondsPerMinute), 0, 1, 0, 1)), kBlack, 0, kTint, {});
    font_verdana_10.put_text_right(ox + 568, oy + 344, date_of(game.deadline_day), kBlack, 0, kTint, {});

    for (i32 l = 0; l < kGoalLists; ++l) {
        i32 n = 0;
        const EndCond* goals = goal_list(l, &n);
        const i32 s = scroll_bars[l].value;
        for (i32 i = 0; i < n; ++i) {
            // Turns the goal's index into a strip: with the bar at 1, goals 1 and 2 land on strips
            // 0 and 1 and the rest are skipped.
            const i32 r = i - s;
            if (r < 0 || r >= rows_shown[l]) continue;
            draw_goal_row(goals[i], l, i, oy + kListTop[l] + kGoalRowHeight * r);
        }
    }
}

void ReportGoal::draw_goal_row(const EndCond& c, i32 list, i32 index, i32 y) {
    const i32 ox = X();
    const u8 kind = kind_of(c);
    // Star chef and competition goals get no restaurant line, and a custom goal gets one only if
    // it names a restaurant. Without it the description stands alone in the middle of the row.
    const bool name_line = !(kind == END_COND_STAR_CHEF_RANK || kind == END_COND_STAR_CHEF_CELEBRITY ||
                             kind == END_COND_COOKING_COMPETITION || (kind == END_COND_CUSTOM && c.firm_number == 0));
    const float current = c.current_value(kThisMonth);

    // Target and current value.
    const char* target = nullptr;
    const char* value = nullptr;
    char target_text[64];
    if (kind == END_COND_COOKING_COMPETITION) {
        const i32 t = i32(c.target);
        // A competition target outside the three stages shows no target.
        target = t >= 1 && t <= 3 ? competition_texts[t - 1] : "";
        value = current != 0.0f ? t_basic_report_146() : t_basic_report_147();
    } else if (kind == END_COND_CUSTOM) {
        target = value = t_basic_report_157();
    } else {
        // The target is copied because formatting the current value next may overwrite the same
        // buffer.
        std::snprintf(target_text, sizeof target_text, "%s", format_kind_value(kind, c.target));
        target = target_text;
        // value stays null for a projected goal, which leaves the column free for the two lines of
        // its calculation.
        if (!projected(kind)) value = format_kind_value(kind, current);
    }
    font_verdana_10_bold.center_text(ox + kTargetX1, y, ox + kTargetX2, y + kGoalRowHeight, target, kWhite, 0, {}, {});
    if (value)
        font_verdana_10_bold.center_text(ox + kTargetX2, y, ox + kCurrentX2, y + kGoalRowHeight, value, kWhite, 0, {},
                                         {});

    // The month's projection of a revenue or profit goal.
    if (projected(kind)) {
        const i32 d = days_this_month();
        const float a = daily_amount(c, list, index);
        char line[96];
        std::snprintf(line, sizeof line, "%s X %d", misc.format_number(i32(a), 2), d);
        font_verdana_10_bold.put_text(ox + kProjectionX, y + 2, line, kWhite, ox + kProjectionCut, 0, {}, {});
        // The product is taken from the full amount and cut afterwards, so it can differ from the
        // line above: 420.6 over 31 days prints 420 X 31 and then 13038, not 13020.
        std::snprintf(line, sizeof line, "= %s", misc.format_number(i32(a * float(d)), 2));
        font_verdana_10_bold.put_text(ox + kProjectionX, y + 16, line, kWhite, ox + kProjectionCut, 0, {}, {});
    }

    // Description, under the restaurant's name or "all restaurants" when it has a name line.
    const char* description = c.format_value(kThisMonth);
    // format_value may give no text; an empty one keeps a null pointer from reaching the font.
    if (!description) description = "";
    if (name_line) {
        char name[64];
        if (c.firm_number != 0)
            std::snprintf(name, sizeof name, "%s:", rest_name(c.firm_number));
        else
            std::snprintf(name, sizeof name, "%s", t_basic_report_158());
        font_verdana_10_bold.put_text(ox + kDescX1, y + 2, name, kWhite, ox + kDescX2, 0, {}, {});
        font_verdana_10_bold.put_text(ox + kDescX1, y + 16, description, kWhite, ox + kDescX2, 0, {}, {});
    } else {
        font_verdana_10_bold.put_text(ox + kDescX1, y + 10, description, kWhite, ox + kDescX2, 0, {}, {});
    }

    // Reached: a projected or margin goal says also whether it is on target.
    const bool reached = goal_reached(c, list, index);
    const u32 colour = reached ? kYellow : kWhite;
    const char* mark = reached ? t_basic_report_167() : t_basic_report_168();
    // A profit margin goal gets the second line as well, although its verdict comes from the goal
    // itself and not from a projection.
    if (projected(kind) || kind == END_COND_PROFIT_MARGIN) {
        font_verdana_10_bold.center_text(ox + kCurrentX2, y + 2, ox + kReachedX2, y + 12, mark, colour, 0, kTint, {});
        font_verdana_10_bold.center_text(ox + kCurrentX2, y + 16, ox + kReachedX2, y + 26,
                                         t_basic_report_170(reached ? 2 : 1), colour, 0, kTint, {});
    } else {
        font_verdana_10_bold.center_text(ox + kCurrentX2, y, ox + kReachedX2, y + kGoalRowHeight, mark, colour, 0,
                                         kTint, {});
    }
}
