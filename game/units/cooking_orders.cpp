// The cooking orders (ids 25 to 40 and 99 to 114): each is a fixed chain of
// actions that a chef (or the player's avatar in a contest) plays at a
// kitchen item. Between two actions a chain puts props into the unit's
// hands or takes them away, makes the item play an item animation, and a few
// chains put temporary items on the floor. The chains are data: one row per
// completed action with its effects and the next action, so that every
// order is read, and tested, as the table it is.
#include "game/business/food_order.h"
#include "game/state/game_clock.h"
#include "game/interior/floor.h"
#include "game/interior/item.h"
#include "game/res/item_res.h"
#include "game/units/unit.h"
#include "game/units/unit_array.h"
#include "game/res/staff_tuning.h"
#include "game/units/unit_chef.h"

namespace {

// Plays a cooking order as a small table-driven state machine: a Chain is an array of Step rows,
// and each row names a completed action, up to five Effects to apply and the action to set next.
// Unit::order_cook_start either turns the unit or enters the chain at its kBegin row;
// Unit::order_cook_process then takes the completed action from action.id and lets run_step find
// its row. Progress is kept in the unit's current action, while the tables stay constant. The
// pudding order also needs cook_pass, because its actions repeat. cook_method_time stands apart
// and scales a cooking time by order.
enum Op : u8 {
    OP_NONE,
    OP_PROP,           // a: item type, b: hand, c: fade
    OP_RELEASE,        // a: 'r', 'l' or 'a' (both, right first), b: fade
    OP_RELEASE_TYPE,   // a: item type, b: hand, c: fade
    OP_ANIM,           // a: item animation id on the target item
    OP_CLEAR,          // the used-item list emptied
    OP_STAMP,          // the wait stamp becomes now
    OP_DISH,           // a: fallback item type
    OP_HEAT,           // the two heat items of order 40
    OP_CHEF_PROP,      // a: dish type, b: beverage type, c: hand, d: fade, e: fallback fade
    OP_PROP_ITEM,      // a: type taken away, b: type placed (0 none), c: along, d: across, e: flag
    OP_RELEASE_FIRST,  // the first order item is released
    OP_RELEASE_BOTH,   // both order items are released
};

// The operands mean something different for each op, as noted beside Op. Effects left out of a
// Step are zero-initialised, so value 0 must remain OP_NONE for run_step to skip them.
struct Effect {
    u8 op;
    i16 a, b, c, d, e;
};

// Sentinels among the action ids: kBegin stands for "nothing completed yet", kFinish for "no next
// action". They are negative so that they cannot meet the positive ids in the tables.
constexpr i16 kBegin = -2;
constexpr i16 kFinish = -1;
// The fullest rows, such as 415 and 416 of kIceCream, use four effects. A row with more than five
// does not compile.
constexpr i32 kEffects = 5;

// Rows are found by their action, so their order in a table is free: kCoffee goes from 436 back to
// 429. An action may have one row per chain; of two, the first would win.
struct Step {
    i16 action;
    Effect effects[kEffects];
    i16 next;
};

// With turn_first the unit gets a turn action even if it already faces the right way; otherwise it
// turns just when the facing differs. A value of 1 in other reports the order as finished, 0 keeps
// it going.
struct Chain {
    i32 order;
    bool turn_first;
    i32 other;  // the result for an action outside the chain
    const Step* steps;
    i32 count;
};

constexpr i16 kFadeIn = 9, kFadeOut = -9, kNow = -10;
// Named because pudding_step switches on them; the kBegin row of kPudding leads into kFreezeIn.
constexpr i16 kFreezeIn = 463, kFreezeOut = 464, kFreezeWait = 465;

// The hand letter travels as an i16 operand and is cast back to char in apply.
constexpr Effect R(i16 t) { return {OP_PROP, t, 'r', kFadeIn, 0, 0}; }
constexpr Effect L(i16 t) { return {OP_PROP, t, 'l', kFadeIn, 0, 0}; }
constexpr Effect drop(char hand, i16 fade = kFadeOut) { return {OP_RELEASE, i16(hand), fade, 0, 0, 0}; }
// Names the type because the bake chains put both prop 85 and the tray into the left hand;
// drop('l') could not tell them apart.
constexpr Effect drop_type(i16 t) { return {OP_RELEASE_TYPE, t, 'l', kNow, 0, 0}; }
constexpr Effect anim(i16 c) { return {OP_ANIM, c, 0, 0, 0, 0}; }
constexpr Effect kClear{OP_CLEAR, 0, 0, 0, 0, 0};
constexpr Effect kStamp{OP_STAMP, 0, 0, 0, 0, 0};
constexpr Effect prop_item(i16 t, i16 u, i16 along, i16 across, i16 flag) {
    return {OP_PROP_ITEM, t, u, along, across, flag};
}
constexpr Effect chef_prop(i16 dish, i16 drink, char hand, i16 fade, i16 fallback) {
    return {OP_CHEF_PROP, dish, drink, i16(hand), fade, fallback};
}

// Variadic because braces do not shield commas from the preprocessor: a row like {kBegin, {R(80)},
// 127} is split into several macro arguments, and __VA_ARGS__ joins them again.
#define CHAIN(name, ...) constexpr Step name[] = {__VA_ARGS__};

// A row reads: once this action is done, apply the effects, then set the last number. In kChop,
// prop 80 goes into the right hand at the start and 127 is set; after 127 the wait stamp is taken
// and 128 follows; after 128 the right hand is emptied; after 129 the unit goes idle and the order
// is finished.
CHAIN(kChop, {kBegin, {R(80)}, 127}, {127, {kStamp}, 128}, {128, {drop('r')}, 129}, {129, {}, kFinish})
CHAIN(kFry, {kBegin, {}, 130}, {130, {R(75), L(96)}, 131}, {131, {kStamp}, 132}, {132, {drop('a')}, 133},
      {133, {}, kFinish})
CHAIN(kBoil, {kBegin, {}, 134}, {134, {R(189)}, 135}, {135, {kStamp}, 136}, {136, {drop('a')}, 137}, {137, {}, kFinish})
CHAIN(kSoup, {kBegin, {}, 138}, {138, {}, 139}, {139, {}, 140}, {140, {}, kFinish})
CHAIN(kPour, {kBegin, {{OP_DISH, 2, 0, 0, 0, 0}}, 141}, {141, {R(101)}, 142}, {142, {drop('a')}, 143},
      {143, {{OP_RELEASE_FIRST, 0, 0, 0, 0, 0}}, kFinish})
CHAIN(kSprinkle, {kBegin, {{OP_DISH, 65, 0, 0, 0, 0}}, 144}, {144, {R(112)}, 145}, {145, {drop('a')}, 146},
      {146, {{OP_RELEASE_FIRST, 0, 0, 0, 0, 0}}, kFinish})
CHAIN(kGrill, {kBegin, {}, 147}, {147, {R(110)}, 148}, {148, {drop('r')}, 149}, {149, {}, kFinish})
CHAIN(kFreezeInChain, {kBegin, {anim(24)}, 150}, {150, {chef_prop(104, 102, 'l', 8, 9)}, 151},
      {151, {drop('a', kNow)}, 152}, {152, {kClear}, kFinish})
CHAIN(kFreezeOutChain, {kBegin, {anim(25)}, 153}, {153, {chef_prop(104, 102, 'l', 10, 10)}, 154},
      {154, {drop('a')}, 155}, {155, {kClear}, kFinish})
CHAIN(kMicroIn, {kBegin, {anim(20)}, 156}, {156, {chef_prop(105, 103, 'r', 9, 9)}, 157}, {157, {drop('r', kNow)}, 158},
      {158, {kClear}, kFinish})
CHAIN(kMicroOut, {kBegin, {anim(21)}, 159}, {159, {chef_prop(105, 103, 'r', 9, 9)}, 160}, {160, {drop('r')}, 161},
      {161, {kClear}, kFinish})
CHAIN(kMixerOn, {kBegin, {}, 162}, {162, {anim(19)}, 163}, {163, {}, kFinish})
CHAIN(kMixerOff, {kBegin, {}, 164}, {164, {kClear}, 165}, {165, {}, kFinish})
#define BAKE_IN(name, tray)                                                                                   \
    CHAIN(name, {kBegin, {}, 166}, {166, {R(86), L(85)}, 167}, {167, {L(tray)}, 168}, {168, {anim(17)}, 169}, \
          {169, {drop_type(tray)}, 170}, {170, {kClear}, 171}, {171, {drop('a')}, kFinish})
#define BAKE_OUT(name, tray)                                                                                  \
    CHAIN(name, {kBegin, {}, 172}, {172, {R(86), L(85)}, 173}, {173, {anim(18)}, 174}, {174, {L(tray)}, 175}, \
          {175, {drop_type(tray), kClear}, 176}, {176, {drop('a')}, kFinish})
BAKE_IN(kBakeIn, 108)
BAKE_OUT(kBakeOut, 109)
BAKE_IN(kBakeInB, 186)
BAKE_OUT(kBakeOutB, 187)
BAKE_IN(kBakeInC, 188)
BAKE_OUT(kBakeOutC, 148)
CHAIN(kSuperHeat, {kBegin, {{OP_HEAT, 0, 0, 0, 0, 0}}, 177}, {177, {{OP_RELEASE_BOTH, 0, 0, 0, 0, 0}, kClear}, kFinish})
CHAIN(kIceCream, {kBegin, {R(144), kClear, anim(30)}, 415}, {415, {drop('a'), kClear, anim(31), kStamp}, 416},
      {416, {L(146), R(145), kClear, anim(32)}, 417}, {417, {drop('a'), kClear}, kFinish})
CHAIN(kBlend, {kBegin, {kClear, anim(33)}, 418}, {418, {kClear, anim(34), kStamp}, 419},
      {419, {R(150), kClear, anim(35)}, 420}, {420, {drop('a'), kClear}, kFinish})
CHAIN(kTea, {kBegin, {L(159)}, 424}, {424, {R(161)}, 425}, {425, {drop('l', kNow), L(160)}, 426},
      {426, {drop('l', kNow)}, 427}, {427, {drop('r', kNow)}, 428}, {428, {drop('a', kNow), kClear}, kFinish})
CHAIN(kIcedTea, {kBegin, {R(158), kClear, anim(38)}, 421}, {421, {drop('r', kNow), kClear, L(156), kStamp}, 422},
      {422, {drop('l'), L(157)}, 423}, {423, {drop('a', kNow), kClear}, kFinish})
CHAIN(kCoffee, {kBegin, {kClear, anim(36), R(152)}, 434}, {434, {kStamp}, 435}, {435, {drop('r')}, 436},
      {436, {drop('a'), kClear, anim(37)}, 429}, {429, {kClear, L(153)}, 430}, {430, {}, 431},
      {431, {drop('l'), L(154)}, 432}, {432, {drop('l')}, 433}, {433, {drop('a'), kClear}, kFinish})
CHAIN(kSandwich, {kBegin, {}, 437}, {437, {kStamp}, 438}, {438, {}, 439}, {439, {drop('a'), kClear}, kFinish})
CHAIN(kDecorate, {kBegin, {R(163)}, 440}, {440, {drop('r'), R(164), kStamp}, 441}, {441, {drop('r')}, 442},
      {442, {drop('a'), kClear}, kFinish})
CHAIN(kMold, {kBegin, {}, 443}, {443, {kStamp}, 444}, {444, {}, 445}, {445, {drop('a'), kClear}, kFinish})
CHAIN(kKnead, {kBegin, {}, 446}, {446, {}, 447}, {447, {prop_item(167, 168, 0, 0, 0), R(169)}, 448},
      {448, {kStamp}, 449}, {449, {prop_item(168, 0, 0, 0, 0), drop('r')}, 450}, {450, {drop('a'), kClear}, kFinish})
CHAIN(kMixCake, {kBegin, {R(170)}, 451}, {451, {}, 452}, {452, {drop('r', kNow)}, 453}, {453, {R(173)}, 454},
      {454, {}, 455}, {455, {drop('r', kNow), prop_item(174, 171, -1, 0, 1)}, 456},
      {456, {{OP_PROP, 175, 'l', 10, 0, 0}, prop_item(171, 172, -1, 0, 1)}, 457},
      {457, {drop('l', kNow), prop_item(172, 0, 0, 0, 0)}, 458}, {458, {drop('a'), kClear}, kFinish})
CHAIN(kMixDough, {kBegin, {}, 459}, {459, {kStamp}, 460}, {460, {prop_item(176, 177, 0, 0, 1), kStamp}, 461},
      {461, {prop_item(177, 178, 0, 0, 1)}, 462}, {462, {prop_item(178, 0, 0, 0, 0), drop('a'), kClear}, kFinish})
// The pudding's two passes are worked out in code (freeze_pudding_step).
CHAIN(kPudding, {kBegin, {R(166), kClear, anim(39)}, kFreezeIn})

#undef CHAIN
#undef BAKE_IN
#undef BAKE_OUT

template <size_t N>
constexpr Chain chain(i32 order, bool turn_first, i32 other, const Step (&steps)[N]) {
    // N is deduced from the array, so the count follows when rows are added or removed.
    return Chain{order, turn_first, other, steps, i32(N)};
}

// An order id must appear once, since chain_of returns the first match. The third argument is 0
// for orders 25 to 28 and 99 to 110, and 1 for the others.
constexpr Chain kChains[] = {
    chain(25, true, 0, kChop),       chain(26, false, 0, kFry),          chain(27, false, 0, kBoil),
    chain(28, false, 0, kSoup),      chain(29, true, 1, kPour),          chain(30, true, 1, kSprinkle),
    chain(31, false, 1, kGrill),     chain(32, true, 1, kFreezeInChain), chain(33, true, 1, kFreezeOutChain),
    chain(34, true, 1, kMicroIn),    chain(35, true, 1, kMicroOut),      chain(36, true, 1, kMixerOn),
    chain(37, true, 1, kMixerOff),   chain(38, false, 1, kBakeIn),       chain(39, false, 1, kBakeOut),
    chain(40, true, 1, kSuperHeat),  chain(99, false, 0, kIceCream),     chain(100, false, 0, kBlend),
    chain(101, false, 0, kTea),      chain(102, false, 0, kIcedTea),     chain(103, false, 0, kCoffee),
    chain(104, false, 0, kSandwich), chain(105, false, 0, kDecorate),    chain(106, false, 0, kMold),
    chain(107, false, 0, kKnead),    chain(108, false, 0, kMixCake),     chain(109, false, 0, kMixDough),
    chain(110, false, 0, kPudding),  chain(111, false, 1, kBakeInB),     chain(112, false, 1, kBakeOutB),
    chain(113, false, 1, kBakeInC),  chain(114, false, 1, kBakeOutC),
};

// Gives nullptr for an id outside the table, such as 41: order_cook_start then does nothing, and
// order_cook_process reports the order as finished.
const Chain* chain_of(i32 order) {
    for (const Chain& c : kChains)
        if (c.order == order) return &c;
    return nullptr;
}

constexpr i32 kLeftList = 1, kRightList = 0;
// The dish model's cell beside the unit by its compass direction (0, 2, 4, 6).
constexpr i16 kDishOffset[8][2] = {{0, -2}, {0, 0}, {3, 0}, {0, 0}, {1, 3}, {0, 0}, {-2, 1}, {0, 0}};
constexpr i32 kDishStage = 2;
constexpr i16 kHeatTypes[2] = {93, 94};
// Paired by index with kHeatTypes: the item of type 93 plays 22, the item of type 94 plays 23.
constexpr i16 kHeatAnims[2] = {22, 23};
constexpr i16 kHeatTargetAnim = 21;
// Must equal the id given to kPudding in kChains. Otherwise pudding_step is not asked, and
// kFreezeIn, which has no row, leads nowhere.
constexpr i32 kPuddingOrder = 110;

// Carries out one effect. Where chef is null, OP_DISH and OP_CHEF_PROP use their fallback type and
// OP_PROP_ITEM does nothing. No result is reported, so the chain goes on even when an item or a
// floor is not found.
void apply(Unit& u, const Effect& e) {
    UnitChef* chef = u.as_chef();
    switch (e.op) {
    case OP_PROP: u.attach_prop_to_hand(e.a, char(e.b), e.c, nullptr, false, nullptr); break;
    case OP_RELEASE:
        if (e.a == 'a')
            u.release_all_props(e.b, false);
        else
            u.release_list_props(e.a == 'l' ? kLeftList : kRightList, e.b, false);
        break;
    case OP_RELEASE_TYPE: u.release_props_of_type(e.a, char(e.b), e.c, false); break;
    case OP_ANIM:
        // Without a target item the animation is left out and the chain continues.
        if (item_array.get(u.order.target)) u.add_used_item(u.order.target, e.a);
        break;
    case OP_CLEAR: u.clear_used_items(); break;
    case OP_STAMP: u.wait_stamp = game_clock.minute; break;
    case OP_DISH: {
        i32 model = 0;
        if (const FoodOrder* food = chef ? chef->get_current_food_order(true) : nullptr)
            model = food->is_beverage_order() ? chef->order_beverage_info(food->id)
                                              : chef->order_dish_info(food->id, kDishStage);
        // Reached with model 0 when there is no chef, no current food order or no model for it.
        // The random pick is then of type 2 for order 29 and type 65 for order 30.
        if (!model) model = item_res.pick_random_info(e.a, nullptr, nullptr);
        Floor* floor = u.get_floor();
        if (!model || !floor) break;
        // The mask keeps the index within the eight rows of kDishOffset. Direction 2 adds (3, 0),
        // so a unit on cell (10, 10) gets the dish on (13, 10).
        const i32 d = u.facing.get_direction() & 7;
        // Slot 0 is the one that OP_RELEASE_FIRST releases in the last row of orders 29 and 30.
        u.order_items[0] =
            floor->add_item(model, d, u.cell_x() + kDishOffset[d][0], u.cell_y() + kDishOffset[d][1], false, false);
        break;
    }
    case OP_HEAT: {
        if (item_array.get(u.order.target)) u.add_used_item(u.order.target, kHeatTargetAnim);
        Floor* floor = u.get_floor();
        // Both items go on the unit's own cell. If one type yields no model, the other is still
        // placed.
        for (i32 i = 0; i < 2 && floor; ++i) {
            const i32 info = item_res.pick_random_info(kHeatTypes[i], nullptr, nullptr);
            if (!info) continue;
            u.order_items[i] =
                floor->add_item(info, u.facing.get_direction() & 7, u.cell_x(), u.cell_y(), false, false);
            // The items join the used list next to the target; the closing row of kSuperHeat
            // releases both and then empties the list.
            if (u.order_items[i]) u.add_used_item(u.order_items[i], kHeatAnims[i]);
        }
        break;
    }
    case OP_CHEF_PROP: {
        i32 attached = 0;
        if (const FoodOrder* food = chef ? chef->get_current_food_order(true) : nullptr)
            attached =
                u.attach_prop_to_hand(food->is_beverage_order() ? e.b : e.a, char(e.c), e.d, nullptr, false, nullptr);
        // Runs when there is no current food order or the first attach gave 0. It takes the dish
        // type even for a beverage: order 32 tries 102 or 104 with fade 8, then 104 with fade 9.
        if (!attached) u.attach_prop_to_hand(e.a, char(e.c), e.e, nullptr, false, nullptr);
        break;
    }
    case OP_PROP_ITEM: {
        if (!chef) break;
        // A reference, so that the id written below stays in the unit and the next OP_PROP_ITEM
        // can find the item. kMixDough exchanges 176 for 177, then 177 for 178, and finally takes
        // 178 away.
        i32& prop = u.target_items[UnitChef::kPropItem];
        const Item* held = item_array.get(prop);
        // The type is compared so that a different item in this slot is not removed by mistake.
        if (held && held->type == e.a) {
            if (Floor* floor = u.get_floor()) floor->remove_item_by_id(prop, false, false);
            prop = 0;
        }
        if (!e.b) break;
        ItemPlacement placement;
        if (!u.find_order_item(placement)) break;
        prop = chef->place_prop(placement, e.b, e.c, e.d, e.e != 0);
        if (Item* item = item_array.get(prop)) item->assign_user(u.id, -1);
        break;
    }
    case OP_RELEASE_FIRST: u.release_item(u.order_items[0]); break;
    case OP_RELEASE_BOTH:
        u.release_item(u.order_items[0]);
        u.release_item(u.order_items[1]);
        break;
    default: break;
    }
}

void set_next(Unit& u, i32 action) { u.set_action(UnitAction::set(action, 0, 0, 0), 0); }

// Runs the step of the completed action: its effects, then the next action.
// 1 when the chain is finished, 0 when it goes on, -1 when the action is
// not in the chain.
i32 run_step(Unit& u, const Chain& c, i32 completed) {
    for (i32 i = 0; i < c.count; ++i) {
        const Step& s = c.steps[i];
        if (s.action != completed) continue;
        // Effects run in the order of the row. After action 425 of kTea the left hand is emptied
        // before prop 160 goes in; the other way round the new prop would be dropped at once.
        for (const Effect& e : s.effects)
            if (e.op != OP_NONE) apply(u, e);
        // kFinish is no action id, so the unit is set to ACTION_IDLE instead.
        set_next(u, s.next == kFinish ? i32(ACTION_IDLE) : i32(s.next));
        return s.next == kFinish ? 1 : 0;
    }
    return -1;
}

// The two passes of ORDER_COOK_FREEZE_PUDDING; the unit's pass mark tells
// the second from the first.
i32 pudding_step(Unit& u, i32 completed) {
    // The actions run 463, 464, 465, 463, 464. cook_pass is 0 for the first two, becomes 1 after
    // 465, and decides what the repeated 463 and 464 do. It has to be 0 when the order begins.
    const bool second = u.cook_pass != 0;
    switch (completed) {
    case kFreezeIn:
        // Prop 166 has been in the right hand since the kBegin row and is dropped here on the
        // first pass. The second pass takes it up here and drops it after kFreezeOut.
        apply(u, second ? R(166) : drop('r'));
        apply(u, kClear);
        apply(u, anim(40));
        set_next(u, kFreezeOut);
        return 0;
    case kFreezeOut:
        apply(u, kClear);
        if (!second) {
            set_next(u, kFreezeWait);
            return 0;
        }
        apply(u, drop('r'));
        // Cleared so that the unit's next pudding starts with its first pass again.
        u.cook_pass = 0;
        set_next(u, ACTION_IDLE);
        return 1;
    case kFreezeWait:
        u.cook_pass = 1;
        apply(u, kClear);
        apply(u, anim(39));
        set_next(u, kFreezeIn);
        return 0;
    // Lets order_cook_process try the table and then fall back to the chain's other value.
    default: return -1;
    }
}

// After a turn, order_cook_process sees ACTION_TURN and runs the kBegin row. The result of
// run_step can be dropped here, because no kBegin row leads to kFinish.
void begin_or_turn(Unit& u, const Chain& c) {
    if (c.turn_first || u.facing.not_equal(u.order_facing))
        u.set_action(UnitAction::set(ACTION_TURN, i16(u.order_facing.get()), 0, 0), 0);
    else
        run_step(u, c, kBegin);
}

}  // namespace

void Unit::order_cook_start(ItemPlacement&) {
    if (const Chain* c = chain_of(order.id)) begin_or_turn(*this, *c);
}

i32 Unit::order_cook_process() {
    const Chain* c = chain_of(order.id);
    if (!c) return 1;
    // A finished walk means the unit has yet to begin, so it goes through the same choice between
    // turning and starting as in order_cook_start.
    if (action.id == ACTION_WALK) {
        begin_or_turn(*this, *c);
        return 0;
    }
    if (action.id == ACTION_TURN) return run_step(*this, *c, kBegin) == 1 ? 1 : 0;
    // For order 110 the code in pudding_step is asked first; for the others r stays -1 and the
    // table decides.
    i32 r = c->order == kPuddingOrder ? pudding_step(*this, action.id) : -1;
    if (r < 0) r = run_step(*this, *c, action.id);
    return r < 0 ? c->other : r;
}

float cook_method_time(i32 cooking_order, float base_time) {
    switch (cooking_order) {
    // These four orders yield 0 whatever base_time is, and their factor is not looked up.
    case 101:
    case 102:
    case 103:
    case 105: return 0;
    default: break;
    }
    const float factor = staff_tuning.cook_method_factor(cooking_order);
    // A negative factor means that none applies and base_time stays. A factor of 0.5 turns 10 into
    // 5, and a factor of 0 gives 0.
    return factor < 0 ? base_time : base_time * factor;
}
