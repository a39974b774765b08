// The reports page's graph tab: up to twelve monthly series of the scope
// (money, three statistics, six ratings) as coloured lines over the chosen
// period, switched by check boxes. Series that share a scale are drawn
// against the range of every series since the last one that starts a new
// scale; axis values are written only where one scale is on show.
#include <algorithm>
#include <cstring>

#include "engine/base/date_info.h"
#include "engine/base/misc.h"
#include "engine/ui2d/canvas.h"
#include "engine/ui2d/font.h"
#include "game/business/firm.h"
#include "game/business/franchise.h"
#include "game/business/group.h"
#include "game/city/occupier_array.h"
#include "game/state/game_clock.h"
#include "generated/texts/t_basic.h"
#include "interface/panel_layout.h"
#include "interface/reports/report_panel.h"
#include "interface/reports/report_report.h"

namespace {

// Turns the monthly histories of a company, franchise or restaurant into a line chart. For each
// ticked series, draw_graph_series has series_values fill an array of whole numbers, widens the
// running range with it and hands both to the panel's line drawer. The range and the height of the
// zero line stay in three variables shared across the frame, which draw_graph_texts reads for the
// axis, so the pictures must be drawn before the texts. Legend, check boxes and data are tied by
// number: series k uses checks[k] and kSeries[k - 1].
constexpr u32 kWhite = 0xFFFFFFFFu, kBlack = 0xFF000000u;
// Goes with the black texts here; the white ones are drawn with default modes.
constexpr DrawModes kTint = {2, 0, 0};
constexpr i32 kMonths = ReportReport::kHistoryMonths;
constexpr i32 kSeparatedStyle = 1;

// One series' line colour, its legend swatch and whether it starts a new scale. With the flags in
// the table below, the scales are series 1 to 3, then 4, 5 and 6 each by itself, then 7 to 12.
struct SeriesRow {
    u32 colour;
    const char* swatch;
    bool resets;
};
// Series 1..12 at [0..11].
constexpr SeriesRow kSeries[ReportReport::kChecks] = {
    {0xFFFFFF66u, "yellow", true}, {0xFFE00000u, "red", false},   {0xFF00E000u, "green", false},
    {0xFFFF66FFu, "purple", true}, {0xFFFF8000u, "orange", true}, {0xFF5D18B2u, "darkblue", true},
    {0xFF808080u, "black", true},  {0xFF603913u, "brown", false}, {0xFFC69C6Du, "brown2", false},
    {0xFF0000FFu, "blue", false},  {0xFF0099FFu, "blue2", false}, {0xFF00FF00u, "green2", false},
};

// Takes the series number from 1, unlike the table above, which is indexed from 0. Anything
// outside 1 to 11 gets the label of series 12.
const char* series_label(i32 k) {
    switch (k) {
    case 1: return t_basic_report_105();
    case 2: return t_basic_report_106();
    case 3: return t_basic_report_107();
    case 4: return t_basic_report_108();
    case 5: return t_basic_report_109();
    case 6: return t_basic_report_110();
    case 7: return t_basic_report_173();
    case 8: return t_basic_report_161(1);
    case 9: return t_basic_report_163(1);
    case 10: return t_basic_report_162(1);
    case 11: return t_basic_report_164(1);
    default: return t_basic_report_165(1);
    }
}

// The records are packed: history entries are copied out, floats cut
// toward zero.
template <typename T>
void copy_series(const T* history, i32* values) {
    // In a packed record an entry may lie at an address its type does not allow, so the walk goes
    // by bytes and memcpy does the reading.
    const u8* bytes = reinterpret_cast<const u8*>(history);
    for (i32 i = 0; i < kMonths; ++i) {
        T v;
        std::memcpy(&v, bytes + sizeof(T) * size_t(i), sizeof v);
        values[i] = i32(v);
    }
}

// Income less expense, month by month.
template <class Books>
void profit_series(const Books& b, i32* values) {
    // The subtraction is done on floats and only the result is cut. Income 10.2 less expense 3.9
    // is 6.3 and gives 6; cutting both first would give 10 - 3 = 7.
    for (i32 i = 0; i < kMonths; ++i) {
        float in = 0, out = 0;
        std::memcpy(&in, reinterpret_cast<const u8*>(b.income_history) + sizeof in * size_t(i), sizeof in);
        std::memcpy(&out, reinterpret_cast<const u8*>(b.expense_history) + sizeof out * size_t(i), sizeof out);
        values[i] = i32(in - out);
    }
}

// Copies series 4 and 6 to 12, whose fields have the same names in the firm, franchise and company
// records. Series 5 and the money series 1 to 3 must be taken by the caller first, because the
// default case would give them the complaint level.
template <class Books>
void rating_series(const Books& b, i32 k, i32* values) {
    switch (k) {
    case 4: copy_series(b.history.satisfaction, values); break;
    case 6: copy_series(b.history.customers_served, values); break;
    case 7: copy_series(b.history.overall_rating, values); break;
    case 8: copy_series(b.history.food_rating, values); break;
    case 9: copy_series(b.history.service_rating, values); break;
    case 10: copy_series(b.history.environment_rating, values); break;
    case 11: copy_series(b.history.price_rating, values); break;
    default: copy_series(b.history.complaint_level, values); break;
    }
}

// Company places count from 1. A null company or a place outside 1 to firm_count() gives null,
// which series_values turns into false.
Firm* company_firm(const Group* company, i32 i) {
    return company && i >= 1 && i <= company->firm_count() ? occupier_array.get_firm(company->get_firm_id(i)) : nullptr;
}

// The graph's figures shared by the two passes of a frame.
i32 shown_top = 0, shown_bottom = 0, zero_y = 0;

}  // namespace

// Fills kMonths entries for series k from whatever the hub's scope points at. On false nothing has
// been written to values, so the caller must not read them.
bool ReportReport::series_values(i32 k, i32* values) const {
    const ReportPanel& hub = report_panel;
    if (hub.scope == ReportPanel::COMPANY) {
        if (!company) return false;
        const Group& g = *company;
        // The company keeps a net flow history of its own for series 1; the franchise and
        // restaurant branches work it out as income less expense.
        if (k == 1)
            copy_series(g.net_flow_history, values);
        else if (k == 2)
            copy_series(g.income_history, values);
        else if (k == 3)
            copy_series(g.expense_history, values);
        else if (k == 5)
            copy_series(g.history.customers_per_seat, values);
        else
            rating_series(g, k, values);
        return true;
    }
    if (hub.scope == ReportPanel::FRANCHISE) {
        const Franchise* fr = franchise_array.get(hub.franchise_index);
        if (!fr) return false;
        if (k == 1)
            profit_series(*fr, values);
        else if (k == 2)
            copy_series(fr->income_history, values);
        else if (k == 3)
            copy_series(fr->expense_history, values);
        else if (k == 5)
            copy_series(fr->history.customers_per_seat, values);
        else
            rating_series(*fr, k, values);
        return true;
    }
    const Firm* f = company_firm(company, hub.firm_index);
    if (!f) return false;
    if (k == 1)
        profit_series(*f, values);
    else if (k == 2)
        copy_series(f->income_history, values);
    else if (k == 3)
        copy_series(f->expense_history, values);
    else if (k == 5)
        copy_series(f->history.customers_per_seat, values);
    else
        rating_series(*f, k, values);
    return true;
}

// Looks at the other boxes and not at box k itself, so it is also true when nothing is ticked. The
// axis test in draw_graph_texts therefore checks k's own box as well.
bool ReportReport::is_only_series(i32 k) const {
    for (i32 i = 1; i <= kChecks; ++i)
        if (i != k && checks[i].down) return false;
    return true;
}

void ReportReport::get_period_range(i32* first, i32* last) const {
    i32 months = 0;
    // In the year the game started there is no last year. The range becomes 0 to 0, and
    // draw_graph_series draws no line when first equals last.
    if (period == LAST_YEAR && game_clock.year == start_year()) {
        *first = *last = 0;
        return;
    }
    period_range(period, first, last, &months);
}

bool ReportReport::detect_graph() {
    if (tab != GRAPH) return false;
    for (i32 i = 1; i <= kChecks; ++i) {
        if (!panel_clicked(checks[i])) continue;
        // The button latches its pressed face itself.
        return true;
    }
    return false;
}

void ReportReport::draw_graph_pictures() {
    const i32 ox = ReportPanel::origin_x(), oy = ReportPanel::origin_y();
    canvas.put_box(i16(ox + 160), i16(oy + 112), i16(ox + 520), i16(oy + 272), "graph", pictures, kWhite, {}, 0.0f);
    // The legend fills two columns of six, 16 pixels a row. Index 7 goes to the right column,
    // second row: x = ox + 375, y = oy + 281 + 16 = oy + 297.
    for (i32 k = 0; k < kChecks; ++k)
        canvas.put_bitmap(i16(k < 6 ? ox + 160 : ox + 375), i16(oy + 281 + 16 * (k % 6)), kSeries[k].swatch, pictures,
                          {});
    for (i32 i = 0; i < 6; ++i) {
        canvas.put_bitmap(i16(ox + 176), i16(oy + 280 + 16 * i), "checkbox", pictures, {});
        canvas.put_bitmap(i16(ox + 391), i16(oy + 280 + 16 * i), "checkbox", pictures, {});
    }
    for (i32 i = 1; i <= kChecks; ++i) checks[i].disp(1);
    draw_graph_series();
}

void ReportReport::draw_graph_series() {
    const i32 ox = ReportPanel::origin_x(), oy = ReportPanel::origin_y();
    i32 first = 0, last = 0;
    get_period_range(&first, &last);
    // Both ends start at 0, so the range takes in zero whatever the values are. Months between 200
    // and 500 give bottom 0 and top 500, and months between -50 and -20 give top 0 and bottom -50.
    i32 top = 0, bottom = 0;
    zero_y = 0;
    i32 values[kMonths];
    for (i32 k = 1; k <= kChecks; ++k) {
        if (!checks[k].down) continue;
        if (kSeries[k - 1].resets) top = bottom = 0;
        if (!series_values(k, values)) continue;
        for (i32 v : values) {
            top = std::max(top, v);
            bottom = std::min(bottom, v);
        }
        // A series of zeros leaves top equal to bottom, a range with no height to scale by, so no
        // line is drawn and zero_y keeps its value.
        if (top != bottom && first != last)
            zero_y = report_panel.draw_line_graph(ox + 169, oy + 121, ox + 509, oy + 257, values, first, last, top,
                                                  bottom, kSeries[k - 1].colour);
        shown_top = top;
        shown_bottom = bottom;
    }
}

i32 ReportReport::start_year() const {
    // A start day without a usable year counts as the current year, which makes this year the
    // first one for the tests on LAST_YEAR.
    const i32 y = date_info.get_date_part(game_clock.start_day, 'Y');
    return y < 1 ? game_clock.year : y;
}

void ReportReport::draw_graph_texts() {
    const i32 ox = ReportPanel::origin_x(), oy = ReportPanel::origin_y();
    Font2D& font = font_verdana_10_bold;
    font_verdana_12_bold.put_text(ox + 72, oy + 74, t_basic_report_104(), kBlack, -1, 0, kTint, {});
    for (i32 k = 1; k <= kChecks; ++k)
        font.put_text(k <= 6 ? ox + 192 : ox + 407, oy + 278 + 16 * ((k - 1) % 6), series_label(k), kWhite, -1, 0, {},
                      {});

    // The dates the period spans.
    i32 start_day = date_info.get_date_part(game_clock.start_day, 'D');
    i32 start_month = date_info.get_date_part(game_clock.start_day, 'M');
    if (start_month < 1) start_day = 1, start_month = game_clock.month;
    const i32 y = game_clock.year, sy = start_year();
    // Both arrays hold day, month, year. For January the month of the end date stays at 1 instead
    // of falling to 0.
    i32 from[3] = {0, 0, 0}, to[3] = {game_clock.month_day, std::max(game_clock.month - 1, 1), y};
    bool dates = true;
    if (period == THIS_YEAR) {
        from[0] = y == sy ? start_day : 1;
        from[1] = y == sy ? start_month : 1;
        from[2] = y;
    } else if (period == LAST_YEAR) {
        // Matches get_period_range: in the first year there is no line for last year, so no dates
        // are written under the graph either.
        dates = y != sy;
        // If last year was the year the game started, the span begins on the start day and not on
        // 1 January.
        from[0] = y - 1 == sy ? start_day : 1;
        from[1] = y - 1 == sy ? start_month : 1;
        from[2] = y - 1;
        to[0] = 1, to[1] = 12, to[2] = y - 1;
    } else {
        from[0] = start_day, from[1] = start_month, from[2] = sy;
    }
    if (dates) {
        font.put_text(ox + 169, oy + 259, t_basic_date_2(from[0], from[1], from[2]), kWhite, -1, 0, {}, {});
        font.put_text_right(ox + 510, oy + 259, t_basic_date_2(to[0], to[1], to[2]), kWhite, 0, {}, {});
    }

    // Axis values where one scale is on show.
    bool money = false, rating = false, later = false, statistics = false;
    for (i32 k = 1; k <= kChecks; ++k) {
        if (!checks[k].down) continue;
        money = money || k <= 3;
        later = later || k >= 4;
        statistics = statistics || (k >= 1 && k <= 6);
        rating = rating || k >= 7;
    }
    auto alone = [this](i32 k) { return checks[k].down && is_only_series(k); };
    // One scale is on show with money series alone, with a single one of 4, 5 and 6, or with
    // ratings alone. Series 1 and 3 get an axis; 1 and 4, or 4 and 7, do not. With nothing ticked
    // the test fails, so figures left from an earlier frame are not written.
    const bool axis = (money && !later) || alone(4) || alone(5) || alone(6) || (!statistics && rating);
    if (!axis) return;
    font.put_text_right(ox + 154, oy + 121, misc.format_number(shown_top, kSeparatedStyle), kWhite, 0, {}, {});
    font.put_text_right(ox + 154, oy + 247, misc.format_number(shown_bottom, kSeparatedStyle), kWhite, 0, {}, {});
    // The zero is written only between the top and bottom figures, where it does not run into
    // them. A zero_y of 0, set at the start of a frame, also fails this test unless a line has
    // replaced it.
    if (zero_y > oy + 131 && zero_y < oy + 247)
        font.put_text_right(ox + 154, zero_y, misc.format_number(0, kSeparatedStyle), kWhite, 0, {}, {});
}
