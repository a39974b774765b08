// The collision geometry's queries on a fixed table of random cases: one
// iteration runs one query over the whole table. The queries keep no state
// and allocate nothing, so the time is the geometry's own.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "bench/bench_support.h"
#include "engine/physics/overlap.h"
#include "engine/physics/sweep.h"

namespace {

constexpr int kCases = 1024;

struct Case {
    Sphere3 sphere;
    Cylinder3 cylinder;
    Box3 box;
    OrientedBox3 obb;
    D3DVECTOR v;
};

// A seeded table of shapes near a unit box at the origin, moving toward it.
const std::vector<Case>& cases() {
    // Built on the first call and kept for the process, so every benchmark here queries the same
    // cases. The fixed seed repeats the table from run to run; another standard library may draw
    // other values from it.
    static const std::vector<Case> table = [] {
        std::mt19937 rng(20261213);
        auto u = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
        std::vector<Case> out(kCases);
        for (Case& c : out) {
            D3DVECTOR at{u(-5, 5), u(-5, 5), u(-2, 2)};
            c.sphere = Sphere3{at, u(0.2f, 1)};
            c.cylinder = Cylinder3{at, u(0.2f, 1), u(0.5f, 2)};
            c.box = Box3{{-1, -1, -1}, {u(0, 2), u(0, 2), u(0, 2)}};
            D3DMATRIX turn;
            matrix_from_angles(&turn, u(-3, 3), u(-3, 3), u(-3, 3));
            obb_from_box_transformed(&c.obb, Box3{{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}}, turn);
            // Set after the turn, so the turned box shares its centre with the sphere and the
            // cylinder.
            c.obb.centre = at;
            // Each axis gets its own factor, so paths pass near the origin rather than all through
            // it. With at.x = 4, a factor of 0.5 gives -2 and x = 2 after one unit of time; 1.5
            // gives -6 and x = -2.
            c.v = D3DVECTOR{-at.x * u(0.5f, 1.5f), -at.y * u(0.5f, 1.5f), -at.z * u(0.5f, 1.5f)};
        }
        return out;
    }();
    return table;
}

template <typename Query>
void run(benchmark::State& state, Query query) {
    // Fetched before the timing loop, which keeps building the table out of the measured time.
    const std::vector<Case>& table = cases();
    i64 contacts = 0;
    for (auto _ : state) {
        for (const Case& c : table) contacts += query(c);
    }
    // Using the sum keeps the compiler from dropping the queries as dead code.
    benchmark::DoNotOptimize(contacts);
    // Counts single queries, 1024 to an iteration, so the reported rate is queries per second.
    state.SetItemsProcessed(state.iterations() * kCases);
}

void BM_SweepSphereBox(benchmark::State& state) {
    run(state, [](const Case& c) {
        float t;
        return sweep_sphere_aabb(&t, &c.sphere, &c.v, &c.box);
    });
}
BENCHMARK(BM_SweepSphereBox);

void BM_SweepCylinderBox(benchmark::State& state) {
    run(state, [](const Case& c) {
        float t;
        return sweep_cylinder_aabb(&t, c.cylinder, c.v, c.box);
    });
}
BENCHMARK(BM_SweepCylinderBox);

void BM_SweepTurnedBoxBox(benchmark::State& state) {
    run(state, [](const Case& c) {
        float t;
        return sweep_obb_aabb(&t, c.obb, c.v, c.box);
    });
}
BENCHMARK(BM_SweepTurnedBoxBox);

void BM_SweepSphereCylinder(benchmark::State& state) {
    const Cylinder3 post{{0, 0, 0}, 1, 2};
    run(state, [&](const Case& c) {
        // Only the returned result is summed; the time written to t is ignored.
        float t;
        return sweep_sphere_cylinder(&t, c.sphere, c.v, post);
    });
}
BENCHMARK(BM_SweepSphereCylinder);

void BM_TurnedBoxMeetsBox(benchmark::State& state) {
    // Tests the shapes where they stand; the case's motion is not used.
    run(state, [](const Case& c) { return obb_meets_aabb(c.obb, c.box); });
}
BENCHMARK(BM_TurnedBoxMeetsBox);

}  // namespace

int main(int argc, char** argv) { return run_plain_benchmarks(argc, argv); }
