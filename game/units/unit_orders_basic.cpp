// The orders that move a unit or change its posture: standing idle, the
// seated idle and wait, moving to a cell, taking and leaving chairs and
// booth seats, the four kinds of stairs with their waypoint walk between
// storeys, and passing a restroom door. Each start handler sets the first
// action; each process handler runs when an action completes and sets the
// next, or reports the order done.
#include <cmath>
#include <cstdlib>

#include "engine/base/error.h"
#include "engine/base/misc.h"
#include "game/business/firm.h"
#include "game/state/game_clock.h"
#include "game/res/game_play.h"
#include "game/interior/floor.h"
#include "game/interior/item.h"
#include "game/interior/item_doors.h"
#include "game/res/item_res.h"
#include "game/res/model_res.h"
#include "game/units/unit.h"

namespace {

// Only placements of ITEM_CLASS_CHAIR get as far as these codes. Code 9 can be entered from the
// front or the back, codes 6 and 7 take the booth order, and sit_on_seat turns down any other code
// with 0.
constexpr i32 kChairTypeCode = 9;
constexpr i32 kBoothTypeA = 6, kBoothTypeB = 7;
// Item animations the seats and doors play with the unit.
constexpr i16 kSeatSlideIn = 24, kSeatSlideOut = 36, kSeatSlideOutEnd = 38;
constexpr i16 kDoorEnter = 6, kDoorExit = 7;
// Passed to find_free_cell wherever a unit has to be put down after a stair or a restroom door.
constexpr u8 kFreeCellRings = 10;

// Stair waypoints in the stair's own frame for direction 0.
struct Waypoint3 {
    // The middle of the unit's body, not the footprint corner that pos_x and pos_y hold, so
    // stair_step adds or takes off one cell when converting between them.
    float x, y, z;
    u8 dir;
};
constexpr i32 kWaypoints = 6;
// In each of these tables the height changes only on the legs into points 1 and 5, and the
// direction changes only at points 3 and 4. stair_step hard-codes those four indices, so a table
// with another shape needs changes there too.
constexpr Waypoint3 kUp[kWaypoints] = {{80, -8, 0, 4},  {80, 72, 64, 4}, {80, 96, 64, 4},
                                       {48, 96, 64, 6}, {48, 88, 64, 0}, {48, 8, 160, 0}};
constexpr Waypoint3 kDownFirst[kWaypoints] = {{16, 8, 0, 4},      {16, 88, 224, 4},  {16, 128, 224, 4},
                                              {112, 128, 224, 2}, {112, 72, 224, 0}, {112, -8, 160, 0}};
constexpr Waypoint3 kDownSecond[kWaypoints] = {{16, 8, 160, 4},   {16, 88, 64, 4},  {16, 128, 64, 4},
                                               {112, 128, 64, 2}, {112, 72, 64, 0}, {112, -8, 0, 0}};
// The two sets of stair actions, each: up waypoints 0..5, exit up, down
// waypoints 0..5, exit down.
constexpr i32 kStairFirstSet = ACTION_STAIR_UP, kStairSecondSet = ACTION_STAIR_UP_SPECIAL, kStairSetSize = 14;
// Offsets inside one set of 14. The step after waypoint 5 is the exit, so offset 6 is index 6 of
// the way up, and offset 13 becomes 13 - 6 - 1 = 6 on the way down.
constexpr i32 kStairExitUp = 6, kStairExitDown = 13;

// std::atof gives 0 for text that is not a number, and with a factor of 0 a unit would never get
// nearer to waypoint 1 or 5, so the setting has to be a positive number.
float stair_multiplier(const char* key) { return float(std::atof(game_play_text_or_fatal("UNIT", key))); }

// The default branch serves ORDER_USE_STAIR_DOWN_SPECIAL, so callers must pass one of the four
// stair orders.
i32 first_stair_action(i32 order) {
    switch (order) {
    case ORDER_USE_STAIR_UP: return ACTION_STAIR_UP;
    case ORDER_USE_STAIR_UP_SPECIAL: return ACTION_STAIR_UP_SPECIAL;
    case ORDER_USE_STAIR_DOWN: return ACTION_STAIR_DOWN;
    default: return ACTION_STAIR_DOWN_SPECIAL;
    }
}

// Half a set is one way: six waypoints and the exit. The result is therefore the first action plus
// 6, which is the exit action.
i32 last_stair_action(i32 order) { return first_stair_action(order) + kStairSetSize / 2 - 1; }

// A unit without a firm counts as not coarse and walks its stairs in full.
bool coarse_mode(const Firm* firm) { return firm && firm->process_mode == FIRM_PROCESS_QUOTA; }

// A stair waypoint in the floor's frame: turned about the centre of the
// stair's footprint by its direction, at the stair's cells.
Waypoint3 stair_point(const Item& stair, const Waypoint3& w) {
    // Clearing the lowest bit leaves one of the four quarter turns 0, 2, 4 and 6.
    const i32 dir = stair.direction & 6;
    // A stair turned by a quarter has its width along y on the floor. Swapping the extents gives
    // w0 and h0 in the stair's own frame, the frame in which the waypoint is still expressed here.
    const bool across = dir == 2 || dir == 6;
    const float w0 = float(across ? stair.y2 - stair.y1 + 1 : stair.x2 - stair.x1 + 1) * Unit::kCell;
    const float h0 = float(across ? stair.x2 - stair.x1 + 1 : stair.y2 - stair.y1 + 1) * Unit::kCell;
    const float dx = w.x - w0 / 2, dy = w.y - h0 / 2;
    float rx = dx, ry = dy;
    // Quarter turns of the offset from the centre. With direction 2 an offset of (10, 0) becomes
    // (0, 10), and with direction 4 it becomes (-10, 0).
    switch (dir) {
    case 2: rx = -dy, ry = dx; break;
    case 4: rx = -dx, ry = -dy; break;
    case 6: rx = dy, ry = -dx; break;
    default: break;
    }
    // x2 is the last cell covered, so the footprint ends at (x2 + 1) cells and the centre is half
    // of x1 + x2 + 1. Cells 4 to 7 give a centre of 6 cells.
    const float cx = float(stair.x1 + stair.x2 + 1) * Unit::kCell / 2;
    const float cy = float(stair.y1 + stair.y2 + 1) * Unit::kCell / 2;
    // Directions run from 0 to 7 and wrap: waypoint direction 6 on a stair of direction 4 gives 10
    // % 8 = 2.
    return Waypoint3{cx + rx, cy + ry, w.z, u8((w.dir + stair.direction) % 8)};
}

}  // namespace

// Gives other code the same points that stair_step walks. Table 0 is up, 1 the first way down, and
// any other value the second; the index is clamped, so -1 reads point 0 and 9 reads point 5.
void stair_waypoint(const Item& stair, i32 table, i32 index, float out[3], u8* direction) {
    const Waypoint3* t = table == 0 ? kUp : table == 1 ? kDownFirst : kDownSecond;
    const Waypoint3 w = stair_point(stair, t[index < 0 ? 0 : index >= kWaypoints ? kWaypoints - 1 : index]);
    out[0] = w.x, out[1] = w.y, out[2] = w.z;
    *direction = w.dir;
}

// ---- standing and seated idles -----------------------------------------------------

void Unit::order_stop_start(ItemPlacement&) {
    // order_stop_process measures the idle time from this stamp.
    idle_stamp = action_clock();
    set_action(UnitAction::set(ACTION_IDLE, 0, 0, 0), 0);
}

// Every path returns 0, so standing idle never reports itself done. Each completed action either
// starts the model's own idle action or plays ACTION_IDLE again.
i32 Unit::order_stop_process() {
    const u32 now = action_clock();
    // A stamp ahead of the clock would make the unsigned difference below wrap, so the count
    // starts afresh from now.
    if (idle_stamp == 0 || idle_stamp > now) idle_stamp = now;
    // The special idle needs a model that defines one and a unit that has stood in ACTION_IDLE for
    // time_ms. With time_ms 5000 and a stamp of 1000, it starts at the first completion from 6000
    // on.
    const ModelUnique* m = model_res.unique(look.unique_model);
    if (m && m->idle_action >= 0 && m->time_ms != 0 && m->first_action >= 0 && action.id == ACTION_IDLE &&
        i32(now - idle_stamp) >= m->time_ms) {
        set_action(UnitAction::set(m->first_action, 0, 0, 0), 0);
        idle_stamp = now;
        return 0;
    }
    // After any other action the idle time counts from the end of that action, which keeps two
    // special idles at least time_ms apart.
    if (action.id != ACTION_IDLE) idle_stamp = now;
    set_action(UnitAction::set(ACTION_IDLE, 0, 0, 0), 0);
    return 0;
}

void Unit::order_sit_idle_start(ItemPlacement&) { set_action(UnitAction::set(ACTION_SIT_IDLE, 0, 0, 0), 0); }

// One completed action is enough; the seated idle set by the start handler stays as it is.
i32 Unit::order_sit_idle_process() { return 1; }

void Unit::order_sit_wait_start(ItemPlacement&) {
    // Minutes of the game clock, unlike idle_stamp, which comes from action_clock.
    wait_stamp = game_clock.minute;
    set_action(UnitAction::set(ACTION_SIT_WAIT, 0, 0, 0), 0);
}

i32 Unit::order_sit_wait_process() {
    // Another action completing here neither ends the wait nor sets anything new.
    if (action.id != ACTION_SIT_WAIT) return 0;
    set_action(UnitAction::set(ACTION_SIT_IDLE, 0, 0, 0), 0);
    return 1;
}

// ---- moving ---------------------------------------------------------------------------

void Unit::order_move_start(ItemPlacement&) {
    // A param other than 0 asks for a final turn. A true result means the turn is still to be
    // played, so no other action may be set over it.
    if (order.param && turn_to_order_facing()) return;
    set_action(UnitAction::set(ACTION_IDLE, 0, 0, 0), 0);
}

// Runs after the walk and again after a turn; the order is done only when no turn remains. As in
// the other process handlers, 0 keeps the order going and 1 ends it.
i32 Unit::order_move_process() {
    if (order.param && turn_to_order_facing()) return 0;
    set_action(UnitAction::set(ACTION_IDLE, 0, 0, 0), 0);
    return 1;
}

// ---- seats ----------------------------------------------------------------------------

i32 Unit::sit_on_seat(const ItemPlacement& seat, i16 param) {
    if (!seat.item || seat.item_class != ITEM_CLASS_CHAIR) return 0;
    // stand_up, seat_chair and the seat animations' owner look the seat up through this slot
    // later. It is written before the type is checked, so it also changes when the call then
    // returns 0.
    target_items[kUseItem] = seat.item->id;
    i32 order_id;
    if (seat.type == kChairTypeCode)
        order_id = must_sit_from_back(seat) ? ORDER_SIT_BACK : ORDER_SIT_FRONT;
    else if (seat.type == kBoothTypeA || seat.type == kBoothTypeB)
        order_id = ORDER_SIT_BOOTH;
    else
        return 0;
    return issue_order(UnitOrder::set(order_id, seat.item->id, seat.x1, seat.y1, param));
}

i32 Unit::stand_up() {
    Item* seat = item_array.get(target_items[kUseItem]);
    // order_stand_up_start resets seat_kind, so a second call during the stand-up finds SEAT_NONE
    // and issues nothing.
    if (!seat || seat_kind == SEAT_NONE) return 0;
    // The order is computed from the seat kind, so the three ORDER_STAND_UP values must follow one
    // another in the same sequence as the SEAT kinds.
    return issue_order(UnitOrder::set(ORDER_STAND_UP_FRONT + seat_kind - SEAT_FRONT, seat->id, seat->x1, seat->y1, 0));
}

// True only when the chair's front place exists and is blocked by something other than this unit.
// A false result therefore does not prove that the front is free.
bool Unit::must_sit_from_back(const ItemPlacement& seat) {
    i32 x, y, dir;
    if (seat.item_class != ITEM_CLASS_CHAIR) {
        error.message("Can't check sit-side!!");
        return false;
    }
    if (!seat.find_use_position(1, &x, &y, &dir, ORDER_SIT_FRONT, id, 0)) return false;
    const Floor* floor = get_floor();
    if (!floor) return false;
    // A unit already standing on the front place would find it taken by its own footprint, so that
    // case is recognised first. The position, the floor and FLAG_FOOTPRINT must all match.
    const bool own = (flags & FLAG_FOOTPRINT) && footprint_x == x * kCell && footprint_y == y * kCell &&
                     floor_id == seat.item->floor;
    return !own && !floor->is_area_open(x, y, x + 1, y + 1, false);
}

void Unit::put_on_seat(const ItemPlacement& seat, bool booth) {
    // The cells held while standing are given back before the body moves; from here the seated
    // unit holds none until take_use_cell claims some again.
    release_footprint();
    move_body_onto_seat(seat);
    // A back sitter keeps the facing it had, while a booth sitter takes that of the seat.
    if (booth) facing.set_direction(seat.direction);
}

void Unit::move_body_onto_seat(const ItemPlacement& seat) {
    // The offsets below place the body's middle on the seat; the position
    // is the corner of the unit's two-cell footprint, a cell up and left of
    // its middle (as the stairs and the view count it).
    const float x = float(seat.x1) * kCell - kCell, y = float(seat.y1) * kCell - kCell;
    // Only the position changes here. For a seat at cell (10, 5) with direction 4, the corner is 9
    // cells + 8 and 4 cells + 16.
    switch (seat.direction & 6) {
    case 2: pos_x = x + 16, pos_y = y + 8; break;
    case 4: pos_x = x + 8, pos_y = y + 16; break;
    case 6: pos_x = x, pos_y = y + 8; break;
    default: pos_x = x + 8, pos_y = y; break;
    }
}

// With a task the unit goes into the seated wait and the order stays open until order_sit_process
// sees ACTION_SIT_WAIT complete. Without one it is done at once.
i32 Unit::seated_end() {
    if (task.id) {
        wait_stamp = game_clock.minute;
        set_action(UnitAction::set(ACTION_SIT_WAIT, 0, 0, 0), 0);
        return 0;
    }
    set_action(UnitAction::set(ACTION_SIT_IDLE, 0, 0, 0), 0);
    return 1;
}

// The result is not needed: order_sit_process handles both a completed walk and a completed turn.
void Unit::order_sit_start(ItemPlacement&) { turn_to_order_facing(); }

// Chains by order: front 22; back 23 to 27; booth 28 or 29. Each ends in seated_end, and the back
// and booth chains move the body onto the seat just before that.
i32 Unit::order_sit_process() {
    ItemPlacement seat;
    seat.clear();
    find_order_item(seat);
    // Called as the sitting animation starts, so the unit already counts as seated while it is
    // still moving.
    const auto sit_down = [this](u8 kind) {
        flags = u8((flags | FLAG_SEATED) & ~FLAG_STANDING);
        seat_kind = kind;
    };
    switch (action.id) {
    case ACTION_WALK:
        if (turn_to_order_facing()) return 0;
        [[fallthrough]];
    case ACTION_TURN:
        if (order.id == ORDER_SIT_FRONT) {
            // A front sitter sits down where it stands: the chair's front use
            // position already puts its body over the seat, so nothing moves.
            if (seat.item_class == ITEM_CLASS_CHAIR) set_action(UnitAction::set(22, 0, 0, 0), 0);
            sit_down(SEAT_FRONT);
        } else if (order.id == ORDER_SIT_BACK) {
            set_action(UnitAction::set(23, 0, 0, 0), 0);
            sit_down(SEAT_BACK);
        } else {
            set_action(UnitAction::set(seat.type == kBoothTypeA ? 28 : 29, 0, 0, 0), 0);
            sit_down(SEAT_BOOTH);
        }
        return 0;
    case 22: return seated_end();
    case 23:
        // The chair slides together with action 24 and is let go when 26 completes, so both ends
        // of the animation must stay paired if the chain changes.
        if (seat.item) add_used_item(seat.item->id, kSeatSlideIn);
        set_action(UnitAction::set(24, 0, 0, 0), 0);
        return 0;
    case 24:
    case 25: set_action(UnitAction::set(action.id + 1, 0, 0, 0), 0); return 0;
    case 26:
        clear_used_items();
        set_action(UnitAction::set(27, 0, 0, 0), 0);
        return 0;
    // The body is moved only after the last sitting action; the earlier ones play from the place
    // behind the chair.
    case 27: put_on_seat(seat, false); return seated_end();
    case 28:
    case 29: put_on_seat(seat, true); return seated_end();
    case ACTION_SIT_WAIT: set_action(UnitAction::set(ACTION_SIT_IDLE, 0, 0, 0), 0); return 1;
    // A sit order can also be running stand-up actions, which is why the stand-up code tests for
    // the ORDER_SIT values as well.
    default: return order_stand_up_process();
    }
}

void Unit::order_stand_up_start(ItemPlacement& seat) {
    flags &= u8(~FLAG_SEATED);
    seat_kind = SEAT_NONE;
    // Only the front case is folded into one value; back and booth orders share the path below.
    const i32 kind = order.id == ORDER_SIT_FRONT || order.id == ORDER_STAND_UP_FRONT ? ORDER_STAND_UP_FRONT : order.id;
    if (kind == ORDER_STAND_UP_FRONT) {
        // Up from the seat where it sat: the front sitter kept its place.
        if (seat.item_class == ITEM_CLASS_CHAIR) set_action(UnitAction::set(33, 0, 0, 0), 0);
        return;
    }
    // take_use_cell decides when this action may end, so the unit stays on its seat while the
    // place beside it is blocked.
    set_action(UnitAction::set(ACTION_FREE_CELL, 0, 0, 0), 0);
}

// Clears the seated state again, because order_sit_process can hand over to it directly. Chains:
// front 33; booth 40 or 41; back 35 to 39.
i32 Unit::order_stand_up_process() {
    flags &= u8(~FLAG_SEATED);
    seat_kind = SEAT_NONE;
    ItemPlacement seat;
    seat.clear();
    find_order_item(seat);
    const bool front = order.id == ORDER_STAND_UP_FRONT || order.id == ORDER_SIT_FRONT;
    const bool booth = order.id == ORDER_STAND_UP_BOOTH || order.id == ORDER_SIT_BOOTH;
    const auto stand = [this]() {
        flags |= FLAG_STANDING;
        set_action(UnitAction::set(ACTION_IDLE, 0, 0, 0), 0);
        return 1;
    };
    if (front) return action.id == 33 ? stand() : 0;
    i32 x, y, dir;
    if (booth) {
        if (action.id == ACTION_FREE_CELL) {
            set_action(UnitAction::set(seat.type == kBoothTypeA ? 40 : 41, 0, 0, 0), 0);
            return 0;
        }
        // The body jumps from the booth to its stand-up place only now, after the animation.
        // Without a use position nothing is set and the order stays open.
        if ((action.id == 40 || action.id == 41) &&
            seat.find_use_position(1, &x, &y, &dir, ORDER_STAND_UP_BOOTH, id, 0)) {
            pos_x = float(x) * kCell, pos_y = float(y) * kCell;
            facing.set_direction(dir);
            return stand();
        }
        return 0;
    }
    switch (action.id) {
    case ACTION_FREE_CELL: set_action(UnitAction::set(35, 0, 0, 0), 0); return 0;
    case 35:
        // Without its chair the chain stops here: no further action is set and the order is not
        // reported done.
        if (seat.item_class != ITEM_CLASS_CHAIR) return 0;
        add_used_item(seat.item->id, kSeatSlideOut);
        set_action(UnitAction::set(36, 0, 0, 0), 0);
        return 0;
    case 36: set_action(UnitAction::set(37, 0, 0, 0), 0); return 0;
    case 37:
        if (seat.item) add_used_item(seat.item->id, kSeatSlideOutEnd);
        set_action(UnitAction::set(38, 0, 0, 0), 0);
        return 0;
    case 38:
        clear_used_items();
        set_action(UnitAction::set(39, 0, 0, 0), 0);
        return 0;
    // The facing is reversed only after the last action, so the whole chain plays with the seated
    // facing.
    case 39: reverse_facing(); return stand();
    default: return 0;
    }
}

// The stand-up of a back or booth seat waits here until the unit may take
// the 2 x 2 cells of the seat's stand-up place.
bool Unit::take_use_cell() {
    // A true result lets the unit go on. Orders that need no place, a missing chair and a chair
    // without a use position all pass without claiming a cell.
    if (order.id != ORDER_STAND_UP_BACK && order.id != ORDER_STAND_UP_BOOTH && order.id != ORDER_SIT_BACK &&
        order.id != ORDER_SIT_BOOTH)
        return true;
    ItemPlacement seat;
    seat.clear();
    if (!find_order_item(seat) || seat.item_class != ITEM_CLASS_CHAIR) return true;
    const bool booth = order.id == ORDER_STAND_UP_BOOTH || order.id == ORDER_SIT_BOOTH;
    i32 x, y, dir;
    if (!seat.find_use_position(1, &x, &y, &dir, booth ? ORDER_STAND_UP_BOOTH : ORDER_STAND_UP_BACK, id, 0))
        return true;
    const Floor* floor = get_floor();
    // The answer false means wait and try again; the area must be open before take_cell claims it.
    if (!floor || !floor->is_area_open(x, y, x + 1, y + 1, false)) return false;
    take_cell(x, y);
    // A back sitter plays the rest of its chain from the claimed place. A booth sitter stays put
    // until order_stand_up_process moves it at the end.
    if (!booth) pos_x = float(x) * kCell, pos_y = float(y) * kCell;
    return true;
}

// ---- stairs -------------------------------------------------------------------------------

void Unit::order_stair_start(ItemPlacement&) {
    // The special stairs keep the unit on one floor and show the upper storey through pos_z, so
    // the way down has to begin at storey height.
    if (order.id == ORDER_USE_STAIR_DOWN_SPECIAL) pos_z = Floor::kStoreyHeight;
    if (turn_to_order_facing()) return;
    set_action(UnitAction::set(first_stair_action(order.id), 0, 0, 0), 0);
}

i32 Unit::order_stair_process() {
    const i32 first = first_stair_action(order.id);
    if (action.id == ACTION_WALK && turn_to_order_facing()) return 0;
    if (action.id == ACTION_WALK || action.id == ACTION_TURN) {
        if (order.id == ORDER_USE_STAIR_DOWN_SPECIAL) pos_z = Floor::kStoreyHeight;
        set_action(UnitAction::set(first, 0, 0, 0), 0);
        return 0;
    }
    // The first waypoint has been reached, so the cells at the foot of the stair are freed for
    // others while the unit climbs.
    if (action.id == first) release_footprint();
    // Moves on one waypoint at a time; the exit action is left to the branch below, which ends the
    // order.
    if (action.id >= first && action.id < last_stair_action(order.id)) {
        set_action(UnitAction::set(action.id + 1, 0, 0, 0), 0);
        return 0;
    }
    if (action.id == last_stair_action(order.id)) {
        set_action(UnitAction::set(ACTION_IDLE, 0, 0, 0), 0);
        return 1;
    }
    return 0;
}

// Moves the unit by one step for the current stair action. It returns 0 while still moving or
// turning, 1 when this action's point is reached, and 2 when the stair or the target storey is
// missing.
i32 Unit::stair_step() {
    // Read on the first call only, so later changes to the settings have no effect while the
    // program runs.
    static const float up_mult = stair_multiplier("UPSTAIR");
    static const float down_mult = stair_multiplier("DOWNSTAI");
    const float s = walk_step_length();
    const Firm* firm = get_firm();
    const bool coarse = coarse_mode(firm);
    // In coarse mode the first set skips its waypoints and goes straight to the exit, which then
    // places the unit without a walk.
    if (coarse && order.id == ORDER_USE_STAIR_UP && action.id != kStairFirstSet + kStairExitUp)
        action.id = kStairFirstSet + kStairExitUp;
    if (coarse && order.id == ORDER_USE_STAIR_DOWN && action.id != kStairFirstSet + kStairExitDown)
        action.id = kStairFirstSet + kStairExitDown;
    Item* stair = item_array.get(order.target);
    if (!stair) {
        give_up_walk();
        return 2;
    }
    // Relies on every action of the second set having a higher number than those of the first.
    const bool second = action.id >= kStairSecondSet;
    // Offset 9 is past the up exit at 6, so it is a down step with index 9 - 6 - 1 = 2.
    const i32 step = action.id - (second ? kStairSecondSet : kStairFirstSet);
    const bool up = step <= kStairExitUp;
    const i32 index = up ? step : step - kStairExitUp - 1;
    const Waypoint3* table = up ? kUp : second ? kDownSecond : kDownFirst;

    const float rx = pos_x + kCell, ry = pos_y + kCell, rz = pos_z;
    // Moves the reference point by s toward (tx, ty, tz) from (fx, fy, fz);
    // true once the target is within s.
    const auto walk_to = [&](float tx, float ty, float tz, float fx, float fy, float fz) {
        const float dist = std::sqrt((tx - rx) * (tx - rx) + (ty - ry) * (ty - ry) + (tz - rz) * (tz - rz));
        // Closer than one step, the unit is set exactly on the target, so it cannot overshoot and
        // swing back and forth.
        if (dist < s) {
            pos_x = tx - kCell, pos_y = ty - kCell, pos_z = tz;
            return true;
        }
        float dx = tx - fx, dy = ty - fy, dz = tz - fz;
        const float len = std::sqrt(dx * dx + dy * dy + dz * dz);
        // Start and target may coincide; dividing by a length of 0 is avoided and the unit just
        // stays.
        if (len > 0) dx /= len, dy /= len, dz /= len;
        pos_x += dx * s, pos_y += dy * s, pos_z += dz * s;
        return false;
    };

    if (index == kWaypoints) {
        // The exit: the free cell beside the stair's last waypoint.
        const Waypoint3 last = stair_point(*stair, table[kWaypoints - 1]);
        Floor* floor = get_floor();
        // Converts the body's middle to the footprint corner cell: a point at 5 cells gives corner
        // 4.
        i32 ex = i32(last.x / kCell) - 1, ey = i32(last.y / kCell) - 1;
        if (floor) floor->find_free_cell(ex, ey, &ex, &ey, -1, kFreeCellRings, false);
        // Applied only on arrival, so the unit keeps its walking direction until it stands in the
        // exit cell.
        ByteAngle exit_facing;
        exit_facing.set_direction(last.dir);
        // Heights are relative to the floor the unit is still on, so the first set's way down ends
        // one storey below zero.
        const float height = up ? Floor::kStoreyHeight : (second ? 0.0f : -Floor::kStoreyHeight);
        if (!coarse && !walk_to(float(ex) * kCell + kCell, float(ey) * kCell + kCell, height, rx, ry, rz)) return 0;
        facing = exit_facing;
        // The unit stays on its floor at storey height, and no cell is claimed for it.
        if (second && up) return 1;
        if (second) {
            pos_z = 0;
            set_cell(floor_id, ex, ey);
            return 1;
        }
        const i16 level = floor ? floor->level : 0;
        // Height starts again from zero on the new floor. Going up from level 1 asks for level 2,
        // going down for level 0.
        pos_z = 0;
        if (!move_to_firm_floor(i16(level + (up ? 1 : -1)), ex, ey)) {
            // The stair leads to a storey the firm does not have: the order fails.
            give_up_walk();
            return 2;
        }
        return 1;
    }
    const Waypoint3 w = stair_point(*stair, table[index]);
    // The only waypoint reached in a straight line from wherever the unit stands; the later ones
    // follow the line from the previous point.
    if (index == 0) {
        if (!coarse && !walk_to(w.x, w.y, w.z, rx, ry, rz)) return 0;
        pos_x = w.x - kCell, pos_y = w.y - kCell, pos_z = w.z;
        facing.set_direction(w.dir);
        return 1;
    }
    // The corners of the landing: the unit turns on the spot first and walks only when the facing
    // is reached.
    if (index == 3 || index == 4) {
        ByteAngle target;
        target.set_direction(w.dir);
        if (!facing.turn_toward(target, 32)) return 0;
    }
    const Waypoint3 from = stair_point(*stair, table[index - 1]);
    // The two legs that change height, where the settings scale the step; the legs on the landing
    // use the plain step.
    const float mult = (index == 1 || index == 5) ? (up ? up_mult : down_mult) : 1.0f;
    const float tx = w.x, ty = w.y, tz = w.z;
    const float dist = std::sqrt((tx - rx) * (tx - rx) + (ty - ry) * (ty - ry) + (tz - rz) * (tz - rz));
    const float ms = s * mult;
    if (dist >= ms) {
        float dx = tx - from.x, dy = ty - from.y, dz = tz - from.z;
        const float len = std::sqrt(dx * dx + dy * dy + dz * dz);
        if (len > 0) dx /= len, dy /= len, dz /= len;
        pos_x += dx * ms, pos_y += dy * ms, pos_z += dz * ms;
        return 0;
    }
    // Setting the exact point keeps rounding errors from adding up over the legs.
    pos_x = w.x - kCell, pos_y = w.y - kCell, pos_z = w.z;
    facing.set_direction(w.dir);
    return 1;
}

// ---- restroom doors -------------------------------------------------------------------------

void Unit::order_pass_door_start(ItemPlacement& door) {
    // The door is entered and animated only when no turn is left; until then
    // order_pass_door_process calls this handler again.
    if (turn_to_order_facing()) return;
    if (door.item)
        if (ItemRestroomDoor* r = door.item->as_restroom_door()) r->enter();
    // Chooses the matching pair: facing the door gives the exit animation with action 188,
    // otherwise enter with 187.
    const bool out = faces(door);
    if (door.item) add_used_item(door.item->id, out ? kDoorExit : kDoorEnter);
    set_action(UnitAction::set(out ? 188 : 187, 0, 0, 0), 0);
}

i32 Unit::order_pass_door_process() {
    ItemPlacement door;
    door.clear();
    find_order_item(door);
    ItemRestroomDoor* restroom = door.item ? door.item->as_restroom_door() : nullptr;
    // Without a restroom door the passage cannot be finished, so the borrowed item is released and
    // the order ends with 2.
    if (!restroom) {
        clear_used_items();
        set_action(UnitAction::set(ACTION_IDLE, 0, 0, 0), 0);
        return 2;
    }
    switch (action.id) {
    case ACTION_WALK:
        if (turn_to_order_facing()) return 0;
        [[fallthrough]];
    case ACTION_TURN:
        order_pass_door_start(door);
        // The unit does not count as standing while it passes through; the flag returns once it
        // has its cell on the other side.
        flags &= u8(~FLAG_STANDING);
        return 0;
    case 187:
    case 188: {
        clear_used_items();
        Floor* floor = get_floor();
        if (!floor) return 0;
        // room_id must be current, since the far side is recognised only by its room being
        // different.
        update_room();
        // Goes through up to four use positions and takes the first that lies in another room. If
        // none does, the order stays open.
        for (i32 point = 0; point < 4; ++point) {
            i32 x, y, dir;
            if (!door.get_use_position(1, 2, 2, &x, &y, &dir, ORDER_PASS_DOOR, point)) continue;
            const i16 room = floor->get_room_at(x, y);
            if (room == room_id) continue;
            i32 fx, fy;
            // The search is given the room of the far side. With no free cell the handler returns
            // before leave(), so the door stays entered.
            if (!floor->find_free_cell(x, y, &fx, &fy, room, kFreeCellRings, false)) return 0;
            set_cell(floor_id, fx, fy);
            // Matches the enter() made by order_pass_door_start.
            restroom->leave();
            flags |= FLAG_STANDING;
            set_action(UnitAction::set(ACTION_IDLE, 0, 0, 0), 0);
            return 1;
        }
        return 0;
    }
    default: return 0;
    }
}
