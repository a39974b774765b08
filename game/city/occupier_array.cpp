#include "game/city/occupier_array.h"

#include <new>

#include "engine/base/error.h"
#include "engine/base/mem.h"
#include "engine/math/vector.h"
#include "game/business/firm.h"
#include "game/business/franchise.h"
#include "game/business/firm_array.h"
#include "game/business/group.h"
#include "game/city/building.h"
#include "game/city/city.h"
#include "game/city/city_array.h"
#include "game/city/occupier.h"
#include "game/city/game_view_hooks.h"
#include "game/interior/place_building.h"
#include "game/state/opinion_array.h"
#include "game/units/unit_array.h"
#include "game/units/unit_classes.h"
#include "platform/d3dx9math.h"

namespace {

// The city view rebuilds its scene for a firm added to the city.
constexpr u16 kRefreshFirmAdded = 0x10;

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

i32 OccupierArray::add_firm(i16 city, float x, float y, float z, float angle, i16 building_record,
                            const FirmSettings& settings) {
    if (building_record < 1 || building_record > building_res.count) {
        error.message("A firm of city %d names BUILDING record %d, which the table does not hold", city,
                      building_record);
        return 0;
    }
    Firm* f = make_occupier<Firm>();
    const i32 id = register_occupier(f, Occupier::FIRM);
    game_views.set_last_selection(i16(id));
    firm_array.add(i16(id));
    City* c = city_array.get_city(city);
    if (c) {
        c->append_list_id(City::BUILDINGS, id);
        c->append_list_id(City::FIRMS, id);
    }
    GroupBase* group = group_array.get(settings.group_id);
    if (group) group->add_firm(i16(id));
    f->init(city, x, y, z, angle, building_record, settings);
    if (City* fc = f->get_city()) fc->occupy_cells(id);
    game_views.refresh_city(kRefreshFirmAdded);
    if (group) group->refresh_firms();
    return id;
}

i32 OccupierArray::add_place_building(i16 city, float x, float y, float z, float angle, i16 place_type) {
    PlaceBuilding* p = make_occupier<PlaceBuilding>();
    const i32 id = register_occupier(p, Occupier::PLACE_BUILDING);
    p->init(city, x, y, z, angle, place_type);
    City* c = p->get_city();
    if (p->occupies_cells()) c->occupy_cells(id);
    c->append_list_id(City::PLACE_BUILDINGS, id);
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
        if (place) {
            if (Actor* actor = game_views.world_actor(place->actor)) game_views.delete_actor(actor);
            place->actor = 0;
        }
        if (Building* b = o->as_building()) b->delete_upgrade_actors();
        if (Firm* f = o->as_firm()) opinion_array.delete_firm_opinions(*f);
        if (!place || place->occupies_cells()) c->free_cells(id);
        if (Firm* f = o->as_firm()) {
            firm_array.remove(i16(id));
            c->remove_list_id(City::FIRMS, id);
            if (GroupBase* group = f->get_group())
                for (i32 i = group->firm_count(); i >= 1; --i)
                    if (group->get_firm_id(i) == id) {
                        group->remove_firm(i);
                        break;
                    }
        }
        if (o->type == Occupier::PLACE_BUILDING) c->remove_list_id(City::PLACE_BUILDINGS, id);
        if (o->as_building()) c->remove_list_id(City::BUILDINGS, id);
        if (o->type == Occupier::EMPTY_SPACE) c->remove_list_id(City::EMPTY_SPACES, id);
    }
    o->deinit();
    destroy(id);
}

i32 OccupierArray::demolish_to_empty_space(i32 id) {
    Occupier* o = get_occupier(id);
    Firm* f = o ? o->as_firm() : nullptr;
    if (!f) return 0;
    const i16 city = f->city;
    const float x = float(f->created_position[0]), y = float(f->created_position[1]), z = float(f->created_position[2]);
    const u8 width = f->footprint_w, height = f->footprint_h;
    const float angle = f->angle_x;
    const i16 view_rating = f->view_rating;
    const i16 sale_state = f->sale_state;
    const i16 street = f->street;
    remove(id);
    const i32 plot = add_empty_space(city, x, y, z, angle, width, height, view_rating);
    if (OccupierEmptySpace* e = get_occupier(plot)->as_empty_space()) {
        e->sale_state = u8(sale_state);
        e->street = u8(street);
    }
    return plot;
}

i32 OccupierArray::rebuild_firm(i32 id, i16 building_record, const FirmSettings& settings) {
    Occupier* o = get_occupier(id);
    Firm* f = o ? o->as_firm() : nullptr;
    const BuildingRecord* r =
        building_record >= 1 && building_record <= building_res.count ? building_res.get(building_record) : nullptr;
    if (!f || !r) return 0;
    City* c = f->get_city();
    if (c) c->free_cells(id);
    const i16 city = f->city;
    // The new building keeps the plot's corner: its centre moves by half
    // the difference of the footprints, along the heading.
    D3DMATRIX m;
    matrix_rotation_z(&m, f->angle_x);
    const D3DVECTOR plot{float(f->created_position[0]), float(f->created_position[1]), float(f->created_position[2])};
    matrix_set_translation(&m, &plot);
    const D3DVECTOR shift{float((r->footprint_width - f->footprint_w) * CITY_CELL_SIZE / 2),
                          float((r->footprint_height - f->footprint_h) * CITY_CELL_SIZE / 2), 0.0f};
    D3DVECTOR at;
    D3DXVec3TransformCoord(&at, &shift, &m);
    const float angle = f->angle_x;
    FirmSettings s = settings;
    s.group_id = f->group_id;
    s.view_rating = f->view_rating;
    // The firm stays in its chain: it leaves with its old self and joins
    // again. A franchise it alone makes goes with the leave, as always.
    const Franchise* chain = f->get_franchise();
    if (!s.franchise_id && chain && chain->member_count() > 1) s.franchise_id = f->franchise_id;
    const i16 street = f->street;
    f->~Firm();
    f = new (f) Firm();
    f->type = Occupier::FIRM;
    f->id = i16(id);
    f->init(city, at.x, at.y, at.z, angle, building_record, s);
    f->street = street;
    if (GroupBase* group = f->get_group()) group->refresh_firms();
    if (City* fc = f->get_city()) fc->occupy_cells(id);
    return id;
}

bool OccupierArray::is_firm_removable(i32 id) const {
    Occupier* o = get_occupier(id);
    Firm* f = o ? o->as_firm() : nullptr;
    if (!f || f->rest_name_id != 0) return false;
    // A firm whose staff holds a special chef stays.
    for (i32 i = 1; i <= f->unit_count(); ++i) {
        Unit* unit = unit_array.get(f->get_unit_id(i));
        if (const UnitChef* chef = unit ? unit->as_chef() : nullptr; chef && chef->is_special()) return false;
    }
    return true;
}

void OccupierArray::destroy(i32 id) {
    Occupier* o = get_occupier(id);
    o->~Occupier();
    MEM_DEL(o);
    occupiers.remove(id);
}

void OccupierArray::deinit() {
    for (i32 id = occupiers.count; id >= 1; --id)
        if (get_occupier(id)) destroy(id);
    occupiers.clear(true);
}
