// Animated skinned actors of one definition (the sample person walking)
// standing in one scene group, drawn through the scene on the headless
// device as the program sets it up: one iteration is one frame 33 ms of
// game time after the last, every actor culled, posed, deformed and drawn.
// The first argument chooses the skinning: 0 on the processor (each actor
// drawn on its own), 1 on the device when it can (actors batched 16 at a
// time); the second is the number of actors, on a square grid the view
// takes in whole, so that the cost per actor shows how a crowd grows.
// Besides the time, the tracked heap's blocks and the whole process's
// allocations per frame are counted: both are 0 in steady state.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "bench/bench_support.h"
#include "engine/app/sys.h"
#include "engine/base/mem.h"
#include "engine/device/sys3d.h"
#include "engine/model/actor.h"
#include "engine/model/actor_def.h"
#include "engine/model/anim_def.h"
#include "engine/model/bone_tree.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_group.h"
#include "engine/scene/view.h"
#include "platform/d3d9_headless.h"
#include "tests/support/heap_allocations.h"

namespace {

constexpr float kSpacing = 80.0f;
// The view's distance per actor of the grid's side: the whole grid in sight.
constexpr float kDistancePerColumn = 120.0f;
constexpr u32 kFrameMs = 33;
constexpr int kWarmUpFrames = 8;
constexpr int kCountedFrames = 16;

struct Crowd {
    AnimDef anim{};
    ActorDef def{};
    Scene scene;
    View view;
    std::vector<Actor*> actors;

    Crowd(u8 device_skinning, int count) {
        const int row = int(std::ceil(std::sqrt(double(count))));
        bone_name_res.init_fixed();
        sys3d.gpu_skinning = device_skinning;
        anim.reset();
        def.reset();
        anim.load("ANIM\\", "MAN", false);
        def.load("MODEL\\", "MAN", device_skinning, "MAN", &anim, 0x301);
        scene.reset();
        scene.init();
        SceneGroup* group = scene.add_group();
        const float half = float(row) * kSpacing;
        const Box3 ground{{-half, -half, -100}, {half, half, 400}};
        group->init(&ground);
        for (int i = 0; i < count; i++) {
            Actor* a = new Actor;
            a->init();
            a->def = &def;
            a->anim = &anim;
            a->build();
            a->set_position_xyz((float(i % row) - float(row) / 2.0f) * kSpacing,
                                (float(i / row) - float(row) / 2.0f) * kSpacing, 0);
            a->set_yaw(float(i) * 0.7f);
            a->play_animation(&anim, "walk", 0, 1, 0, 0);
            group->add_actor(a);
            actors.push_back(a);
        }
        aim_bench_view(view, scene, kDistancePerColumn * float(row));
    }
    ~Crowd() {
        for (Actor* a : actors) {
            a->free();
            delete a;
        }
        view.free();
        scene.free();
        def.destroy();
        anim.release(false);
        bone_name_res.deinit();
    }
    void frame() {
        sys.game_time_ms += kFrameMs;
        sys.last_tick_time += kFrameMs;
        sys3d.device->BeginScene();
        scene.draw(&view);
        sys3d.device->EndScene();
    }
};

void BM_CrowdFrame(benchmark::State& state) {
    const int count = int(state.range(1));
    Crowd crowd(u8(state.range(0)), count);
    for (int i = 0; i < kWarmUpFrames; i++) crowd.frame();
    int drawn = 0;
    for (Actor* a : crowd.actors) drawn += a->drawn;
    // Counted over frames of their own: the benchmark's timing loop
    // allocates for its own bookkeeping.
    const i32 blocks = mem.block_count();
    HeapAllocations allocations;
    for (int i = 0; i < kCountedFrames; i++) crowd.frame();
    const double allocs = double(allocations.made()) / kCountedFrames;
    const double grown = double(mem.block_count() - blocks) / kCountedFrames;
    for (auto _ : state) crowd.frame();
    state.counters["heap_blocks_per_frame"] = benchmark::Counter(grown);
    state.counters["allocs_per_frame"] = benchmark::Counter(allocs);
    state.counters["actors_drawn"] = benchmark::Counter(drawn);
    // Seconds of processor time per actor and frame.
    state.counters["per_actor"] =
        benchmark::Counter(double(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_CrowdFrame)
    ->ArgNames({"gpu_skinning", "actors"})
    ->ArgsProduct({{0, 1}, {250, 500, 1000, 2000}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    BenchData data;
    data.enter();
    start_as_program(false);
    if (!start_headless_device("bench_actors")) return 1;
    sys.game_time_ms = 1000;
    sys.last_tick_time = 1000;
    take_bench_flags(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    stop_headless_device();
    return 0;
}
