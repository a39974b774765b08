#pragma once
// Occupiers: world objects covering a rectangle of city cells. Place
// buildings, buildings, firms and empty plots live in `occupier_array`,
// road occupiers in `road_occupier_array` (occupier_array.h); an occupier's
// id is its index in its array. The type queries tell the classes apart
// without casts; an occupier's position is the centre of its footprint and
// its first angle (angle_x) its heading.
#include "engine/app/world_object.h"
#include "engine/scene/vector.h"

class Building;
class City;
class DirOccupier;
class Firm;
class OccupierEmptySpace;
class PlaceBuilding;

class Occupier : public Object {
public:
    enum Type : u8 { PLACE_BUILDING = 1, BUILDING = 2, FIRM = 3, ROAD = 4, EMPTY_SPACE = 5 };

    Occupier() : id(0), type(0), city(0), cell_x(0), cell_y(0), cells_wide(0), cells_high(0) {}

    void deinit() override {}

    // The footprint in cells, from the occupier's own data.
    virtual i32 footprint_width() = 0;
    virtual i32 footprint_height() = 0;
    virtual DirOccupier* as_dir_occupier() { return nullptr; }
    virtual PlaceBuilding* as_place_building() { return nullptr; }
    virtual Building* as_building() { return nullptr; }
    virtual Firm* as_firm() { return nullptr; }
    virtual OccupierEmptySpace* as_empty_space() { return nullptr; }

    void set_cells(i16 city_id, i16 x, i16 y, i16 wide, i16 high);
    // The axis-aligned world box of a local box turned by the heading and
    // moved to the position.
    Box3* get_world_box(Box3* out, const Box3* local) const;
    // The mean land-value factor of the footprint's cells, from the city's
    // picture CITY\<name>_LV.BMP; 1.0 without one.
    float land_value() const;
    City* get_city() const;

    i16 id;
    u8 type;
    i16 city;
    i16 cell_x;
    i16 cell_y;
    i16 cells_wide;
    i16 cells_high;
};

class DirOccupier : public Occupier {
public:
    DirOccupier() : matrix{} {}

    DirOccupier* as_dir_occupier() override { return this; }
    // Sets the cell rectangle under the footprint centred at (x, y), the
    // placement matrix, the position and the heading.
    void place(i16 city_id, float x, float y, float z, float angle);

    // Maps footprint-local coordinates (0 .. 256 x footprint) to the world.
    D3DMATRIX matrix;
};

// The cells of one road piece, in the road grid.
class Road2Occupier : public DirOccupier {
public:
    static constexpr i32 kFootprint = 4;

    Road2Occupier() : road_city_id(0), road_number(0) {}
    ~Road2Occupier() override {
        road_city_id = 0;
        road_number = 0;
    }

    i32 footprint_width() override { return kFootprint; }
    i32 footprint_height() override { return kFootprint; }

    i32 road_city_id;
    i32 road_number;  // in the city's road network
};

// A plot where a building can be built.
class OccupierEmptySpace : public DirOccupier {
public:
    OccupierEmptySpace() : street(0), plot_width(0), plot_height(0), sale_state(0), view_rating(0), land(0), spare(0) {}

    i32 footprint_width() override { return plot_width; }
    i32 footprint_height() override { return plot_height; }
    OccupierEmptySpace* as_empty_space() override { return this; }

    void init(i16 city_id, float x, float y, float z, float angle, u8 width, u8 height, i16 rating);
    // The money rules of a building, on the plot's footprint, land value and
    // view rating.
    float land_price() const;
    float construction_cost(i32 storeys, i32 width, i32 height, i32 firm_type) const;
    float maintenance_cost(i32 storeys, i32 width, i32 height, i32 firm_type) const;

    u8 street;
    u8 plot_width;
    u8 plot_height;
    u8 sale_state;  // 1 not for sale, 2 for lease, 3 for sale
    i16 view_rating;
    float land;
    i16 spare;
};
