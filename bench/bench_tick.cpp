// The application's main loop on the headless device: the engine started as
// the program starts it on the sample data set (the hooks main.cpp installs,
// the game-play table loaded), then per iteration the
// loop's passes up to and including one tick (message pump, frame clear,
// input, clock, present) on the virtual clock, exactly as the program runs
// them. A second benchmark draws a busy interface frame through the canvas
// with the sample fonts and renders it. Besides the time, both count the
// tracked heap's blocks and the whole process's heap allocations per
// iteration, which are zero in steady state.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "bench/bench_support.h"
#include "engine/app/entry.h"
#include "engine/app/game_play_hook.h"
#include "engine/app/input_device.h"
#include "engine/app/profiler.h"
#include "engine/app/sys.h"
#include "engine/app/sys_frame_regulator.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "engine/device/sys3d.h"
#include "engine/app/help_system.h"
#include "engine/app/config.h"
#include "engine/ui2d/canvas.h"
#include "engine/ui2d/font.h"
#include "platform/clock.h"
#include "platform/d3d9_headless.h"
#include "platform/video.h"
#include "tests/support/heap_allocations.h"

namespace {

// The start of `start_game` and of `Sys::run` up to the first tick of the
// main loop, without the loop itself, with the hooks main.cpp installs and
// the game-play table the game keeps loaded (the shell reads its music cue
// delay from it).
bool start_engine(const BenchData& data) {
    setenv("VANTRELLO_DOCUMENTS", data.home().c_str(), 1);
    unsetenv("VANTRELLO_TICKS");
    // No sound card needed: OpenAL Soft's null output, as the tests run.
    setenv("ALSOFT_DRIVERS", "null", 0);
    start_as_program(false);
    if (!plat::select_video_backend(plat::VideoBackend::headless)) return false;
    plat::use_virtual_clock(true);
    create_save_folder(nullptr);
    load_config_files();
    if (!sys.init(nullptr)) return false;
    game_play_hook->load();
    if (sys3d.device) sys3d.create_depth_surface(1024, 1024);
    sys.set_game_mode(GAME_MODE_CITY, true);
    input_device.drain();
    // A headless window is never shown, so nothing activates it.
    sys.active = 1;
    sys.begin_main_loop(0);
    return true;
}

// The main loop's passes up to and including its next tick.
void tick() {
    const u32 ran = sys.ticks_run;
    while (sys.ticks_run == ran && !sys.quit) sys.loop_pass();
}

void BM_Tick(benchmark::State& state) {
    // Warm-up: the first ticks make what later ticks reuse (the first music
    // cue opens the music's sound context).
    for (int i = 0; i < 16; ++i) tick();
    // Allocations are counted over ticks of their own, some 13 minutes of
    // the loop's 2 ms ticks, in which the city's music cue (every four
    // minutes) repeats: the benchmark's timing loop allocates for its own
    // bookkeeping.
    constexpr int kCountedTicks = 400000;
    const u64 made = mem.blocks_made();
    HeapAllocations heap;
    for (int i = 0; i < kCountedTicks; ++i) tick();
    const double allocations = double(heap.made()) / kCountedTicks;
    const double blocks = double(mem.blocks_made() - made) / kCountedTicks;
    const i32 drawn = sys.frames_drawn;
    const unsigned clears = plat::d3d_call_count(plat::D3DCall::Clear);
    const unsigned presents = plat::d3d_call_count(plat::D3DCall::Present);
    for (auto _ : state) tick();
    state.SetItemsProcessed(state.iterations());
    auto per_tick = [](double total) { return benchmark::Counter(total, benchmark::Counter::kAvgIterations); };
    state.counters["frames_per_tick"] = per_tick(sys.frames_drawn - drawn);
    state.counters["clears_per_tick"] = per_tick(plat::d3d_call_count(plat::D3DCall::Clear) - clears);
    state.counters["presents_per_tick"] = per_tick(plat::d3d_call_count(plat::D3DCall::Present) - presents);
    state.counters["heap_blocks_per_tick"] = benchmark::Counter(blocks);
    state.counters["allocs_per_tick"] = benchmark::Counter(allocations);
}
BENCHMARK(BM_Tick);

// Two help boxes, a paragraph of body text, a panel's worth of filled and
// outlined rectangles and a column of single lines: some 1,500 quads.
void interface_frame() {
    help_system.level = 2;
    help_system.draw_box(100, 50, "Dining room", "Tables, chairs and the menu on the wall.", HelpSystem::PASS_LINES);
    help_system.draw_box(100, 50, "Dining room", "Tables, chairs and the menu on the wall.", HelpSystem::PASS_TEXT);
    for (i16 row = 0; row < 12; ++row)
        for (i16 col = 0; col < 16; ++col) {
            const i16 x = i16(20 + col * 60), y = i16(200 + row * 40);
            canvas.put_texture(x, y, i16(x + 50), i16(y + 30), nullptr, {.colour = 0xCC336699u}, 3);
            canvas.draw_frame(x, y, i16(x + 50), i16(y + 30), 1, nullptr, {.colour = 0xFFFFFFFFu});
        }
    font_verdana_10.put_paragraph(520, 40, 1000, 180,
                                  "The kitchen keeps four chefs busy from noon to midnight. Orders come in from the "
                                  "floor, dishes go out hot, and the dining room fills again before the last table "
                                  "is cleared. Prices follow the market; the menu follows the season.",
                                  0xFFFFFFFFu, {.gap = 4, .modes = {1, 2, 0}});
    for (i32 line = 0; line < 10; ++line)
        font_verdana_12_bold.put_text(20, 20 + line * 16, "Restaurant figures of the month", 0xFFFFCC00u, 400, 0,
                                      {1, 2, 0}, {});
    canvas.render();
}

void BM_InterfaceFrame(benchmark::State& state) {
    const u8 saved_help = game_config.context_help;
    game_config.context_help = 2;
    for (int i = 0; i < 4; ++i) interface_frame();
    const u64 made = mem.blocks_made();
    const unsigned draws = plat::d3d_draw_count();
    HeapAllocations heap;
    for (auto _ : state) interface_frame();
    const unsigned long allocations = heap.made();
    state.SetItemsProcessed(state.iterations());
    auto per_frame = [](double total) { return benchmark::Counter(total, benchmark::Counter::kAvgIterations); };
    state.counters["heap_blocks_per_frame"] = per_frame(double(mem.blocks_made() - made));
    state.counters["allocs_per_frame"] = per_frame(double(allocations));
    state.counters["draws_per_frame"] = per_frame(double(plat::d3d_draw_count() - draws));
    game_config.context_help = saved_help;
    help_system.level = 0;
}
BENCHMARK(BM_InterfaceFrame);

}  // namespace

int main(int argc, char** argv) {
    take_bench_flags(&argc, argv);
    BenchData data;
    data.enter();
    if (!start_engine(data)) {
        std::fprintf(stderr, "bench_tick: the engine did not start\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // As at the end of the program: the game's table goes, then the window
    // takes the engine along.
    game_play_hook->release();
    sys.shutdown();
    cpu_usage.release();
    return 0;
}
