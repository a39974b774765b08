// The GO_FLOOR subtask shared by customers and performers (go_floor_task.h).
#include "game/units/go_floor_task.h"

#include "game/business/firm.h"
#include "game/interior/floor.h"
#include "game/interior/item.h"
#include "game/units/unit.h"

namespace {

// Failures with the counter at 0, 1 and 2 are tried again; the next one in a row, with it at 3,
// ends the subtask.
constexpr i32 kMaxStairRetries = 3;

}  // namespace

void go_floor_start(Unit& u, GoFloorStates s) { u.task.state = u.task.prev_state = s.stand_up; }

void go_floor_process(Unit& u, GoFloorStates s) {
    if (u.task.state == s.stand_up) {
        if (!u.is_seated())
            u.task_advance(1);
        else if (u.stand_up() == ORDER_REFUSED)
            u.task_advance(0);
        return;
    }
    if (u.task.state != s.stairs) return;
    Firm* firm = u.get_firm();
    Floor* floor = u.get_floor();
    const i32 target = u.task.param;
    // Storeys count from 1, so in a firm with three floors targets 0 and 4 both fail, and each
    // such failure uses up a retry like a missing stair does.
    if (!firm || !floor || target <= 0 || target > firm->floor_count()) {
        u.task_advance(0);
        return;
    }
    // A subtask begun on the target storey succeeds here without an order.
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

void go_floor_advance(Unit& u, i16 result, GoFloorStates s) {
    const Floor* floor = u.get_floor();
    if (result) {
        if (u.task.state == s.stand_up) {
            u.task.state = s.stairs;
        } else if (floor && floor->level == u.task.param) {
            u.resume_task(1);
        } else {
            // A stair taken without reaching the target keeps the state, so the next process call
            // picks another stair; failures before it no longer count.
            u.task.retries = 0;
        }
        return;
    }
    if (u.task.state == s.stairs && u.task.retries < kMaxStairRetries) {
        ++u.task.retries;
        return;
    }
    u.resume_task(0);
}
