// The orders a seated customer carries out at its table (eating in three
// manners, talking with a table partner, complaining about the wait), the
// restroom orders and ORDER_TEMP, with the meal stages that a dish shows
// while it is eaten. The eating and cup orders keep a reaction variant in
// the top four bits of their param and the duration in game minutes below.
#include "engine/base/misc.h"
#include "game/state/game_clock.h"
#include "game/interior/floor.h"
#include "game/interior/item.h"
#include "game/interior/seating.h"
#include "game/res/item_res.h"
#include "game/units/unit.h"
#include "game/units/unit_array.h"

namespace {

// A param of 0x2014 splits into variant 0x2000, which is VARIANT_LIKES, and 0x014, a duration of
// 20 minutes.
constexpr i16 kVariantMask = i16(0xF000);
// Twelve bits, so a duration can be 4095 minutes at most; more would spill into the variant.
constexpr i16 kDurationMask = 0x0FFF;
// Kept in their shifted place, so they compare directly with the masked param without any
// shifting.
constexpr i16 VARIANT_PLAIN = 0, VARIANT_TOO_MUCH = 0x1000, VARIANT_LIKES = 0x2000, VARIANT_SATISFIED = 0x3000,
              VARIANT_DISLIKES = 0x4000;
constexpr i32 kPropFade = 10;
// Tableware props by item type code.
constexpr i32 kKnife = 91, kElstanKnife = 111, kFork = 83, kSpoon = 111;
// The cutlery laid on the table place: the setting's fork and knife, and
// the spoon (type 136, which is ELSTAN's knife too).
constexpr i16 kTableFork = SEAT_TYPE_FORK, kTableKnife = SEAT_TYPE_KNIFE, kTableSpoon = 136;
constexpr const char* kSinkEmitter = "sink_emitter";
// Toilet and sink animations of the fixture.
constexpr i16 kToiletSitDown = 9, kToiletSitUp = 10, kToiletStandStart = 11, kToiletStandEnd = 12;
// Meal stage thresholds as parts of the meal's duration.
constexpr float kStageOneEnd = 0.45f, kStageTwoEnd = 0.95f;
// The table place's item type of a drink whose level variants are its stages.
constexpr i16 kDrinkTableType = 4;

// The first number is the share and the second the whole: chance(9, 10) is nine times in ten.
bool chance(i32 in, i32 of) { return misc.random(of) < in; }

}  // namespace

// Null when no seat is recorded, when the item is gone or when it is not a dining chair. The
// callers below check for it.
ItemDiningChair* Unit::seat_chair() const {
    Item* seat = item_array.get(target_items[kUseItem]);
    return seat ? seat->as_dining_chair() : nullptr;
}

// ---- meal stages ----------------------------------------------------------------------------

i32 Unit::meal_stage(float minutes, float duration) {
    // For a duration of 40 minutes, minute 10 is in stage 1, minute 30 in stage 2 and minute 39 in
    // stage 3.
    if (minutes <= kStageOneEnd * duration) return 1;
    if (minutes <= kStageTwoEnd * duration) return 2;
    return 3;
}

// Measures from wait_stamp, which the eating handlers set when the meal proper begins. It returns
// 1 once the time is over and the animation has finished.
i32 Unit::meal_stage_check() {
    const float t = game_clock.minutes_since(wait_stamp);
    const float d = float(order.param);
    if (t > d && animation_done()) return 1;
    const i32 stage = meal_stage(t, d);
    // With the duration at 0, the next check ends the meal as soon as the animation is done. A 40
    // minute meal can thus end soon after minute 38.
    if (stage == 3) order.param = 0;
    return task.state == kMealDishState ? dish_stage_step(stage) : drink_stage_step(stage);
}

namespace {

// The cutlery the eater holds leaves the table place while it is held and
// is laid again after; both at once, as the props show and go at once.
void lift_cutlery(const Unit& unit, i16 first, i16 second = 0) {
    ItemDiningChair* chair = unit.seat_chair();
    if (!chair) return;
    // A second type of 0 means there is only one piece to move.
    chair->remove_table_item(first, true);
    if (second) chair->remove_table_item(second, true);
}

// Must be given the same types as the lift_cutlery call of that order, or the setting is left
// incomplete.
void lay_cutlery(const Unit& unit, i16 first, i16 second = 0) {
    ItemDiningChair* chair = unit.seat_chair();
    if (!chair) return;
    chair->place_tableware(first, false, true);
    if (second) chair->place_tableware(second, false, true);
}

// The table item of the type takes the stage's model when its own is of an
// earlier stage (a lower definition index); the same spot, shown at once.
void show_stage_model(ItemDiningChair& chair, const Item& item, i32 model) {
    // A model of 0 means there is none for this stage. As the index may only grow, a repeated
    // check changes nothing and a plate never fills up again.
    if (model && item.info < model) chair.add_table_item(model, false, true);
}

}  // namespace

i32 Unit::dish_stage_step(i32 stage) {
    ItemDiningChair* chair = seat_chair();
    const Item* dish = chair ? chair->get_table_item(SEAT_TYPE_DISH) : nullptr;
    if (!dish) return 0;
    // The recipe is looked up from the model now on the table, so this also works after an earlier
    // stage has been shown. Without a recipe the dish keeps its model.
    const i32 recipe = item_res.get_recipe_of_item(dish->info);
    show_stage_model(*chair, *dish, recipe ? item_res.get_recipe_item(recipe, stage) : 0);
    return 0;
}

i32 Unit::drink_stage_step(i32 stage) {
    ItemDiningChair* chair = seat_chair();
    const Item* drink = chair ? chair->get_table_item(kDrinkTableType) : nullptr;
    if (!drink) return 0;
    // Drinks have no recipe step: the stage number is the level variant asked for.
    show_stage_model(*chair, *drink, item_res.find_level_variant(drink->info, stage));
    return 0;
}

// ---- eating -----------------------------------------------------------------------------------

void Unit::order_sit_eat_start(ItemPlacement&) {
    // The variant must be taken out before the next line strips it from order.param. From here it
    // travels in action.param, while order.param holds only the minutes.
    const i16 variant = i16(order.param & kVariantMask);
    order.param = i16(order.param & kDurationMask);
    // This character has its own knife and fork chain, 268 to 270, which carries no variant.
    if (order.id == ORDER_SIT_EAT_KNIFEFORK && get_story_character() == STORY_ELSTAN)
        set_action(UnitAction::set(268, 0, 0, 0), 0);
    else
        set_action(UnitAction::set(72, variant, 0, 0), 0);
}

// Picks the closing action once the cutlery is laid down, and passes the variant along. It always
// returns 0, since that action still has to play.
i32 Unit::eat_end_by_variant(bool fork_or_soup) {
    switch (action.param) {
    case VARIANT_PLAIN: set_action(UnitAction::set(74, action.param, 0, 0), 0); return 0;
    case VARIANT_TOO_MUCH: set_action(UnitAction::set(351, action.param, 0, 0), 0); return 0;
    case VARIANT_LIKES: set_action(UnitAction::set(356, action.param, 0, 0), 0); return 0;
    case VARIANT_DISLIKES: set_action(UnitAction::set(360, action.param, 0, 0), 0); return 0;
    case VARIANT_SATISFIED:
        // Fork and soup meals close a satisfied meal like a plain one. The knife and fork meal
        // passes false because it shows satisfaction through its own chain from 357.
        if (fork_or_soup) set_action(UnitAction::set(74, action.param, 0, 0), 0);
        return 0;
    default: return 0;
    }
}

namespace {

// The closing actions of the eating orders. Once one of them completes, the unit goes back to the
// seated idle.
bool is_meal_end(i32 action) {
    return action == 74 || action == 270 || action == 351 || action == 356 || action == 360;
}

}  // namespace

// Chains: plain 72, 73 and a closing action; satisfied 72, 357, 358, 359, 74; ELSTAN 268, 269,
// 270. The current variant is handed on with each action.
i32 Unit::order_sit_eat_knifefork_process() {
    const i16 variant = action.param;
    const auto next = [&](i32 a) { set_action(UnitAction::set(a, variant, 0, 0), 0); };
    switch (action.id) {
    case 72:
    case 268: {
        const bool elstan = get_story_character() == STORY_ELSTAN;
        // The pieces leave the table as their props appear in the hands, so none is seen twice.
        lift_cutlery(*this, elstan ? kTableSpoon : kTableKnife, kTableFork);
        attach_prop_to_hand(elstan ? kElstanKnife : kKnife, 'r', kPropFade, nullptr, false, nullptr);
        attach_prop_to_hand(kFork, 'l', kPropFade, nullptr, false, nullptr);
        // Eating starts here; meal_stage_check counts the minutes from this stamp.
        wait_stamp = game_clock.minute;
        if (action.id == 268)
            next(269);
        else
            next(variant == VARIANT_SATISFIED ? 357 : 73);
        return 0;
    }
    case 73:
    case 269:
    case 358:
        // The same choice of pieces as when they were lifted, so the place is laid as before.
        lay_cutlery(*this, get_story_character() == STORY_ELSTAN ? kTableSpoon : kTableKnife, kTableFork);
        release_all_props(kPropFade, false);
        if (action.id == 269) {
            next(270);
            return 0;
        }
        if (action.id == 358) {
            next(359);
            return 0;
        }
        return eat_end_by_variant(false);
    case 357: next(358); return 0;
    case 359: next(74); return 0;
    default:
        // An action outside the chain also ends the order, but then no idle is set over it.
        if (is_meal_end(action.id)) set_action(UnitAction::set(ACTION_SIT_IDLE, 0, 0, 0), 0);
        return 1;
    }
}

i32 Unit::order_sit_eat_fork_process() {
    const i16 variant = action.param;
    const auto next = [&](i32 a) { set_action(UnitAction::set(a, variant, 0, 0), 0); };
    switch (action.id) {
    case 72:
        lift_cutlery(*this, kTableFork);
        attach_prop_to_hand(kFork, 'l', kPropFade, nullptr, false, nullptr);
        next(75);
        return 0;
    case 75:
        // The fork is already in the hand, yet the time counts only from the end of action 75.
        wait_stamp = game_clock.minute;
        // Action 77 is an occasional extra before 76, drawn about one time in five.
        next(misc.random(5) != 0 ? 76 : 77);
        return 0;
    case 77: next(76); return 0;
    case 76: next(78); return 0;
    case 78:
        lay_cutlery(*this, kTableFork);
        release_list_props(1, kPropFade, false);
        return eat_end_by_variant(true);
    default:
        if (is_meal_end(action.id)) set_action(UnitAction::set(ACTION_SIT_IDLE, 0, 0, 0), 0);
        return 1;
    }
}

// Action 79 leads into the meal, 81 and 82 are delays before it, 80 is the eating itself and 83
// puts the spoon away.
i32 Unit::order_sit_eat_soup_process() {
    const i16 variant = action.param;
    const auto next = [&](i32 a) { set_action(UnitAction::set(a, variant, 0, 0), 0); };
    // Every way into action 80 passes here, so the delays before it never count as eating time.
    const auto sip = [&]() {
        wait_stamp = game_clock.minute;
        next(80);
    };
    switch (action.id) {
    case 72:
        lift_cutlery(*this, kTableSpoon);
        attach_prop_to_hand(kSpoon, 'r', kPropFade, nullptr, false, nullptr);
        next(79);
        return 0;
    case 79:
        // The second draw is made only when the first fails. The odds are 3 in 15 for action 82, 8
        // in 15 for eating at once and 4 in 15 for action 81.
        if (chance(1, 5))
            next(82);
        else if (chance(2, 3))
            sip();
        else
            next(81);
        return 0;
    case 81:
        // Action 81 can repeat itself, but only about one time in thirty.
        if (chance(29, 30))
            sip();
        else
            next(81);
        return 0;
    case 82:
        if (chance(9, 10))
            sip();
        else
            next(81);
        return 0;
    case 80: next(83); return 0;
    case 83:
        lay_cutlery(*this, kTableSpoon);
        release_list_props(0, kPropFade, false);
        return eat_end_by_variant(true);
    default:
        if (is_meal_end(action.id)) set_action(UnitAction::set(ACTION_SIT_IDLE, 0, 0, 0), 0);
        return 1;
    }
}

// ---- talking -----------------------------------------------------------------------------------

// Partners across the table talk face to face; a partner at a corner makes
// the talker turn to its side, the "L" animations for the next corner and
// the "R" ones for the previous.
void Unit::order_sit_talk_start(ItemPlacement&) {
    // Each talk is a run of three actions. With ORDER_SIT_TALK1 they start at 95, or at 101 and
    // 107 for a corner; the other talk starts at 98, 104 and 110.
    const i32 base = order.id == ORDER_SIT_TALK1 ? 95 : 98;
    constexpr i32 kLeft = 6, kRight = 12;
    const ItemDiningChair* own = seat_chair();
    const Unit* other = unit_array.get(partner);
    const ItemDiningChair* theirs = other ? other->seat_chair() : nullptr;
    i32 first = base;
    // A missing partner or chair, or a partner at neither corner, leaves the face to face talk.
    if (own && theirs && !own->is_opposite(*theirs)) {
        if (own->is_corner_next(*theirs))
            first = base + kLeft;
        else if (own->is_corner_prev(*theirs))
            first = base + kRight;
    }
    set_action(UnitAction::set(first, 0, 0, 0), 0);
}

i32 Unit::order_sit_talk_process() {
    const i32 a = action.id;
    // The remainder tells the place in the run: 110 - 95 = 15 gives 0, the first; 111 gives 1, the
    // second; 112 gives 2, the last.
    const bool first_of_three = (a >= 95 && a <= 112) && (a - 95) % 3 == 0;
    const bool second_of_three = (a >= 95 && a <= 112) && (a - 95) % 3 == 1;
    if (first_of_three) {
        // The talk is timed from its second action, after the opening has played.
        wait_stamp = game_clock.minute;
        set_action(UnitAction::set(a + 1, 0, 0, 0), 0);
        return 0;
    }
    if (second_of_three) {
        set_action(UnitAction::set(a + 1, 0, 0, 0), 0);
        return 0;
    }
    if (a >= 95 && a <= 112) {
        set_action(UnitAction::set(ACTION_SIT_IDLE, 0, 0, 0), 0);
        return 1;
    }
    return 0;
}

void Unit::order_wait_order_too_long_start(ItemPlacement&) {
    // Without a param the complaint is the chain 352, 353, 354; with one it is the single action
    // 355 with the head turned.
    if (!order.param) {
        set_action(UnitAction::set(352, 0, 0, 0), 0);
        return;
    }
    // The captains (unit type 5) on the unit's floor: the head turns to one.
    const Floor* floor = get_floor();
    i32 captains = 0;
    // Units on a floor are numbered from 1 to count. A missing floor gives 0, so the loop is
    // skipped and no captain is found.
    for (i32 i = floor ? floor->units.count : 0; i >= 1; --i) {
        const Unit* u = floor->get_unit(i);
        captains += u && u->unit_type == UNIT_CAPTAIN;
    }
    if (captains) {
        // Draws a number among the captains counted, then walks the list again in the same order
        // and counts down to it, so each captain has the same chance.
        i32 pick = misc.random_range(1, captains);
        for (i32 i = floor->units.count; i >= 1; --i) {
            const Unit* u = floor->get_unit(i);
            if (u && u->unit_type == UNIT_CAPTAIN && --pick == 0) {
                look_at_unit(i16(u->id));
                break;
            }
        }
    }
    set_action(UnitAction::set(355, 0, 0, 0), 0);
}

i32 Unit::order_wait_order_too_long_process() {
    switch (action.id) {
    case 352:
    case 353: set_action(UnitAction::set(action.id + 1, 0, 0, 0), 0); return 0;
    case 354:
    case 355:
        // Ends the look set by the start handler, so the head does not stay turned after the
        // complaint.
        head_turn_target = 0;
        set_action(UnitAction::set(ACTION_SIT_IDLE, 0, 0, 0), 0);
        return 1;
    default: return 1;
    }
}

// ---- restroom ----------------------------------------------------------------------------------

void Unit::order_use_toilet_start(ItemPlacement&) {
    if (turn_to_order_facing()) return;
    // Param 1 chooses the chain 193 to 196, any other value 189 to 192.
    set_action(UnitAction::set(order.param == 1 ? 193 : 189, 0, 0, 0), 0);
}

// The two chains run in step: the fixture's first animation, its release, the second animation,
// its release. Each number pairs with the one four higher.
i32 Unit::order_use_toilet_process() {
    ItemPlacement toilet;
    toilet.clear();
    find_order_item(toilet);
    // Item id 0 stands for a toilet that could not be found; the unit's own chain still runs to
    // its end.
    const i32 item = toilet.item ? toilet.item->id : 0;
    switch (action.id) {
    case ACTION_WALK:
        if (turn_to_order_facing()) return 0;
        [[fallthrough]];
    case ACTION_TURN: set_action(UnitAction::set(order.param == 1 ? 193 : 189, 0, 0, 0), 0); return 0;
    case 189:
    case 193:
        add_used_item(item, action.id == 189 ? kToiletSitDown : kToiletStandStart);
        // The unit stops counting as standing from here until the last action completes.
        flags &= u8(~FLAG_STANDING);
        set_action(UnitAction::set(action.id + 1, 0, 0, 0), 0);
        return 0;
    case 190:
    case 194:
        clear_used_items();
        set_action(UnitAction::set(action.id + 1, 0, 0, 0), 0);
        return 0;
    case 191:
    case 195:
        add_used_item(item, action.id == 191 ? kToiletSitUp : kToiletStandEnd);
        set_action(UnitAction::set(action.id + 1, 0, 0, 0), 0);
        return 0;
    case 192:
    case 196:
        clear_used_items();
        // The facing changes only after the last action, so the unit leaves the toilet turned the
        // other way.
        reverse_facing();
        flags |= FLAG_STANDING;
        set_action(UnitAction::set(ACTION_IDLE, 0, 0, 0), 0);
        return 1;
    default: return 0;
    }
}

void Unit::order_use_sink_start(ItemPlacement&) {
    if (turn_to_order_facing()) return;
    set_action(UnitAction::set(197, 0, 0, 0), 0);
}

// The emitter hangs on the unit only during action 198: it is attached when 197 completes and
// released when 198 does.
i32 Unit::order_use_sink_process() {
    switch (action.id) {
    case ACTION_WALK:
        if (turn_to_order_facing()) return 0;
        [[fallthrough]];
    case ACTION_TURN: set_action(UnitAction::set(197, 0, 0, 0), 0); return 0;
    case 197:
        // Any letter but r, l and h names attach point 2.
        attach_named_prop(kSinkEmitter, 'x', kPropFade, nullptr, false, nullptr);
        set_action(UnitAction::set(198, 0, 0, 0), 0);
        return 0;
    case 198:
        release_list_props(1, kPropFade, false);
        set_action(UnitAction::set(199, 0, 0, 0), 0);
        return 0;
    case 199: set_action(UnitAction::set(ACTION_IDLE, 0, 0, 0), 0); return 1;
    default: return 0;
    }
}

// ---- ORDER_TEMP ---------------------------------------------------------------------------------

void Unit::order_temp_start(ItemPlacement&) { set_action(UnitAction::set(ACTION_TEMP, 0, 0, 0), 0); }

// Three actions in a row, timed from the second; the unit is left standing idle.
i32 Unit::order_temp_process() {
    switch (action.id) {
    case ACTION_TEMP:
        wait_stamp = game_clock.minute;
        set_action(UnitAction::set(ACTION_TEMP_2, 0, 0, 0), 0);
        return 0;
    case ACTION_TEMP_2: set_action(UnitAction::set(ACTION_TEMP_3, 0, 0, 0), 0); return 0;
    case ACTION_TEMP_3: set_action(UnitAction::set(ACTION_IDLE, 0, 0, 0), 0); return 1;
    default: return 0;
    }
}
