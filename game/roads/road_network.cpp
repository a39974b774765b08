/*
 * Holds the road pieces in an array that grows in steps, with each piece's id being its index plus
 * one. Growing moves the pieces to new memory, so a piece pointer lasts only until the next grow,
 * while an id stays good. The two spawn arrays are grown together with the pieces, which lets the
 * candidate search fill them without a bounds check. Linking compares pieces pair by pair and
 * needs them all added first. The access points form a separate small list searched by key.
 */
#include "game/roads/road_network.h"

#include <cstring>
#include <new>

#include "engine/base/mem.h"
#include "engine/math/vector.h"
#include "engine/model/actor.h"
#include "game/city/city.h"
#include "game/city/city_array.h"
#include "game/city/occupier_array.h"
#include "game/city/game_view_hooks.h"
#include "game/res/road_arrays.h"
#include "game/res/road_lane_res.h"

// Overwrites the pointers without freeing them, so on a network that holds buffers free() has to
// run first.
void RoadNetwork::reset() {
    accesses = nullptr;
    access_count = access_capacity = 0;
    city_id = 0;
    roads = nullptr;
    road_count = road_capacity = 0;
    visible_road_count = 0;
    spawn_roads = nullptr;
    spawn_road_count = 0;
    spawn_weights = nullptr;
    spawn_weight_total = 0;
    graph = nullptr;
}

void RoadNetwork::free() {
    for (i32 i = 0; i < road_count; ++i) roads[i].deinit();
    // Spare slots hold constructed pieces too, so destructors run up to the capacity, while deinit
    // is only for the pieces in use.
    for (i32 i = 0; i < road_capacity; ++i) roads[i].~Road2();
    if (roads) MEM_DEL(roads);
    roads = nullptr;
    road_count = road_capacity = 0;
    if (spawn_roads) MEM_DEL(spawn_roads);
    if (spawn_weights) MEM_DEL(spawn_weights);
    if (accesses) MEM_DEL(accesses);
    spawn_roads = nullptr;
    spawn_weights = nullptr;
    accesses = nullptr;
    spawn_road_count = access_count = access_capacity = 0;
    // Only the pointer is dropped here; a caller that goes on using the same graph must save it
    // beforehand, as discard() does.
    graph = nullptr;
}

// The capacity must not be below road_count, since all pieces in use are copied across.
void RoadNetwork::grow(i32 capacity) {
    auto* grown = static_cast<Road2*>(MEM_ALLOC(capacity * i32(sizeof(Road2))));
    for (i32 i = 0; i < capacity; ++i) new (grown + i) Road2();
    // The copies take over every buffer: a piece's destructor frees nothing.
    for (i32 i = 0; i < road_count; ++i) grown[i] = roads[i];
    for (i32 i = 0; i < road_capacity; ++i) roads[i].~Road2();
    if (roads) MEM_DEL(roads);
    roads = grown;
    spawn_roads = grow_array(spawn_roads, road_count, capacity);
    spawn_weights = grow_array(spawn_weights, road_count, capacity);
    // Candidates point into the old array; they are chosen again each tick.
    spawn_road_count = 0;
    // Set last because the destructor loop above still needs the old capacity.
    road_capacity = capacity;
}

// Returns 0 when the network is full, which is never a valid id: the first piece gets 1.
i32 RoadNetwork::add(i32 city) {
    if (road_count >= kMaxRoads) return 0;
    if (road_count >= road_capacity) grow(road_capacity + kGrowStep);
    Road2& piece = roads[road_count];
    piece.road_id = u32(road_count + 1);
    piece.init(city, graph);
    piece.network = this;
    return ++road_count;
}

void RoadNetwork::reserve_lists(RoadIdList Road2::*which, i32 room) {
    for (i32 i = 0; i < road_count; ++i) (roads[i].*which).reserve(room);
}

Road2* RoadNetwork::find_road_at(const D3DVECTOR& point) const {
    for (i32 i = 0; i < road_count; ++i) {
        const Actor* actor = game_views.world_actor(i32(roads[i].actor_id));
        if (!actor) continue;
        float sphere[4];
        actor->get_world_point(sphere, true);
        const float dx = point.x - sphere[0], dy = point.y - sphere[1], dz = point.z - sphere[2];
        if (dx * dx + dy * dy + dz * dz <= sphere[3] * sphere[3]) return &roads[i];
    }
    return nullptr;
}

// Tests only a piece's centre, so one that merely reaches into the box is not found. The search
// stops once max pieces are stored.
i32 RoadNetwork::roads_in_box(const Box3& box, Road2** out, i32 max) const {
    i32 n = 0;
    for (i32 i = 0; i < road_count && n < max; ++i) {
        const D3DVECTOR p{roads[i].position.x, roads[i].position.y, roads[i].position.z};
        if (box.contains(&p)) out[n++] = &roads[i];
    }
    return n;
}

void RoadNetwork::clear_point_links() {
    for (i32 i = 0; i < road_count; ++i) roads[i].clear_point_links();
}

i32 RoadNetwork::link_pieces() {
    if (road_count <= 0) return 0;
    // Old links go first, so that linking again starts from none.
    clear_point_links();
    i32 total = 0;
    for (i32 i = 0; i < road_count; ++i) {
        // Starting at i + 1 visits each pair once and never pairs a piece with itself.
        for (i32 j = i + 1; j < road_count; ++j) {
            const float dx = roads[i].position.x - roads[j].position.x;
            const float dy = roads[i].position.y - roads[j].position.y;
            // Compares squares to spare a root: offsets of 600 and 800 give 1,000,000, within
            // 1,048,576, so that pair is tested. Height plays no part.
            if (dx * dx + dy * dy > kLinkReach * kLinkReach) continue;
            total += road_link_lane_points(roads[i], roads[j]);
        }
    }
    return total;
}

void RoadNetwork::update_spawn_candidates(const D3DVECTOR& camera_target) {
    visible_road_count = 0;
    spawn_road_count = 0;
    spawn_weight_total = 0;
    for (i32 i = 0; i < road_count; ++i) {
        Road2& piece = roads[i];
        const RoadLaneRecord* lane = piece.lane_record();
        // Pieces with several lane groups are left out of the visible count as well as the
        // candidates.
        if (!lane || lane->set_count > 1) continue;
        if (piece.drawn) {
            ++visible_road_count;
            continue;
        }
        const float dx = piece.position.x - camera_target.x, dy = piece.position.y - camera_target.y,
                    dz = piece.position.z - camera_target.z;
        const float d2 = dx * dx + dy * dy + dz * dz;
        // Weight falls with the square of the distance: 100 units away gives 0.0001, 200 units a
        // quarter of that. A piece exactly at the target gets 0, which avoids dividing by zero.
        const float weight = d2 > 0 ? 1.0f / d2 : 0.0f;
        spawn_roads[spawn_road_count] = &piece;
        spawn_weights[spawn_road_count++] = weight;
        spawn_weight_total += weight;
    }
}

RoadAccess* RoadNetwork::find_access(i32 key) const {
    for (i32 i = 0; i < access_count; ++i)
        if (accesses[i].key == key) return &accesses[i];
    return nullptr;
}

// Keeps one entry per key: a known key has its nodes replaced. A new key may move the array, so
// pointers from find_access() do not outlast it.
void RoadNetwork::set_access(i32 key, i32 first_node, i32 second_node) {
    RoadAccess* entry = find_access(key);
    if (!entry) {
        if (access_count == access_capacity) {
            accesses = grow_array(accesses, access_count, access_capacity + kAccessGrowStep);
            access_capacity += kAccessGrowStep;
        }
        entry = &accesses[access_count++];
        entry->key = key;
    }
    entry->first_node = first_node;
    entry->second_node = second_node;
}

// Closes the gap by moving later entries down in order; the capacity stays, and an unknown key
// changes nothing.
void RoadNetwork::remove_access(i32 key) {
    i32 kept = 0;
    for (i32 i = 0; i < access_count; ++i)
        if (accesses[i].key != key) accesses[kept++] = accesses[i];
    access_count = kept;
}

void road_add_occupier(const Road2& piece) {
    road_occupier_array.add_road(i16(piece.city_id), piece.position.x, piece.position.y, piece.position.z,
                                 piece.angle_x, i32(piece.road_id));
}
