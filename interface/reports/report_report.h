#pragma once
// The reports page, section 2 of the report hub: how the restaurants are
// doing, for the hub's whole company, one franchise or one restaurant, in
// six tabs (ratings, sales, statistics, income statement, graph, customer
// comments) and over a chosen period (this month, last month, this year,
// last year, since the start; the graph offers only the last three).
//
// Every figure is computed again from the live finance tables on every
// drawn frame; only the period list and the sales list's rows survive
// between frames. The page is
// laid out in display pixels from the hub's centred origin, and the open
// period list is drawn by the city view after all panels so that it lies
// on top.
#include "engine/base/dyn_array.h"
#include "engine/base/types.h"
#include "engine/ui2d/button.h"
#include "engine/ui2d/frame.h"
#include "engine/ui2d/slider.h"

class BmpRes;
class Firm;
class Franchise;
class Group;
class TextureBase;

// The income statement's figures for one scope and period. L8 (research)
// exists only for the company; L12 (other income) always enters the net.
struct IncomeStatement {
    float sales = 0, cost_of_sales = 0, gross = 0, expenses = 0, net = 0;
    // Lines by finance category; 0, 1, 2 and 6 have none.
    float line[13] = {};
};

// The rating tab's means over the scope's restaurants (0..100; the price
// rating halved) and the consistency of the franchises in view, raw and
// as half stars.
struct ReportRatings {
    float overall = 0, food = 0, service = 0, environment = 0, price = 0, complaints = 0;
    float decoration = 0, comfort = 0, view = 0, performance = 0;
    bool has_consistency = false;
    float consistency = 0, consistency_stars = 0;
};

// One merged customer comment: the first opinion record merged, how many
// were merged, and the weight (seriousness times count, at most 100).
struct CommentEntry {
    i16 opinion_id;
    i16 count;
    i16 weight;
};

// One sales row's figures for the period: quantity, average price, unit
// cost and quality rating (0..100), with its name. `found` is false when
// the row's restaurant or item is gone.
struct SalesFigures {
    bool found = false;
    bool beverage = false;
    const char* name = "";
    i32 quantity = 0;
    float price = 0, cost = 0, rating = 0;
};

// A row of the sales list: its stripe (also its click area) and where its
// item is: the 1-based dish or beverage entry of a menu (unused for set
// menus), the franchise (one-franchise scope only) and the restaurant (the
// company's restaurant index, or the member index in the franchise).
// `item` is the dish's company recipe, the beverage or the set-menu row
// number; `order` the quantity the list was sorted by; `line` the list
// line the frame's picture pass put it on (-1: not shown, it sold nothing)
// and `figures` what that pass found, which the text pass writes.
struct SalesRow {
    Button2D button;
    i16 entry = 0, franchise = 0, restaurant = 0;
    i16 item = 0;
    i32 order = 0;
    i16 line = -1;
    u8 light = 0;
    SalesFigures figures;
    // Over the whole company or a franchise, this frame's sums over the
    // scope's restaurants that serve the item: quantity, average prices and
    // ratings, how many sold it, and the sweep's last restaurant that added
    // to them (an item counts once a restaurant).
    struct ScopeSum {
        i32 quantity = 0;
        float price = 0, rating = 0;
        i32 sellers = 0;
        i32 firm = 0;
    } scope;
};

// A group of the sales list (a cuisine type, a beverage kind or the set
// menus): the list lines of its header and total (-1: not shown) and its
// rows (SalesRow*).
struct SalesGroup {
    i16 header_line = -1, total_line = -1;
    DynArray rows;
};

// One entry of the period drop-down: its button, its slot and whether it is
// offered (the current period is not).
struct PeriodRow {
    Button2D button;
    const char* name = nullptr;
    i16 slot = 0;
    u8 shown = 0;
};

class ReportReport final : public Frame2D {
public:
    enum Tab : i16 { RATINGS = 0, SALES = 1, STATISTICS = 2, INCOME = 3, GRAPH = 4, COMMENTS = 5, TAB_COUNT = 6 };
    enum Period : i16 { THIS_MONTH = 0, LAST_MONTH = 1, THIS_YEAR = 2, LAST_YEAR = 3, SINCE_START = 4, PERIODS = 5 };
    enum IconKind : i32 { STARS = 1, PRICE = 2, COMPLAINTS = 3, PLUS_SIGNS = 4, MINUS_SIGNS = 5, SATISFACTION = 6 };
    static constexpr i32 kChecks = 12;
    static constexpr u32 kReleaseDelayMs = 10000;
    static constexpr i32 kHistoryMonths = 120;
    static constexpr i32 kSalesGroups = 18, kSetMenuGroup = 18, kSalesLines = 12;

    ReportReport() = default;
    ~ReportReport() override { deinit(); }
    ReportReport(const ReportReport&) = delete;
    ReportReport& operator=(const ReportReport&) = delete;

    bool init() override;
    bool deinit() override;
    bool detect(u8 skip) override;
    bool disp(i32 pass) override;

    void open();
    void show();
    void close();
    void process();
    // The report shown and a report's tab button.
    i16 shown_tab() const { return tab; }
    const Button2D& tab_control(Tab t) const { return tab_buttons[t]; }
    // The open period list over every panel (the city view's last layer).
    void disp_period_list(i32 pass);

    // What a click on tab button `t` does.
    void select_tab(i16 t);
    // What the city view's report-tab key for `t` does once it has opened
    // the hub on this page.
    void key_tab(i16 t);
    // The period arrows.
    void step_period(bool forward);
    void build_period_list();
    // Builds the sales rows again for the scope and period.
    void build_sales_list();
    // Months since the game's start month (0..119).
    i32 compute_months_since_start() const;

    // The period's window on a 120-month history: entries first..last
    // (empty when first > last) and the month count of an average.
    void period_range(i32 p, i32* first, i32* last, i32* months) const;
    i32 period_quantity(const i16* history) const;
    float period_value(const float* history, bool average, bool by_count) const;
    float period_rating(const i8* history, bool average, bool by_count) const;
    // The same over a window found once for many histories (the calendar
    // lookups of the window are what a read costs most).
    struct PeriodWindow {
        i32 first = 0, last = 0, months = 0;
    };
    PeriodWindow period_window() const;
    i32 period_quantity(const i16* history, const PeriodWindow& w) const;
    float period_value(const float* history, bool average, bool by_count, const PeriodWindow& w) const;
    float period_rating(const i8* history, bool average, bool by_count, const PeriodWindow& w) const;

    void draw_icon_row(i32 y, i32 kind, float count, u8 half, i32 x) const;
    static float rating_to_half_stars(float rating);

    // The income statement of the hub's scope for the current period.
    IncomeStatement income_statement() const;
    // The rating tab's figures for the hub's scope.
    ReportRatings rating_means() const;
    // The statistics tab: its rows for the scope, its slider's range, its
    // input and a row's figure over the period (an average over the
    // period's months, whole for counted histories).
    i32 statistics_row_count() const;
    void reset_statistics_slider();
    bool detect_statistics();
    float statistic_figure(const void* entries, i32 kind, bool average) const;
    // A statistic held as a signed 16-bit value: truncated toward zero and
    // held at the range's ends instead of wrapping, so that a loss never
    // reads as a gain; a figure that is not a number reads 0.
    static i16 statistic_short(float v);
    // The graph tab: series k (1..12) of the scope as 120 whole values,
    // whether box k alone is ticked, the months the period draws, its input.
    bool series_values(i32 k, i32* values) const;
    bool is_only_series(i32 k) const;
    void get_period_range(i32* first, i32* last) const;
    bool detect_graph();
    i32 start_year() const;
    // The comments tab: the list built again for the scope, its input.
    void build_comments();
    void add_firm_comments(const Firm& f);
    bool detect_comments();
    CommentEntry* comment(i32 i) const;
    // The sales tab: groups 1..T are the cuisine types of the recipe table
    // (T = RecipeRes::available_cuisine_types), 16 and 17 the beverage
    // kinds, 18 the set menus. Row k (1-based) of group g, its figures, the
    // scope-wide figures of an item of a group (a company recipe, a
    // beverage or set-menu row 1 or 2; scopes 0 and 1 only), the lines the
    // table needs, its input.
    SalesRow* sales_row(i32 g, i32 k) const;
    SalesFigures sales_figures(i32 g, i32 k, const SalesRow& row) const;
    i32 scope_quantity(i16 item, i32 g) const;
    float scope_price(i16 item, i32 g) const;
    float scope_rating(i16 item, i32 g) const;
    bool detect_sales();

    i16 tab = RATINGS;
    i16 period = THIS_MONTH;
    i16 shared_period = THIS_MONTH;
    i16 graph_period = SINCE_START;
    i16 statistics_scope_seen = -1;
    u8 period_list_open = 0;
    i16 months_since_start = 0;
    i16 scope_seen = -1, franchise_seen = -1, restaurant_seen = -1;
    i16 sales_slider_lines = -1;
    u8 consistency_shown = 0;
    Button2D tab_buttons[TAB_COUNT];
    Button2D back_button, next_button;
    Button2D checks[kChecks + 1];  // [0] unused: the boxes count from 1
    VSlider2D statistics_slider, sales_slider, comments_slider;
    i16 statistics_first = 0, statistics_rows = 14;
    i16 sales_first = 0, sales_rows = 12;
    i16 comments_first = 0, comments_rows = 12;
    PeriodRow period_rows[PERIODS];
    DynArray comments;                          // CommentEntry, heaviest first
    SalesGroup sales_groups[kSalesGroups + 1];  // [0] unused: the groups count from 1
    i16 comment_total = 0;
    Group* company = nullptr;
    u32 hide_time = 0;
    TextureBase* texture = nullptr;
    BmpRes* pictures = nullptr;

private:
    bool detect_period_box();
    bool detect_period_list();
    struct ScopeSales;
    ScopeSales scope_sales(i16 item, i32 g, const PeriodWindow& w) const;
    Firm* sales_row_firm(const SalesRow& row) const;
    void free_sales_rows();
    void add_sales_rows(Firm& f, i16 franchise, i16 index, bool merge);
    void finish_sales_groups();
    // Every row's scope-wide sums of the frame in one pass over the scope.
    void sum_scope_sales(const PeriodWindow& w);
    void draw_sales_pictures();
    void draw_sales_texts();
    void draw_comments_pictures();
    void draw_comments_texts();
    void draw_graph_pictures();
    void draw_graph_series();
    void draw_graph_texts();
    void draw_statistics_boxes();
    void draw_statistics_texts();
    void draw_rating_pictures();
    void draw_rating_texts();
    void draw_income_boxes();
    void draw_income_texts();
    void draw_income_figures(const IncomeStatement& s);
};

extern ReportReport report_report_panel;
extern BmpRes report_report_res;
