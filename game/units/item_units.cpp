// What an item asks of the people about it: the unit that carries it, and
// a door's use point on the side of the unit's room. They read the units, so
// they live with them.
#include "game/interior/floor.h"
#include "game/interior/item.h"
#include "game/interior/item_use.h"
#include "game/units/unit.h"
#include "game/units/unit_array.h"

Unit* Item::get_carrier() { return unit_array.get(carrier_id); }

i32 door_use_position(const ItemPlacement& door, i32* x, i32* y, i32* dir, i32 order, i32 unit) {
    // The unit's room, brought up to date from its position.
    Unit* walker = unit_array.get(unit);
    if (walker) walker->update_room();
    const Floor* on = door.item ? floor_array.get(door.item->floor) : nullptr;
    const i16 unit_room = walker ? walker->room_id : 0;
    const i32 first = unit_room ? 2 : 0;
    for (i32 point = first; point < first + 2; ++point) {
        if (!door.get_use_position(1, kUnitBlock, kUnitBlock, x, y, dir, order, point)) continue;
        // 0 counts as no room, so a unit outside every room matches cells outside rooms.
        if (on && on->get_room_at(*x, *y) == unit_room) return 1;
    }
    return 0;
}
