#pragma once
// Occupiers: world objects covering a rectangle of city cells. Place
// buildings, buildings, firms and empty plots live in `occupier_array`,
// road occupiers in `road_occupier_array` (occupier_array.h); an occupier's
// id is its index in its array. The type queries tell the classes apart
// without casts; an occupier's position is the centre of its footprint and
// its first angle (angle_x) its heading.
#include "engine/app/world_object.h"
#include "engine/math/vector.h"

class File;

class Building;
class City;
class DirOccupier;
class Firm;
class OccupierEmptySpace;
class PlaceBuilding;

struct CellRect {
    i32 x, y, wide, high;
};

// The mean land-value factor of a cell rectangle in a land-value picture (a
// whole .BMP file in memory) of a city `city_width` cells wide. Columns count
// from the city's east edge, rows from the picture's bottom. A picture that
// cannot be read sets `damaged`; it and cells it does not cover count 1.0.
float picture_land_value(const u8* image, u32 size, i32 city_width, const CellRect& cells, bool* damaged);

class Occupier : public Object {
public:
    enum Type : u8 { PLACE_BUILDING = 1, BUILDING = 2, FIRM = 3, ROAD = 4, EMPTY_SPACE = 5 };

    static constexpr i32 kSaveSize = 13;  // after the Object block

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

    i16 id = 0;
    u8 type = 0;
    i16 city = 0;
    i16 cell_x = 0;
    i16 cell_y = 0;
    i16 cells_wide = 0;
    i16 cells_high = 0;

protected:
    // The Object block and the 13 occupier bytes; concrete classes save
    // themselves on top of these. Loads answer 0 for a file cut short.
    i32 save_occupier(File& file);
    i32 load_occupier(File& file);
};

class DirOccupier : public Occupier {
public:
    DirOccupier* as_dir_occupier() override { return this; }
    // Sets the cell rectangle under the footprint centred at (x, y), the
    // placement matrix, the position and the heading.
    void place(i16 city_id, float x, float y, float z, float angle);

    // Maps footprint-local coordinates (0 .. 256 x footprint) to the world.
    D3DMATRIX matrix{};

protected:
    // The occupier's save and the 64-byte matrix.
    i32 save_dir_occupier(File& file);
    i32 load_dir_occupier(File& file);
};

// The cells of one road piece, in the road grid.
class Road2Occupier : public DirOccupier {
public:
    static constexpr i32 kFootprint = 4;

    ~Road2Occupier() override {
        road_city_id = 0;
        road_number = 0;
    }

    i32 footprint_width() override { return kFootprint; }
    i32 footprint_height() override { return kFootprint; }
    i32 save(File& file) override;
    i32 load(File& file) override;

    i32 road_city_id = 0;
    i32 road_number = 0;  // in the city's road network
};

// A plot where a building can be built.
class OccupierEmptySpace : public DirOccupier {
public:
    i32 footprint_width() override { return plot_width; }
    i32 footprint_height() override { return plot_height; }
    OccupierEmptySpace* as_empty_space() override { return this; }
    i32 save(File& file) override;
    i32 load(File& file) override;

    void init(i16 city_id, float x, float y, float z, float angle, u8 width, u8 height, i16 rating);
    // The money rules of a building, on the plot's footprint, land value and
    // view rating.
    float land_price() const;
    float construction_cost(i32 storeys, i32 width, i32 height, i32 firm_type) const;
    float maintenance_cost(i32 storeys, i32 width, i32 height, i32 firm_type) const;

    u8 street = 0;
    u8 plot_width = 0;
    u8 plot_height = 0;
    u8 sale_state = 0;  // 1 not for sale, 2 for lease, 3 for sale
    i16 view_rating = 0;
    float land = 0;
    i16 spare = 0;
};
