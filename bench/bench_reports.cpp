// The report hub's frame as the city view runs it: the panels' tick step,
// the hub's and its page's input pass (no event), their three drawing
// passes and the drop-down lists', into the 2D canvas, whose batch is then
// dropped. The world: the player's 40 restaurants in one city (five
// franchises of six and ten on their own), each with the Italian dishes and
// every beverage on its menu, aged by a year of days of guests closed with
// the day, month and year steps (the report tests' aged world).
// `BM_TrainingTab`: the management page's training tab, every budget
// written from its slider each frame as the tab does. `BM_LoansTab`: the
// loans tab with a year of loan history, its graph drawn. `BM_ReportTab`:
// the reports page at company scope on each of its six tabs (argument: the
// tab), the figures computed afresh every frame: ratings, sales last year
// (every row's figures summed over the restaurants that serve it),
// statistics last year, the income statement this month (each restaurant's
// running costs walked), the graph since the start with all twelve series
// ticked, the comments. `BM_BuildSalesList`: the sales list built again for
// the company, as a change of scope or period does. The lists page's
// restaurant table over 200 restaurants of the player in 4 cities with all
// 26 columns: `BM_RestaurantListFrame` its frame, `BM_RestaurantListRebuild`
// the rows built anew, `BM_RestaurantListSort/k` a sort by column kind k.
// Counters:
// `allocs_per_frame` (the whole process) and `heap_blocks_per_frame` (the
// tracked heap) after a warm-up. Goal (Release): well under 50 us a frame,
// 0 allocations.
#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "engine/base/mem.h"
#include "engine/ui2d/canvas.h"
#include "engine/ui2d/font.h"
#include "game/business/firm.h"
#include "game/business/franchise.h"
#include "game/business/group.h"
#include "game/city/building.h"
#include "game/city/city_array.h"
#include "game/city/occupier_array.h"
#include "game/cityview/city_view.h"
#include "game/state/panel_hooks.h"
#include "game/res/recipe_res.h"
#include "interface/reports/report_list.h"
#include "interface/reports/report_management.h"
#include "interface/reports/report_panel.h"
#include "interface/reports/report_report.h"
#include "tests/support/aged_world.h"
#include "tests/support/heap_allocations.h"

namespace {

constexpr i16 kPlayer = 1;
constexpr i32 kFranchises = 5, kMembers = 6, kOnTheirOwn = 10;
constexpr i32 kWarmUpFrames = 200;
constexpr float kLunchTime = 12 * 60;
constexpr i32 kPasses[] = {1, 2, 4};
constexpr i32 kYear = 12;
constexpr const char* kItalianDishes[] = {"BRUSCH",  "FRITTATA", "MINESTRO", "PAPPAPOM",
                                          "LASAGNA", "SPAGHETT", "PATATE",   "CIPOLLE"};

bool started = false;
bool ready = false;

Firm* add_restaurant(i16 city, i16 record, i32 n) {
    FirmSettings s;
    s.group_id = kPlayer;
    s.firm_type = u8(building_res.get(record)->firm_type);
    s.cuisine_class = u8(recipe_res.find_cuisine_class("IT"));
    s.name = "Bench";
    const float x = 512.0f + 400.0f * float(n % 8), y = 512.0f + 400.0f * float(n / 8);
    Occupier* o = occupier_array.get_occupier(occupier_array.add_firm(city, x, y, 0, 0, record, s));
    return o ? o->as_firm() : nullptr;
}

// The player's 40 restaurants in one city, seen from the street.
bool start_game() {
    if (started) return ready;
    started = true;
    if (!start_bench_world("bench_reports", true, kLunchTime)) return false;
    init_fonts(font_specs, kFontCount);
    const i16 city = i16(city_array.add_city(256, 256, 1, nullptr));
    const i16 record = i16(building_res.find_by_name("ITALIAN33"));
    if (!record) return false;
    i32 n = 0;
    for (i32 f = 0; f < kFranchises; ++f) {
        Firm* first = add_restaurant(city, record, n++);
        if (!first) return false;
        const i16 id = franchise_array.add(first->id, kPlayer);
        for (i32 m = 1; m < kMembers; ++m) {
            Firm* member = add_restaurant(city, record, n++);
            if (!member) return false;
            member->set_franchise(id);
        }
    }
    for (i32 k = 0; k < kOnTheirOwn; ++k)
        if (!add_restaurant(city, record, n++)) return false;
    Group* company = group_array.player();
    if (!company || company->firm_count() != n) return false;
    // A year of trade on the Italian menu.
    for (const char* code : kItalianDishes)
        if (const i16 definition = recipe_res.find_recipe(code)) recipe_array.add(definition, true, 0);
    for (i32 i = 1; i <= n; ++i) {
        Firm* f = occupier_array.get_firm(company->get_firm_id(i));
        if (!f || aged_world::put_menu(f)) return false;
    }
    aged_world::run_days(aged_world::kYearDays);
    aged_world::serve_all(aged_world::kYearDays);
    for (i32 i = 1; i <= n; ++i) aged_world::leave_comments(*occupier_array.get_firm(company->get_firm_id(i)));
    // A year of borrowing, a step each month.
    for (i32 m = 0; m < kYear; ++m) company->loan_history[FINANCE_CURRENT - m] = float(5000 * (kYear - m));
    city_view.change_city(city);
    ready = report_panel.opened && report_management_panel.opened;
    return ready;
}

void frame() {
    panels().process();
    benchmark::DoNotOptimize(report_management_panel.detect(0) || report_panel.detect(0));
    for (i32 pass : kPasses) {
        Frame2D::disp(&report_panel, pass);
        Frame2D::disp(&report_management_panel, pass);
    }
    for (i32 pass : kPasses) report_panel.draw_list(pass);
    canvas.clear_batch();
}

void run_tab(benchmark::State& state, i16 tab) {
    if (!start_game()) {
        state.SkipWithError("the restaurants or the report panels could not be set up");
        return;
    }
    report_panel.section = ReportPanel::MANAGEMENT;
    open_report_hub();
    report_panel.choose_section(ReportPanel::MANAGEMENT);
    report_management_panel.select_tab(tab);
    for (i32 i = 0; i < kWarmUpFrames; ++i) frame();
    HeapAllocations allocations;
    const u64 blocks = mem.blocks_made();
    i64 frames = 0;
    for (auto _ : state) {
        frame();
        ++frames;
    }
    const double n = frames ? double(frames) : 1.0;
    state.counters["allocs_per_frame"] = double(allocations.made()) / n;
    state.counters["heap_blocks_per_frame"] = double(mem.blocks_made() - blocks) / n;
    state.counters["rows"] = double(report_management_panel.budget_rows());
    report_panel.close();
}

void report_frame() {
    panels().process();
    benchmark::DoNotOptimize(report_report_panel.detect(0) || report_panel.detect(0));
    for (i32 pass : kPasses) {
        Frame2D::disp(&report_panel, pass);
        Frame2D::disp(&report_report_panel, pass);
    }
    for (i32 pass : kPasses) {
        report_panel.draw_list(pass);
        report_report_panel.disp_period_list(pass);
    }
    canvas.clear_batch();
}

// The reports page at company scope on `tab` over its period.
bool open_report_tab(i16 tab) {
    if (!start_game()) return false;
    ReportReport& page = report_report_panel;
    report_panel.section = ReportPanel::REPORTS;
    open_report_hub();
    report_panel.choose_section(ReportPanel::REPORTS);
    report_panel.scope = ReportPanel::COMPANY;
    page.select_tab(tab);
    if (tab == ReportReport::SALES || tab == ReportReport::STATISTICS) page.period = ReportReport::LAST_YEAR;
    if (tab == ReportReport::INCOME) page.period = ReportReport::THIS_MONTH;
    for (i32 k = 1; k <= ReportReport::kChecks; ++k) page.checks[k].down = 1;
    page.build_sales_list();
    return page.visible && page.tab == tab;
}

void BM_ReportTab(benchmark::State& state) {
    const i16 tab = i16(state.range(0));
    if (!open_report_tab(tab)) {
        state.SkipWithError("the reports page did not open on its tab");
        return;
    }
    for (i32 i = 0; i < kWarmUpFrames; ++i) report_frame();
    HeapAllocations allocations;
    const u64 blocks = mem.blocks_made();
    i64 frames = 0;
    for (auto _ : state) {
        report_frame();
        ++frames;
    }
    const double n = frames ? double(frames) : 1.0;
    state.counters["allocs_per_frame"] = double(allocations.made()) / n;
    state.counters["heap_blocks_per_frame"] = double(mem.blocks_made() - blocks) / n;
    state.counters["sales_lines"] = double(report_report_panel.sales_slider_lines);
    report_panel.close();
}
BENCHMARK(BM_ReportTab)->DenseRange(ReportReport::RATINGS, ReportReport::COMMENTS)->Unit(benchmark::kMicrosecond);

void BM_BuildSalesList(benchmark::State& state) {
    if (!open_report_tab(ReportReport::SALES)) {
        state.SkipWithError("the reports page did not open on its sales tab");
        return;
    }
    for (auto _ : state) report_report_panel.build_sales_list();
    i32 rows = 0;
    for (const SalesGroup& g : report_report_panel.sales_groups) rows += g.rows.count;
    state.counters["rows"] = double(rows);
    report_panel.close();
}
BENCHMARK(BM_BuildSalesList)->Unit(benchmark::kMicrosecond);

void BM_TrainingTab(benchmark::State& state) { run_tab(state, ReportManagement::TRAINING); }
BENCHMARK(BM_TrainingTab)->Unit(benchmark::kMicrosecond);

void BM_LoansTab(benchmark::State& state) { run_tab(state, ReportManagement::LOANS); }
BENCHMARK(BM_LoansTab)->Unit(benchmark::kMicrosecond);

// ---- the lists page's restaurant table ---------------------------------------------------------------------

constexpr i32 kListCities = 4, kListRestaurants = 200;
bool list_started = false, list_ready = false;

// 200 restaurants of the player in 4 cities: the 40 of the first city and
// 160 more, the first city's share topped up to 50.
bool start_list_world() {
    if (list_started) return list_ready;
    list_started = true;
    if (!start_game()) return false;
    const i16 record = i16(building_res.find_by_name("ITALIAN33"));
    i16 cities[kListCities] = {};
    for (i32 k = 1; k <= city_array.count(); ++k)
        if (city_array.get_city(k) == city_view.current_city()) cities[0] = i16(k);
    for (i32 c = 1; c < kListCities; ++c) cities[c] = i16(city_array.add_city(256, 256, 1, nullptr));
    i32 placed[kListCities] = {group_array.player()->firm_count(), 0, 0, 0};
    for (i32 c = 0; c < kListCities; ++c)
        for (; placed[c] < kListRestaurants / kListCities; ++placed[c]) {
            Firm* f = add_restaurant(cities[c], record, placed[c]);
            if (!f) return false;
            f->overall_rating = u8((placed[c] * 37) % 100);
            f->history.customers_served[FINANCE_CURRENT - 1] = i16((placed[c] * 53) % 400);
        }
    list_ready = report_list_panel.opened && group_array.player()->firm_count() == kListRestaurants;
    return list_ready;
}

void list_frame() {
    panels().process();
    benchmark::DoNotOptimize(report_list_panel.detect(0) || report_panel.detect(0));
    for (i32 pass : kPasses) {
        Frame2D::disp(&report_panel, pass);
        Frame2D::disp(&report_list_panel, pass);
    }
    for (i32 pass : kPasses) report_list_panel.disp_overlays(pass);
    canvas.clear_batch();
}

bool open_restaurant_list(benchmark::State& state) {
    if (!start_list_world()) {
        state.SkipWithError("the 200 restaurants or the lists page could not be set up");
        return false;
    }
    report_list_panel.current_list = ReportList::RESTAURANTS;
    open_report_hub();
    report_panel.choose_section(ReportPanel::LISTS);
    return report_list_panel.shown_column_count == ReportList::COLUMN_KINDS - 1;
}

void BM_RestaurantListFrame(benchmark::State& state) {
    if (!open_restaurant_list(state)) return;
    for (i32 i = 0; i < kWarmUpFrames; ++i) list_frame();
    HeapAllocations allocations;
    const u64 blocks = mem.blocks_made();
    i64 frames = 0;
    for (auto _ : state) {
        // Each frame shows three other columns.
        report_list_panel.column_scroll.set_value(i32(frames % (ReportList::COLUMN_KINDS - 3)));
        list_frame();
        ++frames;
    }
    const double n = frames ? double(frames) : 1.0;
    state.counters["allocs_per_frame"] = double(allocations.made()) / n;
    state.counters["heap_blocks_per_frame"] = double(mem.blocks_made() - blocks) / n;
    state.counters["rows"] = double(report_list_panel.shown_row_count());
    report_panel.close();
}
BENCHMARK(BM_RestaurantListFrame)->Unit(benchmark::kMicrosecond);

void BM_RestaurantListRebuild(benchmark::State& state) {
    if (!open_restaurant_list(state)) return;
    for (auto _ : state) report_list_panel.refresh_restaurant_rows(true);
    state.counters["rows"] = double(report_list_panel.restaurant_row_count);
    report_panel.close();
}
BENCHMARK(BM_RestaurantListRebuild)->Unit(benchmark::kMicrosecond);

void BM_RestaurantListSort(benchmark::State& state) {
    if (!open_restaurant_list(state)) return;
    const i16 column = i16(state.range(0));
    for (auto _ : state) {
        // From the same order every time: the city order of a rebuild.
        state.PauseTiming();
        report_list_panel.refresh_restaurant_rows(true);
        state.ResumeTiming();
        report_list_panel.sort_rows(column);
    }
    report_panel.close();
}
BENCHMARK(BM_RestaurantListSort)->DenseRange(0, ReportList::COLUMN_KINDS - 1)->Unit(benchmark::kMicrosecond);

void finish() {
    if (!started) return;
    for (const FontSpec& spec : font_specs) spec.font->free();
    stop_bench_world(true);
}

}  // namespace

int main(int argc, char** argv) { return run_business_benchmarks(argc, argv, &finish); }
