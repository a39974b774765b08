#pragma once
// The path graph: the points (nodes) and one-way connections (links) that
// cars and walkers move on. Road pieces fill one graph per map sector,
// junctions open and close its links, walkers search routes on it and saved
// games and the road cache store it. Nodes and links are allocated one by
// one and never move or go away until the graph is reset, so their 1-based
// ids and the pointers to them stay valid while the graph grows.
//
// The searches keep their working state inside the nodes, told apart by a
// stamp from the graph's counter, so a search neither clears the graph nor
// allocates once every node has taken part in one. Queries and searches
// report nothing: they answer 0, null or a best-effort result.
#include "engine/base/dyn_array.h"
#include "engine/base/types.h"
#include "engine/nav/block_array.h"
#include "engine/math/vector.h"

class File;
class FileMem;
class FileTxt;
class PathPoints;
class PathNodes;
struct PathLink;

// Where cars or walkers may be placed on a node.
enum : i32 { kSpawnNone = 0, kSpawnCar = 1, kSpawnWalker = 2 };

// Pass states that junctions write into links (read as a signed byte: 1, 0, -1).
enum : u8 { kPassClosed = 0, kPassOpen = 1, kPassClosing = 255 };

// The most links one node can list (its counts are 16-bit, grown 8 at a time).
constexpr i32 kMaxNodeLinks = 32760;

// The lane group of links no traffic light controls.
constexpr i8 kLightGroupFree = 99;

// Only the path text reader makes these, and nothing reads them back.
struct PathNodeExtra {
    float heading = 0;
    D3DVECTOR extra_position{};
};

struct PathNode {
    PathNode() = default;
    ~PathNode() { release(); }
    PathNode(const PathNode&) = delete;
    PathNode& operator=(const PathNode&) = delete;

    void clear();
    // Frees what the node owns: adjacency, spawn key, extra, search children.
    void release();
    // The first link of this node that runs from it to `neighbour`.
    PathLink* find_link_to(const PathNode* neighbour) const;
    void set_road_id(i32 i, i16 id);
    i32 spawn() const { return spawn_key ? *spawn_key : kSpawnNone; }

    // Route-search state (see path_nodes_search.cpp).
    void begin_search(i32 stamp, PathNode* parent);
    // Room for as many search children as the node has links.
    void make_search_room();
    void set_search_parent(PathNode* parent);
    bool precedes(const PathNode* other) const { return total_cost <= other->total_cost; }
    // Pushes a lowered cost down to every descendant: f = g + h, and the
    // escape search's f = g - h.
    void propagate_cost();
    void propagate_cost_inverse();

    i32 id = 0;
    D3DVECTOR position{};
    Box3 bounds{};
    i8 node_type = 0;
    u8 node_set = 0;
    i16 link_count = 0;
    i16 link_capacity = 0;
    PathLink** links = nullptr;
    PathNode** neighbours = nullptr;

    i32 search_stamp = 0;
    PathNode* search_parent = nullptr;
    PathNode** search_children = nullptr;
    PathNode* search_next = nullptr;
    D3DVECTOR search_position{};
    i16 search_child_count = 0;
    i16 search_child_capacity = 0;
    u8 search_closed = 0;
    i32 cost_so_far = 0;
    i32 total_cost = 0;
    i32 cost_to_go = 0;

    float radius = 0;
    i32* spawn_key = nullptr;
    PathNodeExtra* extra = nullptr;
    i16 road_ids[2] = {0, 0};
};

struct PathLink {
    // Cars and walkers count themselves on a link. The count is one byte, so
    // it stops at 255 rather than wrapping to 0 (a junction would take a full
    // link for an empty one), and leaving an empty link keeps it at 0.
    void enter() {
        if (occupants < 255) ++occupants;
    }
    void leave() {
        if (occupants > 0) --occupants;
    }
    // The road piece both ends belong to; 0 when none or an end is missing.
    // Inline: every car asks it for each link it looks along, every tick.
    i16 shared_road() const {
        if (!node_a || !node_b) return 0;
        const i16* a = node_a->road_ids;
        const i16* b = node_b->road_ids;
        if (a[0] == b[0] || a[0] == b[1]) return a[0];
        if (a[1] == b[0] || a[1] == b[1]) return a[1];
        return 0;
    }
    // The node at the other end from `n`.
    PathNode* other_end(const PathNode* n) const { return node_a == n ? node_b : node_a; }

    i32 id = 0;
    PathNode* node_a = nullptr;  // traffic runs from node_a to node_b
    PathNode* node_b = nullptr;
    float length = 0;
    float width = 0;
    D3DVECTOR side{};       // (-direction.y, direction.x, 0)
    D3DVECTOR direction{};  // horizontal unit vector from node_a to node_b
    i8 light_group = 0;
    u8 pass_state = 0;
    u8 occupants = 0;
    i32 junction_key = 0;
    u8 junction_sets = 0;
};

// A route from a start node to a goal: the list holds the nodes from the
// goal back, so position 0 is `start`, position i >= 1 is list entry
// count - i + 1, and position size() is the goal.
class PathRoute {
public:
    static constexpr i32 kGrowStep = 16;

    PathRoute() { init(); }
    ~PathRoute() { list.release(); }
    PathRoute(const PathRoute&) = delete;
    PathRoute& operator=(const PathRoute&) = delete;

    void init();
    // Empties the list (its storage stays, so searching again into the same
    // route allocates nothing), then start and one node.
    void set(PathNode* start_, PathNode* first);
    // Adds a node nearer to the start than every node stored before it.
    void append(PathNode* node);
    // Removes route position i (1..size).
    void remove_node(i32 i);
    void set_goal(PathNode* node);
    i32 size() const { return list.count; }
    PathNode* get_node(i32 i) const;

    DynArray list;
    PathNode* start = nullptr;
};

// A cell of the spatial tree over the nodes: inner cells split their nodes
// in two along one axis, leaves hold one node.
struct PathTreeCell {
    PathTreeCell* parent;
    PathTreeCell* left;
    PathTreeCell* right;
    i32 axis;
    Box3 bounds;
    D3DVECTOR centre;
    PathNode* node;
};

// The running best candidate of a nearest-point query.
struct PathNearest {
    float best_distance_sq = 0;
    float best_clearance = 0;  // -1 inside a node, 0 inside a lane, else the gap
    PathNode* best_node = nullptr;
    PathLink* best_link = nullptr;
};

class PathNodes {
public:
    static constexpr i32 kNodeSets = 20;
    static constexpr i32 kListGrowStep = 20;
    static constexpr i32 kListCapacity = 200;
    static constexpr i32 kCellsPerBlock = 2048;
    static constexpr i32 kAdjacencyStep = 8;
    // Lane points of road pieces this close in x and y share a node.
    static constexpr float kLaneMergeDistance = 3;
    // Nodes this far or farther above or below a position are not its node.
    static constexpr float kHeightWindow = 60;

    PathNodes() = default;
    ~PathNodes() { free(); }
    PathNodes(const PathNodes&) = delete;
    PathNodes& operator=(const PathNodes&) = delete;

    void clear();
    void init();
    // Removes every node and link; the graph stays usable.
    void reset();
    void free();

    // Both answer the new id, or 0 on a graph that was never initialised.
    i32 add_node();
    i32 add_link(PathNode* node_a, PathNode* node_b);
    // A road piece's lane point: the node of highest id within 3 units of it
    // in x and y (any height), else a new node of type 0 and radius 0 with
    // the point's spawn key; the road id goes into its first free road slot.
    // Null on a graph that was never initialised.
    PathNode* add_lane_point(const D3DVECTOR& point, i32 spawn_key, i16 road_id);
    // Lists the link on both nodes; false (nothing changed) when a node
    // already holds the most links its 16-bit count can hold.
    bool connect(PathNode* node_a, PathNode* node_b, PathLink* link);
    PathNode* get_node(i32 n) const;
    PathLink* get_link(i32 n) const;
    i32 node_count() const { return nodes ? nodes->count : 0; }
    i32 link_count() const { return links ? links->count : 0; }
    i32 find_link(i32 id_1, i32 id_2) const;
    i32 get_node_position(i32 n, float* x, float* y, float* z) const;
    bool set_on(u8 set) const { return set < kNodeSets && set_enabled && set_enabled[set] != 0; }

    // The record of saved games and the road cache (path_nodes_file.cpp).
    i32 save(File& file) const;
    i32 save_file(const char* file_name) const;
    // Appends the record's nodes and links; 0 (logged with the source's name)
    // for a record that is cut off or names nodes it does not hold, after
    // which the caller drops the graph.
    i32 load(FileMem& source);
    // The path text file (path_nodes_text.cpp).
    i32 read(FileTxt& text);

    // Nearest-point queries (path_nodes_query.cpp). The link place may be null.
    i32 nearest_point(const D3DVECTOR& position, float agent_radius, PathLink** link_out);
    i32 nearest_point_within(const D3DVECTOR& position, float start_distance_sq, float agent_radius);
    // The plain search from the caller's running best, which it updates.
    i32 nearest_point_from(const D3DVECTOR& position, float agent_radius, PathNearest& best);
    // Nothing changes when the graph has no tree; the caller owns the start.
    void nearest_keyed_point(i32 key, const D3DVECTOR* position, float* best_distance_sq, float* best_clearance,
                             PathNode** best_node, PathLink** best_link);
    // Appends PathNode pointers to a list of element size sizeof(PathNode*).
    void collect_in_box(const Box3& box, DynArray& list);

    // The spatial tree (path_nodes_tree.cpp), built on first use.
    void build_tree();
    // Makes the storage the queries of a graph filled at load take on
    // their first use, without building anything: the nearest-point tree's
    // cells and working array (the first query still builds the tree over
    // the nodes it finds then, so what it finds does not change) and each
    // node's room for its search children. A walker's first query or route
    // search from the tick then allocates nothing unless nodes or links
    // were added since.
    void make_query_room();
    PathTreeCell* build_cells(PathTreeCell* parent, i32 first, i32 end);
    void clear_tree();
    PathTreeCell* root() const;

    // Route search (path_nodes_search.cpp): 1 when the route reaches the
    // goal, else 0 with a best-effort route; `last_node` may be null.
    i32 find_route(const D3DVECTOR& start, const D3DVECTOR& goal, PathRoute* route, float agent_radius, i32 step_budget,
                   PathNode** last_node);
    i32 search_route(PathNode* start_node, PathNode* goal_node, i32 stamp, PathRoute* route, float agent_radius,
                     i32 step_budget);
    // The stamp of a new search; every node's stamp is reset when the
    // counter comes round to 0.
    i32 take_stamp();

    // Way-point route (path_nodes_points.cpp).
    i32 find_route_points(const D3DVECTOR& start, const D3DVECTOR& goal, PathPoints* points, float agent_radius,
                          i32 step_budget, PathNode** last_node, i32 first_to_straighten);
    void build_route_points(PathRoute* route, PathPoints* points, D3DVECTOR start, D3DVECTOR goal, float agent_radius,
                            PathLink* start_link, PathNode* goal_node);
    // Straight-run probe (path_nodes_probe.cpp); `out_width` may be null.
    float straight_run_length(const D3DVECTOR& start, const D3DVECTOR& direction, float length, float agent_radius,
                              float* out_width);
    // Escape search (path_nodes_search.cpp).
    void find_escape_point(const D3DVECTOR& start, const D3DVECTOR& threat, float* out_position, float escape_distance,
                           float agent_radius, i32 step_budget);

    // The next node after `after` (wrapping) with this spawn key in a set
    // that is on; null when no other node has it.
    PathNode* next_keyed_node(i32 after, i32 key) const;
    // Set number 1..20 switches node set number - 1; other numbers change nothing.
    void enable_node_set(i32 set_number, u8 flag);

    DynArray* nodes = nullptr;       // PathNode pointers, owned
    DynArray* links = nullptr;       // PathLink pointers, owned
    BlockPool* tree = nullptr;       // PathTreeCell records; null until the first query
    BlockPool* tree_room = nullptr;  // the cells' storage made ahead, taken by the first build
    PathNode** tree_work = nullptr;  // the build's working array, kept
    i32 tree_work_room = 0;
    i32 current_stamp = 0;
    u8* set_enabled = nullptr;  // one byte per node set, nonzero = on

private:
    void make_lists(i32 node_capacity, i32 link_capacity, i32 grow_step);
};

// The cost measures of the searches: the integer square root of dx² + dy²,
// the squares summed in double and saturated at the largest 32-bit value, so
// that far-apart points cost the most a cost can be (46,340) and never wrap.
i32 path_step_cost(const D3DVECTOR& a, const D3DVECTOR& b);
i32 path_estimate(const D3DVECTOR& a, const D3DVECTOR& b);

// Squared distance of p from the segment a-b over x and y; a segment whose
// ends share x and y measures to its end.
float segment_distance_sq_2d(float ax, float ay, float bx, float by, float px, float py);
float box_distance_sq(const D3DVECTOR& p, const Box3& box);
