// 200 units on a furnished 64 x 64 floor, stepped as the firm's full mode
// steps them: each walks to a random free cell, pauses there for a second
// or two and then sits a game minute (the seated wait) before it sets out
// again. One iteration is one tick of all 200 at 33 ms of game time. Goal
// (Release): a tick of all 200 in under 0.4 ms, a fifth of the 2 ms tick of
// a frame regulator at rate 500, so 2,500 ticks a second or more;
// `path_searches_per_tick` is how many grid searches the walks asked for;
// `heap_blocks_per_tick` (the tracked heap) and `allocs_per_tick` (the
// whole process) 0 after the warm-up.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/app/sys.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "game/flow/game_clock.h"
#include "game/interior/floor.h"
#include "game/interior/path_finder.h"
#include "game/res/unit_constants.h"
#include "game/units/unit.h"
#include "game/units/unit_array.h"
#include "platform/clock.h"
#include "tests/support/heap_allocations.h"

namespace {

constexpr i32 kSide = 64;
constexpr i32 kUnits = 200;
constexpr u32 kTickMs = 33;
constexpr float kWalkSpeed = 64;
constexpr i32 kWarmUpTicks = 10000;
// A pause of 30 to 60 ticks, then a seated minute.
constexpr i32 kPauseMin = 30, kPauseMax = 60;
constexpr i16 kSitMinutes = 1;
constexpr float kMinutesPerTick = 0.05f;

// Walls around rooms of tables: 2 x 2 blocks in rows with aisles.
void furnish(Floor& floor) {
    floor.init_plain(kSide, kSide, nullptr, 0, Floor::LAYOUT_FRAME, nullptr);
    floor.set_cells(20, 1, 20, 40, Floor::WALL_CAN_SHARE);
    floor.set_cells(20, 18, 20, 21, Floor::DOOR_FRAME);
    floor.set_cells(1, 40, 40, 40, Floor::WALL_CAN_SHARE);
    floor.set_cells(8, 40, 11, 40, Floor::DOOR_FRAME);
    for (i32 y = 4; y + 2 < kSide - 1; y += 6)
        for (i32 x = 24; x + 3 < kSide - 1; x += 7) floor.set_cells(x, y, x + 1, y + 1, Floor::BLOCKED_ITEM);
    for (i32 y = 4; y < 36; y += 8) floor.set_cells(2, y, 14, y, Floor::BLOCKED_ITEM);
}

struct Walker {
    Unit* unit;
    i32 pause;  // ticks left before the next order, -1 walking or sitting
    bool sat;
};

void next_order(Floor& floor, Walker& w) {
    if (!w.sat) {
        w.sat = true;
        w.unit->issue_order(UnitOrder::set(ORDER_SIT_WAIT, 0, 0, 0, kSitMinutes));
        return;
    }
    w.sat = false;
    // Up from the seated wait (no chair: it stands where it sat), then off.
    w.unit->issue_order(UnitOrder::set(ORDER_STOP, 0, 0, 0, 0));
    i32 x, y;
    if (floor.find_random_free_cell(&x, &y, -1)) w.unit->issue_order(UnitOrder::set(ORDER_MOVE, 0, i16(x), i16(y), 0));
}

void tick_all(Floor& floor, std::vector<Walker>& walkers) {
    plat::advance_virtual_clock(kTickMs);
    game_clock.minute += kMinutesPerTick;
    if (game_clock.minute >= GAME_CLOCK_DAY_MINUTES) game_clock.minute -= GAME_CLOCK_DAY_MINUTES;
    for (i32 i = i32(walkers.size()) - 1; i >= 0; --i) {
        Walker& w = walkers[size_t(i)];
        w.unit->process();
        const bool idle = w.unit->order.id == ORDER_STOP || w.unit->order.id == ORDER_SIT_IDLE;
        if (!idle) continue;
        if (w.pause < 0) w.pause = kPauseMin + misc.random(kPauseMax - kPauseMin);
        if (w.pause-- == 0) {
            w.pause = -1;
            next_order(floor, w);
        }
    }
}

void BM_UnitsTick(benchmark::State& state) {
    plat::use_virtual_clock(true);
    sys.elapsed_ms = kTickMs;
    sys.speed = 1;
    sys.game_mode = 3;
    unit_constants.walk_mult_city = kWalkSpeed;
    unit_constants.walk_mult_other = kWalkSpeed;
    misc.set_random_seed(21);
    path_finder.init();
    Floor* floor = mem_new<Floor>();
    furnish(*floor);
    floor->kind = Floor::KIND_FLOOR;
    floor_array.add(floor);
    std::vector<Walker> walkers;
    for (i32 i = 0; i < kUnits; ++i) {
        i32 x, y;
        if (!floor->find_random_free_cell(&x, &y, -1)) break;
        const i16 id = floor->add_unit(i % 2 ? UNIT_CUSTOMER : UNIT_SERVER, x, y, nullptr, 0, 0, 0);
        walkers.push_back({unit_array.get(id), misc.random(kPauseMax), true});
    }
    for (i32 i = 0; i < kWarmUpTicks; ++i) tick_all(*floor, walkers);
    u64 blocks = 0;
    unsigned long allocs = 0;
    unit_array.path_searches = 0;
    for (auto _ : state) {
        const u64 before = mem.blocks_made();
        HeapAllocations heap;
        tick_all(*floor, walkers);
        allocs += heap.made();
        blocks += mem.blocks_made() - before;
    }
    const double ticks = double(state.iterations());
    state.SetItemsProcessed(i64(ticks));
    state.counters["units"] = double(walkers.size());
    i32 walking = 0, seated = 0;
    for (const Walker& w : walkers) {
        walking += w.unit->order.id == ORDER_MOVE;
        seated += w.unit->order.id == ORDER_SIT_WAIT || w.unit->order.id == ORDER_SIT_IDLE;
    }
    state.counters["walking_at_end"] = walking;
    state.counters["seated_at_end"] = seated;
    state.counters["path_searches_per_tick"] = double(unit_array.path_searches) / ticks;
    state.counters["heap_blocks_per_tick"] = double(blocks) / ticks;
    state.counters["allocs_per_tick"] = double(allocs) / ticks;
    unit_array.clear();
    floor_array.deinit();
    path_finder.deinit();
    plat::use_virtual_clock(false);
}
BENCHMARK(BM_UnitsTick)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
