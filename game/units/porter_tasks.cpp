// The kitchen porter's tasks (unit_porter.h). MAIN decides once and runs
// one job task or none, then ends; the idle step starts it again, so an idle
// porter keeps deciding. WASH_DISH takes dishes from the firm's dirty-dish
// count into the porter's hands for one wash at a free sink or dishwasher;
// DELIVER_FOOD picks the claimed dishes up at a kitchen counter and puts
// them into a food lift with room for them. Dishes in hand go back to the
// firm and claimed orders are given back whenever a task ends early.
#include <algorithm>
#include <cstdlib>

#include "engine/base/misc.h"
#include "game/business/firm.h"
#include "game/business/food_order.h"
#include "game/state/game_clock.h"
#include "game/res/game_play.h"
#include "game/interior/floor.h"
#include "game/interior/item.h"
#include "game/interior/item_doors.h"
#include "game/interior/room.h"
#include "game/units/unit_array.h"
#include "game/units/unit_porter.h"
#include "game/units/unit_storey.h"

namespace {

constexpr i32 kPropsGoNow = -10;
constexpr u8 kLiftTries = 3;
// Room types the porter works in: the kitchen, and the kitchen with dining.
constexpr i16 kKitchen = 1, kKitchenAndDining = 4;
// Item types: the sink, the dishwasher, the counter and the pass.
constexpr i16 kSink = 21, kDishwasher = 13, kCounter = 19, kPass = 12;
// The pass's place for taking food.
constexpr i32 kPassSlot = 1;
// Washing scores: any dishwasher while the porter has no washing item, then
// the porter's own room, then its storey.
constexpr i32 kScoreDishwasher = 3, kScoreRoom = 2, kScoreFloor = 1;

// "UPORTER" DelivDel, read on first use.
bool delay_loaded = false;
float delivery_delay = 0;

// The text is parsed once. A separate flag marks it as loaded because 0 is a possible delay, which
// is also what atof gives for text that holds no number.
float delivery_delay_minutes() {
    if (!delay_loaded) {
        delivery_delay = float(std::atof(game_play_text_or_fatal("UPORTER", "DelivDel")));
        delay_loaded = true;
    }
    return delivery_delay;
}

// The cast is unchecked. It holds because these handlers are reached through the table that
// UnitPorter::task_table() gives out.
UnitPorter& porter(Unit& u) { return static_cast<UnitPorter&>(u); }

void set_state(Unit& u, i32 state) { u.task.state = u.task.prev_state = state; }

// The push comes first: start_task overwrites the current task, which resume_task must find again
// when the job ends.
void run_task(Unit& u, i32 task, i16 param) {
    u.push_task(0);
    u.start_task(task, param);
}

// Without a floor the order still goes out, with the cleared placement's coordinates. The result
// is false only when the unit refuses the order, and the callers then fail the step themselves.
bool issue_at(Unit& u, i32 order, i32 item, i16 param) {
    const Floor* floor = u.get_floor();
    ItemPlacement p;
    p.clear();
    if (floor) floor->get_item_placement(item, &p);
    return u.issue_order(UnitOrder::set(order, item, p.x1, p.y1, param)) != ORDER_REFUSED;
}

// Lists count from 1, and the pointer is read unchecked, so i must lie in 1..count.
i32 item_at(const DynArray& list, i32 i) { return *static_cast<const i32*>(list.get(i)); }

bool listed(const DynArray& list, i32 item) {
    for (i32 i = list.count; i >= 1; --i)
        if (item_at(list, i) == item) return true;
    return false;
}

// The remembered item when it is listed, else one at random (and the
// remembered one is forgotten); 0 for an empty list.
i32 choose(const DynArray& list, i32& remembered) {
    // An empty list leaves the remembered item as it is, so a porter that finds nothing free now
    // can still come back to it. The pick itself is not stored here; the caller does that once it
    // commits to the item.
    if (!list.count) return 0;
    if (remembered && listed(list, remembered)) return remembered;
    remembered = 0;
    return item_at(list, misc.random_range(1, list.count));
}

// The slot is cleared even when the item no longer exists, so a repeated call has no user left to
// release.
void stop_using_work_item(Unit& u) {
    if (Item* item = item_array.get(u.target_items[Unit::kWorkItem])) item->release_user(u.id);
    u.target_items[Unit::kWorkItem] = 0;
}

// Emptying the hands makes a second call harmless: with 5 dirty dishes at the firm and 3 in hand
// the count becomes 8, and stays 8 when wash_failed has given them back before wash_dish_end runs.
void return_dishes(UnitPorter& p) {
    if (Firm* firm = p.get_firm()) firm->dirty_items = i16(firm->dirty_items + p.dishes_in_hand);
    p.dishes_in_hand = 0;
}

// A porter without a firm sees no dirty dishes, which keeps it out of the washing steps that use
// the firm unchecked.
i32 dirty_dishes(const UnitPorter& p) {
    const Firm* firm = p.get_firm();
    return firm ? firm->dirty_items : 0;
}

// A free spot in the porter's work room (anywhere on its storey when the
// room lies elsewhere), or failure.
void step_aside_in_work_room(UnitPorter& p) {
    const Floor* floor = p.get_floor();
    const Room* room = room_array.get(p.find_work_room());
    const i32 filter = room && floor && room->floor_id == floor->id ? room->id : 0;
    i32 x = 0, y = 0;
    // With no free cell the move is skipped rather than retried: both step-aside states go on to
    // their finish state on failure as well as on success.
    if (!floor || !floor->find_random_free_cell(&x, &y, filter)) {
        p.task_advance(0);
        return;
    }
    p.issue_order(UnitOrder::set(ORDER_MOVE, 0, i16(x), i16(y), 0));
}

// ---- MAIN --------------------------------------------------------------------------------------

// The next state from the jobs at hand; the lift orders are claimed when
// the porter delivers.
void decide(UnitPorter& p) {
    // The capacity follows the current skill and must be set before the waiting orders are
    // measured against it below.
    p.set_capacity(UnitPorter::lift_capacity(p.skill));
    // The scratch lists belong to unit_array and are shared, so each user here clears its list
    // when done. The order ids must be read for the claims before that happens.
    DynArray& list = unit_array.scratch_a;
    p.collect_lift_orders(list);
    // A negative time stands for no order seen yet.
    float earliest = -1.0f;
    for (i32 i = list.count; i >= 1; --i) {
        const FoodOrder* o = food_order_array.get(item_at(list, i));
        if (o && (earliest < 0 || o->time_cooked < earliest)) earliest = o->time_cooked;
    }
    // Delivery waits for a full load or for the oldest dish to have stood long enough. With a
    // capacity of 3 and a delay of 5, two dishes, the older cooked 4 minutes ago, stay put; a
    // third dish or one more minute sends the porter.
    bool deliver =
        list.count && (list.count >= p.capacity || game_clock.minutes_since(earliest) >= delivery_delay_minutes());
    bool wash = dirty_dishes(p) > 0;
    if (p.assignment == UnitPorter::WASHING_ONLY) deliver = false;
    if (p.assignment == UnitPorter::LIFT_ONLY) wash = false;
    // With neither job due, MAIN goes straight to its end.
    i32 next = UnitPorter::MAIN_FINISH;
    if (deliver && wash)
        next = misc.random(2) != 0 ? UnitPorter::MAIN_DELIVER : UnitPorter::MAIN_WASH;
    else if (deliver)
        next = UnitPorter::MAIN_DELIVER;
    else if (wash)
        next = UnitPorter::MAIN_WASH;
    // Claims are made only when delivery has won, so a porter that goes washing holds no orders.
    if (next == UnitPorter::MAIN_DELIVER)
        for (i32 i = 1; i <= list.count; ++i)
            if (const FoodOrder* o = food_order_array.get(item_at(list, i))) p.add_delivery(o->id, o->stamp);
    list.clear(false);
    p.task.state = next;
}

// ---- WASH_DISH ---------------------------------------------------------------------------------

// The free sinks and dishwashers of the best score into `out`.
void wash_candidates(const UnitPorter& p, DynArray& out) {
    // Storeys are read from the top down, stopping after the first that scores at least 1. Say a
    // porter without a washing item stands in a kitchen on storey 2 of 3, and there are only
    // sinks: one on storey 3 scores 0 and is listed, then two in its own room score 2 and replace
    // it, and storey 1 is not read.
    out.clear(false);
    const Firm* firm = p.get_firm();
    if (!firm) return;
    // Starting below 0 lets an item on a strange storey, which scores 0, still be a candidate when
    // nothing nearer is free.
    i32 best = -1;
    for (i32 f = firm->floor_count(); f >= 1 && best < kScoreFloor; --f) {
        const Floor* floor = firm->get_floor(f);
        if (!floor) continue;
        // A dishwasher scoring 3 or an item in the porter's own room ends the search through the
        // rooms, but the room at hand is read to its end, so items of equal score are all listed.
        for (i32 r = floor->rooms.count; r >= 1 && best < kScoreRoom; --r) {
            const Room* room = floor->get_room(r);
            if (!room || room->room_type != kKitchen) continue;
            for (i32 i = room->items.count; i >= 1; --i) {
                Item* item = item_array.get(item_at(room->items, i));
                if (!item || (item->type != kSink && item->type != kDishwasher) || item->is_in_use(-1)) continue;
                i32 score = 0;
                // Once the porter has a washing item, dishwashers are ranked by distance just like
                // sinks.
                if (!p.washing_item && item->type == kDishwasher)
                    score = kScoreDishwasher;
                else if (room->id == p.room_id)
                    score = kScoreRoom;
                else if (floor->id == p.floor_id)
                    score = kScoreFloor;
                if (score > best) {
                    out.clear(false);
                    best = score;
                }
                if (score == best) out.append(&item->id);
            }
        }
    }
}

void wash_at_item(UnitPorter& p) {
    DynArray& candidates = unit_array.scratch_b;
    wash_candidates(p, candidates);
    // The choice may also reset washing_item, when the remembered item is no longer among the best
    // candidates.
    Item* item = item_array.get(choose(candidates, p.washing_item));
    candidates.clear(false);
    // The count is read again because other porters may have taken the dishes since WASH_CHECK, or
    // during a walk between storeys. The parameter tells wash_failed which of its failures this
    // is.
    if (dirty_dishes(p) <= 0) {
        p.task.param = UnitPorter::PARAM_NO_DISHES;
        p.task_advance(0);
        return;
    }
    if (!item) {
        p.task.param = UnitPorter::PARAM_NONE;
        p.task_advance(0);
        return;
    }
    // Nothing is reserved or taken before the walk. The state stays WASH_AT_ITEM, so on arrival
    // this whole step runs again and chooses afresh.
    if (item->floor != p.floor_id) {
        const Floor* floor = floor_array.get(item->floor);
        p.task.param = UnitPorter::PARAM_STOREY;
        run_task(p, UnitPorter::TASK_GO_FLOOR, i16(floor ? floor->level : 0));
        return;
    }
    p.target_items[Unit::kWorkItem] = p.washing_item = item->id;
    item->assign_user(p.id, -1);
    const bool dishwasher = item->type == kDishwasher;
    const i32 cycles = i32(p.wash_cycles(dishwasher));
    // The load is cut to what is there: a porter able to wash 12 dishes with 7 dirty ones takes 7
    // and leaves 0. They leave the firm's count at once, so no other porter sets out for them.
    const i32 dishes = std::min(i32(p.wash_dish_count(dishwasher)), dirty_dishes(p));
    p.dishes_in_hand = i16(dishes);
    // The firm needs no check here: without one dirty_dishes() is 0 and the step has already
    // failed above.
    p.get_firm()->dirty_items = i16(p.get_firm()->dirty_items - dishes);
    // This must be set before the order is issued, since on a refusal wash_failed gives the dishes
    // back only under this value.
    p.task.param = UnitPorter::PARAM_AT_ITEM;
    if (!issue_at(p, dishwasher ? ORDER_DISHWASHER : ORDER_WASH_DISH, item->id, i16(cycles))) p.task_advance(0);
}

// The task parameter left by wash_at_item tells the failures apart. Having no dishes is an
// ordinary end, where the porter steps aside only if asked to make way; trouble with the item or
// the walk makes it forget the item and step aside in any case.
void wash_failed(UnitPorter& p) {
    i32& state = p.task.state;
    const bool make_way = p.flags & Unit::FLAG_MAKE_WAY;
    switch (state) {
    case UnitPorter::WASH_CHECK: state = make_way ? UnitPorter::WASH_STEP_ASIDE : UnitPorter::WASH_FINISH; return;
    case UnitPorter::WASH_AT_ITEM:
        if (p.task.param == UnitPorter::PARAM_NO_DISHES) {
            state = make_way ? UnitPorter::WASH_STEP_ASIDE : UnitPorter::WASH_FINISH;
            return;
        }
        if (p.task.param == UnitPorter::PARAM_AT_ITEM) return_dishes(p);
        p.washing_item = 0;
        state = UnitPorter::WASH_STEP_ASIDE;
        return;
    case UnitPorter::WASH_STEP_ASIDE: state = UnitPorter::WASH_FINISH; return;
    default: return;
    }
}

void wash_succeeded(UnitPorter& p) {
    i32& state = p.task.state;
    switch (state) {
    case UnitPorter::WASH_CHECK: state = UnitPorter::WASH_AT_ITEM; return;
    case UnitPorter::WASH_AT_ITEM:
        // This was only the walk to another storey; the unchanged state makes the next process
        // call wash there.
        if (p.task.param == UnitPorter::PARAM_STOREY) return;
        // The dishes are clean: an interruption from here on gives none back.
        p.dishes_in_hand = 0;
        state = UnitPorter::WASH_FINISH;
        return;
    case UnitPorter::WASH_STEP_ASIDE: state = UnitPorter::WASH_FINISH; return;
    case UnitPorter::WASH_FINISH: p.resume_task(1); return;
    default: return;
    }
}

// ---- DELIVER_FOOD ------------------------------------------------------------------------------

void pick_up(UnitPorter& p) {
    // Set first, so that a failure for want of an order reads in deliver_failed as nothing to
    // fetch and not as a counter that could not be used.
    p.task.param = UnitPorter::PARAM_NONE;
    p.purge_deliveries(true);
    DeliveryEntry* e = p.find_delivery(DeliveryEntry::CLAIMED, false);
    const FoodOrder* o = e ? p.delivery_order(*e) : nullptr;
    if (!o) {
        p.task_advance(0);
        return;
    }
    e->status = DeliveryEntry::PICKING_UP;
    const Room* kitchen = room_array.get(o->pick_up_room);
    if (kitchen && kitchen->floor_id != p.floor_id && kitchen->room_type == kKitchen) {
        const Floor* floor = floor_array.get(kitchen->floor_id);
        p.task.param = UnitPorter::PARAM_STOREY;
        run_task(p, UnitPorter::TASK_GO_FLOOR, i16(floor ? floor->level : 0));
        return;
    }
    const Floor* floor = p.get_floor();
    DynArray& near = unit_array.scratch_b;
    DynArray& far = unit_array.scratch_c;
    near.clear(false);
    far.clear(false);
    // A counter is of use only on a storey where a kitchen room also holds a food lift, because
    // lift_item_for looks for lift items on the porter's storey alone.
    bool has_lift = false;
    for (i32 r = floor ? floor->rooms.count : 0; r >= 1; --r) {
        const Room* room = floor->get_room(r);
        if (!room || (room->room_type != kKitchen && room->room_type != kKitchenAndDining)) continue;
        for (i32 i = room->items.count; i >= 1; --i) {
            Item* item = item_array.get(item_at(room->items, i));
            if (!item) continue;
            // A pass is tested at the one place the porter takes food from, so users at its other
            // places do not rule it out.
            if ((item->type == kCounter && !item->is_in_use(-1)) ||
                (item->type == kPass && !item->is_in_use(kPassSlot)))
                (room->id == p.room_id ? near : far).append(&item->id);
            else if (item->as_food_lift())
                has_lift = true;
        }
    }
    // Counters in the porter's own room win over all others on the storey. A remembered counter in
    // another room is therefore forgotten as soon as the own room has a free one.
    Item* counter = has_lift ? item_array.get(choose(near.count ? near : far, p.pick_up_item)) : nullptr;
    near.clear(false);
    far.clear(false);
    if (!counter) {
        p.task.param = UnitPorter::PARAM_NO_COUNTER;
        p.task_advance(0);
        return;
    }
    p.target_items[Unit::kWorkItem] = p.pick_up_item = counter->id;
    // The place taken on a pass must be the same one that was tested as free above.
    counter->assign_user(p.id, counter->type == kPass ? kPassSlot : -1);
    p.task.param = UnitPorter::PARAM_AT_ITEM;
    if (!issue_at(p, ORDER_TAKE_FOOD, counter->id, 0)) p.task_advance(0);
}

// The lift item on the porter's storey of the order's lift, or of a lift of
// the porter's building with room for another order.
Item* lift_item_for(UnitPorter& p, const FoodOrder& o) {
    const Floor* floor = p.get_floor();
    if (!floor) return nullptr;
    // An order that already has a lift is bound to it: when that lift has no item on this storey,
    // no other lift is tried.
    if (const FoodLift* lift = food_lift_array.get(i16(o.lift))) {
        for (i32 i = lift->item_count(); i >= 1; --i)
            if (ItemFoodLift* item = lift->get_lift_item(i); item && item->floor == floor->id) return item;
        return nullptr;
    }
    const Firm* firm = p.get_firm();
    DynArray& candidates = unit_array.scratch_b;
    candidates.clear(false);
    for (i32 l = firm ? firm->food_lifts.count : 0; l >= 1; --l) {
        const FoodLift* lift = firm->get_food_lift(l);
        if (!lift || lift->count_open_orders() >= food_lift_max_order) continue;
        for (i32 i = lift->item_count(); i >= 1; --i) {
            const ItemFoodLift* item = lift->get_lift_item(i);
            const Floor* at = item ? floor_array.get(item->floor) : nullptr;
            if (!at || at->building_id != floor->building_id || item->floor != floor->id) continue;
            candidates.append(&item->id);
            // One item for each lift is enough, which gives every listed lift the same chance in
            // the random choice.
            break;
        }
    }
    Item* chosen = item_array.get(choose(candidates, p.lift_item));
    candidates.clear(false);
    return chosen;
}

void to_lift(UnitPorter& p) {
    p.purge_deliveries(true);
    DeliveryEntry* e = p.find_delivery(DeliveryEntry::CARRIED, false);
    const FoodOrder* o = e ? p.delivery_order(*e) : nullptr;
    if (!o) {
        p.task.param = UnitPorter::PARAM_NONE;
        p.task_advance(0);
        return;
    }
    // The mark singles out the dish that put_in hands over first, and that deliver_failed sets
    // back to carried.
    e->status = DeliveryEntry::SERVING;
    Item* item = lift_item_for(p, *o);
    if (!item) {
        p.task.param = UnitPorter::PARAM_NONE;
        p.task_advance(0);
        return;
    }
    p.lift_item = item->id;
    // Here the value only has to differ from PARAM_NONE, so that deliver_failed counts a refused
    // or broken-off order as a try instead of giving up at once.
    p.task.param = UnitPorter::PARAM_STOREY;
    if (!issue_at(p, ORDER_LIFT_PUT_IN, item->id, 0)) p.task_advance(0);
}

// Every claimed dish is carried once the first is picked up.
void picked_up(UnitPorter& p) {
    // The counter is freed now, so others can use it while the porter walks to the lift.
    stop_using_work_item(p);
    p.purge_deliveries(true);
    // The first pass turns the one dish being picked up, the second all those still claimed. The
    // break leaves only the inner loop, so the second pass always follows.
    for (i32 status : {DeliveryEntry::PICKING_UP, DeliveryEntry::CLAIMED})
        for (i32 i = 1; i <= p.delivery_count; ++i) {
            DeliveryEntry* e = p.get_delivery(i, false);
            FoodOrder* o = e && e->status == status ? p.delivery_order(*e) : nullptr;
            if (!o) continue;
            e->status = DeliveryEntry::CARRIED;
            o->state = ORDER_ON_ITS_WAY;
            if (status == DeliveryEntry::PICKING_UP) break;
        }
}

// The dish put in goes to the lift, and with it as many carried dishes as
// the lift has room for; the rest are given back when the task ends.
void put_in(UnitPorter& p) {
    p.purge_deliveries(true);
    Item* item = item_array.get(p.lift_item);
    const ItemFoodLift* lift_item = item ? item->as_food_lift() : nullptr;
    const FoodLift* lift = lift_item ? food_lift_array.get(lift_item->food_lift_id) : nullptr;
    // With no lift the entries stay in the list, and deliver_food_end gives them back.
    if (!lift) return;
    for (i32 i = 1; i <= p.delivery_count; ++i) {
        DeliveryEntry* e = p.get_delivery(i, false);
        FoodOrder* o = e && e->status == DeliveryEntry::SERVING ? p.delivery_order(*e) : nullptr;
        if (!o) continue;
        o->lift = lift->id;
        // Taking the entry off the list keeps the purge at the end of the task from giving back an
        // order that is already in the lift.
        p.remove_delivery(i);
        break;
    }
    // The room is counted after the first dish has been given its lift. With a limit of 6 and 4
    // open orders at this point, two of three carried dishes go along and the third is given back.
    i32 room = food_lift_max_order - lift->count_open_orders();
    // Going backwards keeps the indexes still to be visited valid when an entry is removed.
    for (i32 i = p.delivery_count; i >= 1 && room > 0; --i) {
        DeliveryEntry* e = p.get_delivery(i, false);
        FoodOrder* o = e && e->status == DeliveryEntry::CARRIED ? p.delivery_order(*e) : nullptr;
        if (!o) continue;
        o->lift = lift->id;
        p.remove_delivery(i);
        --room;
    }
}

void deliver_succeeded(UnitPorter& p) {
    i32& state = p.task.state;
    switch (state) {
    case UnitPorter::DELIVER_BEGIN: state = UnitPorter::DELIVER_PICK_UP; return;
    case UnitPorter::DELIVER_PICK_UP:
        if (p.task.param == UnitPorter::PARAM_STOREY) return;
        picked_up(p);
        state = UnitPorter::DELIVER_TO_LIFT;
        return;
    case UnitPorter::DELIVER_TO_LIFT:
        put_in(p);
        state = UnitPorter::DELIVER_FINISH;
        return;
    case UnitPorter::DELIVER_STEP_ASIDE: state = UnitPorter::DELIVER_FINISH; return;
    case UnitPorter::DELIVER_FINISH: p.resume_task(1); return;
    default: return;
    }
}

void deliver_failed(UnitPorter& p) {
    i32& state = p.task.state;
    switch (state) {
    case UnitPorter::DELIVER_PICK_UP:
        if (p.task.param == UnitPorter::PARAM_NONE) {
            state = (p.flags & Unit::FLAG_MAKE_WAY) ? UnitPorter::DELIVER_STEP_ASIDE : UnitPorter::DELIVER_FINISH;
            return;
        }
        // When no counter was free the remembered one is kept for another time; it is forgotten
        // only after an attempt that got further failed.
        if (p.task.param != UnitPorter::PARAM_NO_COUNTER) p.pick_up_item = 0;
        state = UnitPorter::DELIVER_STEP_ASIDE;
        return;
    case UnitPorter::DELIVER_TO_LIFT: {
        if (p.task.param == UnitPorter::PARAM_NONE) {
            state = UnitPorter::DELIVER_STEP_ASIDE;
            return;
        }
        // The dish being put in is carried again, so that the next try
        // finds it.
        if (DeliveryEntry* e = p.find_delivery(DeliveryEntry::SERVING, false)) e->status = DeliveryEntry::CARRIED;
        // The first and second failures leave the state alone, so to_lift runs again. The third
        // forgets the lift item, which lets a later delivery choose another, and ends the attempt.
        if (++p.task.retries < kLiftTries) return;
        p.lift_item = 0;
        p.task.retries = 0;
        state = UnitPorter::DELIVER_STEP_ASIDE;
        return;
    }
    case UnitPorter::DELIVER_STEP_ASIDE: state = UnitPorter::DELIVER_FINISH; return;
    case UnitPorter::DELIVER_FINISH: p.resume_task(0); return;
    default: return;
    }
}

}  // namespace

// The rows stand in the order of the task numbers from TASK_MAIN on, and their number must match
// the one in task_table(). Only the two job tasks have an end handler, as they hold things to hand
// back: a work item, props, and dishes or claimed orders.
const TaskHandlers kPorterTasks[4] = {
    {UnitPorter::main_start, UnitPorter::main_process, UnitPorter::main_advance, nullptr, nullptr, nullptr},
    {UnitPorter::wash_dish_start, UnitPorter::wash_dish_process, UnitPorter::wash_dish_advance,
     UnitPorter::wash_dish_end, nullptr, nullptr},
    {UnitPorter::deliver_food_start, UnitPorter::deliver_food_process, UnitPorter::deliver_food_advance,
     UnitPorter::deliver_food_end, nullptr, nullptr},
    storey_task::handlers<UnitPorter::GO_FLOOR_STAND>(),
};

TaskTable UnitPorter::task_table() const { return TaskTable{TASK_MAIN, 4, kPorterTasks}; }

// A porter with a task is left alone, so this can be called repeatedly without restarting a job.
void UnitPorter::start_default_task() {
    if (!task.id) start_task(TASK_MAIN, 0);
}

void UnitPorter::main_start(Unit& u) { set_state(u, MAIN_DECIDE); }

void UnitPorter::main_process(Unit& u) {
    switch (u.task.state) {
    case MAIN_DECIDE:
    case MAIN_FINISH: u.task_advance(1); return;
    // The job runs on top of MAIN, and its result comes back through main_advance.
    case MAIN_DELIVER: run_task(u, TASK_DELIVER_FOOD, 0); return;
    case MAIN_WASH: run_task(u, TASK_WASH_DISH, 0); return;
    default: return;
    }
}

void UnitPorter::main_advance(Unit& u, i16 success) {
    i32& state = u.task.state;
    switch (state) {
    case MAIN_DECIDE:
        if (success)
            decide(porter(u));
        else
            state = MAIN_FINISH;
        return;
    case MAIN_DELIVER:
    // A failed job ends MAIN just like a finished one; the porter then decides anew from the jobs
    // at hand.
    case MAIN_WASH: state = MAIN_FINISH; return;
    case MAIN_FINISH: u.resume_task(success); return;
    default: return;
    }
}

void UnitPorter::wash_dish_start(Unit& u) { set_state(u, WASH_CHECK); }

void UnitPorter::wash_dish_process(Unit& u) {
    UnitPorter& p = porter(u);
    switch (u.task.state) {
    case WASH_CHECK: u.task_advance(dirty_dishes(p) >= 1 ? 1 : 0); return;
    case WASH_AT_ITEM: wash_at_item(p); return;
    case WASH_STEP_ASIDE: step_aside_in_work_room(p); return;
    case WASH_FINISH:
        if (item_array.get(u.target_items[kWorkItem])) stop_using_work_item(u);
        u.target_items[kWorkItem] = 0;
        u.task_advance(1);
        return;
    default: return;
    }
}

void UnitPorter::wash_dish_advance(Unit& u, i16 success) {
    if (success)
        wash_succeeded(porter(u));
    else
        wash_failed(porter(u));
}

// After a completed wash the hands are already empty and nothing is added to the firm's count;
// after an interruption the unwashed dishes go back.
void UnitPorter::wash_dish_end(Unit& u) {
    stop_using_work_item(u);
    u.release_all_props(kPropsGoNow, false);
    return_dishes(porter(u));
}

void UnitPorter::deliver_food_start(Unit& u) { set_state(u, DELIVER_BEGIN); }

void UnitPorter::deliver_food_process(Unit& u) {
    UnitPorter& p = porter(u);
    switch (u.task.state) {
    case DELIVER_BEGIN: u.task_advance(1); return;
    case DELIVER_PICK_UP: pick_up(p); return;
    case DELIVER_TO_LIFT: to_lift(p); return;
    case DELIVER_STEP_ASIDE: step_aside_in_work_room(p); return;
    case DELIVER_FINISH:
        // The cleanup has to come before the advance, which resumes MAIN and so replaces the
        // current task.
        deliver_food_end(u);
        u.task_advance(1);
        return;
    default: return;
    }
}

void UnitPorter::deliver_food_advance(Unit& u, i16 success) {
    if (success) {
        // Each success clears the count, so the tries at the lift start from 0 whatever went wrong
        // earlier.
        u.task.retries = 0;
        deliver_succeeded(porter(u));
    } else {
        deliver_failed(porter(u));
    }
}

void UnitPorter::deliver_food_end(Unit& u) {
    stop_using_work_item(u);
    // Unlike the purges between the steps, this one runs with false, to give back the orders still
    // held.
    porter(u).purge_deliveries(false);
    u.release_all_props(kPropsGoNow, false);
}
