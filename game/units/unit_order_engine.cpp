// The order engine: issuing, accepting, placing and finishing orders, and the
// per-tick step of the current action. Whether an order is taken, held as
// pending or refused, and when an action completes, are single look-ups by
// action id in two tables built once. An order is walked to its place
// first when it has one; its start handler runs there, and its process
// handler whenever the current action completes.
//
// Actions 507 and 508 (the tail of ORDER_TEMP) complete when their clip has
// played like any other; without that a unit given ORDER_TEMP would stay in
// 507 for ever, refusing every order.
#include <array>
#include <cmath>
#include <cstdint>

#include "engine/base/misc.h"
#include "engine/model/anim_def.h"
#include "game/business/firm.h"
#include "game/state/game_clock.h"
#include "game/interior/floor.h"
#include "game/interior/item.h"
#include "game/interior/seating.h"
#include "game/res/animation_res.h"
#include "game/units/action_animation.h"
#include "game/units/unit.h"
#include "game/units/unit_array.h"

namespace {

// The tables are indexed by the action id itself, from 0 up to and including kLastRuledAction.
constexpr i32 kActionCount = kLastRuledAction + 1;
constexpr i32 kTurnStep = 32;
// Tolerance on each axis, in the units of pos_x and pos_y rather than in cells.
constexpr float kAtPlace = 0.5f;
constexpr i32 kPropFade = 10;

// What an order meets in the current action (accept_order).
enum Accept : u8 {
    // Must stay 0: the accept table starts zeroed, so an action that build_rules does not list
    // refuses orders.
    ACCEPT_NONE = 0,   // refused
    ACCEPT_TAKE,       // taken
    ACCEPT_TAKE_IDLE,  // taken; the action becomes idle
    ACCEPT_SEATED,     // from the seated idle action
    ACCEPT_PARAM,      // pending; the order's param becomes 0
    ACCEPT_PARAM_TO,   // pending; param 0 and the closing action
    ACCEPT_TO,         // pending; the closing action
    ACCEPT_PROPS_TO,   // pending; props released, the closing action
};

// When the current action completes (step_action).
enum Step : u8 {
    // Unlike the accept table, the step table does not rest on this 0: build_rules first fills it
    // with STEP_CLIP, and an action that never completes is marked so by name.
    STEP_NEVER = 0,
    STEP_CLIP,       // its animation has played
    STEP_IDLE_CLIP,  // its animation has played, or the order is ORDER_MOVE
    STEP_MOVE_ONLY,  // only under ORDER_MOVE
    STEP_WALK,
    STEP_LOITER,
    STEP_TURN,
    STEP_SIT_WAIT,    // the wait stamp is more than param minutes old
    STEP_MS_WAIT,     // the tick time is param ms past the wait stamp
    STEP_TIMED_CLIP,  // both: the minutes and the clip
    STEP_EAT,
    STEP_SERVER_CHAIR,
    STEP_FREE_CELL,
    STEP_STAIR,
};

// One entry per action id in each table. `closing` has a meaning only where `accept` is one of the
// kinds that end in _TO; elsewhere it stays 0.
struct Rules {
    std::array<u8, kActionCount> accept{};
    std::array<i16, kActionCount> closing{};
    std::array<u8, kActionCount> step{};
    std::array<u8, kActionCount> idle{};
};

// Both ends belong to the range.
struct Range {
    i16 first, last;
};

// Overwrites what the table held, so where two lists name the same action the later call decides.
template <size_t N>
void mark(std::array<u8, kActionCount>& table, const Range (&ranges)[N], u8 value) {
    for (const Range& r : ranges)
        for (i32 a = r.first; a <= r.last; ++a) table[size_t(a)] = value;
}

// Several actions close with one action: (first, last, closing).
struct Closing {
    i16 first, last, to;
};

Rules build_rules() {
    Rules r;
    const Range take[] = {{0, 0},     {9, 9},     {249, 250}, {254, 254}, {260, 260}, {264, 264},
                          {271, 271}, {275, 275}, {279, 279}, {283, 284}, {288, 290}, {295, 298},
                          {302, 302}, {306, 306}, {311, 311}, {315, 326}, {335, 346}, {348, 350},
                          {362, 402}, {404, 406}, {408, 414}, {502, 503}, {506, 506}};
    mark(r.accept, take, ACCEPT_TAKE);
    const Range take_idle[] = {{11, 11},   {18, 18},   {20, 20},   {242, 248}, {251, 253}, {255, 259}, {261, 263},
                               {265, 267}, {272, 274}, {276, 278}, {280, 282}, {285, 287}, {291, 293}, {299, 301},
                               {303, 305}, {307, 310}, {312, 314}, {330, 330}, {347, 347}, {403, 403}, {407, 407}};
    mark(r.accept, take_idle, ACCEPT_TAKE_IDLE);
    r.accept[ACTION_SIT_IDLE] = ACCEPT_SEATED;
    // Action 114 is also a timed clip: once its param is 0, step_action stops counting minutes and
    // lets it end with its clip.
    const Range param[] = {{73, 73}, {114, 114}, {269, 269}, {334, 334}, {358, 358}};
    mark(r.accept, param, ACCEPT_PARAM);
    // Actions 332 and 333 close with 334, which is itself in the list above and so keeps later
    // orders pending. Closing action 78 is in no list, so orders are refused while it plays.
    const Closing param_to[] = {{332, 333, 334}, {75, 77, 78},    {79, 82, 83},    {466, 468, 469}, {472, 474, 475},
                                {478, 480, 481}, {484, 486, 487}, {490, 492, 493}, {496, 498, 499}};
    const Closing to[] = {{84, 87, 88}, {90, 92, 93}, {127, 128, 129}};
    // 463 and 465 share the closing action 464, which lies between them and must not restart
    // itself, hence two entries.
    const Closing props_to[] = {{130, 132, 133}, {134, 136, 137}, {138, 139, 140}, {415, 416, 417}, {418, 419, 420},
                                {421, 422, 423}, {424, 427, 428}, {429, 432, 433}, {434, 435, 436}, {437, 438, 439},
                                {440, 441, 442}, {443, 444, 445}, {446, 449, 450}, {451, 457, 458}, {459, 461, 462},
                                {463, 463, 464}, {465, 465, 464}};
    // Sets the kind and the closing action together, so no action of these kinds is left without
    // one.
    auto close = [&r](const Closing* c, size_t n, u8 kind) {
        for (size_t i = 0; i < n; ++i)
            for (i32 a = c[i].first; a <= c[i].last; ++a) {
                r.accept[size_t(a)] = kind;
                r.closing[size_t(a)] = c[i].to;
            }
    };
    close(param_to, std::size(param_to), ACCEPT_PARAM_TO);
    close(to, std::size(to), ACCEPT_TO);
    close(props_to, std::size(props_to), ACCEPT_PROPS_TO);

    // Every action up to 506 completes when its clip has played, unless a
    // rule below says otherwise; 507 and 508 too (see the file comment).
    for (i32 a = 0; a < kActionCount; ++a) r.step[size_t(a)] = STEP_CLIP;
    const Range idle_clip[] = {{0, 0},     {9, 9},     {249, 250}, {254, 254}, {260, 260}, {264, 264},
                               {271, 271}, {275, 275}, {279, 279}, {283, 284}, {288, 290}, {295, 298},
                               {302, 302}, {306, 306}, {311, 311}, {315, 326}, {506, 506}};
    mark(r.step, idle_clip, STEP_IDLE_CLIP);
    // These hold their pose however often the clip has played, until the order becomes ORDER_MOVE.
    const Range move_only[] = {{336, 336}, {338, 338}, {340, 340}, {342, 342}, {344, 344}, {346, 346},
                               {348, 348}, {350, 350}, {363, 363}, {365, 365}, {367, 367}, {369, 369},
                               {371, 371}, {374, 374}, {377, 377}, {379, 379}, {381, 381}, {383, 383},
                               {385, 385}, {387, 387}, {389, 389}, {392, 392}, {394, 394}, {396, 396},
                               {398, 398}, {400, 400}, {402, 402}, {406, 406}, {408, 408}};
    mark(r.step, move_only, STEP_MOVE_ONLY);
    const Range walk[] = {{11, 11}, {347, 347}, {403, 403}, {407, 407}};
    mark(r.step, walk, STEP_WALK);
    r.step[ACTION_STOP] = STEP_LOITER;
    r.step[ACTION_TURN] = STEP_TURN;
    r.step[ACTION_SIT_WAIT] = STEP_SIT_WAIT;
    r.step[224] = STEP_MS_WAIT;
    const Range timed[] = {{96, 96},   {99, 99},   {102, 102}, {105, 105}, {108, 108}, {111, 111}, {114, 114},
                           {117, 117}, {120, 120}, {125, 125}, {243, 243}, {246, 246}, {333, 333}, {372, 372},
                           {375, 375}, {128, 128}, {132, 132}, {136, 136}, {139, 139}, {416, 416}, {419, 419},
                           {422, 422}, {438, 438}, {441, 441}, {444, 444}, {449, 449}, {460, 461}, {465, 465}};
    mark(r.step, timed, STEP_TIMED_CLIP);
    const Range eat[] = {{73, 73}, {76, 76}, {80, 80}, {269, 269}, {358, 358}};
    mark(r.step, eat, STEP_EAT);
    const Range server_chair[] = {{184, 185}};
    mark(r.step, server_chair, STEP_SERVER_CHAIR);
    // Such an action lasts until another set_action replaces it.
    const Range never[] = {{32, 32}, {235, 235}, {237, 237}, {239, 239}, {241, 241}, {503, 503}, {505, 505}};
    mark(r.step, never, STEP_NEVER);
    r.step[ACTION_FREE_CELL] = STEP_FREE_CELL;
    const Range stair[] = {{42, 69}};
    mark(r.step, stair, STEP_STAIR);

    // These are the actions of idle_clip and move_only together, plus 32 and 503, so a change to
    // either of those lists concerns this one too.
    const Range idle[] = {{0, 0},     {9, 9},     {32, 32},   {249, 250}, {254, 254}, {260, 260}, {264, 264},
                          {271, 271}, {275, 275}, {279, 279}, {283, 284}, {288, 290}, {295, 298}, {302, 302},
                          {306, 306}, {311, 311}, {315, 326}, {336, 336}, {338, 338}, {340, 340}, {342, 342},
                          {344, 344}, {346, 346}, {348, 348}, {350, 350}, {363, 363}, {365, 365}, {367, 367},
                          {369, 369}, {371, 371}, {374, 374}, {377, 377}, {379, 379}, {381, 381}, {383, 383},
                          {385, 385}, {387, 387}, {389, 389}, {392, 392}, {394, 394}, {396, 396}, {398, 398},
                          {400, 400}, {402, 402}, {406, 406}, {408, 408}, {503, 503}, {506, 506}};
    mark(r.idle, idle, 1);
    return r;
}

const Rules& rules() {
    // Built at the first call and constant from then on.
    static const Rules r = build_rules();
    return r;
}

bool in_rules(i32 action) { return action >= 0 && action < kActionCount; }

}  // namespace

bool Unit::is_idle_action(i32 a) { return in_rules(a) && rules().idle[size_t(a)]; }

// True when place_order must not walk the unit anywhere. A stair order that was just given counts,
// because the action is still the earlier one, and so it starts where the unit stands.
bool Unit::keeps_place() const {
    if (action.id && is_in_seat_action()) return true;
    if (order.id == ORDER_USE_STAIR_UP && action.id != ACTION_STAIR_UP) return true;
    return order.id == ORDER_USE_STAIR_DOWN && action.id != ACTION_STAIR_DOWN;
}

bool Unit::is_using_stairs() const {
    if (order.id != ORDER_USE_STAIR_UP && order.id != ORDER_USE_STAIR_DOWN) return false;
    // The approach does not count: while the unit walks, stops or turns under a stair order it is
    // not yet on the stairs.
    return action.id != 0 && action.id != ACTION_WALK && action.id != ACTION_STOP && action.id != ACTION_TURN;
}

bool Unit::find_order_item(ItemPlacement& placement) const {
    const Floor* floor = get_floor();
    return floor && floor->find_usable_item(order.x, order.y, 0, &placement);
}

bool Unit::turn_to_order_facing() {
    if (!facing.not_equal(order_facing)) return false;
    // The wanted angle travels in the action's param, where the STEP_TURN case reads it back as a
    // byte. True tells the caller that a turn has begun; false means the unit already faces the
    // right way.
    set_action(UnitAction::set(ACTION_TURN, i16(order_facing.get()), action.x, action.y), 0);
    return true;
}

// Looks up what the current action does with a new order. With `query` set it only answers and
// changes nothing; otherwise it also begins whatever must end first, such as a closing action or
// standing up.
i32 Unit::accept_order(i32 order_id, bool query) {
    // A script's -1 for a name it does not know, or any id past the table.
    if (!order_handler(order_id) || !in_rules(action.id)) return ORDER_REFUSED;
    const size_t a = size_t(action.id);
    const i16 to = rules().closing[a];
    switch (rules().accept[a]) {
    case ACCEPT_TAKE: return ORDER_TAKEN;
    case ACCEPT_TAKE_IDLE:
        if (!query) set_action(UnitAction::set(ACTION_IDLE, 0, 0, 0), 0);
        return ORDER_TAKEN;
    case ACCEPT_SEATED: {
        const OrderHandler* h = order_handler(order_id);
        if (!h) return ORDER_REFUSED;
        // An order done seated needs no standing up, so it is taken from the chair.
        if (h->seated) return ORDER_TAKEN;
        if (query) return ORDER_PENDING;
        if (seat_kind == SEAT_NONE) return ORDER_TAKEN;
        ItemPlacement seat;
        seat.clear();
        // Searches at the cell of the current order, as the new one is not stored yet. The
        // placement is cleared beforehand because the search may find nothing.
        find_order_item(seat);
        // Relies on the stand-up orders being numbered in the same sequence as the seat kinds,
        // beginning with SEAT_FRONT.
        call_order_start(ORDER_STAND_UP_FRONT + seat_kind - SEAT_FRONT, seat);
        return ORDER_PENDING;
    }
    case ACCEPT_PARAM:
        if (!query) order.param = 0;
        return ORDER_PENDING;
    case ACCEPT_PARAM_TO:
        if (!query) {
            order.param = 0;
            set_action(UnitAction::set(to, action.param, action.x, action.y), 0);
        }
        return ORDER_PENDING;
    case ACCEPT_TO:
        if (!query) set_action(UnitAction::set(to, action.param, action.x, action.y), 0);
        return ORDER_PENDING;
    case ACCEPT_PROPS_TO:
        if (!query) {
            // The props fade out while the closing action takes over.
            release_all_props(kPropFade, false);
            set_action(UnitAction::set(to, action.param, action.x, action.y), 0);
        }
        return ORDER_PENDING;
    default: return ORDER_REFUSED;
    }
}

// Tries to make `given` the current order. Pending means it is kept in pending_order while the
// current action winds down; taken means it is stored and either started on the spot or preceded
// by a walk or a door.
i32 Unit::issue_order(UnitOrder given) {
    // Reset before the answer is known, so even a refused order drops the one that was waiting.
    // The idle order put there matches whether the unit sits or stands.
    pending_order = UnitOrder::set(is_seated() ? ORDER_SIT_IDLE : ORDER_STOP, 0, 0, 0, 0);
    const i32 result = accept_order(given.id, false);
    if (result == ORDER_REFUSED) return ORDER_REFUSED;
    if (result == ORDER_PENDING) {
        pending_order = given;
        return ORDER_PENDING;
    }
    keep_idle_prop(given.id == ORDER_STOP);
    order = given;
    loiter_count = 0;
    ItemPlacement placement;
    placement.clear();
    // The start handler runs here only when the unit is already in place; after a 0 it is under
    // way.
    if (place_order(placement)) call_order_start(order.id, placement);
    return ORDER_TAKEN;
}

// Answers 1 when the order can start where the unit is, and 0 when a walk or a door order has been
// put in front of it.
i32 Unit::place_order(ItemPlacement& placement) {
    Floor* floor = get_floor();
    if (order.is_seated() || keeps_place()) {
        // The unit stays where it is, but the start handler still receives the item's placement.
        if (order.is_on_item() && floor) floor->find_usable_item(order.x, order.y, 0, &placement);
        return 1;
    }
    // A negative px means no cell to reach, which also skips the search for a door.
    i32 px = -1, py = -1;
    if (order.walks_to_place()) px = order.x, py = order.y;
    bool laid_path = false;
    if (order.is_on_item()) laid_path = find_use_place(order.x, order.y, placement, &px, &py, order.id);
    // Passing a door is itself an order that comes through here; without this exception it would
    // look for a door on its own way again.
    if (order.id != ORDER_PASS_DOOR && px >= 0) {
        // Noted before the search so that a path which appears during it can be told from one laid
        // earlier; only the new one is dropped.
        const bool had_path = path_length != 0;
        i32 door = 0;
        if (find_door_on_way(px, py, &door) == 1 && door) {
            if (!had_path && path_length) clear_path();
            ItemPlacement door_place;
            door_place.clear();
            if (floor) floor->get_item_placement(door, &door_place);
            // A copy is needed because issue_order replaces `order` with the door order.
            const UnitOrder asked = order;
            issue_order(UnitOrder::set(ORDER_PASS_DOOR, door, door_place.x1, door_place.y1, 0));
            // Has to follow issue_order, which resets pending_order at its start. The original
            // order then waits until the door is passed.
            pending_order = asked;
            return 0;
        }
    }
    if (!order.walks_to_place()) return 1;
    if (std::fabs(pos_x - float(px) * kCell) <= kAtPlace && std::fabs(pos_y - float(py) * kCell) <= kAtPlace) return 1;
    // A path that find_use_place has just laid leads to this place and is kept; any other is out
    // of date.
    if (!laid_path) clear_path();
    clear_destinations();
    blocked_retries = 0;
    // The extra 1 makes set_action add the cell as a destination, so the old destinations must be
    // cleared before this call.
    set_action(UnitAction::set(ACTION_WALK, 0, i16(px), i16(py)), 1);
    return 0;
}

void Unit::process_order() {
    const i32 r = step_action();
    // With -1 the order is left alone for this tick, even if the unit is idle.
    if (r == -1) return;
    if (r == 1) {
        // The process handler answers 1 when the order is done. Any other answer means it goes on,
        // unless the handler has left the unit idle, which counts as failure below.
        if (call_order_process(order.id) == 1) {
            finish_order(1);
            return;
        }
        if (order.id != ORDER_STOP && (action.id == ACTION_IDLE || action.id == ACTION_SIT_IDLE)) finish_order(0);
        return;
    }
    // An idle unit that still carries a real order has nothing left to carry it out, so the order
    // fails.
    if (action.id == ACTION_IDLE && order.id != ORDER_STOP) finish_order(0);
}

void Unit::finish_order(i16 success) {
    const i32 idle = action.id == ACTION_SIT_IDLE ? ORDER_SIT_IDLE : ORDER_STOP;
    order.id = idle;
    // A failed order takes the pending one down with it, so the task hears of the failure instead
    // of the next order starting.
    if (!success) pending_order.id = idle;
    // The task moves on only when no order is waiting. skip_advance suppresses that once and is
    // then used up.
    if (!has_pending_order()) {
        if (skip_advance)
            skip_advance = 0;
        else
            task_advance(success);
    }
    if (order.id == ORDER_STOP) keep_idle_prop(true);
    flags &= u8(~FLAG_MAKE_WAY);
}

// Answers 1 when the current action has completed and 0 while it goes on; walking can also answer
// 2, and process_order gives -1 a meaning of its own. An action outside the tables does not
// complete.
i32 Unit::step_action() {
    if (!in_rules(action.id)) return 0;
    const u32 now = action_clock();
    switch (rules().step[size_t(action.id)]) {
    case STEP_CLIP: return animation_done();
    case STEP_IDLE_CLIP: return order.id == ORDER_MOVE || animation_done();
    case STEP_MOVE_ONLY: return order.id == ORDER_MOVE;
    case STEP_WALK: {
        // Above game speed 1 the firm hands out the tick's movement in
        // slices; a unit still under way asks for the next slice.
        const float forced = unit_array.movement_step;
        const i32 r = forced > 0 ? walk_slice(forced) : walk_step(walk_step_length());
        if (forced > 0) {
            // Only 0 means still under way; an arrival or a 2 ends the slices for this tick.
            walk_again = u8(r == 0);
            extra_step = walk_again;
        }
        return r == 1 ? 1 : r == 2 ? 2 : 0;
    }
    case STEP_LOITER: return loiter_step();
    case STEP_TURN: {
        ByteAngle target;
        target.set(u8(action.param));
        const Firm* firm = get_firm();
        // In this mode of the firm the turn takes no time: the facing jumps to the target and the
        // action completes at once.
        if (firm && firm->process_mode == FIRM_PROCESS_QUOTA) {
            facing = target;
            return 1;
        }
        return facing.turn_toward(target, kTurnStep) ? 1 : 0;
    }
    case STEP_SIT_WAIT: return game_clock.minutes_since(wait_stamp) > float(order.param);
    case STEP_MS_WAIT: return float(now) - wait_stamp >= float(order.param);
    case STEP_TIMED_CLIP:
        // A duration of 0 or less plays one pass.
        return (order.param <= 0 || game_clock.minutes_since(wait_stamp) > float(order.param)) && animation_done();
    case STEP_EAT:
        if (task.state == kMealDishState || task.state == kMealDrinkState) return meal_stage_check();
        // Outside the two meal states there is no meal to watch, so the action completes at once.
        return 1;
    case STEP_SERVER_CHAIR: {
        if (!as_server()) return animation_done();
        // A server's clearing ends at once when its chair is gone, is no
        // dining chair or is being removed: there is nothing left to clear.
        Item* work = item_array.get(target_items[kWorkItem]);
        const ItemDiningChair* chair = work ? work->as_dining_chair() : nullptr;
        return !chair || chair->is_removing() ? 1 : animation_done();
    }
    // Tried again on each step until the cell can be taken.
    case STEP_FREE_CELL: return take_use_cell() ? 1 : 0;
    case STEP_STAIR: return stair_step();
    default: return 0;
    }
}

// Makes `next` the current action, restarts its clock and picks its animation. `extra` depends on
// the action: for ACTION_STOP it is the time to wait, for a walking action any value but 0 adds x,
// y as a destination.
void Unit::set_action(UnitAction next, i32 extra) {
    const UnitAction before = action;
    prev_action = action;
    action = next;
    action_start = action_clock();
    // Moves the start back by a random part of three seconds, so that units of this class without
    // a partner do not play their clips in step.
    if (look.model_class == 13 && partner == 0) action_start -= u32(misc.random(3000));
    // Stopping has no animation id of its own and uses that of action 0.
    anim_id = i16(next.id == ACTION_STOP ? 0 : next.id);
    anim_index = 0;
    anim_kind = 0;
    if (anim_set) {
        // The pose name is asked of the unit itself, so this search passes the unit and does not
        // go through the shared table of find_action_animation.
        const char* clip_pose =
            anim_id == UNIT_SEQUENCE_ACTION || anim_id == UNIT_STOP_ACTION ? get_clip_pose_name() : nullptr;
        if (clip_pose) {
            const AnimDef::Found found = anim_set->find_animation(clip_pose, OWNER_UNIT, this);
            anim_index = i16(found.number);
            anim_kind = u8(found.part);
        } else {
            find_action_animation(anim_set, anim_id, &anim_index, &anim_kind);
        }
    }
    if (next.id == ACTION_STOP) {
        ++loiter_count;
        loiter_wait = extra;
    }
    const bool walking = next.id == ACTION_WALK || next.id == 347 || next.id == 348 || next.id == 403 || next.id == 407;
    if (walking && extra) {
        // Without a destination there is nothing to walk to: the former action comes back, and
        // path, destinations and retries are cleared.
        if (!add_destination_xy(next.x, next.y)) {
            action = before;
            clear_path();
            clear_destinations();
            blocked_retries = 0;
            return;
        }
    }
    if (next.id == ACTION_STOP || (is_idle_action(next.id) && next.id != ACTION_SIT_IDLE)) {
        // A stop may be a pause within something longer, so it leaves jump_distance alone; a true
        // idle action resets it.
        if (next.id != ACTION_STOP) jump_distance = 0;
        keep_idle_prop(true);
    } else {
        keep_idle_prop(false);
    }
    // Values no animation has, so that nothing held from the former action matches.
    held_anim_id = held_anim_index = -1;
    held_anim_kind = 255;
}

namespace {

// Action animations found by name, by set and action: a few sets and a few
// dozen actions are in play at a time, so a small table whose slot is
// picked from both holds them, and a clash only costs a search.
struct ActionAnimation {
    const AnimDef* set;
    // The value of anim_names_changes() when the entry was filled. Once that count moves on, the
    // entry is stale and is searched again.
    u32 names_changes;
    i32 code;
    i16 number;
    u8 part;
};
constexpr u32 kActionAnimationSlots = 512;
// Starts zeroed, and the null set of an empty slot matches no lookup, since a null set is turned
// away earlier.
ActionAnimation action_animations[kActionAnimationSlots];

u32 action_animation_slot(const AnimDef* set, i32 code) {
    const auto bits = reinterpret_cast<uintptr_t>(set);
    // Two codes of one set meet in a slot only if they differ by a multiple of 512, such as 3 and
    // 515. Different sets may clash, which the full comparison in find_action_animation catches.
    return (u32(bits >> 6) * 31u + u32(code)) % kActionAnimationSlots;
}

}  // namespace

void find_action_animation(AnimDef* set, i32 code, i16* index, u8* kind) {
    *index = 0;
    *kind = 0;
    if (!set) return;
    ActionAnimation& slot = action_animations[action_animation_slot(set, code)];
    const u32 changes = anim_names_changes();
    if (slot.set != set || slot.code != code || slot.names_changes != changes) {
        const char* name = get_action_anim_name(code, ACTION_KIND_UNIT, nullptr, set);
        // No unit is passed, so the result depends on the set and the code alone and can serve
        // every unit that shares the set.
        const AnimDef::Found found = set->find_animation(name, OWNER_UNIT, nullptr);
        slot = ActionAnimation{set, changes, code, i16(found.number), u8(found.part)};
    }
    *index = slot.number;
    *kind = slot.part;
}

// Keeps the param and cell of the current action, so they are still there after the wait; `ms`
// ends up in loiter_wait.
void Unit::wait_action(i32 ms) { set_action(UnitAction::set(ACTION_STOP, action.param, action.x, action.y), ms); }
