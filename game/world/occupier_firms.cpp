// The restaurants and place buildings of the city's occupier array: adding
// them, pulling a firm down to a plot or building it anew, whether one may
// go, and the world hooks' part when one leaves. They are members of the
// city's OccupierArray, which holds every occupier, but they make and
// unmake firms, place buildings and their people, which stand above the
// city, so they are defined on this floor; the city's own remove() and
// rebuild_firm() reach them through game/city/world_hooks.h.
#include "game/state/rule_hooks.h"
#include "game/world/occupier_firms.h"

#include <new>

#include "engine/base/error.h"
#include "engine/base/mem.h"
#include "engine/math/vector.h"
#include "game/business/firm.h"
#include "game/business/firm_array.h"
#include "game/business/firm_file.h"
#include "game/business/franchise.h"
#include "game/business/group.h"
#include "game/city/building.h"
#include "game/city/city.h"
#include "game/city/city_array.h"
#include "game/city/game_view_hooks.h"
#include "game/city/occupier.h"
#include "game/city/occupier_array.h"
#include "game/interior/place.h"
#include "game/interior/place_building.h"
#include "game/res/map_item_res.h"
#include "game/res/name_tables.h"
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

i32 rebuild_firm_in_place(i32 id, i16 building_record, const FirmSettings& settings) {
    Occupier* o = occupier_array.get_occupier(id);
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

bool release_place_building(PlaceBuilding& building) {
    if (Actor* actor = game_views.world_actor(building.actor)) game_views.delete_actor(actor);
    building.actor = 0;
    return building.occupies_cells();
}

void release_firm(Firm& firm) {
    const i32 id = firm.id;
    firm_array.remove(i16(id));
    if (GroupBase* group = firm.get_group())
        for (i32 i = group->firm_count(); i >= 1; --i)
            if (group->get_firm_id(i) == id) {
                group->remove_firm(i);
                break;
            }
}

i32 add_map_firm(City& city, const ObjectPoint& p, float angle, const MapItemInfoFirm& f) {
    FirmSettings s;
    s.storeys = s.storeys_above = f.value_a;
    s.group_id = f.owner;
    s.cuisine_class = f.cuisine_class;
    s.second_class = f.level;
    s.firm_type = f.firm_type;
    s.name = "";
    s.franchise_id = 0;
    s.layout_file = f.layout_file[0] ? firm_file_array.find_file(f.layout_file) : 0;
    s.view_rating = f.value_b;
    const i32 id = occupier_array.add_firm(city.id, p.x, p.y, p.z, angle, f.building, s);
    Occupier* o = occupier_array.get_occupier(id);
    Firm* firm = o ? o->as_firm() : nullptr;
    if (!firm) return id;
    if (firm->is_ai_owned() && f.script_name[0]) rule_hooks.attach_firm_script(*firm, f.script_name, true);
    if (f.restaurant_name >= 1 && f.restaurant_name <= restaurant_name_res.count)
        firm->set_name_from_table(f.restaurant_name);
    firm->street = f.road_name;
    return id;
}

i32 add_map_place(City& city, const ObjectPoint& p, float angle, const MapItemInfoPlace& e) {
    const i32 occupier = occupier_array.add_place_building(city.id, p.x, p.y, p.z, angle, e.place);
    Occupier* o = occupier_array.get_occupier(occupier);
    PlaceBuilding* building = o ? o->as_place_building() : nullptr;
    if (building && e.place_name) {
        Place* place = building->create_place(Place::kMapPlaceSize, Place::kMapPlaceSize);
        place->place_name = e.place_name;
        building->mode = e.build_type;
        place->set_script_name(e.script_file);
    }
    return occupier;
}
