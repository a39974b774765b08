// The reports page's statistics tab: the scope's monthly statistics over the
// chosen period, one per row of a scrolling list of 14 rows. Counts are
// summed over the period; levels, ratings and fractions are averaged over
// its months (whole numbers for the counted histories).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "engine/base/misc.h"
#include "engine/ui2d/canvas.h"
#include "engine/ui2d/font.h"
#include "game/business/firm.h"
#include "game/business/franchise.h"
#include "game/business/group.h"
#include "game/city/occupier_array.h"
#include "game/flow/game.h"
#include "generated/texts/t_basic.h"
#include "interface/reports/report_panel.h"
#include "interface/reports/report_report.h"

namespace {

constexpr u32 kWhite = 0xFFFFFFFFu, kBlack = 0xFF000000u;
constexpr DrawModes kTint = {2, 0, 0};
// Offsets are pixels from the page's origin. The value text ends at 584. The first star is placed
// at 574 and each further one 14 to its left.
constexpr i32 kVisibleRows = 14, kRowHeight = 16, kValueRight = 584, kStarRight = 574, kStarStep = 14;

// The format decides how the figure is written once it is a whole number. Only
// SHOW_PERCENT_OF_FRACTION also scales it, by 100, before the fraction is cut off.
enum Format : u8 { SHOW_PLAIN, SHOW_STARS, SHOW_PERCENT, SHOW_PERCENT_OF_FRACTION, SHOW_MONEY, SHOW_SEPARATED };
enum Figure : u8 { AVERAGE, SUM };

// A history of the scope's record: its element type and its entries.
struct History {
    // A history left at NONE draws its label but no value.
    enum Kind : u8 { NONE, BYTES, SHORTS, FLOATS } kind = NONE;
    const void* entries = nullptr;
};

// The label is a function, so its text is fetched each time the row is drawn.
struct StatRow {
    const char* (*label)();
    Figure figure;
    Format format;
};

// In row order after the restaurant count (company and franchise only).
constexpr StatRow kRows[] = {
    {t_basic_report_60, AVERAGE, SHOW_STARS},
    {t_basic_report_61, AVERAGE, SHOW_PERCENT},
    {t_basic_report_74, AVERAGE, SHOW_MONEY},
    {t_basic_report_67, AVERAGE, SHOW_MONEY},
    {t_basic_report_62, AVERAGE, SHOW_PERCENT},
    {t_basic_report_69, AVERAGE, SHOW_PERCENT_OF_FRACTION},
    {t_basic_report_68, AVERAGE, SHOW_PERCENT_OF_FRACTION},
    {t_basic_report_73, AVERAGE, SHOW_PERCENT_OF_FRACTION},
    {t_basic_report_65, SUM, SHOW_PLAIN},
    {t_basic_report_66, SUM, SHOW_PLAIN},
    {t_basic_report_63, SUM, SHOW_PLAIN},
    {t_basic_report_71, AVERAGE, SHOW_SEPARATED},
    {t_basic_report_64, AVERAGE, SHOW_SEPARATED},
    {t_basic_report_70, AVERAGE, SHOW_PERCENT_OF_FRACTION},
};
// The count row stands outside kRows, so with it shown, list row r is kRows[r - 1].
constexpr StatRow kCountRow = {t_basic_report_58, AVERAGE, SHOW_PLAIN};
// This also sizes the array of histories, whose slots are filled by fixed index. A row added to or
// moved in kRows needs the same change in `common_histories` and `scope_histories`.
constexpr i32 kStatRows = i32(sizeof kRows / sizeof kRows[0]);

// The overloads take the kind from the element type of the history. Only a pointer is kept,
// without a length, so the record must outlive the drawing and the period must stay within its
// entries.
History of(const u8* h) { return {History::BYTES, h}; }
History of(const i16* h) { return {History::SHORTS, h}; }
History of(const float* h) { return {History::FLOATS, h}; }

// The histories of rows 0..13 after the count, in the order of kRows. The
// firm's, the franchise's and the company's books name most alike; where
// they differ the figure is the same statistic.
template <class Books>
void common_histories(const Books& b, History* h) {
    // Slots 5 and 12 are not set here: `scope_histories` fills them after this call.
    h[0] = of(b.history.overall_rating);
    h[1] = of(b.history.satisfaction);
    h[2] = of(b.history.hourly_profit);
    h[3] = of(b.history.average_bill);
    h[4] = of(b.history.attraction);
    h[6] = of(b.history.seat_occupancy);
    h[7] = of(b.history.margin);
    h[8] = of(b.history.dishes_ordered);
    h[9] = of(b.history.beverages_ordered);
    h[10] = of(b.history.customers_served);
    h[11] = of(b.history.staff_count);
    h[13] = of(b.history.fulfilment);
}

// Restaurants are numbered from 1 within the company. A missing company or a number outside 1 to
// firm_count gives null.
Firm* company_firm(const Group* company, i32 i) {
    return company && i >= 1 && i <= company->firm_count() ? occupier_array.get_firm(company->get_firm_id(i)) : nullptr;
}

}  // namespace

// The scope's histories: [0] the restaurant count (none for one restaurant),
// then the rows of kRows. False when the scope's record cannot be found.
static bool scope_histories(const Group* company, History* count, History* rows) {
    // Each branch finds its record before it writes anything, so on false both outputs are as the
    // caller left them.
    const ReportPanel& hub = report_panel;
    if (hub.scope == ReportPanel::COMPANY) {
        if (!company) return false;
        *count = of(company->firm_count_history);
        common_histories(*company, rows);
        rows[5] = of(company->history.customers_per_seat);
        rows[12] = of(company->history.dining_seats);
    } else if (hub.scope == ReportPanel::FRANCHISE) {
        const Franchise* fr = franchise_array.get(hub.franchise_index);
        if (!fr) return false;
        *count = of(fr->member_count_history);
        common_histories(*fr, rows);
        rows[5] = of(fr->history.customers_per_seat);
        rows[12] = of(fr->history.dining_seats);
    } else {
        // `count` is not written in this scope and keeps the caller's NONE.
        const Firm* f = company_firm(company, hub.firm_index);
        if (!f) return false;
        common_histories(*f, rows);
        rows[5] = of(f->history.customers_per_seat);
        rows[12] = of(f->history.dining_seats);
    }
    return true;
}

// 14 rows for a single restaurant, 15 with the count row in front.
i32 ReportReport::statistics_row_count() const {
    return (report_panel.scope == ReportPanel::RESTAURANT ? 0 : 1) + kStatRows;
}

// The range depends on the scope, so it has to be set again when the scope changes. The slider's
// value is the first row shown.
void ReportReport::reset_statistics_slider() {
    statistics_slider.set_range(0, report_panel.scope == ReportPanel::RESTAURANT ? 1 : 2, 0);
}

// The tab is tested first, so the slider is not polled while another tab is open.
bool ReportReport::detect_statistics() { return tab == STATISTICS && statistics_slider.detect() != 0; }

// Cuts towards zero and holds the result within 16 bits: -2.7 gives -2 and 40000 gives 32767. NaN
// is caught first and the clamp is done in float, because converting either NaN or an out-of-range
// float to an integer is undefined.
i16 ReportReport::statistic_short(float v) {
    if (std::isnan(v)) return 0;
    return i16(std::clamp(std::trunc(v), float(INT16_MIN), float(INT16_MAX)));
}

float ReportReport::statistic_figure(const void* entries, i32 kind, bool average) const {
    i32 first = 0, last = 0, months = 0;
    period_range(period, &first, &last, &months);
    // The records are packed: their histories are read byte-wise.
    auto entry = [&](i32 i) -> float {
        const u8* bytes = static_cast<const u8*>(entries);
        switch (kind) {
        case History::BYTES: return float(bytes[i]);
        case History::SHORTS: {
            i16 v;
            std::memcpy(&v, bytes + sizeof v * size_t(i), sizeof v);
            return float(v);
        }
        // Everything but bytes and shorts is read as a float. NONE must not get this far, as its
        // entries pointer is null; the caller skips it.
        default: {
            float v;
            std::memcpy(&v, bytes + sizeof v * size_t(i), sizeof v);
            return v;
        }
        }
    };
    // Periods up to LAST_MONTH cover one entry, which is returned as stored, with no summing or
    // averaging.
    if (period <= LAST_MONTH) return entry(first);
    float sum = 0.0f;
    for (i32 i = first; i <= last; ++i) sum += entry(i);
    // Counted histories have their total held to 16 bits before any division, so a sum of 40000
    // goes on as 32767.
    if (kind != History::FLOATS) sum = float(statistic_short(sum));
    // SUM rows are finished here. The test on months also keeps the division below from dividing
    // by zero.
    if (!average || sum == 0.0f || months <= 0) return sum;
    // Float averages keep their fraction, which the percent scaling in `draw_statistics_texts`
    // still needs.
    if (kind == History::FLOATS) return sum / float(months);
    // Counted averages are cut to whole numbers: 3, 4 and 4 over three months sum to 11 and give
    // 3.
    return float(statistic_short(std::trunc(sum / float(months))));
}

void ReportReport::draw_statistics_boxes() {
    const i32 ox = ReportPanel::origin_x(), oy = ReportPanel::origin_y();
    const i32 top = statistics_slider.value;
    statistics_slider.visible = 1;
    statistics_slider.disp(1);
    const i32 d = report_panel.scope == ReportPanel::RESTAURANT ? 0 : 1;
    // The stripes stretch one bitmap each across the row.
    for (i32 r = 0; r <= d + 15; ++r) {
        // The loop runs two rows past the last statistic, so a list scrolled to its end still has
        // a stripe on each of the 14 lines.
        if (r - top < 0 || r - top >= kVisibleRows) continue;
        // With top at 2, row 5 lies on the fourth line, 112 + 16 * 3 = 160 below the origin.
        const i32 y = oy + 112 + kRowHeight * (r - top);
        // The shade follows the row number and not the screen line, so a row keeps its shade while
        // the list scrolls.
        canvas.put_bitmap(i16(ox + 80), i16(y), r % 2 ? "statLi1" : "statDa1", pictures,
                          {.right = i16(ox + 592), .bottom = i16(y + kRowHeight)});
    }
}

void ReportReport::draw_statistics_texts() {
    const i32 ox = ReportPanel::origin_x(), oy = ReportPanel::origin_y();
    font_verdana_12_bold.put_text(ox + 72, oy + 74, t_basic_report_57(), kBlack, -1, 0, kTint, {});
    History count, rows[kStatRows];
    // When the record is not found the labels are still drawn, only without values.
    const bool found = scope_histories(company, &count, rows);
    const i32 d = report_panel.scope == ReportPanel::RESTAURANT ? 0 : 1;
    const i32 top = statistics_slider.value;
    for (i32 r = 0; r < d + kStatRows; ++r) {
        if (r - top < 0 || r - top >= kVisibleRows) continue;
        // The line's height must agree with `draw_statistics_boxes`; the extra 2 sets the text
        // inside its stripe.
        const i32 y = oy + 112 + kRowHeight * (r - top) + 2;
        const StatRow& row = r < d ? kCountRow : kRows[r - d];
        font_verdana_10_bold.put_text(ox + 88, y, row.label(), kWhite, -1, 0, {}, {});
        const History& h = r < d ? count : rows[r - d];
        if (!found || h.kind == History::NONE) continue;
        float v = statistic_figure(h.entries, h.kind, row.figure == AVERAGE);
        // Scaled before the cut to a whole number: 0.256 becomes 25.6 and shows as 25, where
        // cutting first would leave 0.
        if (row.format == SHOW_PERCENT_OF_FRACTION) v *= 100.0f;
        const i32 n = statistic_short(v);
        if (row.format == SHOW_STARS) {
            u8 half = 0;
            const i32 stars = i32(Game::rating_to_stars(float(n), &half));
            // A rating worth not even half a star is written as the number 0, so the line does not
            // look empty.
            if (stars == 0 && !half) {
                font_verdana_10_bold.put_text_right(ox + kValueRight, y, misc.format_number(0, 1), kWhite, 0, {}, {});
                continue;
            }
            // Stars are laid from right to left with the half star first, so it ends up rightmost.
            // Three and a half stars put the half at 574 and the whole ones at 560, 546 and 532.
            i32 x = ox + kStarRight;
            if (half) {
                canvas.put_bitmap(i16(x), i16(y - 1), "starH", pictures, {});
                x -= kStarStep;
            }
            for (i32 k = 0; k < stars; ++k, x -= kStarStep)
                canvas.put_bitmap(i16(x), i16(y - 1), "starW", pictures, {});
            continue;
        }
        // The buffer is ample: n comes from 16 bits and takes at most six characters and the
        // terminator.
        char plain[16];
        const char* text = plain;
        switch (row.format) {
        case SHOW_MONEY: text = misc.format_number(n, 2); break;
        case SHOW_PERCENT:
        case SHOW_PERCENT_OF_FRACTION: text = misc.format_number(n, 3); break;
        case SHOW_SEPARATED:
        case SHOW_STARS: text = misc.format_number(n, 1); break;
        default: std::snprintf(plain, sizeof plain, "%d", n); break;
        }
        font_verdana_10_bold.put_text_right(ox + kValueRight, y, text, kWhite, 0, {}, {});
    }
}
