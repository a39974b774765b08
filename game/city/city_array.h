#pragma once
// The cities of the game, by id (1-based index). A city is added from its
// CITY record and its scene folder; the saved-game loader rebuilds them.
#include "engine/base/dyn_array.h"

class City;
struct CityFile;

class CityArray {
public:
    static constexpr i32 kGrowStep = 10;

    // What adding a city by name does when no CITY record has that name: the
    // title city cannot do without its city, a scenario can skip one.
    enum class Missing { fatal, skip };

    CityArray() { cities.init(i32(sizeof(City*)), kGrowStep, 0, 0); }
    ~CityArray() { deinit(); }
    CityArray(const CityArray&) = delete;
    CityArray& operator=(const CityArray&) = delete;

    void init() {}
    void deinit();
    // The city of an id; null outside 1..count or for a removed city.
    City* get_city(i32 id) const {
        if (id < 1 || id > cities.count) return nullptr;
        return *static_cast<City**>(cities.get(id));
    }
    i32 count() const { return cities.count; }

    // Each answers the new city's id, or 0 when none was added. The city map
    // file, when given, is read into the new city. A city with the new
    // terrain takes the size of its map's bounds, except a blank one.
    i32 add_city(i16 width, i16 height, i16 city_record, CityFile* city_file);
    // The city of the map file named `name` ("Munich.MAP", compared without
    // case with the listed files' names) and of the CITY record whose name
    // begins it; without such a file the city has no map file to read.
    i32 add_city_by_name(const char* name, Missing missing);
    i32 add_city_for_record(i16 city_record);
    i32 add_blank_city(i16 width, i16 height);
    // The last city whose CITY record name is `name` exactly; 0 when none.
    i32 find_by_name(const char* name) const;
    void remove_city(i32 id);
    // Called once per city step; cities have nothing to do there yet.
    void process() {}

    DynArrayB cities;  // City pointers

private:
    // `add_city`; with `keep_size` the given size stands even with the new terrain.
    i32 make_city(i16 width, i16 height, i16 city_record, CityFile* city_file, bool keep_size);
    void delete_city(i32 id);
};

extern CityArray city_array;
