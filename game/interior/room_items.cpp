// What a room does with its furniture: the items and item sets it owns, the
// lookups the floor and the placement rules ask of it, and removal, which
// takes the things standing on an item ('O' items) away with it.
#include "engine/base/dyn_array.h"
#include "game/interior/floor.h"
#include "game/interior/floor_queries.h"
#include "game/res/id_list.h"
#include "game/interior/item.h"
#include "game/interior/item_set.h"
#include "game/interior/room.h"
#include "game/res/item_res.h"
#include "game/res/item_set_res.h"

namespace {

// Items of this type are never a support for another.
constexpr i16 kNoSupportType = 25;

}  // namespace

// Positions count from 1. The entry's item may be gone, so callers in this file test the result
// for null.
Item* Room::get_item(i32 i) const { return item_array.get(id_list_at(items, i)); }

ItemSet* Room::get_item_set(i32 i) const { return item_set_array.get(id_list_at(item_sets, i)); }

// The :: is needed: without it the name would find this method, which would call itself for ever.
void Room::get_item_placement(i32 i, ItemPlacement* out) const { ::get_item_placement(id_list_at(items, i), out); }

// Here too the :: matters, since the method of the same name would take the id for a position in
// the list.
void Room::get_item_placement_by_id(i32 item_id, ItemPlacement* out) const { ::get_item_placement(item_id, out); }

// The scan starts at the end, so of several matches the one listed last is returned.
i32 Room::find_item_of_class(i32 item_class) const {
    for (i32 i = items.count; i >= 1; --i) {
        const Item* item = get_item(i);
        if (item && item->item_class == item_class) return item->id;
    }
    return 0;
}

i32 Room::collect_doors(DynArray& list) const {
    // Emptied first, so that the returned count covers this room's doors and nothing the caller
    // had in the list.
    list.clear(false);
    for (i32 i = items.count; i >= 1; --i) {
        const Item* item = get_item(i);
        if (item && item->item_class == ITEM_CLASS_DOOR) list.append(&item->id);
    }
    return list.count;
}

i32 find_overlapping_in(const DynArray& ids, i32 info, i32 direction, i32 x, i32 y, i32 filter) {
    ItemInfo* def = item_res.get_info(info);
    if (!def) return 0;
    // The end cells are inclusive: a width of 3 at x = 10 ends at 12.
    const i32 ex = x + def->get_width(direction) - 1, ey = y + def->get_depth(direction) - 1;
    for (i32 i = ids.count; i >= 1; --i) {
        Item* item = item_array.get(id_list_at(ids, i));
        ItemInfo* other = item ? item->get_info() : nullptr;
        if (!other) continue;
        const bool upper = item->placement_code() == 'O';
        // OVERLAP_UPPER keeps only 'O' items and OVERLAP_SUPPORTS only those that can carry one.
        // Any other filter value lets every item through to the overlap test.
        if (filter == OVERLAP_UPPER && !upper) continue;
        if (filter == OVERLAP_SUPPORTS && (upper || item->type == kNoSupportType)) continue;
        if (def->overlaps(direction, x, y, ex, ey, *other, item->direction, item->x1, item->y1, item->x2, item->y2))
            return item->id;
    }
    return 0;
}

i32 Room::find_overlapping_item(i32 info, i32 direction, i32 x, i32 y, i32 filter) const {
    return find_overlapping_in(items, info, direction, x, y, filter);
}

// Tells which rooms hold the cells of a wall item: 3 for this room alone, 2 for this room and
// another, 1 for other rooms only. 0 means no wall item, no floor, or a tested cell that no walled
// room holds. With cells (4, 7) and (5, 7) both in this room and the second also in room 9,
// first_other becomes 9 and the result is 2.
i32 Room::wall_item_sides(const Item* item) const {
    if (!item || item->placement_code() != 'W') return 0;
    const Floor* on = floor_array.get(floor_id);
    if (!on) return 0;
    bool seen_self = false, seen_several = false;
    i16 first_other = 0;
    for (i32 x = item->x1; x <= item->x2; ++x) {
        for (i32 y = item->y1; y <= item->y2; ++y) {
            i32 holders = 0;
            for (i32 r = 1; r <= on->rooms.count; ++r) {
                const Room* room = on->get_room(r);
                if (!room || room->room_type == kWithoutWalls || !room->rect_holds(x, y)) continue;
                ++holders;
                if (room == this) {
                    seen_self = true;
                } else if (!first_other) {
                    first_other = room->id;
                } else if (first_other != room->id) {
                    seen_several = true;
                }
            }
            if (!holders) return 0;
            if (holders >= 2) seen_several = true;
            // This leaves only the inner loop. The next column is still entered, so a cell there
            // without a holder can still turn the result into 0.
            if (seen_self && (seen_several || first_other)) break;
        }
    }
    if (!seen_self) return 1;
    if (seen_several || first_other) return 2;
    return 3;
}

i32 Room::add_item(i32 info, i32 direction, i32 x, i32 y) {
    // An x1 of -1 marks a room without a position. It takes its corner from this item, one cell
    // before it both ways: an item at (12, 8) gives (11, 7).
    if (x1 == -1) {
        x1 = i16(x - 1);
        y1 = i16(y - 1);
    }
    Item tmpl;
    tmpl.setup(info, direction, x, y);
    tmpl.floor = floor_id;
    const i32 item_id = item_array.add(tmpl);
    // Only a real id is listed; a failed add returns 0 and leaves the list as it was.
    if (item_id) items.append(&item_id);
    return item_id;
}

i32 Room::add_item_set(i32 set_type, i32 direction, i32 x, i32 y) {
    const i32 set_id = item_set_array.add(set_type, direction, x, y);
    const SetInfo* def = set_definition(set_type);
    i32 m = 0, info = 0, mx = 0, my = 0, md = 0;
    // set_member_place fills in the member's own definition, cell and direction and ends the loop
    // by answering false. By then m equals the number of members, which is stored below. An
    // unknown set type gives 0.
    for (; def && set_member_place(*def, m, direction, x, y, &info, &mx, &my, &md); ++m)
        join_set(set_id, m, add_item(info, md, mx, my));
    ItemSet* set = item_set_array.get(set_id);
    set->room = id;
    set->member_count = i16(m);
    item_sets.append(&set_id);
    return set_id;
}

void Room::remove_item(i32 i) {
    Item* item = get_item(i);
    // Read before anything is removed, because i may point at another entry once the items on top
    // are gone.
    const i32 item_id = id_list_at(items, i);
    if (item && item->placement_code() != 'O') {
        // What stands on the item goes first. Each removal may shift the
        // entries, so the scan restarts from the end after each.
        bool removed = true;
        while (removed) {
            removed = false;
            for (i32 j = items.count; j >= 1; --j) {
                const Item* upper = get_item(j);
                if (!upper || upper == item || upper->placement_code() != 'O') continue;
                // Only the first corner of the upper item is compared, so one that reaches past
                // the edge still goes along.
                if (upper->x1 < item->x1 || upper->x1 > item->x2 || upper->y1 < item->y1 || upper->y1 > item->y2)
                    continue;
                // The recursion goes one level deep: an 'O' item skips the sweep above and removes
                // just itself.
                remove_item(j);
                removed = true;
                break;
            }
        }
    }
    // The item's own entry, found again: the removals above may have moved it.
    const i32 at = item_id ? id_list_find(items, item_id) : i;
    if (item) item_array.del(item_id);
    if (at) items.remove(at);
}

void Room::remove_item_set(i32 i) {
    const i32 set_id = id_list_at(item_sets, i);
    for (i32 j = items.count; j >= 1; --j) {
        const Item* item = get_item(j);
        if (item && item->set_id == set_id) remove_item(j);
        // remove_item may take items standing on the member too, so the list can shrink by more
        // than one. If 8 entries become 5 while j is 8, j is set to 6 and the loop's step resumes
        // at 5.
        if (j > items.count) j = items.count + 1;
    }
    item_set_array.del(set_id);
    const i32 at = id_list_find(item_sets, set_id);
    if (at) item_sets.remove(at);
}
