// The reports page's income statement: sales, cost of sales, gross result,
// the expense lines and the net result of the hub's scope for the chosen
// period, computed afresh on every drawn frame from the finance tables.
// This month is shown as a day's worth: a restaurant's running costs (and
// the company's research) divided by the month's thirty days.
#include "engine/base/misc.h"
#include "engine/ui2d/canvas.h"
#include "engine/ui2d/font.h"
#include "game/business/firm.h"
#include "game/business/franchise.h"
#include "game/business/group.h"
#include "game/business/recipe_research.h"
#include "game/city/occupier_array.h"
#include "game/flow/game.h"
#include "generated/texts/t_basic.h"
#include "interface/reports/report_panel.h"
#include "interface/reports/report_report.h"

namespace {

constexpr float kDays = 30.0f;
constexpr i32 kMoneyStyle = 2;
constexpr u32 kWhite = 0xFFFFFFFFu, kBlack = 0xFF000000u;
constexpr DrawModes kTint = {2, 0, 0};
constexpr i32 kLast = ReportReport::kHistoryMonths - 1;
constexpr i32 kLineCategories[] = {FINANCE_SALARIES,    FINANCE_TRAINING,          FINANCE_PERFORMANCES,
                                   FINANCE_ADVERTISING, FINANCE_RESEARCH,          FINANCE_UPKEEP,
                                   FINANCE_WRITE_OFFS,  FINANCE_LICENCES_INTEREST, FINANCE_OTHER_INCOME};

// A category's total over a period of any books (the firm's, the
// franchise's and the company's carry the same field names). The records
// are packed, so their fields are read in place, never through pointers.
template <class Books>
struct Totals {
    const Books& b;

    float since_start(i32 c, i32 n) const {
        float sum = 0.0f;
        for (i32 i = kLast - n; i < kLast; ++i) sum += b.category_history[c][i];
        return sum;
    }
    float of(i32 period, i32 c, i32 n) const {
        switch (period) {
        case ReportReport::THIS_MONTH: return b.month_totals[c];
        case ReportReport::LAST_MONTH: return b.last_month_totals[c];
        case ReportReport::THIS_YEAR: return b.year_totals[c];
        case ReportReport::LAST_YEAR: return b.last_year_totals[c];
        default: return since_start(c, n);
        }
    }
    // Categories 1..11.
    float expenses(i32 period, i32 n) const {
        float sum = 0.0f;
        for (i32 c = FINANCE_FOOD_COST; c <= FINANCE_LICENCES_INTEREST; ++c) sum += of(period, c, n);
        return sum;
    }
};

template <class Books>
Totals<Books> totals_of(const Books& b) {
    return {b};
}

// The statement straight from the books: every period of a franchise, and
// last month, last year and since the start of any scope.
template <class T>
void from_books(const T& t, i32 period, i32 n, IncomeStatement& s) {
    s.sales = t.of(period, FINANCE_SALES, n);
    s.cost_of_sales = t.of(period, FINANCE_FOOD_COST, n) + t.of(period, FINANCE_BEVERAGE_COST, n);
    s.expenses = t.expenses(period, n) - s.cost_of_sales;
    for (i32 c : kLineCategories) s.line[c] = t.of(period, c, n);
}

// This year without the running month, as a restaurant and the company show
// it; the running costs' lines keep the running month.
template <class T>
void this_year_less_month(const T& t, IncomeStatement& s) {
    const i32 y = ReportReport::THIS_YEAR, m = ReportReport::THIS_MONTH;
    s.sales = t.of(y, FINANCE_SALES, 0) - t.of(m, FINANCE_SALES, 0);
    s.cost_of_sales = (t.of(y, FINANCE_FOOD_COST, 0) + t.of(y, FINANCE_BEVERAGE_COST, 0)) -
                      (t.of(m, FINANCE_FOOD_COST, 0) + t.of(m, FINANCE_BEVERAGE_COST, 0));
    s.expenses = (t.expenses(y, 0) - t.expenses(m, 0)) - s.cost_of_sales;
    for (i32 c : kLineCategories) s.line[c] = c >= FINANCE_WRITE_OFFS ? t.of(y, c, 0) - t.of(m, c, 0) : t.of(y, c, 0);
}

// A restaurant's running costs of a month, as its month close sums them.
struct RunningCosts {
    float salaries = 0, training = 0, performances = 0, advertising = 0, maintenance = 0;

    void add(const Firm& f) {
        const Franchise* fr = f.get_franchise();
        salaries += f.sum_accrued_pay();
        training += fr ? float(fr->training_budget) : f.get_training_budget();
        performances += f.sum_performance_fees();
        advertising += fr ? float(fr->advert_budget) : f.get_advert_budget();
        maintenance += f.get_upkeep();
    }
    float sum() const { return salaries + training + performances + advertising + maintenance; }
};

// This month as a day's worth; `costs` are the scope's running costs and
// `research` the company's research budget (0 for a restaurant).
template <class T>
void this_month_daily(const T& t, const RunningCosts& costs, float research, IncomeStatement& s) {
    const i32 m = ReportReport::THIS_MONTH;
    s.sales = t.of(m, FINANCE_SALES, 0);
    s.cost_of_sales = t.of(m, FINANCE_FOOD_COST, 0) + t.of(m, FINANCE_BEVERAGE_COST, 0);
    const float components = kDays * s.cost_of_sales + costs.sum() + research + t.of(m, FINANCE_WRITE_OFFS, 0) +
                             t.of(m, FINANCE_LICENCES_INTEREST, 0);
    s.expenses = components / kDays - s.cost_of_sales;
    s.line[FINANCE_SALARIES] = costs.salaries / kDays;
    s.line[FINANCE_TRAINING] = costs.training / kDays;
    s.line[FINANCE_PERFORMANCES] = costs.performances / kDays;
    s.line[FINANCE_ADVERTISING] = costs.advertising / kDays;
    s.line[FINANCE_RESEARCH] = research / kDays;
    s.line[FINANCE_UPKEEP] = costs.maintenance / kDays;
    for (i32 c : {FINANCE_WRITE_OFFS, FINANCE_LICENCES_INTEREST, FINANCE_OTHER_INCOME})
        s.line[c] = t.of(m, c, 0) / kDays;
}

}  // namespace

IncomeStatement ReportReport::income_statement() const {
    IncomeStatement s;
    const i32 n = months_since_start;
    const ReportPanel& hub = report_panel;
    const bool books_alone = period == LAST_MONTH || period == LAST_YEAR || period == SINCE_START;
    if (hub.scope == ReportPanel::FRANCHISE) {
        // An index outside the franchise array shows zeros.
        const Franchise* fr = franchise_array.get(hub.franchise_index);
        if (!fr) return s;
        from_books(totals_of(*fr), period, n, s);
    } else if (hub.scope == ReportPanel::RESTAURANT) {
        const Firm* f = company && hub.firm_index >= 1 && hub.firm_index <= company->firm_count()
                            ? occupier_array.get_firm(company->get_firm_id(hub.firm_index))
                            : nullptr;
        if (!f) return s;
        const auto t = totals_of(*f);
        if (books_alone) {
            from_books(t, period, n, s);
        } else if (period == THIS_YEAR) {
            this_year_less_month(t, s);
        } else {
            RunningCosts costs;
            costs.add(*f);
            this_month_daily(t, costs, 0.0f, s);
        }
    } else {
        if (!company) return s;
        const auto t = totals_of(*company);
        if (books_alone) {
            from_books(t, period, n, s);
        } else if (period == THIS_YEAR) {
            this_year_less_month(t, s);
        } else {
            RunningCosts costs;
            for (i32 i = 1; i <= company->firm_count(); ++i)
                if (const Firm* f = occupier_array.get_firm(company->get_firm_id(i))) costs.add(*f);
            this_month_daily(t, costs, recipe_research.total_budget(), s);
        }
    }
    // Research is the company's alone.
    if (hub.scope != ReportPanel::COMPANY) s.line[FINANCE_RESEARCH] = 0.0f;
    s.gross = s.sales - s.cost_of_sales;
    s.net = s.sales - s.cost_of_sales - s.expenses + s.line[FINANCE_OTHER_INCOME];
    return s;
}

// ---- drawing ----------------------------------------------------------------------------------------------

void ReportReport::draw_income_boxes() {
    const i32 ox = ReportPanel::origin_x(), oy = ReportPanel::origin_y();
    auto box = [&](i32 top, i32 bottom, const char* base) {
        canvas.put_box(i16(ox + 128), i16(oy + top), i16(ox + 560), i16(oy + bottom), base, pictures, kWhite, {}, 0.0f);
    };
    box(112, 127, "inStSlt");
    box(133, 149, "inStDa");
    box(154, 169, "inStSlt");
    box(175, 190, "inStSlt");
    for (i32 i = 0; i < 9; ++i) box(196 + 16 * i, 211 + 16 * i, i % 2 ? "inStLi" : "inStDa");
    box(345, 368, "inStPro");
}

namespace {

// One line of the statement: its label, colour and place, and whether the
// scope and game show it.
struct StatementLine {
    const char* (*label)();
    i32 category;  // the expense line's category; -1 for the four totals
    bool dark;     // white on a dark box
    i32 step;
};

constexpr i32 kSalesRow = -10, kCostRow = -11, kGrossRow = -12, kExpenseRow = -13;
constexpr StatementLine kLines[] = {
    {t_basic_endmonth_4, kSalesRow, false, 21},
    {t_basic_endmonth_5, kCostRow, true, 21},
    {t_basic_endmonth_6, kGrossRow, false, 21},
    {t_basic_endmonth_7, kExpenseRow, false, 21},
    {t_basic_endmonth_10, FINANCE_SALARIES, true, 16},
    {t_basic_endmonth_11, FINANCE_TRAINING, true, 16},
    {t_basic_endmonth_21, FINANCE_PERFORMANCES, true, 16},
    {t_basic_endmonth_12, FINANCE_ADVERTISING, true, 16},
    {t_basic_endmonth_22, FINANCE_RESEARCH, true, 16},
    {t_basic_endmonth_13, FINANCE_UPKEEP, true, 16},
    {t_basic_endmonth_14, FINANCE_WRITE_OFFS, true, 16},
    {t_basic_endmonth_18, FINANCE_LICENCES_INTEREST, true, 16},
    {t_basic_endmonth_15, FINANCE_OTHER_INCOME, true, 16},
};

bool line_shown(i32 category) {
    const bool company = report_panel.scope == ReportPanel::COMPANY;
    switch (category) {
    case FINANCE_PERFORMANCES: return game.performances_available();
    case FINANCE_RESEARCH: return company;
    case FINANCE_OTHER_INCOME: return company && game.scenario_number != 0;
    default: return true;
    }
}

float line_figure(const IncomeStatement& s, i32 category) {
    switch (category) {
    case kSalesRow: return s.sales;
    case kCostRow: return s.cost_of_sales;
    case kGrossRow: return s.gross;
    case kExpenseRow: return s.expenses;
    default: return s.line[category];
    }
}

}  // namespace

void ReportReport::draw_income_texts() {
    const i32 ox = ReportPanel::origin_x(), oy = ReportPanel::origin_y();
    font_verdana_12_bold.put_text(ox + 72, oy + 74, t_basic_report_43(), kBlack, -1, 0, kTint, {});
    i32 y = oy + 112;
    for (const StatementLine& l : kLines) {
        if (!line_shown(l.category)) continue;
        font_verdana_10_bold.put_text(ox + 136, y + (l.dark ? 1 : 2), l.label(), l.dark ? kWhite : kBlack, -1, 0,
                                      l.dark ? DrawModes{} : kTint, {});
        y += l.step;
    }
    font_verdana_12_bold.put_text(ox + 136, oy + 349, t_basic_endmonth_16(), kBlack, -1, 0, kTint, {});
    if (company) draw_income_figures(income_statement());
}

void ReportReport::draw_income_figures(const IncomeStatement& s) {
    const i32 ox = ReportPanel::origin_x(), oy = ReportPanel::origin_y();
    i32 y = oy + 112;
    for (const StatementLine& l : kLines) {
        if (!line_shown(l.category)) continue;
        // Figures are cut toward zero before they are written: -7.9 is ($7).
        const char* text = misc.format_number(i32(line_figure(s, l.category)), kMoneyStyle);
        font_verdana_10_bold.put_text_right(ox + 552, y + (l.dark ? 1 : 2), text, l.dark ? kWhite : kBlack, 0,
                                            l.dark ? DrawModes{} : kTint, {});
        y += l.step;
    }
    font_verdana_12_bold.put_text_right(ox + 552, oy + 349, misc.format_number(i32(s.net), kMoneyStyle), kBlack, 0,
                                        kTint, {});
}
