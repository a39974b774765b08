// The walk mesh on the two-room sample: point queries spread over both rooms
// and the door, and path searches between random points of the two rooms.
// The path graph on a 100 x 100 lattice of link pairs: route searches as the
// walkers make them and nearest-point queries. `heap_blocks_per_search`
// counts the tracked heap's blocks made per search and `allocs_per_search`
// the whole process's allocations: 0 in steady state, since the searches
// keep their state in the polygons and nodes.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "bench/bench_support.h"
#include "engine/base/mem.h"
#include "engine/base/mem_file.h"
#include "engine/nav/path_mesh.h"
#include "engine/nav/path_nodes.h"
#include "engine/nav/way_points.h"
#include "tests/engine/nav/path_graph_fixtures.h"
#include "tests/support/heap_allocations.h"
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

// The graph: 100 x 100 nodes 100 units apart, each joined to its right and
// upper neighbour by a link each way.
constexpr i32 kLatticeSide = 100;
constexpr float kLatticeStep = 100;
constexpr int kGraphSearches = 1000;
constexpr int kGraphQueries = 10000;
// What the walkers ask for.
constexpr float kWalkerRadius = 0;
constexpr i32 kWalkerBudget = 50;

std::vector<D3DVECTOR> lattice_points(PathNodes& g, int n, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<i32> id(1, g.node_count());
    std::vector<D3DVECTOR> out;
    for (int i = 0; i < n; i++) out.push_back(g.get_node(id(rng))->position);
    return out;
}

void BM_GraphRouteSearches(benchmark::State& state) {
    PathNodes g;
    g.init();
    path_test::lattice(g, kLatticeSide, kLatticeStep);
    const std::vector<D3DVECTOR> from = lattice_points(g, kGraphSearches, 17),
                                 to = lattice_points(g, kGraphSearches, 19);
    PathRoute route;
    // Every node takes part in one search, so that it has its children
    // array, and the route its longest list.
    for (i32 n = 1; n <= g.node_count(); n++)
        g.find_route(g.get_node(n)->position, g.get_node(n % g.node_count() + 1)->position, &route, kWalkerRadius,
                     kWalkerBudget, nullptr);
    for (int i = 0; i < kGraphSearches; i++)
        g.find_route(from[i], to[i], &route, kWalkerRadius, kWalkerBudget, nullptr);
    u64 blocks = 0;
    unsigned long allocations = 0;
    for (auto _ : state) {
        const u64 before = mem.blocks_made();
        HeapAllocations heap;
        i32 reached = 0;
        for (int i = 0; i < kGraphSearches; i++)
            reached += g.find_route(from[i], to[i], &route, kWalkerRadius, kWalkerBudget, nullptr);
        allocations += heap.made();
        blocks += mem.blocks_made() - before;
        benchmark::DoNotOptimize(reached);
    }
    const double searches = double(state.iterations()) * kGraphSearches;
    state.SetItemsProcessed(state.iterations() * kGraphSearches);
    state.counters["heap_blocks_per_search"] = double(blocks) / searches;
    state.counters["allocs_per_search"] = double(allocations) / searches;
}
BENCHMARK(BM_GraphRouteSearches);

void BM_GraphNearestPoints(benchmark::State& state) {
    PathNodes g;
    g.init();
    path_test::lattice(g, kLatticeSide, kLatticeStep);
    std::mt19937 rng(23);
    std::uniform_real_distribution<float> coordinate(-50, kLatticeSide * kLatticeStep);
    std::vector<D3DVECTOR> at;
    for (int i = 0; i < kGraphQueries; i++) at.push_back({coordinate(rng), coordinate(rng), 0});
    g.build_tree();
    unsigned long allocations = 0;
    for (auto _ : state) {
        HeapAllocations heap;
        i32 found = 0;
        for (const D3DVECTOR& p : at) found += g.nearest_point(p, kWalkerRadius, nullptr);
        allocations += heap.made();
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * kGraphQueries);
    state.counters["allocs_per_query"] = double(allocations) / (double(state.iterations()) * kGraphQueries);
}
BENCHMARK(BM_GraphNearestPoints);

}  // namespace

int main(int argc, char** argv) { return run_plain_benchmarks(argc, argv); }
