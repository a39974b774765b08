// Food orders, food lifts and their arrays; see food_order.h. Validation
// only reads: its codes let the firm drop broken orders, and its checks
// run in a fixed order (the firm, then the dish or beverage, then the
// customer, then the table), so that an order whose dish is gone answers so
// whatever else went with it.
#include "game/business/food_order.h"

#include <cstdlib>
#include <cstring>

#include "engine/base/mem.h"
#include "game/business/company_recipe.h"
#include "game/business/firm.h"
#include "game/business/people_hooks.h"
#include "game/business/food_menu.h"
#include "game/city/occupier.h"
#include "game/city/occupier_array.h"
#include "game/res/game_play.h"
#include "game/interior/item.h"
#include "game/interior/item_doors.h"
#include "game/interior/seating.h"

namespace {

// Orders and lifts are separately allocated records, reached by 1-based id through arrays of
// pointers. An order is filled from a FoodOrderSpec by init, copied into a pooled block by add,
// which gives it its id and stamp, and handed back to the pool by del. A lift belongs to a firm
// and holds item ids, one list entry per lift item. It keeps no load counter: its load is found
// afresh by walking the firm's customer orders and picking those that name the lift.
template <class T>
T* record_at(const DynArrayB& array, i32 id) {
    if (id < 1 || id > array.count) return nullptr;
    void* slot = array.get(id);
    return slot ? *static_cast<T**>(slot) : nullptr;
}

// Compares addresses only, so a record already taken off the menu is looked for without its
// pointer being followed.
template <class T>
bool listed(const DynArray& list, const T* record) {
    for (i32 i = 1; i <= list.count; ++i)
        if (*static_cast<T* const*>(list.get(i)) == record) return true;
    return false;
}

}  // namespace

// ---- FoodOrder ----------------------------------------------------------------------

void FoodOrder::clear() { std::memset(static_cast<void*>(this), 0, sizeof *this); }

// Leaves state, lift, staff and steps as they were, so a new order must be cleared first.
void FoodOrder::init(const FoodOrderSpec& spec) {
    customer = spec.customer;
    time_ordered = spec.time_ordered;
    table = spec.table;
    firm = spec.firm;
    course = spec.course;
    price = spec.price;
    set_menu = spec.set_menu;
    dish = spec.dish;
    beverage = spec.beverage;
    // The copied ids decide the order's kind from here on, because is_beverage_order tests
    // recipe_id and not the pointers.
    recipe_id = dish ? dish->recipe_id : 0;
    beverage_id = beverage ? beverage->beverage_id : 0;
    food_rating = -1;
    in_use = 1;
}

i32 FoodOrder::validate() const {
    const Firm* f = occupier_array.get_firm(firm);
    if (!f || (dish && beverage)) return ORDER_FIRM_GONE;
    // With recipe_id 12 and no dish the answer is ORDER_DISH_GONE; with neither dish nor beverage
    // recipe_id is 0, so the next line answers ORDER_BEVERAGE_GONE.
    if (!is_beverage_order() && !dish) return ORDER_DISH_GONE;
    if (is_beverage_order() && !beverage) return ORDER_BEVERAGE_GONE;
    const FoodMenu* menu = food_menu_array.get(f->food_menu_id);
    if (is_beverage_order()) {
        if (!menu || !listed(menu->beverages, beverage)) return ORDER_BEVERAGE_GONE;
    } else if (!menu || !listed(menu->dishes, dish) || !recipe_array.get(recipe_id)) {
        return ORDER_DISH_GONE;
    }
    // A customer that is gone, is no customer, or waits for no food (not
    // yet started or leaving) has no use for the order.
    if (!people_hooks.customer_awaits_food(customer)) return ORDER_CUSTOMER_GONE;
    // The place is the customer's dining chair (or, for orders made
    // without one, its table).
    Item* t = item_array.get(table);
    if (!t || (!t->as_dining_table() && !t->as_dining_chair())) return ORDER_TABLE_GONE;
    return ORDER_VALID;
}

// An id of 0 marks a free slot. With steps 7, 9, 0, 0, 0 a new step goes to index 2 and the result
// is 3, the number get_step takes.
i32 FoodOrder::add_step(i16 order_id) {
    for (i32 i = 0; i < kStepSlots; ++i)
        if (!steps[i]) {
            steps[i] = order_id;
            return i + 1;
        }
    return 0;
}

i32 FoodOrder::step_count() const {
    i32 n = 0;
    while (n < kStepSlots && steps[n]) ++n;
    return n;
}

void FoodOrder::clear_steps() { std::memset(steps, 0, sizeof steps); }

// ---- FoodOrderArray ---------------------------------------------------------------

i32 FoodOrderArray::add(const FoodOrder& order) {
    auto* copy = static_cast<FoodOrder*>(pool.take());
    *copy = order;
    const i32 order_id = array.add(&copy);
    // Id and stamp are set after the assignment, which would otherwise overwrite them with the
    // source's values.
    copy->id = i16(order_id);
    copy->stamp = ++next_stamp;
    return order_id;
}

// The firm's order lists are not touched, so their owner has to drop the id itself.
void FoodOrderArray::del(i32 id) {
    FoodOrder* order = get(id);
    if (!order) return;
    pool.give_back(order);
    array.remove(id);
}

FoodOrder* FoodOrderArray::get(i32 id) const { return record_at<FoodOrder>(array, id); }

void FoodOrderArray::deinit() {
    for (i32 id = array.count; id >= 1; --id) del(id);
    array.clear(true);
    pool.release();
}

void FoodOrderArray::reserve(i32 n) {
    pool.reserve(n);
    // With 150 slots in use, a capacity of 200 and n = 60, the pointer array grows to 210.
    if (array.capacity < array.count + n) array.set_capacity(array.count + n);
}

// ---- FoodLift ---------------------------------------------------------------------

ItemFoodLift* FoodLift::get_lift_item(i32 i) const {
    if (i < 1 || i > items.count) return nullptr;
    Item* item = item_array.get(*static_cast<const i32*>(items.get(i)));
    return item ? item->as_food_lift() : nullptr;
}

bool FoodLift::remove_item(i32 item_id) {
    // Walking down keeps the entries still to be checked in place while one is removed.
    for (i32 i = items.count; i >= 1; --i)
        if (*static_cast<const i32*>(items.get(i)) == item_id) items.remove(i);
    return items.count == 0;
}

i32 FoodLift::count_open_orders() const {
    const Firm* f = occupier_array.get_firm(firm_id);
    if (!f) return 0;
    i32 n = 0;
    for (i32 i = 1; i <= f->customer_orders.count; ++i) {
        const FoodOrder* order = food_order_array.get(*static_cast<const i16*>(f->customer_orders.get(i)));
        // An order still cooking takes no room yet, and a served one takes none any more.
        if (order && order->lift == id && (order->state == ORDER_COOKED || order->state == ORDER_ON_ITS_WAY)) ++n;
    }
    return n;
}

// Not clamped: a maximum of 4 with 5 open orders gives -1, so test for room with "> 0".
i32 FoodLift::free_capacity() const { return food_lift_max_order - count_open_orders(); }

bool FoodLift::is_busy() const {
    if (count_open_orders() > 0) return true;
    for (i32 i = 1; i <= items.count; ++i)
        if (ItemFoodLift* item = get_lift_item(i); item && item->is_in_use(-1)) return true;
    return false;
}

// ---- FoodLiftArray ----------------------------------------------------------------

i32 FoodLiftArray::add(i16 firm_id) {
    FoodLift* lift = mem_new<FoodLift>();
    lift->firm_id = firm_id;
    const i32 lift_id = array.add(&lift);
    lift->id = i16(lift_id);
    // The firm lists the lift by id, so this has to wait until the array has given one.
    if (Firm* f = occupier_array.get_firm(firm_id)) {
        const i16 listed_id = lift->id;
        f->food_lifts.append(&listed_id);
    }
    return lift_id;
}

void FoodLiftArray::del(i32 id) {
    FoodLift* lift = get(id);
    if (!lift) return;
    if (Firm* f = occupier_array.get_firm(lift->firm_id))
        for (i32 i = f->food_lifts.count; i >= 1; --i)
            if (*static_cast<const i16*>(f->food_lifts.get(i)) == id) f->food_lifts.remove(i);
    lift->items.release();
    mem_delete(lift);
    array.remove(id);
}

FoodLift* FoodLiftArray::get(i32 id) const { return record_at<FoodLift>(array, id); }

void FoodLiftArray::deinit() {
    // Unlike del, this leaves the firms' lift lists alone and never consults occupier_array.
    for (i32 id = array.count; id >= 1; --id) {
        FoodLift* lift = get(id);
        if (!lift) continue;
        lift->items.release();
        mem_delete(lift);
        array.remove(id);
    }
    array.clear(true);
}

// ---- the lift's constant ----------------------------------------------------------

void load_food_lift_constants() {
    // Text that is no number reads as 0, which leaves no lift any free capacity.
    food_lift_max_order = i16(std::atoi(game_play_text_or_fatal("FOODLIFT", "maxOrder")));
}

void release_food_lift_constants() {}
