// The application's tick on the headless device: the engine started as the
// program starts it on the sample data set, then one tick of the main loop
// per iteration (frame clear, input, clock, present) on the virtual clock.
// Besides the time, it counts the tracked heap's blocks made per tick, which
// is zero in steady state.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "bench/bench_support.h"
#include "engine/app/entry.h"
#include "engine/app/input_device.h"
#include "engine/app/profiler.h"
#include "engine/app/sys.h"
#include "engine/app/sys_frame_regulator.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "engine/device/sys3d.h"
#include "platform/clock.h"
#include "platform/d3d9_headless.h"
#include "platform/video.h"

namespace {

constexpr i32 kTickRate = 500;
constexpr u32 kTickMs = 1000 / kTickRate;

// The start of `start_game` and of `Sys::run` and `Sys::main_loop` up to the
// first tick, without the loop itself.
bool start_engine(const BenchData& data) {
    setenv("VANTRELLO_DOCUMENTS", data.home().c_str(), 1);
    if (!plat::select_video_backend(plat::VideoBackend::headless)) return false;
    plat::use_virtual_clock(true);
    create_save_folder(nullptr);
    load_config_files();
    if (!sys.init(nullptr)) return false;
    if (sys3d.device) sys3d.create_depth_surface(1024, 1024);
    sys.set_game_mode(GAME_MODE_CITY, true);
    input_device.drain();
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    // A headless window is never shown, so nothing activates it.
    sys.active = 1;
    cpu_usage.init(nullptr);
    cpu_usage.read_time_stamp(&sys.cycle_mark);
    const u32 now = misc.get_time_ms();
    frame_regulator.init(kTickRate, kTickRate, 0, now);
    sys.last_tick_time = now;
    sys.game_time_ms = now;
    return true;
}

void tick() {
    plat::advance_virtual_clock(kTickMs);
    sys.run_tick();
    frame_regulator.end_frame();
}

void BM_Tick(benchmark::State& state) {
    // Warm-up: the first ticks make what later ticks reuse.
    for (int i = 0; i < 16; ++i) tick();
    const u64 made = mem.blocks_made();
    const i32 drawn = sys.frames_drawn;
    const unsigned clears = plat::d3d_call_count(plat::D3DCall::Clear);
    const unsigned presents = plat::d3d_call_count(plat::D3DCall::Present);
    for (auto _ : state) tick();
    state.SetItemsProcessed(state.iterations());
    auto per_tick = [](double total) { return benchmark::Counter(total, benchmark::Counter::kAvgIterations); };
    state.counters["frames_per_tick"] = per_tick(sys.frames_drawn - drawn);
    state.counters["clears_per_tick"] = per_tick(plat::d3d_call_count(plat::D3DCall::Clear) - clears);
    state.counters["presents_per_tick"] = per_tick(plat::d3d_call_count(plat::D3DCall::Present) - presents);
    state.counters["heap_blocks_per_tick"] = per_tick(double(mem.blocks_made() - made));
}
BENCHMARK(BM_Tick);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    BenchData data;
    data.enter();
    if (!start_engine(data)) {
        std::fprintf(stderr, "bench_tick: the engine did not start\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // As at the end of the program: the window goes and takes the engine along.
    sys.shutdown();
    cpu_usage.release();
    return 0;
}
