// A city's map, scene and content: the CityMap of MAP\<map>\ is created and
// loaded, its scene built sector by sector, and the map items of the sectors
// turned into what the city holds (decors, occupiers, street lights, roads);
// all of it is taken down again when the city view leaves the city. The
// map's restaurants and story places stand on floors above the city: the
// world floor makes them, and links the map's chains, through world_hooks.h.
#include <cstdio>
#include <cstring>
#include <new>

#include "engine/base/error.h"
#include "engine/base/mem.h"
#include "game/city/building.h"
#include "game/city/city.h"
#include "game/city/city_map.h"
#include "game/res/city_res.h"
#include "game/city/decor.h"
#include "game/city/map_text.h"
#include "game/city/occupier.h"
#include "game/city/occupier_array.h"
#include "game/city/game_view_hooks.h"
#include "game/city/world_hooks.h"
#include "game/res/map_item_res.h"
#include "game/roads/road_intersect.h"
#include "game/roads/road_network.h"
#include "game/roads/street_light.h"
#include "game/roads/traffic_light.h"
#include "engine/base/mem_file.h"
#include "engine/base/misc.h"
#include "engine/nav/path_nodes.h"

namespace {

constexpr i32 kAllSectorFlags = -1;
constexpr float kLoadBox = 100000.0f;
constexpr const char* kItemFolder = "ITEM\\";

// A model path from map data names a file under ITEM\: nothing absolute and
// no way out of it.
bool safe_model_path(const char* path) {
    if (!path[0] || path[0] == '\\' || path[0] == '/' || std::strchr(path, ':')) return false;
    return std::strstr(path, "..") == nullptr;
}

void add_decor(City& city, MapItem* item, const MapItemInfo& info, const char* map_name) {
    // A path whose folder would not fit is cut: it names no file under ITEM\.
    char folder[DecorInfo::kFolderSize];
    const bool fits = std::snprintf(folder, sizeof folder, "%s%s", kItemFolder, info.model_path) < i32(sizeof folder);
    if (!fits || !safe_model_path(info.model_path)) {
        error.message("Map %s: the decor model path \"%s\" is not a plain path under ITEM\\; it is left out.", map_name,
                      info.model_path);
        return;
    }
    char* cut = std::strrchr(folder, '\\');
    if (cut)
        cut[1] = 0;
    else
        folder[std::strlen(kItemFolder)] = 0;
    DecorInfo* type = decor_info_array.find(info.model_name, folder);
    if (!type) type = decor_info_array.find_or_load(info.model_name, folder, 1);
    if (!type) {
        // Counting a use of no type would leave a decor that draws nothing.
        error.message("Map %s: the decor model %s%s is found nowhere; it is left out.", map_name, folder,
                      info.model_name);
        return;
    }
    const i32 id = decor_array.add(city.id, 0, type);
    item->decor_id = id;
    Decor* decor = decor_array.get(id);
    ObjectPoint p;
    item->get_position(&p);
    decor->set_position(p.x, p.y, p.z);
    decor->set_angle_x(item->get_angle_x());
    decor->set_angle_y(item->get_angle_y());
    decor->set_angle_z(item->get_angle_z());
    decor->set_scale(item->get_scale());
    decor->content_value = item->id;
}

// MAP\<map>\<first sector>.ctr, the road cache, and the sector's container it
// must be newer than.
void road_cache_paths(const CityMap& map, char* cache, char* reference, i32 size) {
    const CityMapSector* first = map.sector(1);
    std::snprintf(cache, size_t(size), "MAP\\%s\\%s.ctr", map.name, first ? first->name : "");
    if (first)
        first->container_path(reference, size);
    else
        reference[0] = 0;
}

// The title menu's map: its roads get no occupiers.
bool menu_path(const char* path) { return std::strstr(path, "Menu") || std::strstr(path, "menu"); }

// Every road item of the map becomes a piece, as in the map's order.
void build_roads(City& city, RoadNetwork& net, const char* cache) {
    RoadIntersectList junctions(city.junctions);
    for (i32 s = 1; s <= city.city_map->sector_count; ++s) {
        for (MapItem* item = city.city_map->sector(s)->object_list(); item; item = item->next) {
            if (item->type != MAP_ITEM_ROAD) continue;
            MapItemInfo* info =
                item->record >= 1 && item->record <= map_item_res.count ? map_item_res.item(item->record) : nullptr;
            MapItemInfoRoad* road = info ? info->as_road() : nullptr;
            if (!road) continue;
            Road2* piece = net.get_road(net.add(city.id));
            if (!piece) break;
            ObjectPoint p;
            item->get_position(&p);
            piece->set_position(p.x, p.y, p.z);
            piece->set_angle_x(item->get_angle_x());
            piece->set_angle_y(item->get_angle_y());
            piece->set_angle_z(item->get_angle_z());
            piece->set_lane_model(u32(road->road_lane));
            piece->alloc_point_links();
            piece->create_traffic_lights();
            piece->build_path_nodes(&junctions);
            if (!menu_path(cache)) road_add_occupier(*piece);
        }
    }
    net.link_pieces();
}

}  // namespace

void City::load_roads() {
    if (!city_map || !road_network) return;
    char cache[300], reference[300];
    road_cache_paths(*city_map, cache, reference, i32(sizeof cache));
    if (misc.file_exists(cache) && misc.compare_file_time(cache, reference) > 0) {
        FileMem file;
        file.open(cache, false, false);
        if (road_network->load(file)) {
            link_firms_to_roads();
            return;
        }
        // A cache that fails to read is made again from the map.
        std::fprintf(stderr, "The road cache %s is rebuilt from the map.\n", cache);
    }
    build_roads(*this, *road_network, cache);
    // A map folder that takes no file runs without a cache.
    if (!road_network->save_file(cache)) std::fprintf(stderr, "The road cache %s could not be written.\n", cache);
    link_firms_to_roads();
}

void City::link_firms_to_roads() {
    for (i32 n = 1; n <= list_count(FIRMS); ++n)
        if (Firm* firm = occupier_array.get_firm(list_id(FIRMS, n))) world_hooks.find_door_path_node(*firm);
}

void City::unload_roads() {
    if (road_network) {
        for (i32 n = 1; n <= road_network->road_count; ++n) {
            const Road2* piece = road_network->get_road(n);
            // No actor may keep pointing at a piece that goes.
            if (Actor* actor = game_views.world_actor(i32(piece->actor_id))) game_views.delete_actor(actor);
            for (i32 k = 0; k < piece->light_count; ++k) traffic_light_array.remove(piece->light_ids[k]);
        }
        PathNodes* graph = road_network->graph;
        road_network->free();
        road_network->graph = graph;
    }
    // The pieces' road occupiers go with them, so that building the roads
    // again does not register them twice.
    for (i32 id = road_occupier_array.count(); id >= 1; --id) {
        Occupier* o = road_occupier_array.get_occupier(id);
        if (o && o->type == Occupier::ROAD && o->get_city() == this) road_occupier_array.remove(id);
    }
    RoadIntersectList(junctions).clear();
}

Scene* City::get_scene() {
    if (has_new_terrain()) return city_map ? city_map->scene : nullptr;
    return own_scene;
}

bool City::map_loaded() const { return city_map && city_map->loaded; }

i32 City::create_map(i32 reload) {
    const CityRecord* r = record();
    if (!city_map)
        city_map = new (MEM_ALLOC(sizeof(CityMap))) CityMap();
    else if (city_map->loaded && !reload)
        return 1;
    city_map->load(0, r->map_name, r->title, nullptr);
    return 1;
}

void City::destroy_map() {
    if (!city_map) return;
    // No actor may stay in a group of the scene that goes with the map.
    game_views.delete_scene_actors(city_map->scene);
    city_map->unload();
    city_map->~CityMap();
    MEM_DEL(city_map);
    city_map = nullptr;
}

i32 City::build_map_scene(i32 flags) {
    if (map_scene_built) return 1;
    if (!city_map) return 1;
    city_map->city_id = id;
    city_map->build_scene();
    const Box3 everywhere{{-kLoadBox, -kLoadBox, -kLoadBox}, {kLoadBox, kLoadBox, kLoadBox}};
    for (i32 i = 1; i <= city_map->sector_count; ++i) city_map->sector(i)->load(&everywhere, 1, flags);
    if (road_network) road_network->graph = city_map->sector(1) ? city_map->sector(1)->path_graph : nullptr;
    RoadIntersectList(junctions).rebuild(road_network ? road_network->graph : nullptr);
    if (flags & SECTOR_OBJECTS) {
        load_content();
        game_views.add_city_decor(this);
    }
    // Walkers ask the graphs for their nearest nodes from the tick: the
    // trees' storage is made now, with the roads' nodes in.
    for (i32 i = 1; i <= city_map->sector_count; ++i)
        if (PathNodes* graph = city_map->sector(i)->path_graph) graph->make_query_room();
    map_scene_built = 1;
    return 1;
}

void City::unload_map_scene() {
    if (!map_scene_built) return;
    if (own_scene) free_scene();
    unload_content();
    if (city_map) city_map->release_scene();
    map_scene_built = 0;
}

void City::load_content() {
    if (!city_map) return;
    load_roads();
    for (i32 s = 1; s <= city_map->sector_count; ++s) {
        for (MapItem* item = city_map->sector(s)->object_list(); item; item = item->next) {
            const MapItemInfo* info =
                item->record >= 1 && item->record <= map_item_res.count ? map_item_res.item(item->record) : nullptr;
            if (!info) continue;
            ObjectPoint p;
            item->get_position(&p);
            const float angle = item->get_angle_x();
            switch (item->type) {
            case MAP_ITEM_TERRAIN: add_decor(*this, item, *info, city_map->name); break;
            case MAP_ITEM_BUILDING:
                if (MapItemInfoBuilding* b = const_cast<MapItemInfo*>(info)->as_building()) {
                    const i32 occupier =
                        occupier_array.add_building(id, p.x, p.y, p.z, angle, b->building, b->value_a, b->view_rating);
                    item->occupier_id = occupier;
                    if (Occupier* o = occupier_array.get_occupier(occupier)) {
                        if (Building* building = o->as_building()) {
                            building->sale_state = b->sale_state;
                            building->street = b->road_name;
                        }
                    }
                }
                break;
            case MAP_ITEM_SPACE:
                if (MapItemInfoSpace* e = const_cast<MapItemInfo*>(info)->as_space()) {
                    const i32 occupier = occupier_array.add_empty_space(id, p.x, p.y, p.z, angle, u8(e->value_a),
                                                                        u8(e->value_b), e->value_c);
                    item->occupier_id = occupier;
                    if (Occupier* o = occupier_array.get_occupier(occupier)) {
                        if (OccupierEmptySpace* plot = o->as_empty_space()) {
                            plot->sale_state = e->sale_state;
                            plot->street = e->road_name;
                        }
                    }
                }
                break;
            case MAP_ITEM_STREET_LIGHT:
                if (MapItemInfoStreetLight* l = const_cast<MapItemInfo*>(info)->as_street_light()) {
                    const i32 lamp = street_light_array.add(id);
                    item->occupier_id = lamp;
                    street_light_array.get(lamp)->set_placement({p.x, p.y, p.z}, angle, i16(l->light_kind));
                }
                break;
            case MAP_ITEM_FIRM:
                if (MapItemInfoFirm* f = const_cast<MapItemInfo*>(info)->as_firm())
                    item->occupier_id = world_hooks.add_map_firm(*this, p, angle, *f);
                break;
            case MAP_ITEM_PLACE:
                if (MapItemInfoPlace* e = const_cast<MapItemInfo*>(info)->as_place())
                    item->occupier_id = world_hooks.add_map_place(*this, p, angle, *e);
                break;
            default: break;
            }
        }
    }
    world_hooks.link_map_chains(*this);
}

void City::unload_content() {
    if (!city_map) return;
    for (i32 s = 1; s <= city_map->sector_count; ++s) {
        CityMapSector* sector = city_map->sector(s);
        while (MapItem* item = sector->object_list()) {
            if (item->decor_id) decor_array.remove(item->decor_id);
            if (item->occupier_id && item->type == MAP_ITEM_STREET_LIGHT)
                street_light_array.remove(item->occupier_id);
            else if (item->occupier_id)
                occupier_array.remove(item->occupier_id);
            item->decor_id = item->occupier_id = 0;
            map_item_array.remove(item->id);
        }
    }
    unload_roads();
}
