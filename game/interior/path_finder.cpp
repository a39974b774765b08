// The grid path finder. The open list is an array of buckets indexed by f
// (newest first, so the last neighbour pushed, the straight-on move, wins
// ties); f from 456 up shares one bucket kept sorted. The stamp grid holds
// node number + stamp base per cell: raising the base by the previous
// search's node count makes every old entry read as unreached. A search
// never takes more than the pools hold: running out of nodes or of
// propagation entries ends it as a failure, which still leaves the tree for
// the nearest reachable node.
#include "game/interior/path_finder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/app/sys.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "game/interior/floor.h"

namespace {

constexpr i32 kDx[8] = {0, 1, 1, 1, 0, -1, -1, -1};
constexpr i32 kDy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
constexpr i32 kForwardMoves = 5;  // straight on, the diagonals beside it, the two sides
// Walker marks: taken off the grid for the search, and back.
constexpr u8 kWalkerAway = 1, kWalkerPresent = 2;
// The chances of taking the second or third node of a bucket (1 in n).
constexpr i32 kSecondChance = 200, kThirdChance = 300;
// Room sub-values customers stay out of: the kitchen and the room without walls.
constexpr u8 kKitchenValue = 1, kNoWallsValue = 4;
constexpr const char* kSourceName = "pfind.cpp";

// Walkable for the search's walkers: open floor or a door frame, and for
// customers outside the kitchen and the room without walls.
inline bool walkable(const Floor::Cell& c, i32 mode) {
    if (c.type != Floor::OPEN && c.type != Floor::DOOR_FRAME && c.type != Floor::UNIT_ON_FRAME) return false;
    return mode != PathFinder::MODE_CUSTOMER || (c.room_value != kKitchenValue && c.room_value != kNoWallsValue);
}

i32 box_distance(i32 ax, i32 ay, i32 bx, i32 by) { return std::max(std::abs(ax - bx), std::abs(ay - by)); }

// d, d+1, d-1, d+2, d-2, d+3, d-3, d+4 (mod 8).
i32 order_entry(i32 d, i32 i) {
    const i32 k = (i + 1) / 2;
    return (i % 2 == 1 ? d + k : d - k + 8) & 7;
}

i32 direction_of_step(i32 dx, i32 dy) {
    for (i32 d = 0; d < 8; ++d)
        if (kDx[d] == (dx > 0) - (dx < 0) && kDy[d] == (dy > 0) - (dy < 0)) return d;
    return 0;
}

// The start node's row: the direction from start to goal, with a leaning
// diagonal counting as straight.
i32 start_direction(i32 dx, i32 dy) {
    const i32 e = std::abs(dx), f = std::abs(dy), m = std::max(e, f);
    if (dx == 0) return dy > 0 ? 4 : 0;
    if (2 * e <= m) return dy > 0 ? 4 : 0;
    if (2 * f <= m) return dx > 0 ? 2 : 6;
    if (dx > 0) return dy > 0 ? 3 : 1;
    return dy > 0 ? 5 : 7;
}

}  // namespace

void PathFinder::init() {
    deinit();
    scratch = static_cast<u32*>(mem.alloc(kScratchCells * i32(sizeof(u32)), kSourceName, __LINE__));
    std::memset(stamps, 0, sizeof stamps);
    stamp_base = 0;
    floor = nullptr;
}

void PathFinder::deinit() {
    if (scratch) mem.del(scratch, kSourceName, __LINE__);
    scratch = nullptr;
}

void PathFinder::set_params(i16 footprint_width, i16 footprint_height, u8 unused, i32 new_mode, i32 new_randomise) {
    walker_width = footprint_width;
    walker_height = footprint_height;
    unused_param = unused;
    if (new_mode == MODE_CUSTOMER || new_mode == MODE_STAFF) mode = new_mode;
    randomise = new_randomise;
}

bool PathFinder::passable(i32 x, i32 y) const {
    if (x < 0 || y < 0 || x >= grid_width || y >= grid_height) return false;
    return walkable(*floor->cell(x, y), mode);
}

i32 PathFinder::heuristic(i32 x, i32 y) const { return box_distance(goal_x, goal_y, x, y); }

void PathFinder::mark_walker(i32 x0, i32 y0, u8 walker_mode) {
    for (i32 y = y0; y < y0 + walker_height; ++y) {
        for (i32 x = x0; x < x0 + walker_width; ++x) {
            if (!floor->in_grid(x, y)) continue;
            u8 type = floor->cell(x, y)->type;
            if (type == Floor::DOOR_FRAME || type == Floor::UNIT_ON_FRAME)
                type = walker_mode == kWalkerPresent ? Floor::UNIT_ON_FRAME : Floor::DOOR_FRAME;
            else if (type == Floor::STAGE || type == Floor::UNIT_ON_STAGE)
                type = walker_mode == kWalkerPresent ? Floor::UNIT_ON_STAGE : Floor::STAGE;
            else
                type = walker_mode;
            floor->set_cell_unseen(x, y, type);
        }
    }
}

bool PathFinder::find_path(Floor* target_floor, i32 x0, i32 y0, i32 x1, i32 y1, i32 rx1, i32 ry1, i32 rx2, i32 ry2,
                           bool hide_walker, bool open_target, i32 max_expansions, i32 tolerance) {
    if (!target_floor || !target_floor->cells || target_floor->width > kStampWidth ||
        target_floor->height > kStampHeight)
        return false;
    floor = target_floor;
    grid_width = floor->width;
    grid_height = floor->height;
    // The walker stands on the grid, or the search would stamp outside it.
    if (walker_width < 1 || walker_height < 1 || x0 < 0 || y0 < 0 || x0 + walker_width > grid_width ||
        y0 + walker_height > grid_height)
        return false;
    const i64 target_cells = rx2 < rx1 || ry2 < ry1 ? 0 : i64(rx2 - rx1 + 1) * (ry2 - ry1 + 1);
    if (open_target && (target_cells > kScratchCells || !scratch)) return false;
    read_ahead_grid();

    // The target's cells outside the walker's footprint, row by row, with
    // the running index of every cell of the rectangle.
    auto each_target_cell = [&](auto&& visit_cell) {
        i32 i = 0;
        for (i32 y = ry1; y <= ry2; ++y) {
            for (i32 x = rx1; x <= rx2; ++x, ++i) {
                const bool in_walker = x >= x0 && x < x0 + walker_width && y >= y0 && y < y0 + walker_height;
                if (!in_walker && floor->in_grid(x, y)) visit_cell(x, y, i);
            }
        }
    };
    if (hide_walker) mark_walker(x0, y0, kWalkerAway);
    if (open_target) {
        each_target_cell([&](i32 x, i32 y, i32 i) {
            scratch[i] = floor->cell(x, y)->type;
            floor->set_cell_unseen(x, y, Floor::OPEN);
        });
    }
    start_x = x0;
    start_y = y0;
    goal_x = x1;
    goal_y = y1;
    const bool found = search(max_expansions > 0 ? max_expansions : kDefaultExpansions, tolerance);
    if (hide_walker) mark_walker(x0, y0, kWalkerPresent);
    if (open_target) each_target_cell([&](i32 x, i32 y, i32 i) { floor->set_cell_unseen(x, y, u8(scratch[i])); });
    return found;
}

// Between two searches on a floor, a city of many restaurants steps
// hundreds of other people, whose records push the floor's cells and the
// stamp grid's rows out of the caches; a search then waits on them one by
// one as it spreads. Asking for them all at once costs a few hundred
// instructions against the thousands of expansions a search makes. A
// prefetch counts as no effect to the compiler, which would drop a call
// whose only work is prefetching: noipa keeps the call.
[[gnu::noipa]] void PathFinder::read_ahead_grid() {
    constexpr i32 kLine = 64;
    const char* cells = reinterpret_cast<const char*>(floor->cells);
    const i32 cell_bytes = grid_width * grid_height * i32(sizeof(Floor::Cell));
    for (i32 at = 0; at < cell_bytes; at += kLine) __builtin_prefetch(cells + at);
    const i32 row_bytes = grid_width * i32(sizeof(i32));
    for (i32 y = 0; y < grid_height; ++y) {
        const char* row = reinterpret_cast<const char*>(&stamp(0, y));
        for (i32 at = 0; at < row_bytes; at += kLine) __builtin_prefetch(row + at);
        __builtin_prefetch(row + row_bytes - 1);
    }
}

void PathFinder::reset() {
    stamp_base += node_count;
    if (stamp_base > kStampBaseLimit) {
        std::memset(stamps, 0, sizeof stamps);
        stamp_base = 0;
    }
    std::memset(buckets, 0, sizeof buckets);
    closed_list = 0;
    propagation_count = 0;
    node_count = 0;
    goal_node = 0;
    lowest_bucket = highest_bucket = 0;
    overflow = false;
}

bool PathFinder::search(i32 max_expansions, i32 tolerance) {
    reset();
    SearchNode& start = nodes[0];
    start = SearchNode{};
    start.x = i16(start_x);
    start.y = i16(start_y);
    start.h = heuristic(start_x, start_y);
    start.f = start.h;
    node_count = 1;
    stamp(start_x, start_y) = 1 + stamp_base;
    insert_open(1);
    lowest_bucket = highest_bucket;

    if (box_distance(start_x, start_y, goal_x, goal_y) <= tolerance) {
        goal_node = 1;
        return true;
    }
    if (!passable(goal_x, goal_y) && start.h < 1) return false;

    i32 pump = kFirstPoll;
    for (i32 i = 0; i < max_expansions; ++i) {
        const u16 best = take_best();
        if (!best) return false;
        const SearchNode& b = node(best);
        if (box_distance(b.x, b.y, goal_x, goal_y) <= tolerance) {
            goal_node = best;
            return true;
        }
        expand(best);
        if (overflow) return false;
        if (--pump == 0) {
            sys.update_input();
            pump = kPollInterval;
        }
    }
    return false;
}

void PathFinder::insert_open(u16 n) {
    SearchNode& nd = node(n);
    if (nd.f < kOverflowBucket) {
        nd.next = buckets[nd.f];
        buckets[nd.f] = n;
        lowest_bucket = std::min(lowest_bucket, nd.f);
        highest_bucket = std::max(highest_bucket, nd.f);
        return;
    }
    u16* link = &buckets[kOverflowBucket];
    while (*link && node(*link).f < nd.f) link = &node(*link).next;
    nd.next = *link;
    *link = n;
    lowest_bucket = std::min(lowest_bucket, kOverflowBucket);
    highest_bucket = kOverflowBucket;
}

u16 PathFinder::take_best() {
    for (i32 b = lowest_bucket; b <= highest_bucket; ++b) {
        if (!buckets[b]) continue;
        u16* link = &buckets[b];
        if (randomise) {
            const u16 second = node(buckets[b]).next;
            const u16 third = second ? node(second).next : 0;
            if (second && misc.random(kSecondChance) == 0)
                link = &node(buckets[b]).next;
            else if (second && third && misc.random(kThirdChance) == 0)
                link = &node(second).next;
        }
        const u16 n = *link;
        *link = node(n).next;
        lowest_bucket = buckets[b] ? b : b + 1;
        SearchNode& nd = node(n);
        nd.closed = 1;
        nd.next = closed_list;
        closed_list = n;
        return n;
    }
    return 0;
}

// The cells a move newly covers. `expand` has kept the moved footprint on
// the grid (and every footprint of the search is on it, from the start's
// on), so the row and the column read here lie inside the grid.
bool PathFinder::footprint_passes(i32 d, i32 x, i32 y) const {
    const i32 nx = x + kDx[d], ny = y + kDy[d];
    const Floor::Cell* cells = floor->cells;
    if (kDy[d] != 0) {
        const i32 row = kDy[d] < 0 ? y - 1 : y + walker_height;
        const Floor::Cell* c = cells + row * grid_width + nx;
        for (i32 k = 0; k < walker_width; ++k)
            if (!walkable(c[k], mode)) return false;
    }
    if (kDx[d] != 0) {
        const i32 column = kDx[d] < 0 ? x - 1 : x + walker_width;
        const Floor::Cell* c = cells + ny * grid_width + column;
        for (i32 k = 0; k < walker_height; ++k, c += grid_width)
            if (!walkable(*c, mode)) return false;
    }
    return true;
}

void PathFinder::expand(u16 p) {
    const SearchNode& pn = node(p);
    const i32 x = pn.x, y = pn.y;
    i32 row, moves;
    if (!pn.parent) {
        row = start_direction(goal_x - start_x, goal_y - start_y);
        moves = 8;
    } else {
        const SearchNode& parent = node(pn.parent);
        row = direction_of_step(x - parent.x, y - parent.y);
        moves = kForwardMoves;
    }
    for (i32 i = moves - 1; i >= 0; --i) {
        const i32 d = order_entry(row, i);
        const i32 nx = x + kDx[d], ny = y + kDy[d];
        if ((kDy[d] < 0 && y <= 0) || (kDy[d] > 0 && y + walker_height >= grid_height)) continue;
        if ((kDx[d] < 0 && x <= 0) || (kDx[d] > 0 && x + walker_width >= grid_width)) continue;
        if (stamp(nx, ny) - stamp_base > 0 || footprint_passes(d, x, y)) visit(p, nx, ny);
        if (overflow) return;
    }
}

void PathFinder::visit(u16 p, i32 x, i32 y) {
    SearchNode& pn = node(p);
    if (pn.parent && node(pn.parent).x == x && node(pn.parent).y == y) return;
    const i32 g = pn.g + 1;
    const i32 existing = stamp(x, y) - stamp_base;
    if (existing > 0) {
        const u16 n = u16(existing);
        SearchNode& nd = node(n);
        if (pn.child_count < 8) pn.children[pn.child_count++] = n;
        if (g < nd.g) {
            nd.parent = p;
            nd.g = i16(g);
            nd.f = g + nd.h;
            if (nd.closed) propagate(n);
        }
        return;
    }
    if (node_count >= kNodePoolSize) {
        overflow = true;
        return;
    }
    const u16 n = u16(++node_count);
    SearchNode& nd = node(n);
    nd = SearchNode{};
    nd.parent = p;
    nd.g = i16(g);
    nd.h = heuristic(x, y);
    nd.f = g + nd.h;
    nd.x = i16(x);
    nd.y = i16(y);
    stamp(x, y) = n + stamp_base;
    insert_open(n);
    if (pn.child_count < 8) pn.children[pn.child_count++] = n;
}

// Carries an improved g of a closed node down its subtree.
void PathFinder::propagate(u16 n) {
    propagation_count = 0;
    u16 current = n;
    for (;;) {
        SearchNode& nd = node(current);
        for (i32 i = 0; i < nd.child_count; ++i) {
            SearchNode& child = node(nd.children[i]);
            if (nd.g + 1 >= child.g) continue;
            if (propagation_count >= kPropagationSize) {
                overflow = true;
                return;
            }
            child.parent = current;
            child.g = i16(nd.g + 1);
            child.f = child.g + child.h;
            propagation[propagation_count++] = nd.children[i];
        }
        if (propagation_count == 0) return;
        current = propagation[--propagation_count];
    }
}

u16 PathFinder::closest_node() const {
    if (node_count < 1) return 0;
    u16 best = 1;
    i32 best_h = nodes[0].h, best_g = nodes[0].g;
    auto consider = [&](u16 n) {
        const SearchNode& nd = nodes[n - 1];
        if (nd.h < best_h || (nd.h == best_h && nd.g < best_g)) {
            best = n;
            best_h = nd.h;
            best_g = nd.g;
        }
    };
    for (i32 b = lowest_bucket; b <= highest_bucket; ++b)
        for (u16 n = buckets[b]; n; n = nodes[n - 1].next) consider(n);
    for (u16 n = closed_list; n; n = nodes[n - 1].next) consider(n);
    return best;
}

i32 PathFinder::path_steps(i32* remaining) {
    if (goal_node) {
        if (remaining) *remaining = 0;
        return node(goal_node).g;
    }
    const u16 n = closest_node();
    if (!n) {
        if (remaining) *remaining = 0;
        return 0;
    }
    if (remaining) *remaining = node(n).h;
    return node(n).g;
}

Waypoint* PathFinder::path_waypoints(i32* count, i32* length, Waypoint** buffer, i16* capacity) {
    *count = 0;
    *length = 0;
    if (!goal_node) goal_node = closest_node();
    if (!goal_node || !node(goal_node).parent) return nullptr;

    // Keep the corners: a node continuing the step before it in the same
    // direction is dropped, and each kept node links to the next kept one.
    u16 kept_last = goal_node;
    i32 kept = 1;
    u16 previous = goal_node;
    for (u16 n = node(goal_node).parent; n; n = node(n).parent) {
        const SearchNode& nd = node(n);
        if (nd.parent) {
            const SearchNode& prev = node(previous);
            const SearchNode& before = node(nd.parent);
            if (prev.x - nd.x == nd.x - before.x && prev.y - nd.y == nd.y - before.y) {
                previous = n;
                continue;
            }
        }
        node(kept_last).parent = n;
        kept_last = n;
        previous = n;
        ++kept;
    }
    const i32 n_segments = kept - 1;
    if (n_segments + 1 > *capacity) {
        *capacity = i16(n_segments + 1);
        *buffer = static_cast<Waypoint*>(mem.resize(*buffer, *capacity * i32(sizeof(Waypoint)), kSourceName, __LINE__));
    }
    Waypoint* out = *buffer;
    i32 i = 0, sum = 0;
    for (u16 n = goal_node; n; n = node(n).parent, ++i) {
        const SearchNode& nd = node(n);
        out[i] = Waypoint{u16(nd.x), u16(nd.y)};
        if (i > 0) sum += box_distance(out[i - 1].x, out[i - 1].y, nd.x, nd.y);
    }
    *count = i - 1;
    *length = sum + 1;
    return out;
}
