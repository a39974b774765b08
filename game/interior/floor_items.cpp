// Adding and removing the items of a floor. An item in a room is the
// room's (and on the floor's all-items list); any other is on the floor's
// loose-item list too. A removal on the floor the player watches is
// deferred: the item is marked, fades out, and goes when the view or the
// floor's item step finds it faded. A surface takes what stands on it with
// it, and each of those is sold once: with the surface when it was still
// standing there, or on its own when it was marked before.
#include "engine/model/actor.h"
#include "game/business/firm.h"
#include "game/business/firm_constants.h"
#include "game/business/franchise.h"
#include "game/business/group_base.h"
#include "game/business/food_order.h"
#include "game/city/game_view_hooks.h"
#include "game/interior/floor.h"
#include "game/interior/floor_queries.h"
#include "game/res/id_list.h"
#include "game/interior/item.h"
#include "game/interior/item_doors.h"
#include "game/interior/room.h"
#include "game/interior/seating.h"
#include "game/interior/item_stage.h"
#include "game/res/item_res.h"

namespace {

constexpr u16 kRefreshDoor = kRefreshFloorMeshes;
// A new item fades in from here.
constexpr u8 kAlphaFadeIn = 1;

// Which items standing on a removed item go with it: those wholly within
// its rectangle, or (what a room removes with its own items) those whose
// first cell lies within it.
enum class Standing { WITHIN, FIRST_CELL };

bool stands_on(const Item& upper, const Item& lower, Standing how) {
    if (upper.id == lower.id || upper.placement_code() != 'O') return false;
    if (how == Standing::WITHIN) return upper.rect_within(lower.x1, lower.y1, lower.x2, lower.y2);
    return upper.x1 >= lower.x1 && upper.x1 <= lower.x2 && upper.y1 >= lower.y1 && upper.y1 <= lower.y2;
}

bool is_surface(const Item& item) { return (item.type_flags() & ITEM_FLAG_SURFACE) != 0; }

// A food lift is placed and removed on every storey of its firm at once;
// the per-storey steps it starts skip the lift step.
bool food_lift_placing = false;
bool food_lift_removing = false;

// The lift's record when the item is a lift of a firm's floor and no lift
// removal is running; null otherwise.
FoodLift* lift_to_remove(const Floor& floor, Item& item) {
    ItemFoodLift* lift_item = item.as_food_lift();
    if (!lift_item || food_lift_removing || !floor.get_firm()) return nullptr;
    return food_lift_array.get(lift_item->food_lift_id);
}

// One lift item per storey, sharing a new record: type 66 on the ground
// storey, 67 on the others, shifted as the placement check shifts them.
i32 add_food_lift(Floor& here, i32 info, i32 direction, i32 x, i32 y, bool pay, bool no_fade) {
    Firm* firm = here.get_firm();
    FoodLift* lift = food_lift_array.get(food_lift_array.add(firm->id));
    food_lift_placing = true;
    i32 here_id = 0;
    for (i32 i = firm->floor_count(); i >= 1; --i) {
        Floor* storey = firm->get_floor(i);
        if (!storey) continue;
        const StoreyLift at = food_lift_on_storey(*storey, info, direction, x, y);
        const i32 item_id = storey->add_item(at.info, direction, at.x, at.y, pay, no_fade);
        Item* item = item_array.get(item_id);
        if (ItemFoodLift* lift_item = item ? item->as_food_lift() : nullptr) {
            lift_item->food_lift_id = lift->id;
            lift->add_item(item_id);
        }
        if (storey == &here) here_id = item_id;
    }
    food_lift_placing = false;
    // A lift that found no storey to stand on leaves no record behind.
    if (!lift->item_count()) food_lift_array.del(lift->id);
    return here_id;
}

// The room test point of an item: one cell away from the wall for a wall item.
void room_test_point(const ItemInfo& def, i32 direction, i32* x, i32* y) {
    const ItemType* t = item_res.get_type(def.type);
    if (!t || t->placement != 'W') return;
    switch (direction) {
    case 0: --*y; break;
    case 2: ++*x; break;
    case 4: ++*y; break;
    case 6: --*x; break;
    default: break;
    }
}

// Removes, at once and without a refund, every item of the floor standing
// on `lower` (which stays); their price went back with the surface's or
// when they were marked.
void remove_standing_items(Floor& floor, const Item& lower, Standing how) {
    for (i32 i = floor.all_items.count; i >= 1; --i) {
        const Item* upper = floor.get_item(i);
        if (!upper || !stands_on(*upper, lower, how)) continue;
        floor.remove_item(i, false, true);
        // A removal may take more than one entry: start again from the end.
        i = floor.all_items.count + 1;
    }
}

// The first steps of removing an item at once: the floor stops waiting for
// it, counts and shows it no more, and gives its cells back.
void take_off_grid(Floor& floor, Item& item) {
    if (item.is_removing() && floor.pending_removals > 0) --floor.pending_removals;
    // A dining chair's seat leaves the count, a lift item its record (the
    // last one takes the record along), a stage its performance group.
    if (ItemStage* stage = item.as_stage()) stage->release_perform_group();
    if (ItemDiningChair* chair = item.as_dining_chair()) {
        floor.count_dining_seat(-1);
        chair->leave_table();
    } else if (ItemFoodLift* lift_item = item.as_food_lift()) {
        FoodLift* lift = food_lift_array.get(lift_item->food_lift_id);
        if (lift && lift->remove_item(item.id)) food_lift_array.del(lift->id);
    }
    if (Actor* actor = item.get_actor()) game_views.delete_actor(actor);
    item.actor = 0;
    if (item.type_flags() & ITEM_FLAG_SETS_CELLS)
        floor.unmark_item_cells(item.info, item.direction, item.x1, item.y1, item.x2, item.y2);
    if (item.item_class == ITEM_CLASS_DOOR) game_views.refresh_city(kRefreshDoor);
}

}  // namespace

float sell_item(const Floor& floor, const Item& item, bool refund) {
    Firm* firm = floor.get_firm();
    if (!refund || !firm) return 0.0f;
    const float value = item_sale_value(floor, item);
    book_furniture(*firm, -value);
    firm->book_expense(FINANCE_WRITE_OFFS, value * firm_constants.write_off);
    return value;
}

void book_furniture(Firm& firm, float amount) {
    firm.transfer_between_categories(BALANCE_FIXED_ASSETS, BALANCE_CASH, amount, false);
    if (Franchise* franchise = firm.get_franchise())
        franchise->transfer_between_categories(BALANCE_FIXED_ASSETS, BALANCE_CASH, amount, false);
    if (GroupBase* company = firm.get_player_company())
        company->transfer_between_categories(BALANCE_FIXED_ASSETS, BALANCE_CASH, amount, false);
}

float item_sale_value(const Floor& floor, const Item& item) {
    const ItemInfo* def = item.get_info();
    float value = def ? def->price : 0.0f;
    if (!is_surface(item)) return value;
    for (i32 i = 1; i <= floor.all_items.count; ++i) {
        const Item* upper = floor.get_item(i);
        if (!upper || upper->is_removing() || !stands_on(*upper, item, Standing::WITHIN)) continue;
        const ItemInfo* upper_def = upper->get_info();
        if (upper_def) value += upper_def->price;
    }
    return value;
}

i16 door_room_at(const Floor& floor, i32 info, i32 direction, i32 x, i32 y) {
    ItemInfo* def = item_res.get_info(info);
    const ItemType* t = def ? item_res.get_type(def->type) : nullptr;
    if (!def) return 0;
    const i32 x2 = x + def->get_width(direction) - 1, y2 = y + def->get_depth(direction) - 1;
    // The cells on the door's two sides; directions 0 and 4 run the door along x.
    const bool along_x = direction == 0 || direction == 4;
    const i32 ax = along_x ? x : x + 1, ay = along_x ? y + 1 : y;
    const i32 bx = along_x ? x2 : x2 - 1, by = along_x ? y2 - 1 : y2;
    const i16 sides[2] = {floor.get_room_at(ax, ay), floor.get_room_at(bx, by)};
    for (i16 room_id : sides) {
        const Room* room = room_array.get(room_id);
        if (room && (!t || t->allows_room(room->room_type))) return room_id;
    }
    return 0;
}

i32 Floor::add_item(i32 info, i32 direction, i32 x, i32 y, bool pay, bool no_fade) {
    ItemInfo* def = item_res.get_info(info);
    if (!def) return 0;
    if (def->item_class == ITEM_CLASS_FOOD_LIFT && get_firm() && !food_lift_placing)
        return add_food_lift(*this, info, direction, x, y, pay, no_fade);
    i32 item_id = 0;
    if (def->item_class == ITEM_CLASS_DOOR) {
        const i16 room_id = can_place_door(info, direction, x, y);
        if (!room_id) return 0;
        item_id = add_room_item(room_id, info, direction, x, y);
    } else {
        i32 tx = x, ty = y;
        room_test_point(*def, direction, &tx, &ty);
        const i16 room_id = get_room_at(tx, ty);
        if (room_id) item_id = add_room_item(room_id, info, direction, x, y);
    }
    if (!item_id) {
        Item tmpl;
        tmpl.setup(info, direction, x, y);
        tmpl.floor = i16(id);
        item_id = item_array.add(tmpl);
        if (const Item* item = item_array.get(item_id)) {
            if (item->type_flags() & ITEM_FLAG_SETS_CELLS) mark_item_cells(info, direction, x, y, item->x2, item->y2);
            id_list_append(loose_items, item_id);
            id_list_append(all_items, item_id);
            note_item_listed(item_id);
        }
    }
    Item* item = item_array.get(item_id);
    if (!item) return 0;
    if (!no_fade && (floor_is_shown(*this) || item->as_lobby_door())) item->alpha = kAlphaFadeIn;
    if (item->as_dining_chair()) count_dining_seat(1);
    if (Firm* firm = get_firm(); firm && pay)
        if (const ItemInfo* bought = item->get_info()) book_furniture(*firm, bought->price);
    if (Firm* firm = get_firm(); firm && item->item_class != ITEM_CLASS_FOOD) firm->update_environment_rating();
    return item_id;
}

void Floor::mark_item_removal(Item* item) {
    if (!item || item->is_removing()) return;
    item->flags |= Item::FLAG_REMOVING;
    item->alpha = Item::kAlphaRemoving;
    if (pending_removals < 0xFF) ++pending_removals;
}

float Floor::remove_item(i32 index, bool refund, bool immediate) {
    const i32 item_id = id_list_at(all_items, index);
    Item* item = item_array.get(item_id);
    if (!item) {
        // An entry that names no item any more only leaves the list.
        if (index >= 1 && index <= all_items.count) {
            all_items.remove(index);
            mark_seats_stale();
        }
        return 0;
    }
    if (FoodLift* lift = lift_to_remove(*this, *item)) {
        food_lift_removing = true;
        float sum = 0;
        for (i32 i = lift->item_count(); i >= 1; --i) {
            const i32 lift_item = *static_cast<const i32*>(lift->items.get(i));
            const Item* each = item_array.get(lift_item);
            Floor* storey = each ? floor_array.get(each->floor) : nullptr;
            if (storey) sum += storey->remove_item(id_list_find(storey->all_items, lift_item), refund, immediate);
        }
        food_lift_removing = false;
        return sum;
    }
    const float value = sell_item(*this, *item, refund);
    if (!immediate && floor_is_shown(*this) && item->alpha != 0) {
        mark_item_removal(item);
        ItemInfo* def = item->get_info();
        if (def && is_surface(*item)) {
            for (i32 i = 1; i <= all_items.count; ++i) {
                Item* upper = get_item(i);
                ItemInfo* upper_def = upper ? upper->get_info() : nullptr;
                if (!upper_def || upper == item || upper->is_removing() || upper->placement_code() != 'O') continue;
                if (upper_def->fits_on(upper->direction, upper->x1, upper->y1, upper->x2, upper->y2, *def,
                                       item->direction, item->x1, item->y1, item->x2, item->y2))
                    mark_item_removal(upper);
            }
        }
        return value;
    }
    take_off_grid(*this, *item);
    Room* room = item->room ? room_array.get(item->room) : nullptr;
    id_list_remove_all(room ? room->items : loose_items, item_id);
    // What stood on a surface goes with it, before the surface's own entry,
    // so that the index found again below is the surface's.
    if (is_surface(*item)) remove_standing_items(*this, *item, Standing::WITHIN);
    const bool seat = is_dining_seat(*item);
    item_array.del(item_id);
    const i32 at = id_list_find(all_items, item_id);
    if (at) all_items.remove(at);
    if (seat) mark_seats_stale();
    if (Firm* firm = get_firm()) firm->update_environment_rating();
    return value;
}

float Floor::remove_item_by_id(i32 item_id, bool refund, bool immediate) {
    const i32 at = id_list_find(all_items, item_id);
    return at ? remove_item(at, refund, immediate) : 0.0f;
}

float Floor::remove_loose_item(i32 index, i16 room_id, bool refund, bool immediate) {
    Room* room = room_id ? room_array.get(room_id) : nullptr;
    if (room_id && !room) return 0;
    DynArray& list = room ? room->items : loose_items;
    const i32 item_id = id_list_at(list, index);
    Item* item = item_array.get(item_id);
    if (!item) {
        if (index >= 1 && index <= list.count) list.remove(index);
        return 0;
    }
    if (FoodLift* lift = lift_to_remove(*this, *item)) {
        food_lift_removing = true;
        float sum = 0;
        for (i32 i = lift->item_count(); i >= 1; --i) {
            const i32 lift_item = *static_cast<const i32*>(lift->items.get(i));
            const Item* each = item_array.get(lift_item);
            Floor* storey = each ? floor_array.get(each->floor) : nullptr;
            Room* in = storey && each->room ? room_array.get(each->room) : nullptr;
            if (storey)
                sum += storey->remove_loose_item(id_list_find(in ? in->items : storey->loose_items, lift_item),
                                                 in ? in->id : 0, refund, immediate);
        }
        food_lift_removing = false;
        return sum;
    }
    const float value = sell_item(*this, *item, refund);
    if (!immediate && floor_is_shown(*this) && item->alpha != 0) {
        mark_item_removal(item);
        if (is_surface(*item)) {
            for (i32 i = 1; i <= all_items.count; ++i) {
                Item* upper = get_item(i);
                if (upper && stands_on(*upper, *item, Standing::WITHIN)) mark_item_removal(upper);
            }
        }
        return value;
    }
    take_off_grid(*this, *item);
    id_list_remove_all(all_items, item_id);
    note_item_listed(item_id);
    // The items on it leave through the floor first, so that the room
    // finds none left to take without the floor's bookkeeping.
    if (item->placement_code() != 'O')
        remove_standing_items(*this, *item, room ? Standing::FIRST_CELL : Standing::WITHIN);
    const i32 at = id_list_find(list, item_id);
    if (room) {
        if (at) room->remove_item(at);
    } else {
        item_array.del(item_id);
        if (at) list.remove(at);
    }
    if (Firm* firm = get_firm()) firm->update_environment_rating();
    return value;
}

void Floor::get_item_placement(i32 item_id, ItemPlacement* out) const { ::get_item_placement(item_id, out); }

bool Floor::find_usable_item(i32 x, i32 y, i32 info, ItemPlacement* out) const {
    auto search = [&](const DynArray& list) {
        for (i32 i = list.count; i >= 1; --i) {
            Item* item = item_array.get(id_list_at(list, i));
            if (!item || !(item->type_flags() & ITEM_FLAG_USABLE)) continue;
            if ((info && item->info != info) || item->x1 != x || item->y1 != y) continue;
            if (out) item->get_placement(out);
            return true;
        }
        return false;
    };
    const Room* room = room_array.get(get_room_at(x, y));
    if (search(room ? room->items : loose_items)) return true;
    return search(all_items);
}
