#pragma once
// The car array: every car of every city, and the tuning of traffic. Once
// per tick it runs the traffic of the city the player looks at: the number
// of cars follows the hour's share of the camera's distance, surplus cars
// are chosen to leave (and go once out of view), missing ones are queued
// and made on road pieces out of sight, every car drives a step, cars that
// gave up are moved to a fresh start out of sight. Cars of other cities
// stand still until their city is shown again. A car's id is its slot.
#include "engine/base/dyn_array.h"
#include "engine/base/types.h"

class Car2;
class CarCurve;
class City;
class File;
class Road2;
struct PathNode;

// The tuning section "CAR" of the game-play table, read once at loading.
struct CarTuning {
    static constexpr i32 kHours = 24;

    // Reads every key; a missing one is fatal, naming it.
    void load();

    float hourly_share[kHours];  // traffic per 100 units of camera distance
    i32 remove_interval;         // pDelTime, ms of the tick clock
    i32 add_interval;            // pAddTime, ms of the tick clock
    float min_gap;               // minCDist: gap kept before an obstacle or at a start
    float unseen_limit;          // minRWait: ms a car may stay undrawn while roads are in view
    float wait_limit;            // maxCWait: ms of game time a car may stand
    float standing_speed;        // maxCWaiS: at or below it a car stands
    float width;                 // maxWidth: for the merging clearance
    float length;                // maxLenth: until a car's model extents are read
    float start_speed;           // startSpd
    float max_speed;             // maxSpd
    float max_accel;             // maxAccel
    float max_decel;             // maxDecel, negative
    float max_cent_accel;        // maxCentA: sideways acceleration allowed in turns
};

class CarArray {
public:
    static constexpr i32 kGrowStep = 50;
    // An hourly share is a percentage of the camera distance.
    static constexpr double kSharePerUnit = 0.01;
    // Car ids are 16-bit.
    static constexpr i32 kMaxCars = 32767;

    CarArray();
    ~CarArray() { clear(); }
    CarArray(const CarArray&) = delete;
    CarArray& operator=(const CarArray&) = delete;

    // Reads the tuning (at resource loading).
    void init();
    // Removes every car (from its city's list too); the queue and the
    // pacing start over.
    void clear();
    i32 count() const { return cars.count; }
    // The car in a slot; null for a free slot or an id outside 1..count.
    Car2* get(i32 id) const {
        if (id < 1 || id > cars.count) return nullptr;
        return *static_cast<Car2**>(cars.get(id));
    }

    // The tick on the current city; nothing without one.
    void process();
    // The number of cars a city should have at an hour and camera distance.
    i32 target_at(i32 hour, float camera_distance) const;
    i32 add_car(float x, float y, float z, i32 model, Road2* piece);
    // Makes ready what `wanted` cars out at once take (within the kept
    // blocks' bound): their blocks and curves and their slots here.
    void reserve(i32 wanted);
    void remove_car(i32 id);
    // A start out of sight: a single-group road piece drawn by its weight and
    // one of its car lane points; false when there is none.
    bool pick_start(City* city, Road2** piece, PathNode** node);
    void place_car(i32 id, Road2* piece, PathNode* node);
    i32 spawn(City* city);
    void move_car(City* city, i32 id);

    // The record of saved games. Reading fails (false, the array left
    // empty) for a record cut short, a car whose id differs from its slot
    // or a model outside the table.
    bool write(File& file) const;
    bool read(File& file);

    // ---- the cars of each link while they drive ----------------------------
    // From the start of the cars' steps in `process` to their end the array
    // counts, for each link id, the cars whose current link (`links[1]`) has
    // it: every car there is counted when the steps start, a car added
    // meanwhile as it comes, and a counted car's change of current link moves
    // its count (Car2::set_link). The look-ahead then passes over a link no
    // other car drives on without walking its road piece's cars, which would
    // visit none. Outside that stretch, and for an id outside the table,
    // nothing is known and the walk is made.
    void start_counting_links();
    void stop_counting_links() { counting_links = false; }
    // The count of a link id, or -1 when not known.
    i32 cars_counted_on(i32 id) const { return counting_links && id >= 0 && id < link_room ? link_counts[id] : -1; }
    bool counts(const Car2& car) const;
    void move_counted_link(const Car2& car, i32 from, i32 to);

    DynArrayB cars;  // Car2 pointers
    u32 last_removal = 0;
    u32 last_addition = 0;
    i32 pending = 0;
    CarTuning tuning{};

private:
    // The blocks of cars that left, kept for the next ones (at most this
    // many), so that traffic coming and going takes no block from the heap
    // for its records once the streets are steady.
    static constexpr i32 kMaxSpareCars = 64;
    void* spare_cars[kMaxSpareCars] = {};
    i32 spare_car_count = 0;
    // Their curves too, each kept with the block it came with (null if none).
    CarCurve* spare_curves[kMaxSpareCars] = {};

    // A table of link ids is made no longer than this: a greater id (of a
    // damaged graph) is left uncounted and always walked.
    static constexpr i32 kMaxLinkRoom = 1 << 16;
    i32* link_counts = nullptr;
    i32 link_room = 0;
    // Each start of counting takes a new stamp; a car holding the current
    // one is counted.
    u32 link_stamp = 0;
    bool counting_links = false;
    void count_car(Car2& car);
    // Room in the table for `id`; false for an id it never holds.
    bool link_room_for(i32 id);

    void removal_round(City* city, i32 surplus, u32 now);
    // Keeps a placed car that may start, else removes it; the id or 0.
    i32 keep_if_startable(i32 id, u32 now);
};

extern CarArray car_array;
