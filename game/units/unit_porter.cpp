// The kitchen porter's numbers and its search for lift orders
// (unit_porter.h); its tasks are in porter_tasks.cpp.
#include <cmath>

#include "engine/base/misc.h"
#include "game/business/firm.h"
#include "game/business/food_order.h"
#include "game/interior/floor.h"
#include "game/interior/item.h"
#include "game/interior/room.h"
#include "game/res/staff_tuning.h"
#include "game/units/unit_porter.h"

namespace {

// Where each number's three keys (P, F, T) start in the porter's wash keys.
constexpr i32 kDishwasherCycles = 0, kSinkCycles = 3, kDishwasherDishes = 6, kSinkDishes = 9;

// F + T at skill 0 when P is not above 0 (0 to such a power has no value),
// otherwise pow(v, P) x F + T.
float skill_number(const float* k, float skill) {
    if (skill == 0 && k[0] <= 0) return k[1] + k[2];
    return float(std::pow(double(skill), double(k[0]))) * k[1] + k[2];
}

const Floor* floor_of_room(i16 room) {
    const Room* r = room_array.get(room);
    return r ? floor_array.get(r->floor_id) : nullptr;
}

const Floor* floor_of_item(i32 item) {
    const Item* i = item_array.get(item);
    return i ? floor_array.get(i->floor) : nullptr;
}

}  // namespace

UnitPorter::UnitPorter() : UnitCarrier(&FoodOrder::porter) {}

UnitPorter::~UnitPorter() {
    if (Firm* firm = dishes_in_hand ? get_firm() : nullptr) firm->dirty_items = i16(firm->dirty_items + dishes_in_hand);
}

i16 UnitPorter::lift_capacity(float skill) {
    const float* k = staff_tuning.porter_ddc;
    return i16(float(std::pow(double(skill), double(k[0]))) * k[1] + k[2]);
}

float UnitPorter::wash_cycles(bool dishwasher) const {
    return skill_number(staff_tuning.porter_wash + (dishwasher ? kDishwasherCycles : kSinkCycles), skill);
}

float UnitPorter::wash_dish_count(bool dishwasher) const {
    return skill_number(staff_tuning.porter_wash + (dishwasher ? kDishwasherDishes : kSinkDishes), skill);
}

void UnitPorter::set_assignment(u8 value) {
    if (value == assignment) return;
    assignment = value;
    assignment_time = i32(action_clock());
}

void UnitPorter::collect_lift_orders(DynArray& list) const {
    list.clear(false);
    const Firm* firm = get_firm();
    if (!firm) return;
    for (i32 i = 1; i <= firm->customer_orders.count; ++i) {
        if (list.count >= capacity) break;
        const FoodOrder* o = firm->get_order(i);
        if (!o || o->served_along || (o->state != ORDER_COOKED && o->state != ORDER_ON_ITS_WAY)) continue;
        if (i8(o->course) > 1 || o->server || (o->porter && o->porter != i16(id)) || o->lift) continue;
        const Floor* kitchen = floor_of_room(o->pick_up_room);
        if (!kitchen || o->validate() != ORDER_VALID || floor_of_item(o->table) == kitchen) continue;
        const i32 order_id = o->id;
        list.append(&order_id);
    }
}
