// A firm's food menu, its customer and kitchen order lists and its food
// lifts. The lists hold ids into the global order and lift arrays; an
// order lives in the customer list while it is moved through its states,
// and a paid one is copied to the kitchen list, where the day's close
// settles it. What closing does with the orders and the dining places is
// here too, next to the lists it empties.
#include <algorithm>

#include "game/business/firm.h"
#include "game/business/food_menu.h"
#include "game/business/food_order.h"
#include "game/business/people_hooks.h"
#include "game/interior/floor.h"
#include "game/res/id_list.h"
#include "game/interior/item.h"
#include "game/interior/seating.h"

namespace {

// Placeholder item types that closing clears off the floors.
constexpr i16 kClosingClearedTypes[] = {128, 130};

i16 entry_at(const DynArray& list, i32 i) {
    return i >= 1 && i <= list.count ? *static_cast<const i16*>(list.get(i)) : 0;
}

// A firm's open orders, and the guests and places they name, lie apart on
// the heap; in a city of many restaurants they have left the caches since
// the last tick, and the sweep would wait on each in turn. All are asked
// for first: the orders, then what each names. Nothing is written. A
// prefetch counts as no effect to the compiler: noipa keeps the call.
[[gnu::noipa]] void read_ahead_orders(const DynArray& orders) {
    for (i32 i = 1; i <= orders.count; ++i)
        if (const FoodOrder* order = food_order_array.get(entry_at(orders, i))) __builtin_prefetch(order);
    for (i32 i = 1; i <= orders.count; ++i) {
        const FoodOrder* order = food_order_array.get(entry_at(orders, i));
        if (!order) continue;
        people_hooks.read_ahead_unit(order->customer);
        if (const Item* place = item_array.get(order->table)) __builtin_prefetch(place);
    }
}

}  // namespace

FoodMenu* Firm::get_food_menu() const { return food_menu_array.get(food_menu_id); }

i32 Firm::add_customer_order(const FoodOrder& order) {
    const i16 order_id = i16(food_order_array.add(order));
    if (order_id) customer_orders.append(&order_id);
    return order_id;
}

FoodOrder* Firm::get_order(i32 i) const { return food_order_array.get(entry_at(customer_orders, i)); }

void Firm::remove_order(i32 i) {
    if (i < 1 || i > customer_orders.count) return;
    food_order_array.del(entry_at(customer_orders, i));
    customer_orders.remove(i);
}

void Firm::sweep_orders() {
    read_ahead_orders(customer_orders);
    for (i32 i = customer_orders.count; i >= 1; --i) {
        const FoodOrder* order = get_order(i);
        if (order && order->state != ORDER_PAID && order->state != ORDER_CANCELLED && order->validate() == ORDER_VALID)
            continue;
        if (order && order->state == ORDER_PAID) add_kitchen_order(*order);
        remove_order(i);
    }
}

i32 Firm::add_kitchen_order(const FoodOrder& order) {
    FoodOrder stamped = order;
    stamped.firm = id;
    const i16 order_id = i16(food_order_array.add(stamped));
    if (order_id) kitchen_orders.append(&order_id);
    return order_id;
}

FoodOrder* Firm::get_kitchen_order(i32 i) const { return food_order_array.get(entry_at(kitchen_orders, i)); }

void Firm::remove_kitchen_order(i32 i) {
    if (i < 1 || i > kitchen_orders.count) return;
    food_order_array.del(entry_at(kitchen_orders, i));
    kitchen_orders.remove(i);
}

FoodLift* Firm::get_food_lift(i32 i) const { return food_lift_array.get(entry_at(food_lifts, i)); }

void Firm::cancel_open_orders() {
    for (i32 i = 1; i <= customer_orders.count; ++i)
        if (FoodOrder* order = get_order(i); order && order->state == ORDER_ORDERED) order->state = ORDER_CANCELLED;
}

void Firm::clear_orders_and_places() {
    while (customer_orders.count) remove_order(customer_orders.count);
    // Resetting a place adds and removes table items on the same list, so
    // each step goes on from where the item it handled now stands.
    for (i32 f = 1; f <= floors.count; ++f) {
        Floor* floor = get_floor(f);
        for (i32 i = 1; floor && i <= floor->all_items.count; ++i) {
            Item* item = floor->get_item(i);
            ItemDiningChair* chair = item ? item->as_dining_chair() : nullptr;
            if (!chair) continue;
            const i32 chair_id = chair->id;
            dirty_items = i16(dirty_items + chair->reset_table(false));
            if (const i32 at = id_list_find(floor->all_items, chair_id)) i = at;
        }
    }
    for (i32 f = 1; f <= floors.count; ++f) {
        Floor* floor = get_floor(f);
        for (i32 i = floor ? floor->all_items.count : 0; i >= 1; --i) {
            Item* item = floor->get_item(i);
            if (!item) continue;
            const i32 item_id = item->id;
            item->clear_stale_users();
            bool cleared = false;
            for (i16 type : kClosingClearedTypes) cleared = cleared || item->type == type;
            const i32 at = id_list_find(floor->all_items, item_id);
            if (cleared && at) floor->remove_item(at, false, true);
            if (at) i = std::min(at, floor->all_items.count + 1);
        }
    }
}
