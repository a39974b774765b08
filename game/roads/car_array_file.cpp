// The car array's record in saved games: the slot count, per slot a free
// flag and the car's own record, then the array's free list. A damaged
// record is refused whole: the array is left empty and no link of the city
// loses a car it never had.
#include <cstring>

#include "engine/base/byte_order.h"
#include "engine/base/file.h"
#include "engine/base/mem.h"
#include "game/city/city.h"
#include "game/city/city_map.h"
#include "game/roads/car2.h"
#include "game/roads/car_array.h"
#include "game/roads/car_res.h"

namespace {

constexpr u8 kFreeSlot = 1, kUsedSlot = 0;

bool has_bytes(File& file, i64 n) { return i64(file.size()) - i64(file.tell()) >= n; }

}  // namespace

bool CarArray::write(File& file) const {
    u8 count[4];
    put32(count, u32(cars.count));
    if (!file.write(count, 4)) return false;
    for (i32 id = 1; id <= cars.count; ++id) {
        Car2* car = get(id);
        const u8 flag = car ? kUsedSlot : kFreeSlot;
        if (!file.write(&flag, 1)) return false;
        if (car && !car->save(file)) return false;
    }
    return cars.write_free_list(file);
}

bool CarArray::read(File& file) {
    clear();
    u8 count[4] = {};
    bool ok = file.read_whole(count, 4);
    const i32 n = ok ? i32(get32(count)) : 0;
    // Every slot takes at least its flag byte.
    ok = ok && n >= 0 && has_bytes(file, n);
    for (i32 id = 1; ok && id <= n; ++id) {
        u8 flag = kFreeSlot;
        ok = file.read_whole(&flag, 1) && (flag == kFreeSlot || flag == kUsedSlot);
        if (!ok) break;
        if (flag == kFreeSlot) {
            Car2* none = nullptr;
            cars.append(&none);
            continue;
        }
        Car2* car = mem_new<Car2>();
        cars.append(&car);
        ok = car->load(file) && car->car_id == id && car->model >= 1 && car->model <= car_res.count;
        City* city = car->get_city();
        // A car of no city has no map or roads to drive on.
        ok = ok && city;
        car->city_map = city ? city->city_map : nullptr;
        car->sector = car->city_map
                          ? car->city_map->find_sector_at(D3DVECTOR{car->position.x, car->position.y, car->position.z})
                          : nullptr;
    }
    ok = ok && cars.read_free_list(file);
    // A free-list entry must name a free slot, or a new car would take the
    // slot of one that exists.
    for (i32 i = 0; ok && i < cars.free_count(); ++i) ok = get(cars.free_entry(i).slot) == nullptr;
    if (ok) return true;
    // Nothing of a damaged record stays; its cars leave no link or piece.
    for (i32 id = cars.count; id >= 1; --id) {
        if (Car2* car = get(id)) {
            car->on_link = 0;
            car->road = nullptr;
        }
    }
    clear();
    return false;
}
