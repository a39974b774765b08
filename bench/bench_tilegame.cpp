// The tile game's rules at run time on a full 10 x 10 board laid out as the
// panel lays it (44-pixel cells, so swaps and falls animate over several
// ticks). BM_Cascade: a board of one kind clears at once and refills from
// the top through a long cascade until the board waits for the player.
// BM_Reshuffle: a board on which no swap makes a run, reshuffled until one
// does. `time_per_tick` is processor time per tick of the board (goal,
// Release: well under a millisecond); `heap_blocks_per_tick` and
// `allocs_per_tick` (the whole process) are counted after a first round:
// both 0, since the board keeps its lists.
#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "engine/app/sys.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "game/res/ingred_res.h"
#include "game/tutorial/tile_game.h"
#include "tests/support/heap_allocations.h"

namespace {

constexpr i32 kSize = 10, kCell = 44, kTypes = 5, kTickLimit = 100000;

// Tile types 1..types, a goal nobody reaches, and the panel's layout.
void set_up_board(i32 types) {
    ingred_res.count = kTypes;
    tile_game.reset(true);
    tile_game.rows = tile_game.cols = kSize;
    for (i32 r = 0; r < kSize; ++r)
        for (i32 c = 0; c < kSize; ++c) tile_game.cells[r][c].init(r, c, '1');
    for (i32 id = 1; id <= types; ++id) tile_game.tile_types.append(&id);
    *static_cast<i32*>(tile_game.goals.get(1)) = 1000000;
    tile_game.validate();
    const i32 left = (1024 - 440) / 2, bottom = 100 + kSize * kCell;
    for (i32 r = 0; r < kSize; ++r)
        for (i32 c = 0; c < kSize; ++c) {
            TileGameCell& cell = tile_game.cells[r][c];
            cell.set_home_rect(left + kCell * c, bottom - kCell - kCell * r, left + kCell * c + kCell,
                               bottom - kCell * r);
            cell.snap_home();
        }
    TileGameConstants& k = TileGame::constants;
    k = {};
    k.layer_percent[0] = 90;
    k.layer_percent[1] = 8;
    k.layer_percent[2] = 2;
    k.swap_speed = 6;
    k.drop_speed = 8;
    k.charge_percent = 10;
    k.min_combo = 3;
    k.match3 = 10;
    k.match4_bonus = 5;
    tile_game.started = 1;
    tile_game.start_time = i32(sys.game_time_ms);
}

// Plain tiles of the given kinds, at home.
void fill(i32 (*kind)(i32 r, i32 c)) {
    for (i32 r = 0; r < kSize; ++r)
        for (i32 c = 0; c < kSize; ++c) {
            TileGameCell& cell = tile_game.cells[r][c];
            cell.type = kind(r, c);
            cell.layers = 1;
            cell.optional = cell.falling = cell.swapping = 0;
            cell.snap_home();
        }
}

// The board of one kind: every row and column is a run.
void one_kind() {
    fill([](i32, i32) { return 1; });
    tile_game.state = TileGame::SCAN;
}

// Four kinds in a pattern where no swap lines up three.
void no_move() {
    fill([](i32 r, i32 c) { return i32("abcdabcdab"[c] - 'a' + 1 + (r % 2) * 2) % 4 + 1; });
    tile_game.state = TileGame::FIND_MOVE;
}

// Ticks the board until it waits for the player; the number of ticks.
i32 play_to_idle() {
    i32 ticks = 0;
    do {
        sys.game_time_ms += 33;
        tile_game.process();
        ++ticks;
    } while (tile_game.state != TileGame::IDLE && ticks < kTickLimit);
    return ticks;
}

void run(benchmark::State& state, i32 types, void (*prepare)()) {
    const i16 saved = ingred_res.count;
    misc.set_random_seed(77);
    sys.elapsed_ms = 33;
    set_up_board(types);
    prepare();
    if (prepare == no_move && tile_game.find_move()) state.SkipWithError("the fixture has a move");
    play_to_idle();  // the first round grows the board's lists
    u64 blocks = 0;
    unsigned long allocations = 0;
    i64 ticks = 0;
    for (auto _ : state) {
        state.PauseTiming();
        prepare();
        state.ResumeTiming();
        const u64 before = mem.blocks_made();
        HeapAllocations heap;
        ticks += play_to_idle();
        allocations += heap.made();
        blocks += mem.blocks_made() - before;
    }
    if (tile_game.state != TileGame::IDLE) state.SkipWithError("the board never settled");
    const double n = ticks > 0 ? double(ticks) : 1.0;
    state.counters["ticks_per_round"] = benchmark::Counter(double(ticks), benchmark::Counter::kAvgIterations);
    state.counters["time_per_tick"] = benchmark::Counter(n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["heap_blocks_per_tick"] = benchmark::Counter(double(blocks) / n);
    state.counters["allocs_per_tick"] = benchmark::Counter(double(allocations) / n);
    tile_game.reset(false);
    ingred_res.count = saved;
}

void BM_Cascade(benchmark::State& state) { run(state, kTypes, one_kind); }
void BM_Reshuffle(benchmark::State& state) { run(state, 4, no_move); }
BENCHMARK(BM_Cascade)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Reshuffle)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return run_plain_benchmarks(argc, argv); }
