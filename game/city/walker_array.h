#pragma once
// The walkers of every city: the walker step of the city step, walkers made
// for visitors and groups at emitters (and near firms, at a firm's door),
// the rule of when a walker may be taken off the street, and its removal,
// which sends its visitors home to their emitters.
#include "engine/base/dyn_array.h"
#include "engine/base/types.h"

class CityMapSector;
class Firm;
class Occupier;
class PathNode;
class PathNodes;
class PathRoute;
class PathLink;
class RoadNetwork;
class Visitor;
class Walker;

class WalkerArray {
public:
    static constexpr i32 kGrowStep = 50;
    // Nodes farther along the links than this from a firm are no start.
    static constexpr float kFirmStartReach = 1200;
    static constexpr i32 kRouteSteps = 50;
    // A walker may leave the street only once it steps this rarely.
    static constexpr u32 kRemovableInterval = 400;

    WalkerArray() { walkers.init(i32(sizeof(Walker*)), kGrowStep, 0, 0); }
    ~WalkerArray() { deinit(); }
    WalkerArray(const WalkerArray&) = delete;
    WalkerArray& operator=(const WalkerArray&) = delete;

    void init() {}
    void deinit();
    // Reads WALKER "speed" ("min-max") and "speedR".
    void load_tuning();
    void process();
    i32 add(i32 city);
    void remove(i32 id);
    // Inline: the street's steps look every walker up every tick.
    Walker* get(i32 id) const {
        if (id < 1 || id > walkers.count) return nullptr;
        return *static_cast<Walker**>(walkers.get(id));
    }
    // A walker was marked finished: the step's removal pass has work.
    void note_finished() { finished_seen = true; }
    i32 count() const { return walkers.count; }

    i32 create_for_visitor(PathNode* node, i32 visitor);
    i32 spawn_at_emitter(i32 emitter, i32 visitor);
    i32 spawn_for_firm(i32 firm, i32 visitor);
    // The end nodes of the links within `distance` beyond `start`, added to
    // `nodes` (PathNode pointers) sorted by id without repeats. With a
    // network, only links of shown or (hidden_only) hidden pieces count.
    void collect_nodes(DynArray& nodes, float distance, PathLink* start, bool hidden_only, RoadNetwork* network);
    bool can_remove(i32 id);
    void remove_walker(i32 id);
    // The visitor gives back its encounter and waits at its home emitter
    // again, or is removed when it has none; its walker is the caller's.
    static void send_home(Visitor& v);
    // The walker of one member of a group that came out of a firm at world
    // point (x, y, z) with the heading given: it stands at or walks to its
    // waiting point in front of the lobby door, where its group gathers.
    // Nothing for a visitor that is gone, still inside or already walking,
    // or a firm without its pavement node.
    i32 add_group_from_firm(i32 visitor, i32 firm, i32 road, float x, float y, float z, float heading, bool walk_out);
    // The firm's pavement node in front of its door, in the path graph of
    // the map sector the door stands in (`sector`, when given, gets it);
    // null for an occupier that is no firm.
    static PathNode* firm_door_node(const Occupier& firm, CityMapSector** sector);

    // A speed drawn between the tuned minimum and maximum.
    float draw_speed();

    // A route for a walk, empty or as a previous walk left it (a search
    // sets it afresh); give_route takes it back (null is ignored).
    PathRoute* take_route();
    void give_route(PathRoute* route);
    // Puts a kept follower list's storage, emptied, into `list` (an empty
    // list of walker ids), when one is kept.
    void take_followers(DynArray& list);
    // Makes ready what `people` walkers out at once take (within the kept
    // pools' bounds): their blocks, their slots here, a follower list for
    // each group's leader (a group has two people at least), and for each
    // leader a route to a firm with room for a search's longest; the
    // search's start candidates get room for every node of the street's
    // graph (`graph_nodes`).
    void reserve(i32 people, i32 graph_nodes);

    DynArrayB walkers;  // Walker pointers
    float speed_min = 0, speed_max = 0;
    float speed_turn = 0;
    u32 tuning_generation = 0;

private:
    // Set by the step's first pass when it meets a finished walker, and by
    // note_finished when one is finished meanwhile; without it the removal
    // pass would find nothing.
    bool finished_seen = false;
    // Releases the walker and empties its slot; its actors and its city's
    // list are the caller's.
    void free_walker(i32 id, Walker* w);

    // The blocks of walkers who left, kept for the next ones (at most this
    // many), so that guests leaving restaurants and groups setting out take
    // no block from the heap once the streets are steady. Rome's evening
    // street passes 64 walkers: with room for 64, the blocks of the busiest
    // hour were freed and taken again the next evening.
    static constexpr i32 kMaxSpares = 256;
    void* spare_walkers[kMaxSpares] = {};
    i32 spare_walker_count = 0;
    // The pavement nodes a walk to a firm may start from, kept between walks.
    DynArray spawn_nodes;
    // Leaders' follower lists and walks' routes of walkers who left, their
    // storage kept for the next leader or walk, as the blocks are.
    static constexpr i32 kMaxSpareLists = 128;
    DynArray spare_followers[kMaxSpareLists];
    i32 spare_follower_count = 0;
    PathRoute* spare_routes[kMaxSpareLists] = {};
    i32 spare_route_count = 0;
};

extern WalkerArray walker_array;

class WalkerEmitter;
// Whether a group may set out from the emitter now: its city and pavement
// node exist, the node lies on a road piece, and neither of the node's road
// pieces is on screen (people appear only out of sight).
bool emitter_can_spawn(const WalkerEmitter& emitter);
// Whether the world actor of that id stands in the city view's sight.
bool actor_on_screen(i32 actor_id);
