#pragma once
// A road piece: one placed road model of a city (a straight, a bend, a
// junction), described by one record of the lane data. When a city is built
// each piece turns its lane points and lanes into nodes and links of the
// path graph, makes the traffic lights its lane data lists and, when its
// lanes form more than one lane group, becomes a junction. Touching pieces
// are linked point to point. At run time a piece lists the cars and walkers
// on it.
//
// Pieces live in one contiguous array of their network that grows by copying
// them, so a piece holds no pointer into itself and its destructor frees
// nothing: `deinit` does.
#include "engine/app/world_object.h"
#include "engine/base/types.h"
#include "platform/d3dx9math.h"

class City;
class CityMapSector;
class File;
class FileMem;
class PathNodes;
class RoadIntersectList;
class RoadNetwork;
struct RoadLaneRecord;

// A lane point of this piece that coincides with one of another piece.
struct RoadPointLink {
    i32 road_id;      // the other piece
    i32 other_point;  // 0-based lane point there
    i32 own_point;    // 0-based lane point here
};
static_assert(sizeof(RoadPointLink) == 12, "stored as three 32-bit values");

// A growing list of car or walker ids.
struct RoadIdList {
    // The first room; each growth after it doubles the room.
    static constexpr i32 kGrowStep = 16;
    // The id when already listed, else the new count.
    i32 add(i32 id);
    bool holds(i32 id) const;
    // Room for at least `n` ids, made now rather than when the first car or
    // walker steps onto the piece in a running street.
    void reserve(i32 n);
    void remove(i32 id);
    void release();

    i32 count;
    i32 capacity;
    i32* ids;
};

class Road2 : public Object {
public:
    static constexpr i32 kGrowStep = 16;
    // Lane points of two pieces closer than this in x and y are one point.
    static constexpr float kCoincide = 0.01f;
    // A city name field in the record.
    static constexpr i32 kCityNameBytes = 24;

    Road2() = default;
    // The owned arrays stay: the network may hold a copy of this piece.
    ~Road2() override = default;
    Road2(const Road2&) = default;
    Road2& operator=(const Road2&) = default;

    void init(i32 city, PathNodes* graph_);
    void deinit() override;
    bool is_visible() override;
    i32 set_drawn(i32 flag) override;

    // Stores the lane model number; a number the lane data lacks is fatal.
    void set_lane_model(u32 n);
    RoadLaneRecord* lane_record() const;
    void alloc_point_links();
    void create_traffic_lights();
    // Nodes, links and the junction; `junctions` is the city's list (may be
    // null for a piece of no city).
    void build_path_nodes(RoadIntersectList* junctions);
    void clear_point_links();
    // Fills the junction's light sets from the lane model's groups.
    void fill_light_sets(RoadIntersectList* junctions) const;
    // The piece's placement: its three angles and its position.
    void transform(D3DMATRIX* out) const;
    D3DVECTOR world_point(i32 lane_point) const;

    // The piece linked at lane point i, or at the point whose node has the
    // id; null when none. The 0-based point of a node id, -1 when none.
    Road2* neighbour_at_point(i32 i) const;
    Road2* neighbour_at_node(i32 node_id) const { return neighbour_at_point(point_of_node(node_id)); }
    i32 point_of_node(i32 node_id) const;

    // A list that must grow grows on every piece of the network at once
    // (RoadNetwork::reserve_lists): the crowd that fills one piece walks on
    // to the next, and its new high then makes blocks once for the network,
    // not once on each piece it reaches over the following days.
    i32 add_car(i32 id) { return add_listed(&Road2::cars, id); }
    void remove_car(i32 id) { cars.remove(id); }
    i32 add_walker(i32 id) { return add_listed(&Road2::walkers, id); }
    void remove_walker(i32 id) { walkers.remove(id); }

    // The piece record of the road cache and of saved games.
    bool write(File& file) const;
    // Reads the record; false (logged) for a cut record, a lane model the
    // lane data lacks or lists that do not fit it. Lights and occupiers are
    // made afterwards by the network, once every piece read well.
    bool read(FileMem& source, char* city_name_out);

    u32 initialised = 0;
    u32 lane_model = 0;
    u32 road_id = 0;
    u32 city_id = 0;
    u32 actor_id = 0;
    PathNodes* graph = nullptr;
    i32* point_links = nullptr;
    i32 point_link_count = 0;
    RoadPointLink* neighbours = nullptr;
    i32 neighbour_count = 0;
    i32 neighbour_capacity = 0;
    i32* node_ids = nullptr;
    CityMapSector* sector = nullptr;
    i32* light_ids = nullptr;
    i32 light_count = 0;
    u32 junction_id = 0;
    RoadIdList cars{};
    RoadIdList walkers{};
    u8 drawn = 0;
    // The network whose array holds the piece; null for a piece of none.
    RoadNetwork* network = nullptr;

private:
    i32 add_listed(RoadIdList Road2::*which, i32 id);
    void find_sector();
    i32 append_neighbour(const RoadPointLink& link);
    friend i32 road_link_lane_points(Road2& self, const Road2& other);
};

// Links the lane points of `self` that coincide with points of `other`; the
// new neighbour count. Two points of `other` on one point of `self` are fatal.
i32 road_link_lane_points(Road2& self, const Road2& other);
