// Running particle effects (the sample kitchen smoke, from the sample
// PSCRIPT.RES) started through the particle manager in one scene group on
// the headless device as the program sets it up: one iteration is one tick
// 50 ms of game time after the last, every effect updated for the view
// (emission, motion, events and its quads built into its mesh). The
// argument is the number of effects, on a square grid; they run for twenty
// seconds first so that their particle pools are full, and the cost per
// effect shows how the tick grows with them. Besides the time, the tracked
// heap's blocks and the whole process's allocations per tick are counted
// over ticks of their own after that: both are 0 in steady state.
#include <benchmark/benchmark.h>

#include <cmath>

#include "bench/bench_support.h"
#include "engine/app/sys.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "engine/device/texture_directory.h"
#include "engine/fx/particle_emitter.h"
#include "engine/fx/particle_emitter_res.h"
#include "engine/fx/particle_manager.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_group.h"
#include "engine/scene/view.h"
#include "tests/support/heap_allocations.h"

namespace {

constexpr float kSpacing = 60.0f;
// The view's distance per effect of the grid's side: the whole grid in sight.
constexpr float kDistancePerColumn = 120.0f;
constexpr i32 kTickMs = 50;
constexpr int kWarmUpTicks = 400;
constexpr int kCountedTicks = 400;

struct Chimneys {
    ParticleEmitterRes res;
    ParticleManager manager;
    Scene scene;
    View view;
    // The compiled kitchen smoke; null when the sample set lacks it.
    ParticleEmitter* smoke = nullptr;

    explicit Chimneys(int count) {
        const int row = int(std::ceil(std::sqrt(double(count))));
        misc.set_random_seed(23);
        res.load();
        // Scripts are found by their file name, extension included.
        char name[] = "KITCHEN_SMOKE.TXT";
        const ParticleEmitterEntry* entry = res.entry(res.create(name, true));
        smoke = entry ? entry->definition : nullptr;
        if (!smoke) return;
        scene.reset();
        scene.init();
        SceneGroup* group = scene.add_group();
        const float half = float(row) * kSpacing;
        const Box3 ground{{-half, -half, -100}, {half, half, 400}};
        group->init(&ground);
        for (int i = 0; i < count; i++) {
            const D3DVECTOR at{(float(i % row) - float(row) / 2.0f) * kSpacing,
                               (float(i / row) - float(row) / 2.0f) * kSpacing, 0};
            manager.spawn(group, smoke, D3DVECTOR{0, 0, 0}, at, 1, 0.0f, 0, 0, nullptr);
        }
        aim_bench_view(view, scene, kDistancePerColumn * float(row));
    }
    ~Chimneys() {
        manager.delete_all();
        res.free();
        view.free();
        scene.free();
    }
    void tick() {
        sys.game_time_ms += kTickMs;
        manager.display(&view);
    }
    int live() {
        int total = 0;
        for (int h = 1; h <= manager.instance_count(); h++)
            if (ParticleInstance* fx = manager.instance(h)) total += fx->emitter.live_count();
        return total;
    }
};

void BM_ParticleTick(benchmark::State& state) {
    const int count = int(state.range(0));
    Chimneys chimneys(count);
    if (!chimneys.smoke) {
        state.SkipWithError("the sample kitchen smoke script did not compile");
        return;
    }
    for (int i = 0; i < kWarmUpTicks; i++) chimneys.tick();
    // Counted over ticks of their own: the benchmark's timing loop
    // allocates for its own bookkeeping.
    const i32 blocks = mem.block_count();
    HeapAllocations allocations;
    for (int i = 0; i < kCountedTicks; i++) chimneys.tick();
    const double allocs = double(allocations.made()) / kCountedTicks;
    const double grown = double(mem.block_count() - blocks) / kCountedTicks;
    for (auto _ : state) chimneys.tick();
    state.counters["heap_blocks_per_tick"] = benchmark::Counter(grown);
    state.counters["allocs_per_tick"] = benchmark::Counter(allocs);
    state.counters["live_particles"] = benchmark::Counter(chimneys.live());
    // Seconds of processor time per effect and tick.
    state.counters["per_effect"] =
        benchmark::Counter(double(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ParticleTick)->ArgName("effects")->Arg(1)->Arg(25)->Arg(100)->Arg(400)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    BenchData data;
    data.enter();
    start_as_program(false);
    if (!start_headless_device("bench_particles")) return 1;
    texture_directory.add_folder("TEXTURE\\", true, nullptr, false);
    sys.game_time_ms = 1000;
    sys.tick_game_time_ms = kTickMs;
    take_bench_flags(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    stop_headless_device();
    return 0;
}
