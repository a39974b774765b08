// Script functions of the ACTION keyword: a scene gives its characters
// orders by name (walking, sitting, using the furniture of the place),
// custom animation clips, tasks, turns and looks, and a WAIT on an order or
// a task lasts until the unit is done with it.

#include "game/interior/floor.h"
#include "game/interior/item.h"
#include "game/interior/item_use.h"
#include "game/interior/place.h"
#include "game/res/anim_sequence.h"
#include "game/script/func_vocabulary.h"
#include "game/units/unit.h"
#include "game/units/unit_names.h"

namespace {

// The order a unit shows when a script's order has run its course.
constexpr i32 kOrderDone = 32;
// The search radius round another unit's cell for a cell to walk to.
constexpr u8 kGotoRings = 10;
constexpr i32 kAnyRoom = -1;

// The orders whose target is an item of the place: the unit goes to the
// item's own cell whatever cell the script gave.
constexpr i32 kItemOrders[] = {4, 5, 7, 8, 10, 11, 12, 13, 25, 26, 27, 28, 41, 42, 43, 45, 46, 47, 48, 52, 54, 55, 99};

bool targets_item(i32 order) {
    for (i32 id : kItemOrders)
        if (id == order) return true;
    return false;
}

Unit* unit_of(const FuncCall& call, i32 n) { return call.unit_arg(n, UNIT_HOLDER_OR_PLACE_PLAYER); }

// Idle with nothing pending and nothing to do, or done with a script order.
bool order_finished(const Unit& unit) {
    auto resting = [](i32 order) { return order == ORDER_STOP || order == ORDER_SIT_IDLE; };
    const bool idle = resting(unit.order.id) && resting(unit.pending_order.id) && Unit::is_idle_action(unit.action.id);
    return idle || unit.order.id == kOrderDone;
}

// ---- orders ------------------------------------------------------------------------

// (unit [, order name [, target [, x, y, parameter]]]); what is missing is
// an empty name or 0.
void give_order(const FuncCall& call) {
    Unit* unit = unit_of(call, 1);
    if (!unit) return;
    const i32 order = order_name_to_id(call.text_arg(2));
    const i32 target = call.int_arg(3);
    i32 x = call.int_arg(4), y = call.int_arg(5);
    if (targets_item(order)) {
        Place* place = script_lookup::current_place();
        if (place && item_array.get(target)) {
            ItemPlacement placement{};
            place->get_item_placement(target, &placement);
            x = placement.x1, y = placement.y1;
        }
    }
    call.result_int(unit->issue_order(UnitOrder::set(order, target, i16(x), i16(y), i16(call.int_arg(6)))));
}

void give_order_custom(const FuncCall& call) {
    Unit* unit = unit_of(call, 1);
    if (!unit) return;
    unit->play_clip(cust_anim_res.find(call.text_arg(2)));
    call.result_int(unit->order.id == ORDER_CUSTOM ? ORDER_TAKEN : ORDER_REFUSED);
}

void order_is_finished(const FuncCall& call) {
    if (const Unit* unit = unit_of(call, 1)) call.result_int(order_finished(*unit) ? 1 : 0);
}

// A unit that no longer exists has nothing left to wait for.
bool order_over(const FuncCall& call) {
    const Unit* unit = call.unit_arg(1, UNIT_HOLDER_OR_PLACE_PLAYER);
    return !unit || order_finished(*unit);
}

void morph_start(const FuncCall& call) {
    if (Unit* unit = unit_of(call, 1)) unit->morph_start();
}

void morph_end(const FuncCall& call) {
    if (Unit* unit = unit_of(call, 1)) unit->morph_end();
}

// ---- tasks -------------------------------------------------------------------------

void set_task(const FuncCall& call) {
    Unit* unit = unit_of(call, 1);
    if (unit) call.result_int(unit->start_task(task_name_to_id(call.text_arg(2)), i16(call.int_arg(3))));
}

bool task_over(const FuncCall& call) {
    const Unit* unit = call.unit_arg(1, UNIT_HOLDER_OR_PLACE_PLAYER);
    return !unit || unit->task.id == 0;
}

void stop_task(const FuncCall& call) {
    if (Unit* unit = unit_of(call, 1)) unit->stop(false);
}

void task_is_finished(const FuncCall& call) {
    if (const Unit* unit = unit_of(call, 1)) call.result_int(unit->task.id == 0 ? 1 : 0);
}

void accepted(const FuncCall&) {}

// The unit rests in its seat or where it stands until "resume".
void pause(const FuncCall& call) {
    Unit* unit = unit_of(call, 1);
    if (!unit) return;
    const u16 rest = unit->is_seated() ? ORDER_SIT_IDLE : ORDER_STOP;
    call.result_int(unit->pause_with_order(UnitOrder::set(rest, 0, 0, 0, 0)));
}

void resume(const FuncCall& call) {
    if (Unit* unit = unit_of(call, 1)) unit->finish_task();
}

// ---- walking to, turning to and looking at -------------------------------------------------

void walk_near(const FuncCall& call, Unit* unit, i32 cell_x, i32 cell_y) {
    Place* place = script_lookup::current_place();
    i32 x = 0, y = 0;
    if (!place || !place->find_free_cell(cell_x, cell_y, &x, &y, kAnyRoom, kGotoRings, false)) return;
    call.result_int(unit->issue_order(UnitOrder::set(ORDER_MOVE, 0, i16(x), i16(y), 0)));
}

void goto_unit(const FuncCall& call) {
    Unit* unit = unit_of(call, 1);
    const Unit* other = unit_of(call, 2);
    if (unit && other) walk_near(call, unit, other->cell_x(), other->cell_y());
}

void goto_item(const FuncCall& call) {
    Unit* unit = unit_of(call, 1);
    const Item* item = item_array.get(call.int_arg(2));
    if (unit && item) walk_near(call, unit, item->x1, item->y1);
}

void turn_towards_unit(const FuncCall& call) {
    Unit* unit = unit_of(call, 1);
    const Unit* other = unit_of(call, 2);
    if (unit && other && unit != other) unit->face_toward(i16(other->id));
}

void look_at_unit(const FuncCall& call) {
    Unit* unit = unit_of(call, 1);
    const Unit* other = unit_of(call, 2);
    if (unit && other && unit != other) unit->look_at_unit(i16(other->id));
}

void look_at_reset(const FuncCall& call) {
    Unit* unit = unit_of(call, 1);
    if (!unit) return;
    for (float& angle : unit->lean_target) angle = 0;
    unit->head_turn_target = 0;
}

const FuncRow kActionRows[] = {
    {"give_order", "i|siiii", give_order, order_over},
    {"give_order_custom", "is", give_order_custom, order_over},
    {"order_is_finished", "i", order_is_finished, order_over},
    {"morph_start", "i", morph_start, nullptr},
    {"morph_end", "i", morph_end, nullptr},
    {"set_task", "i|si", set_task, task_over},
    {"stop_task", "i", stop_task, nullptr},
    {"task_is_finished", "i", task_is_finished, nullptr},
    {"set_action", "*", accepted, nullptr},
    {"unset_idle_action", "*", accepted, nullptr},
    {"unset_talk_action", "*", accepted, nullptr},
    {"pause", "i", pause, nullptr},
    {"resume", "i", resume, nullptr},
    {"goto_unit", "ii", goto_unit, order_over},
    {"goto_item", "ii", goto_item, order_over},
    {"turn_towards_unit", "ii", turn_towards_unit, nullptr},
    {"look_at_unit", "ii", look_at_unit, nullptr},
    {"look_at_reset", "i", look_at_reset, nullptr},
};

}  // namespace

const FuncTable action_table = {kActionRows, i32(sizeof kActionRows / sizeof kActionRows[0])};
