// The floor's index of its dining tables and dining chairs: the ids of
// all_items that name one, in the same order, so that the firm's seat
// counts and the party's table search read a few dozen items instead of
// every dish, plate and prop on the floor. Writers of all_items only mark
// it stale; the next reader builds it again from all_items.
#include "game/interior/floor.h"
#include "game/interior/item.h"
#include "game/interior/seating.h"
#include "game/res/id_list.h"

const DynArray& Floor::seat_items() const {
    if (!seats_stale && seat_index_stamp == item_array.seat_stamp()) return seat_index;
    seat_index.clear(false);
    for (i32 i = 1; i <= all_items.count; ++i) {
        const i32 item_id = id_list_at(all_items, i);
        const Item* item = item_array.get(item_id);
        if (item && is_dining_seat(*item)) id_list_append(seat_index, item_id);
    }
    seats_stale = false;
    seat_index_stamp = item_array.seat_stamp();
    return seat_index;
}

void Floor::note_item_listed(i32 item_id) {
    const Item* item = item_array.get(item_id);
    if (!item || is_dining_seat(*item)) seats_stale = true;
}

// A prefetch counts as no effect to the compiler, which would drop a call
// whose only work is prefetching: noipa keeps the call.
[[gnu::noipa]] void Floor::read_ahead_seats() const {
    const DynArray& seats = seat_items();
    DynArrayB& slots = item_array.slots();
    for (i32 i = 1; i <= seats.count; ++i)
        if (const void* slot = slots.get(id_list_at(seats, i))) __builtin_prefetch(slot);
    for (i32 i = 1; i <= seats.count; ++i) {
        const char* item = reinterpret_cast<const char*>(item_array.get(id_list_at(seats, i)));
        if (!item) continue;
        // The item's whole record (the class and the users lie on its later
        // lines) and a table's chairs after it.
        constexpr size_t kRead = sizeof(ItemDiningTable), kLine = 64;
        for (size_t at = 0; at < kRead; at += kLine) __builtin_prefetch(item + at);
        __builtin_prefetch(item + kRead - 1);
    }
}
