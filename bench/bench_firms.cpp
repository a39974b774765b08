// The restaurants' per-tick step: `FirmArray::process` over open, furnished
// two-storey restaurants of the player with nobody inside, on the sample data
// set loaded as the game loads it. `firms:` is how many restaurants the city
// has (50 or 200); the firm array runs at most 50 of them a tick plus the one
// the city view shows, so 200 cost no more than 51. `heap_blocks_per_tick`
// counts the tracked heap's blocks and `allocs_per_tick` the whole process's
// heap allocations per tick: both 0 in steady state. `BM_FurnishedFirmTick`
// gives every restaurant ten tables for four, 40 dining chairs whose seat
// occupancy is sampled every tick while open. Goal (Release): 50
// restaurants in under 0.5 ms a tick, 1/66 of a 33 ms tick.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/bench_support.h"
#include "engine/ui2d/canvas.h"
#include "engine/base/game_set.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "game/business/firm.h"
#include "game/business/firm_array.h"
#include "game/business/group.h"
#include "game/city/building.h"
#include "game/city/city_array.h"
#include "game/city/occupier_array.h"
#include "game/cityview/city_view.h"
#include "game/flow/game.h"
#include "game/state/game_clock.h"
#include "game/interior/floor.h"
#include "game/res/item_res.h"
#include "game/res/item_set_res.h"
#include "tests/support/heap_allocations.h"

namespace {

constexpr i16 kPlayer = 1;
constexpr float kLunchTime = 12 * 60;
constexpr i32 kWarmUpTicks = 100;
// Furniture set on each storey: a row of tables and plants along the middle.
constexpr const char* kFurniture[] = {"DiningTable", "CafeTable", "PalmPlant", "Fern"};
constexpr i32 kItemsPerStorey = 12;
// The furnished variant: tables for four (a 3 x 3 set) until 40 chairs stand.
constexpr const char* kDiningSet = "TABLE4";
constexpr i32 kChairsPerSet = 4, kChairsPerFirm = 40, kSetStep = 4;

bool started = false;

bool start_game() {
    if (started) return true;
    if (!start_bench_world("bench_firms", true, kLunchTime)) return false;
    started = true;
    return true;
}

// Tables and plants on the open cells of a storey's middle rows.
void furnish(Floor& floor) {
    i32 placed = 0;
    for (i32 y = 3; y + 3 < floor.height && placed < kItemsPerStorey; y += 3)
        for (i32 x = 3; x + 3 < floor.width && placed < kItemsPerStorey; x += 3) {
            const i32 info = item_res.find_info_by_name(kFurniture[placed % 4]);
            if (info && floor.add_item(info, 0, x, y, false, true)) ++placed;
        }
}

// Tables for four on the open cells of a storey; the chairs placed.
i32 furnish_dining(Floor& floor, i32 chairs_wanted) {
    const i32 set = item_set_res.find_set(kDiningSet);
    i32 chairs = 0;
    for (i32 y = 2; y + 3 < floor.height && chairs < chairs_wanted; y += kSetStep)
        for (i32 x = 2; x + 3 < floor.width && chairs < chairs_wanted; x += kSetStep)
            if (set && floor.add_item_set(set, 0, x, y, false, true)) chairs += kChairsPerSet;
    return chairs;
}

// A city of `count` open restaurants on FRENCH34 (two storeys), side by side;
// with `dining`, each with 40 dining chairs instead of the plain furniture.
void build_city(i32 count, bool dining = false) {
    occupier_array.deinit();
    firm_array.clear();
    floor_array.deinit();
    city_array.deinit();
    const i32 side = 64;
    const i16 city = i16(city_array.add_city(side * 4, side * 4, 1, nullptr));
    const i16 record = i16(building_res.find_by_name("FRENCH34"));
    for (i32 i = 0; i < count; ++i) {
        FirmSettings s;
        s.storeys = s.storeys_above = 2;
        s.group_id = kPlayer;
        s.firm_type = u8(building_res.get(record)->firm_type);
        s.name = "Bench";
        const float x = float(512 + (i % side) * 1024), y = float(512 + (i / side) * 1280);
        const i32 id = occupier_array.add_firm(city, x, y, 0, 0, record, s);
        Firm* f = occupier_array.get_occupier(id)->as_firm();
        i32 chairs = 0;
        for (i32 k = 1; k <= f->floor_count(); ++k) {
            if (dining)
                chairs += furnish_dining(*f->get_floor(k), kChairsPerFirm - chairs);
            else
                furnish(*f->get_floor(k));
        }
        f->set_open_switch(FIRM_OPEN_FOR_BUSINESS);
    }
    city_view.selected_occupier = firm_array.get_id(count);
    // Enough ticks for the cursor to reach every restaurant, which opens.
    for (i32 t = 0; t <= count / FirmArray::kMaxFirmsPerTick; ++t) firm_array.process();
}

void BM_FirmTick(benchmark::State& state) {
    if (!start_game()) {
        state.SkipWithError("the game did not start headless");
        return;
    }
    build_city(i32(state.range(0)));
    i32 open = 0;
    for (i32 i = 1; i <= firm_array.count(); ++i) open += firm_array.get(i)->open_state == FIRM_OPEN;
    if (open != firm_array.count()) {
        state.SkipWithError("not every restaurant opened");
        return;
    }
    for (i32 i = 0; i < kWarmUpTicks; ++i) firm_array.process();
    const u64 made = mem.blocks_made();
    HeapAllocations heap;
    for (auto _ : state) firm_array.process();
    const unsigned long allocations = heap.made();
    state.counters["heap_blocks_per_tick"] =
        benchmark::Counter(double(mem.blocks_made() - made), benchmark::Counter::kAvgIterations);
    state.counters["allocs_per_tick"] = benchmark::Counter(double(allocations), benchmark::Counter::kAvgIterations);
    state.counters["items_per_firm"] = double(firm_array.get(1)->count_items(0, 0));
}
BENCHMARK(BM_FirmTick)->ArgName("firms")->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);

void BM_FurnishedFirmTick(benchmark::State& state) {
    if (!start_game()) {
        state.SkipWithError("the game did not start headless");
        return;
    }
    build_city(i32(state.range(0)), true);
    i32 chairs = 0;
    const Firm* first = firm_array.get(1);
    constexpr i32 kChairClass = 3;
    chairs = first->count_items(kChairClass, 0);
    if (chairs != kChairsPerFirm || first->open_state != FIRM_OPEN) {
        state.SkipWithError("the restaurants are not furnished with 40 chairs and open");
        return;
    }
    for (i32 i = 0; i < kWarmUpTicks; ++i) firm_array.process();
    const u64 made = mem.blocks_made();
    HeapAllocations heap;
    for (auto _ : state) {
        // A minute a tick keeps the occupancy sampled every tick.
        game_clock.minute += 1.0f;
        if (game_clock.minute >= 22 * 60) game_clock.minute = kLunchTime;
        firm_array.process();
    }
    const unsigned long allocations = heap.made();
    state.counters["heap_blocks_per_tick"] =
        benchmark::Counter(double(mem.blocks_made() - made), benchmark::Counter::kAvgIterations);
    state.counters["allocs_per_tick"] = benchmark::Counter(double(allocations), benchmark::Counter::kAvgIterations);
    state.counters["chairs_per_firm"] = double(chairs);
}
BENCHMARK(BM_FurnishedFirmTick)->ArgName("firms")->Arg(50)->Unit(benchmark::kMicrosecond);

void finish() {
    if (started) stop_bench_world(true);
}

}  // namespace

int main(int argc, char** argv) { return run_business_benchmarks(argc, argv, &finish); }
