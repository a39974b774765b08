/*
 * Stores heap-allocated maps behind 1-based indices and tracks the current one as an index and a
 * pointer that change together. Switching tears down the old map's scene before the new one is
 * built, and removing the current map passes through the same teardown first.
 */
#include "game/city/city_map_array.h"

#include <strings.h>

#include <new>

#include "engine/base/error.h"
#include "engine/base/mem.h"
#include "engine/fx/light_sys.h"
#include "engine/scene/scene.h"
#include "game/city/city_map.h"
#include "game/state/game_clock.h"

CityMapArray::CityMapArray() { maps.init(sizeof(CityMap*), kGrowStep, 0, 0); }

CityMap* CityMapArray::get(i32 i) const {
    if (i < 1 || i > maps.count) return nullptr;
    return *static_cast<CityMap**>(maps.get(i));
}

i32 CityMapArray::add() {
    auto* map = new (MEM_ALLOC(sizeof(CityMap))) CityMap();
    const i32 i = maps.add(&map);
    map->index = i;
    return i;
}

void CityMapArray::remove(i32 i) {
    CityMap* map = get(i);
    if (!map) error.fatal("CityMapArray[]");
    // Must come before the delete: leave_current() still reads the map's scene, and current would
    // otherwise point at freed memory.
    if (i == current_index) leave_current();
    map->~CityMap();
    MEM_DEL(map);
    *static_cast<CityMap**>(maps.get(i)) = nullptr;
    maps.remove(i);
}

void CityMapArray::leave_current() {
    // The light system lets go of the map's scene; its sky goes with it.
    if (current) {
        light_sys.clear(current->scene);
        current->release_scene();
    }
    current = nullptr;
    current_index = 0;
}

void CityMapArray::set_current(i32 i) {
    if (i == current_index) return;
    CityMap* map = get(i);
    if (!map) return;
    leave_current();
    current_index = i;
    current = map;
    map->build_scene();
    // Needs the scene that build_scene() has just made, and must itself run before sky_model() is
    // asked for this map's sky.
    light_sys.load(map->name, map->scene, nullptr, game_clock.minute);
    map->set_sky(light_sys.sky_model(), map->scene);
}

i32 CityMapArray::find(const char* map_name) const {
    for (i32 i = maps.count; i >= 1; --i)
        if (const CityMap* map = get(i); map && strcasecmp(map->name, map_name) == 0) return i;
    return 0;
}

void CityMapArray::deinit() {
    leave_current();
    for (i32 i = maps.count; i >= 1; --i)
        if (get(i)) remove(i);
    maps.clear(true);
}
