// The performer's two tasks: PERFORM (to its spot on the stage, then its clip
// for as long as the show lasts) and GO_FLOOR (the stairs to the stage's
// storey, shared with the customers). Neither result of an advance moves a
// performer out of playing: only the show's end, which removes the unit,
// stops it.
#include "game/units/unit_perform.h"

#include "game/interior/floor.h"
#include "game/res/id_list.h"
#include "game/interior/item.h"
#include "game/interior/item_stage.h"
#include "game/res/item_res.h"
#include "game/res/perform_group_res.h"
#include "game/units/unit_storey.h"

namespace {

UnitPerform& as_perform(Unit& u) { return static_cast<UnitPerform&>(u); }

void set_state(Unit& u, i32 state) { u.task.state = u.task.prev_state = state; }

// The stage, when the performer holds it, is released and forgotten.
void free_stage(Unit& u) {
    i32& stage = u.target_items[UnitPerform::kStageItem];
    if (Item* item = item_array.get(stage)) item->release_user(u.id);
    stage = 0;
}

void perform_start(Unit& u) { set_state(u, UnitPerform::PERFORM_START); }

void go_to_spot(UnitPerform& p) {
    const PerformGroup* group = p.get_performer();
    ItemStage* stage = group ? group->get_stage() : nullptr;
    const Floor* on = stage ? floor_array.get(stage->floor) : nullptr;
    if (!stage || !on) {
        p.task_advance(0);
        return;
    }
    i32 x = 0, y = 0, z = 0, dir = 0;
    stage->get_performer_spot(p.member_record, &x, &y, &z, &dir);
    p.target_items[UnitPerform::kStageItem] = stage->id;
    if (stage->find_user_slot(p.id) < 0) stage->assign_user(p.id, -1);
    if (stage->floor != p.floor_id) {
        p.task.param = UnitPerform::WAIT_GO_FLOOR;
        p.push_task(0);
        p.start_task(UnitPerform::TASK_GO_FLOOR, on->level);
        return;
    }
    p.task.param = UnitPerform::WAIT_WALK;
    // The move turns the performer to the spot's facing once there.
    p.facing.set_direction(u8(dir));
    p.order_facing.set_direction(u8(dir));
    p.issue_order(UnitOrder::set(ORDER_MOVE, 0, i16(x), i16(y), 1));
}

void perform_process(Unit& u) {
    UnitPerform& p = as_perform(u);
    switch (u.task.state) {
    case UnitPerform::PERFORM_START: u.task_advance(1); return;
    case UnitPerform::PERFORM_TO_SPOT: go_to_spot(p); return;
    case UnitPerform::PERFORM_PLAY: {
        // The task steps only while the unit is free, so this starts the
        // clip again each time it has played through.
        const PerfGroupUnit* member = perform_group_res.get_unit(p.member_record);
        u.play_clip(member ? member->sequence : 0);
        return;
    }
    case UnitPerform::PERFORM_WALK_OFF: {
        const Floor* floor = u.get_floor();
        i32 x = 0, y = 0;
        if (floor && floor->find_random_free_cell(&x, &y, 0))
            u.issue_order(UnitOrder::set(ORDER_MOVE, 0, i16(x), i16(y), 0));
        else
            u.task_advance(0);
        return;
    }
    case UnitPerform::PERFORM_DONE:
        free_stage(u);
        u.task_advance(1);
        return;
    default: return;
    }
}

void perform_advance(Unit& u, i16 result) {
    i32& state = u.task.state;
    if (result) {
        switch (state) {
        case UnitPerform::PERFORM_START: state = UnitPerform::PERFORM_TO_SPOT; break;
        case UnitPerform::PERFORM_TO_SPOT:
            // Just arrived on the stage's storey: the walk to the spot is next.
            if (u.task.param != UnitPerform::WAIT_GO_FLOOR) state = UnitPerform::PERFORM_PLAY;
            break;
        case UnitPerform::PERFORM_WALK_OFF: state = UnitPerform::PERFORM_DONE; break;
        case UnitPerform::PERFORM_DONE: u.resume_task(1); break;
        default: break;
        }
        return;
    }
    if (state == UnitPerform::PERFORM_TO_SPOT)
        state = UnitPerform::PERFORM_WALK_OFF;
    else if (state == UnitPerform::PERFORM_WALK_OFF)
        state = UnitPerform::PERFORM_DONE;
}

void perform_end(Unit& u) { free_stage(u); }

const TaskHandlers kPerformTaskHandlers[2] = {
    {perform_start, perform_process, perform_advance, perform_end, nullptr, nullptr},
    storey_task::handlers<UnitPerform::GO_FLOOR_STAND_UP>(),
};

}  // namespace

TaskTable UnitPerform::task_table() const { return TaskTable{TASK_PERFORM, 2, kPerformTaskHandlers}; }

void UnitPerform::init_class(i32, i32, i32 group) {
    performer_id = i16(group);
    flags &= u8(~FLAG_STANDING);
}

void UnitPerform::start_default_task() {
    if (!task.id) start_task(TASK_PERFORM, 0);
}

PerformGroup* UnitPerform::get_performer() const { return perform_group_array.get(performer_id); }

Item* UnitPerform::find_stage_prop(const char* name) const {
    const PerformGroup* group = get_performer();
    const ItemStage* stage = group ? group->get_stage() : nullptr;
    const i16 info = name && stage ? item_res.find_info_by_name(name) : 0;
    if (!info) return nullptr;
    for (i32 i = stage->props.count; i >= 1; --i) {
        Item* prop = item_array.get(id_list_at(stage->props, i));
        if (prop && prop->info == info && prop->as_perform()) return prop;
    }
    return nullptr;
}
