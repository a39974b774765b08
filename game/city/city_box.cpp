/*
 * Stores heap-allocated boxes by id and mirrors the ids in their cities' lists: adding or removing
 * one box updates both sides, while deinit frees the boxes without touching the lists.
 */
#include "game/city/city_box.h"

#include "engine/base/mem.h"
#include "game/city/city.h"
#include "game/city/city_array.h"

i32 CityBoxArray::add(i32 city_id, const Box3& box) {
    CityBox* b = static_cast<CityBox*>(MEM_ALLOC_ZERO(i32(sizeof(CityBox))));
    b->box = box;
    const i32 id = boxes.add(&b);
    b->id = i16(id);
    b->city_id = i16(city_id);
    b->mark = 0;
    if (City* city = city_array.get_city(city_id)) city->append_list_id(City::CITY_BOXES, id);
    return id;
}

void CityBoxArray::remove(i32 id) {
    CityBox* b = get_box(id);
    if (!b) return;
    // The city is reached through the box's own city_id, so this must come before the box is
    // freed.
    if (City* city = city_array.get_city(b->city_id)) city->remove_list_id(City::CITY_BOXES, id);
    MEM_DEL(b);
    boxes.remove(id);
}

void CityBoxArray::deinit() {
    for (i32 id = boxes.count; id >= 1; --id)
        if (CityBox* b = get_box(id)) MEM_DEL(b);
    boxes.clear(true);
}

CityBox* CityBoxArray::get_box(i32 id) const {
    if (id < 1 || id > boxes.count) return nullptr;
    return *static_cast<CityBox**>(boxes.get(id));
}
