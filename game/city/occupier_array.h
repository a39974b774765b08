#pragma once
// The two occupier arrays: `occupier_array` holds place buildings,
// buildings, firms and empty plots, `road_occupier_array` the road
// occupiers. Adders make, initialise and register an occupier (its id, the
// cells it covers, its city's list); `remove` undoes all of it. Firms and
// place buildings stand above the city: their adders, a firm pulled down or
// sold, are defined on the world floor (game/world/occupier_firms.cpp), and
// `remove` and `rebuild_firm` reach it through game/city/world_hooks.h.
#include "engine/base/dyn_array.h"

class Occupier;
class Firm;
struct FirmSettings;

class OccupierArray {
public:
    static constexpr i32 kGrowStep = 50;

    OccupierArray() { occupiers.init(i32(sizeof(Occupier*)), kGrowStep, 0, 0); }
    ~OccupierArray() { deinit(); }
    OccupierArray(const OccupierArray&) = delete;
    OccupierArray& operator=(const OccupierArray&) = delete;

    void init() {}
    void deinit();
    // The occupier of an id; null outside 1..count or for a removed one.
    Occupier* get_occupier(i32 id) const;
    // The restaurant of an occupier id; null for another kind or an id out of range.
    Firm* get_firm(i32 id) const;
    i32 count() const { return occupiers.count; }

    i32 add_building(i16 city, float x, float y, float z, float angle, i16 building_record, i16 storeys,
                     i16 view_rating);
    // A firm: listed in the firm array, its city's lists of buildings and
    // firms and its company's firms, then initialised.
    i32 add_firm(i16 city, float x, float y, float z, float angle, i16 building_record, const FirmSettings& settings);
    i32 add_road(i16 city, float x, float y, float z, float angle, i32 road_number);
    // A place building of a PLACE record; one with an exterior takes its cells.
    i32 add_place_building(i16 city, float x, float y, float z, float angle, i16 place_type);
    i32 add_empty_space(i16 city, float x, float y, float z, float angle, u8 width, u8 height, i16 view_rating);
    void remove(i32 id);
    // A firm made an empty plot of its own plot; the plot's id, 0 for an
    // occupier that is not a firm.
    i32 demolish_to_empty_space(i32 id);
    // A firm built anew in place on another BUILDING record, keeping its
    // id, company, view rating and street; 0 for an occupier that is not a
    // firm.
    i32 rebuild_firm(i32 id, i16 building_record, const FirmSettings& settings);
    // Not for a firm of a named restaurant or one with a special chef.
    bool is_firm_removable(i32 id) const;

    DynArrayB occupiers;  // Occupier pointers

private:
    // Registers a constructed occupier; answers its id.
    i32 register_occupier(Occupier* o, u8 type);
    void destroy(i32 id);
};

extern OccupierArray occupier_array;
extern OccupierArray road_occupier_array;
