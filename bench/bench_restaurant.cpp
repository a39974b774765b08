// Restaurants with their guests and staff, as the game runs them: ten open
// restaurants of the player furnished from the sandbox layout file
// (FIRM\SandBoxRome.FRM: a lobby with the reception desk, four tables for
// four, the kitchen's cooking line, counter and washing-up) in one city of
// the sample data set, each with a chef, a captain and a server (30 staff)
// and 20 guests (200), who come in at the front door, look for a table,
// order, eat, pay and go; every guest who leaves is taken off the street
// (the bench city has none) and replaced by a new one at the door, so the
// count stays. One iteration is one tick of the firms'
// step (`FirmArray::process`) at game speed 1, 33 ms, timed alone (the
// street and the door are served between the ticks). `shown:1` shows one
// restaurant's interior (its people are stepped in full every tick) and
// leaves nine coarse (a quota of their people a tick); `shown:10` is every
// restaurant in full, and `shown:43/firms:43` the same with 43 restaurants
// (about 1,000 people), whose `per_unit` (processor time per person and
// tick) should match that of ten. Counters: `heap_blocks_per_quiet_tick`
// (the tracked heap) and `allocs_per_quiet_tick` (the whole process) on
// ticks without an arrival or a departure, `heap_blocks_per_tick` and
// `allocs_per_tick` over every tick (the arrivals at the door come in
// between the ticks), `blocks_per_arrival` for a new
// guest at the door, `arrivals_per_1000_ticks`, `guests` and `staff` at the
// end. Goal
// (Release): at least 1,000 ticks a second with one restaurant shown, and 0
// blocks and allocations on quiet ticks.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/bench_support.h"
#include "engine/app/sys.h"
#include "engine/base/game_set.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "engine/ui2d/canvas.h"
#include "game/business/company_recipe.h"
#include "game/business/firm.h"
#include "game/business/firm_array.h"
#include "game/business/firm_file.h"
#include "game/business/food_menu.h"
#include "game/business/group.h"
#include "game/city/building.h"
#include "game/city/city_array.h"
#include "game/city/occupier_array.h"
#include "game/city/visitor.h"
#include "game/city/walker_array.h"
#include "game/cityview/city_view.h"
#include "game/flow/game.h"
#include "game/state/game_clock.h"
#include "game/interior/floor.h"
#include "game/interior/item.h"
#include "game/res/recipe_res.h"
#include "game/units/unit.h"
#include "game/units/unit_array.h"
#include "platform/clock.h"
#include "tests/support/heap_allocations.h"
#include "tests/support/staffed_bistro.h"

namespace {

constexpr i16 kPlayer = 1;
constexpr i32 kFirms = 10, kGuestsPerFirm = 20;
// About 1,000 people: 43 restaurants of 23 each, in rows of ten.
constexpr i32 kManyFirms = 43, kFirmsPerRow = 10;
constexpr i16 kStaffJobs[] = {UNIT_CHEF, UNIT_CAPTAIN, UNIT_SERVER};
constexpr u32 kTickMs = 33;
constexpr float kMinutesPerTick = 0.05f;
constexpr float kLunchTime = 12 * 60, kEvening = 21 * 60;
constexpr i32 kWarmUpTicks = 2000;
// After the warm-up, blocks of ticks until one makes no allocation: the
// restaurants' lists and spare records reach the most a visit needs only
// now and then.
constexpr i32 kSteadyBlock = 1000;
#ifdef NDEBUG
constexpr i32 kMaxSteadyBlocks = 30;
#else
constexpr i32 kMaxSteadyBlocks = 0;  // the sanitizer build's run only proves it runs
#endif
// How far from the door's cell a new guest may stand.
constexpr u8 kDoorRings = 8;
// Guests who can pay for any dish on the menu.
constexpr i16 kSpending = 1000;

bool started = false;

// The bench's opening hours loop and never reach a new day, but a unit's
// id waits ten days before a new guest may take it: the unit array's clock
// counts a day every 100 ticks here, or the ids of the guests who left
// would run out (with 43 restaurants within a few thousand ticks) and no
// guest could come in.
constexpr i32 kTicksPerIdDay = 100;
i32 ticks_run = 0;
i32 id_clock() { return ticks_run / kTicksPerIdDay; }

bool start_game() {
    if (started) return true;
    if (!start_bench_world("bench_restaurant", true, kLunchTime)) return false;
    started = true;
    return true;
}

// A guest on their own at the front door, as a walker that reaches it
// becomes one.
bool arrive(Firm& firm) {
    Floor* floor = firm.get_floor(1);
    const Item* door = item_array.get(firm.lobby_door_id);
    if (!floor || !door) return false;
    i32 x = 0, y = 0;
    if (!floor->find_free_cell(door->x1, door->y2 + 1, &x, &y, 0, kDoorRings, true)) return false;
    Visitor* v = visitor_array.get(visitor_array.add(firm.city));
    if (!v) return false;
    v->customer_kind = CUSTOMER_LOCAL;
    v->customer_class = 4;
    v->price_expectation = kSpending;
    v->target_firm_id = i16(firm.id);
    const i16 unit = floor->add_unit(UNIT_CUSTOMER, x, y, nullptr, 0, i32(v->id), 0);
    v->unit_id = unit;
    return unit != 0;
}

i32 guests(const Firm& firm) {
    i32 n = 0;
    for (i32 i = 1; i <= firm.unit_count(); ++i)
        if (const Unit* u = unit_array.get(firm.get_unit_id(i)); u && u->unit_type == UNIT_CUSTOMER && !u->is_removed())
            ++n;
    return n;
}

std::vector<Firm*> build_city(i32 count) {
    occupier_array.deinit();
    firm_array.clear();
    floor_array.deinit();
    city_array.deinit();
    const i32 side = 64;
    const i16 city = i16(city_array.add_city(side * 4, side * 4, 1, nullptr));
    const i16 record = i16(building_res.find_by_name("ITALIAN33"));
    // The recipes outlive the city: every run of the benchmark (and each
    // repetition) builds it again, and a second copy of each recipe would
    // put each dish on the menus once more, so that every later run would
    // choose among more dishes than the first.
    for (i32 r = 1; r <= recipe_res.count; ++r)
        if (recipe_res.get_recipe(r)->sandbox_start && !recipe_array.find_recipe(r)) recipe_array.add(r, true, 0);
    std::vector<Firm*> firms;
    for (i32 i = 0; i < count; ++i) {
        FirmSettings s;
        s.group_id = kPlayer;
        s.firm_type = u8(building_res.get(record)->firm_type);
        s.cuisine_class = u8(recipe_res.find_cuisine_class("IT"));
        s.layout_file = firm_file_array.find_file("SandBoxRome");
        s.name = "Bench";
        const float x = float(512 + (i % kFirmsPerRow) * 1024), y = float(512 + (i / kFirmsPerRow) * 1024);
        Firm* f = occupier_array.get_occupier(occupier_array.add_firm(city, x, y, 0, 0, record, s))->as_firm();
        for (i32 id = 1; id <= recipe_array.size(); ++id)
            if (const Recipe* r = recipe_array.get(id))
                f->get_food_menu()->set_dish(i16(id), r->price, FoodMenuDish::ORIGIN_PANEL, "", 0);
        f->set_open_switch(FIRM_OPEN_FOR_BUSINESS);
        firms.push_back(f);
    }
    // Enough ticks for every restaurant to open, then the staff go to work.
    for (i32 t = 0; t <= count; ++t) firm_array.process();
    for (Firm* f : firms)
        for (i16 job : kStaffJobs) staffed_bistro::hire(f, job, staffed_bistro::staff_record(job));
    return firms;
}

void tick() {
    ++ticks_run;
    plat::advance_virtual_clock(kTickMs);
    game_clock.minute += kMinutesPerTick;
    // Always open: the lunch to evening hours come round again.
    if (game_clock.minute >= kEvening) game_clock.minute = kLunchTime;
    firm_array.process();
}

// The bench city has no streets to walk: the walker a leaving guest
// became is taken off at once, its visitor sent home, as the street would
// later (or the walkers and their visitors would pile up until the visitors'
// ids ran out and no guest could come in).
void clear_street() {
    for (i32 id = walker_array.count(); id >= 1; --id)
        if (walker_array.get(id)) walker_array.remove_walker(id);
}

// Guests who left are replaced at the door; the new ones.
i32 refill(std::vector<Firm*>& firms) {
    i32 n = 0;
    for (Firm* f : firms)
        for (i32 k = guests(*f); k < kGuestsPerFirm; ++k) n += arrive(*f);
    return n;
}

void BM_RestaurantTick(benchmark::State& state) {
    if (!start_game()) {
        state.SkipWithError("the game did not start headless");
        return;
    }
    plat::use_virtual_clock(true);
    sys.elapsed_ms = kTickMs;
    sys.speed = 1;
    sys.game_mode = 3;
    const i32 count = i32(state.range(1));
    const u8 game_clock_kind = unit_array.units.clock_kind;
    void* const game_clock_source = unit_array.units.clock_source;
    unit_array.units.set_clock_func(id_clock);
    std::vector<Firm*> firms = build_city(count);
    const i32 shown = i32(state.range(0));
    for (i32 i = 0; i < count; ++i) {
        firms[size_t(i)]->set_interior_shown(i < shown);
        if (i >= shown) firms[size_t(i)]->process_mode = FIRM_PROCESS_QUOTA;
    }
    city_view.selected_occupier = firms[0]->id;
    refill(firms);
    auto step = [&] {
        tick();
        clear_street();
        refill(firms);
    };
    i32 warm_up = 0;
    for (; warm_up < kWarmUpTicks; ++warm_up) step();
    for (i32 block = 0; block < kMaxSteadyBlocks; ++block) {
        unsigned long made = 0;
        HeapAllocations heap;
        for (i32 t = 0; t < kSteadyBlock; ++t, ++warm_up) {
            const unsigned long before = heap.made();
            tick();
            made += heap.made() - before;
            clear_street();
            refill(firms);
        }
        if (made == 0) break;
    }
    i32 staff = 0, total = 0;
    for (Firm* f : firms)
        for (i32 i = 1; i <= f->unit_count(); ++i)
            if (Unit* u = unit_array.get(f->get_unit_id(i)); u && u->as_staff()) ++staff;

    u64 quiet_blocks = 0, arrival_blocks = 0, tick_blocks_total = 0;
    unsigned long quiet_allocs = 0, tick_allocs_total = 0;
    i64 quiet_ticks = 0, arrivals = 0, ticks = 0;
    HeapAllocations heap;
    // Only the tick is timed: the counts around it, the street and the door
    // are the bench's own traffic.
    i32 before = 0;
    for (Firm* f : firms) before += guests(*f);
    for (auto _ : state) {
        const i32 live = unit_array.live_count();
        const u64 blocks = mem.blocks_made();
        const unsigned long allocs = heap.made();
        tick();
        state.PauseTiming();
        const u64 tick_blocks = mem.blocks_made() - blocks;
        const unsigned long tick_allocs = heap.made() - allocs;
        tick_blocks_total += tick_blocks;
        tick_allocs_total += tick_allocs;
        i32 after = 0;
        for (Firm* f : firms) after += guests(*f);
        ++ticks;
        clear_street();
        const u64 refill_start = mem.blocks_made();
        const i32 arrived = refill(firms);
        arrival_blocks += mem.blocks_made() - refill_start;
        arrivals += arrived;
        // A guest who set out leaves the unit array a tick after the count
        // drops: a quiet tick has neither.
        if (after == before && unit_array.live_count() == live && arrived == 0) {
            quiet_blocks += tick_blocks;
            quiet_allocs += tick_allocs;
            ++quiet_ticks;
        }
        before = after + arrived;
        state.ResumeTiming();
    }
    for (Firm* f : firms) total += guests(*f);
    const double quiet = quiet_ticks ? double(quiet_ticks) : 1.0;
    state.counters["heap_blocks_per_quiet_tick"] = double(quiet_blocks) / quiet;
    state.counters["allocs_per_quiet_tick"] = double(quiet_allocs) / quiet;
    state.counters["quiet_ticks"] = double(quiet_ticks);
    state.counters["warm_up_ticks"] = double(warm_up);
    // Every tick, departures included (the arrivals come in outside it):
    // with 43 restaurants a guest leaves nearly every tick.
    const double all = ticks ? double(ticks) : 1.0;
    state.counters["heap_blocks_per_tick"] = double(tick_blocks_total) / all;
    state.counters["allocs_per_tick"] = double(tick_allocs_total) / all;
    state.counters["blocks_per_arrival"] = arrivals ? double(arrival_blocks) / double(arrivals) : 0.0;
    state.counters["arrivals_per_1000_ticks"] = ticks ? 1000.0 * double(arrivals) / double(ticks) : 0.0;
    state.counters["guests"] = double(total);
    state.counters["staff"] = double(staff);
    state.counters["ticks_per_second"] = benchmark::Counter(double(ticks), benchmark::Counter::kIsRate);
    // Processor time per person (guests and staff) and tick.
    state.counters["per_unit"] = benchmark::Counter(double(total + staff) * double(ticks),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    unit_array.clear();
    unit_array.units.clock_kind = game_clock_kind;
    unit_array.units.clock_source = game_clock_source;
    plat::use_virtual_clock(false);
}
BENCHMARK(BM_RestaurantTick)
    ->ArgNames({"shown", "firms"})
    ->Args({1, kFirms})
    ->Args({kFirms, kFirms})
    ->Args({kManyFirms, kManyFirms})
    ->Unit(benchmark::kMicrosecond);

void finish() {
    if (started) stop_bench_world(true);
}

}  // namespace

int main(int argc, char** argv) { return run_business_benchmarks(argc, argv, &finish); }
