// The goals page's frame (its two tab buttons, the header, input and
// drawing by page, the per-tick upkeep) and its score page.
#include "interface/reports/report_goal.h"

#include <algorithm>
#include <initializer_list>
#include <cstdio>
#include <cstdlib>

#include "engine/app/help_system.h"
#include "engine/app/input_device.h"
#include "engine/base/date_info.h"
#include "engine/base/misc.h"
#include "engine/device/texture_manager.h"
#include "engine/ui2d/bitmap_set.h"
#include "engine/ui2d/canvas.h"
#include "engine/ui2d/font.h"
#include "game/flow/game.h"
#include "game/state/game_clock.h"
#include "game/res/game_play.h"
#include "generated/texts/t_basic.h"
#include "generated/texts/t_gameop.h"
#include "generated/texts/t_winlos.h"
#include "game/state/panel_hooks.h"
#include "interface/panel_layout.h"
#include "interface/reports/report_panel.h"

namespace {

// Sets up the buttons and scroll bars at init, then serves input, drawing by pass and a tick that
// keeps the tabs, the elapsed months and the goal scroll range current. Clicks change the page or
// the period, and drawing reads those two fields back. A change of period also rebuilds the
// drop-down, because it offers just the periods not in use. init has to run before open, since the
// rows that open builds take their pictures from the pointer init sets. The texture outlives a
// close for a while, until the tick releases it.
constexpr i32 kTextureKind = 1;
constexpr u32 kWhite = 0xFFFFFFFFu, kBlack = 0xFF000000u;
constexpr DrawModes kTint = {2, 0, 0};
// The history runs from oldest to newest, so this index, 119, is the current month and the month k
// back is entry 119 - k.
constexpr i32 kLast = ReportGoal::kHistoryMonths - 1;
constexpr i32 kPeriodRowHeight = 16;
constexpr i32 kValueRight = 592;

i32 X() { return ReportPanel::origin_x(); }
i32 Y() { return ReportPanel::origin_y(); }

// Input, drawing and the period drop-down share this test, so that during a lesson the page
// neither shows nor takes clicks while the in-game menu is up.
bool lesson_menu_blocks() { return game.tutorial_lesson != 0 && panels().in_game_menu_shown(); }

bool show_score_page(ReportGoal& goals) {
    goals.page = ReportGoal::SCORE_PAGE;
    return true;
}

// The scroll range is set before the page changes, so that the goal list's first frame has bounds
// that fit its goals without waiting for the next tick.
bool show_goal_page(ReportGoal& goals) {
    goals.update_goal_scroll();
    goals.page = ReportGoal::GOAL_PAGE;
    return true;
}

// The direction is a template argument because the button table holds plain functions that take
// nothing but the panel, which leaves no place for a run-time flag.
template <bool kForward>
bool period_step(ReportGoal& goals) {
    goals.step_period(kForward);
    return true;
}

// In ButtonId order. The period arrows report on release and repeat while
// held.
constexpr PanelButtonRow<ReportGoal> kButtons[ReportGoal::BUTTON_COUNT] = {
    {nullptr, {"back_u", "back_d", "back_o"}, 80, 224, "LstPeri", nullptr, period_step<false>, {.release_mode = 1}},
    {nullptr, {"next_u", "next_d", "next_o"}, 248, 224, "NxtPeri", nullptr, period_step<true>, {.release_mode = 1}},
    {nullptr, {"scoreU", "scoreD", "scoreO"}, 184, 24, "ReScore", nullptr, show_score_page},
    {nullptr, {"goalU", "goalD", "goalO"}, 232, 24, "ReGoal", nullptr, show_goal_page},
};

// A row of the period list; the list lays its rows out below each other.
constexpr PanelButtonRow<ReportGoal> kPeriodRow = {
    nullptr, {"periodU", "periodD", "periodO"}, 94, 240, nullptr, nullptr, nullptr};

const char* period_name(i32 p) {
    switch (p) {
    case ReportGoal::THIS_YEAR: return t_basic_report_46();
    case ReportGoal::LAST_YEAR: return t_basic_report_47();
    default: return t_basic_report_48();
    }
}

// The slider's callback is given no picture set, so this adapter adds the goals page's own before
// passing the call on.
bool draw_scroll_bar(Slider2D* s, i32 pass) { return ReportPanel::draw_scroll_bar(s, pass, &report_goal_res); }

// The clock's start month and year.
void start_month(i32* month, i32* year) {
    *month = date_info.get_date_part(game_clock.start_day, 'M');
    *year = game_clock.start_year;
}

// A weighted part's operator character and factor text from "REPOGOAL";
// a missing key reads as no operator and an empty factor.
struct Weight {
    char op = ' ';
    const char* factor = "";
};

// The factor is not copied: it points at text held by game_play_res and is good only as long as
// that is. An empty operator value counts like a missing one and leaves the blank. Callers that
// turn an empty factor into a number with atoi get 0.
Weight weight_of(const char* operator_key, const char* factor_key) {
    Weight w;
    GamePlaySection* section = game_play_res.find_section("REPOGOAL");
    if (!section) return w;
    if (const GamePlayKey* op = game_play_res.find_key(section, operator_key); op && op->value[0]) w.op = op->value[0];
    if (const GamePlayKey* f = game_play_res.find_key(section, factor_key)) w.factor = f->value;
    return w;
}

}  // namespace

// ---- frame ------------------------------------------------------------------------------------------------

bool ReportGoal::init() {
    // Makes a repeated init start from nothing held. It also clears pictures, so the pointer must
    // be set after this call and before the buttons are created from it.
    deinit();
    pictures = &report_goal_res;
    page = SCORE_PAGE;
    period = THIS_YEAR;
    competition_texts[0] = t_basic_report_143();
    competition_texts[1] = t_basic_report_144();
    competition_texts[2] = t_basic_report_145();
    const i32 ox = X(), oy = Y();
    create_panel_buttons(*this, kButtons, pictures, {ox, oy});
    struct BarPlace {
        i32 y1, y2, wheel_y1, wheel_y2;
    };
    // Each bar is 64 pixels tall, two rows of 32. The wheel area starts 16 pixels higher, for
    // example at 120 against 136, so that it takes in the column heads too.
    constexpr BarPlace kBars[kGoalLists] = {{136, 200, 120, 200}, {240, 304, 224, 304}};
    for (i32 l = 0; l < kGoalLists; ++l) {
        VSlider2D& s = scroll_bars[l];
        s.create(i16(ox + 595), i16(oy + kBars[l].y1), i16(ox + 604), i16(oy + kBars[l].y2), kRowsShown,
                 draw_scroll_bar, 0, 1, 1);
        s.set_drag_area(i16(ox + 80), i16(oy + kBars[l].wheel_y1), i16(ox + 592), i16(oy + kBars[l].wheel_y2));
        s.wheel = 1;
        // A first range only; update_goal_scroll sets the maximum from the number of goals once
        // the goal page is chosen.
        s.set_range(0, 1, 0);
        rows_shown[l] = kRowsShown;
    }
    visible = drawn = 0;
    return true;
}

bool ReportGoal::deinit() {
    pictures = nullptr;
    // The texture is owned by the panel and goes at once here, without the delay used after a
    // close; clearing hide_time below cancels that pending release. pictures is borrowed from a
    // global and is merely dropped.
    if (texture) texture_manager.release(texture);
    texture = nullptr;
    for (Button2D& b : buttons) b.deinit();
    for (GoalPeriodRow& r : period_rows) r.button.deinit();
    for (VSlider2D& s : scroll_bars) s.deinit();
    hide_time = 0;
    visible = 0;
    return true;
}

void ReportGoal::open() {
    // Reopening within the release delay finds the texture still loaded and reuses it.
    if (!texture) texture = texture_manager.load("REPOGOAL", kTextureKind, false, false);
    build_period_list();
}

void ReportGoal::show() {
    visible = 1;
    drawn = 0;
    hide_time = 0;
}

void ReportGoal::close() {
    // Stamped only on the step from visible to hidden, so that closing an already closed page does
    // not push the release further back.
    if (visible) hide_time = misc.get_time_ms();
    visible = 0;
    drawn = 0;
}

i32 ReportGoal::months_since_start() {
    i32 m0 = 0, y0 = 0;
    start_month(&m0, &y0);
    const i32 m = game_clock.month, y = game_clock.year;
    // Counts in months across the year boundary: a start in November and a clock in February of
    // the next year give 2 + 12 - 11 = 3. The cap at 119 keeps a long game within the history,
    // where the since-start graph begins at entry 119 minus this count.
    const i32 n = y == y0 ? m - m0 : m + 12 * y - m0 - 12 * y0;
    return std::min(n, kLast);
}

void ReportGoal::process() {
    // A hide_time of 0 means that no release is pending. show resets it to 0, so a page shown
    // again in time keeps its texture.
    if (!visible && hide_time != 0 && misc.get_time_ms() - hide_time > kReleaseDelayMs) {
        if (texture) texture_manager.release(texture);
        texture = nullptr;
        hide_time = 0;
    }
    months_elapsed = i16(months_since_start());
    // The tabs' pressed look is derived from the page on each tick, so code that switches pages
    // has only to set page.
    buttons[SCORE_TAB].down = u8(page == SCORE_PAGE);
    buttons[GOAL_TAB].down = u8(page == GOAL_PAGE);
    if (visible && page == GOAL_PAGE) update_goal_scroll();
}

bool ReportGoal::detect(u8) {
    if (!visible || lesson_menu_blocks()) return false;
    // The tabs come first because they work on both pages. The page handlers below test page
    // themselves, so the one that is not showing declines and the call falls through.
    if (click_row(*this, kButtons, SCORE_TAB) || click_row(*this, kButtons, GOAL_TAB)) return true;
    return detect_score_page() || detect_goal_page();
}

bool ReportGoal::disp(i32 pass) {
    if (!visible || lesson_menu_blocks()) return false;
    if (pass == 1) {
        if (page == SCORE_PAGE)
            draw_score_pictures();
        else
            draw_goal_pictures();
    } else if (pass == 4) {
        const i32 ox = X(), oy = Y();
        char header[96];
        if (game.scenario_number != 0)
            std::snprintf(header, sizeof header, "%s %s", t_winlos_winlosin_3(),
                          misc.format_number(game.scenario_number, 1));
        else
            std::snprintf(header, sizeof header, "%s", t_gameop_gmoptiin_41());
        font_verdana_10_bold.center_text(ox + 475, oy + 80, ox + 595, oy + 100, header, kBlack, 0, kTint, {});
        if (page == SCORE_PAGE)
            draw_score_texts();
        else
            draw_goal_texts();
    }
    // The tabs go through their three passes in one call, whichever pass was asked for, and after
    // the page's own drawing so that they lie over it.
    for (i32 p : {1, 2, 4}) {
        buttons[SCORE_TAB].disp(p);
        buttons[GOAL_TAB].disp(p);
    }
    return true;
}

// ---- the period list --------------------------------------------------------------------------------------

void ReportGoal::build_period_list() {
    // Rows are indexed by the Period value itself, so slots 0 and 1 stay unused. A row left in its
    // default state has shown at 0, which keeps those slots and the current period out of both
    // drawing and clicks.
    for (GoalPeriodRow& r : period_rows) {
        r.button.deinit();
        r = GoalPeriodRow{};
    }
    const i32 ox = X(), oy = Y();
    i16 row = 0;
    for (i32 p = THIS_YEAR; p <= SINCE_START; ++p) {
        // The current period takes no row number, so the others close up: with last year chosen,
        // this year gets row 0 at y 240 and since start gets row 1 at y 256.
        if (p == period) continue;
        GoalPeriodRow& r = period_rows[p];
        r.row = row++;
        r.name = period_name(p);
        r.shown = 1;
        create_button_from_row(r.button, kPeriodRow, pictures, {ox, oy + kPeriodRowHeight * r.row});
    }
}

void ReportGoal::step_period(bool forward) {
    // Steps around in a ring: forward from since start (4) comes back to this year (2), and
    // backward from this year goes to since start.
    if (forward)
        period = period < SINCE_START ? i16(period + 1) : i16(THIS_YEAR);
    else
        period = period > THIS_YEAR ? i16(period - 1) : i16(SINCE_START);
    build_period_list();
}

bool ReportGoal::detect_period_list() {
    if (!period_list_open) return false;
    for (i32 p = THIS_YEAR; p <= SINCE_START; ++p) {
        GoalPeriodRow& r = period_rows[p];
        if (!r.shown || !panel_clicked(r.button)) continue;
        period = i16(p);
        period_list_open = 0;
        // Puts the period just left back on offer and takes the picked one out.
        build_period_list();
        return true;
    }
    return false;
}

bool ReportGoal::detect_score_page() {
    if (page != SCORE_PAGE) return false;
    // The arrows are tried before the drop-down, so they still step the period while it is open.
    for (ButtonId id : {PREV_PERIOD, NEXT_PERIOD})
        if (click_row(*this, kButtons, id, {.repeat = 1})) return true;
    const i32 mx = input_device.x, my = input_device.y, ox = X(), oy = Y();
    const bool pressed = input_device.press_count(0) != 0;
    // The strict bounds take x from 100 to 244, the name field between the two arrows. The
    // drop-down stays shut while the hub has a list of its own open.
    if (!report_panel.list_open && !period_list_open && pressed && mx > ox + 99 && mx < ox + 245 && my > oy + 224 &&
        my < oy + 240) {
        period_list_open = 1;
        return true;
    }
    // A press outside the open list closes it and is reported as used, so it does nothing else on
    // this page. A press inside falls through to the rows.
    if (period_list_open && pressed && !(mx >= ox + 80 && mx <= ox + 264 && my >= oy + 240 && my <= oy + 304)) {
        period_list_open = 0;
        return true;
    }
    return detect_period_list();
}

void ReportGoal::disp_period_list(i32 pass) {
    // This is drawn apart from disp, so it has to repeat the visibility, page and lesson tests
    // itself.
    if (!visible || !period_list_open || page != SCORE_PAGE || lesson_menu_blocks()) return;
    for (GoalPeriodRow& r : period_rows) {
        if (!r.shown) continue;
        if (pass == 1) r.button.disp(1);
        if (pass == 4)
            font_verdana_10_bold.center_text(r.button.draw_rect[0], r.button.draw_rect[1], r.button.draw_rect[2],
                                             r.button.draw_rect[3], r.name, kWhite, 0, {}, {});
    }
}

// ---- the score page ---------------------------------------------------------------------------------------

void ReportGoal::graph_range(i32* first, i32* last) const {
    // Both ends are inclusive indices into the 120-month history, worked back from the current
    // month at 119.
    i32 m0 = 0, y0 = 0;
    start_month(&m0, &y0);
    const i32 m = game_clock.month, y = game_clock.year;
    switch (period) {
    // In the first year the range begins at the start month, otherwise at January: in March 120 -
    // 3 = 117, so entries 117 to 119 are January to March. In January both ends are 119 and no
    // graph is drawn.
    case THIS_YEAR:
        *first = y == y0 ? kLast - (m - m0) : 120 - m;
        *last = kLast;
        break;
    // The first year has no year before it, so both ends are 0 and the graph is left out. In the
    // second year the range begins at the start month: with a start in April and a clock in March
    // it runs from 107 - 3 + 4 = 108 to 119 - 3 = 116, April to December. Later it covers twelve
    // entries, from January at 108 - m.
    case LAST_YEAR:
        *first = y == y0 ? 0 : y - y0 == 1 ? 107 - m + m0 : 108 - m;
        *last = y == y0 ? 0 : kLast - m;
        break;
    // Relies on months_elapsed, which process refreshes, so this range is as current as the last
    // tick.
    default:
        *first = kLast - months_elapsed;
        *last = kLast;
        break;
    }
    // A clock outside the history's reach draws inside it.
    *first = std::clamp(*first, 0, kLast);
    *last = std::clamp(*last, 0, kLast);
}

void ReportGoal::draw_score_graph() {
    i32 first = 0, last = 0;
    graph_range(&first, &last);
    i32 values[kHistoryMonths];
    // Starting both limits at 0 keeps the zero level within the scale. They are taken over the
    // whole history and not just the drawn months, so the scale stays the same when the period
    // changes.
    i32 hi = 0, lo = 0;
    for (i32 i = 0; i < kHistoryMonths; ++i) {
        values[i] = i32(game.reputation_history[i]);
        hi = std::max(hi, values[i]);
        lo = std::min(lo, values[i]);
    }
    // A history of nothing but zeros has no height to scale by, and a single month has no line to
    // draw.
    if (hi == lo || last == first) return;
    const i32 ox = X(), oy = Y();
    report_panel.draw_line_graph(ox + 85, oy + 253, ox + 253, oy + 357, values, first, last, hi, lo, kWhite);
}

void ReportGoal::draw_score_pictures() {
    const i32 ox = X(), oy = Y();
    canvas.put_bitmap(i16(ox + 80), i16(oy + 224), "restName", pictures, {});
    help_system.set_help(ox + 100, oy + 224, ox + 244, oy + 240, "TimeBar");
    for (i32 i = 0; i < SCORE_ROWS; ++i)
        canvas.put_bitmap(i16(ox + 80), i16(oy + 104 + 24 * i), "scoreLst", pictures, {});
    canvas.put_bitmap(i16(ox + 80), i16(oy + 248), "scoreGra", pictures, {});
    canvas.put_bitmap(i16(ox + 392), i16(oy + 344), "scoreTo", pictures, {});
    for (i32 p : {1, 2, 4}) {
        buttons[PREV_PERIOD].disp(p);
        buttons[NEXT_PERIOD].disp(p);
    }
    // Comes last so that the line lies over the graph's background picture.
    draw_score_graph();
}

void ReportGoal::draw_score_texts() {
    const i32 ox = X(), oy = Y();
    font_verdana_12_bold.put_text(ox + 72, oy + 74, t_basic_report_85(), kBlack, -1, 0, kTint, {});
    const char* labels[SCORE_ROWS] = {t_basic_report_86(), t_basic_report_87(), t_basic_report_88(),
                                      t_basic_report_89(), t_basic_report_90()};
    for (i32 i = 0; i < SCORE_ROWS; ++i)
        font_verdana_10_bold.put_text(ox + 88, oy + 107 + 24 * i, labels[i], kBlack, -1, 0, kTint, {});
    font_verdana_12_bold.put_text(ox + 392, oy + 326, t_basic_report_91(), kBlack, -1, 0, kTint, {});
    font_verdana_10_bold.center_text(ox + 80, oy + 224, ox + 264, oy + 240, period_name(period), kBlack, 0, kTint, {});
    draw_score_values();
}

namespace {

// "(raw op factor)": the formula's parentheses, left off when a figure wears
// its own (money and numbers show a negative in parentheses), so that a
// loss reads "($610.03) / $50" rather than "(($610.03) / $50)".
void put_formula(char (&out)[sizeof ScoreRowTexts::formula], const char* raw, char op, const char* factor) {
    const bool own = raw[0] == '(' || factor[0] == '(';
    std::snprintf(out, sizeof out, own ? "%s %c %s" : "(%s %c %s)", raw, op, factor);
}

}  // namespace

ScoreRowTexts ReportGoal::score_row(ScoreRow row) {
    ScoreRowTexts t{};
    switch (row) {
    case RATING_ROW: {
        // reputation_value takes the part's number and whether to apply its weight: false gives
        // the raw figure for the formula, true the points for the right column. The formula is
        // written out before the second format_float call, because both calls share one buffer.
        const Weight w = weight_of("FRATIMU_", "FRATIMUL");
        const char* raw = misc.format_float(game.reputation_value(1, false, 0), 1);
        put_formula(t.formula, raw, w.op, w.factor);
        std::snprintf(t.value, sizeof t.value, "%s", misc.format_float(game.reputation_value(1, true, 0), 1));
        break;
    }
    case REVENUE_ROW:
    case PROFIT_ROW: {
        const bool revenue = row == REVENUE_ROW;
        const u8 kind = revenue ? 3 : 4;
        const Weight w = revenue ? weight_of("MAXREVE_", "MAXREVEN") : weight_of("MAXPROF_", "MAXPROFI");
        // format_float and format_number keep separate buffers: one of each.
        const char* raw = misc.format_float(game.reputation_value(kind, false, 0), 2);
        put_formula(t.formula, raw, w.op, misc.format_number(std::atoi(w.factor), 2));
        // The cast drops the fraction, so 12.9 points print as 12.
        std::snprintf(t.value, sizeof t.value, "%s", misc.format_number(i32(game.reputation_value(kind, true, 0)), 1));
        break;
    }
    case BONUS_ROW:
        t.formula[0] = 0;
        std::snprintf(t.value, sizeof t.value, "%s", misc.format_number(i32(game.reputation_value(5, true, 0)), 1));
        break;
    default: {
        const Weight w = weight_of("STARCHE_", "STARCHEF");
        const i32 chefs = i32(game.reputation_value(2, false, 0));
        char count[16];
        std::snprintf(count, sizeof count, "%d", chefs);
        put_formula(t.formula, count, w.op, w.factor);
        // The column shows the chefs times the factor whatever the operator;
        // the total follows the operator.
        std::snprintf(t.value, sizeof t.value, "%s", misc.format_number(chefs * std::atoi(w.factor), 1));
        break;
    }
    }
    return t;
}

void ReportGoal::draw_score_values() {
    const i32 ox = X(), oy = Y();
    // The left edge of each row's formula, chosen per row; the 0 belongs to the bonus row, whose
    // formula is empty and is skipped below.
    constexpr i32 kFormulaX[SCORE_ROWS] = {276, 206, 194, 0, 228};
    for (i32 i = 0; i < SCORE_ROWS; ++i) {
        const ScoreRowTexts t = score_row(ScoreRow(i));
        const i32 y = oy + 107 + 24 * i;
        if (t.formula[0]) font_verdana_10_bold.put_text(ox + kFormulaX[i], y, t.formula, kBlack, -1, 0, kTint, {});
        font_verdana_10_bold.put_text_right(ox + kValueRight, y, t.value, kBlack, 0, kTint, {});
    }
    // The total is asked for as part 0 and not added up from the rows above, so fractions dropped
    // in their display do not affect it.
    font_verdana_12_bold.put_text_right(ox + kValueRight, oy + 348,
                                        misc.format_number(i32(game.reputation_value(0, true, 0)), 1), kBlack, 0, kTint,
                                        {});
}
