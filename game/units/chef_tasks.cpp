// The chef's two tasks. COOK, the default task, looks through the firm's
// food orders, claims the next dish this chef should cook, runs PREPARE_FOOD
// for it and records the dish as cooked; with nothing to cook it steps aside
// now and then. PREPARE_FOOD walks the recipe's cooking steps: a free kitchen
// item of the step's type (the remembered one first, so the chef goes back
// to the same board or stove), the step's cooking order there with its
// duration, the method's wait and the follow-up order of two-part methods.
// The scans of orders, staff and kitchen items run on idle chefs every tick
// and use the unit array's scratch lists, so they allocate nothing.
#include <algorithm>
#include <cstring>

#include "engine/base/error.h"
#include "engine/base/misc.h"
#include "game/business/company_recipe.h"
#include "game/business/firm.h"
#include "game/business/food_menu.h"
#include "game/business/food_order.h"
#include "game/state/game_clock.h"
#include "game/state/messages.h"
#include "game/interior/floor.h"
#include "game/interior/item.h"
#include "game/interior/room.h"
#include "game/res/beverage_res.h"
#include "game/res/item_res.h"
#include "game/res/recipe_res.h"
#include "game/res/unit_constants.h"
#include "game/units/unit_array.h"
#include "game/units/unit_chef.h"
#include "game/units/unit_customer.h"

namespace {

// A chef with nothing to cook waits until more than this many minutes have passed since wait_stamp
// before stepping aside; at exactly four it still waits.
constexpr float kIdleMinutes = 4.0f;
constexpr i16 kKitchen = 1, kKitchenAndDining = 4;
constexpr i16 kSharedItemType = 12;
constexpr i32 kSecondSlotMethod = 41;
// Methods 0 to 123 each have their own flag in report_unknown_method; one further slot, at this
// index, is shared by numbers outside that range.
constexpr i32 kCookingOrderCount = 124;
constexpr i32 kAnyRoom = -1;
// A dish's score in the customer's list is at most this.
constexpr i32 kMaxScore = 100;

// Dereferences without a check, so it is for units already known to be chefs, such as the ones
// handed to the chef's own task handlers. For an arbitrary unit id use chef_of, which gives null
// instead.
UnitChef& chef(Unit& unit) { return *unit.as_chef(); }

// Null both for an id without a unit and for a unit that is no chef, so callers can use it to test
// whether a stored cook or claim still means a living chef.
UnitChef* chef_of(i32 unit_id) {
    Unit* u = unit_array.get(unit_id);
    return u ? u->as_chef() : nullptr;
}

i16 firm_id_of(const Unit& unit) {
    const Firm* firm = unit.get_firm();
    return firm ? firm->id : 0;
}

const RecipeInfo* definition_of(const FoodOrder* order) {
    const Recipe* recipe = order ? recipe_array.get(order->recipe_id) : nullptr;
    return recipe ? recipe_res.get_recipe(recipe->definition) : nullptr;
}

// Falls back from the recipe to the beverage and then to an empty string, so the result can go
// straight into a message without a null check.
const char* dish_name(const FoodOrder* order) {
    if (const RecipeInfo* r = definition_of(order)) return r->name;
    const BeverageInfo* b = order && order->beverage ? order->beverage->get_info() : nullptr;
    return b ? b->name : "";
}

using cooking_method::follow_up;
using cooking_method::one_part;

// A step whose method no rule knows is reported (once per method) and played
// as a one-part step, rather than leaving the chef waiting for ever; a
// method that is no cooking order at all is not given as an order.
bool unknown_method(i32 m) { return !one_part(m) && !follow_up(m); }
// The ranges also take in the second halves of two-part methods, such as 33 and 112. As a step's
// own method such a number is still issued as an order, and PREP_WAIT then reports it as unknown.
bool cooking_order(i32 m) { return (m >= 25 && m <= 40) || (m >= 99 && m <= 114); }
void report_unknown_method(const FoodOrder* order, i32 m) {
    static u8 reported[kCookingOrderCount + 1];
    const i32 slot = m >= 0 && m < kCookingOrderCount ? m : kCookingOrderCount;
    if (reported[slot]) return;
    reported[slot] = 1;
    error.message("Recipe %s has a cooking step with method %d, which no chef knows; it is cooked as one step",
                  dish_name(order), m);
}

// Passing null for b picks the one-text form of the message. The chef's id is stored as the mark
// of the posted record, provided a record came back.
void post_naming_chef(Unit& unit, i16 message, const char* a, const char* b) {
    const i32 posted = b ? message_res.post_to_firm(message, firm_id_of(unit), a, b)
                         : message_res.post_to_firm(message, firm_id_of(unit), a);
    if (MessageRecord* record = message_array.get(posted)) record->mark = i16(unit.id);
}

// The user slot on the item that a method occupies. Items of the shared type have separate slots,
// so being in use is asked per slot; other types give -1.
i32 user_slot(i32 item_type, i32 method) {
    if (item_type != kSharedItemType) return -1;
    return method == kSecondSlotMethod ? 1 : 0;
}

// The recipe's minutes are scaled by prepare_time before cook_method_time adjusts them for the
// method. The order's duration and the wait in PREP_WAIT both come from here, so they stay in
// step.
float step_minutes(const CookingStep& step) {
    return cook_method_time(step.method, float(step.minutes) * unit_constants.prepare_time);
}

}  // namespace

const TaskHandlers kChefTaskHandlers[2] = {
    {&UnitChef::cook_start, &UnitChef::cook_process, &UnitChef::cook_advance, &UnitChef::cook_end, nullptr, nullptr},
    {&UnitChef::prepare_food_start, &UnitChef::prepare_food_process, &UnitChef::prepare_food_advance,
     &UnitChef::prepare_food_end, nullptr, nullptr},
};

// The handler table is read from TASK_COOK onwards, so the order of its two entries must follow
// the task numbers: COOK first, PREPARE_FOOD second.
TaskTable UnitChef::task_table() const { return TaskTable{TASK_COOK, 2, kChefTaskHandlers}; }

// Four item types have a memory slot of their own and all others share slot 4. Using two such
// other types in turn therefore replaces the remembered item each time; prepare_food_process copes
// by checking the remembered id against the items it has just gathered.
i32 remembered_slot(i32 item_type) {
    switch (item_type) {
    case 20: return 0;
    case 14: return 1;
    case 17: return 2;
    case 16: return 3;
    default: return 4;
    }
}

// ---- the chef's food orders -------------------------------------------------

FoodOrder* UnitChef::get_current_food_order(bool require_valid) const {
    // The id alone is not enough: the order found under it must also carry the time noted when the
    // chef claimed it. If the id now belongs to a different order, the stamps differ and the chef
    // has no current order.
    FoodOrder* order = food_order_array.get(current_order);
    if (!order || order->time_ordered != current_order_stamp) return nullptr;
    if (require_valid && order->validate() != ORDER_VALID) return nullptr;
    return order;
}

// Without relink the order must be fully valid. With relink, a missing dish or beverage pointer is
// first looked up again on the firm's menu, and only the fault that the order's own dish or
// beverage is gone refuses it; other faults pass.
bool UnitChef::can_take_food_order(i32 order_id, bool relink) {
    FoodOrder* order = food_order_array.get(order_id);
    if (!order) return false;
    if (!relink) {
        if (order->validate() != ORDER_VALID) return false;
    } else {
        const Firm* firm = get_firm();
        const FoodMenu* menu = firm ? firm->get_food_menu() : nullptr;
        if (menu && !order->is_beverage_order() && !order->dish)
            order->dish = menu->get_dish(menu->find_dish(order->recipe_id));
        if (menu && order->is_beverage_order() && !order->beverage)
            order->beverage = menu->get_beverage(menu->find_beverage(order->beverage_id));
        const i32 fault = order->validate();
        if (fault == (order->is_beverage_order() ? ORDER_BEVERAGE_GONE : ORDER_DISH_GONE)) return false;
    }
    // A claim by another chef blocks the order only while that id still belongs to a chef; a claim
    // left by a unit that no longer exists is ignored.
    return !(order->chef && order->chef != id && chef_of(order->chef));
}

// Besides choosing a dish this scan changes orders: invalid ones not yet served or paid are
// cancelled, and waiting beverages are marked cooked on the spot, so the result is a dish order or
// null. The chosen dish is not claimed here; cook_process does that.
FoodOrder* UnitChef::find_next_food_order() {
    Firm* firm = get_firm();
    if (!firm) return nullptr;
    const Floor* layout = firm->find_layout_floor();
    const i32 layout_id = layout ? layout->id : 0;
    FoodOrder* best = nullptr;
    for (i32 i = 1; i <= firm->customer_orders.count; ++i) {
        FoodOrder* order = firm->get_order(i);
        if (!order) continue;
        if (order->validate() != ORDER_VALID) {
            if (order->state != ORDER_SERVED && order->state != ORDER_PAID) order->state = ORDER_CANCELLED;
            continue;
        }
        // Orders being cooked, already cooked or cancelled are passed over, which keeps a second
        // chef off a dish that is already claimed.
        if (order->state != ORDER_ORDERED) continue;
        if (order->is_beverage_order()) {
            order->chef = i16(id);
            finish_food_order(order->id);
            continue;
        }
        // The course stands for the order's priority: earlier courses first,
        // the earlier order on a tie.
        if (best && !(i8(order->course) < i8(best->course))) continue;
        // A dish assigned to a living chef is left to that chef, however skilled the others are.
        // If the assigned cook is no longer a chef, the order goes on to the open choice below.
        if (order->dish && chef_of(order->dish->cook)) {
            if (order->dish->cook == id) best = order;
            continue;
        }
        if (!can_take_food_order(order->id, false)) continue;
        const RecipeInfo* definition = definition_of(order);
        const float own = get_recipe_cuisine_skill(definition);
        bool better_idle = false;
        // Looks for an idle chef with strictly higher skill in the dish's cuisine and leaves the
        // order to that one. With skills 60 and 60 neither gives way and the first to look takes
        // it; with 60 and 61 the first leaves it. Were equal skill enough, two idle chefs would
        // keep leaving the dish to each other.
        for (i32 k = firm->unit_count(); k >= 1 && !better_idle; --k) {
            UnitChef* other = chef_of(firm->get_unit_id(k));
            if (!other || other == this || other->current_order || (other->flags & FLAG_SCRIPT)) continue;
            // Chefs on the layout floor do not count as better candidates, nor do those under a
            // script, so an order is not held back for them.
            if (layout_id && other->floor_id == layout_id) continue;
            better_idle =
                other->can_take_food_order(order->id, false) && other->get_recipe_cuisine_skill(definition) > own;
        }
        if (!better_idle) best = order;
    }
    return best;
}

// Gives a count of 0 when there is no order or no definition behind it, which prepare_food_process
// treats as a failed task. The count is capped at RECIPE_STEP_MAX, so a step index below it stays
// within the step list.
CookingSteps UnitChef::get_cooking_steps(const FoodOrder* order) {
    if (!order) return CookingSteps{0, nullptr};
    if (const RecipeInfo* r = definition_of(order))
        return CookingSteps{i16(r->step_count < RECIPE_STEP_MAX ? r->step_count : RECIPE_STEP_MAX),
                            r->get_cooking_info()};
    const BeverageInfo* b = order->beverage ? order->beverage->get_info() : nullptr;
    if (!b) return CookingSteps{0, nullptr};
    return CookingSteps{i16(b->step_count < RECIPE_STEP_MAX ? b->step_count : RECIPE_STEP_MAX), b->get_cooking_info()};
}

// Used both for dishes at the end of COOK and for beverages straight from the order scan.
// Beverages stop after the state, pick-up room and guest's stamp are set: they earn the chef no
// skill and write no score.
void UnitChef::finish_food_order(i32 order_id) {
    FoodOrder* order = food_order_array.get(order_id);
    if (!order) return;
    order->state = ORDER_COOKED;
    order->time_cooked = game_clock.minute;
    order->pick_up_room = find_work_room();
    Unit* guest = unit_array.get(order->customer);
    UnitCustomer* customer = guest ? guest->as_customer() : nullptr;
    if (customer) customer->food_ready_stamp = game_clock.minute;
    if (order->is_beverage_order()) return;
    gain_skill_from_dish(order->recipe_id, false);
    if (!customer) return;
    // The search runs from the end, so the last dish entry with this recipe gets the score. The
    // rating is clamped before it is narrowed to i8: 130 is stored as 100 and -5 as -1.
    for (i32 i = customer->dish_count - 1; i >= 0; --i) {
        DishEntry& dish = customer->dishes[i];
        if (dish.is_beverage() || dish.item != order->recipe_id) continue;
        dish.score = i8(std::clamp<i32>(order->food_rating, -1, kMaxScore));
        break;
    }
}

bool UnitChef::check_order(const FoodOrder& order) const {
    const Firm* firm = get_firm();
    const FoodMenu* menu = firm ? firm->get_food_menu() : nullptr;
    if (!menu) return false;
    if (order.is_beverage_order()) return menu->find_beverage(order.beverage_id) != 0;
    const FoodMenuDish* dish = menu->get_dish(menu->find_dish(order.recipe_id));
    if (!dish) return false;
    // A dish may be cooked by this chef when it has no assigned cook, when the cook is this chef,
    // or when the assigned unit no longer exists.
    return !dish->cook || dish->cook == i16(id) || !unit_array.get(dish->cook);
}

// Clears the slots holding this item. If no slot holds it, or item is 0, the whole memory is
// wiped, so the next search starts without a preference.
void UnitChef::forget_kitchen_item(i32 item) {
    bool found = false;
    for (i32& slot : remembered_items)
        if (item && slot == item) slot = 0, found = true;
    if (!found)
        for (i32& slot : remembered_items) slot = 0;
}

// Puts a prop of a random variety of the type next to the item's use position, shifted by the
// direction d found there. With along and across at 0 and direction 0 the prop lands at y - 2;
// with direction 4 it lands at y + 2. Returns 0 when there is no floor or no such item type.
i32 UnitChef::place_prop(const ItemPlacement& placement, i32 item_type, i32 along, i32 across, bool flag) {
    Floor* floor = get_floor();
    const i32 info = item_res.pick_random_info(item_type, nullptr, nullptr);
    if (!floor || !info) return 0;
    i32 x = 0, y = 0, d = 0;
    placement.find_use_position(1, &x, &y, &d, order.id, id, 0);
    switch (d) {
    case 0: x -= along, y -= 2 + across; break;
    case 2: x += 2 - across, y += along; break;
    case 4: x += along, y += 2 + across; break;
    case 6: x -= 2 - across, y -= along; break;
    default: break;
    }
    return floor->add_item(info, d, x, y, false, flag);
}

void UnitChef::release_order() {
    // Only an order still in ORDER_COOKING goes back to the queue. One that finish_food_order
    // marked cooked, or that was cancelled for want of a kitchen item, keeps its state, so this
    // can run after success and failure alike.
    if (FoodOrder* order = get_current_food_order(true); order && order->state == ORDER_COOKING) {
        order->state = ORDER_ORDERED;
        order->chef = 0;
    }
    current_order = 0;
    current_order_stamp = 0;
}

// ---- COOK ---------------------------------------------------------------------

void UnitChef::cook_start(Unit& unit) {
    unit.task.state = unit.task.prev_state = COOK_LOOK;
    // The idle time is counted from the start of the task, so a fresh COOK does not step aside at
    // once.
    unit.wait_stamp = game_clock.minute;
}

void UnitChef::cook_process(Unit& unit) {
    UnitChef& c = chef(unit);
    switch (unit.task.state) {
    case COOK_LOOK: {
        FoodOrder* order = c.find_next_food_order();
        if (!order) {
            // A chef asked to make way goes at once; otherwise the idle limit decides. Failing
            // COOK_LOOK is what leads to COOK_STEP_ASIDE.
            if ((unit.flags & FLAG_MAKE_WAY) || game_clock.minutes_since(unit.wait_stamp) > kIdleMinutes)
                unit.task_advance(0);
            return;
        }
        if (!order->is_beverage_order()) {
            const Recipe* recipe = recipe_array.get(order->recipe_id);
            // The rating is fixed when the dish is claimed, before any step is cooked;
            // finish_food_order later copies it into the guest's score.
            order->food_rating = i16(recipe ? recipe->food_rating(unit.id, 0, true) : 0);
            const MessageInfo* low = MESSAGE_COOKED_BELOW_STANDARD <= message_res.count
                                         ? message_res.get(MESSAGE_COOKED_BELOW_STANDARD)
                                         : nullptr;
            if (low && order->food_rating < low->value_a)
                post_naming_chef(unit, MESSAGE_COOKED_BELOW_STANDARD, dish_name(order), nullptr);
        }
        // PREPARE_FOOD adds each step it carries out to the order, so a dish taken up again after
        // a failed try must start with an empty list.
        order->clear_steps();
        order->state = ORDER_COOKING;
        order->chef = i16(unit.id);
        c.current_order = order->id;
        // The id and the stamp must be set together, since get_current_food_order compares both;
        // with an old stamp the chef would not recognise the order just claimed.
        c.current_order_stamp = order->time_ordered;
        unit.task_advance(1);
        return;
    }
    case COOK_STEP_ASIDE: {
        // In the work room when it is on the chef's floor, else anywhere.
        i32 room = c.find_work_room();
        const Room* r = room_array.get(room);
        // Without a work room on this floor the search for a free cell is widened to the whole
        // floor rather than given up.
        if (!r || r->floor_id != unit.floor_id) room = kAnyRoom;
        Floor* floor = unit.get_floor();
        i32 x = 0, y = 0;
        if (floor && floor->find_random_free_cell(&x, &y, room))
            unit.issue_order(UnitOrder::set(ORDER_MOVE, 0, i16(x), i16(y), 0));
        else
            unit.task_advance(0);
        return;
    }
    case COOK_COOKING:
        // COOK is pushed while in COOK_COOKING, so the result that PREPARE_FOOD passes to
        // resume_task is judged by that state in cook_advance.
        unit.push_task(0);
        unit.start_task(TASK_PREPARE_FOOD, 0);
        return;
    case COOK_RELEASE:
        c.release_order();
        unit.task_advance(1);
        return;
    case COOK_REMOVE: unit.flags |= FLAG_REMOVED; return;
    default: return;
    }
}

void UnitChef::cook_advance(Unit& unit, i16 success) {
    UnitChef& c = chef(unit);
    i32& state = unit.task.state;
    if (success) {
        switch (state) {
        case COOK_LOOK: state = COOK_COOKING; break;
        case COOK_STEP_ASIDE: state = COOK_RELEASE; break;
        case COOK_COOKING:
            // The order is finished before the state moves to COOK_RELEASE. In the other order
            // release_order would find it still cooking and put it back in the queue. An order
            // that became invalid meanwhile is not finished.
            if (const FoodOrder* order = c.get_current_food_order(true)) c.finish_food_order(order->id);
            state = COOK_RELEASE;
            break;
        default: unit.resume_task(1); return;
        }
    } else {
        switch (state) {
        case COOK_LOOK: state = COOK_STEP_ASIDE; break;
        case COOK_STEP_ASIDE:
        // A failed dish sends the chef aside first, with the order still held, and releases it
        // afterwards; a failed walk aside goes straight to the release.
        case COOK_COOKING: state = state == COOK_COOKING ? COOK_STEP_ASIDE : COOK_RELEASE; break;
        case COOK_RELEASE: break;
        default: unit.resume_task(0); return;
        }
    }
    if (state == COOK_LOOK) unit.wait_stamp = game_clock.minute;
}

// Covers a COOK that ends midway: the dish being cooked returns to the queue instead of staying
// claimed.
void UnitChef::cook_end(Unit& unit) { chef(unit).release_order(); }

// ---- PREPARE_FOOD ---------------------------------------------------------------

void UnitChef::prepare_food_start(Unit& unit) {
    unit.task.state = unit.task.prev_state = PREP_FIND_ITEM;
    // During the task param is the index of the current recipe step; in PREP_FINISH it holds the
    // result instead, 1 for success and 0 for failure.
    unit.task.param = 0;
}

namespace {

// Gathers the free items of the type in the kitchens of the chef's floor,
// those of its own room apart: true when the floor has any item of the type.
bool gather_items(UnitChef& c, i32 item_type, i32 method, DynArray& near, DynArray& far) {
    const Floor* floor = c.get_floor();
    bool exists = false;
    for (i32 r = floor ? floor->rooms.count : 0; r >= 1; --r) {
        // Room lists hold i16 ids while item lists hold i32 ids, so each cast must match its list.
        const Room* room = room_array.get(*static_cast<const i16*>(floor->rooms.get(r)));
        if (!room || (room->room_type != kKitchen && room->room_type != kKitchenAndDining)) continue;
        for (i32 i = room->items.count; i >= 1; --i) {
            Item* item = item_array.get(*static_cast<const i32*>(room->items.get(i)));
            if (!item || item->type != item_type) continue;
            // Set before the in-use test, so the caller can tell a floor that lacks the item from
            // one where all of them are busy.
            exists = true;
            if (item->is_in_use(user_slot(item_type, method))) continue;
            (room->id == c.room_id ? near : far).append(&item->id);
        }
        // Once the chef's own room has a free item the other rooms no longer matter, because the
        // caller prefers near. The far list may then be incomplete.
        if (near.count) break;
    }
    return exists;
}

bool list_holds(const DynArray& list, i32 item) {
    for (i32 i = 1; i <= list.count; ++i)
        if (*static_cast<const i32*>(list.get(i)) == item) return true;
    return false;
}

// The item type of the prop set out while a method is carried out; 0 means the method needs none.
i32 prop_type(i32 method) {
    switch (method) {
    case 25: return 130;
    case 27: return 128;
    case 104: return 179;
    case 106: return 165;
    case 107: return 167;
    case 108: return 174;
    case 109: return 176;
    default: return 0;
    }
}

}  // namespace

void UnitChef::prepare_food_process(Unit& unit) {
    UnitChef& c = chef(unit);
    FoodOrder* order = c.get_current_food_order(true);
    const CookingSteps steps = get_cooking_steps(order);
    // Runs on each call, since the order can become invalid between two steps. In any state but
    // PREP_FINISH that fails the task, which leads to PREP_FINISH with result 0.
    if (!order || steps.count <= 0 || unit.task.param < 0 || unit.task.param >= steps.count) {
        // The finish must be handled here too, because param is then a result and not an index. A
        // recipe of one step succeeds with param 1, which is outside its steps; without this
        // branch its success would be turned into a failure.
        if (unit.task.state == PREP_FINISH) {
            prepare_food_end(unit);
            unit.task_advance(unit.task.param);
        } else {
            unit.task_advance(0);
        }
        return;
    }
    const CookingStep& step = steps.steps[unit.task.param];
    const i32 m = step.method, t = step.value;
    i32& work = unit.target_items[kWorkItem];
    i32& prop = unit.target_items[kPropItem];
    switch (unit.task.state) {
    case PREP_FIND_ITEM: {
        // There is nothing to order for such a method, so the step is recorded and passes through
        // the wait and follow-up states to the next one.
        if (!cooking_order(m)) {
            report_unknown_method(order, m);
            order->add_step(i16(m));
            unit.task_advance(1);
            return;
        }
        i32& remembered = c.remembered_items[remembered_slot(t)];
        Item* current = item_array.get(work);
        // When the next step needs the same type of item, the chef keeps the one already held;
        // otherwise that one is released before a new search.
        if (!current || current->type != t) {
            if (current) current->release_user(unit.id);
            work = 0;
            DynArray& near = unit_array.scratch_a;
            DynArray& far = unit_array.scratch_b;
            near.count = far.count = 0;
            const bool exists = gather_items(c, t, m, near, far);
            if (!near.count && !far.count) {
                order->state = ORDER_CANCELLED;
                // The message goes out only if the floor has no item of the type at all; when all
                // are in use the order is cancelled without it.
                if (!exists) {
                    const ItemType* type = item_res.get_type(t);
                    post_naming_chef(unit, MESSAGE_CANNOT_COOK, dish_name(order), type ? type->name : "");
                }
                unit.task_advance(0);
                return;
            }
            DynArray& list = near.count ? near : far;
            i32 taken = remembered;
            // The remembered item is taken only if it is among the free ones gathered just now. If
            // it is busy, gone or outranked by a nearer room, it is forgotten and a random one
            // from the list takes its place.
            if (!remembered || !list_holds(list, remembered)) {
                taken = *static_cast<const i32*>(list.get(misc.random_range(1, list.count)));
                if (remembered) c.forget_kitchen_item(remembered);
            }
            // The scratch lists are shared through the unit array, so the choice is copied to
            // taken first and the lists are left empty.
            near.count = far.count = 0;
            work = taken;
            remembered = taken;
            if (Item* item = item_array.get(work)) item->assign_user(unit.id, user_slot(t, m));
        }
        ItemPlacement placement{};
        if (const Floor* floor = unit.get_floor()) floor->get_item_placement(work, &placement);
        const i16 minutes = i16(step_minutes(step));
        // A refused order leaves the state as it is and the item held, so the next call tries
        // again with the same item. The step is recorded only after this point, so repeated tries
        // do not add it twice.
        if (unit.issue_order(UnitOrder::set(m, work, placement.x1, placement.y1, minutes)) == ORDER_REFUSED) return;
        order->add_step(i16(m));
        if (const i32 type = prop_type(m)) {
            // A prop left from before is removed first, because its id is about to be overwritten
            // and could then no longer be cleaned up.
            if (Floor* floor = unit.get_floor(); floor && item_array.get(prop))
                floor->remove_item_by_id(prop, false, false);
            prop = c.place_prop(placement, type, 0, 0, false);
            if (Item* item = item_array.get(prop)) item->assign_user(unit.id, -1);
        }
        return;
    }
    case PREP_WAIT:
        if (one_part(m)) {
            unit.task_advance(1);
        } else if (unknown_method(m)) {
            report_unknown_method(order, m);
            unit.task_advance(1);
        } else if (m == 32 || m == 34 || m == 36 || m == 38 || m == 111 || m == 113) {
            // The first half of a two-part method stays here until its time is over, counted from
            // the stamp set when that order succeeded. Method 32, for instance, is ordered, waited
            // for, and then closed by order 33.
            if (game_clock.minutes_since(unit.wait_stamp) > step_minutes(step)) unit.task_advance(1);
        }
        return;
    case PREP_FOLLOW_UP:
        if (const i32 next = follow_up(m)) {
            ItemPlacement placement{};
            if (const Floor* floor = unit.get_floor()) floor->get_item_placement(work, &placement);
            // The second half uses the same work item, which is still assigned to the chef, and
            // carries no duration of its own.
            unit.issue_order(UnitOrder::set(next, work, placement.x1, placement.y1, 0));
        } else {
            unit.task_advance(1);
        }
        return;
    case PREP_FINISH:
        // Clean up before advancing, since the advance out of PREP_FINISH hands control back to
        // the task that was pushed.
        prepare_food_end(unit);
        unit.task_advance(unit.task.param);
        return;
    default: return;
    }
}

void UnitChef::prepare_food_advance(Unit& unit, i16 success) {
    UnitChef& c = chef(unit);
    i32& state = unit.task.state;
    i32& prop = unit.target_items[kPropItem];
    if (success) {
        switch (state) {
        case PREP_FIND_ITEM:
            if (Floor* floor = unit.get_floor(); floor && item_array.get(prop))
                floor->remove_item_by_id(prop, false, false);
            prop = 0;
            // The wait of two-part methods starts here, once the first order is done, so the walk
            // to the item does not count towards it.
            unit.wait_stamp = game_clock.minute;
            state = PREP_WAIT;
            break;
        case PREP_WAIT: state = PREP_FOLLOW_UP; break;
        case PREP_FOLLOW_UP: {
            // With three steps the index runs 0, 1, 2; on reaching 3 it is replaced by the result
            // 1. If the order was lost meanwhile the step count is 0 and the result becomes 0.
            ++unit.task.param;
            const CookingSteps steps = get_cooking_steps(c.get_current_food_order(true));
            if (steps.count <= 0) {
                unit.task.param = 0;
                state = PREP_FINISH;
            } else if (unit.task.param < steps.count) {
                state = PREP_FIND_ITEM;
            } else {
                unit.task.param = 1;
                state = PREP_FINISH;
            }
            break;
        }
        default: unit.resume_task(1); return;
        }
        return;
    }
    switch (state) {
    case PREP_FIND_ITEM:
        // The item that failed is dropped from memory so that the next search is not drawn back to
        // it. When no item had been found the target is 0, and the check keeps the other
        // remembered items from being wiped.
        if (unit.target_items[kWorkItem]) c.forget_kitchen_item(unit.target_items[kWorkItem]);
        [[fallthrough]];
    case PREP_WAIT:
    case PREP_FOLLOW_UP:
        unit.task.param = 0;
        state = PREP_FINISH;
        break;
    default: unit.resume_task(0); return;
    }
}

// Called from PREP_FINISH and also registered as the task's end handler, so it can run twice for
// one task. Both targets are zeroed after use, so a second call does not release or remove the
// same items again.
void UnitChef::prepare_food_end(Unit& unit) {
    i32& work = unit.target_items[kWorkItem];
    i32& prop = unit.target_items[kPropItem];
    if (Item* item = item_array.get(work)) item->release_user(unit.id);
    work = 0;
    if (Floor* floor = unit.get_floor(); floor && item_array.get(prop)) floor->remove_item_by_id(prop, false, false);
    prop = 0;
    unit.release_item(unit.order_items[0]);
    unit.release_item(unit.order_items[1]);
    unit.clear_used_items();
    unit.release_all_props(-10, false);
}

namespace cooking_method {

bool one_part(i32 m) { return (m >= 25 && m <= 31) || (m >= 99 && m <= 110); }

// Returns the order that completes a two-part method, or 0 for none. No method is in both this
// list and one_part; a number in neither counts as unknown.
i32 follow_up(i32 m) {
    switch (m) {
    case 32: return 33;
    case 34: return 35;
    case 36: return 37;
    case 38: return 39;
    case 111: return 112;
    case 113: return 114;
    default: return 0;
    }
}

}  // namespace cooking_method
