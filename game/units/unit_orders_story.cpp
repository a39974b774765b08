// The orders that make units act out scenes: talking in dialogues, the
// intro film, the scene-14 episode and the ending of the story, the
// contestants' gestures and the customers' seated pastimes. Most are a
// first action and a chain of actions to play; the last of a chain keeps
// playing after the order is done (the engine completes it only under
// ORDER_MOVE).
#include "engine/base/misc.h"
#include "game/state/game_clock.h"
#include "game/res/model_res.h"
#include "game/units/unit.h"

namespace {

// In this file the fade goes with attached props and the negative value with released ones.
constexpr i32 kPropFade = 10, kReleaseAtOnce = -10;

// A scene order: its first action, whether it sets the wait stamp first,
// and up to three links "a -> b", the last of which ends the order.
struct SceneOrder {
    // The key that scene_order searches for; the first match wins, so an order should have one row
    // only.
    i32 order;
    i16 first;
    bool stamp;
    // A link whose first number is 0 marks the end, so rows may leave out the links they do not
    // use.
    i16 links[3][2];
};

// The first link must start at the row's first action, otherwise order_story_process finds no way
// on. The PDA and phone rows have no links because order_pastime_process ends those itself.
constexpr SceneOrder kSceneOrders[] = {
    {ORDER_INTRO_FLIP, 335, false, {{335, 336}}},
    {ORDER_INTRO_SCENE2, 337, false, {{337, 338}}},
    {ORDER_INTRO_COOK, 339, false, {{339, 340}}},
    {ORDER_INTRO_CLOSEUP, 341, false, {{341, 342}}},
    {ORDER_INTRO_CHOP, 343, false, {{343, 344}}},
    {ORDER_INTRO_TURN, 345, false, {{345, 346}}},
    {ORDER_INTRO_SIT, 349, false, {{349, 350}}},
    {ORDER_SC14_SNEAK, 362, false, {{362, 363}}},
    {ORDER_SC14_DISCOVERED_TOVIK, 364, false, {{364, 365}}},
    {ORDER_SC14_DISCOVERED_RUSSA, 366, false, {{366, 367}}},
    {ORDER_SC14_RUNAWAY_TOVIK, 368, false, {{368, 369}}},
    {ORDER_SC14_RUNAWAY_RUSSA, 370, false, {{370, 371}}},
    {ORDER_SC14_REST_TOVIK, 372, true, {{372, 373}, {373, 374}}},
    {ORDER_SC14_REST_RUSSA, 375, true, {{375, 376}, {376, 377}}},
    {ORDER_SC14_KISS_TOVIK, 378, false, {{378, 379}}},
    {ORDER_SC14_KISS_RUSSA, 380, false, {{380, 381}}},
    {ORDER_ENDING_01_TOVIK_TALK, 382, false, {{382, 383}}},
    {ORDER_ENDING_02_TOVIK_TALK, 384, false, {{384, 385}}},
    {ORDER_ENDING_03_QUIRN_TALK, 386, false, {{386, 387}}},
    {ORDER_ENDING_04_TOVIK_TALK, 388, false, {{388, 389}}},
    {ORDER_ENDING_05_OVEN_OUT, 390, false, {{390, 391}, {391, 392}}},
    {ORDER_ENDING_06_SMELL_TALK, 393, false, {{393, 394}}},
    {ORDER_ENDING_07_QUIRN_TALK, 395, false, {{395, 396}}},
    {ORDER_ENDING_08_TOVIK_TALK, 397, false, {{397, 398}}},
    {ORDER_ENDING_09_QUIRN_TALK, 399, false, {{399, 400}}},
    {ORDER_ENDING_10_TOVIK_TALK, 401, false, {{401, 402}}},
    {ORDER_ENDING_RUSSA_SIT_TALK, 409, false, {{409, ACTION_SIT_IDLE}}},
    {ORDER_ENDING_HALVOR_SIT_TALK, 410, false, {{410, ACTION_SIT_IDLE}}},
    {ORDER_ENDING_PELLO_SIT_TALK, 411, false, {{411, ACTION_SIT_IDLE}}},
    {ORDER_ENDING_ELSTAN_SIT_TALK, 412, false, {{412, ACTION_SIT_IDLE}}},
    {ORDER_ENDING_VARLO_STAND_TALK, 413, false, {{413, ACTION_IDLE}}},
    {ORDER_ENDING_ANSELM_STAND_TALK, 414, false, {{414, ACTION_IDLE}}},
    // The customers' pastimes: notebook, PDA, phone, celebration host and guest.
    {ORDER_PASTIME_NOTEBOOK, 113, false, {{113, 114}, {114, 115}, {115, ACTION_SIT_IDLE}}},
    {ORDER_PASTIME_PDA, 116, false, {}},
    {ORDER_PASTIME_PHONE, 119, false, {}},
    {ORDER_PASTIME_HOST, 122, false, {{122, 123}, {123, ACTION_SIT_IDLE}}},
    {ORDER_PASTIME_GUEST, 124, false, {{124, 125}, {125, 126}, {126, ACTION_SIT_IDLE}}},
};

// Returns a pointer into the constant table, or null for an order without a row, which both story
// handlers treat as nothing to do.
const SceneOrder* scene_order(i32 order) {
    for (const SceneOrder& s : kSceneOrders)
        if (s.order == order) return &s;
    return nullptr;
}

// Item types and names of the story props.
constexpr i32 kOvenTray = 86, kDuck = 85, kPdaLeft = 98, kPdaRight = 99, kPhone = 77;
constexpr const char* kEndDuck = "End_duck";
constexpr const char* kEndWine = "End_wine";

// Talk actions of the story characters 1..13 by variant -1, -2, -3.
constexpr i16 kStoryTalk[3][kStoryCharacterCount] = {
    {251, 255, 261, 265, 272, 276, 280, 285, 291, 299, 303, 307, 312},
    {252, 256, 262, 266, 273, 277, 281, 286, 292, 300, 304, 308, 313},
    {253, 257, 263, 267, 274, 278, 282, 287, 293, 301, 305, 309, 314},
};
// The one story character with actions of its own for variants -4 and -5.
constexpr i16 kUncle = 2;
// Compared with the job of the unit's model, not with a story character number.
constexpr i16 kChefModelUsage = 2;
constexpr i16 kChefTalk = 330;

}  // namespace

// Follows one link per completed action. ORDER_SC14_REST_TOVIK goes from 372 to 373 and returns 0,
// then from 373 to 374 and returns 1, leaving 374 playing.
i32 Unit::order_story_process() {
    const SceneOrder* s = scene_order(order.id);
    if (!s) return 0;
    // Joins the props of order_story_start once the first action is over, before the link below
    // moves on to 391.
    if (order.id == ORDER_ENDING_05_OVEN_OUT && action.id == s->first)
        attach_named_prop(kEndDuck, 'l', kPropFade, nullptr, false, nullptr);
    // The notebook's time counts from the end of action 113, whereas rows with the stamp flag
    // count from the start of the order.
    if (order.id == ORDER_PASTIME_NOTEBOOK && action.id == s->first) wait_stamp = game_clock.minute;
    for (i32 i = 0; i < 3; ++i) {
        if (!s->links[i][0] || s->links[i][0] != action.id) continue;
        // A link is the last when it fills the third slot or when the next one is empty. The
        // notebook's 115 sits in slot 2, so it ends the order there.
        const bool last = i == 2 || !s->links[i + 1][0];
        set_action(UnitAction::set(s->links[i][1], 0, 0, 0), 0);
        return last ? 1 : 0;
    }
    // An action outside the chain changes nothing and leaves the order open.
    return 0;
}

// Props go into the hands before the first action is set, so they are there as it begins.
void Unit::order_story_start(ItemPlacement&) {
    const SceneOrder* s = scene_order(order.id);
    if (!s) return;
    if (s->stamp) wait_stamp = game_clock.minute;
    if (order.id == ORDER_ENDING_05_OVEN_OUT) {
        attach_prop_to_hand(kOvenTray, 'r', kPropFade, nullptr, false, nullptr);
        attach_prop_to_hand(kDuck, 'l', kPropFade, nullptr, false, nullptr);
    }
    if (order.id == ORDER_ENDING_09_QUIRN_TALK) attach_named_prop(kEndWine, 'r', kPropFade, nullptr, false, nullptr);
    set_action(UnitAction::set(s->first, 0, 0, 0), 0);
}

void Unit::order_pastime_start(ItemPlacement& placement) {
    // The notebook is not laid on the table place: its item type is the
    // place setting's dish cover here, under which a dish served meanwhile
    // would wait, and a served dish ends this pastime before the cover goes.
    if (order.id == ORDER_PASTIME_PDA) {
        // The PDA is made of two items, one for each hand, and both must be released when it ends.
        attach_prop_to_hand(kPdaLeft, 'l', kPropFade, nullptr, false, nullptr);
        attach_prop_to_hand(kPdaRight, 'r', kPropFade, nullptr, false, nullptr);
    }
    if (order.id == ORDER_PASTIME_PHONE) attach_prop_to_hand(kPhone, 'l', kPropFade, nullptr, false, nullptr);
    // The table row supplies the action; only the props differ from a scene order.
    order_story_start(placement);
}

i32 Unit::order_pastime_process() {
    // The PDA and the phone end through the engine as not done once their
    // seated idle is set: the customer's routine that gave them sees a
    // failed advance.
    const SceneOrder* s = scene_order(order.id);
    // Limits the release to the completion of the pastime's own action. Later completions fall
    // through to order_story_process, which finds no links and returns 0.
    const bool first = s && action.id == s->first;
    if (order.id == ORDER_PASTIME_PDA && first) {
        release_hand_props('l', kReleaseAtOnce, false);
        release_hand_props('r', kReleaseAtOnce, false);
        set_action(UnitAction::set(ACTION_SIT_IDLE, 0, 0, 0), 0);
        return 0;
    }
    if (order.id == ORDER_PASTIME_PHONE && first) {
        release_hand_props('l', kReleaseAtOnce, false);
        set_action(UnitAction::set(ACTION_SIT_IDLE, 0, 0, 0), 0);
        return 0;
    }
    return order_story_process();
}

// Variants 1 to 3 are the general talks, and -1 to -3 the story characters' own. A chef model
// without a story character overrides them all.
void Unit::order_stand_talk_start(ItemPlacement&) {
    i32 variant = order.param;
    const i16 key = get_story_character();
    if (variant == 0) {
        // Zero leaves the choice to chance, and the negated number sends a story character to its
        // own row of talks.
        variant = misc.random_range(1, 3);
        if (key) variant = -variant;
    }
    // Variant -2 for character 2 reads kStoryTalk[1][1], which is 256. Variants outside -5 to 3
    // fall back to 242.
    i32 a;
    if (variant >= 1 && variant <= 3)
        a = variant == 1 ? 242 : variant == 2 ? 245 : 248;
    else if (variant <= -1 && variant >= -3)
        a = key >= 1 && key <= kStoryCharacterCount ? kStoryTalk[-variant - 1][key - 1] : 0;
    else if (variant == -4 || variant == -5)
        a = key == kUncle ? (variant == -4 ? 258 : 259) : 242;
    else
        a = 242;
    const ModelUnique* m = model_res.unique(look.unique_model);
    if (m && m->job == kChefModelUsage && !key) a = kChefTalk;
    set_action(UnitAction::set(a, 0, 0, 0), 0);
}

// Only the general talks 242 and 245 have follow-up actions: 242, 243, 244, then idle. Variant 3's
// 248 and the story talks are single actions and end through the default branch at their first
// completion.
i32 Unit::order_stand_talk_process() {
    switch (action.id) {
    case 242:
    case 243:
    case 245:
    case 246: set_action(UnitAction::set(action.id + 1, 0, 0, 0), 0); return 0;
    default: set_action(UnitAction::set(ACTION_IDLE, 0, 0, 0), 0); return 1;
    }
}

void Unit::order_sit_talk3_start(ItemPlacement&) { set_action(UnitAction::set(332, 0, 0, 0), 0); }

i32 Unit::order_sit_talk3_process() {
    switch (action.id) {
    case 332:
        // The time of the talk counts from action 333, after the opening action 332 is over.
        wait_stamp = game_clock.minute;
        set_action(UnitAction::set(333, 0, 0, 0), 0);
        return 0;
    case 333: set_action(UnitAction::set(334, 0, 0, 0), 0); return 0;
    case 334: set_action(UnitAction::set(ACTION_SIT_IDLE, 0, 0, 0), 0); return 1;
    default: return 0;
    }
}

// Whatever action completes, 348 is set and the order is done in the same call, so the action goes
// on playing after it.
i32 Unit::order_intro_walk_process() {
    set_action(UnitAction::set(348, 0, 0, 0), 0);
    return 1;
}

// ---- contest gestures ---------------------------------------------------------------------------

void Unit::order_contest_start(ItemPlacement&) {
    // The gesture is chosen only when this turn completes, so the contestant first faces the way
    // the order asks.
    set_action(UnitAction::set(ACTION_TURN, i16(order_facing.get()), 0, 0), 0);
}

namespace {

// A given param is passed on without a range check, so the callers must cope with any number.
i32 variant_or_random(i16 param, i32 count) { return param ? param : misc.random_range(1, count); }

}  // namespace

i32 Unit::order_contest_wave_process() {
    switch (action.id) {
    case ACTION_WALK: set_action(UnitAction::set(ACTION_TURN, i16(order_facing.get()), 0, 0), 0); return 0;
    case ACTION_TURN: {
        const i32 v = variant_or_random(order.param, 3);
        // Numbers other than 2 and 3, including a param out of range, give gesture 231.
        set_action(UnitAction::set(v == 2 ? 232 : v == 3 ? 233 : 231, 0, 0, 0), 0);
        return 0;
    }
    case 231:
    case 232:
    case 233: set_action(UnitAction::set(ACTION_IDLE, 0, 0, 0), 0); return 1;
    default: return 0;
    }
}

// Each gesture is a pair: 234 leads to 235, 236 to 237 and 504 to 505. When the second completes,
// the order ends without setting an action.
i32 Unit::order_contest_win_process() {
    switch (action.id) {
    case ACTION_WALK: set_action(UnitAction::set(ACTION_TURN, i16(order_facing.get()), 0, 0), 0); return 0;
    case ACTION_TURN:
        // Gender 1 draws one of two gestures; any other value has just the one that starts at 504.
        if (get_gender() == 1)
            set_action(UnitAction::set(misc.random(2) == 0 ? 234 : 236, 0, 0, 0), 0);
        else
            set_action(UnitAction::set(504, 0, 0, 0), 0);
        return 0;
    case 234:
    case 236:
    case 504: set_action(UnitAction::set(action.id + 1, 0, 0, 0), 0); return 0;
    default: return 1;
    }
}

i32 Unit::order_contest_lose_process() {
    switch (action.id) {
    case ACTION_WALK: set_action(UnitAction::set(ACTION_TURN, i16(order_facing.get()), 0, 0), 0); return 0;
    case ACTION_TURN:
        // Only variant 1 gives 238; every other number gives 240. The second halves are 239 and
        // 241.
        set_action(UnitAction::set(variant_or_random(order.param, 2) == 1 ? 238 : 240, 0, 0, 0), 0);
        return 0;
    case 238:
    case 240: set_action(UnitAction::set(action.id + 1, 0, 0, 0), 0); return 0;
    default: return 1;
    }
}

// ---- the ending ------------------------------------------------------------------------------------

void Unit::order_put_down_duck_start(ItemPlacement&) {
    // Turns to the facing it already has, so that order_put_down_duck_process is entered through
    // ACTION_TURN.
    set_action(UnitAction::set(ACTION_TURN, i16(facing.get()), 0, 0), 0);
}

// Here order.param is a direction, not a variant. The unit turns until its facing matches, then
// plays 404, 405 and 406.
i32 Unit::order_put_down_duck_process() {
    switch (action.id) {
    case ACTION_WALK:
    case ACTION_TURN:
        // Checked again after each turn, so param must be a direction that get_direction can
        // return, or the turning would not end.
        if (facing.get_direction() == order.param) {
            set_action(UnitAction::set(404, 0, 0, 0), 0);
        } else {
            ByteAngle target;
            target.set_direction(order.param);
            set_action(UnitAction::set(ACTION_TURN, i16(target.get()), 0, 0), 0);
        }
        return 0;
    case 404:
        // The hand is emptied before the duck goes into it, so the new prop replaces whatever the
        // left hand held.
        release_hand_props('l', kReleaseAtOnce, false);
        attach_prop_to_hand(kDuck, 'l', kPropFade, nullptr, false, nullptr);
        set_action(UnitAction::set(405, 0, 0, 0), 0);
        return 0;
    // Done as soon as 406 is set; that action goes on playing after the order.
    case 405: set_action(UnitAction::set(406, 0, 0, 0), 0); return 1;
    default: return 0;
    }
}

void Unit::order_quirn_walk_start(ItemPlacement&) { set_action(UnitAction::set(408, 0, 0, 0), 0); }

// A walk or turn that completes first only leads back to 408, and the order is done when 408
// itself has played.
i32 Unit::order_quirn_walk_process() {
    switch (action.id) {
    case ACTION_WALK:
    case ACTION_TURN: set_action(UnitAction::set(408, 0, 0, 0), 0); return 0;
    case 408: set_action(UnitAction::set(ACTION_IDLE, 0, 0, 0), 0); return 1;
    default: return 0;
    }
}
