#pragma once
// Junctions: the traffic-light controller of one road piece whose lanes form
// several lane groups. A junction opens one light set at a time for seven
// seconds of game time, lets the others change over for three, then waits
// until no car or walker is left on a link of a closed set before it opens
// the next one. Cars and walkers read the links' pass states; the lights
// only show what the junction tells them.
#include "engine/base/dyn_array.h"
#include "engine/base/types.h"

class File;
class FileMem;
class PathNodes;
struct PathLink;

// One light set: the lane group code it opens and the lights that show it.
struct RoadLightSet {
    i32 set_number;
    i32* light_ids;
    i32 light_count;
};

struct RoadIntersect {
    static constexpr u32 kOpenMs = 7000;
    static constexpr u32 kChangeOverMs = 3000;
    static constexpr i32 kLinkGrowStep = 8;
    // Light-set numbers a junction keeps a state for; 99 is never switched.
    static constexpr i32 kFirstSet = 1, kLastSet = 5;
    enum : u8 { PHASE_OPEN = 0, PHASE_CHANGING = 1, PHASE_CLEARING = 2 };
    enum : i32 { LIGHT_RED = 0, LIGHT_AMBER = 1, LIGHT_GREEN = 2 };

    void set_set_count(i32 n);
    void set_set_number(i32 k, i32 number);
    void set_light_count(i32 k, i32 n);
    void set_light(i32 k, i32 j, i32 light_id);
    i32 add_link(PathLink* link);
    // Shows a state on the lights of the first set with that number.
    void show_set(i32 number, i32 state) const;
    // Sets the link's pass state; with `follow` the change runs on along the
    // links of the same group that start where this one ends.
    void set_link_state(PathLink* link, u8 state, bool follow);
    void update(u32 now);
    void deinit();

    RoadLightSet* sets;
    i32 set_count;
    i32 phase;
    i32 id;
    i32 key;
    u32 phase_start;
    u8 phase_state;
    PathLink** links;
    i32 link_count;
    i32 link_capacity;
};

// A city's junctions; the list owns them.
class RoadIntersectList {
public:
    static constexpr i32 kGrowStep = 16;
    static constexpr i32 kReuseDelay = 300000;
    // A junction-state entry: id, phase, phase start (4 bytes each), phase state.
    static constexpr i32 kStateBytes = 13;

    explicit RoadIntersectList(DynArrayB& array_) : array(array_) {}

    static void init(DynArrayB& array);
    void free();
    i32 add();
    void clear();
    void remove(i32 index);
    RoadIntersect* get(i32 index) const;
    i32 count() const { return array.count; }
    // Makes the junctions anew from the graph's links that carry a junction key.
    void rebuild(PathNodes* graph);
    void update_all(u32 now);
    i32 find_by_key(i32 key) const;
    bool write_states(File& file) const;
    // False (logged with the source's name) for a cut record, an id naming no
    // junction or a phase outside the junction's sets.
    bool read_states(FileMem& source);

    DynArrayB& array;
};
