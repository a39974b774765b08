// The road network record of the road cache and of saved games: the city,
// the piece capacity and count, the path graph record, the junction states,
// then one record per piece. Reading takes outside data: counts are checked
// against their bound, the bytes left and each piece's lane model, neighbour
// links must name pieces and points that exist, and nothing of a damaged
// record is kept (no pieces, lights or occupiers, an emptied graph).
#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/base/byte_order.h"
#include "engine/base/file.h"
#include "engine/base/file_replace.h"
#include "engine/base/mem.h"
#include "engine/base/mem_file.h"
#include "engine/nav/bounded_reader.h"
#include "engine/nav/path_nodes.h"
#include "game/city/city.h"
#include "game/city/city_array.h"
#include "game/city/city_map.h"
#include "game/res/city_res.h"
#include "game/roads/road_intersect.h"
#include "game/res/road_lane_res.h"
#include "game/roads/road_network.h"
#include "game/roads/traffic_light.h"

namespace {

constexpr i32 kNameBytes = Road2::kCityNameBytes;
// The stored city of the title menu's map gets no road occupiers.
constexpr const char* kMenuCity = "MainMenu";

bool write_float(File& file, float f) {
    u8 b[4];
    put_f32(b, f);
    return file.write_long(i32(get32(b)));
}

float read_float(BoundedReader& in) {
    u8 b[4];
    put32(b, u32(in.value()));
    return get_f32(b);
}

void city_name_of(i32 city_id, char* out) {
    std::memset(out, 0, kNameBytes);
    City* city = city_array.get_city(i16(city_id));
    if (city && city->record()) std::strncpy(out, city->record()->name, kNameBytes);
}

// The id of the stored city: kept while that city still has the stored name,
// else the city of that name (0 when none).
i32 resolve_city(i32 city_id, const char* stored_name) {
    char name[kNameBytes + 1] = {};
    std::memcpy(name, stored_name, kNameBytes);
    City* city = city_array.get_city(i16(city_id));
    if (city && city->record() && std::strncmp(city->record()->name, name, kNameBytes) == 0) return city_id;
    return city_array.find_by_name(name);
}

bool write_ids(File& file, const i32* ids, i32 count) {
    bool ok = true;
    for (i32 i = 0; i < count; ++i) ok = ok && file.write_long(ids ? ids[i] : 0);
    return ok;
}

// A list of `count` ids; false when they are not all there.
bool read_ids(BoundedReader& in, i32* out, i32 count) {
    for (i32 i = 0; i < count && in.ok; ++i) out[i] = in.value();
    return in.ok;
}

bool read_id_list(BoundedReader& in, RoadIdList& list) {
    in.value();  // the stored capacity is the count; lists grow from it
    const i32 n = in.count(4);
    if (!in.ok) return false;
    // At least the room a new piece gets, so that a loaded street takes its
    // first cars and walkers without growing the list.
    list.reserve(std::max(n, RoadIdList::kGrowStep));
    list.count = n;
    return read_ids(in, list.ids, n);
}

}  // namespace

bool Road2::write(File& file) const {
    bool ok = file.write_long(kind);
    const float floats[] = {position.x, position.y, position.z, angle_x, angle_z, angle_y, scale};
    for (float f : floats) ok = ok && write_float(file, f);
    const u32 values[] = {initialised, lane_model, road_id, city_id};
    for (u32 v : values) ok = ok && file.write_long(i32(v));
    if (i32(city_id) > 0) {
        char name[kNameBytes];
        city_name_of(i32(city_id), name);
        ok = ok && file.write(name, kNameBytes);
    }
    ok = ok && file.write_long(i32(junction_id));
    ok = ok && file.write_long(point_link_count) && write_ids(file, point_links, point_link_count);
    ok = ok && file.write_long(neighbour_count) && file.write_long(neighbour_count);
    for (i32 i = 0; i < neighbour_count && ok; ++i)
        ok = file.write_long(neighbours[i].road_id) && file.write_long(neighbours[i].other_point) &&
             file.write_long(neighbours[i].own_point);
    // A piece whose nodes were never built writes none as 0 so that the
    // reader, which expects one per lane point, stays in step.
    const RoadLaneRecord* lane = lane_record();
    ok = ok && write_ids(file, node_ids, lane ? lane->point_count : 0);
    ok = ok && file.write_long(cars.count) && file.write_long(cars.count) && write_ids(file, cars.ids, cars.count);
    ok = ok && file.write_long(walkers.count) && file.write_long(walkers.count) &&
         write_ids(file, walkers.ids, walkers.count);
    return ok;
}

bool Road2::read(FileMem& source, char* city_name_out) {
    BoundedReader in(source, "Road piece record");
    kind = in.value();
    position.x = read_float(in);
    position.y = read_float(in);
    position.z = read_float(in);
    angle_x = read_float(in);
    angle_z = read_float(in);
    angle_y = read_float(in);
    scale = read_float(in);
    // A piece read holds buffers that deinit must free, whatever was stored.
    in.value();
    initialised = 1;
    const u32 model = u32(in.value());
    road_id = u32(in.value());
    city_id = u32(in.value());
    std::memset(city_name_out, 0, kNameBytes);
    if (i32(city_id) > 0) {
        in.block(city_name_out, kNameBytes);
        city_id = u32(resolve_city(i32(city_id), city_name_out));
    } else {
        city_id = 0;  // a record without a city carries no name
    }
    junction_id = u32(in.value());
    if (!in.ok) return false;
    // Model 0 is a piece whose map item named no lane record: it has no lanes.
    const RoadLaneRecord* lane = road_res_2.get(i32(model));
    if (!lane && model != 0) return in.fail("its lane model is gone from the lane data") != 0;
    lane_model = model;
    const i32 points = lane ? lane->point_count : 0;

    const i32 n = in.count(4);
    if (in.ok && n != 0 && n != points) return in.fail("its point links do not fit its lane model") != 0;
    if (n > 0) {
        point_links = static_cast<i32*>(MEM_ALLOC_ZERO(n * 4));
        point_link_count = n;
        if (!read_ids(in, point_links, n)) return false;
    }
    in.value();  // the stored neighbour capacity is the count
    const i32 m = in.count(i32(sizeof(RoadPointLink)));
    if (!in.ok) return false;
    if (m > 0) {
        neighbours = static_cast<RoadPointLink*>(MEM_ALLOC_ZERO(m * i32(sizeof(RoadPointLink))));
        neighbour_capacity = neighbour_count = m;
        for (i32 i = 0; i < m && in.ok; ++i) {
            neighbours[i].road_id = in.value();
            neighbours[i].other_point = in.value();
            neighbours[i].own_point = in.value();
            if (in.ok && (neighbours[i].own_point < 0 || neighbours[i].own_point >= points))
                return in.fail("a neighbour link names a point the piece lacks") != 0;
        }
    }
    for (i32 i = 0; i < point_link_count && in.ok; ++i)
        if (point_links[i] < 0 || point_links[i] > neighbour_count)
            return in.fail("a point link names no neighbour") != 0;
    if (points > 0) {
        if (i64(points) * 4 > in.left()) return in.fail("its node ids are cut off") != 0;
        node_ids = static_cast<i32*>(MEM_ALLOC_ZERO(points * 4));
        if (!read_ids(in, node_ids, points)) return false;
    }
    if (!read_id_list(in, cars) || !read_id_list(in, walkers)) return false;
    return in.ok;
}

DynArrayB* RoadNetwork::junctions_of(DynArrayB* given) const {
    if (given) return given;
    City* city = city_array.get_city(i16(city_id));
    return city ? &city->junctions : nullptr;
}

bool RoadNetwork::write(File& file, const DynArrayB* junctions) const {
    char name[kNameBytes];
    city_name_of(city_id, name);
    bool ok = file.write_long(city_id) && file.write(name, kNameBytes);
    ok = ok && file.write_long(road_capacity) && file.write_long(road_count);
    ok = ok && graph && graph->save(file);
    if (!graph) return false;
    DynArrayB* list = junctions_of(const_cast<DynArrayB*>(junctions));
    ok = ok && (list ? RoadIntersectList(*list).write_states(file) : file.write_long(0));
    for (i32 i = 0; i < road_count && ok; ++i) ok = roads[i].write(file);
    return ok;
}

bool RoadNetwork::save_file(const char* path) const {
    FileReplace replace;
    if (!replace.prepare(path) || !replace.file.try_create(replace.temp_path(), false)) return false;
    // Thousands of small fields: one system call each would cost more than
    // building the roads.
    replace.file.buffer_writes();
    if (!write(replace.file)) return false;
    return replace.commit_later();
}

void RoadNetwork::discard(RoadIntersectList& junctions) {
    for (i32 i = 0; i < road_count; ++i)
        for (i32 k = 0; k < roads[i].light_count; ++k) traffic_light_array.remove(roads[i].light_ids[k]);
    PathNodes* kept = graph;
    const i32 city = city_id;
    free();
    reset();
    city_id = city;
    graph = kept;
    if (graph) graph->reset();
    junctions.clear();
}

bool RoadNetwork::load(FileMem& source, DynArrayB* junction_array) {
    BoundedReader in(source, "Road network record");
    const i32 stored_city = in.value();
    char name[kNameBytes] = {};
    in.block(name, kNameBytes);
    const i32 capacity = in.value();
    const i32 count = in.value();
    if (!in.ok) return false;
    if (stored_city > 0) city_id = resolve_city(stored_city, name);
    if (capacity < 0 || capacity > kMaxCapacity || count < 0 || count > capacity || count > kMaxRoads)
        return in.fail("its piece counts are out of range") != 0;
    if (!graph) return in.fail("the city has no path graph") != 0;
    // Without a city the states are read and checked all the same.
    DynArrayB spare;
    DynArrayB* list = junctions_of(junction_array);
    if (!list) {
        RoadIntersectList::init(spare);
        list = &spare;
    }
    RoadIntersectList junctions(*list);
    if (!graph->load(source)) {
        discard(junctions);
        return false;
    }
    // Making the junctions anew closes every light's link; the graph came
    // with the states traffic left on them (a saved game's green lights),
    // which the junctions' own states below go on from.
    std::vector<u8> passes(size_t(graph->link_count()) + 1, 0);
    for (i32 n = 1; n <= graph->link_count(); ++n) passes[size_t(n)] = graph->get_link(n)->pass_state;
    junctions.rebuild(graph);
    for (i32 n = 1; n <= graph->link_count(); ++n) graph->get_link(n)->pass_state = passes[size_t(n)];
    if (!junctions.read_states(source)) {
        discard(junctions);
        return false;
    }
    if (capacity >= 1) grow(capacity);
    char piece_city[kNameBytes + 1] = {};
    std::vector<bool> menu_piece(size_t(count), false);
    bool ok = true;
    for (i32 i = 0; i < count && ok; ++i) {
        Road2& piece = roads[i];
        ok = piece.read(source, piece_city);
        road_count = i + 1;  // a half-read piece is freed with the rest
        menu_piece[size_t(i)] = std::strstr(piece_city, kMenuCity) != nullptr;
        if (ok && piece.road_id != u32(i + 1))
            ok = BoundedReader(source, "Road piece record").fail("its id is out of order") != 0;
    }
    // Neighbour links name pieces and points that exist.
    for (i32 i = 0; i < road_count && ok; ++i) {
        for (i32 k = 0; k < roads[i].neighbour_count && ok; ++k) {
            const RoadPointLink& link = roads[i].neighbours[k];
            const Road2* other = get_road(link.road_id);
            const RoadLaneRecord* lane = other ? other->lane_record() : nullptr;
            if (!lane || link.other_point < 0 || link.other_point >= lane->point_count)
                ok = BoundedReader(source, "Road network record").fail("a neighbour link names no piece point") != 0;
        }
        for (i32 p = 0; ok && roads[i].node_ids && p < roads[i].lane_record()->point_count; ++p)
            if (roads[i].node_ids[p] < 0 || roads[i].node_ids[p] > graph->node_count())
                ok = BoundedReader(source, "Road network record").fail("a piece names a node the graph lacks") != 0;
    }
    if (!ok) {
        discard(junctions);
        return false;
    }
    for (i32 i = 0; i < road_count; ++i) {
        Road2& piece = roads[i];
        piece.sector = nullptr;
        piece.graph = graph;
        piece.network = this;
        piece.create_traffic_lights();
        City* c = city_array.get_city(i16(piece.city_id));
        if (c && c->city_map)
            piece.sector = c->city_map->find_sector_at({piece.position.x, piece.position.y, piece.position.z});
        if (c && !menu_piece[size_t(i)]) road_add_occupier(piece);
    }
    for (i32 i = 0; i < road_count; ++i) roads[i].fill_light_sets(&junctions);
    if (list == &spare) junctions.free();
    return true;
}
