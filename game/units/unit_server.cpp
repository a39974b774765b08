// The server's tray order, its job search and the table side of serving
// (unit_server.h); the tray itself is the carrier's delivery list.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "game/business/firm.h"
#include "game/business/food_menu.h"
#include "game/business/food_order.h"
#include "game/business/company_recipe.h"
#include "game/interior/floor.h"
#include "game/interior/item.h"
#include "game/interior/room.h"
#include "game/interior/seating.h"
#include "game/units/prop_ids.h"
#include "game/res/staff_tuning.h"
#include "game/units/unit_array.h"
#include "game/units/unit_customer.h"
#include "game/units/unit_server.h"

namespace {

// In the unit of the cell distances, so one storey weighs more than any walk of up to 255 cells.
constexpr i32 kStoreyCells = 256;

// Null is what the job search below reads as an order that does not come by lift.
FoodLift* lift_of(const FoodOrder& o) { return food_lift_array.get(i16(o.lift)); }

const Floor* floor_of_item(i32 item) {
    const Item* i = item_array.get(item);
    return i ? floor_array.get(i->floor) : nullptr;
}

const Floor* floor_of_room(i16 room) {
    const Room* r = room_array.get(room);
    return r ? floor_array.get(r->floor_id) : nullptr;
}

ItemDiningChair* chair_of(i32 item) {
    Item* i = item_array.get(item);
    return i ? i->as_dining_chair() : nullptr;
}

// One of the listed types on the table is enough.
bool has_table_item(const ItemDiningChair& chair, std::initializer_list<i16> types) {
    for (i16 t : types)
        if (chair.get_table_item(t)) return true;
    return false;
}

// A server id that no longer resolves to a unit counts as no claim. The id is not compared with
// the asking server, so its own claim makes a chair unavailable too.
bool claimed_elsewhere(const ItemDiningChair& chair) { return unit_array.get(chair.server) != nullptr; }

// Minus the cells to the chair from the stair of its storey (another storey
// with a stair) or from the server, less 256 a storey between.
i32 place_score(const Unit& u, const Item& item, const Firm& firm) {
    const Floor* own = u.get_floor();
    const Floor* at = floor_array.get(item.floor);
    // When either floor is missing this is 0, and the chair is scored as if it stood on the
    // server's own storey.
    const i32 storeys = own && at ? std::abs(at->level - own->level) : 0;
    i32 x = u.cell_x(), y = u.cell_y();
    // On another storey the walk is measured from the stair there; without one the server's own
    // cell stands in.
    if (storeys && at)
        if (const Item* stair = firm.get_floor_stair(at->level)) x = stair->x1, y = stair->y1;
    // Negated so that the nearest place has the highest score: 10 cells from the stair two storeys
    // away gives -10 - 512 = -522.
    return -(std::abs(item.x1 - x) + std::abs(item.y1 - y)) - kStoreyCells * storeys;
}

}  // namespace

// The carrier base works through this pointer to member, the same order field that
// collect_ready_orders compares with the server's own id.
UnitServer::UnitServer() : UnitCarrier(&FoodOrder::server) {}

i16 UnitServer::tray_capacity(float skill) {
    const float* k = staff_tuning.server_ddc;
    const float power = float(std::pow(double(skill), double(k[0])));
    // The cast drops the fraction: with k = 0.5, 0.4, 1 and skill 49 the power is 7, the sum 3.8
    // and the capacity 3.
    const i16 capacity = i16(power * k[1] + k[2]);
    // The trip's collection appends an order before it compares the count
    // with the capacity, so a tray holds at least one.
    return std::max<i16>(capacity, 1);
}

namespace {

// The order's table field holds the id of a chair item, and the table's id comes from that chair.
// A missing order or chair gives 0, which sorts before positive table ids.
i32 table_of(const FoodOrder* o) {
    const ItemDiningChair* chair = o ? chair_of(o->table) : nullptr;
    return chair ? chair->get_table_id() : 0;
}

}  // namespace

void UnitServer::sort_deliveries() {
    if (delivery_count < 2) return;
    if (count_right_props()) {
        // Searches from the back for an order whose dish matches an item in props[0], and swaps it
        // to the front. The match is by dish, not by order, so another order of the same dish will
        // do. If C matches in A, B, C, the list becomes C, B, A, and only B and A are sorted
        // below.
        for (i32 i = delivery_count; i >= 1; --i) {
            const FoodOrder* o = delivery_order(deliveries[i - 1]);
            const i32 info = o ? food_item_of(*o) : 0;
            bool held = false;
            for (const UnitProp& p : props[0])
                if (const Item* item = item_array.get(p.item); item && info && item->info == info) held = true;
            if (!held) continue;
            if (i != 1) std::swap(deliveries[0], deliveries[i - 1]);
            break;
        }
    }
    if (delivery_count <= 2) return;
    // The rest by dining table, then by chair; a stable insertion sort keeps
    // equal entries in their order.
    for (i32 i = 2; i < delivery_count; ++i) {
        // Copied out because the shifting below overwrites this slot.
        const DeliveryEntry e = deliveries[i];
        const FoodOrder* o = delivery_order(deliveries[i]);
        const i32 table = table_of(o), chair = o ? o->table : 0;
        i32 j = i;
        // Stopping at 1 keeps slot 0, the dish in hand, out of the sort. Behind it, (table, chair)
        // pairs (7,30), (3,12), (7,21) end as (3,12), (7,21), (7,30).
        for (; j > 1; --j) {
            const FoodOrder* p = delivery_order(deliveries[j - 1]);
            const i32 pt = table_of(p), pc = p ? p->table : 0;
            if (pt < table || (pt == table && pc <= chair)) break;
            deliveries[j] = deliveries[j - 1];
        }
        deliveries[j] = e;
    }
}

// ---- the job search ----------------------------------------------------------------------------

void UnitServer::collect_ready_orders(DynArray& list) const {
    // Emptied before the firm is checked, so a server without a firm gets no leftovers from an
    // earlier search.
    list.clear(false);
    const Firm* firm = get_firm();
    if (!firm) return;
    // Set when the firm has both a food lift and a porter. An order outside the lift then counts
    // only if its pick-up room and its place share a floor.
    bool lift_rule = false;
    if (firm->food_lifts.count)
        for (i32 i = firm->unit_count(); i >= 1 && !lift_rule; --i)
            if (const Unit* u = unit_array.get(firm->get_unit_id(i)); u && u->unit_type == UNIT_PORTER)
                lift_rule = true;
    // The first order accepted fixes the trip: later ones must match its source and the floor of
    // its place.
    const FoodOrder* first = nullptr;
    for (i32 i = 1; i <= firm->customer_orders.count; ++i) {
        const FoodOrder* o = firm->get_order(i);
        if (!o || o->served_along || (o->state != ORDER_COOKED && o->state != ORDER_ON_ITS_WAY)) continue;
        // An order already claimed by this server stays eligible; one claimed by another server or
        // by a porter does not.
        if (i8(o->course) > 1 || o->porter || (o->server && o->server != i16(id)) || o->validate() != ORDER_VALID)
            continue;
        const bool by_lift = lift_of(*o) != nullptr;
        const Floor* place_floor = floor_of_item(o->table);
        if (lift_rule && !by_lift) {
            const Floor* kitchen = floor_of_room(o->pick_up_room);
            if (!kitchen || kitchen != place_floor) continue;
        }
        if (first) {
            const bool first_by_lift = lift_of(*first) != nullptr;
            // Lift orders and counter orders never share a trip. If the first comes from room 4, a
            // counter order from room 5 waits for another one.
            if (first_by_lift != by_lift) continue;
            if (!by_lift && o->pick_up_room != first->pick_up_room) continue;
            if (place_floor != floor_of_item(first->table)) continue;
        }
        // Level 0 means no restriction. For a lift order only the place must be on the assigned
        // level, as its kitchen may be elsewhere.
        if (assigned_level) {
            if (!by_lift) {
                const Floor* kitchen = floor_of_room(o->pick_up_room);
                if (!kitchen || kitchen->level != assigned_level) continue;
            }
            if (!place_floor || place_floor->level != assigned_level) continue;
        }
        const i32 order_id = o->id;
        list.append(&order_id);
        if (!first) first = o;
        // Ending the scan here favours orders that stand earlier in the firm's list.
        if (list.count >= capacity) break;
    }
}

namespace {

enum PlaceJob { PLACE_CLEAR, PLACE_POUR };

// A plate alone does not make a place need clearing, since TABLE_ITEM_PLATE is not in the list.
bool needs_clearing(const ItemDiningChair& chair) {
    return !unit_array.get(chair.customer) && !claimed_elsewhere(chair) &&
           has_table_item(chair, {TABLE_ITEM_DISH, TABLE_ITEM_CUP, TABLE_ITEM_GLASS, TABLE_ITEM_WATER_GLASS});
}

// A guest still on the way does not count until seated, and a cup or water glass already there
// rules the place out.
bool wants_water(const ItemDiningChair& chair) {
    const Unit* seated = unit_array.get(chair.customer);
    return chair.beverage == 0 && seated && seated->is_seated() && !claimed_elsewhere(chair) &&
           !has_table_item(chair, {TABLE_ITEM_WATER_GLASS, TABLE_ITEM_CUP});
}

ItemDiningChair* find_place(const UnitServer& u, PlaceJob job) {
    const Firm* firm = u.get_firm();
    if (!firm) return nullptr;
    ItemDiningChair* best = nullptr;
    i32 best_score = 0;
    // Floors and items are walked from last to first and only a higher score replaces the best, so
    // a tie goes to the chair met first.
    for (i32 f = firm->floor_count(); f >= 1; --f) {
        // The firm's floor number is compared directly with the assigned level.
        if (u.assigned_level && f != u.assigned_level) continue;
        const Floor* floor = firm->get_floor(f);
        for (i32 i = floor ? floor->loose_items.count : 0; i >= 1; --i) {
            Item* item = floor->get_loose_item(i);
            ItemDiningChair* chair = item ? item->as_dining_chair() : nullptr;
            if (!chair || chair->is_removing()) continue;
            if (job == PLACE_CLEAR ? !needs_clearing(*chair) : !wants_water(*chair)) continue;
            const i32 score = place_score(u, *chair, *firm);
            // Scores are zero or negative, so without the test for no best yet the starting 0
            // would keep out each chair.
            if (!best || score > best_score) best = chair, best_score = score;
        }
    }
    return best;
}

}  // namespace

// Both searches only look: the chair is not claimed here, and null means there is no such job.
ItemDiningChair* UnitServer::find_chair_to_clear() const { return find_place(*this, PLACE_CLEAR); }
ItemDiningChair* UnitServer::find_chair_to_pour() const { return find_place(*this, PLACE_POUR); }

// ---- the carried dish and the table --------------------------------------------------------------

void UnitServer::serve_dish(const FoodOrder& order) {
    show_carried_dish(nullptr);
    place_dish(order);
}

void UnitServer::serve_beverage(const FoodOrder& order) {
    show_carried_dish(nullptr);
    place_beverage(order);
}

namespace {

Firm* firm_of_chair(const ItemDiningChair& chair) { return chair.get_firm(); }

// A chair without a firm adds to no count.
void add_dirty(ItemDiningChair& chair, i32 n) {
    if (Firm* firm = firm_of_chair(chair)) firm->dirty_items = i16(firm->dirty_items + n);
}

}  // namespace

// Returns what add_table_item gives, or 0 when the order's chair is gone.
i32 UnitServer::place_dish(const FoodOrder& order) {
    ItemDiningChair* chair = chair_of(order.table);
    if (!chair) return 0;
    i32 removed = chair->remove_table_item(TABLE_ITEM_PLATE, false) + chair->remove_table_item(TABLE_ITEM_DISH, false);
    // A pending entry counts as one more dirty item, and zeroing it keeps the next dish from
    // counting it again.
    if (chair->pending_info) {
        chair->pending_info = 0;
        ++removed;
    }
    add_dirty(*chair, removed);
    return chair->add_table_item(food_item_of(order), false, false);
}

i32 UnitServer::place_beverage(const FoodOrder& order) {
    ItemDiningChair* chair = chair_of(order.table);
    if (!chair) return 0;
    // Recorded even when no item can be set down below. A nonzero id also stops wants_water from
    // choosing this chair.
    chair->beverage = order.beverage_id;
    // Cups and glasses are replaced, but a water glass stays on the table.
    add_dirty(*chair,
              chair->remove_table_item(TABLE_ITEM_CUP, false) + chair->remove_table_item(TABLE_ITEM_GLASS, false));
    const i32 info = food_item_of(order);
    return info ? chair->add_table_item(info, false, false) : 0;
}

// Whatever number reset_table returns is added to the firm's dirty items; an id that is no dining
// chair does nothing.
void UnitServer::clear_table_place(i32 chair_id) {
    if (ItemDiningChair* chair = chair_of(chair_id)) add_dirty(*chair, chair->reset_table(false));
}
