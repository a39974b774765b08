/*
 * Keeps occupiers as pointers in slots whose index, counted from 1, is the id. An adder allocates
 * and registers an occupier, gives it its place, and only then tells the city, which receives
 * nothing but the id. remove takes those ties apart while the object is still alive, calling hooks
 * for what belongs to the floor above, and destroy then frees it; clearing the whole array goes
 * straight to destroy.
 */
#include "game/city/occupier_array.h"

#include <new>

#include "engine/base/mem.h"
#include "game/city/building.h"
#include "game/city/city.h"
#include "game/city/occupier.h"
#include "game/city/world_hooks.h"
#include "game/state/opinion_array.h"
#include "game/state/rule_hooks.h"

namespace {

// Constructs in memory from MEM_ALLOC, so the object has to end in destroy and not in a plain
// delete.
template <class T>
T* make_occupier() {
    return new (MEM_ALLOC(i32(sizeof(T)))) T();
}

}  // namespace

Occupier* OccupierArray::get_occupier(i32 id) const {
    if (id < 1 || id > occupiers.count) return nullptr;
    return *static_cast<Occupier**>(occupiers.get(id));
}

Firm* OccupierArray::get_firm(i32 id) const {
    Occupier* o = get_occupier(id);
    return o ? o->as_firm() : nullptr;
}

i32 OccupierArray::register_occupier(Occupier* o, u8 type) {
    const i32 id = occupiers.add(&o);
    o->type = type;
    o->id = i16(id);
    return id;
}

i32 OccupierArray::add_building(i16 city, float x, float y, float z, float angle, i16 building_record, i16 storeys,
                                i16 view_rating) {
    Building* b = make_occupier<Building>();
    const i32 id = register_occupier(b, Occupier::BUILDING);
    b->init(city, x, y, z, angle, building_record, storeys, view_rating);
    City* c = b->get_city();
    c->occupy_cells(id);
    c->append_list_id(City::BUILDINGS, id);
    return id;
}

i32 OccupierArray::add_road(i16 city, float x, float y, float z, float angle, i32 road_number) {
    Road2Occupier* r = make_occupier<Road2Occupier>();
    r->road_city_id = city;
    r->road_number = road_number;
    r->place(city, x, y, z, angle);
    const i32 id = register_occupier(r, Occupier::ROAD);
    r->get_city()->occupy_road_cells(id);
    return id;
}

i32 OccupierArray::add_empty_space(i16 city, float x, float y, float z, float angle, u8 width, u8 height,
                                   i16 view_rating) {
    OccupierEmptySpace* e = make_occupier<OccupierEmptySpace>();
    const i32 id = register_occupier(e, Occupier::EMPTY_SPACE);
    // init stores the city that get_city needs next, and swaps a rating of 0 for the default, so
    // view_rating is set again after it.
    e->init(city, x, y, z, angle, width, height, view_rating);
    e->spare = 0;
    e->sale_state = Building::NOT_FOR_SALE;
    e->view_rating = view_rating;  // a given 0 stays 0
    City* c = e->get_city();
    c->occupy_cells(id);
    c->append_list_id(City::EMPTY_SPACES, id);
    return id;
}

void OccupierArray::remove(i32 id) {
    Occupier* o = get_occupier(id);
    if (!o) return;
    City* c = o->get_city();
    if (c && o->type == Occupier::ROAD) {
        c->free_road_cells(id);
    } else if (c && o->type >= Occupier::PLACE_BUILDING && o->type <= Occupier::EMPTY_SPACE) {
        PlaceBuilding* place = o->as_place_building();
        // A place building may hold no cells, and the hook's answer tells; the other kinds in this
        // branch count as holding theirs.
        const bool covers_cells = place ? world_hooks.release_place_building(*place) : true;
        if (Building* b = o->as_building()) b->delete_upgrade_actors();
        if (Firm* f = o->as_firm()) rule_hooks.delete_firm_opinions(*f);
        if (covers_cells) c->free_cells(id);
        if (Firm* f = o->as_firm()) {
            world_hooks.firm_leaving(*f);
            c->remove_list_id(City::FIRMS, id);
        }
        if (o->type == Occupier::PLACE_BUILDING) c->remove_list_id(City::PLACE_BUILDINGS, id);
        // The class query decides here, not the type, so whatever answers as_building leaves the
        // list.
        if (o->as_building()) c->remove_list_id(City::BUILDINGS, id);
        if (o->type == Occupier::EMPTY_SPACE) c->remove_list_id(City::EMPTY_SPACES, id);
    }
    o->deinit();
    destroy(id);
}

i32 OccupierArray::rebuild_firm(i32 id, i16 building_record, const FirmSettings& settings) {
    return world_hooks.rebuild_firm(id, building_record, settings);
}

void OccupierArray::destroy(i32 id) {
    Occupier* o = get_occupier(id);
    // The destructor is virtual, so the concrete class's own runs. The id must name a live
    // occupier, as the pointer goes unchecked.
    o->~Occupier();
    MEM_DEL(o);
    occupiers.remove(id);
}

// Unlike remove, this does not update cities, opinions or the world; ids already removed give null
// and are skipped.
void OccupierArray::deinit() {
    for (i32 id = occupiers.count; id >= 1; --id)
        if (get_occupier(id)) destroy(id);
    occupiers.clear(true);
}
