/*
 * Runs the reports page around its tabs: it creates the buttons, tick boxes and sliders, tracks
 * the chosen tab and period, and sums monthly histories over that period. init() comes first, then
 * open() loads the texture and show() makes the page visible; close() only starts a delay, after
 * which process() releases the texture. Clicks enter through detect(), which changes the tab or
 * period and rebuilds the lists; disp() reads the same state and puts pictures in pass 1 and texts
 * in pass 4. The graph tab has a period of its own, swapped with the one shared by other tabs.
 * Period windows depend on the month count that process() last worked out.
 */
#include "interface/reports/report_report.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <type_traits>

#include "engine/app/input_device.h"
#include "engine/base/date_info.h"
#include "engine/base/misc.h"
#include "engine/device/texture_manager.h"
#include "engine/texts/text_tables.h"
#include "engine/ui2d/bitmap_set.h"
#include "engine/ui2d/canvas.h"
#include "engine/ui2d/font.h"
#include "game/business/group.h"
#include "game/flow/game.h"
#include "game/state/game_clock.h"
#include "generated/texts/t_basic.h"
#include "generated/texts/t_help.h"
#include "game/state/panel_hooks.h"
#include "interface/panel_layout.h"
#include "interface/reports/report_panel.h"

namespace {

constexpr i32 kTextureKind = 1;
// Index of the newest history entry, which holds the running month; older months lie at lower
// indexes.
constexpr i32 kLast = ReportReport::kHistoryMonths - 1;
constexpr u32 kWhite = 0xFFFFFFFFu, kBlack = 0xFF000000u;
constexpr DrawModes kTint = {2, 0, 0};
constexpr i32 kPeriodRowHeight = 16;

i32 X() { return ReportPanel::origin_x(); }
i32 Y() { return ReportPanel::origin_y(); }

// While this holds, the page neither draws nor takes clicks: disp() and detect() both test it
// first.
bool lesson_menu_blocks() { return game.tutorial_lesson != 0 && panels().in_game_menu_shown(); }

// The button table stores plain functions that take only the page, so the direction is fixed as a
// template argument.
template <bool kForward>
bool period_step(ReportReport& page) {
    page.step_period(kForward);
    return true;
}

// The period arrows, shown with the period box.
constexpr PanelButtonRow<ReportReport> kButtons[] = {
    {&ReportReport::back_button, {"back_u", "back_d", "back_o"}, 344, 88, "LstPeri", nullptr, period_step<false>},
    {&ReportReport::next_button, {"next_u", "next_d", "next_o"}, 512, 88, "NxtPeri", nullptr, period_step<true>},
};

// The tabs, in Tab order, side by side. The faces are named as the picture
// set names them, whatever the tab shows.
constexpr PanelButtonRow<ReportReport> kTabs[ReportReport::TAB_COUNT] = {
    {nullptr, {"ratingU", "ratingD", "ratingO"}, 184, 24, "ReResRt", nullptr, nullptr},
    {nullptr, {"salesU", "salesD", "salesO"}, 224, 24, "ReSales", nullptr, nullptr},
    {nullptr, {"incomeU", "incomeD", "incomeO"}, 264, 24, "ReStat", nullptr, nullptr},
    {nullptr, {"graphU", "graphD", "graphO"}, 304, 24, "ReIncome", nullptr, nullptr},
    {nullptr, {"statU", "statD", "statO"}, 344, 24, "ReGraph", nullptr, nullptr},
    {nullptr, {"compU", "compD", "compO"}, 384, 24, "ReComp", nullptr, nullptr},
};

// A row of the period list; the list lays its rows out below each other.
constexpr PanelButtonRow<ReportReport> kPeriodRow = {
    nullptr, {"periodU", "periodD", "periodO"}, 358, 104, nullptr, nullptr, nullptr};

// A graph series' tick box, ticked or not; the boxes stand in two columns.
constexpr PanelButtonRow<ReportReport> kCheckRow = {nullptr, {"check", "check", "check"}, 0, 280, nullptr, nullptr,
                                                    nullptr};
// Two columns of six places each, so kChecks must not exceed 12 without a third x here.
constexpr i32 kCheckColumns[2] = {176, 391};
constexpr i32 kChecksPerColumn = 6, kFirstTicked = 3, kCheckStep = 16;

const char* period_name(i32 p) {
    switch (p) {
    case ReportReport::THIS_MONTH: return t_basic_report_44();
    case ReportReport::LAST_MONTH: return t_basic_report_45();
    case ReportReport::THIS_YEAR: return t_basic_report_46();
    case ReportReport::LAST_YEAR: return t_basic_report_47();
    default: return t_basic_report_48();
    }
}

// Compares enum positions: a tab inserted between SALES and GRAPH gets the period box without
// further code.
bool shows_period_box(i16 tab) { return tab >= ReportReport::SALES && tab <= ReportReport::GRAPH; }

// The game's start month and year; a start day the calendar cannot place
// counts as the running month.
void start_month(i32* month, i32* year) {
    *month = date_info.get_date_part(game_clock.start_day, 'M');
    *year = date_info.get_date_part(game_clock.start_day, 'Y');
    // A month below 1 is how a failed date lookup shows; month and year are replaced together so
    // that they never come from different dates.
    if (*month < 1) *month = game_clock.month, *year = game_clock.year;
}

}  // namespace

// ---- frame ------------------------------------------------------------------------------------------------

bool ReportReport::init() {
    // Makes a repeated init() start from released buttons, lists and texture. It must precede the
    // next line, because deinit() clears pictures.
    deinit();
    pictures = &report_report_res;
    const i32 ox = X(), oy = Y();
    for (i32 t = 0; t < TAB_COUNT; ++t) create_button_from_row(tab_buttons[t], kTabs[t], pictures, {ox, oy});
    create_panel_buttons(*this, kButtons, pictures, {ox, oy});
    // Tick boxes count from 1. Box 8, for example, falls in column 1, row 1, and lands at x 391
    // and y 280 + 16 = 296 from the origin.
    for (i32 i = 1; i <= kChecks; ++i) {
        const i32 column = (i - 1) / kChecksPerColumn, row = (i - 1) % kChecksPerColumn;
        Button2D& b = checks[i];
        create_button_from_row(b, kCheckRow, pictures, {ox + kCheckColumns[column], oy + kCheckStep * row});
        b.down = u8(i <= kFirstTicked);
        // Unticked, the box is empty (a button without a face cannot be clicked).
        b.set_face(Button2D::NORMAL, "checkbox", kWhite);
        b.set_face(Button2D::OVER, "checkbox", kWhite);
        // The first six boxes take their names from entries 3 to 8 of the help table.
        if (i <= 6) {
            const char* name = text_help.get_text("REPOREPO", i + 2);
            b.set_help_text(t_help_reporepo_1(name), t_help_reporepo_2(name));
        }
    }
    // Two rectangles per slider: the bar itself, and the wider area handed to set_drag_area().
    struct SliderPlace {
        VSlider2D* slider;
        i32 x1, y1, x2, y2, dx1, dy1, dx2, dy2;
    };
    // Names the picture set directly instead of the pictures member, so the function captures
    // nothing and works without the page object.
    const auto draw = [](Slider2D* s, i32 pass) { return ReportPanel::draw_scroll_bar(s, pass, &report_report_res); };
    for (const SliderPlace& p : {SliderPlace{&statistics_slider, 595, 112, 604, 336, 80, 112, 592, 336},
                                 SliderPlace{&sales_slider, 595, 136, 604, 328, 80, 112, 592, 328},
                                 SliderPlace{&comments_slider, 587, 136, 596, 328, 88, 136, 600, 328}}) {
        p.slider->create(i16(ox + p.x1), i16(oy + p.y1), i16(ox + p.x2), i16(oy + p.y2), 2, draw, 0, 1, 1);
        p.slider->set_drag_area(i16(ox + p.dx1), i16(oy + p.dy1), i16(ox + p.dx2), i16(oy + p.dy2));
        p.slider->set_range(0, 1, 0);
    }
    comments.init(i32(sizeof(CommentEntry)), 30, 0);
    // These lists hold pointers, not rows, so releasing a list does not by itself free what it
    // points to.
    for (SalesGroup& g : sales_groups) g.rows.init(i32(sizeof(SalesRow*)), 16, 0);
    statistics_first = sales_first = comments_first = 0;
    statistics_rows = 14;
    sales_rows = comments_rows = 12;
    tab = RATINGS;
    period = shared_period = THIS_MONTH;
    // The graph's own period, which select_tab() and key_tab() bring in when the graph tab is
    // entered.
    graph_period = SINCE_START;
    // Marks that no scope has been seen, so the first process() resets the statistics slider.
    statistics_scope_seen = -1;
    period_list_open = 0;
    visible = drawn = 0;
    return true;
}

bool ReportReport::deinit() {
    pictures = nullptr;
    // The texture may already be gone, since process() releases it some time after the page
    // closes; the pointer is cleared each time so it is not released twice.
    if (texture) texture_manager.release(texture);
    texture = nullptr;
    for (Button2D& b : tab_buttons) b.deinit();
    back_button.deinit();
    next_button.deinit();
    for (Button2D& b : checks) b.deinit();
    for (PeriodRow& r : period_rows) r.button.deinit();
    statistics_slider.deinit();
    sales_slider.deinit();
    comments_slider.deinit();
    comments.release();
    // The rows go before the lists, since the lists hold the pointers that lead to them.
    free_sales_rows();
    for (SalesGroup& g : sales_groups) g.rows.release();
    // Drops a delayed release that may still be pending from close().
    hide_time = 0;
    visible = 0;
    return true;
}

void ReportReport::open() {
    company = group_array.player();
    // A page reopened before the release delay has passed still holds its texture and skips the
    // load. open() does not stop that delay; show() does, so it should follow soon.
    if (!texture) texture = texture_manager.load("REPOREPO", kTextureKind, false, false);
    period_list_open = 0;
    build_period_list();
    build_sales_list();
}

void ReportReport::show() {
    visible = 1;
    drawn = 0;
    hide_time = 0;
    report_panel.set_all_entry(1);
}

void ReportReport::close() {
    // Stamped only if the page was visible, so closing it a second time does not prolong the
    // delay.
    if (visible) hide_time = misc.get_time_ms();
    visible = 0;
    drawn = 0;
}

// Counts calendar months, ignoring days: a start in October and a clock in March of the next year
// give 12 + 3 - 10 = 5. The result is negative if the clock lies before the start; process()
// limits it.
i32 ReportReport::compute_months_since_start() const {
    i32 s = 0, sy = 0;
    start_month(&s, &sy);
    return (game_clock.year - sy) * 12 + game_clock.month - s;
}

void ReportReport::process() {
    company = group_array.player();
    // A hide_time of 0 means that no release is pending, so a page that was never shown does not
    // enter here.
    if (!visible && hide_time != 0 && misc.get_time_ms() - hide_time > kReleaseDelayMs) {
        if (texture) texture_manager.release(texture);
        texture = nullptr;
        hide_time = 0;
    }
    if (report_panel.scope != statistics_scope_seen) {
        reset_statistics_slider();
        statistics_scope_seen = report_panel.scope;
    }
    statistics_slider.visible = u8(tab == STATISTICS);
    sales_slider.visible = u8(tab == SALES);
    comments_slider.visible = u8(tab == COMMENTS);
    // period_range() reads this stored value, so it is as fresh as the last process(). The limits
    // keep SINCE_START within the history.
    months_since_start = i16(std::clamp(compute_months_since_start(), 0, kLast));
    const bool moved = report_panel.scope != scope_seen || report_panel.franchise_index != franchise_seen ||
                       report_panel.firm_index != restaurant_seen;
    // Without restaurants the seen values stay as they were, so the change of scope is still
    // noticed once the company has one.
    if (moved && company && company->firm_count() > 0) {
        sales_slider_lines = -1;
        scope_seen = report_panel.scope;
        franchise_seen = report_panel.franchise_index;
        restaurant_seen = report_panel.firm_index;
    }
    // The comments follow the restaurants' opinions while the page shows.
    if (visible) build_comments();
    // Set anew on each call, so the buttons follow tab even when a key and not a click changed it.
    for (i32 t = 0; t < TAB_COUNT; ++t) tab_buttons[t].down = u8(t == tab);
}

// ---- tabs and periods -------------------------------------------------------------------------------------

void ReportReport::select_tab(i16 t) {
    // Entering GRAPH saves the current period in shared_period and brings in graph_period; leaving
    // does the reverse. Coming from SALES on LAST_MONTH, the graph starts with its own period, and
    // going back restores LAST_MONTH.
    if (t < 0 || t >= TAB_COUNT) return;
    const bool from_graph = tab == GRAPH;
    if (t == GRAPH) {
        // Selecting GRAPH while already on it must not save again, or the graph's period would
        // overwrite the shared one.
        if (!from_graph) {
            shared_period = period;
            period = graph_period;
        }
        tab = GRAPH;
        build_period_list();
        return;
    }
    // Has to run before tab changes and before COMMENTS sets its fixed period, so that
    // graph_period receives the graph's value.
    if (from_graph) {
        graph_period = period;
        period = shared_period;
    }
    tab = t;
    if (t == RATINGS || t == COMMENTS) {
        period_list_open = 0;
        if (t == COMMENTS) period = THIS_MONTH;
        // Built at once, so the tab has its comments without waiting for the next process().
        if (t == COMMENTS) build_comments();
    } else {
        build_period_list();
    }
}

// Differs from select_tab() in the period: RATINGS and COMMENTS always start at THIS_MONTH, and so
// does INCOME when it is reached from GRAPH, instead of taking back shared_period. Tabs without a
// case of their own use select_tab().
void ReportReport::key_tab(i16 t) {
    switch (t) {
    case RATINGS:
    case COMMENTS:
        if (tab == GRAPH) graph_period = period;
        tab = t;
        period_list_open = 0;
        period = THIS_MONTH;
        if (t == COMMENTS) build_comments();
        break;
    case INCOME:
        if (tab == GRAPH) {
            graph_period = period;
            tab = INCOME;
            period = THIS_MONTH;
        } else {
            tab = INCOME;
            build_sales_list();
        }
        break;
    case GRAPH:
        if (tab != GRAPH) {
            shared_period = period;
            period = graph_period;
        }
        tab = GRAPH;
        build_period_list();
        break;
    default: select_tab(t); break;
    }
}

void ReportReport::step_period(bool forward) {
    // The graph has no single-month periods, so its cycle starts at THIS_YEAR: stepping back from
    // there wraps to SINCE_START, and stepping forward from SINCE_START returns to it. The periods
    // must stay in ascending order with SINCE_START last.
    const i16 low = tab == GRAPH ? THIS_YEAR : THIS_MONTH;
    if (forward)
        period = period < SINCE_START ? i16(period + 1) : low;
    else
        period = period > low ? i16(period - 1) : i16(SINCE_START);
    // The list leaves out the running period, so a step changes its rows too.
    build_period_list();
    build_sales_list();
}

void ReportReport::build_period_list() {
    // All rows are emptied first; those skipped below then keep the default state and are neither
    // drawn nor clickable.
    for (PeriodRow& r : period_rows) {
        r.button.deinit();
        r = PeriodRow{};
    }
    const i32 ox = X(), oy = Y();
    i32 previous = -1;
    for (i32 p = THIS_MONTH; p < PERIODS; ++p) {
        if (tab == GRAPH && p < THIS_YEAR) continue;
        PeriodRow& r = period_rows[p];
        // The running period gets no button and, unless it is the first row, shares the slot of
        // the row before it, so later rows move up. With THIS_YEAR running on the sales tab,
        // LAST_MONTH has slot 1 and LAST_YEAR slot 2.
        r.slot = i16(previous < 0 ? 0 : p == period ? previous : previous + 1);
        previous = r.slot;
        r.name = period_name(p);
        if (p == period) continue;
        r.shown = 1;
        create_button_from_row(r.button, kPeriodRow, pictures, {ox, oy + kPeriodRowHeight * r.slot});
    }
}

// Gives the first and last history index of a period and the number of months to average over.
// SINCE_START runs from kLast - n to the month before the running one; in the start month n is 0,
// so first lies past last and the window is empty.
void ReportReport::period_range(i32 p, i32* first, i32* last, i32* months) const {
    i32 s = 0, sy = 0;
    start_month(&s, &sy);
    const i32 m = game_clock.month, y = game_clock.year, n = months_since_start;
    *first = *last = kLast;
    *months = 1;
    switch (p) {
    case THIS_MONTH: break;
    case LAST_MONTH: *first = *last = kLast - 1; break;
    // Runs from January, or from the start month in the first year, up to last month. In March
    // this is 120 - 3 = 117 to 118, two months; in January first is 119 and last 118, an empty
    // window. The literal 120 here and 107 and 108 below fit a kLast of 119 and must change with
    // it.
    case THIS_YEAR:
        *first = y == sy ? s - m + kLast : 120 - m;
        *last = kLast - 1;
        *months = y == sy ? m - s : m - 1;
        break;
    // Ends in December, m entries before the running month. For a start in October and a clock in
    // March of the next year the window is 10 - 3 + 107 = 114 to 116, and 13 - 10 = 3 months.
    case LAST_YEAR:
        *first = y == sy + 1 ? s - m + 107 : 108 - m;
        *last = kLast - m;
        *months = y == sy + 1 ? 13 - s : 12;
        break;
    default:
        *first = kLast - n;
        *last = kLast - 1;
        *months = n;
        break;
    }
    // The window stays inside the history, whatever the clock says.
    *first = std::max(*first, 0);
    *last = std::min(*last, kLast);
}

namespace {

// Common core of the quantity, value and rating queries. It looks at page.period as well as at w,
// so the window must have been made for the period the page is on.
template <typename T>
float period_sum(const ReportReport& page, const T* history, bool average, bool by_count,
                 const ReportReport::PeriodWindow& w) {
    const i32 first = w.first, last = w.last, months = w.months;
    // Histories of packed records may lie unaligned: entries are copied out.
    auto at = [history](i32 i) {
        T v;
        std::memcpy(&v, reinterpret_cast<const u8*>(history) + sizeof(T) * size_t(i), sizeof v);
        return v;
    };
    // A single month returns its entry as it is; average and by_count have no effect. The test
    // relies on the two month periods coming first in the enum.
    if (page.period <= ReportReport::LAST_MONTH) return float(at(first));
    // Catches the empty windows, such as THIS_YEAR in January, before anything is read or divided.
    if (first > last || (page.period != ReportReport::LAST_YEAR && months <= 0)) return 0.0f;
    float sum = 0.0f;
    i32 counted = 0;
    if constexpr (std::is_integral_v<T>) {
        // Counts and ratings of a window (at most 120 months of 16 bits) sum
        // exactly in whole numbers, as they would in floats, only sooner.
        i32 whole = 0;
        for (i32 i = first; i <= last; ++i) {
            const T v = at(i);
            whole += v;
            counted += v != 0;
        }
        sum = float(whole);
    } else {
        for (i32 i = first; i <= last; ++i) {
            const T v = at(i);
            sum += float(v);
            counted += v != 0;
        }
    }
    if (!average || sum == 0.0f) return sum;
    // by_count divides by the months that have an entry other than 0. Ratings of 0, 60 and 80 over
    // three months average 140 / 2 = 70 that way, but about 46.7 when divided by months.
    const i32 divisor = by_count ? counted : months;
    return divisor > 0 ? sum / float(divisor) : 0.0f;
}

}  // namespace

// Callers that read many histories can fetch the window once and pass it to the overloads below,
// instead of having it worked out per history.
ReportReport::PeriodWindow ReportReport::period_window() const {
    PeriodWindow w;
    period_range(period, &w.first, &w.last, &w.months);
    return w;
}

i32 ReportReport::period_quantity(const i16* history) const { return period_quantity(history, period_window()); }

float ReportReport::period_value(const float* history, bool average, bool by_count) const {
    return period_value(history, average, by_count, period_window());
}

float ReportReport::period_rating(const i8* history, bool average, bool by_count) const {
    return period_rating(history, average, by_count, period_window());
}

i32 ReportReport::period_quantity(const i16* history, const PeriodWindow& w) const {
    // The way through float loses nothing: 120 entries of at most 32767 come to 3,932,040, below
    // the 16,777,216 up to which a float holds every whole number.
    return i32(period_sum(*this, history, false, false, w));
}

float ReportReport::period_value(const float* history, bool average, bool by_count, const PeriodWindow& w) const {
    return period_sum(*this, history, average, by_count, w);
}

float ReportReport::period_rating(const i8* history, bool average, bool by_count, const PeriodWindow& w) const {
    return period_sum(*this, history, average, by_count, w);
}

// ---- shared drawing ---------------------------------------------------------------------------------------

void ReportReport::draw_icon_row(i32 y, i32 kind, float count, u8 half, i32 x) const {
    struct IconRow {
        const char* full;
        const char* half;
        i32 x, step;
    };
    // Indexed by kind - 1, so the order here must follow the icon kinds from STARS to
    // SATISFACTION.
    static constexpr IconRow kRows[] = {
        {"starW", "starH", 326, 14}, {"dollar", "dollarH", 326, 14}, {"complain", "complaiH", 326, 16},
        {"plus", nullptr, 472, 12},  {"minus", nullptr, 472, 12},    {"satisW", "satisH", 326, 16},
    };
    // Rows of icons are drawn on many lines every frame: found by handle,
    // not by name.
    static BmpHandle handles[std::size(kRows)][2];
    // An unknown kind or a negative count draws nothing; the check also keeps both array accesses
    // below in range.
    if (kind < STARS || kind > SATISFACTION || count < 0.0f) return;
    const IconRow& r = kRows[kind - 1];
    BmpHandle* h = handles[kind - 1];
    // Zero stands for the kind's usual column, counted from the page's origin; any other x is used
    // as a screen position unchanged.
    const i32 start = x != 0 ? x : X() + r.x;
    const i32 whole = i32(count);
    for (i32 i = 0; i < whole; ++i) canvas.put_bitmap(i16(start + r.step * i), i16(y), h[0], r.full, pictures, {});
    // The half icon takes the place after the last whole one: three stars and a half stand at 326,
    // 340, 354 and 368. Plus and minus signs have no half picture, so half is ignored for them.
    if (half && r.half) canvas.put_bitmap(i16(start + r.step * whole), i16(y), h[1], r.half, pictures, {});
}

// Cuts down to the half star below: 55 gives 5.5 half stars, cut to 5, so 2.5 stars.
float ReportReport::rating_to_half_stars(float rating) { return float(i32(rating / 100.0f * 5.0f * 2.0f)) / 2.0f; }

// ---- input ------------------------------------------------------------------------------------------------

bool ReportReport::detect_period_box() {
    // While either list is open the box ignores presses, leaving them to the open list.
    if (!shows_period_box(tab) || period_list_open || report_panel.list_open || !input_device.press_count(0))
        return false;
    const i32 mx = input_device.x, my = input_device.y, ox = X(), oy = Y();
    // Covers only the stretch between the two arrows, so pressing an arrow does not also open the
    // list.
    if (!(mx > ox + 363 && mx < ox + 509 && my > oy + 88 && my < oy + 104)) return false;
    period_list_open = 1;
    report_panel.list_open = 0;
    return true;
}

bool ReportReport::detect_period_list() {
    if (!period_list_open) return false;
    const i32 mx = input_device.x, my = input_device.y, ox = X(), oy = Y();
    // A press outside only closes the list and is used up: detect() stops there, and the controls
    // of the tab below do not react to it.
    if (input_device.press_count(0) && !(mx >= ox + 344 && mx <= ox + 528 && my >= oy + 104 && my <= oy + 168)) {
        period_list_open = 0;
        return true;
    }
    for (i32 p = 0; p < PERIODS; ++p) {
        PeriodRow& r = period_rows[p];
        // Rows left out by build_period_list() are passed over before their button is looked at.
        if (!r.shown || !panel_clicked(r.button)) continue;
        period = i16(p);
        period_list_open = 0;
        // The chosen period leaves the list and the former one returns, so the rows are laid out
        // again.
        build_period_list();
        return true;
    }
    return false;
}

// The first handler that accepts the click ends the search, so the order is the priority: period
// box, tabs and arrows come before the open list, and the controls of the single tabs come last.
bool ReportReport::detect(u8) {
    if (!visible || lesson_menu_blocks()) return false;
    if (detect_period_box()) return true;
    for (i32 t = 0; t < TAB_COUNT; ++t) {
        if (!panel_clicked(tab_buttons[t], {.keep_down = 1})) continue;
        select_tab(i16(t));
        return true;
    }
    if (dispatch_panel_click(*this, kButtons)) return true;
    if (detect_period_list()) return true;
    if (detect_sales()) return true;
    if (detect_statistics()) return true;
    if (detect_graph()) return true;
    if (detect_comments()) return true;
    return false;
}

// ---- drawing ----------------------------------------------------------------------------------------------

bool ReportReport::disp(i32 pass) {
    // Only passes 1 and 4 have drawing of the tab itself; the buttons are offered each pass.
    if (!visible || lesson_menu_blocks()) return false;
    const i32 ox = X(), oy = Y();
    const bool box = shows_period_box(tab);
    if (pass == 1) {
        if (tab == RATINGS) draw_rating_pictures();
        if (tab == STATISTICS) draw_statistics_boxes();
        if (tab == INCOME) draw_income_boxes();
        if (tab == GRAPH) draw_graph_pictures();
        if (tab == COMMENTS) draw_comments_pictures();
        if (tab == SALES) draw_sales_pictures();
        if (box) canvas.put_bitmap(i16(ox + 344), i16(oy + 88), "period", pictures, {});
    } else if (pass == 4) {
        if (tab == RATINGS) draw_rating_texts();
        if (tab == SALES) draw_sales_texts();
        if (tab == STATISTICS) draw_statistics_texts();
        if (tab == INCOME) draw_income_texts();
        if (tab == GRAPH) draw_graph_texts();
        if (tab == COMMENTS) draw_comments_texts();
        if (box)
            font_verdana_10_bold.center_text(ox + 344, oy + 88, ox + 528, oy + 104, period_name(period), kBlack, 0,
                                             kTint, {});
    }
    // Updated even when no box is drawn, so the arrows do not stay marked visible from the tab
    // before.
    back_button.visible = next_button.visible = u8(box);
    if (box) {
        back_button.disp(pass);
        next_button.disp(pass);
    }
    for (Button2D& b : tab_buttons) b.disp(pass);
    return true;
}

// Separate from disp(), so the caller decides when the open list is drawn relative to the page.
// The rows exist while the list is closed too, hence the test of period_list_open; names are
// centred in the rectangle of each row's button.
void ReportReport::disp_period_list(i32 pass) {
    if (!visible || !period_list_open) return;
    for (PeriodRow& r : period_rows) {
        if (!r.shown) continue;
        if (pass == 1) r.button.disp(1);
        if (pass == 4)
            font_verdana_10_bold.center_text(r.button.draw_rect[0], r.button.draw_rect[1], r.button.draw_rect[2],
                                             r.button.draw_rect[3], r.name, kWhite, 0, {}, {});
    }
}
