#pragma once
// City boxes: axis-aligned boxes that belong to one city, from its map file
// and the city view's editing tools. Each city keeps the ids of its boxes in
// its list of city boxes, which `City::find_city_box` searches.
#include "engine/base/dyn_array.h"
#include "engine/math/vector.h"

class CityBox {
public:
    Box3 box;
    u8 mark;  // 0 when added
    i16 city_id;
    i16 id;  // its index in city_box_array
};

class CityBoxArray {
public:
    static constexpr i32 kGrowStep = 10;

    CityBoxArray() { boxes.init(i32(sizeof(CityBox*)), kGrowStep, 0, 0); }
    ~CityBoxArray() { deinit(); }
    CityBoxArray(const CityBoxArray&) = delete;
    CityBoxArray& operator=(const CityBoxArray&) = delete;

    // Adds a copy of the box to the city (which must exist) and answers its id.
    i32 add(i32 city_id, const Box3& box);
    void remove(i32 id);
    void deinit();
    // The box of an id; null for an id outside the array or a removed one.
    CityBox* get_box(i32 id) const;
    i32 count() const { return boxes.count; }

    DynArrayB boxes;  // CityBox pointers
};

extern CityBoxArray city_box_array;
