// The place buildings of the city map: the place a building owns, the
// building's fields and its glow at night (its saved form is
// game/save/place_save.cpp).
#include "game/interior/place_building.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/base/byte_order.h"
#include "engine/base/data_base.h"
#include "engine/base/error.h"
#include "engine/base/file.h"
#include "engine/base/game_set.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "engine/texfx/tex_effect.h"
#include "engine/model/actor_def.h"
#include "engine/model/model3d.h"
#include "engine/model/model_files.h"
#include "engine/scene/plane.h"
#include "game/city/building.h"
#include "game/city/city.h"
#include "game/city/city_array.h"
#include "game/city/game_view_hooks.h"
#include "game/state/game_clock.h"
#include "game/interior/place.h"
#include "game/res/item_model.h"
#include "game/res/table_reader.h"

// ---- PlaceBuilding -----------------------------------------------------------------------

PlaceBuilding::~PlaceBuilding() { free_light_phases(); }

// The type is stored first because info(), and with it both footprint overrides, reads place_type;
// by the time the base class places the building they already answer for the new type.
void PlaceBuilding::init(i16 city_id, float x, float y, float z, float angle, i16 type) {
    place_type = type;
    DirOccupier::place(city_id, x, y, z, angle);
}

// The phases and the place go before the base class is taken down. Both steps do nothing when
// there is nothing to free.
void PlaceBuilding::deinit() {
    free_light_phases();
    remove_place();
    DirOccupier::deinit();
}

// The pointer is nulled so that deinit, init_light_phases and the destructor may each call this in
// turn. light_material_count keeps its value.
void PlaceBuilding::free_light_phases() {
    if (light_phases) MEM_DEL(light_phases);
    light_phases = nullptr;
}

i32 PlaceBuilding::footprint_width() {
    const PlaceInfo* i = info();
    return i ? i->width : 0;
}

i32 PlaceBuilding::footprint_height() {
    const PlaceInfo* i = info();
    return i ? i->height : 0;
}

bool PlaceBuilding::occupies_cells() const {
    const PlaceInfo* i = info();
    return i && i->has_exterior;
}

// The building holds only the floor id, and the place gets this building's id as its owner. An id
// already in `place` is overwritten, not released.
Place* PlaceBuilding::create_place(i32 grid_width, i32 grid_height) {
    Place* p = mem_new<Place>();
    place = i16(floor_array.add(p));
    p->init(id, grid_width, grid_height);
    return p;
}

Place* PlaceBuilding::get_place() const { return place_of(place); }

// Zeroing the id makes a second call a no-op and lets get_place answer null.
void PlaceBuilding::remove_place() {
    if (!place) return;
    floor_array.del(place);
    place = 0;
}

void PlaceBuilding::init_light_phases(i32 lit_materials) {
    // A count of 0 means not counted yet; both a positive count and kNoLitMaterials end the call
    // here, so the phase is drawn once.
    if (light_material_count != 0) return;
    if (lit_materials <= 0) {
        light_material_count = kNoLitMaterials;
        return;
    }
    light_material_count = i16(lit_materials);
    free_light_phases();
    light_phases = static_cast<i16*>(MEM_ALLOC(lit_materials * i32(sizeof(i16))));
    // One draw serves the whole array: 3 lit materials give three equal entries in 6 bytes.
    const i16 phase = i16(misc.random(kLightPhases));
    for (i32 i = 0; i < lit_materials; ++i) light_phases[i] = phase;
}

Place* find_place_by_name_index(i32 name_index) {
    for (i32 c = city_array.count(); c >= 1; --c) {
        City* city = city_array.get_city(c);
        if (!city) continue;
        for (i32 b = city->list_count(City::PLACE_BUILDINGS); b >= 1; --b) {
            PlaceBuilding* building = city->get_place_building(b);
            Place* place = building ? building->get_place() : nullptr;
            if (place && place->place_name == name_index) return place;
        }
    }
    return nullptr;
}

// The fraction of the minute is dropped, so 1080.9 glows like 1080.
u8 place_night_level(float minute) { return night_glow(i32(minute)); }

void PlaceBuilding::update_night_light() {
    Actor* a = game_views.world_actor(actor);
    if (!a || !night_lighting) return;
    show_night_glow(a, place_night_level(game_clock.minute));
}
