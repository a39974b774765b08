// The grid path finder on a furnished 48 x 48 floor: a walled kitchen with
// counters along its walls and a door frame, a dining room of tables with a
// chair on either side in rows with aisles between them, and restrooms with
// a door of their own. One iteration is 1,000 searches as the units make
// them (a 2 x 2 walker hidden while it searches, its 2 x 2 target opened,
// randomised choices, the route read back as corners into a kept buffer),
// alternating customers, who stay out of the kitchen, with staff, between
// seeded random open spots. Goal (Release): 10,000 searches a second or
// more; `heap_blocks_per_search` (the tracked heap) and `allocs_per_search`
// (the whole process) 0, since the path finder's pools are made once.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "bench/bench_support.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "game/interior/floor.h"
#include "game/interior/path_finder.h"
#include "tests/support/heap_allocations.h"

namespace {

constexpr i32 kSide = 48;
constexpr int kSearches = 1000;
constexpr u8 kKitchenValue = 1, kRestroomValue = 2;
constexpr i16 kRouteCapacity = 64;

struct Trip {
    i32 x0, y0, x1, y1, mode;
};

// Walls on the border of a room's rectangle, its type inside, and a door
// frame of two cells in its wall.
void room(Floor& floor, i32 x1, i32 y1, i32 x2, i32 y2, u8 value, i32 door_x, i32 door_y) {
    floor.set_cells(x1, y1, x2, y2, Floor::WALL_CAN_SHARE);
    floor.set_cells(x1 + 1, y1 + 1, x2 - 1, y2 - 1, Floor::OPEN);
    floor.set_cell_values(x1 + 1, y1 + 1, x2 - 1, y2 - 1, value);
    floor.set_cells(door_x, door_y, door_x + 1, door_y, Floor::DOOR_FRAME);
}

void furnish(Floor& floor) {
    floor.init_plain(kSide, kSide, nullptr, 0, Floor::LAYOUT_FRAME, nullptr);
    // The kitchen: counters along its top and left walls, an island.
    room(floor, 0, 0, 17, 15, kKitchenValue, 8, 15);
    floor.set_cells(1, 1, 16, 2, Floor::BLOCKED_ITEM);
    floor.set_cells(1, 3, 2, 14, Floor::BLOCKED_ITEM);
    floor.set_cells(7, 7, 12, 9, Floor::BLOCKED_ITEM);
    // Restrooms in the far corner, two stalls inside.
    room(floor, 34, 36, 47, 47, kRestroomValue, 38, 36);
    floor.set_cells(36, 43, 38, 46, Floor::BLOCKED_ITEM);
    floor.set_cells(42, 43, 44, 46, Floor::BLOCKED_ITEM);
    // The dining room: 2 x 2 tables with a chair each side, aisles of two
    // cells or more between them.
    for (i32 y = 4; y + 2 < kSide - 1; y += 6) {
        for (i32 x = 22; x + 3 < kSide - 1; x += 7) {
            if (y >= 34 && x >= 33) continue;  // the restrooms
            floor.set_cells(x, y, x + 1, y + 1, Floor::BLOCKED_ITEM);
            floor.set_cells(x - 1, y, x - 1, y, Floor::BLOCKED_ITEM);
            floor.set_cells(x + 2, y + 1, x + 2, y + 1, Floor::BLOCKED_ITEM);
        }
    }
    for (i32 y = 20; y + 2 < kSide - 1; y += 6) {
        for (i32 x = 3; x + 3 < 20; x += 6) {
            floor.set_cells(x, y, x + 1, y + 1, Floor::BLOCKED_ITEM);
            floor.set_cells(x, y - 1, x, y - 1, Floor::BLOCKED_ITEM);
            floor.set_cells(x + 1, y + 2, x + 1, y + 2, Floor::BLOCKED_ITEM);
        }
    }
}

// Open 2 x 2 spots; customers' only outside the kitchen.
std::vector<Trip> trips(const Floor& floor, unsigned seed) {
    std::vector<std::pair<i32, i32>> spots, guest_spots;
    for (i32 y = 0; y + 1 < kSide; ++y) {
        for (i32 x = 0; x + 1 < kSide; ++x) {
            if (!floor.is_area_open(x, y, x + 1, y + 1, false)) continue;
            spots.emplace_back(x, y);
            if (floor.cell(x, y)->room_value != kKitchenValue && floor.cell(x + 1, y + 1)->room_value != kKitchenValue)
                guest_spots.emplace_back(x, y);
        }
    }
    std::mt19937 rng(seed);
    std::vector<Trip> out;
    for (int i = 0; i < kSearches; ++i) {
        const i32 mode = i % 2 ? PathFinder::MODE_STAFF : PathFinder::MODE_CUSTOMER;
        const auto& from = mode == PathFinder::MODE_STAFF ? spots : guest_spots;
        const auto a = from[rng() % from.size()], b = from[rng() % from.size()];
        out.push_back({a.first, a.second, b.first, b.second, mode});
    }
    return out;
}

void BM_FurnishedFloorSearches(benchmark::State& state) {
    Floor floor;
    furnish(floor);
    path_finder.init();
    misc.set_random_seed(99);
    const std::vector<Trip> all = trips(floor, 5);
    // A unit's route buffer, kept from route to route; the path finder grows
    // it when a route has more corners.
    i16 capacity = kRouteCapacity;
    Waypoint* buffer = static_cast<Waypoint*>(MEM_ALLOC(capacity * i32(sizeof(Waypoint))));
    i32 count = 0, length = 0;
    auto run = [&](const Trip& t) {
        path_finder.set_params(2, 2, 0, t.mode, 1);
        // The walker stands on its spot, as units do.
        floor.set_cells(t.x0, t.y0, t.x0 + 1, t.y0 + 1, Floor::BLOCKED_UNIT);
        const bool reached =
            path_finder.find_path(&floor, t.x0, t.y0, t.x1, t.y1, t.x1, t.y1, t.x1 + 1, t.y1 + 1, true, true, 0, 0);
        path_finder.path_waypoints(&count, &length, &buffer, &capacity);
        floor.set_cells(t.x0, t.y0, t.x0 + 1, t.y0 + 1, Floor::OPEN);
        return reached;
    };
    for (const Trip& t : all) run(t);
    u64 blocks = 0;
    unsigned long allocs = 0;
    i64 reached = 0;
    for (auto _ : state) {
        const u64 before = mem.blocks_made();
        HeapAllocations heap;
        for (const Trip& t : all) reached += run(t);
        allocs += heap.made();
        blocks += mem.blocks_made() - before;
    }
    const double searches = double(state.iterations()) * kSearches;
    state.SetItemsProcessed(i64(searches));
    state.counters["reached"] = double(reached) / searches;
    state.counters["heap_blocks_per_search"] = double(blocks) / searches;
    state.counters["allocs_per_search"] = double(allocs) / searches;
    MEM_DEL(buffer);
    path_finder.deinit();
}
BENCHMARK(BM_FurnishedFloorSearches)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return run_plain_benchmarks(argc, argv); }
