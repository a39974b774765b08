// Unit tasks: the current task, the stack of at most three tasks set aside
// beneath it, and the class dispatchers that find a task's handlers in the
// class's table. A task id outside the class's range is refused before any
// table is indexed (scripts name tasks of any class). A script may interrupt
// a unit with an order; the task it set aside comes back with finish_task.
#include "engine/base/misc.h"
#include "engine/model/actor.h"
#include "game/interior/floor.h"
#include "game/interior/item.h"
#include "game/interior/seating.h"
#include "game/units/unit.h"
#include "game/units/unit_customer.h"

// Yields null when the class has no table or the id lies outside first to first + count - 1, and
// the dispatchers below then do nothing. With first 20 and count 5, id 24 gives index 4 and id 25
// gives null.
const TaskHandlers* Unit::task_handlers() const {
    const TaskTable t = task_table();
    if (!t.handlers || task.id < t.first || task.id >= t.first + t.count) return nullptr;
    return &t.handlers[task.id - t.first];
}

void Unit::task_start() {
    if (const TaskHandlers* h = task_handlers(); h && h->start) h->start(*this);
}

// The handler runs before the id is cleared, since the lookup depends on task.id. The other task
// fields keep their values.
void Unit::task_end() {
    if (const TaskHandlers* h = task_handlers(); h && h->end) h->end(*this);
    task.id = 0;
}

void Unit::task_process() {
    if (!is_free_for_task() && (as_customer() || action.id != ACTION_SIT_IDLE)) return;
    if (!task.id) {
        // The restored task is not processed in this call; its process handler waits for the next
        // one.
        if (saved_task_count > 0) pop_task();
        return;
    }
    if (const TaskHandlers* h = task_handlers(); h && h->process) h->process(*this);
}

void Unit::task_advance(i16 argument) {
    if (!task.id) return;
    // Recorded before the handler runs, because the handler may change task.state.
    task.prev_state = task.state;
    if (const TaskHandlers* h = task_handlers(); h && h->advance) h->advance(*this, argument);
}

void Unit::task_extra_a() {
    if (const TaskHandlers* h = task_handlers(); h && h->extra) h->extra(*this);
}

void Unit::task_reinit() {
    if (const TaskHandlers* h = task_handlers(); h && h->reinit) h->reinit(*this);
}

i32 Unit::start_task(i32 task_id, i16 param) {
    const TaskTable t = task_table();
    // Checked before stop, so a refused id leaves the current task and the stack untouched.
    if (task_id < t.first || task_id >= t.first + t.count) return 0;
    stop(false);
    task.clear();
    task.id = task_id;
    task.param = param;
    task.start_time = action_clock();
    task_start();
    return 1;
}

// When the idle order is not taken at once, a soft stop returns that result and sets skip_advance.
// A hard stop writes the idle order and action directly and reports ORDER_TAKEN.
i32 Unit::stop(bool hard) {
    for (float& t : lean_target) t = 0;
    if (!task.id) return ORDER_TAKEN;
    end_all_tasks();
    const i32 idle = is_seated() ? ORDER_SIT_IDLE : ORDER_STOP;
    const i32 result = issue_order(UnitOrder::set(idle, 0, 0, 0, 0));
    if (result == ORDER_TAKEN) return result;
    if (!hard) {
        skip_advance = 1;
        return result;
    }
    order = UnitOrder::set(idle, 0, 0, 0, 0);
    set_action(UnitAction::set(idle == ORDER_SIT_IDLE ? ACTION_SIT_IDLE : ACTION_IDLE, 0, 0, 0), 0);
    return ORDER_TAKEN;
}

void Unit::push_task(u8 reason) {
    // A full stack leaves the current task in place, neither saved nor cleared, so
    // start_script_order tests for room first.
    if (saved_task_count >= kMaxSavedTasks) return;
    saved_tasks[saved_task_count++] = task;
    task.clear();
    push_reason = reason;
}

void Unit::pop_task() {
    if (saved_task_count <= 0) return;
    task = saved_tasks[--saved_task_count];
}

// The finished task's end handler is not called here. The task beneath receives the result through
// its own advance handler, so task may already be another one when this returns to the calling
// handler. Under FLAG_SCRIPT the saved task stays on the stack until finish_task.
void Unit::resume_task(i16 argument) {
    last_task = task;
    if (!(flags & FLAG_SCRIPT) && saved_task_count > 0) {
        pop_task();
        task_advance(argument);
    } else {
        task.id = 0;
    }
}

void Unit::end_all_tasks() {
    if (task.id) task_end();
    while (saved_task_count > 0) {
        // Each saved task must become the current one, because task_end finds its handlers through
        // task.id.
        pop_task();
        task_end();
    }
    clear_used_items();
}

void Unit::set_task(i32 id_value) {
    task.id = id_value;
    task.start_time = action_clock();
}

i32 Unit::start_script_order(const UnitOrder& given) {
    if (saved_task_count >= kMaxSavedTasks) return ORDER_REFUSED;
    saved_order = order;
    const i32 result = issue_order(given);
    if (result == ORDER_REFUSED) {
        order = saved_order;
        return ORDER_REFUSED;
    }
    // Pushed only once the order is accepted or pending, so a refusal leaves the task running and
    // the old order restored.
    push_task(0);
    flags |= FLAG_SCRIPT;
    hide_table_ornaments();
    return result;
}

i32 Unit::pause_with_order(const UnitOrder& given) {
    if (task.state == kTaskStateUnbroken) return ORDER_REFUSED;
    return start_script_order(given);
}

bool Unit::can_take_script_order() {
    if (saved_task_count >= kMaxSavedTasks || (flags & FLAG_SCRIPT)) return false;
    return accept_order(is_seated() ? ORDER_SIT_IDLE : ORDER_STOP, true) != ORDER_REFUSED;
}

bool Unit::is_free_to_talk() {
    return task.state != kTaskStateUnbroken && !(flags & FLAG_SCRIPT) && can_take_script_order();
}

void Unit::finish_task() {
    flags &= u8(~FLAG_SCRIPT);
    // A task begun during the script is ended before pop_task overwrites it.
    if (task.id) task_end();
    pop_task();
    if (issue_order(saved_order) == ORDER_PENDING && !has_pending_order()) skip_advance = 1;
    hide_table_ornaments();
}

void Unit::hide_table_ornaments() {
    UnitCustomer* customer = as_customer();
    if (!customer || customer->get_encounter()) return;
    Item* use = item_array.get(target_items[kUseItem]);
    ItemDiningChair* chair = use ? use->as_dining_chair() : nullptr;
    const ItemDiningTable* table = chair ? chair->get_table() : nullptr;
    const Floor* floor = get_floor();
    if (!table || !floor) return;
    for (i32 i = floor->all_items.count; i >= 1; --i) {
        Item* item = floor->get_item(i);
        if (!item || item->item_class != kOrnamentClass || item->placement_code() != kOrnamentCode) continue;
        // Bounds are inclusive: a table spanning x 4 to 6 meets an ornament spanning 6 to 7, but
        // not one starting at 7. Both axes must overlap.
        const bool overlaps =
            item->x1 <= table->x2 && table->x1 <= item->x2 && item->y1 <= table->y2 && table->y1 <= item->y2;
        if (!overlaps) continue;
        // Items keep no link to another item: the ornament alone is hidden.
        if (Actor* actor = item->get_actor()) actor->visible = 0;
    }
}
