#pragma once
// One car of the city's ambient traffic. It drives along the links of its
// city's path graph a few nodes ahead of itself, choosing at every node one
// of the links that leave it (open ones first, a closed one now and then),
// follows a smooth curve through the nodes, keeps its speed within the
// tuning of the car array, brakes for cars ahead, red and amber lights,
// merging traffic and sharp turns, and gives up when it has stood too long.
// It lists itself on the road piece it drives on so that other cars find it.
// Cars have no destination: the car array makes, moves and removes them.
#include "engine/app/world_object.h"
#include "engine/base/types.h"
#include "platform/d3dx9math.h"

class CarCurve;
class City;
class CityMap;
class CityMapSector;
class File;
class PathNodes;
class Road2;
class View;
struct PathLink;
struct PathNode;

// What a look ahead ran into (the obstacle checks' result codes).
enum CarObstacle : i32 {
    CAR_CLEAR = 0,
    CAR_STOP_LIGHT = 1,  // a closed or closing link ahead
    CAR_AHEAD = 2,       // a car ahead
    CAR_MERGING = 3,     // a car about to enter a node ahead from another link
    CAR_TURN = 4,        // a turn that limits the speed
};

// A kind with the distance it lies at.
struct CarHit {
    i32 kind = CAR_CLEAR;
    float distance = 0;
    // Keeps the nearer of two results; on a tie the one found first.
    void take(i32 k, float d) {
        if (k != CAR_CLEAR && (kind == CAR_CLEAR || d < distance)) {
            kind = k;
            distance = d;
        }
    }
};

class Car2 : public Object {
public:
    static constexpr i32 kSignals = 9;
    static constexpr i32 kNodes = 4;
    static constexpr i32 kLinks = 3;
    // How far a newly placed car looks ahead and behind before it starts.
    static constexpr float kStartLook = 500.0f;
    // The run-time state carries on after the record's last field (`speed`)
    // in the same block, so a reader that asks only for the speed skips it
    // and a record without it reads as zeros, that is as absent: a flags
    // byte (kRunStateKept), `gave_up`, the age of `drawn_time` on the tick
    // clock at the save, and `wait_start` (game-time clock, saved itself).
    static constexpr u8 kRunStateKept = 1;
    static constexpr i32 kRunStateSize = 1 + 1 + 4 + 4;
    // The saved record after the 32-byte object block.
    static constexpr i32 kRecordSize = 32 + 4 + 16 + 12 + 100 + 4 + 12 + 1 + 4 + 4 + 1 + 12 + kRunStateSize;

    // A light of the car (numbered 1 to 9): a colour and two sizes for the
    // billboard the city view may make of it. Never drawn.
    class CarSignal : public Object {
    public:
        bool is_visible() override { return false; }
        bool draw_in_pass(const void*, i32) override { return false; }

        i32 actor_id = 0;
        u8 colour[4] = {0, 0, 0, 0};  // red, green, blue, alpha
        float size_a = 0;
        float size_b = 0;
    };

    Car2() = default;
    ~Car2() override;
    Car2(const Car2&) = delete;
    Car2& operator=(const Car2&) = delete;

    // ---- Object hooks -----------------------------------------------------
    void deinit() override;
    i32 save(File& file) override;
    // 0 for a record cut short; the car then holds what came (zeros for
    // the rest) and no curve is lost (one is always allocated).
    i32 load(File& file) override;
    // Around the record (game/save/road_objects_save.cpp): the saved fields
    // made from the run-time state before a save, and the car set up again
    // from what came after a load.
    void prepare_save();
    void settle_after_load();
    bool is_visible() override;
    void update_night_light() override;
    i32 set_drawn(i32 flag) override;
    bool draw_in_pass(const void* view, i32 pass) override;

    // ---- life (car2.cpp) ------------------------------------------------------
    // Stores the model and city, finds the sector, places the car and its
    // signals, allocates its curve; nothing when already set up.
    void setup(Road2* piece, float x, float y, float z, i32 model_, i32 city);
    // The curve of a car that left, for the next setup to reuse instead of
    // taking a new one; deleted if this car already has a curve or is set up.
    void adopt_curve(CarCurve* kept);
    // Hands the curve over (null when none) and leaves the car without one.
    CarCurve* release_curve();
    // One step of driving; below the car array's tick.
    void process();
    void process_find_next_paths();
    // The distance to drive in this tick, with speed and waiting updated.
    float process_speed();
    // Drives d along the current link (and what is left of it into the
    // next, round by round in process); d comes back reduced.
    void advance(float& d);
    // Moves along the curve; true when the end of the link was reached.
    bool process_move(float& d);
    void set_node(i32 k, i32 node_id);
    // Every change of a link the car holds goes through here, so that the
    // car array's count of the cars of each current link follows it.
    void set_link(i32 k, i32 link_id);
    // A random link of nodes[k] leaving it in the pass state; its far node's
    // id, and the link's id through `link_id`; 0 when there is none.
    i32 choose_link(i32 k, i32 state, i32* link_id);
    void shift();
    void clear_route();
    void update_road();
    void read_extents();
    // 0 while the car's actor passes the view's visibility test, else the
    // tick clock when it first failed it. Nothing in the game calls it.
    void update_hidden_since(View* view);
    City* get_city() const;
    // A node's place in the world: the path graph keeps positions relative
    // to its sector's origin.
    D3DVECTOR node_world(const PathNode& node) const;
    PathNodes* graph() const;

    // ---- obstacle checks (car_obstacles.cpp) -----------------------------------
    CarHit process_check_obstacles(float look_ahead, float side_budget, float allowance);
    CarHit check_link_ahead(float start, float look_ahead, float side_budget, PathLink* m, bool passed_red,
                            float allowance);
    CarHit check_incoming(float start, float budget, PathLink* n);
    CarHit cars_on_link(PathLink* link, bool ahead_only);
    CarHit cars_approaching(PathLink* link);
    CarHit turn_limit(float look_ahead);
    CarHit turn_limit_ahead(float start, float budget, PathLink* m);
    bool can_start();
    // The extents' y range defaulted from the tuning length until the
    // model's are read; the rear and front offsets default first.
    void default_extents();
    float rear() {
        default_extents();
        return extents[1];
    }
    float front() {
        default_extents();
        return extents[4];
    }
    float remaining() const { return link_length - distance; }

    CarSignal signals[kSignals];
    u32 initialised = 0;
    float distance = 0;
    float link_length = 0;
    float speed = 0;
    i32 nodes[kNodes] = {0, 0, 0, 0};
    i32 links[kLinks] = {0, 0, 0};
    CarCurve* curve = nullptr;
    u32 hidden_since = 0;
    u8 on_link = 0;
    u32 wait_start = 0;
    u8 extents_known = 0;
    float extents[6] = {0, 0, 0, 0, 0, 0};
    i32 model = 0;
    i32 car_id = 0;
    i32 city_id = 0;
    i32 actor_id = 0;
    Road2* road = nullptr;
    CityMap* city_map = nullptr;
    CityMapSector* sector = nullptr;
    u8 leaving = 0;
    u32 last_process = 0;
    u8 gave_up = 0;
    u8 drawn = 0;
    u32 drawn_time = 0;
    // The saved forms of what the car holds otherwise: its road's number,
    // the run-time state's flags and the age of `drawn_time`. A save sets
    // them just before it makes the record's image; a load reads them just
    // after it took the image apart.
    i32 saved_road_id = 0;
    u8 saved_run_flags = 0;
    u32 saved_drawn_age = 0;
    // The car array's stamp when it counted this car's current link (see
    // CarArray::cars_counted_on); unsaved.
    u32 link_stamp = 0;

private:
    // The cars of a link: those on its road piece (other than this one)
    // whose current link it is; `visit`(car) sees each, last listed first.
    template <class Visit>
    void each_car_on(const PathLink* link, Visit visit);
    CarHit turn_at(const PathLink* from, const PathLink* to, float at) const;
    // The clearance a car keeps before a link merging at the angle between
    // two directions.
    static float merge_clearance(const D3DVECTOR& a, const D3DVECTOR& b);
};
