// The receptionist's tasks (unit_receptionist.h). GREETING ends after each
// greeting, each failed search and each step aside, and the idle step starts
// it again at once: the receptionist keeps choosing a desk place, walking
// to it and waiting there for the next guest.
#include <cstdlib>

#include "engine/base/misc.h"
#include "engine/model/anim_def.h"
#include "game/business/firm.h"
#include "game/state/opinion_array.h"
#include "game/interior/floor.h"
#include "game/interior/item.h"
#include "game/interior/item_doors.h"
#include "game/res/animation_res.h"
#include "game/state/rule_hooks.h"
#include "game/units/customer_tasks.h"
#include "game/units/unit_array.h"
#include "game/units/unit_receptionist.h"
#include "game/units/unit_storey.h"

namespace {

constexpr i32 kStoreyCells = 256;
constexpr i32 kGreetingAction = 223;
// The guests' places and the receptionists' places facing them.
constexpr i32 kGuestSlots[2] = {0, 2};
// Each place is one above the guest's place it faces (0 and 1, 2 and 3); wait_and_greet finds its
// guest by subtracting 1.
constexpr i32 kReceptSlots[2] = {1, 3};

// Found on first use and kept for the run, as every receptionist plays the
// same greeting.
i16 greeting_ms = 0;

// An unchecked cast, valid because these handlers stand in the receptionist's own task table.
UnitRecept& recept(Unit& u) { return static_cast<UnitRecept&>(u); }

void set_state(Unit& u, i32 state) { u.task.state = u.task.prev_state = state; }

// Null when the item has gone or is no reception desk, so an id kept from an earlier tick has to
// pass through here before use.
ItemRecept* desk_of(i32 item) {
    Item* i = item_array.get(item);
    return i ? i->as_recept() : nullptr;
}

// Not the opposite of slot_taken: a place that still names a unit which has gone is neither free
// nor taken.
bool slot_free(const ItemRecept& desk, i32 slot) { return desk.get_user(slot) == 0; }
bool slot_taken(const ItemRecept& desk, i32 slot) { return unit_array.get(desk.get_user(slot)) != nullptr; }

// Minus the cells to the desk's first cell, from the stair of the desk's
// storey when it is another storey and has one, else from the unit; each
// storey between costs 256 cells more.
i32 desk_score(const Unit& u, const Item& desk) {
    const Floor* own = u.get_floor();
    const Floor* at = floor_array.get(desk.floor);
    const Firm* firm = u.get_firm();
    // A storey that cannot be found counts as the unit's own, so the desk is then judged by cells
    // alone.
    const i32 storeys = own && at ? std::abs(at->level - own->level) : 0;
    i32 x = u.cell_x(), y = u.cell_y();
    if (storeys && firm && at)
        if (const Item* stair = firm->get_floor_stair(at->level)) x = stair->x1, y = stair->y1;
    // The nearest desk has the highest score, at most 0. For a desk at (13, 8), two storeys away
    // with that storey's stair at (10, 4), it is -(3 + 4) - 512 = -519.
    return -(std::abs(desk.x1 - x) + std::abs(desk.y1 - y)) - kStoreyCells * storeys;
}

bool use_position(const Item& desk, i32 slot, i32 unit, i32* x, i32* y, i32* dir) {
    const Floor* floor = floor_array.get(desk.floor);
    if (!floor) return false;
    ItemPlacement p;
    p.clear();
    floor->get_item_placement(desk.id, &p);
    return p.find_use_position(1, x, y, dir, ORDER_MOVE, unit, slot) != 0;
}

void go_floor(Unit& u, i16 level) {
    // GREETING is pushed before the stairs task takes its place. Its state stays at GREET_WALK, so
    // walk runs again on the new storey and then finds the desk on its own floor.
    u.push_task(0);
    u.start_task(UnitRecept::TASK_GO_FLOOR, level);
}

void choose(UnitRecept& u) {
    i32 slot = 0;
    ItemRecept* desk = u.find_desk(&slot);
    if (!desk) {
        // greeting_advance tells the two failures apart by this: a receptionist who already stands
        // well leaves the search without moving, one without a desk steps aside.
        u.task.param = slot == UnitRecept::kStayHere ? UnitRecept::PARAM_STAY : UnitRecept::PARAM_NO_DESK;
        u.task_advance(0);
        return;
    }
    u.target_items[Unit::kWorkItem] = desk->id;
    // The place is claimed before the walk, so that another receptionist's search no longer finds
    // it free.
    desk->assign_user(u.id, slot);
    u.task_advance(1);
}

void walk(UnitRecept& u) {
    ItemRecept* desk = desk_of(u.target_items[Unit::kWorkItem]);
    if (!desk) {
        u.task_advance(0);
        return;
    }
    if (desk->floor != u.floor_id) {
        const Floor* floor = floor_array.get(desk->floor);
        // Set while the current task is still GREETING, before go_floor pushes it.
        u.task.param = UnitRecept::PARAM_STOREY;
        go_floor(u, floor ? floor->level : 0);
        return;
    }
    i32 x = 0, y = 0, dir = 0;
    if (!use_position(*desk, desk->find_user_slot(u.id), u.id, &x, &y, &dir)) {
        u.task_advance(0);
        return;
    }
    u.order_facing.set_direction(dir);
    // Replaces a PARAM_STOREY left from the stairs; with that value greeting_advance would stay in
    // GREET_WALK after the walk instead of going on to wait.
    u.task.param = UnitRecept::PARAM_WALK;
    if (u.issue_order(UnitOrder::set(ORDER_MOVE, 0, i16(x), i16(y), 1)) == ORDER_REFUSED) u.task_advance(0);
}

void wait_and_greet(UnitRecept& u) {
    ItemRecept* desk = desk_of(u.target_items[Unit::kWorkItem]);
    const i32 own = desk ? desk->find_user_slot(u.id) : -1;
    Unit* guest = desk && own >= 1 ? unit_array.get(desk->get_user(own - 1)) : nullptr;
    UnitCustomer* c = guest ? guest->as_customer() : nullptr;
    // Without a guest the task does not linger here: it gives up the place and starts over, so the
    // next search can choose a desk where somebody is waiting.
    if (!c) {
        u.task.param = UnitRecept::PARAM_NO_GUEST;
        u.task_advance(0);
        return;
    }
    // The guest has the place but is not ready to be greeted. Nothing advances, so the same check
    // runs again at the next process call.
    if (c->task.id != UNIT_CUSTOMER_TASK_HAVE_MEAL || c->task.state != MEAL_GREETED) return;
    // Remembered for greeting_advance, which hands the guest to judge_staff after the greeting and
    // then clears it.
    u.partner = i16(c->id);
    const i16 length = u.greeting_length();
    // Set before the orders go out, so that a greeting that fails leads to a step aside and is not
    // taken for a missing guest.
    u.task.param = UnitRecept::PARAM_GREETING;
    i32 x = 0, y = 0, dir = 0;
    use_position(*desk, own, u.id, &x, &y, &dir);
    u.issue_order(UnitOrder::set(ORDER_GREETING, 0, i16(x), i16(y), 0));
    c->issue_order(UnitOrder::set(ORDER_GREETED, 0, i16(x), i16(y), length));
}

// Runs at GREET_LEAVE and again when the task ends; the second call finds work item 0 and changes
// nothing.
void leave_desk(Unit& u) {
    if (Item* desk = item_array.get(u.target_items[Unit::kWorkItem])) desk->release_user(u.id);
    u.target_items[Unit::kWorkItem] = 0;
}

}  // namespace

const TaskHandlers kReceptTasks[2] = {
    {UnitRecept::greeting_start, UnitRecept::greeting_process, UnitRecept::greeting_advance, UnitRecept::greeting_end,
     nullptr, nullptr},
    storey_task::handlers<UnitRecept::GO_FLOOR_STAND>(),
};

TaskTable UnitRecept::task_table() const { return TaskTable{TASK_GREETING, 2, kReceptTasks}; }

void UnitRecept::start_default_task() {
    if (!task.id) start_task(TASK_GREETING, 0);
}

// The animation's end minus its start: a record from 400 to 2400 gives 2000. A result of 0 means
// not found yet, so the next call tries again.
i16 UnitRecept::greeting_length() {
    if (!greeting_ms && anim_set) {
        const char* name = get_action_anim_name(kGreetingAction, ACTION_KIND_UNIT, nullptr, anim_set);
        const AnimDef::Found found = anim_set->find_animation(name, OWNER_UNIT, this);
        if (const AnimRecord* r = anim_set->get_animation(found.number, found.part))
            greeting_ms = i16(r->end - r->start);
    }
    return greeting_ms;
}

// Looks in three passes: a waiting guest nobody faces, then a place where this unit already
// stands, then the nearest desk with a free place. Null with slot 0 means no desk, null with
// kStayHere means stay; a desk comes with the receptionist's place to claim.
ItemRecept* UnitRecept::find_desk(i32* slot) {
    *slot = 0;
    const Firm* firm = get_firm();
    if (!firm) return nullptr;
    // These lists belong to the unit array and are shared, so a caller must not keep anything of
    // its own in them across this call.
    DynArray& all = unit_array.scratch_a;
    DynArray& own_floor = unit_array.scratch_b;
    all.clear(false);
    own_floor.clear(false);
    for (i32 f = firm->floor_count(); f >= 1; --f) {
        const Floor* floor = firm->get_floor(f);
        // Filled from the last item to the first and later read from the end, so desks are tried
        // in their floor order.
        for (i32 i = floor ? floor->loose_items.count : 0; i >= 1; --i) {
            Item* item = floor->get_loose_item(i);
            ItemRecept* desk = item ? item->as_recept() : nullptr;
            if (!desk || desk->is_removing()) continue;
            all.append(&desk->id);
            if (desk->floor == floor_id) own_floor.append(&desk->id);
        }
    }
    auto desk_at = [](DynArray& list, i32 i) { return desk_of(*static_cast<i32*>(list.get(i))); };

    // A guest waiting at a place nobody faces is served first, however many
    // receptionists there are: a lone receptionist who stayed at the other
    // place of its desk would leave that guest waiting until it gives up.
    ItemRecept* best = nullptr;
    i32 best_score = 0;
    for (i32 i = all.count; i >= 1; --i) {
        ItemRecept* desk = desk_at(all, i);
        for (i32 k = 0; k < 2 && desk; ++k) {
            if (!slot_taken(*desk, kGuestSlots[k]) || !slot_free(*desk, kReceptSlots[k])) continue;
            const i32 score = desk_score(*this, *desk);
            // Scores are never above 0, the starting value, so the first candidate must get in
            // through the null test. On a tie the desk tried earlier stays.
            if (!best || score > best_score) {
                best = desk, best_score = score, *slot = kReceptSlots[k];
                // Both places of a desk have the same score, so the second cannot improve on the
                // first.
                break;
            }
        }
    }
    if (best) return best;
    for (i32 i = own_floor.count; i >= 1; --i) {
        ItemRecept* desk = desk_at(own_floor, i);
        for (i32 k = 0; k < 2 && desk; ++k) {
            if (!slot_free(*desk, kReceptSlots[k])) continue;
            i32 x = 0, y = 0, dir = 0;
            if (!use_position(*desk, kReceptSlots[k], id, &x, &y, &dir) || x != cell_x() || y != cell_y()) continue;
            if (slot_taken(*desk, kGuestSlots[k])) {
                *slot = kReceptSlots[k];
                return desk;
            }
            *slot = kStayHere;
            // No desk is returned and so none is claimed: the place stays free, and the task
            // starts over with a new search that notices an arriving guest.
            return nullptr;
        }
    }
    for (i32 i = all.count; i >= 1; --i) {
        ItemRecept* desk = desk_at(all, i);
        if (!desk || (!slot_free(*desk, kReceptSlots[0]) && !slot_free(*desk, kReceptSlots[1]))) continue;
        const i32 score = desk_score(*this, *desk);
        if (!best || score > best_score) best = desk, best_score = score;
    }
    if (!best) return nullptr;
    // With both places free one is drawn at random: a draw of 2 takes kReceptSlots[1], which is
    // place 3.
    const bool first = slot_free(*best, kReceptSlots[0]), second = slot_free(*best, kReceptSlots[1]);
    *slot = first && second ? kReceptSlots[misc.random_range(1, 2) - 1] : first ? kReceptSlots[0] : kReceptSlots[1];
    return best;
}

// ---- GREETING --------------------------------------------------------------------------------

void UnitRecept::greeting_start(Unit& u) { set_state(u, GREET_BEGIN); }

void UnitRecept::greeting_process(Unit& u) {
    UnitRecept& r = recept(u);
    switch (u.task.state) {
    case GREET_BEGIN: u.task_advance(1); return;
    case GREET_CHOOSE: choose(r); return;
    case GREET_WALK: walk(r); return;
    case GREET_WAIT: wait_and_greet(r); return;
    case GREET_STEP_ASIDE: r.step_aside(); return;
    case GREET_LEAVE:
        // The place must be free before the task starts over, as find_desk passes over places with
        // a user, even when that user is this receptionist.
        leave_desk(u);
        u.task_advance(1);
        return;
    default: return;
    }
}

void UnitRecept::greeting_advance(Unit& u, i16 success) {
    i32& state = u.task.state;
    const i16 param = u.task.param;
    if (success) {
        switch (state) {
        case GREET_BEGIN: state = GREET_CHOOSE; return;
        case GREET_CHOOSE: state = GREET_WALK; return;
        case GREET_WALK:
            // Success after PARAM_STOREY only means the stairs are done; the walk to the desk
            // itself is still to come.
            if (param != PARAM_STOREY) state = GREET_WAIT;
            return;
        case GREET_WAIT:
            // Must come before the partner is cleared. wait_and_greet itself never reports
            // success, so a missing guest does not lead to a judgement.
            rule_hooks.judge_staff(i16(u.id), u.partner);
            u.partner = 0;
            state = GREET_LEAVE;
            return;
        case GREET_STEP_ASIDE: state = GREET_LEAVE; return;
        case GREET_LEAVE: u.resume_task(1); return;
        default: return;
        }
    }
    switch (state) {
    case GREET_CHOOSE: state = param == PARAM_STAY ? GREET_LEAVE : GREET_STEP_ASIDE; return;
    case GREET_WALK: state = GREET_STEP_ASIDE; return;
    case GREET_WAIT: state = param == PARAM_GREETING ? GREET_STEP_ASIDE : GREET_LEAVE; return;
    // A failed step aside goes on just like a successful one, so a receptionist who is hemmed in
    // still releases the desk.
    case GREET_STEP_ASIDE: state = GREET_LEAVE; return;
    default: return;
    }
}

// Also covers a task that ends before GREET_LEAVE, where the claimed place would otherwise stay
// blocked for the others.
void UnitRecept::greeting_end(Unit& u) { leave_desk(u); }
