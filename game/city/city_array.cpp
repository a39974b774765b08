#include "game/city/city_array.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "engine/base/error.h"
#include "engine/base/mem.h"
#include "game/city/city.h"
#include "game/city/city_file.h"
#include "game/city/city_map.h"
#include "game/res/city_res.h"
#include "game/city/occupier.h"
#include "game/city/occupier_array.h"
#include "game/roads/road_network.h"

i32 CityArray::add_city(i16 width, i16 height, i16 city_record, CityFile* city_file) {
    return make_city(width, height, city_record, city_file, false);
}

i32 CityArray::make_city(i16 width, i16 height, i16 city_record, CityFile* city_file, bool keep_size) {
    City* city = new (MEM_ALLOC(i32(sizeof(City)))) City();
    city->init();
    city->city_record = city_record;
    i32 id = 0;
    if (city->has_new_terrain()) {
        city->create_map(0);
        if (!keep_size) {
            const Box3& bounds = city->city_map->bounds;
            width = i16(i32(bounds.max.x - bounds.min.x) >> CITY_CELL_SHIFT);
            height = i16(i32(bounds.max.y - bounds.min.y) >> CITY_CELL_SHIFT);
        }
        city->init_with_size(width, height, city_record);
        id = cities.add(&city);
        city->id = i16(id);
        city->road_network->set_city_id(id);
        city->build_map_scene(-1);
        if (city_file) city_file->read(*city, CityFile::kNewTerrainFlags);
    } else {
        city->init_with_size(width, height, city_record);
        id = cities.add(&city);
        city->id = i16(id);
        if (city_file) city_file->read(*city, CityFile::kAllFlags);
    }
    return id;
}

i32 CityArray::add_city_by_name(const char* name, Missing missing) {
    CityFile* file = city_file_array.find(name);
    const i32 record = city_res.find_by_prefix(name);
    if (!record) {
        // A city made from some other record would load another city's map
        // under this name: the title city ends the program, a scenario skips it.
        if (missing == Missing::fatal)
            error.fatal("The CITY table has no city %s.", name);
        else
            error.message("The CITY table has no city %s; it is left out.", name);
        return 0;
    }
    return add_city(file ? file->width : 0, file ? file->height : 0, i16(record), file);
}

i32 CityArray::add_city_for_record(i16 city_record) {
    char file_name[CityRecord::kNameLen + 8];
    std::snprintf(file_name, sizeof file_name, "%s.MAP", city_res.get(city_record)->name);
    // A record without a map file would make a city of no size and no map.
    CityFile* file = city_file_array.find(file_name);
    if (!file) return 0;
    return add_city(file->width, file->height, city_record, file);
}

// The editor's new city is of the size typed for it, whatever the map of
// record 1 measures: the grids a terrain picture fills must match the picture.
i32 CityArray::add_blank_city(i16 width, i16 height) { return make_city(width, height, 1, nullptr, true); }

i32 CityArray::find_by_name(const char* name) const {
    for (i32 id = cities.count; id >= 1; --id) {
        const City* city = get_city(id);
        if (city && std::strcmp(city->record()->name, name) == 0) return id;
    }
    return 0;
}

void CityArray::remove_city(i32 id) {
    if (!get_city(id)) return;
    for (i32 n = occupier_array.count(); n >= 1; --n) {
        Occupier* o = occupier_array.get_occupier(n);
        if (o && o->city == id) occupier_array.remove(n);
    }
    delete_city(id);
}

void CityArray::delete_city(i32 id) {
    City* city = get_city(id);
    city->free();
    city->~City();
    MEM_DEL(city);
    cities.remove(id);
}

void CityArray::deinit() {
    for (i32 id = cities.count; id >= 1; --id)
        if (get_city(id)) delete_city(id);
    cities.clear(true);
}
