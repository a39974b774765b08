// The GO_FLOOR task shared by customers and staff (unit_storey.h). Every
// failed attempt on the stairs (a target outside the firm's storeys, no free
// stair, a stair order that failed) counts; the fourth failure in a row
// ends the task with failure.
#include "game/business/firm.h"
#include "game/interior/floor.h"
#include "game/interior/item.h"
#include "game/units/unit_storey.h"

namespace {

constexpr u8 kMaxStairRetries = 3;

}  // namespace

namespace storey_task {

void process(Unit& u, i32 stand_state) {
    if (u.task.state == stand_state) {
        if (!u.is_seated())
            u.task_advance(1);
        else if (u.stand_up() == ORDER_REFUSED)
            u.task_advance(0);
        return;
    }
    if (u.task.state != stand_state + 1) return;
    Firm* firm = u.get_firm();
    Floor* floor = u.get_floor();
    const i32 target = u.task.param;
    if (!firm || !floor || target <= 0 || target > firm->floor_count()) {
        u.task_advance(0);
        return;
    }
    if (target == floor->level) {
        u.task_advance(1);
        return;
    }
    ItemPlacement stair;
    stair.clear();
    const i32 id = floor->pick_random_free_item(ITEM_CLASS_STAIR, 0, 0, &stair);
    if (!id) {
        u.task_advance(0);
        return;
    }
    const i32 order = target > floor->level ? ORDER_USE_STAIR_UP : ORDER_USE_STAIR_DOWN;
    u.issue_order(UnitOrder::set(order, id, stair.x1, stair.y1, 0));
}

void advance(Unit& u, i16 success, i32 stand_state) {
    const Floor* floor = u.get_floor();
    if (success) {
        if (u.task.state == stand_state) {
            u.task.state = stand_state + 1;
        } else if (floor && floor->level == u.task.param) {
            u.resume_task(1);
        } else {
            u.task.retries = 0;
        }
        return;
    }
    if (u.task.state == stand_state + 1 && u.task.retries < kMaxStairRetries) {
        ++u.task.retries;
        return;
    }
    u.resume_task(0);
}

}  // namespace storey_task
