#pragma once
// CityMapArray: maps kept side by side under array indices, one of them
// current with its scene built. The city code keeps its map in the city
// itself; this array serves tools that switch between several maps. Removed
// entries stay empty until a later map takes their slot.
#include "engine/base/dyn_array.h"
#include "engine/base/types.h"

class CityMap;

class CityMapArray {
public:
    static constexpr i32 kGrowStep = 30;

    CityMapArray();
    ~CityMapArray() { deinit(); }
    CityMapArray(const CityMapArray&) = delete;
    CityMapArray& operator=(const CityMapArray&) = delete;

    // A new, cleared map; its index, which the map keeps.
    i32 add();
    // Ends the program naming the array when entry i holds no map.
    void remove(i32 i);
    // Makes map i current with its scene built; nothing when it already is.
    void set_current(i32 i);
    // The highest index whose map has that name (ignoring case); 0 none.
    i32 find(const char* map_name) const;
    // The map at index i, or null.
    CityMap* get(i32 i) const;
    void deinit();

    DynArrayB maps;
    i32 current_index = 0;
    CityMap* current = nullptr;

private:
    // The current map's scene goes and no map is current.
    void leave_current();
};
