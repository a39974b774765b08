// The walk mesh on the two-room sample: point queries spread over both rooms
// and the door, and path searches between random points of the two rooms.
// `heap_blocks_per_search` counts the tracked heap's blocks made per search:
// 0 in steady state, since the search keeps its state in the polygons.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "engine/base/mem.h"
#include "engine/base/mem_file.h"
#include "engine/nav/path_mesh.h"
#include "engine/nav/way_points.h"
#include "tools/datagen/walk_mesh_writer.h"

namespace {

constexpr int kPointQueries = 10000;
constexpr int kSearches = 1000;
constexpr i32 kBudget = 200;

void load_two_rooms(PathMesh& mesh) {
    std::string bytes =
        datagen::write_walk_mesh(datagen::read_walk_mesh_source(VANTRELLO_DATA_SOURCES "/walkmesh/two_rooms.txt"));
    FileMem file;
    file.open_mem(bytes.data(), i32(bytes.size()), false, true);
    mesh.read(file);
}

std::vector<D3DVECTOR> points(int n, float x0, float x1, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> x(x0, x1), y(0, 200);
    std::vector<D3DVECTOR> out;
    for (int i = 0; i < n; i++) out.push_back({float(int(x(rng))), float(int(y(rng))), 0});
    return out;
}

void BM_PointQueries(benchmark::State& state) {
    PathMesh mesh;
    load_two_rooms(mesh);
    const std::vector<D3DVECTOR> at = points(kPointQueries, -20, 520, 7);
    for (auto _ : state) {
        i32 found = 0;
        for (const D3DVECTOR& p : at) found += mesh.find_polygon(p.x, p.y, 0);
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * kPointQueries);
}
BENCHMARK(BM_PointQueries);

void BM_PathSearches(benchmark::State& state) {
    PathMesh mesh;
    load_two_rooms(mesh);
    const std::vector<D3DVECTOR> from = points(kSearches, 5, 195, 11), to = points(kSearches, 305, 495, 13);
    WayPointList list;
    mesh.find_path(from[0], to[0], &list, 10, 0, kBudget, 0, 0, 0);  // every polygon gets its search arrays
    u64 blocks = 0;
    for (auto _ : state) {
        const u64 before = mem.blocks_made();
        i32 reached = 0;
        for (int i = 0; i < kSearches; i++) reached += mesh.find_path(from[i], to[i], &list, 10, 0, kBudget, 0, 0, 0);
        blocks += mem.blocks_made() - before;
        benchmark::DoNotOptimize(reached);
    }
    state.SetItemsProcessed(state.iterations() * kSearches);
    state.counters["heap_blocks_per_search"] = double(blocks) / double(state.iterations() * kSearches);
}
BENCHMARK(BM_PathSearches);

}  // namespace

BENCHMARK_MAIN();
