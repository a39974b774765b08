// The six small tasks of a customer beside the meal visit: taking the
// stairs to another floor (GO_FLOOR), stepping onto the street-level floor
// (ENTER), walking out and being removed (LEAVE), chatting with a table
// partner (SIT_TALK), the restroom (GO_RESTROOM) and a cake for the table
// (CELEBRATE). Each hands its result back to the task it interrupted with
// Unit::resume_task. Leaving always removes the customer and books its
// satisfaction, whatever went wrong on the way out; every ending of the
// restroom task frees the fixture it reserved.
#include "engine/base/misc.h"
#include "game/business/firm.h"
#include "game/state/opinion_array.h"
#include "game/interior/floor.h"
#include "game/interior/item.h"
#include "game/interior/item_set.h"
#include "game/interior/room.h"
#include "game/interior/seating.h"
#include "game/res/item_res.h"
#include "game/res/unit_constants.h"
#include "game/state/rule_hooks.h"
#include "game/units/customer_tasks.h"
#include "game/units/prop_ids.h"
#include "game/units/unit_array.h"
#include "game/units/unit_storey.h"

namespace {

// Limits the search for an open spot at the door, so a crowded or blocked area can't hold up the
// leaving customer.
constexpr i32 kDoorDraws = 100;
constexpr i32 kToiletClass = 20, kBasinType = 126;

// Whether the room holds a wash basin at all, free or busy.
bool room_has_basin(i32 room_id) {
    const Room* room = room_array.get(room_id);
    for (i32 i = 1; room && i <= room->items.count; ++i) {
        const Item* item = item_array.get(*static_cast<const i32*>(room->items.get(i)));
        if (item && item->item_class == kToiletClass && item->type == kBasinType) return true;
    }
    return false;
}
constexpr i16 kStandingUse = 2;
// Celebration: the cake orders.
constexpr i32 ORDER_BRING_CAKE = 23, ORDER_CAKE_GUEST = 24;
constexpr i32 kBiteVariants = 5;

// The cast is unchecked, so handlers that use it may be run only for units that are customers.
UnitCustomer& as_customer(Unit& u) { return static_cast<UnitCustomer&>(u); }

void set_state(Unit& u, i32 state) { u.task.state = u.task.prev_state = state; }

void issue(Unit& u, i32 order, i32 target, i32 x, i32 y, i32 param) {
    u.issue_order(UnitOrder::set(order, target, i16(x), i16(y), i16(param)));
}

// ---- ENTER -------------------------------------------------------------------------------

void enter_start(Unit& u) { set_state(u, ENTER_MOVE); }

// A unit that is on no floor, or already on the main one, counts as having entered.
void enter_process(Unit& u) {
    const Firm* firm = u.get_firm();
    const Floor* floor = u.get_floor();
    const i16 main = firm ? i16(firm->get_main_floor_index()) : 0;
    if (!floor || floor->level == main) {
        u.task_advance(1);
        return;
    }
    u.task_advance(u.move_to_firm_floor(main, -1, -1) ? 1 : 0);
}

void enter_advance(Unit& u, i16 result) { u.resume_task(result); }

// ---- LEAVE -------------------------------------------------------------------------------

void leave_now(Unit& u) {
    UnitCustomer& c = as_customer(u);
    if (Firm* firm = u.get_firm()) {
        firm->update_staff_rating();
        firm->add_satisfaction_sample(c.satisfaction());
    }
    u.flags |= Unit::FLAG_REMOVED;
}

void leave_start(Unit& u) { set_state(u, LEAVE_TO_FLOOR_1); }

// Leaving has two steps: a nested GO_FLOOR task to level 1, then a walk to a random open spot in
// the waiting area at the door. leave_advance receives the result of both.
void leave_process(Unit& u) {
    if (u.task.state == LEAVE_TO_FLOOR_1) {
        u.push_task(0);
        u.start_task(UNIT_CUSTOMER_TASK_GO_FLOOR, 1);
        return;
    }
    if (u.task.state != LEAVE_WALK_OUT) return;
    const Firm* firm = u.get_firm();
    const Floor* floor = u.get_floor();
    i32 x1, y1, x2, y2;
    if (firm && floor && firm->get_door_waiting_area(&x1, &y1, &x2, &y2)) {
        for (i32 i = 0; i < kDoorDraws; ++i) {
            // The upper bounds are reduced by 1 because the test below covers x to x + 1 and y to
            // y + 1: an area from 10 to 14 gives x from 10 to 13.
            const i32 x = misc.random_range(x1, x2 - 1), y = misc.random_range(y1, y2 - 1);
            if (floor->is_area_open(x, y, x + 1, y + 1, true)) {
                issue(u, ORDER_MOVE, 0, x, y, 0);
                return;
            }
        }
    }
    // No open spot, or no waiting area at all: the walk is given up, and leave_advance removes the
    // customer where it stands.
    u.task_advance(0);
}

void leave_advance(Unit& u, i16 result) {
    const i32 state = u.task.state;
    if (result && state == LEAVE_TO_FLOOR_1) {
        const Floor* floor = u.get_floor();
        // A reported success isn't enough. Until the customer is on level 1 and off its seat the
        // state stays as it is, so the next process call starts GO_FLOOR again.
        if (floor && floor->level == 1 && !u.is_seated()) u.task.state = LEAVE_WALK_OUT;
        return;
    }
    // Reached by a finished walk and by a failure in either step, so the customer is removed in
    // all these cases.
    if (state == LEAVE_TO_FLOOR_1 || state == LEAVE_WALK_OUT) leave_now(u);
    u.resume_task(result);
}

// ---- SIT_TALK ----------------------------------------------------------------------------

void sit_talk_start(Unit& u) { set_state(u, SIT_TALK_TALK); }

void sit_talk_process(Unit& u) {
    // The two partners were started with parameters 0 and 1, so one gets each talk order.
    if (u.task.state == SIT_TALK_TALK) issue(u, u.task.param == 1 ? ORDER_SIT_TALK2 : ORDER_SIT_TALK1, 0, 0, 0, 0);
}

// Each side clears only its own link. sit_talk_end does the same for a talk that doesn't finish
// through this function.
void sit_talk_advance(Unit& u, i16 result) {
    u.partner = 0;
    u.resume_task(result);
}

void sit_talk_end(Unit& u) { u.partner = 0; }

// ---- GO_RESTROOM -------------------------------------------------------------------------

void release_task_item(Unit& u) {
    i32& item = u.target_items[UnitCustomer::kTaskItem];
    if (item_array.get(item)) customer_item_use(u, item, false, -1);
    item = 0;
}

void go_restroom_start(Unit& u) { set_state(u, RESTROOM_CHOOSE); }

// One slot, kTaskItem, holds first the reserved toilet and then the basin. The states run choose,
// floor, toilet, basin; this function starts each step, and go_restroom_advance moves the state on
// and frees the fixture between the last two.
void go_restroom_process(Unit& u) {
    UnitCustomer& c = as_customer(u);
    i32& item = u.target_items[UnitCustomer::kTaskItem];
    switch (u.task.state) {
    case RESTROOM_CHOOSE: {
        const Firm* firm = u.get_firm();
        if (c.is_model_class_1_or_6() || !firm || !firm->in_opening_hours() || firm->in_last_admission_hour()) {
            u.task_advance(0);
            return;
        }
        ItemPlacement toilet;
        toilet.clear();
        item = c.find_restroom_item(&toilet);
        if (item) {
            // The search reserves nothing itself, so the toilet is claimed at once, before the
            // walk, to keep other customers from choosing it too.
            customer_item_use(u, item, true, -1);
            u.task_advance(1);
            return;
        }
        rule_hooks.add_customer_opinion(OPINION_NO_FREE_TOILET, c);
        u.task_advance(0);
        return;
    }
    case RESTROOM_TO_FLOOR: {
        // The toilet may have gone since it was chosen; the task then fails rather than leading to
        // a floor that can't be known.
        const Item* toilet = item_array.get(item);
        const Floor* floor = toilet ? floor_array.get(toilet->floor) : nullptr;
        if (!floor) {
            u.task_advance(0);
            return;
        }
        u.push_task(0);
        u.start_task(UNIT_CUSTOMER_TASK_GO_FLOOR, floor->level);
        return;
    }
    case RESTROOM_TOILET: {
        const Floor* floor = u.get_floor();
        if (!item_array.get(item) || !floor) {
            u.task_advance(0);
            return;
        }
        ItemPlacement p;
        floor->get_item_placement(item, &p);
        i16 g = u.get_gender();
        // For gender 1, one draw in ten replaces the order's parameter with 2; in all other cases
        // the parameter is the gender itself.
        if (g == 1 && misc.random(10) == 0) g = kStandingUse;
        issue(u, ORDER_USE_TOILET, item, p.x1, p.y1, g);
        return;
    }
    case RESTROOM_BASIN: {
        // The slot must be empty by now, as go_restroom_advance releases the toilet before it
        // enters this state. An item still in it ends the task, because the basin's id would
        // overwrite it.
        if (item_array.get(item) || !u.room_id) {
            u.task_advance(0);
            return;
        }
        ItemPlacement basin;
        basin.clear();
        item = u.find_room_item(kToiletClass, kBasinType, u.room_id, basin, true);
        if (item) {
            customer_item_use(u, item, true, -1);
            issue(u, ORDER_USE_SINK, item, basin.x1, basin.y1, 0);
            return;
        }
        // A busy basin is no complaint: only a room without one is.
        if (!room_has_basin(u.room_id)) rule_hooks.add_customer_opinion(OPINION_NO_WASH_BASIN, c);
        // Going without a basin ends the task with result 0, although the toilet was used.
        u.task_advance(0);
        return;
    }
    default: return;
    }
}

void go_restroom_advance(Unit& u, i16 result) {
    const i32 state = u.task.state;
    if (result) {
        switch (state) {
        case RESTROOM_CHOOSE: u.task.state = RESTROOM_TO_FLOOR; return;
        case RESTROOM_TO_FLOOR: u.task.state = RESTROOM_TOILET; return;
        case RESTROOM_TOILET:
            // The toilet becomes free as soon as it has been used, not only after the hands are
            // washed.
            release_task_item(u);
            u.task.state = RESTROOM_BASIN;
            return;
        case RESTROOM_BASIN:
            release_task_item(u);
            u.resume_task(1);
            return;
        default: u.resume_task(1); return;
        }
    }
    // A failure in any of the four states gives back whatever the slot holds before the
    // interrupted task resumes.
    if (state >= RESTROOM_CHOOSE && state <= RESTROOM_BASIN) release_task_item(u);
    u.resume_task(0);
}

void go_restroom_end(Unit& u) { release_task_item(u); }

// ---- CELEBRATE ---------------------------------------------------------------------------

// The customers at the table of the host's seat who take part, the host
// included when `with_host`; `visit` is called for each.
template <class F>
void for_each_guest(UnitCustomer& host, bool with_host, F&& visit) {
    const ItemDiningChair* chair = host.seat_chair();
    const ItemSet* set = chair ? item_set_array.get(chair->set_id) : nullptr;
    if (!set) return;
    for (i32 i = 1; i <= set->member_count; ++i) {
        Item* item = item_array.get(set->get_member(i));
        ItemDiningChair* seat = item ? item->as_dining_chair() : nullptr;
        Unit* unit = seat ? unit_array.get(seat->customer) : nullptr;
        UnitCustomer* c = unit ? unit->as_customer() : nullptr;
        if (!c || (c == &host && !with_host)) continue;
        // Reads the same setting as try_celebrate, so the guests found here are chosen by the same
        // party rule as those who were given the task.
        if (c != &host && !host.same_party(*c, unit_constants.celebrate == 'Y')) continue;
        visit(*c, *seat);
    }
}

// try_celebrate stores the host's id, narrowed to i16, in its own partner field; the same
// narrowing is needed here for the two to match.
bool is_host(const Unit& u) { return u.partner == i16(u.id); }

void celebrate_start(Unit& u) { set_state(u, CELEBRATE_CAKE); }

// Host and guests run this same function and signal to each other through kTaskItem. The host puts
// the cake's id in each guest's slot, a guest's slot returns to 0 when its cake order is done, and
// when all are 0 the host replaces the cake with slices and puts their ids in the slots.
void celebrate_process(Unit& u) {
    UnitCustomer& c = as_customer(u);
    i32& item = u.target_items[UnitCustomer::kTaskItem];
    if (u.task.state == CELEBRATE_CAKE) {
        if (!is_host(u)) {
            if (item)
                issue(u, ORDER_CAKE_GUEST, 0, 0, 0, 1 + misc.random(kBiteVariants));
            else
                u.task_advance(0);
            return;
        }
        ItemDiningChair* chair = c.seat_chair();
        item = chair ? chair->place_tableware(TABLE_ITEM_CAKE, false, false) : 0;
        const i32 cake = item;
        // A cake id in its slot is what lets a guest begin its own order, so this comes after the
        // cake is placed.
        for_each_guest(c, false,
                       [cake](UnitCustomer& g, ItemDiningChair&) { g.target_items[UnitCustomer::kTaskItem] = cake; });
        issue(u, ORDER_BRING_CAKE, 0, 0, 0, 0);
        return;
    }
    if (u.task.state != CELEBRATE_EAT) return;
    if (!is_host(u)) {
        const Item* slice = item_array.get(item);
        // The guest has finished its cake order and waits here, call after call, until the host
        // has handed out the slices.
        if (!slice) return;
        if (slice->type == TABLE_ITEM_CAKE_SLICE)
            issue(u, ORDER_SIT_EAT_FORK, 0, 0, 0, 1 + misc.random(kBiteVariants));
        else
            u.task_advance(0);
        return;
    }
    bool waiting = false;
    for_each_guest(c, false, [&waiting](UnitCustomer& g, ItemDiningChair&) {
        waiting |= g.target_items[UnitCustomer::kTaskItem] != 0;
    });
    // Some guest still holds the cake's id and so hasn't finished its order. Cutting now would
    // overwrite that signal, so the host tries again at the next call.
    if (waiting) return;
    ItemDiningChair* chair = c.seat_chair();
    const Item* cake = chair ? chair->get_table_item(TABLE_ITEM_CAKE) : nullptr;
    // The slice is derived from the cake item, so it must be looked up before the cake is removed.
    // Without a cake it is 0, and every slot is then set to 0.
    const i32 slice_info = cake ? item_res.find_level_variant(cake->info, 1) : 0;
    if (chair) chair->remove_table_item(TABLE_ITEM_CAKE, false);
    item = 0;
    for_each_guest(c, true, [slice_info](UnitCustomer& g, ItemDiningChair& seat) {
        // Plate and dish are cleared from each place before the slice is added. The host is
        // included this time and gets its own slice.
        seat.remove_table_item(TABLE_ITEM_PLATE, false);
        seat.remove_table_item(TABLE_ITEM_DISH, false);
        g.target_items[UnitCustomer::kTaskItem] = slice_info ? seat.add_table_item(slice_info, false, false) : 0;
    });
    issue(u, ORDER_SIT_EAT_FORK, 0, 0, 0, 1 + misc.random(kBiteVariants));
}

// On success each unit moves on by itself, from cake to eating and then back to the interrupted
// task. A failure counts only when it is the host's, and then it ends the celebration for
// everyone.
void celebrate_advance(Unit& u, i16 result) {
    const i32 state = u.task.state;
    i32& item = u.target_items[UnitCustomer::kTaskItem];
    if (result) {
        if (state == CELEBRATE_CAKE) {
            // Emptying the slot tells the waiting host that this guest is done. The host keeps its
            // cake id until it cuts the cake.
            if (!is_host(u)) item = 0;
            u.task.state = CELEBRATE_EAT;
        } else if (state == CELEBRATE_EAT) {
            u.partner = 0;
            item = 0;
            u.resume_task(1);
        } else {
            u.resume_task(1);
        }
        return;
    }
    if (state != CELEBRATE_CAKE && state != CELEBRATE_EAT) {
        u.resume_task(0);
        return;
    }
    // A guest's failure changes nothing: it keeps its state and tries again at its next process
    // call. A guest whose turn comes before the host has placed the cake relies on this to wait.
    if (!is_host(u)) return;
    UnitCustomer& host = as_customer(u);
    // Guests can't end the celebration themselves, so the host releases each of them before
    // itself; otherwise they would wait for a cake or a slice that never comes.
    for_each_guest(host, false, [](UnitCustomer& g, ItemDiningChair&) {
        g.partner = 0;
        g.target_items[UnitCustomer::kTaskItem] = 0;
        g.resume_task(0);
    });
    u.partner = 0;
    item = 0;
    u.resume_task(0);
}

// ---- the unused debug visit ----------------------------------------------------------------

constexpr TaskHandlers kIdle{};

}  // namespace

// The first four places of a row are start, process, advance and end. A null end, as for ENTER,
// LEAVE and CELEBRATE, means the task has no clean-up of its own there.
const TaskHandlers kCustomerTaskHandlers[8] = {
    {customer_task::have_meal_start, customer_task::have_meal_process, customer_task::have_meal_advance,
     customer_task::have_meal_end, nullptr, nullptr},
    storey_task::handlers<GO_FLOOR_STAND_UP>(),
    {enter_start, enter_process, enter_advance, nullptr, nullptr, nullptr},
    {leave_start, leave_process, leave_advance, nullptr, nullptr, nullptr},
    {sit_talk_start, sit_talk_process, sit_talk_advance, sit_talk_end, nullptr, nullptr},
    {go_restroom_start, go_restroom_process, go_restroom_advance, go_restroom_end, nullptr, nullptr},
    {celebrate_start, celebrate_process, celebrate_advance, nullptr, nullptr, nullptr},
    kIdle,
};
