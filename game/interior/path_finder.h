#pragma once
// The walking routes of units across a floor's cell grid: a best-first
// search of the A* family with eight moves (each costing 1), a rectangular
// walker footprint, an open list of buckets indexed by f, a fixed node pool
// and a stamp grid that marks the cells reached without being cleared per
// search. One search at a time; its result stays readable until the next.
// Nothing allocates during a search: the pools live in the global object and
// a search that would outgrow them fails instead.
#include "engine/base/types.h"

class Floor;

struct SearchNode {
    i32 f;
    i32 h;  // box distance to the goal
    i16 g;  // moves from the start
    i16 x, y;
    u8 closed;
    u8 child_count;
    // Node numbers (1-based in the pool, 0 none).
    u16 parent;
    u16 children[8];
    u16 next;  // in an open bucket or the closed list
};

// A route corner in cells, as units store them.
struct Waypoint {
    u16 x, y;
};
static_assert(sizeof(Waypoint) == 4, "waypoints are two 16-bit cells");

class PathFinder {
public:
    static constexpr i32 kNodePoolSize = 15000;
    static constexpr i32 kStampWidth = 256, kStampHeight = 200;
    static constexpr i32 kBucketCount = 457;
    static constexpr i32 kOverflowBucket = kBucketCount - 1;  // every f from 456 up, sorted
    static constexpr i32 kPropagationSize = 10000;
    static constexpr i32 kScratchCells = 900;  // the most cells a target rectangle may have
    static constexpr i32 kDefaultExpansions = 8000;
    // Past this the stamp grid is cleared and the base starts again at 0.
    static constexpr i32 kStampBaseLimit = 2147468391;
    static constexpr i32 kFirstPoll = 400, kPollInterval = 500;

    enum Mode : i32 { MODE_CUSTOMER = 0, MODE_STAFF = 1 };

    PathFinder() = default;
    ~PathFinder() { deinit(); }
    PathFinder(const PathFinder&) = delete;
    PathFinder& operator=(const PathFinder&) = delete;

    void init();
    void deinit();
    // Footprint in cells; mode 0 customers, 1 staff, any other keeps the
    // test chosen before. The byte is kept and never read.
    void set_params(i16 footprint_width, i16 footprint_height, u8 unused, i32 mode, i32 randomise);
    // From the footprint at (x0, y0) to within `tolerance` cells (box
    // distance) of (x1, y1). The walker's own cells are taken off the grid
    // while it searches (hide_walker) and the target rectangle opened
    // (open_target); the grid is restored before it returns. At most
    // `max_expansions` nodes are expanded (8000 for 0 or less). False when
    // the goal was not reached, and at once, with the grid untouched, for a
    // floor larger than the stamp grid, a start footprint off the grid or a
    // target rectangle of more than 900 cells.
    bool find_path(Floor* floor, i32 x0, i32 y0, i32 x1, i32 y1, i32 rx1, i32 ry1, i32 rx2, i32 ry2, bool hide_walker,
                   bool open_target, i32 max_expansions, i32 tolerance);
    // The last route as corners from the goal end to the start (the start
    // last and not counted); grows the caller's buffer on the tracked heap.
    // Without a goal the node nearest to it stands in, and counts as the
    // goal from then on. Null, count 0 and length 0 when there is no route.
    Waypoint* path_waypoints(i32* count, i32* length, Waypoint** buffer, i16* capacity);
    // Moves to the goal node, or to the node nearest the goal with the
    // distance left in `remaining` (may be null).
    i32 path_steps(i32* remaining);
    bool has_path() const { return goal_node != 0; }

    // Tests and benchmarks: the stamp base and the nodes the last search made.
    i32 stamp_base_value() const { return stamp_base; }
    void set_stamp_base(i32 value) { stamp_base = value; }
    i32 nodes_used() const { return node_count; }

private:
    SearchNode& node(u16 n) { return nodes[n - 1]; }
    i32& stamp(i32 x, i32 y) { return stamps[y * kStampWidth + x]; }
    bool passable(i32 x, i32 y) const;
    i32 heuristic(i32 x, i32 y) const;
    void mark_walker(i32 x0, i32 y0, u8 mode);
    bool search(i32 max_expansions, i32 tolerance);
    void reset();
    // Asks the memory for the floor's cells and the grid's stamp rows.
    void read_ahead_grid();
    void insert_open(u16 n);
    u16 take_best();
    void expand(u16 p);
    bool footprint_passes(i32 direction, i32 x, i32 y) const;
    void visit(u16 p, i32 x, i32 y);
    void propagate(u16 n);
    u16 closest_node() const;

    // The pools, made once with the global object.
    SearchNode nodes[kNodePoolSize]{};
    i32 stamps[kStampWidth * kStampHeight]{};
    u16 buckets[kBucketCount]{};
    u16 propagation[kPropagationSize]{};
    i32 propagation_count = 0;
    i32 node_count = 0;
    i32 stamp_base = 0;
    i32 lowest_bucket = 0, highest_bucket = 0;
    u16 closed_list = 0;
    u16 goal_node = 0;
    // Set when a search outgrew the node pool or the propagation stack.
    bool overflow = false;

    Floor* floor = nullptr;
    i32 grid_width = 0, grid_height = 0;
    i16 walker_width = 0, walker_height = 0;
    u8 unused_param = 0;
    i32 mode = MODE_CUSTOMER;
    i32 randomise = 1;
    i32 goal_x = 0, goal_y = 0, start_x = 0, start_y = 0;
    u32* scratch = nullptr;  // saved cell types of the target rectangle, made by init
};

extern PathFinder path_finder;
