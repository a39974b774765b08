// What a floor does with what stands on it: rooms and their walls, item
// footprints on the grid, item sets, the units' list, the random choice of
// a free item and the per-frame item step that finishes removals and fades
// on floors nobody is looking at.
#include "engine/base/misc.h"
#include "game/business/firm.h"
#include "game/business/franchise.h"
#include "game/city/occupier.h"
#include "game/city/occupier_array.h"
#include "game/city/game_view_hooks.h"
#include "game/interior/floor.h"
#include "game/interior/floor_queries.h"
#include "game/res/id_list.h"
#include "game/interior/item.h"
#include "game/interior/item_set.h"
#include "game/interior/room.h"
#include "game/interior/seating.h"
#include "game/res/item_res.h"
#include "game/res/item_set_res.h"

namespace {

// What the city view rebuilds when rooms come or go, and for a door.
constexpr u16 kRefreshRooms = 0x0F;
constexpr u16 kRefreshDoor = kRefreshFloorMeshes;
// The items a floor's step visits in a firm that runs a quota of units a tick.
constexpr i32 kQuotaVisits = 10;

// Cells whose AIR neighbours do not turn them into wall.
bool keeps_type_next_to_air(u8 type) {
    switch (type) {
    case Floor::AIR:
    case Floor::DOOR:
    case Floor::LOBBY_DOOR:
    case Floor::DOOR_FRAME:
    case Floor::UNIT_ON_FRAME:
    case Floor::WINDOW_ARCH:
    case Floor::WINDOW_RECT: return true;
    default: return false;
    }
}

}  // namespace

bool floor_is_shown(const Floor& floor) { return floor.id != 0 && game_views.shown_floor_id() == i16(floor.id); }

const Building* floor_firm_building(const Floor& floor) {
    Occupier* occupier = occupier_array.get_occupier(floor.building_id);
    return occupier && occupier->as_firm() ? occupier->as_building() : nullptr;
}

// ---- lookups ------------------------------------------------------------------

Item* Floor::get_loose_item(i32 i) const { return item_array.get(id_list_at(loose_items, i)); }

Item* Floor::get_item(i32 i) const { return item_array.get(id_list_at(all_items, i)); }

ItemSet* Floor::get_loose_item_set(i32 i) const { return item_set_array.get(id_list_at(loose_item_sets, i)); }

ItemSet* Floor::get_item_set(i32 i) const { return item_set_array.get(id_list_at(all_item_sets, i)); }

// ---- rooms --------------------------------------------------------------------

i16 Floor::add_room(i16 room_type, i16 rx1, i16 ry1, i16 rx2, i16 ry2) {
    const i16 room_id = room_array.add(room_type, rx1, ry1, rx2, ry2, floor_firm_building(*this));
    Room* room = room_array.get(room_id);
    id_list_append(rooms, room_id);
    room->floor_id = i16(id);
    mark_room(room);
    if (Firm* firm = get_firm()) {
        firm->add_room_id(room_id);
        firm->update_environment_rating();
    }
    return room_id;
}

void Floor::remove_room(i32 i) {
    Room* room = get_room(i);
    if (!room) return;
    const i16 room_id = room->id;
    while (room->items.count) {
        const i32 item_id = id_list_at(room->items, room->items.count);
        // An item the floor does not list any more still leaves the room.
        if (id_list_find(all_items, item_id))
            remove_item_by_id(item_id, true, true);
        else
            room->remove_item(room->items.count);
    }
    rooms.remove(i);
    if (Firm* firm = get_firm())
        for (i32 n = firm->room_count(); n >= 1; --n)
            if (firm->get_room_id(n) == room_id) {
                firm->remove_room_id(n);
                break;
            }
    unmark_room(room);
    rebuild_outer_walls();
    mark_all_rooms();
    game_views.refresh_city(kRefreshRooms);
    room_array.del(room_id);
    // What hung on or stood against the room's walls may no longer fit.
    revalidate_items(true, true);
    if (Firm* firm = get_firm()) firm->update_environment_rating();
}

void Floor::rebuild_outer_walls() {
    for (i32 y = 0; y < height; ++y) {
        for (i32 x = 0; x < width; ++x) {
            for (i32 dy = -1; dy <= 1; ++dy) {
                for (i32 dx = -1; dx <= 1; ++dx) {
                    const i32 nx = x + dx, ny = y + dy;
                    Cell* c = cell(x, y);
                    if (in_grid(nx, ny)) {
                        if (cell(nx, ny)->type == AIR && !keeps_type_next_to_air(c->type)) c->type = WALL_CAN_SHARE;
                    } else if (c->type == OPEN) {
                        c->type = WALL_CAN_SHARE;
                    }
                }
            }
        }
    }
    refresh_views();
}

void Floor::mark_all_rooms() {
    for (i32 r = rooms.count; r >= 1; --r) {
        Room* room = get_room(r);
        if (!room) continue;
        mark_room(room);
        for (i32 i = room->items.count; i >= 1; --i) {
            const Item* item = room->get_item(i);
            if (item && item->item_class == ITEM_CLASS_DOOR)
                mark_item_cells(item->info, item->direction, item->x1, item->y1, item->x2, item->y2);
        }
    }
}

// ---- item footprints ----------------------------------------------------------

void Floor::mark_item_cells(i32 info, i32 direction, i32 ix1, i32 iy1, i32 ix2, i32 iy2) {
    ItemInfo* def = item_res.get_info(info);
    if (!def) return;
    const bool door = def->item_class == ITEM_CLASS_DOOR;
    u8 marking = BLOCKED_ITEM;
    if (def->item_class == ITEM_CLASS_STAGE) marking = STAGE;
    if (door && (def->type == ITEM_TYPE_RESTROOM_DOOR_1 || def->type == ITEM_TYPE_RESTROOM_DOOR_2)) marking = DOOR;
    if (door && def->type == ITEM_TYPE_DOOR_FRAME) marking = DOOR_FRAME;
    for (i32 y = iy1; y <= iy2; ++y) {
        for (i32 x = ix1; x <= ix2; ++x) {
            if (!in_grid(x, y) || !def->is_cell_occupied(direction, x - ix1, y - iy1)) continue;
            // A door sets its frame only into wall; where it reaches open floor it blocks it.
            cell(x, y)->type = door && cell(x, y)->type != WALL_CAN_SHARE ? u8(BLOCKED_ITEM) : marking;
        }
    }
    refresh_views();
}

void Floor::unmark_item_cells(i32 info, i32 direction, i32 ix1, i32 iy1, i32 ix2, i32 iy2) {
    ItemInfo* def = item_res.get_info(info);
    if (!def) return;
    const bool door = def->item_class == ITEM_CLASS_DOOR;
    for (i32 y = iy1; y <= iy2; ++y) {
        for (i32 x = ix1; x <= ix2; ++x) {
            if (!in_grid(x, y) || !def->is_cell_occupied(direction, x - ix1, y - iy1)) continue;
            Cell* c = cell(x, y);
            c->type = door && (c->type == DOOR || c->type == DOOR_FRAME) ? u8(WALL_CAN_SHARE) : u8(OPEN);
        }
    }
    refresh_views();
}

// ---- items in rooms and the firm's count ----------------------------------------

i32 Floor::add_room_item(i16 room_id, i32 info, i32 direction, i32 x, i32 y) {
    Room* room = room_array.get(room_id);
    const i32 item_id = room ? room->add_item(info, direction, x, y) : 0;
    Item* item = item_array.get(item_id);
    if (!item) return 0;
    item->room = room_id;
    item->floor = i16(id);
    if (item->type_flags() & ITEM_FLAG_SETS_CELLS)
        mark_item_cells(item->info, item->direction, item->x1, item->y1, item->x2, item->y2);
    if (item->item_class == ITEM_CLASS_DOOR) game_views.refresh_city(kRefreshDoor);
    id_list_append(all_items, item_id);
    note_item_listed(item_id);
    return item_id;
}

void Floor::count_dining_seat(i32 delta) {
    Firm* firm = get_firm();
    if (!firm) return;
    firm->history.dining_seats[FINANCE_CURRENT] = i16(firm->history.dining_seats[FINANCE_CURRENT] + delta);
    if (Franchise* fr = firm->get_franchise()) fr->sum_dining_seats();
    if (GroupBase* g = firm->get_group(); g && g->as_group()) g->refresh_firms();
    firm->update_customers_per_seat();
}

i32 Floor::count_items(i32 item_class, i32 item_type) const {
    if (!item_class && !item_type) return all_items.count;
    i32 n = 0;
    for (i32 i = 1; i <= all_items.count; ++i) {
        const Item* item = get_item(i);
        if (!item) continue;
        if ((!item_class || item->item_class == item_class) && (!item_type || item->type == item_type)) ++n;
    }
    return n;
}

i32 Floor::pick_random_free_item(i32 item_class, i32 item_type, i16 room_id, ItemPlacement* out) {
    Room* room = room_id ? room_array.get(room_id) : nullptr;
    if (room_id && !room) return 0;
    const DynArray& list = room ? room->items : loose_items;
    auto counts = [&](Item* item) {
        return item && item->item_class == item_class && (!item_type || item->type == item_type) &&
               !item->is_in_use(-1);
    };
    i32 n = 0;
    for (i32 i = list.count; i >= 1; --i)
        if (counts(item_array.get(id_list_at(list, i)))) ++n;
    if (!n) return 0;
    i32 r = misc.random(n);
    for (i32 i = list.count; i >= 1; --i) {
        Item* item = item_array.get(id_list_at(list, i));
        if (!counts(item) || r-- > 0) continue;
        if (out) item->get_placement(out);
        return item->id;
    }
    return 0;
}

// ---- item sets -------------------------------------------------------------------

i32 Floor::add_item_set(i32 set_type, i32 direction, i32 x, i32 y, bool pay, bool no_fade) {
    const i16 room_id = get_room_at(x, y);
    i32 set_id = 0;
    if (room_id) {
        Room* room = room_array.get(room_id);
        set_id = room->add_item_set(set_type, direction, x, y);
        ItemSet* set = item_set_array.get(set_id);
        set->room = room_id;
        for (i32 m = 1; m <= set->member_count; ++m) {
            Item* item = item_array.get(set->get_member(m));
            if (!item) continue;
            item->room = room_id;
            item->floor = i16(id);
            if (item->type_flags() & ITEM_FLAG_SETS_CELLS)
                mark_item_cells(item->info, item->direction, item->x1, item->y1, item->x2, item->y2);
            id_list_append(all_items, item->id);
            note_item_listed(item->id);
            // A room's chairs are seats as loose ones are: the layout's
            // tables stand in rooms from the restaurant's start.
            if (item->as_dining_chair()) count_dining_seat(1);
            // Bought in a room as out of one.
            if (Firm* firm = pay ? get_firm() : nullptr)
                if (const ItemInfo* bought = item->get_info()) book_furniture(*firm, bought->price);
        }
        // A room's dining tables link their chairs as loose ones do.
        link_set_tables(set_id);
    } else {
        set_id = item_set_array.add(set_type, direction, x, y);
        const SetInfo* def = set_definition(set_type);
        i32 members = 0, info = 0, mx = 0, my = 0, md = 0;
        for (; def && set_member_place(*def, members, direction, x, y, &info, &mx, &my, &md); ++members)
            join_set(set_id, members, add_item(info, md, mx, my, pay, no_fade));
        ItemSet* set = item_set_array.get(set_id);
        set->member_count = i16(members);
        set->room = 0;
        link_set_tables(set_id);
        id_list_append(loose_item_sets, set_id);
    }
    id_list_append(all_item_sets, set_id);
    return set_id;
}

float Floor::remove_loose_item_set(i32 index, i16 room_id, bool refund, bool immediate) {
    if (room_id) {
        Room* room = room_array.get(room_id);
        const i32 set_id = room ? id_list_at(room->item_sets, index) : 0;
        if (!set_id) return 0;
        unlink_set_tables(set_id);
        // The members are sold as they would be out of a room.
        float value = 0;
        for (i32 i = room->items.count; i >= 1; --i) {
            Item* item = room->get_item(i);
            if (!item || item->set_id != set_id) continue;
            if (item->as_dining_chair()) count_dining_seat(-1);
            value += sell_item(*this, *item, refund);
            id_list_remove_all(all_items, item->id);
            note_item_listed(item->id);
            unmark_item_cells(item->info, item->direction, item->x1, item->y1, item->x2, item->y2);
        }
        room->remove_item_set(index);
        id_list_remove_all(all_item_sets, set_id);
        return value;
    }
    const i32 set_id = id_list_at(loose_item_sets, index);
    if (!set_id) return 0;
    unlink_set_tables(set_id);
    float value = 0;
    for (i32 i = loose_items.count; i >= 1; --i) {
        const Item* item = get_loose_item(i);
        if (item && item->set_id == set_id) value += remove_loose_item(i, 0, refund, immediate);
        if (i > loose_items.count) i = loose_items.count + 1;
    }
    id_list_remove_all(all_item_sets, set_id);
    const i32 at = id_list_find(loose_item_sets, set_id);
    if (at) loose_item_sets.remove(at);
    item_set_array.del(set_id);
    return value;
}

float Floor::remove_item_set(i32 index, bool refund, bool immediate) {
    const i32 set_id = id_list_at(all_item_sets, index);
    const ItemSet* set = item_set_array.get(set_id);
    if (!set) return 0;
    float value = 0;
    if (set->room) {
        const i16 room_id = set->room;
        Room* room = room_array.get(room_id);
        for (i32 i = room ? room->item_sets.count : 0; i >= 1; --i) {
            if (id_list_at(room->item_sets, i) != set_id) continue;
            value += remove_loose_item_set(i, room_id, refund, immediate);
        }
    }
    for (i32 i = loose_item_sets.count; i >= 1; --i) {
        if (id_list_at(loose_item_sets, i) != set_id) continue;
        value += remove_loose_item_set(i, 0, refund, immediate);
    }
    return value;
}

// ---- per frame ---------------------------------------------------------------------

void Floor::step() { process_items(); }

void Floor::process_items() {
    if (!pending_removals || !all_items.count || !get_firm()) return;
    if (item_cursor < 1 || item_cursor > all_items.count) item_cursor = 1;
    const bool shown = floor_is_shown(*this);
    // A firm that runs a quota of units a tick visits only a few items.
    const i32 limit = get_firm()->process_mode == FIRM_PROCESS_QUOTA ? kQuotaVisits : all_items.count;
    // The count is read again after each visit: a removal shortens the list.
    for (i32 visits = 0; visits < all_items.count && visits < limit; ++visits) {
        if (item_cursor < 1 || item_cursor > all_items.count) item_cursor = 1;
        const i32 at = item_cursor++;
        Item* item = get_item(at);
        if (!item) continue;
        // On the floor the player watches the view fades a marked item out
        // and then removes it; an item it never made an actor for (not yet
        // drawn, or a model that does not load) has nothing to fade and
        // would wait for ever, so it goes here.
        if (item->is_removing() && (!shown || !item->actor)) {
            remove_item(at, false, true);
            // The list closed up over the removed entry: visit that index again.
            item_cursor = i16(at);
        } else if (!shown && item->alpha < Item::kAlphaFadeEnd) {
            item->alpha = Item::kAlphaFadeEnd;
        }
    }
}
