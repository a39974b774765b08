// The values the opinion rules read for one customer: its visit's stamps and
// dishes, its visitor record, the floor it stands on and the restaurant of
// that floor with its menu, rooms, furniture and staff. Only the floor and
// restaurant counts tolerate a customer outside a restaurant; opinions are
// formed only inside one, and every other restaurant value answers 0
// without it rather than reading what is not there.
#include <cstring>

#include "game/business/firm.h"
#include "game/business/food_menu.h"
#include "game/city/visitor.h"
#include "game/state/game_clock.h"
#include "game/state/opinion_array.h"
#include "game/interior/floor.h"
#include "game/interior/item.h"
#include "game/interior/room.h"
#include "game/res/beverage_res.h"
#include "game/res/item_res.h"
#include "game/res/recipe_res.h"
#include "game/units/unit_array.h"
#include "game/units/unit_customer.h"
#include "game/units/unit_staff.h"

namespace {

constexpr i16 kChairClass = 3, kRestroomDoorClass = 6, kReceptionClass = 15, kTableClass = 18;
constexpr i16 kReceptionDeskType = 117, kToiletType = 127;
constexpr i16 kMaleRestroom = 2, kFemaleRestroom = 3;
constexpr i32 kCuisineTypes = 15;
constexpr float kBeverageQuality = 100.0f;

// Adds up per_floor over the firm's floors, numbered from 1, passing over those that are missing.
// A null firm gives 0, which lets values 15 and 20 be asked outside a restaurant.
template <class F>
float sum_floors(const Firm* firm, F per_floor) {
    float sum = 0;
    if (!firm) return 0;
    for (i32 i = 1; i <= firm->floor_count(); ++i)
        if (const Floor* floor = firm->get_floor(i)) sum += per_floor(*floor);
    return sum;
}

// Looks for an item by its exact type, where find_item_of_class() goes by class. Items without an
// info row are passed over.
bool room_has_item_type(const Room& room, i16 type) {
    for (i32 i = 1; i <= room.items.count; ++i) {
        const Item* item = room.get_item(i);
        const ItemInfo* info = item ? item->get_info() : nullptr;
        if (info && info->type == type) return true;
    }
    return false;
}

// Rooms of `room_type`; with `without_door` only those with no restroom
// door, with `without_toilet` only those with no toilet.
float count_rooms(const Firm& firm, i16 room_type, bool without_door, bool without_toilet) {
    // Each flag drops the rooms that do have the thing. With three male restrooms, one of them
    // with a door, value 90 is 3 and value 92 is 2.
    i32 n = 0;
    for (i32 i = 1; i <= firm.room_count(); ++i) {
        const Room* room = room_array.get(firm.get_room_id(i));
        if (!room || room->room_type != room_type) continue;
        if (without_door && room->find_item_of_class(kRestroomDoorClass)) continue;
        if (without_toilet && room_has_item_type(*room, kToiletType)) continue;
        ++n;
    }
    return float(n);
}

// Counts the firm's units by their type; an id that no longer names a unit adds nothing.
float count_staff_of_type(const Firm& firm, i16 unit_type) {
    i32 n = 0;
    for (i32 i = 1; i <= firm.unit_count(); ++i) {
        const Unit* unit = unit_array.get(firm.get_unit_id(i));
        if (unit && unit->unit_type == unit_type) ++n;
    }
    return float(n);
}

// The customer's ordered and not yet eaten dish; null without one.
const DishEntry* current_dish(UnitCustomer& c) {
    // The position found starts at 1 and anything lower means none, while the dishes array starts
    // at 0.
    const i32 i = c.find_dish_by_status(DishEntry::ORDERED);
    return i >= 1 ? &c.dishes[i - 1] : nullptr;
}

// Dishes still on order count as well as eaten ones; only dropped ones are left out.
float total_meal_cost(const UnitCustomer& c) {
    float sum = 0;
    for (i32 i = 0; i < c.dish_count; ++i)
        if (c.dishes[i].status != DishEntry::DROPPED) sum += c.dishes[i].price;
    return sum;
}

float chair_comfort(const UnitCustomer& c) {
    // A customer without a seat, or a seat item without an info row, gets comfort 0.
    const Item* chair = item_array.get(c.target_items[UnitCustomer::kSeatItem]);
    const ItemInfo* info = chair ? chair->get_info() : nullptr;
    return info ? float(info->comfort) : 0.0f;
}

float judged_staff_skill() {
    // judge_staff() sets judged_staff just before it forms the opinion, so this value depends on
    // that call and not on the customer. It keeps naming the last one judged until it is set again
    // or the opinions are cleared.
    Unit* unit = unit_array.get(opinion_array.judged_staff);
    const UnitStaff* staff = unit ? unit->as_staff() : nullptr;
    return staff ? staff->skill : 0.0f;
}

float division_is(const Firm& firm, i32 group) {
    return RecipeRes::cuisine_class_group(firm.cuisine_class) == group ? 1.0f : 0.0f;
}

// The values that need the customer's restaurant.
float firm_value(u8 id, UnitCustomer& c, const Firm& firm) {
    // The menu may be null, so the values that read it test it first and fall back to 0 or to
    // empty counts.
    const FoodMenu* menu = firm.get_food_menu();
    switch (id) {
    case 16: return firm.food_rating;
    case 17:
    case 82: return float(firm.overall_rating);
    case 49: return float(firm.history.dishes_ordered[FINANCE_CURRENT]);
    case 50:
    case 89: return float(firm.count_items(kChairClass, 0));
    case 51:
        // All three menu tests must hold for a 1.
        return firm.all_dishes_in_cuisine() && firm.offers_alcohol_range() && firm.meets_firm_type_menu() ? 1.0f : 0.0f;
    case 52: return firm.meets_course_minimums() ? 1.0f : 0.0f;
    case 53: return float(firm.count_off_cuisine_dishes());
    case 69: return menu ? float(menu->dish_count()) : 0.0f;
    case 70: return menu ? float(menu->beverage_count()) : 0.0f;
    // The average is asked for only when the menu has a dish; an empty menu answers 0.
    case 80: return menu && menu->dish_count() ? firm.average_dish_price() : 0.0f;
    case 81: return count_staff_of_type(firm, UNIT_RECEPT);
    case 83: return firm.noise_level(&c);
    case 84: return float(firm.decoration_rating);
    case 85: return firm.service_rating;
    case 86: return c.get_light_level();
    case 87: return float(firm.count_items(kReceptionClass, kReceptionDeskType));
    case 88: return float(firm.count_items(kTableClass, 0));
    case 90: return count_rooms(firm, kMaleRestroom, false, false);
    case 91: return count_rooms(firm, kFemaleRestroom, false, false);
    case 92: return count_rooms(firm, kMaleRestroom, true, false);
    case 93: return count_rooms(firm, kFemaleRestroom, true, false);
    case 94: return count_rooms(firm, kMaleRestroom, false, true);
    case 95: return count_rooms(firm, kFemaleRestroom, false, true);
    case 96: return division_is(firm, 1);
    case 97: return division_is(firm, 2);
    case 98: return division_is(firm, 3);
    // Leaves the switch without an answer so that the two id ranges below get their turn.
    default: break;
    }
    // Ids 54 to 68 stand for cuisine types 1 to 15: 54 - 53 is 1 and 68 - 53 is 15.
    if (id >= 54 && id <= 68) return menu ? float(menu->count_dishes_of_type(i16(id - 53))) : 0.0f;
    if (id >= 71 && id <= 79) {
        // Indexed by cuisine type from 1, hence the extra slot; slot 0 stays 0. Without a menu the
        // loop does not run and the shortage is worked out from zero counts, so the answer need
        // not be 0.
        i32 dishes_of_type[kCuisineTypes + 1] = {};
        for (i32 t = 1; t <= kCuisineTypes && menu; ++t) dishes_of_type[t] = menu->count_dishes_of_type(i16(t));
        return float(missing_dish_count(id, menu_variety_modifier(c.get_quality_expectation()), dishes_of_type));
    }
    return 0.0f;
}

}  // namespace

// Floor, firm and visitor may each be null, and every case that reads one tests it. Ids without a
// case here go on to firm_value() if there is a firm, so a new restaurant value belongs there and
// not in this switch.
float CustomerOpinionVariables::value(u8 id) {
    UnitCustomer& c = customer_;
    const Floor* floor = c.get_floor();
    const Firm* firm = c.get_firm();
    const Visitor* visitor = c.get_visitor();
    switch (id) {
    case 15: return sum_floors(firm, [](const Floor& f) { return float(f.all_items.count); });
    case 16:
    case 17: return firm ? firm_value(id, c, *firm) : 0.0f;
    case 18: return floor ? float(floor->all_items.count) : 0.0f;
    case 19: return c.get_current_order_price();
    case 20: return sum_floors(firm, [](const Floor& f) { return float(f.floor_cell_count); });
    case 21: return floor ? float(floor->floor_cell_count) : 0.0f;
    case 22: return float(c.get_quality_expectation());
    case 23: return float(c.mean_dish_score(true));
    case 24: {
        const DishEntry* d = current_dish(c);
        // No ordered dish gives 0. A beverage gives 100 whatever its score, and a negative score
        // is raised to 0, so -1 reads as 0.
        if (!d) return 0.0f;
        return d->is_beverage() ? kBeverageQuality : float(d->score < 0 ? 0 : d->score);
    }
    case 25: return c.order_placed_stamp;
    case 26: return c.served_stamp;
    case 27: return c.food_ready_stamp;
    case 28: {
        const DishEntry* d = current_dish(c);
        return d ? d->price : 0.0f;
    }
    case 29: {
        const DishEntry* d = current_dish(c);
        // A 0 means either that nothing is on order or that the order is a beverage.
        return d && !d->is_beverage() ? 1.0f : 0.0f;
    }
    case 30: return float(c.dish_count);
    // Without a visitor record values 31 and 32 are both 0, so a 0 in one does not imply a 1 in
    // the other. The same goes for the genders in 41 and 42.
    case 31: return visitor && visitor->customer_kind == CUSTOMER_LOCAL ? 1.0f : 0.0f;
    case 32: return visitor && visitor->customer_kind == CUSTOMER_TOURIST ? 1.0f : 0.0f;
    case 33: return total_meal_cost(c);
    case 34: return c.get_budget();
    case 35: return c.arrival_stamp;
    case 36: return c.seated_stamp;
    case 37: return c.order_taken_stamp;
    case 38: return c.eaten_stamp;
    case 39: return c.paid_stamp;
    case 40: return chair_comfort(c);
    case 41: return visitor && visitor->gender == GENDER_MALE ? 1.0f : 0.0f;
    case 42: return visitor && visitor->gender == GENDER_FEMALE ? 1.0f : 0.0f;
    case 43:
    case 44:
    case 45:
    case 46:
    // Ids 43 to 47 ask for phases 1 to 5.
    case 47: return c.phase_excess(id - 42);
    case 48: return judged_staff_skill();
    // Handled here and not in firm_value() because it needs no restaurant: it is the size of the
    // beverage table.
    case 99: return float(beverage_res.count);
    case 100: return float(menu_variety_modifier(c.get_quality_expectation()));
    default: return firm ? firm_value(id, c, *firm) : 0.0f;
    }
}
