// The world floor's answers to what the city below it asks of the firms,
// the places and the people (game/city/world_hooks.h): a firm's hours, type,
// ratings and door for its building and the walkers, the lobby doors they
// go through and the customers they become inside, the firms and places a
// map puts on its plots, and the curve and decor lists of story places.
// Constant-initialised, so they hold before anything runs.
#include "game/city/world_hooks.h"

#include <cmath>

#include "game/business/company_recipe.h"
#include "game/business/firm.h"
#include "game/city/city.h"
#include "game/city/visitor.h"
#include "game/interior/floor.h"
#include "game/interior/item.h"
#include "game/interior/item_doors.h"
#include "game/interior/place.h"
#include "game/units/unit.h"
#include "game/units/unit_array.h"
#include "game/units/unit_customer.h"
#include "game/world/occupier_firms.h"
#include "platform/d3dx9math.h"

namespace {

// The rings of cells searched around a walker's cell for its customer's
// cell before the whole floor.
constexpr u8 kEntryRings = 10;

ItemLobbyDoor* lobby_door_item(i32 id) {
    Item* item = item_array.get(id);
    return item ? item->as_lobby_door() : nullptr;
}

// The lobby door's centre on its firm's cells: the middle of the cells it
// covers, in whole units as the walkers have always aimed at it.
bool door_spot(i32 door_item_id, DoorSpot* out) {
    const ItemLobbyDoor* door = lobby_door_item(door_item_id);
    if (!door) return false;
    const i32 cell = i32(Floor::kCellSize);
    out->x = float(((door->x1 + door->x2 + 1) * cell) / 2);
    out->y = float(((door->y1 + door->y2 + 1) * cell) / 2);
    out->cell = Floor::kCellSize;
    return true;
}

// A customer on the firm's first floor, on the free cell nearest the world
// point `at` in the firm's own cells.
i16 add_customer(Firm& firm, const D3DVECTOR& at, i32 visitor_id) {
    Floor* floor = firm.get_floor(1);
    D3DMATRIX to_firm;
    if (!floor || !D3DXMatrixInverse(&to_firm, nullptr, &firm.matrix)) return 0;
    D3DVECTOR local;
    D3DXVec3TransformCoord(&local, &at, &to_firm);
    const i32 cx = i32(std::lround(local.x / Floor::kCellSize)) - 1;
    const i32 cy = i32(std::lround(local.y / Floor::kCellSize)) - 1;
    i32 x = 0, y = 0;
    if (!floor->find_free_cell(cx, cy, &x, &y, 0, kEntryRings, true)) return 0;
    return floor->add_unit(UNIT_CUSTOMER, x, y, nullptr, 0, visitor_id, 0);
}

i32 encounter_customers(const Firm& firm) {
    i32 n = 0;
    for (i32 i = 1; i <= firm.unit_count(); ++i) {
        Unit* unit = unit_array.get(firm.get_unit_id(i));
        const UnitCustomer* c = unit ? unit->as_customer() : nullptr;
        const Visitor* v = c ? c->get_visitor() : nullptr;
        if (v && v->encounter_id) ++n;
    }
    return n;
}

}  // namespace

const WorldHooks world_hooks = {
    // A firm, as its building and the street see it.
    .firm_lit = [](const Firm& f) { return f.open_state == FIRM_OPEN || f.open_state == FIRM_LAST_CUSTOMERS; },
    .firm_type = [](const Firm& f) { return i32(f.firm_type); },
    .cuisine_class = [](const Firm& f) { return i32(f.cuisine_class); },
    .guest_ratings =
        [](const Firm& f, i32* price_rating, float* food_rating) {
            *price_rating = f.price_rating;
            *food_rating = f.food_rating;
        },
    .accepts_walker = [](const Firm& f) { return f.accepts_walker(); },
    .lobby_door_id = [](const Firm& f) { return f.lobby_door_id; },
    .door_path_node = [](const Firm& f) { return f.door_path_node; },
    .door_centre = [](const Firm& f, D3DVECTOR* out) { return f.door_centre(out); },
    .encounter_customers = encounter_customers,
    .recipe_in_book = [](i32 definition) { return recipe_array.find_recipe(definition) != 0; },
    .upgrades_changed = [](Firm& f) { f.update_environment_rating(); },
    .update_overall_rating = [](Firm& f) { return i32(f.update_overall_rating()); },
    .count_items = [](const Firm& f, i32 item_class, i32 item_type) { return f.count_items(item_class, item_type); },
    .find_door_path_node = [](Firm& f) { f.find_door_path_node(); },
    .count_arriving_walker = [](Firm& f) { f.count_arriving_walker(); },
    // The lobby doors walkers go through.
    .door_spot = door_spot,
    .door_walkers = [](i32 door_item_id) -> DynArray* {
        ItemLobbyDoor* door = lobby_door_item(door_item_id);
        return door ? &door->walkers : nullptr;
    },
    .add_customer = add_customer,
    // What a city's map puts on its plots, and what goes again.
    .add_map_firm = add_map_firm,
    .add_map_place = add_map_place,
    .link_map_chains = [](City& city) { city.create_preset_franchises(); },
    .release_place_building = release_place_building,
    .firm_leaving = release_firm,
    .rebuild_firm = rebuild_firm_in_place,
    // Story places.
    .place_curves = [](i32 place_id) -> DynArray* {
        Place* place = place_of(place_id);
        return place ? &place->curves : nullptr;
    },
    .place_decors = [](i32 place_id) -> DynArray* {
        Place* place = place_of(place_id);
        return place ? &place->decors : nullptr;
    },
};
