#pragma once
// What the world asks of what stands on it and walks into it. The city's
// buildings, walkers and map stand below the firms, the places and the
// people, yet a building's lights follow its restaurant's hours, a walker
// turns in at a restaurant's door and becomes a customer there, and a map
// puts firms and story places on its plots. Those questions reach up
// through these hooks, which the world floor fills in
// (game/world/world_hooks.cpp), constant-initialised so that they hold
// before anything runs, as the views answer through game_view_hooks.h.
#include "engine/base/types.h"

class City;
class DynArray;
class Firm;
class MapItemInfoFirm;
class MapItemInfoPlace;
class PlaceBuilding;
struct D3DVECTOR;
struct FirmSettings;
struct ObjectPoint;

// The centre of a lobby door on its firm's cells, in the firm's own
// coordinates (before its placement matrix), and the size of one such cell.
struct DoorSpot {
    float x = 0;
    float y = 0;
    float cell = 0;
};

struct WorldHooks {
    // ---- a firm, as its building and the street see it ------------------------------
    // Whether its building's night lights are on: open, or serving its last
    // customers.
    bool (*firm_lit)(const Firm& firm);
    // Its 0-based FIRM row, which prices and dresses its building.
    i32 (*firm_type)(const Firm& firm);
    i32 (*cuisine_class)(const Firm& firm);
    // The price rating and the food rating guests expect from.
    void (*guest_ratings)(const Firm& firm, i32* price_rating, float* food_rating);
    // Whether it takes walk-in customers now.
    bool (*accepts_walker)(const Firm& firm);
    // Its lobby door's item id and the pavement node before its door (0 none).
    i32 (*lobby_door_id)(const Firm& firm);
    i32 (*door_path_node)(const Firm& firm);
    // The centre of its door in the world; false without a door.
    bool (*door_centre)(const Firm& firm, D3DVECTOR* out);
    // Its customers who carry a random customer's encounter now.
    i32 (*encounter_customers)(const Firm& firm);
    // Whether the company's recipe book holds a recipe definition.
    bool (*recipe_in_book)(i32 recipe_definition);
    // Its exterior upgrades changed: its environment rating follows.
    void (*upgrades_changed)(Firm& firm);
    // Rates it anew and answers the overall rating (0..100).
    i32 (*update_overall_rating)(Firm& firm);
    // Its items of a class and type (type 0 matches any).
    i32 (*count_items)(const Firm& firm, i32 item_class, i32 item_type);
    // Finds the pavement node before its door on the city's roads.
    void (*find_door_path_node)(Firm& firm);
    // A group of walkers turned in at its door.
    void (*count_arriving_walker)(Firm& firm);

    // ---- the lobby doors walkers go through --------------------------------------
    // Where a lobby door item stands; false for an id that is no lobby door.
    bool (*door_spot)(i32 door_item_id, DoorSpot* out);
    // The ids of the walkers a lobby door is kept open for; null for an id
    // that is no lobby door.
    DynArray* (*door_walkers)(i32 door_item_id);
    // A visitor walks in: a customer unit on the firm's first floor, on a
    // free cell as near the world point `at` as there is; its unit id, 0
    // when none could be made.
    i16 (*add_customer)(Firm& firm, const D3DVECTOR& at, i32 visitor_id);

    // ---- what a city's map puts on its plots, and what goes again ------------------
    // A restaurant and a place building of the map; their occupier ids, 0
    // when none was made.
    i32 (*add_map_firm)(City& city, const ObjectPoint& at, float angle, const MapItemInfoFirm& info);
    i32 (*add_map_place)(City& city, const ObjectPoint& at, float angle, const MapItemInfoPlace& info);
    // The chains of the map's named restaurants, once all stand.
    void (*link_map_chains)(City& city);
    // A place building leaving the occupier array: its actor goes; whether
    // it covers city cells.
    bool (*release_place_building)(PlaceBuilding& building);
    // A firm leaving the occupier array leaves the firm array and its company.
    void (*firm_leaving)(Firm& firm);
    // The firm of that occupier id built anew in place on another BUILDING
    // record (OccupierArray::rebuild_firm).
    i32 (*rebuild_firm)(i32 id, i16 building_record, const FirmSettings& settings);

    // ---- story places ---------------------------------------------------------------
    // The curve and decor id lists of the place of a floor id; null for one
    // that is no place.
    DynArray* (*place_curves)(i32 place_id);
    DynArray* (*place_decors)(i32 place_id);
};

extern const WorldHooks world_hooks;
