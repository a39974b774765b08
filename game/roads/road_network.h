#pragma once
// A city's road network: its road pieces in one contiguous array, the path
// graph they fill (the graph of the city's first map sector, not owned), the
// street access points that firms register for their walkers and the pieces
// on which new cars may appear. It is built once when the city's content is
// loaded, from the map's road items or from the city's road cache, and kept
// in that cache and in saved games as one record with the graph and the
// junction states.
#include "engine/base/dyn_array.h"
#include "engine/base/types.h"
#include "game/roads/road2.h"

class File;
class FileMem;
class RoadIntersectList;
struct Box3;

struct RoadAccess {
    i32 key;  // the registering firm
    i32 first_node;
    i32 second_node;
};

class RoadNetwork {
public:
    static constexpr i32 kGrowStep = 16;
    static constexpr i32 kAccessGrowStep = 4;
    // Pieces this far apart or nearer (centre to centre, in x and y) are
    // tested for coinciding lane points.
    static constexpr float kLinkReach = 1024.0f;
    // Road ids are 16-bit in the graph's nodes, so no record holds more.
    static constexpr i32 kMaxRoads = 32767;
    static constexpr i32 kMaxCapacity = kMaxRoads + 1;

    RoadNetwork() { reset(); }
    ~RoadNetwork() { free(); }
    RoadNetwork(const RoadNetwork&) = delete;
    RoadNetwork& operator=(const RoadNetwork&) = delete;

    void reset();
    void set_city_id(i32 id) { city_id = id; }
    void free();
    // A new piece for the city, numbered and initialised; its road id.
    i32 add(i32 city);
    Road2* get_road(i32 n) const { return n >= 1 && n <= road_count ? &roads[n - 1] : nullptr; }
    // Room for at least `room` ids in that list (cars or walkers) of every
    // piece.
    void reserve_lists(RoadIdList Road2::*which, i32 room);
    i32 roads_in_box(const Box3& box, Road2** out, i32 max) const;
    // The first piece, in id order, whose actor's bounding sphere in the
    // world holds the point; null when none does (pieces without an actor
    // are passed over).
    Road2* find_road_at(const D3DVECTOR& point) const;
    i32 link_pieces();
    void clear_point_links();
    // Pieces of one lane group that were not drawn, weighted by closeness to
    // the camera's target point.
    void update_spawn_candidates(const D3DVECTOR& camera_target);
    RoadAccess* find_access(i32 key) const;
    void set_access(i32 key, i32 first_node, i32 second_node);
    void remove_access(i32 key);
    void process() {}

    // The network record (road_network_file.cpp).
    // `junctions` is the list whose states go with the record; null takes
    // the city's (none without a city).
    bool write(File& file, const DynArrayB* junctions = nullptr) const;
    // Writes the record through a temporary file renamed over the old one;
    // false (the old file left as it was) when the folder takes no file.
    bool save_file(const char* path) const;
    // Reads the record into this empty network, rebuilds the city's
    // junctions and makes the pieces' traffic lights and road occupiers
    // (none for the title menu's city). False (logged with the source's
    // name) for a damaged record: nothing of it is kept.
    bool load(FileMem& source, DynArrayB* junctions = nullptr);

    RoadAccess* accesses;
    i32 access_count, access_capacity;
    i32 city_id;
    Road2* roads;
    i32 road_count, road_capacity;
    i32 visible_road_count;
    Road2** spawn_roads;
    i32 spawn_road_count;
    float* spawn_weights;
    float spawn_weight_total;
    PathNodes* graph;

private:
    void grow(i32 capacity);
    // Drops the pieces, their lights and the graph's contents after a failed read.
    void discard(RoadIntersectList& junctions);
    // The junction list the record's states go to: the given one, else the city's.
    DynArrayB* junctions_of(DynArrayB* given) const;
};

// Registers the road occupier of a piece in its city.
void road_add_occupier(const Road2& piece);
