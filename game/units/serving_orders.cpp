// The serving orders: picking the tray's dishes up at a kitchen counter,
// setting a dish or a beverage down at a customer's chair, clearing a place
// a guest has left, and pouring a glass of water. Each is a chain of two
// actions (one for the water) with one piece of work between them; they
// never move a delivery or a food order on, which the issuing task does
// when the order has ended. The work steps that need a server (or, for the
// pick-up, a kitchen porter) do nothing for another unit (scripts may give
// these orders by name).
#include <initializer_list>

#include "game/business/food_order.h"
#include "game/interior/item.h"
#include "game/interior/seating.h"
#include "game/units/unit.h"
#include "game/units/prop_ids.h"
#include "game/units/unit_array.h"
#include "game/units/unit_customer.h"
#include "game/units/unit_server.h"

namespace {

enum : i32 {
    TAKE_FOOD_1 = 180,
    TAKE_FOOD_2 = 181,
    SERVE_FOOD_1 = 182,
    SERVE_FOOD_2 = 183,
    COLLECT_1 = 184,
    COLLECT_2 = 185,
    POUR_WATER = 186,
};
constexpr i32 kNow = -10, kFadeIn = 9, kFadeOut = -9;
constexpr i32 kJug = 101;

void next(Unit& u, i32 action) { u.set_action(UnitAction::set(action, 0, 0, 0), 0); }

// The turn toward the order's facing when it is wanted, else the begin step.
bool turn_if_needed(Unit& u) {
    if (!u.facing.not_equal(u.order_facing)) return false;
    u.set_action(UnitAction::set(ACTION_TURN, i16(u.order_facing.get()), 0, 0), 0);
    return true;
}

ItemDiningChair* claimed_chair(const Unit& u) {
    Item* item = item_array.get(u.target_items[Unit::kWorkItem]);
    ItemDiningChair* chair = item ? item->as_dining_chair() : nullptr;
    if (!chair || chair->is_removing() || chair->server != i16(u.id)) return nullptr;
    return chair;
}

void show_picked_dish(UnitCarrier& s) {
    s.purge_deliveries(true);
    DeliveryEntry* e = s.find_delivery(DeliveryEntry::PICKING_UP, false);
    if (!e && s.delivery_count > 0) e = s.get_delivery(1, false);
    s.show_carried_dish(e ? s.delivery_order(*e) : nullptr);
}

void set_down(UnitServer& s) {
    s.purge_deliveries(true);
    DeliveryEntry* e = s.find_delivery(DeliveryEntry::SERVING, false);
    const FoodOrder* o = e ? s.delivery_order(*e) : nullptr;
    if (!o) return;
    if (o->is_beverage_order())
        s.serve_beverage(*o);
    else
        s.serve_dish(*o);
    Item* item = item_array.get(o->table);
    const ItemDiningChair* chair = item ? item->as_dining_chair() : nullptr;
    Unit* seated = chair ? unit_array.get(chair->customer) : nullptr;
    if (seated && seated->as_customer() && seated->order.id == ORDER_PASTIME_NOTEBOOK)
        seated->issue_order(UnitOrder::set(ORDER_SIT_IDLE, 0, 0, 0, 0));
}

// Whether a table item of the type counts as used tableware.
bool counts_as_used(Item* item) { return item && (item->as_seat_item() || item->as_food() || item->as_beverage()); }

void clear_place(UnitServer& s) {
    ItemDiningChair* chair = claimed_chair(s);
    if (!chair) return;
    bool used = false;
    for (i16 type : {TABLE_ITEM_WATER_GLASS, TABLE_ITEM_DISH, TABLE_ITEM_CUP, TABLE_ITEM_GLASS})
        used |= counts_as_used(chair->get_table_item(type));
    if (!used) return;
    Unit* seated = unit_array.get(chair->customer);
    const UnitCustomer* c = seated ? seated->as_customer() : nullptr;
    const FoodOrder* eating = c ? c->get_current_food_order() : nullptr;
    if (eating && eating->state == ORDER_SERVED) return;
    s.clear_table_place(chair->id);
}

void pour(Unit& u) {
    ItemDiningChair* chair = claimed_chair(u);
    const Unit* seated = chair ? unit_array.get(chair->customer) : nullptr;
    if (seated && seated->is_seated() && !chair->get_table_item(TABLE_ITEM_WATER_GLASS) &&
        !chair->get_table_item(TABLE_ITEM_CUP)) {
        chair->place_tableware(TABLE_ITEM_WATER_GLASS, false, false);
        chair->beverage = -1;
    }
    u.attach_prop_to_hand(kJug, 'r', kFadeIn, nullptr, false, nullptr);
}

}  // namespace

// ---- ORDER_TAKE_FOOD ------------------------------------------------------------------------

void Unit::order_take_food_start(ItemPlacement&) {
    if (!turn_if_needed(*this)) next(*this, TAKE_FOOD_1);
}

i32 Unit::order_take_food_process() {
    switch (action.id) {
    case ACTION_WALK:
        if (!turn_if_needed(*this)) next(*this, TAKE_FOOD_1);
        return 0;
    case ACTION_TURN:
        release_hand_props('r', kNow, false);
        next(*this, TAKE_FOOD_1);
        return 0;
    case TAKE_FOOD_1:
        if (UnitCarrier* s = carrier_of(*this)) show_picked_dish(*s);
        next(*this, TAKE_FOOD_2);
        return 0;
    case TAKE_FOOD_2: next(*this, ACTION_IDLE); return 1;
    default: return 0;
    }
}

// ---- ORDER_SERVE_FOOD ----------------------------------------------------------------------

void Unit::order_serve_food_start(ItemPlacement&) {
    if (!turn_if_needed(*this)) next(*this, SERVE_FOOD_1);
}

i32 Unit::order_serve_food_process() {
    switch (action.id) {
    case ACTION_WALK:
        if (!turn_if_needed(*this)) next(*this, SERVE_FOOD_1);
        return 0;
    case ACTION_TURN: next(*this, SERVE_FOOD_1); return 0;
    case SERVE_FOOD_1:
        if (UnitServer* s = as_server()) set_down(*s);
        next(*this, SERVE_FOOD_2);
        return 0;
    case SERVE_FOOD_2: next(*this, ACTION_IDLE); return 1;
    default: return 1;
    }
}

// ---- ORDER_COLLECT_EMPTY_DISH -----------------------------------------------------------------

void Unit::order_collect_empty_dish_start(ItemPlacement&) {
    if (!turn_if_needed(*this)) next(*this, COLLECT_1);
}

i32 Unit::order_collect_empty_dish_process() {
    switch (action.id) {
    case ACTION_WALK:
        if (!turn_if_needed(*this)) next(*this, COLLECT_1);
        return 0;
    case ACTION_TURN: next(*this, COLLECT_1); return 0;
    case COLLECT_1:
        if (UnitServer* s = as_server()) clear_place(*s);
        next(*this, COLLECT_2);
        return 0;
    case COLLECT_2: next(*this, ACTION_IDLE); return 1;
    default: return 0;
    }
}

// ---- ORDER_POUR_WATER ---------------------------------------------------------------------------

void Unit::order_pour_water_start(ItemPlacement&) {
    set_action(UnitAction::set(ACTION_TURN, i16(order_facing.get()), 0, 0), 0);
}

i32 Unit::order_pour_water_process() {
    switch (action.id) {
    case ACTION_WALK: set_action(UnitAction::set(ACTION_TURN, i16(order_facing.get()), 0, 0), 0); return 0;
    case ACTION_TURN:
        pour(*this);
        next(*this, POUR_WATER);
        return 0;
    case POUR_WATER:
        release_hand_props('r', kFadeOut, false);
        next(*this, ACTION_IDLE);
        return 1;
    default: return 1;
    }
}
