// A city's map, scene and content: the CityMap of MAP\<map>\ is created and
// loaded, its scene built sector by sector, and the map items of the sectors
// turned into what the city holds (decors, occupiers, street lights, roads);
// all of it is taken down again when the city view leaves the city.
#include <cstdio>
#include <cstring>
#include <new>

#include "engine/base/error.h"
#include "engine/base/mem.h"
#include "game/city/building.h"
#include "game/city/city.h"
#include "game/city/city_map.h"
#include "game/city/city_res.h"
#include "game/city/decor.h"
#include "game/city/map_text.h"
#include "game/city/occupier.h"
#include "game/city/occupier_array.h"
#include "game/cityview/city_view.h"
#include "game/res/map_item_res.h"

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

}  // namespace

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
    CityView::delete_scene_actors(city_map->scene);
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
    // The road network takes the path graph of sector 1 and the junction list
    // is rebuilt from it here once the road network exists.
    if (flags & SECTOR_OBJECTS) {
        load_content();
        city_view.add_city_decor(this);
    }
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
    // The road cache MAP\<map>\<first sector>.ctr is loaded, or the road
    // pieces and road occupiers made from the kind 6 items and the cache
    // written, here once the road network exists.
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
            // Firms (with their layout, script and name), place buildings
            // with their places, and street lights are made here once firms, places and the street lights exist.
            default: break;
            }
        }
    }
}

void City::unload_content() {
    if (!city_map) return;
    for (i32 s = 1; s <= city_map->sector_count; ++s) {
        CityMapSector* sector = city_map->sector(s);
        while (MapItem* item = sector->object_list()) {
            if (item->decor_id) decor_array.remove(item->decor_id);
            if (item->occupier_id) occupier_array.remove(item->occupier_id);
            // Street lights are removed here once they exist.
            item->decor_id = item->occupier_id = 0;
            map_item_array.remove(item->id);
        }
    }
    // The road network's pieces are destroyed and the junction list emptied
    // here once the road network exists.
}
