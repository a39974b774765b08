/*
 * Places a road piece in its city: lane data given in the piece's own space goes through one
 * transform to become path nodes, traffic lights and points to match against other pieces. The
 * lane model must be set first, since these steps read lane_record. Lights are to be created
 * before build_path_nodes, which ends by handing their ids to the junction's sets. point_links
 * holds 1-based places in neighbours, with 0 for an unlinked point, so the two are filled and
 * cleared together.
 */
#include "game/roads/road2.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/app/sys.h"
#include "engine/base/error.h"
#include "engine/base/file.h"
#include "engine/base/mem.h"
#include "engine/base/mem_file.h"
#include "engine/nav/bounded_reader.h"
#include "engine/nav/path_nodes.h"
#include "engine/math/vector.h"
#include "game/city/city.h"
#include "game/city/city_array.h"
#include "game/city/city_map.h"
#include "game/res/city_res.h"
#include "game/res/road_arrays.h"
#include "game/roads/road_intersect.h"
#include "game/res/road_lane_res.h"
#include "game/roads/road_network.h"
#include "game/roads/traffic_light.h"

namespace {

template <typename T>
void free_array(T*& p) {
    if (p) MEM_DEL(p);
    p = nullptr;
}

// A lane point of a piece whose transform is `m`.
D3DVECTOR lane_point_in_world(const RoadLaneRecord& lane, const D3DMATRIX& m, i32 lane_point) {
    const RoadLanePoint& p = lane.points[lane_point];
    const D3DVECTOR local{p.x, p.y, p.z};
    D3DVECTOR out{};
    D3DXVec3TransformCoord(&out, &local, &m);
    return out;
}

}  // namespace

// An id is stored at most once, which is why remove can stop at its first match.
i32 RoadIdList::add(i32 id) {
    for (i32 i = 0; i < count; ++i)
        if (ids[i] == id) return id;
    if (count == capacity) {
        // Doubling: a piece that a crowd fills reaches its high-water in a
        // few steps, not one step per 16 more walkers.
        const i32 grown = std::max(kGrowStep, capacity * 2);
        ids = grow_array(ids, count, grown);
        capacity = grown;
    }
    ids[count++] = id;
    return count;
}

bool RoadIdList::holds(i32 id) const {
    for (i32 i = 0; i < count; ++i)
        if (ids[i] == id) return true;
    return false;
}

i32 Road2::add_listed(RoadIdList Road2::*which, i32 id) {
    RoadIdList& list = this->*which;
    // Room is requested from the network only when this add would really grow the list: at 16 of
    // 16 a new id asks for 32, while an id already listed asks for nothing. A piece without a
    // network grows inside add.
    if (network && list.count == list.capacity && !list.holds(id))
        network->reserve_lists(which, std::max(RoadIdList::kGrowStep, list.capacity * 2));
    return list.add(id);
}

void RoadIdList::reserve(i32 n) {
    if (capacity >= n) return;
    ids = grow_array(ids, count, n);
    capacity = n;
}

void RoadIdList::remove(i32 id) {
    for (i32 i = 0; i < count; ++i) {
        if (ids[i] != id) continue;
        // Closing the gap keeps the ids in order of arrival: with 5 ids and the match at i = 1,
        // the 3 behind it move down. The room stays for later adds.
        std::memmove(ids + i, ids + i + 1, size_t(count - i - 1) * sizeof(i32));
        --count;
        return;
    }
}

void RoadIdList::release() {
    free_array(ids);
    count = capacity = 0;
}

void Road2::init(i32 city, PathNodes* graph_) {
    if (initialised == 1) return;
    set_scale(1.0f);
    city_id = u32(city);
    // The lookup reads city_id and position, so both must be set by now. If it finds no sector,
    // build_path_nodes tries again.
    find_sector();
    graph = graph_;
    cars.reserve(RoadIdList::kGrowStep);
    walkers.reserve(RoadIdList::kGrowStep);
    initialised = 1;
}

void Road2::find_sector() {
    City* city = city_array.get_city(i16(city_id));
    sector = city && city->city_map ? city->city_map->find_sector_at({position.x, position.y, position.z}) : nullptr;
}

// Frees the arrays of ids, not the nodes, lights or junction those ids name. Copies of a piece
// share the arrays, so only one of the copies may be passed through here.
void Road2::deinit() {
    if (!initialised) return;
    free_array(point_links);
    point_link_count = 0;
    free_array(neighbours);
    neighbour_count = neighbour_capacity = 0;
    cars.release();
    walkers.release();
    free_array(node_ids);
    free_array(light_ids);
    light_count = 0;
    lane_model = 0;
    city_id = 0;
    junction_id = 0;
}

bool Road2::is_visible() {
    // A kind outside the flag table has no display flag, so the base class alone decides for it.
    return Object::is_visible() && (kind < 0 || kind >= OBJECT_KIND_COUNT || object_display_flags[kind] != 0);
}

i32 Road2::set_drawn(i32 flag) {
    drawn = u8(flag);
    return Object::set_drawn(flag);
}

void Road2::set_lane_model(u32 n) {
    if (n == lane_model) return;
    lane_model = n;
    if (!road_res_2.get(i32(n))) error.fatal("Road init error");
}

RoadLaneRecord* Road2::lane_record() const { return road_res_2.get(i32(lane_model)); }

void Road2::alloc_point_links() {
    const RoadLaneRecord* lane = lane_record();
    // An array already there is kept, so that linking against one piece after another adds to the
    // same entries.
    if (point_links || !lane || lane->point_count <= 0) return;
    point_links = static_cast<i32*>(MEM_ALLOC_ZERO(lane->point_count * 4));
    point_link_count = lane->point_count;
}

void Road2::transform(D3DMATRIX* out) const {
    matrix_from_angles(out, angle_x, angle_y, angle_z);
    const D3DVECTOR at{position.x, position.y, position.z};
    matrix_set_translation(out, &at);
}

D3DVECTOR Road2::world_point(i32 lane_point) const {
    const RoadLaneRecord* lane = lane_record();
    // A bad point number or a missing lane record gives the zero vector, which a caller cannot
    // tell from a real point at the origin.
    if (!lane || lane_point < 0 || lane_point >= lane->point_count) return D3DVECTOR{};
    D3DMATRIX m;
    transform(&m);
    return lane_point_in_world(*lane, m, lane_point);
}

void Road2::create_traffic_lights() {
    free_array(light_ids);
    light_count = 0;
    const RoadLaneRecord* lane = lane_record();
    if (!lane || lane->light_count <= 0) return;
    light_count = lane->light_count;
    light_ids = static_cast<i32*>(MEM_ALLOC_ZERO(light_count * 4));
    D3DMATRIX m;
    transform(&m);
    for (i32 i = 0; i < light_count; ++i) {
        const RoadLaneLight& entry = lane->lights[i];
        const i32 id = traffic_light_array.add(i32(city_id), i32(road_id), i16(entry.type), u8(entry.type));
        TrafficLight2* light = traffic_light_array.get(id);
        const D3DVECTOR local{entry.x, entry.y, entry.z};
        D3DVECTOR at;
        D3DXVec3TransformCoord(&at, &local, &m);
        light->set_position(at.x, at.y, at.z);
        light->set_angle_x(angle_x + entry.heading);
        // The ids keep the order of lane->lights, because the lane groups name their lights by
        // position in that list.
        light_ids[i] = id;
    }
}

void Road2::fill_light_sets(RoadIntersectList* junctions) const {
    RoadIntersect* junction = junctions ? junctions->get(i32(junction_id)) : nullptr;
    const RoadLaneRecord* lane = lane_record();
    if (!junction || !lane) return;
    // k advances only for controlled groups, so the junction's sets have no gaps: an always-on
    // group followed by groups 2 and 3 gives set 0 the number 2 and set 1 the number 3.
    i32 k = 0;
    for (i32 g = 0; g < lane->set_count && k < junction->set_count; ++g) {
        const RoadLaneSet& group = lane->sets[g];
        if (group.id == ROAD_SET_ALWAYS_ON) continue;
        junction->set_set_number(k, group.id);
        junction->set_light_count(k, group.light_count);
        for (i32 j = 0; j < group.light_count; ++j) {
            // Lane data counts lights from 1. A number without a created light is stored as id 0,
            // so the other lights of the set keep their slots.
            const i32 entry = group.lights[j] - 1;
            junction->set_light(k, j, entry >= 0 && entry < light_count ? light_ids[entry] : 0);
        }
        ++k;
    }
}

void Road2::build_path_nodes(RoadIntersectList* junctions) {
    if (!sector) find_sector();
    // Nodes and links go into the graph of the sector under the piece, not the one that was passed
    // to init.
    PathNodes* nodes_graph = sector ? sector->path_graph : nullptr;
    const RoadLaneRecord* lane = lane_record();
    if (!nodes_graph || !lane) return;
    if (!node_ids && lane->point_count > 0) node_ids = static_cast<i32*>(MEM_ALLOC_ZERO(lane->point_count * 4));
    for (i32 i = 0; i < lane->point_count; ++i) {
        // The graph keeps positions relative to its sector's origin.
        D3DVECTOR at = world_point(i);
        at.x -= float(sector->origin_x);
        at.y -= float(sector->origin_y);
        PathNode* node = nodes_graph->add_lane_point(at, lane->points[i].type, i16(road_id));
        // The links below need the ids of the nodes at both ends, so a missing node ends the build
        // before links or a junction are made.
        if (!node) return;
        node_ids[i] = node->id;
        // Cars and walkers are only placed on pieces of a single lane group.
        if (lane->set_count > 1 && node->spawn_key) *node->spawn_key = kSpawnNone;
    }
    i32 controlled = 0;
    for (i32 g = 0; g < lane->set_count; ++g) controlled += lane->sets[g].id != ROAD_SET_ALWAYS_ON ? 1 : 0;
    RoadIntersect* junction = nullptr;
    junction_id = 0;
    // A junction takes at least two groups with at least one controlled: three groups, one of them
    // always on, make a junction of two sets. A piece with a single group gets none, and its links
    // are open whatever the group's id.
    if (lane->set_count >= 2 && controlled >= 1 && junctions) {
        junction_id = u32(junctions->add());
        junction = junctions->get(i32(junction_id));
        junction->set_set_count(controlled);
        junction->key = i32(junction_id);
    }
    for (i32 g = 0; g < lane->set_count; ++g) {
        const RoadLaneSet& group = lane->sets[g];
        const bool free_group = group.id == ROAD_SET_ALWAYS_ON;
        for (i32 l = 0; l < group.link_count; ++l) {
            // from and to count lane points from 1, node_ids from 0.
            PathLink* link = nodes_graph->get_link(nodes_graph->add_link(
                nodes_graph->get_node(node_ids[group.from[l] - 1]), nodes_graph->get_node(node_ids[group.to[l] - 1])));
            if (!link) continue;
            link->light_group = i8(group.id);
            if (group.value[l] > 0) link->width = group.value[l];
            // Controlled links start closed; the junction's update opens a group once the links of
            // the others are empty.
            link->pass_state = !junction || free_group ? kPassOpen : kPassClosed;
            if (junction && !free_group) {
                junction->add_link(link);
                // The key and the set count travel on the link so that RoadIntersectList::rebuild
                // can regroup links from the graph alone.
                link->junction_key = junction->key;
                link->junction_sets = u8(junction->set_count);
            }
        }
    }
    fill_light_sets(junctions);
}

void Road2::clear_point_links() {
    // The entries index the neighbours freed next, so they must go back to 0. The array itself
    // stays for the next linking.
    if (point_links) std::memset(point_links, 0, size_t(point_link_count) * sizeof(i32));
    free_array(neighbours);
    neighbour_count = neighbour_capacity = 0;
}

i32 Road2::append_neighbour(const RoadPointLink& link) {
    if (neighbour_count == neighbour_capacity) {
        neighbours = grow_array(neighbours, neighbour_count, neighbour_capacity + kGrowStep);
        neighbour_capacity += kGrowStep;
    }
    neighbours[neighbour_count++] = link;
    // The new count is also the 1-based number of the link just stored, which is the form
    // point_links keeps.
    return neighbour_count;
}

// Fills only the side of self; linking both ways takes a second call with the pieces swapped.
i32 road_link_lane_points(Road2& self, const Road2& other) {
    const RoadLaneRecord* own = self.lane_record();
    const RoadLaneRecord* theirs = other.lane_record();
    if (!own || own->point_count <= 0) return self.neighbour_count;
    self.alloc_point_links();
    if (!theirs) return self.neighbour_count;
    // Each piece's transform once, not once for every pair of points.
    D3DMATRIX own_transform, their_transform;
    self.transform(&own_transform);
    other.transform(&their_transform);
    for (i32 i = 0; i < own->point_count; ++i) {
        // A point linked to an earlier piece keeps that link, so the fatal test below can only
        // meet two points of this same other piece.
        if (self.point_links[i] != 0) continue;
        const D3DVECTOR a = lane_point_in_world(*own, own_transform, i);
        for (i32 j = 0; j < theirs->point_count; ++j) {
            const D3DVECTOR b = lane_point_in_world(*theirs, their_transform, j);
            // Height is ignored. With equal y, x values of 10.000 and 10.008 match, while 10.000
            // and 10.020 do not.
            if (std::fabs(a.x - b.x) > Road2::kCoincide || std::fabs(a.y - b.y) > Road2::kCoincide) continue;
            if (self.point_links[i] != 0) {
                error.fatal("Road : more than one point concide");
                return self.neighbour_count;
            }
            self.point_links[i] = self.append_neighbour({i32(other.road_id), j, i});
        }
    }
    return self.neighbour_count;
}

Road2* Road2::neighbour_at_point(i32 i) const {
    if (!point_links || i < 0 || i >= point_link_count) return nullptr;
    const i32 n = point_links[i];
    if (n < 1 || n > neighbour_count) return nullptr;
    City* city = city_array.get_city(i16(city_id));
    // Looked up by id on each call, since pieces move when the network's array grows. For the same
    // reason the returned pointer must not be kept across such growth.
    return city && city->road_network ? city->road_network->get_road(neighbours[n - 1].road_id) : nullptr;
}

i32 Road2::point_of_node(i32 node_id) const {
    const RoadLaneRecord* lane = lane_record();
    if (!node_ids || !lane) return -1;
    for (i32 i = 0; i < lane->point_count; ++i)
        if (node_ids[i] == node_id) return i;
    // neighbour_at_point accepts this -1 and answers null, so neighbour_at_node needs no test of
    // its own.
    return -1;
}
