#pragma once
// Walkers: the street bodies of visitors. A walker moves along the
// pedestrian links of its city's path graph, waits in front of a link that
// a traffic light closed, and plays its walking or standing animation. In a
// group only the leader's walker chooses its way; the followers' walkers
// stand around it in a fixed formation and are carried with it. Walkers
// live in `walker_array` (walker_array.h), which steps, makes and removes
// them.
//
// The path graph keeps its positions relative to the sector's origin; a
// walker keeps world positions and adds the origin to every node it reads.
#include "engine/app/world_object.h"
#include "engine/base/dyn_array.h"
#include "engine/base/types.h"
#include "game/city/visitor.h"
#include "game/res/unit_appearance.h"
#include "platform/d3dx9math.h"

class AnimDef;
class CityMapSector;
class Firm;
class PathLink;
class PathNode;
class PathNodes;
class PathRoute;
class Scene;

class WalkerHead : public Object {
public:
    bool is_visible() override;
    bool draw_in_pass(const void* view, i32 pass) override;
    i32 walker_id = 0;
};

enum WalkerRole : u8 { WALKER_SINGLE = 1, WALKER_LEADER = 2, WALKER_FOLLOWER = 3 };

enum WalkerFlag : u8 {
    WALKER_FINISHED = 1,
    WALKER_FROM_RESTAURANT = 2,
    WALKER_TO_ROAD = 4,
    WALKER_SLOT_SHIFT = 3,
    WALKER_SLOT_MASK = 7 << 3,
};

class Walker : public Object {
public:
    // Milliseconds between steps: a walker heading for a firm steps at the
    // fast interval; the others slow down step by step to the limit of the
    // shown city or of the other cities.
    static constexpr u32 kFirmInterval = 100;
    static constexpr u32 kIntervalStep = 50;
    static constexpr u32 kShownCityLimit = 600;
    static constexpr u32 kOtherCityLimit = 1200;
    // A waiting walker may turn back after this long.
    static constexpr u32 kTurnBackMs = 5000;
    // Turns sharper than this (degrees) are cut short.
    static constexpr float kCornerDegrees = 5;
    // Formation steps: half a step to either side, one step back.
    static constexpr float kFormationStep = 32;
    static constexpr i32 kFollowerGrow = 10;
    // Handler calls per step for each unit of game speed.
    static constexpr i32 kCallsPerSpeed = 10;
    // Animations start at a random point of this span, so walkers are not in step.
    static constexpr i32 kAnimSpreadMs = 6000;
    // A leader sets out from the waiting area once every member has stood
    // there longer than this.
    static constexpr u32 kGatherMs = 3000;

    Walker() = default;
    ~Walker() override;
    Walker(const Walker&) = delete;
    Walker& operator=(const Walker&) = delete;

    bool init(i32 role, i32 visitor, PathNode* node);
    void deinit() override;
    bool is_visible() override;
    // Always in the picture; in a shadow pass only as the detail level
    // allows (as traffic lights cast theirs).
    bool draw_in_pass(const void* view, i32 pass) override;

    void process();
    void process_move(float& distance, float& turn);
    void process_move_to_restaurant(float& distance, float& turn);
    // The firm whose door path node `node` is, when it is the group's target
    // and takes walkers now: the group is sent to its lobby door and the id
    // answered; 0 otherwise.
    i16 choose_restaurant_at_node(PathNode* node);
    // At the lobby door: every member of the group becomes a customer unit
    // on the firm's first floor and the group's walkers are finished.
    void enter_restaurant();
    // A walker that came out of a firm walks to its waiting point in front
    // of the door and stands; a single then heads for the road, a leader
    // once every member of its group has stood there long enough.
    void process_move_from_restaurant_to_waiting_area(float& distance, float& turn);
    void process_move_from_waiting_area_to_road(float& distance, float& turn);
    // From the waiting area to the path node of the firm the group came
    // out of, and from there on along the pavement.
    void head_to_road();
    // Joins or leaves the list of walkers of a lobby door (its item id),
    // which holds the door open while anyone walks through it.
    void bind_door(i32 door_item);
    void unbind_door();
    void smooth_path_corner();
    bool move_to_destination(float& distance, float& turn);
    void set_moving(u8 flag);
    void update_members();
    void compute_formation_centre();
    // The formation offset of this walker for a heading (radians).
    D3DVECTOR formation_offset(float heading);
    i32 formation_slot();

    // Inline: the street's steps and its pedestrian count ask them for every
    // walker every tick.
    Visitor* visitor() const { return visitor_array.get(visitor_id); }
    // The visitor leading this walker's group (the walker's own without one).
    Visitor* leading_visitor() const {
        Visitor* v = visitor();
        if (!v) return nullptr;
        Visitor* leader = v->group_leader();
        return leader ? leader : v;
    }
    Walker* follower(i32 n) const;
    // Lists a follower's walker. The leader's list takes a kept list's
    // storage at its first follower, not before: a leader still alone holds
    // no storage, however many leaders went before it, so that its saved
    // list is the same after a load as in the game that never stopped.
    void add_follower(i32 id);
    bool finished() const { return (walker_flags & WALKER_FINISHED) != 0; }
    // Whether the step at game time `now` (ms) does anything: it steps only
    // every update_interval.
    bool due(u32 now) const { return now - last_update >= update_interval; }
    PathNodes* graph() const;
    // A node's position in the world, and a link's end away from `from`.
    D3DVECTOR node_world(const PathNode* node) const;
    // The point a walker heads for at a node: moved by the formation centre
    // and along the link by the walker's link shift.
    D3DVECTOR target_point(const PathNode* node, const PathLink* link, const PathNode* from) const;
    // The cut corner, or the next target when the turn is small.
    static bool turn_exceeds(const D3DVECTOR& first, const D3DVECTOR& second, float degrees);

    WalkerHead head;
    i32 walker_id = 0;
    i32 visitor_id = 0;
    i16 city_id = 0;
    u8 walker_flags = 0;
    i32 road_id = 0;
    float speed = 0;
    i16 restaurant_firm_id = 0;
    i8 sign_x = 1, sign_y = 1;
    u32 wait_start = 0;
    u32 last_update = 0;
    u32 update_interval = 0;
    i16 origin_firm_id = 0;
    i32 door_item_id = 0;
    AnimDef* anim_set = nullptr;
    UnitAppearance appearance{};
    CityMapSector* sector = nullptr;
    Scene* scene = nullptr;
    // The path window: the node behind, the next node and two beyond, and
    // the links between them (path_links[i] runs from node i to node i+1).
    PathNode* path_nodes[4] = {};
    PathLink* path_links[3] = {};
    i32 link_shift = 0;
    D3DVECTOR formation_centre{};
    u8 on_link = 0;
    PathLink* walked_link = nullptr;  // the link left last, whose light a crossing heeds
    D3DVECTOR destination{};
    u32 crossing_wait_start = 0;
    u8 may_turn_back = 0;
    PathRoute* route = nullptr;
    i16 route_position = 0;
    i32 body_actor_id = 0;
    i32 head_actor_id = 0;
    u8 walker_role = WALKER_SINGLE;
    u8 moving = 0;
    i16 anim_moving = 0;
    i16 anim_index = 0;
    u32 anim_start = 0;
    DynArray followers;  // i32 walker ids, leader only
    u8 step_used = 0;    // set by a handler that moved the walker this call
    // The saved forms of what the walker holds as pointers: its map sector's
    // number in its city, the numbers of its window's nodes and links and of
    // the link it left in the sector's path graph (0 for none), and its
    // route when the route can be kept (it has a start). A save sets them
    // just before it makes the record's image; a load reads them just after
    // it took the image apart.
    i16 saved_sector = 0;
    i32 saved_window_nodes[4] = {};
    i32 saved_window_links[3] = {};
    i32 saved_walked_link = 0;
    PathRoute* saved_route = nullptr;

private:
    PathLink* choose_link(PathNode* at, PathNode* before);
    void fill_window();
    void advance_window();
    void stand_waiting();
    void register_road(i32 new_road);
};

// The pedestrian kind's action codes: standing and walking.
constexpr i32 kWalkerStandAction = 0, kWalkerWalkAction = 1;
