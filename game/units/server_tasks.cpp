// The server's SERVE task: a loop that chooses one job at a time (a trip
// with a tray of ready orders, clearing a place a guest has left, pouring
// water for a seated guest) and steps aside when there is nothing to do.
// Every job ends in the first state with an empty tray, so that the tray's
// capacity set there never cuts off entries in use. Storey changes go
// through GO_FLOOR, and the state that pushed SERVE runs again on return.
#include <cstdlib>

#include "engine/base/misc.h"
#include "game/business/firm.h"
#include "game/business/food_order.h"
#include "game/state/game_clock.h"
#include "game/state/opinion_array.h"
#include "game/res/game_play.h"
#include "game/interior/floor.h"
#include "game/interior/item.h"
#include "game/interior/item_doors.h"
#include "game/interior/room.h"
#include "game/interior/seating.h"
#include "game/state/rule_hooks.h"
#include "game/units/prop_ids.h"
#include "game/units/unit_array.h"
#include "game/units/unit_customer.h"
#include "game/units/unit_server.h"
#include "game/units/unit_storey.h"

namespace {

// Third failure in a row ends the attempt. Code that sees no point in another try stores this
// value in retries itself.
constexpr u8 kGiveUp = 3;
// Passed when SERVE ends, so that the hand props are released with this value instead of being
// left for a later state to take down.
constexpr i32 kPropsGoNow = -10;
constexpr float kIdleMinutes = 3.0f;
constexpr i16 kCounterType = 19, kPassType = 12;
// The place of ORDER_TAKE_FOOD at a pass counter.
constexpr i32 kPassSlot = 1;

// "USERVER" DelivDel, read on first use.
bool delay_loaded = false;
float delivery_delay = 0;

// The text is parsed once and the number kept, because choose_job asks for it whenever orders are
// ready but fewer than the tray holds.
float delivery_delay_minutes() {
    if (!delay_loaded) {
        delivery_delay = float(std::atof(game_play_text_or_fatal("USERVER", "DelivDel")));
        delay_loaded = true;
    }
    return delivery_delay;
}

UnitServer& server(Unit& u) { return static_cast<UnitServer&>(u); }

void set_state(Unit& u, i32 state) { u.task.state = u.task.prev_state = state; }

// Makes the next failure count as the last one: storey_failed raises retries from 3 to 4, finds it
// not below kGiveUp and drops the tray at once. Calling task_advance(0) alone would allow two more
// tries.
void fail_for_good(Unit& u) {
    u.task.retries = kGiveUp;
    u.task_advance(0);
}

// SERVE is pushed before GO_FLOOR starts, so the trip's tray, param and work item belong to a task
// that is waiting, not to one that has ended.
void go_floor(Unit& u, i32 level) {
    u.push_task(0);
    u.start_task(UnitServer::TASK_GO_FLOOR, i16(level));
}

// Null means the order is collected at a counter or pass in its pick-up room. Both the route and
// the pick-up branch on this.
const FoodLift* lift_of(const FoodOrder& o) { return food_lift_array.get(i16(o.lift)); }

const Floor* floor_of_item(i32 item) {
    const Item* i = item_array.get(item);
    return i ? floor_array.get(i->floor) : nullptr;
}

// Null when the item is gone or is not a dining chair, so a stored item id has to go through here
// each time it is used.
ItemDiningChair* chair_of(i32 item) {
    Item* i = item_array.get(item);
    return i ? i->as_dining_chair() : nullptr;
}

// The position is looked up on the storey the server stands on, so the server must have reached
// the item's storey first. False means the order was refused; callers answer with task_advance(0),
// as no order will then end the state for them.
bool issue_at(Unit& u, i32 order, i32 item) {
    const Floor* floor = u.get_floor();
    ItemPlacement p;
    p.clear();
    if (floor) floor->get_item_placement(item, &p);
    return u.issue_order(UnitOrder::set(order, item, p.x1, p.y1, 0)) != ORDER_REFUSED;
}

// Tray positions count from 1. Callers purge stale entries beforehand, so position 1 is the next
// order to deal with; null means an empty tray.
FoodOrder* first_order(UnitServer& s) {
    DeliveryEntry* e = s.get_delivery(1, false);
    return e ? s.delivery_order(*e) : nullptr;
}

// The chair the server claimed, when it still wants the job.
ItemDiningChair* claimed_chair(UnitServer& s, bool pour) {
    ItemDiningChair* chair = chair_of(s.target_items[Unit::kWorkItem]);
    // A claim has two halves, the server's work item and the chair's server field. Both must still
    // agree, since the chair can change while the server walks to it.
    if (!chair || chair->is_removing() || chair->server != i16(s.id)) return nullptr;
    const Unit* seated = unit_array.get(chair->customer);
    // Water is poured only for a guest who is sitting down and has neither a water glass nor a cup
    // yet.
    if (pour) {
        if (!seated || !seated->is_seated() || chair->get_table_item(TABLE_ITEM_WATER_GLASS) ||
            chair->get_table_item(TABLE_ITEM_CUP))
            return nullptr;
    } else if (seated || !(chair->get_table_item(TABLE_ITEM_DISH) || chair->get_table_item(TABLE_ITEM_CUP) ||
                           chair->get_table_item(TABLE_ITEM_GLASS) || chair->get_table_item(TABLE_ITEM_WATER_GLASS))) {
        // Clearing needs an empty chair with a dish, cup, glass or water glass on its place. A
        // plate or a cake alone does not make the job valid.
        return nullptr;
    }
    return chair;
}

// Ends a clearing or pouring claim by resetting both halves. The chair is found through the work
// item, so that field has to be zeroed last.
void release_chair(Unit& u) {
    if (ItemDiningChair* chair = chair_of(u.target_items[Unit::kWorkItem])) chair->server = 0;
    u.target_items[Unit::kWorkItem] = 0;
}

// Counterpart of assign_user in pick_up. The work item field holds a counter during a pick-up and
// a chair during the other jobs, so this suits only the counter case, while release_chair suits
// the chairs.
void stop_using_work_item(Unit& u) {
    if (Item* item = item_array.get(u.target_items[Unit::kWorkItem])) item->release_user(u.id);
    u.target_items[Unit::kWorkItem] = 0;
}

// ---- the states --------------------------------------------------------------------------------

void begin_trip(UnitServer& s) {
    s.set_capacity(UnitServer::tray_capacity(s.skill));
    const Firm* firm = s.get_firm();
    const Floor* floor = s.get_floor();
    // Level 0 stands for no fixed storey. An assigned level above the firm's floor count falls
    // back to it, or the server would keep being sent to a storey that the firm does not have.
    if (firm && s.assigned_level > firm->floor_count()) s.assigned_level = 0;
    // Starts the idle period that choose_job compares with kIdleMinutes.
    s.wait_stamp = game_clock.minute;
    if (s.assigned_level && floor && floor->level != s.assigned_level) {
        go_floor(s, s.assigned_level);
        return;
    }
    s.task_advance(1);
}

// Jobs are weighed in a fixed order: ready orders, then clearing, then pouring. When none fits,
// the function returns without advancing, so the state stays and the choice is made again until
// the idle time is over or the server has to make way.
void choose_job(UnitServer& s) {
    // The scratch array is shared through unit_array, so it is emptied on both paths before
    // another function can use it.
    DynArray& ready = unit_array.scratch_a;
    s.collect_ready_orders(ready);
    // A negative value means no cooked time has been seen yet; the loop then keeps the smallest
    // one, which belongs to the order that has waited longest.
    float earliest = -1.0f;
    for (i32 i = ready.count; i >= 1; --i) {
        const FoodOrder* o = food_order_array.get(*static_cast<i32*>(ready.get(i)));
        if (o && (earliest < 0 || o->time_cooked < earliest)) earliest = o->time_cooked;
    }
    // A trip starts with a full tray or once the oldest order has waited long enough. With a
    // capacity of 3 and a delay of 2 minutes, two orders leave when the older was cooked 2 minutes
    // ago, while three leave at once.
    if (ready.count && (ready.count >= s.capacity || game_clock.minutes_since(earliest) >= delivery_delay_minutes())) {
        for (i32 i = 1; i <= ready.count; ++i)
            if (const FoodOrder* o = food_order_array.get(*static_cast<i32*>(ready.get(i))))
                s.add_delivery(o->id, o->stamp);
        ready.clear(false);
        s.task.param = UnitServer::PARAM_TRIP;
        s.task_advance(1);
        return;
    }
    // Has to be noted before the array is cleared, as the choices below still depend on it.
    const bool nothing_ready = ready.count == 0;
    ready.clear(false);
    ItemDiningChair* clear = s.find_chair_to_clear();
    ItemDiningChair* pour = nullptr;
    // A chair to clear on another storey is worth the walk only if nothing holds the server here.
    // A guest to pour for on this storey comes first; failing that, any ready order keeps the
    // server here, and only with none ready does it go and clear.
    if (clear && clear->floor != s.floor_id) {
        pour = s.find_chair_to_pour();
        if (pour && pour->floor == s.floor_id)
            clear = nullptr;
        else if (!nothing_ready)
            clear = nullptr, pour = nullptr;
        else
            pour = nullptr;
    }
    // Also reached when the block above gave up both chairs. The search may find the same distant
    // guest again, and the storey test below then rejects it for the same reason: ready orders are
    // waiting.
    if (!clear && !pour) {
        pour = s.find_chair_to_pour();
        if (pour && pour->floor != s.floor_id && !nothing_ready) pour = nullptr;
    }
    if (clear || (pour && pour->can_place_table_item(TABLE_ITEM_WATER_GLASS))) {
        ItemDiningChair* chair = clear ? clear : pour;
        // Claims the chair from both sides. claimed_chair compares the two before the walk and
        // again on arrival.
        chair->server = i16(s.id);
        s.target_items[Unit::kWorkItem] = chair->id;
        s.task.param = clear ? UnitServer::PARAM_CLEAR : UnitServer::PARAM_POUR;
        s.task_advance(1);
        return;
    }
    // Failing here is the normal way out of an idle spell: advance_failure turns it into stepping
    // aside, after which the loop begins again.
    if ((s.flags & Unit::FLAG_MAKE_WAY) || game_clock.minutes_since(s.wait_stamp) > kIdleMinutes) s.task_advance(0);
}

void to_pick_up(UnitServer& s) {
    s.purge_deliveries(true);
    const FoodOrder* o = first_order(s);
    if (!o) {
        fail_for_good(s);
        return;
    }
    const Floor* floor = nullptr;
    if (!lift_of(*o)) {
        const Room* room = room_array.get(o->pick_up_room);
        floor = room ? floor_array.get(room->floor_id) : nullptr;
    } else {
        // A lift brings the food to the guest's storey, so the server goes to the table's storey
        // and not to that of the pick-up room.
        floor = floor_of_item(o->table);
    }
    if (!floor) {
        fail_for_good(s);
        return;
    }
    go_floor(s, floor->level);
}

// Handles one claimed order per run. The state repeats after each pick-up until no entry is
// CLAIMED, then moves on with what is carried, or fails if the tray is empty.
void pick_up(UnitServer& s) {
    // Neutral value for failures before a counter is chosen: advance_failure then drops the order
    // without trying to release a counter that was never taken.
    s.task.param = UnitServer::PARAM_PICKING;
    s.purge_deliveries(true);
    DeliveryEntry* e = s.find_delivery(DeliveryEntry::CLAIMED, false);
    if (!e) {
        s.task.param = s.delivery_count < 1 ? UnitServer::PARAM_NOTHING : UnitServer::PARAM_PICKED_ALL;
        s.task_advance(s.delivery_count < 1 ? 0 : 1);
        return;
    }
    // Marked before anything can fail, because both outcomes find the order by this status:
    // picked_up to carry it, advance_failure to remove it.
    e->status = DeliveryEntry::PICKING_UP;
    const FoodOrder* o = s.delivery_order(*e);
    const FoodLift* lift = o ? lift_of(*o) : nullptr;
    if (!lift) {
        const Room* room = o ? room_array.get(o->pick_up_room) : nullptr;
        if (!room) {
            s.task_advance(0);
            return;
        }
        DynArray& candidates = unit_array.scratch_b;
        candidates.clear(false);
        // Collects the counters with no user and the passes whose food slot is free. One is then
        // drawn at random, with positions from 1 to the count.
        for (i32 i = room->items.count; i >= 1; --i) {
            Item* item = item_array.get(*static_cast<i32*>(room->items.get(i)));
            if (!item) continue;
            if ((item->type == kCounterType && !item->is_in_use(-1)) ||
                (item->type == kPassType && !item->is_in_use(kPassSlot)))
                candidates.append(&item->id);
        }
        if (!candidates.count) {
            s.task_advance(0);
            return;
        }
        Item* counter = item_array.get(*static_cast<i32*>(candidates.get(misc.random_range(1, candidates.count))));
        candidates.clear(false);
        s.target_items[Unit::kWorkItem] = counter->id;
        // The slot is taken and the param set before the order is issued, so that a refusal still
        // leads advance_failure to free the counter.
        counter->assign_user(s.id, counter->type == kPassType ? kPassSlot : -1);
        s.task.param = UnitServer::PARAM_COUNTER;
        if (!issue_at(s, ORDER_TAKE_FOOD, counter->id)) s.task_advance(0);
        return;
    }
    // A lift has an item on several storeys; the one on the table's storey is where this order can
    // be taken out.
    const Floor* place_floor = floor_of_item(o->table);
    const Item* lift_item = nullptr;
    for (i32 i = lift->item_count(); i >= 1 && !lift_item; --i) {
        const Item* item = lift->get_lift_item(i);
        if (item && place_floor && item->floor == place_floor->id) lift_item = item;
    }
    if (!lift_item) {
        s.task_advance(0);
        return;
    }
    s.task.param = UnitServer::PARAM_LIFT;
    if (!issue_at(s, ORDER_LIFT_TAKE_OUT, lift_item->id)) s.task_advance(0);
}

void to_customer(UnitServer& s) {
    s.purge_deliveries(true);
    const FoodOrder* o = first_order(s);
    const Floor* floor = o ? floor_of_item(o->table) : nullptr;
    if (!floor) {
        fail_for_good(s);
        return;
    }
    s.show_carried_dish(o);
    go_floor(s, floor->level);
}

// Serves one entry per run and is entered again after each, until the tray is empty and the loop
// returns to its first state.
void serve_next(UnitServer& s) {
    s.purge_deliveries(true);
    DeliveryEntry* e = s.get_delivery(1, false);
    const FoodOrder* o = e ? s.delivery_order(*e) : nullptr;
    if (!o) {
        s.task.param = UnitServer::PARAM_TRAY_EMPTY;
        s.task_advance(1);
        return;
    }
    s.show_carried_dish(o);
    e->status = DeliveryEntry::SERVING;
    // Written ahead of the result: advance_success calls served() only when the order succeeds
    // with this param, and a failure goes by the SERVING status instead.
    s.task.param = UnitServer::PARAM_SERVED;
    if (!issue_at(s, ORDER_SERVE_FOOD, o->table)) s.task_advance(0);
}

void to_place(UnitServer& s, bool pour) {
    ItemDiningChair* chair = claimed_chair(s, pour);
    const Floor* floor = chair ? floor_array.get(chair->floor) : nullptr;
    if (!floor) {
        if (!pour) s.task.retries = kGiveUp;
        s.task_advance(0);
        return;
    }
    go_floor(s, floor->level);
}

// The claim is checked a second time, since a guest may have sat down or left during the storey
// change.
void at_place(UnitServer& s, bool pour) {
    ItemDiningChair* chair = claimed_chair(s, pour);
    if (!chair) {
        if (!pour) s.task.retries = kGiveUp;
        s.task_advance(0);
        return;
    }
    if (!issue_at(s, pour ? ORDER_POUR_WATER : ORDER_COLLECT_EMPTY_DISH, chair->id)) s.task_advance(0);
}

// ---- the advance ---------------------------------------------------------------------------------

void drop_tray(UnitServer& s) {
    // With false the purge empties the tray altogether; with true, as used during the trip, it
    // keeps the entries that still hold.
    s.purge_deliveries(false);
    s.show_carried_dish(nullptr);
}

// The picked order and those on the tray that come along with it are carried.
void picked_up(UnitServer& s) {
    // Comes before the early return below, so the counter is freed even if the order has vanished
    // in the meantime.
    if (s.task.param == UnitServer::PARAM_COUNTER) stop_using_work_item(s);
    s.purge_deliveries(true);
    DeliveryEntry* picked = s.find_delivery(DeliveryEntry::PICKING_UP, false);
    FoodOrder* order = picked ? s.delivery_order(*picked) : nullptr;
    if (!order) return;
    picked->status = DeliveryEntry::CARRIED;
    order->state = ORDER_ON_ITS_WAY;
    // From a lift, only claimed orders of that same lift come along. If lift 2 is emptied while an
    // entry waits at lift 3, that entry stays CLAIMED and pick_up runs again for it. An order from
    // a counter brings along all claimed entries.
    const bool by_lift = lift_of(*order) != nullptr;
    for (i32 i = 1; i <= s.delivery_count; ++i) {
        DeliveryEntry* e = s.get_delivery(i, false);
        FoodOrder* o = e && e->status == DeliveryEntry::CLAIMED ? s.delivery_order(*e) : nullptr;
        if (!o || (by_lift && o->lift != order->lift)) continue;
        e->status = DeliveryEntry::CARRIED;
        o->state = ORDER_ON_ITS_WAY;
    }
}

void served(UnitServer& s) {
    s.purge_deliveries(true);
    DeliveryEntry* e = s.find_delivery(DeliveryEntry::SERVING, false);
    FoodOrder* o = e ? s.delivery_order(*e) : nullptr;
    if (o) {
        o->state = ORDER_SERVED;
        // Kind and customer are copied before the entry is removed, and neither the entry nor the
        // order is read afterwards.
        const bool beverage = o->is_beverage_order();
        const i16 customer = o->customer;
        for (i32 i = 1; i <= s.delivery_count; ++i)
            if (&s.deliveries[i - 1] == e) s.remove_delivery(i);
        Unit* u = unit_array.get(customer);
        if (UnitCustomer* c = u ? u->as_customer() : nullptr) {
            rule_hooks.judge_staff(i16(s.id), customer);
            // Marks the customer's orders of the same kind, drinks or food. Serving a main dish
            // marks the other food orders but leaves a drink untouched.
            for (i32 i = c->dish_count; i >= 1; --i)
                if (FoodOrder* other = c->get_dish_food_order(i); other && other->is_beverage_order() == beverage)
                    other->served_along = 1;
        }
    }
    s.show_carried_dish(nullptr);
}

// Chooses the next state from the param that the process step left behind. Picking up and serving
// keep their state after each order and leave it only on the param that reports the end.
void advance_success(UnitServer& s) {
    i32& state = s.task.state;
    const i16 param = s.task.param;
    switch (state) {
    case UnitServer::SERVE_BEGIN: state = UnitServer::SERVE_CHOOSE; return;
    case UnitServer::SERVE_CHOOSE:
        if (param == UnitServer::PARAM_TRIP) state = UnitServer::SERVE_TO_PICK_UP;
        if (param == UnitServer::PARAM_CLEAR) state = UnitServer::SERVE_TO_CLEAR;
        if (param == UnitServer::PARAM_POUR) state = UnitServer::SERVE_TO_POUR;
        return;
    case UnitServer::SERVE_TO_PICK_UP: state = UnitServer::SERVE_PICK_UP; return;
    case UnitServer::SERVE_PICK_UP:
        if (param == UnitServer::PARAM_PICKED_ALL) {
            // Sorting comes first, because the dish shown is that of position 1, which is also the
            // first to be served.
            s.sort_deliveries();
            s.show_carried_dish(first_order(s));
            state = UnitServer::SERVE_TO_CUSTOMER;
        } else {
            picked_up(s);
        }
        return;
    case UnitServer::SERVE_TO_CUSTOMER: state = UnitServer::SERVE_SERVING; return;
    case UnitServer::SERVE_SERVING:
        if (param == UnitServer::PARAM_SERVED) {
            served(s);
        } else {
            s.show_carried_dish(nullptr);
            state = UnitServer::SERVE_BEGIN;
        }
        return;
    case UnitServer::SERVE_TO_CLEAR: state = UnitServer::SERVE_CLEAR; return;
    case UnitServer::SERVE_CLEAR:
        release_chair(s);
        state = UnitServer::SERVE_BEGIN;
        return;
    case UnitServer::SERVE_TO_POUR: state = UnitServer::SERVE_POUR; return;
    case UnitServer::SERVE_POUR:
        // The guest is read through the work item, so this has to precede release_chair, which
        // zeroes it.
        if (const ItemDiningChair* chair = chair_of(s.target_items[Unit::kWorkItem]))
            rule_hooks.judge_staff(i16(s.id), i16(chair->customer));
        release_chair(s);
        state = UnitServer::SERVE_BEGIN;
        return;
    case UnitServer::SERVE_STEP_ASIDE: state = UnitServer::SERVE_BEGIN; return;
    default: s.resume_task(1); return;
    }
}

// A storey change failed: tried again on the next tick, the tray dropped
// on the third failure in a row.
void storey_failed(UnitServer& s) {
    if (++s.task.retries < kGiveUp) return;
    drop_tray(s);
    s.task.retries = 0;
    s.task.state = UnitServer::SERVE_STEP_ASIDE;
}

void advance_failure(UnitServer& s) {
    i32& state = s.task.state;
    const i16 param = s.task.param;
    switch (state) {
    case UnitServer::SERVE_BEGIN:
    case UnitServer::SERVE_CHOOSE: state = UnitServer::SERVE_STEP_ASIDE; return;
    case UnitServer::SERVE_TO_PICK_UP:
    case UnitServer::SERVE_TO_CUSTOMER: storey_failed(s); return;
    case UnitServer::SERVE_PICK_UP:
        if (param == UnitServer::PARAM_NOTHING) {
            drop_tray(s);
            state = UnitServer::SERVE_STEP_ASIDE;
            return;
        }
        if (param == UnitServer::PARAM_COUNTER) stop_using_work_item(s);
        s.purge_deliveries(true);
        for (i32 i = 1; i <= s.delivery_count; ++i)
            if (s.deliveries[i - 1].status == DeliveryEntry::PICKING_UP) {
                // Removal changes the positions behind it, hence the break right after.
                s.remove_delivery(i);
                break;
            }
        // With orders left the state stays, and pick_up either tries the next claimed one or
        // starts the delivery.
        if (!s.delivery_count) {
            s.show_carried_dish(nullptr);
            state = UnitServer::SERVE_STEP_ASIDE;
        }
        return;
    case UnitServer::SERVE_SERVING: {
        s.purge_deliveries(true);
        DeliveryEntry* e = s.find_delivery(DeliveryEntry::SERVING, false);
        if (!e) return;
        // The first two failures put the order back to CARRIED for another try; the third drops it
        // and resets the count for the next one.
        if (++s.task.retries < kGiveUp) {
            e->status = DeliveryEntry::CARRIED;
            return;
        }
        s.task.retries = 0;
        for (i32 i = 1; i <= s.delivery_count; ++i)
            if (&s.deliveries[i - 1] == e) s.remove_delivery(i);
        if (!s.delivery_count) {
            s.show_carried_dish(nullptr);
            state = UnitServer::SERVE_STEP_ASIDE;
        }
        return;
    }
    case UnitServer::SERVE_TO_CLEAR:
    case UnitServer::SERVE_CLEAR:
    case UnitServer::SERVE_TO_POUR:
    case UnitServer::SERVE_POUR:
        // Giving up the claim leaves the chair free to be chosen again, by this server or another.
        release_chair(s);
        state = UnitServer::SERVE_STEP_ASIDE;
        return;
    case UnitServer::SERVE_STEP_ASIDE: state = UnitServer::SERVE_BEGIN; return;
    default: s.resume_task(0); return;
    }
}

}  // namespace

// The entries are SERVE and then GO_FLOOR; their number must match the 2 in task_table.
const TaskHandlers kServerTasks[2] = {
    {UnitServer::serve_start, UnitServer::serve_process, UnitServer::serve_advance, UnitServer::serve_end,
     UnitServer::serve_extra, UnitServer::serve_reinit},
    storey_task::handlers<UnitServer::GO_FLOOR_STAND>(),
};

TaskTable UnitServer::task_table() const { return TaskTable{TASK_SERVE, 2, kServerTasks}; }

void UnitServer::start_default_task() {
    if (!task.id) start_task(TASK_SERVE, 0);
}

void UnitServer::set_default_task() {
    if (task.id) return;
    set_task(TASK_SERVE);
}

void UnitServer::serve_start(Unit& u) { set_state(u, SERVE_BEGIN); }

void UnitServer::serve_process(Unit& u) {
    UnitServer& s = server(u);
    switch (u.task.state) {
    case SERVE_BEGIN: begin_trip(s); return;
    case SERVE_CHOOSE: choose_job(s); return;
    case SERVE_TO_PICK_UP: to_pick_up(s); return;
    case SERVE_PICK_UP: pick_up(s); return;
    case SERVE_TO_CUSTOMER: to_customer(s); return;
    case SERVE_SERVING: serve_next(s); return;
    case SERVE_TO_CLEAR: to_place(s, false); return;
    case SERVE_CLEAR: at_place(s, false); return;
    case SERVE_TO_POUR: to_place(s, true); return;
    case SERVE_POUR: at_place(s, true); return;
    case SERVE_STEP_ASIDE: s.step_aside(); return;
    default: return;
    }
}

void UnitServer::serve_advance(Unit& u, i16 success) {
    UnitServer& s = server(u);
    if (success) {
        // Any success clears the count, so retries measures failures in a row and not failures
        // over a whole trip.
        u.task.retries = 0;
        advance_success(s);
    } else {
        advance_failure(s);
    }
}

void UnitServer::serve_end(Unit& u) {
    UnitServer& s = server(u);
    s.purge_deliveries(false);
    // The work item may be a chair, which is claimed without taking a user slot, so the slot is
    // looked up before it is released.
    if (Item* item = item_array.get(u.target_items[kWorkItem]); item && item->find_user_slot(u.id) >= 0)
        item->release_user(u.id);
    u.target_items[kWorkItem] = 0;
    u.release_hand_props('r', kPropsGoNow, false);
}

void UnitServer::serve_extra(Unit&) {}

// A restart of SERVE drops the tray first: the new trip's capacity may be
// smaller than what the tray holds.
void UnitServer::serve_reinit(Unit& u) {
    server(u).purge_deliveries(false);
    server(u).show_carried_dish(nullptr);
    // With no task id set, start_default_task and set_default_task will act again; both do nothing
    // while a task is present.
    u.task.id = 0;
}
