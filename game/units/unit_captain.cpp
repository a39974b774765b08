// The captain's tasks (unit_captain.h). One pass of TAKE_ORDER serves one
// customer: it claims the chair, walks there, hands the exchange to the
// pair of orders and releases the chair at the end, whatever the outcome.
// While the exchange runs, the party's captain flag keeps the rest of the
// party from being picked by another captain.
#include <cstdlib>

#include "game/business/firm.h"
#include "game/city/visitor.h"
#include "game/state/game_clock.h"
#include "game/interior/floor.h"
#include "game/interior/item.h"
#include "game/interior/seating.h"
#include "game/state/opinion_array.h"
#include "game/state/rule_hooks.h"
#include "game/units/customer_tasks.h"
#include "game/units/unit_array.h"
#include "game/units/unit_captain.h"
#include "game/units/unit_customer.h"
#include "game/units/unit_storey.h"

namespace {

// A captain without a customer waits this long before stepping aside.
constexpr float kLookMinutes = 2.0f;
// The direction found by walk is kept as a small step number and multiplied by this for the
// captain's own order: step 3 becomes 96.
constexpr i32 kDirectionStep = 32;
constexpr i32 kPropsGoNow = -10;

// The cast is unchecked, so it may be used only on units that run the task table below.
UnitCaptain& captain(Unit& u) { return static_cast<UnitCaptain&>(u); }

// Both fields are written together, so that no previous state is left over from an earlier task.
void set_state(Unit& u, i32 state) { u.task.state = u.task.prev_state = state; }

ItemDiningChair* chair_of(i32 item) {
    Item* i = item_array.get(item);
    return i ? i->as_dining_chair() : nullptr;
}

// A customer without a group counts as having no captain.
bool party_has_captain(const UnitCustomer& c) {
    const VisitorGroup* g = c.get_group();
    return g && (g->group_flags & UnitCustomer::GROUP_CAPTAIN);
}

bool ready_for_captain(const UnitCustomer& c) {
    return (c.phase == PHASE_STARTING || c.phase == PHASE_EATEN) && !party_has_captain(c);
}

// The customer on the chair this captain claimed, when it may still be
// served (seated, when asked).
UnitCustomer* claimed_customer(Unit& u, bool seated) {
    // The claim is read back from the chair at each step instead of being remembered, because the
    // customer may leave or the chair may change hands while the captain walks.
    const ItemDiningChair* chair = chair_of(u.target_items[Unit::kWorkItem]);
    if (!chair || chair->order_taker != i16(u.id)) return nullptr;
    Unit* seated_unit = unit_array.get(chair->customer);
    UnitCustomer* c = seated_unit ? seated_unit->as_customer() : nullptr;
    if (!c || (seated && !c->is_seated()) || !ready_for_captain(*c)) return nullptr;
    return c;
}

void go_floor(Unit& u, i16 level) {
    // The current task is pushed before GO_FLOOR replaces it, so that TAKE_ORDER is there to come
    // back to.
    u.push_task(0);
    u.start_task(UnitCaptain::TASK_GO_FLOOR, level);
}

void take_to_floor(UnitCaptain& u) {
    const Firm* firm = u.get_firm();
    const Floor* floor = u.get_floor();
    // A storey number above the firm's floor count falls back to 0, which means every storey: 4 in
    // a firm with three floors becomes 0, and the captain starts looking where it stands.
    if (firm && u.assigned_floor > firm->floor_count()) u.assigned_floor = 0;
    if (!u.assigned_floor || (floor && floor->level == u.assigned_floor)) {
        u.task_advance(1);
        return;
    }
    go_floor(u, u.assigned_floor);
}

void look_for_customer(UnitCaptain& u) {
    if (UnitCustomer* c = u.find_customer_to_serve()) {
        // The seat goes into the work slot and is marked with this captain's id before the walk
        // begins. From then on other captains skip the chair, and claimed_customer can tell that
        // the claim is this captain's.
        const i32 chair = c->target_items[UnitCustomer::kSeatItem];
        u.target_items[Unit::kWorkItem] = chair;
        UnitCaptain::set_chair_captain(chair, i16(u.id));
        u.task_advance(1);
        return;
    }
    // Returning without an advance keeps the task in TAKE_LOOK, so the search is tried again. The
    // wait ends after two minutes counted from wait_stamp, or at once when the unit is asked to
    // make way.
    if (!(u.flags & Unit::FLAG_MAKE_WAY) && game_clock.minutes_since(u.wait_stamp) <= kLookMinutes) return;
    u.task_advance(0);
}

void walk(UnitCaptain& u) {
    // A non-null result also proves that the chair exists, which is why it is used below without a
    // test.
    if (!claimed_customer(u, true)) {
        u.task_advance(0);
        return;
    }
    const Item* chair = item_array.get(u.target_items[Unit::kWorkItem]);
    const Floor* floor = floor_array.get(chair->floor);
    if (chair->floor != u.floor_id) {
        // A negative param marks a change of storey. take_order_advance then stays in TAKE_WALK
        // after a success, and this function runs again to walk to the chair itself.
        u.task.param = -1;
        go_floor(u, floor ? floor->level : 0);
        return;
    }
    ItemPlacement p;
    p.clear();
    floor->get_item_placement(chair->id, &p);
    i32 x = 0, y = 0, dir = 0;
    if (!p.find_use_position(1, &x, &y, &dir, ORDER_TAKE_ORDER, u.id, 0)) {
        u.task_advance(0);
        return;
    }
    // The direction replaces any -1 left by a change of storey, so the next success leads to
    // TAKE_EXCHANGE. The exchange reads the same value to turn the captain.
    u.task.param = i16(dir);
    if (u.issue_order(UnitOrder::set(ORDER_MOVE, 0, i16(x), i16(y), 0)) == ORDER_REFUSED) u.task_advance(0);
}

void exchange(UnitCaptain& u) {
    // Being seated is not asked for again here; the claim, the phase and the party's flag still
    // are.
    UnitCustomer* c = claimed_customer(u, false);
    if (!c) {
        u.task_advance(0);
        return;
    }
    i32 customer_order, own_order;
    if (c->task.id == UNIT_CUSTOMER_TASK_HAVE_MEAL && c->task.state == MEAL_WAIT_ORDER)
        customer_order = ORDER_PLACE_ORDER, own_order = ORDER_TAKE_ORDER;
    else if (c->task.id == UNIT_CUSTOMER_TASK_HAVE_MEAL && c->task.state == MEAL_WAIT_BILL)
        customer_order = ORDER_PAY_BILL, own_order = ORDER_TAKE_BILL;
    else
        return;
    // The customer's order goes first. If it is not taken, nothing has been changed yet, and the
    // captain stays in TAKE_EXCHANGE to try again. The same happens above while the meal waits for
    // neither an order nor a bill.
    if (c->issue_order(UnitOrder::set(customer_order, 0, 0, 0, 0)) != ORDER_TAKEN) return;
    u.partner = i16(c->id);
    // Once this flag is set, ready_for_captain refuses the whole party, this customer included, so
    // claimed_customer no longer returns it to this captain either.
    if (VisitorGroup* g = c->get_group()) g->group_flags = u16(g->group_flags | UnitCustomer::GROUP_CAPTAIN);
    c->task.param = MEAL_PARAM_STAFF_DONE;
    ItemPlacement p;
    p.clear();
    const Item* chair = item_array.get(u.target_items[Unit::kWorkItem]);
    if (const Floor* floor = floor_array.get(chair->floor)) floor->get_item_placement(chair->id, &p);
    // task.param still holds the direction from the walk, so it must not be overwritten between
    // the two states.
    u.issue_order(UnitOrder::set(own_order, chair->id, p.x1, p.y1, i16(u.task.param * kDirectionStep)));
}

void release(UnitCaptain& u) {
    // The chair is freed before the slot is cleared, since the slot is the captain's record of
    // which chair it claimed.
    UnitCaptain::set_chair_captain(u.target_items[Unit::kWorkItem], 0);
    u.target_items[Unit::kWorkItem] = 0;
    u.task_advance(1);
}

// The floor's stair cell, or the captain's own cell when the customer is on
// the captain's storey or its storey has no stair.
void distance_origin(const UnitCaptain& u, const Floor& floor, i32 storeys, i32* x, i32* y) {
    *x = u.cell_x(), *y = u.cell_y();
    const Item* stair = storeys ? item_array.get(floor.stair_item_id) : nullptr;
    if (stair) *x = stair->x1, *y = stair->y1;
}

}  // namespace

// The entries stand in the order of the task ids, TASK_TAKE_ORDER and then TASK_GO_FLOOR, because
// task_table gives only the first id and the count.
const TaskHandlers kCaptainTasks[2] = {
    {UnitCaptain::take_order_start, UnitCaptain::take_order_process, UnitCaptain::take_order_advance,
     UnitCaptain::take_order_end, nullptr, nullptr},
    storey_task::handlers<UnitCaptain::GO_FLOOR_STAND>(),
};

TaskTable UnitCaptain::task_table() const { return TaskTable{TASK_TAKE_ORDER, 2, kCaptainTasks}; }

void UnitCaptain::start_default_task() {
    if (!task.id) start_task(TASK_TAKE_ORDER, 0);
}

void UnitCaptain::set_chair_captain(i32 item, i16 unit) {
    if (ItemDiningChair* chair = chair_of(item)) chair->order_taker = unit;
}

UnitCustomer* UnitCaptain::find_customer_to_serve() const {
    const Firm* firm = get_firm();
    const Floor* own = get_floor();
    if (!firm || !own) return nullptr;
    UnitCustomer* best = nullptr;
    i32 best_score = 0;
    for (i32 f = firm->floor_count(); f >= 1; --f) {
        if (assigned_floor && f != assigned_floor) continue;
        const Floor* floor = firm->get_floor(f);
        if (!floor) continue;
        const i32 storeys = std::abs(f - own->level);
        i32 ox, oy;
        distance_origin(*this, *floor, storeys, &ox, &oy);
        for (i32 i = floor->units.count; i >= 1; --i) {
            Unit* unit = floor->get_unit(i);
            UnitCustomer* c = unit ? unit->as_customer() : nullptr;
            if (!c || !c->is_seated() || !ready_for_captain(*c)) continue;
            const ItemDiningChair* chair = chair_of(c->target_items[UnitCustomer::kSeatItem]);
            if (!chair || chair->order_taker) continue;
            const i32 d = std::abs(c->cell_x() - ox) + std::abs(c->cell_y() - oy);
            // Scores are zero or negative and the highest wins. A customer 100 cells away on the
            // captain's storey scores -100 and beats one on the next storey 20 cells from its
            // stair, at -276. On a tie the one met first stays, which favours higher floors. The
            // test for no best yet is needed because best_score starts at 0.
            const i32 score = -kStoreyCells * storeys - d;
            if (!best || score > best_score) best = c, best_score = score;
        }
    }
    return best;
}

// ---- TAKE_ORDER ------------------------------------------------------------------------------

void UnitCaptain::take_order_start(Unit& u) { set_state(u, TAKE_TO_FLOOR); }

void UnitCaptain::take_order_process(Unit& u) {
    UnitCaptain& c = captain(u);
    switch (u.task.state) {
    case TAKE_TO_FLOOR: take_to_floor(c); return;
    case TAKE_LOOK: look_for_customer(c); return;
    case TAKE_WALK: walk(c); return;
    case TAKE_EXCHANGE: exchange(c); return;
    case TAKE_STEP_ASIDE: c.step_aside(); return;
    case TAKE_RELEASE: release(c); return;
    default: return;
    }
}

void UnitCaptain::take_order_advance(Unit& u, i16 success) {
    i32& state = u.task.state;
    if (success) {
        switch (state) {
        case TAKE_TO_FLOOR: state = TAKE_LOOK; break;
        case TAKE_LOOK: state = TAKE_WALK; break;
        case TAKE_WALK:
            if (u.task.param >= 0) state = TAKE_EXCHANGE;
            break;
        case TAKE_EXCHANGE:
            // The service is judged only after a successful exchange, with the partner stored when
            // the customer took its order.
            rule_hooks.judge_staff(i16(u.id), u.partner);
            state = TAKE_RELEASE;
            break;
        case TAKE_STEP_ASIDE: state = TAKE_RELEASE; break;
        case TAKE_RELEASE: u.resume_task(1); return;
        default: break;
        }
    } else {
        // Each failure before the release goes through stepping aside to TAKE_RELEASE, whatever
        // the result of stepping aside, so a claimed chair is given up on this path too.
        switch (state) {
        case TAKE_TO_FLOOR:
        case TAKE_LOOK:
        case TAKE_WALK:
        case TAKE_EXCHANGE: state = TAKE_STEP_ASIDE; break;
        case TAKE_STEP_ASIDE: state = TAKE_RELEASE; break;
        default: break;
        }
    }
    if (state == TAKE_LOOK) u.wait_stamp = game_clock.minute;
}

void UnitCaptain::take_order_end(Unit& u) {
    // A task ended before TAKE_RELEASE may still hold its claim, so the chair and the slot are
    // cleared here as well, and both hands are emptied.
    set_chair_captain(u.target_items[kWorkItem], 0);
    u.target_items[kWorkItem] = 0;
    u.release_hand_props('l', kPropsGoNow, false);
    u.release_hand_props('r', kPropsGoNow, false);
}
