// The car array's record in saved games: the slot count, per slot a free
// flag and the car's own record, then the array's free list. A damaged
// record is refused whole: the array is left empty and no link of the city
// loses a car it never had.
//
// The queue and the pacing of additions and removals carry on after the
// slot count in its block, so a reader that asks for the count alone skips
// them and an older record reads them as absent (the array starts over, as
// after clear). Their times are of the program's tick clock, which a new
// run does not share: each travels as its age at the save.
#include <algorithm>
#include <cstring>

#include "engine/app/sys.h"
#include "engine/base/file.h"
#include "engine/base/mem.h"
#include "game/city/city.h"
#include "game/city/city_map.h"
#include "game/roads/car2.h"
#include "game/roads/car_array.h"
#include "game/roads/car_res.h"
#include "game/save/road_tables.h"

namespace {

using road_tables::CarArrayHead;
using road_tables::kCarArrayHead;
using road_tables::kCarArrayHeadBytes;

constexpr u8 kFreeSlot = 1, kUsedSlot = 0;
constexpr u8 kPacingKept = 1, kRemovalSet = 2, kAdditionSet = 4;

bool has_bytes(File& file, i64 n) { return i64(file.size()) - i64(file.tell()) >= n; }

// The age of a pacing time as saved. Pacing only asks whether an age is past
// its interval, so an age past it is saved as just past it: a game saved,
// loaded and saved again at once then saves the same bytes, however long
// the tick clock ran in between.
u32 pacing_age(u32 now, u32 since, i32 interval) {
    const u32 past = u32(std::max(interval, 0)) + 1;
    return std::min(now - since, past);
}

}  // namespace

bool CarArray::write(File& file) const {
    const u32 now = sys.last_tick_time;
    // A time of 0 is "never", which no age can say.
    const CarArrayHead head{cars.count,
                            u8(kPacingKept | (last_removal ? kRemovalSet : 0) | (last_addition ? kAdditionSet : 0)),
                            pending, last_removal ? pacing_age(now, last_removal, tuning.remove_interval) : 0,
                            last_addition ? pacing_age(now, last_addition, tuning.add_interval) : 0};
    if (!save_block<kCarArrayHeadBytes>(file, kCarArrayHead, &head)) return false;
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
    CarArrayHead head{};
    bool ok = load_block<kCarArrayHeadBytes>(file, kCarArrayHead, &head);
    const i32 n = ok ? head.count : 0;
    const u32 now = sys.last_tick_time;
    if (ok && (head.flags & kPacingKept)) {
        pending = std::max(head.pending, 0);
        if (head.flags & kRemovalSet) last_removal = now - head.removal_age;
        if (head.flags & kAdditionSet) last_addition = now - head.addition_age;
    }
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
