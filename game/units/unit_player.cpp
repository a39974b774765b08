// The player unit (see unit_player.h): its script, its names, its saved
// block and its four tasks. WALK_AROUND walks to a random free spot;
// SIT_AWHILE sits on a free chair for the minutes of its parameter and
// stands up again. COOK_CONT loops in its waiting state between the
// contest's commands (wave at the stand, cook, stand, cheer or show the
// loss); PREPARE_FOOD cooks the contest recipe step by step at the stations
// of the contestant's area, each step its share of the contest's cooking
// time, and returns to COOK_CONT with its result.
#include "game/state/rule_hooks.h"
#include "game/units/unit_player.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/base/angle.h"
#include "engine/base/byte_order.h"
#include "engine/base/error.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "game/business/company_recipe.h"
#include "game/city/game_view_hooks.h"
#include "game/state/game_clock.h"
#include "game/interior/floor.h"
#include "game/interior/item.h"
#include "game/interior/place.h"
#include "game/res/item_res.h"
#include "game/res/recipe_res.h"
#include "game/res/unit_constants.h"
#include "game/res/dialog_text_res.h"
#include "game/state/event_script.h"
#include "game/units/unit_array.h"
#include "game/units/prop_ids.h"
#include "game/units/unit_chef.h"

namespace {

constexpr i32 kChairClass = 3;
constexpr i32 kAnyRoom = -1;
constexpr i32 kWaveOrder = 58, kCheerOrder = 59, kLossOrder = 60;
constexpr i8 kNoResult = -1;
constexpr i16 kLossShown = 1, kLossOther = 2;
constexpr i32 kChopOrder = 25, kBoilOrder = 27;
constexpr i16 kWalkAnimation = 11, kOtherWalkAnimation = 20;
constexpr i16 kEndingCharacter = 2;
constexpr float kProspeedScale = 1000.0f;
constexpr i32 kMaxOrderParam = 32767;

// Prop cells beside a station, by its direction 0, 2, 4, 6.
constexpr i8 kBoilOffsets[4][2] = {{2, 0}, {2, 2}, {6, 2}, {0, 6}};
constexpr i8 kChopOffsets[4][2] = {{6, 0}, {2, 6}, {2, 2}, {0, 2}};

// Dereferences `as_player()` without a test, so it must be given a unit for which that returns
// non-null. The static handlers below use it to reach the player's own fields from the plain
// `Unit` they receive.
UnitPlayer& player(Unit& unit) { return *unit.as_player(); }

using cooking_method::follow_up;
using cooking_method::one_part;

// Caps the recipe's stored count at `RECIPE_STEP_MAX`. The loop and the range tests over `steps`
// below go by this value, so a larger stored count can't carry an index beyond that limit. A count
// of zero or less passes through, which is why callers also test for less than 1.
i32 step_count(const RecipeInfo& recipe) {
    return recipe.step_count < RECIPE_STEP_MAX ? recipe.step_count : RECIPE_STEP_MAX;
}

// Fits a duration into the 16-bit order parameter, cutting the fraction toward zero: 12.9 gives
// 12, -5.5 gives -5 and 40000 gives 32767. Negative values at or below -32767 give 0.
i16 order_minutes(float d) {
    // Written as a negated comparison so that a NaN lands here too; it then fails `d < 0.0f` and
    // gives 0 instead of reaching the integer cast.
    if (!(d > 0.0f)) return d < 0.0f && d > -float(kMaxOrderParam) ? i16(i32(d)) : 0;
    return d < float(kMaxOrderParam) ? i16(i32(d)) : i16(kMaxOrderParam);
}

// Takes the item off the unit's floor, or out of the item array when the
// floor does not hold it.
void take_off_floor(Unit& unit, i32& item_id) {
    // An id whose item no longer exists skips the removal and is simply cleared below.
    if (item_array.get(item_id)) {
        Floor* floor = unit.get_floor();
        bool held = false;
        // The floor's list is counted from 1, and without a floor the count is 0, so `held` stays
        // false and the item is deleted straight from the array.
        for (i32 i = floor ? floor->all_items.count : 0; i >= 1 && !held; --i)
            held = *static_cast<const i32*>(floor->all_items.get(i)) == item_id;
        if (held)
            floor->remove_item_by_id(item_id, false, false);
        else
            item_array.del(item_id);
    }
    // `item_id` is a reference to the caller's slot. Clearing it means a second call with the same
    // slot has nothing left to remove.
    item_id = 0;
}

// Gives up the unit's claim on an item and empties the slot that held its id. The item itself
// stays where it is, unlike in `take_off_floor`.
void release_user(Unit& unit, i32& item_id) {
    if (Item* item = item_array.get(item_id)) item->release_user(unit.id);
    item_id = 0;
}

}  // namespace

// Each row gives a task's start, process, advance and end handlers in that order. Process does the
// work of the current state, and advance picks the next state from the result.
const TaskHandlers kPlayerTaskHandlers[4] = {
    {&UnitPlayer::walk_around_start, &UnitPlayer::walk_around_process, &UnitPlayer::walk_around_advance,
     &UnitPlayer::walk_around_end, nullptr, nullptr},
    {&UnitPlayer::sit_awhile_start, &UnitPlayer::sit_awhile_process, &UnitPlayer::sit_awhile_advance,
     &UnitPlayer::sit_awhile_end, nullptr, nullptr},
    {&UnitPlayer::cook_cont_start, &UnitPlayer::cook_cont_process, &UnitPlayer::cook_cont_advance,
     &UnitPlayer::cook_cont_end, nullptr, nullptr},
    {&UnitPlayer::prepare_food_start, &UnitPlayer::prepare_food_process, &UnitPlayer::prepare_food_advance,
     &UnitPlayer::prepare_food_end, nullptr, nullptr},
};

// The table begins at `TASK_WALK_AROUND` and covers four tasks, so the rows above must stay in the
// order of the task ids.
TaskTable UnitPlayer::task_table() const { return TaskTable{TASK_WALK_AROUND, 4, kPlayerTaskHandlers}; }

UnitPlayer::~UnitPlayer() { release_script(); }

// ---- script and names -----------------------------------------------------------------------------

void UnitPlayer::load_script(const char* file_name) {
    // A null name leaves the current script, its texts and its name as they are.
    if (!file_name) return;
    // Cleared here so that `run_script` doesn't compile the saved name again over a script that
    // was loaded directly.
    script_from_save = false;
    rule_hooks.compile_event_script(file_name, &script, &dialog_texts);
    std::snprintf(script_name, sizeof script_name, "%s", file_name);
}

void UnitPlayer::release_script() {
    // Frees the tree and the texts together through the same hooks that compiled them. The name is
    // emptied as well, so `run_script` has nothing to compile again.
    rule_hooks.free_event_script(&script, &dialog_texts);
    script_name[0] = 0;
    script_from_save = false;
}

void UnitPlayer::run_script() {
    // The compiled tree is not saved: a unit loaded with a script name
    // compiles it again on its first step and goes on past the opening INIT
    // blocks its script ran before the save, instead of standing without
    // its script or giving and saying its opening a second time. One try: a
    // name the archives lack is reported once, not every tick.
    if (script_from_save) {
        script_from_save = false;
        if (!script && script_name[0]) {
            // `load_script` prints its argument into `script_name`, and `snprintf` must not read
            // from the buffer it writes. The name is therefore passed from a local copy.
            char name[sizeof script_name];
            std::memcpy(name, script_name, sizeof name);
            load_script(name);
            rule_hooks.skip_opening_init_blocks(script);
        }
    }
    // The script's functions are given the unit as its base record.
    if (script) rule_hooks.run_event_script(script, SHK_PLAYER, static_cast<Unit*>(this));
}

void UnitPlayer::set_display_name(const char* text) {
    // A text that is too long is refused whole, not cut, and the old name stays. The limit doesn't
    // count the terminating zero, which the copy below adds.
    if (!text || std::strlen(text) > size_t(kDisplayNameMax)) return;
    std::memcpy(display_name, text, std::strlen(text) + 1);
}

Place* UnitPlayer::get_place() const {
    Floor* floor = get_floor();
    return floor ? floor->as_place() : nullptr;
}

// Finds the contest through the unit's floor and its place. A set `cook_contest_lookup` takes
// precedence over the rule hooks, and its answer is final even when null. Callers treat null as no
// contest running here.
ContestServices* UnitPlayer::get_cook_contest() const {
    Place* place = get_place();
    if (!place) return nullptr;
    if (cook_contest_lookup) return cook_contest_lookup(place);
    return rule_hooks.contest_services(*place);
}

// The chef is kept as an id and looked up at each call, so a unit no longer in the array, or one
// that is not a chef, gives null instead of a stale pointer.
UnitChef* UnitPlayer::get_represented_chef() const {
    Unit* unit = unit_array.get(represented_unit);
    return unit ? unit->as_chef() : nullptr;
}

void UnitPlayer::choose_pose() {
    // The base choice must come first, because the code below replaces its result with the held
    // animation.
    Unit::choose_pose();
    // In the ending the walking story character keeps its walk, not its
    // model's own.
    const bool walk = held_anim_id == kWalkAnimation || held_anim_id == kOtherWalkAnimation;
    if (!walk || get_story_character() != kEndingCharacter || !game_views.place_is_ending()) return;
    anim_id = held_anim_id;
    anim_index = held_anim_index;
    anim_kind = held_anim_kind;
    // Emptying the held fields uses the walk up: with an id of -1 the test above fails on the next
    // call unless a new walk has been held by then.
    held_anim_id = held_anim_index = -1;
    held_anim_kind = 255;
}

// ---- props beside a station -------------------------------------------------------------------------

i32 UnitPlayer::place_prop(const ItemPlacement& station, i32 item_type, const i8 (*offsets)[2]) {
    Floor* floor = get_floor();
    // An info of 0 means that no definition was found for the type. The function then returns 0,
    // which the callers store as "no prop".
    const i32 info = item_res.pick_random_info(item_type, nullptr, nullptr);
    if (!floor || !info) return 0;
    i32 x = 0, y = 0;
    switch (station.direction) {
    case 0:
    case 2:
    case 4:
    case 6:
        // Halving the direction gives the row of the offset table. A station at (10, 20) with
        // direction 6 uses row 3: the pot goes to (10, 26) and the chopping board to (10, 22).
        x = station.x1 + offsets[station.direction / 2][0];
        y = station.y1 + offsets[station.direction / 2][1];
        break;
    default: break;
    }
    // The prop is turned the same way as its station. The returned id is the caller's to keep,
    // since `take_off_floor` needs it to remove the prop later.
    return floor->add_item(info, station.direction, x, y, false, false);
}

i32 UnitPlayer::place_boil_prop(const ItemPlacement& station) {
    return place_prop(station, PROP_BOILING_POT, kBoilOffsets);
}
i32 UnitPlayer::place_chop_prop(const ItemPlacement& station) {
    return place_prop(station, PROP_CHOPPING_BOARD, kChopOffsets);
}

// ---- WALK_AROUND --------------------------------------------------------------------------------------

void UnitPlayer::walk_around_start(Unit& unit) { unit.task.state = unit.task.prev_state = WALK_BEGIN; }

void UnitPlayer::walk_around_process(Unit& unit) {
    switch (unit.task.state) {
    case WALK_BEGIN:
    case WALK_FINISH: unit.task_advance(1); return;
    case WALK_MOVE: {
        const Floor* floor = unit.get_floor();
        i32 x = 0, y = 0;
        // When no free cell is found the step is reported as failed, which leads to `WALK_FINISH`
        // instead of another search.
        if (floor && floor->find_random_free_cell(&x, &y, kAnyRoom))
            unit.issue_order(UnitOrder::set(ORDER_MOVE, 0, i16(x), i16(y), 0));
        else
            unit.task_advance(0);
        return;
    }
    default: return;
    }
}

// Success runs from `WALK_BEGIN` through `WALK_MOVE` to `WALK_FINISH`, and the increment relies on
// these states being consecutive. A failure jumps to `WALK_FINISH`, whose own step then succeeds,
// so the task underneath resumes with 1 even after a failed walk.
void UnitPlayer::walk_around_advance(Unit& unit, i16 success) {
    i32& state = unit.task.state;
    if (!success) {
        if (state == WALK_BEGIN || state == WALK_MOVE) state = WALK_FINISH;
        return;
    }
    if (state == WALK_FINISH)
        unit.resume_task(1);
    else
        ++state;
}

void UnitPlayer::walk_around_end(Unit& unit) {
    // The interrupted task gives way only when the stop order is taken; on any other answer
    // nothing is resumed here.
    if (unit.issue_order(UnitOrder::set(ORDER_STOP, 0, 0, 0, 0)) == ORDER_TAKEN) unit.resume_task(1);
}

// ---- SIT_AWHILE ---------------------------------------------------------------------------------------

void UnitPlayer::release_seat() { release_user(*this, target_items[kUseItem]); }

void UnitPlayer::sit_awhile_start(Unit& unit) { unit.task.state = unit.task.prev_state = SIT_BEGIN; }

void UnitPlayer::sit_awhile_process(Unit& unit) {
    switch (unit.task.state) {
    case SIT_BEGIN: unit.task_advance(1); return;
    case SIT_FIND_CHAIR: {
        // A chair already in the slot that still exists is kept, and the search is skipped.
        if (item_array.get(unit.target_items[kUseItem])) {
            unit.task_advance(1);
            return;
        }
        ItemPlacement chair{};
        const i32 found = unit.find_floor_item(kChairClass, 0, unit.floor_id, chair, true);
        Item* item = item_array.get(found);
        // The chair is claimed before the unit sets off, so that it counts as used during the
        // walk.
        if (item) item->assign_user(unit.id, -1);
        // The order of the tests matters: without an item, `sit_on_seat` isn't called with the
        // empty placement.
        if (!item || unit.sit_on_seat(chair, 0) == ORDER_REFUSED) unit.task_advance(0);
        return;
    }
    case SIT_STAY:
        // The task parameter, the minutes to sit, is handed on as the length of the sitting order.
        if (unit.issue_order(UnitOrder::set(ORDER_SIT_WAIT, 0, 0, 0, unit.task.param)) == ORDER_REFUSED)
            unit.task_advance(0);
        return;
    case SIT_STAND_UP:
        if (unit.stand_up() == ORDER_REFUSED) unit.task_advance(0);
        return;
    case SIT_RELEASE:
        player(unit).release_seat();
        unit.task_advance(1);
        return;
    default: return;
    }
}

// A failure in any state before `SIT_RELEASE` jumps there instead of ending the task at once, so
// the release step still runs. Success moves through the states one by one, which needs them to be
// consecutive.
void UnitPlayer::sit_awhile_advance(Unit& unit, i16 success) {
    i32& state = unit.task.state;
    if (!success) {
        if (state >= SIT_BEGIN && state < SIT_RELEASE) state = SIT_RELEASE;
        return;
    }
    if (state == SIT_RELEASE)
        unit.resume_task(1);
    else
        ++state;
}

void UnitPlayer::sit_awhile_end(Unit& unit) {
    if (!unit.is_seated()) {
        if (unit.issue_order(UnitOrder::set(ORDER_STOP, 0, 0, 0, 0)) != ORDER_TAKEN) return;
        unit.resume_task(1);
        player(unit).release_seat();
        return;
    }
    // A seated unit can't just be stopped like a standing one. It is put into the idle sitting
    // order and stays on its chair, so this branch leaves the seat claimed.
    if (unit.issue_order(UnitOrder::set(ORDER_SIT_IDLE, 0, 0, 0, 0)) == ORDER_TAKEN) unit.resume_task(1);
}

// ---- COOK_CONT ----------------------------------------------------------------------------------------

void UnitPlayer::cook_cont_start(Unit& unit) {
    unit.task.state = unit.task.prev_state = CONT_WAIT;
    // Zero means that no command is waiting. Clearing it on start drops a command left over from
    // an earlier run of the task.
    player(unit).next_state = 0;
}

void UnitPlayer::cook_cont_process(Unit& unit) {
    UnitPlayer& p = player(unit);
    ContestServices* contest = p.get_cook_contest();
    // Without a contest this takes two steps: the failure moves the state to `CONT_FINISH`, and
    // the next step there succeeds and resumes the task underneath.
    if (!contest) {
        // Started where no contest runs: the task ends.
        unit.task_advance(unit.task.state == CONT_FINISH ? 1 : 0);
        return;
    }
    i32 x = 0, y = 0, facing = 0;
    switch (unit.task.state) {
    case CONT_WAIT:
        // While no command has been set this does nothing, so the unit stays in the waiting state
        // and looks again at its next step.
        if (p.next_state) unit.task_advance(1);
        return;
    case CONT_WAVE: {
        contest->cook_position(unit.id, &x, &y, &facing);
        // With -1 for a facing, the unit turns from its own cell toward the middle of the floor,
        // for example toward (20, 15) on a floor of 40 by 30.
        if (facing == -1) {
            const Floor* floor = unit.get_floor();
            facing = direction8(unit.cell_x(), unit.cell_y(), floor->width / 2, floor->height / 2);
        }
        unit.order_facing.set_direction(facing);
        unit.issue_order(UnitOrder::set(kWaveOrder, 0, i16(x), i16(y), 0));
        return;
    }
    case CONT_COOK:
        // The push must come before the start: it keeps this task, still in `CONT_COOK`, to be
        // resumed with the cooking's result.
        unit.push_task(0);
        unit.start_task(TASK_PREPARE_FOOD, 0);
        return;
    case CONT_STAND:
        contest->cook_position(unit.id, &x, &y, &facing);
        unit.order_facing.set_direction(facing);
        unit.issue_order(UnitOrder::set(ORDER_MOVE, 0, i16(x), i16(y), 1));
        return;
    case CONT_WIN:
        contest->finish_position(unit.id, &x, &y, &facing);
        unit.order_facing.set_direction(facing);
        unit.issue_order(UnitOrder::set(kCheerOrder, 0, i16(x), i16(y), 0));
        return;
    case CONT_LOSE:
        contest->finish_position2(unit.id, &x, &y, &facing);
        unit.order_facing.set_direction(facing);
        // The order's parameter selects the variant of the loss: 1 when `last_row_team()` is -1,
        // otherwise 2.
        unit.issue_order(UnitOrder::set(kLossOrder, 0, i16(x), i16(y),
                                        contest->last_row_team() == kNoResult ? kLossShown : kLossOther));
        return;
    case CONT_FINISH: unit.task_advance(1); return;
    default: return;
    }
}

void UnitPlayer::cook_cont_advance(Unit& unit, i16 success) {
    UnitPlayer& p = player(unit);
    ContestServices* contest = p.get_cook_contest();
    i32& state = unit.task.state;
    if (!success) {
        // A failure while the dish is ready is normal for a contestant whose cooking was cut short
        // by the end, so it goes back to waiting for commands. Any other failure ends the task.
        state = contest && contest->dish_ready ? CONT_WAIT : CONT_FINISH;
        return;
    }
    switch (state) {
    case CONT_WAIT:
        // `cook_cont_process` advances from here only with a command set, so an empty one is
        // reported and the unit keeps waiting.
        if (!p.next_state) {
            error.message("Cooking Contest Unknown NextTaskState??");
            p.next_state = CONT_WAIT;
        }
        state = p.next_state;
        // Clearing the command makes it run once; otherwise the unit would repeat it on each
        // return to `CONT_WAIT`.
        p.next_state = 0;
        return;
    case CONT_WAVE:
    case CONT_STAND:
    case CONT_WIN:
    case CONT_LOSE: state = CONT_WAIT; return;
    case CONT_COOK: {
        const UnitChef* cook = contest ? contest->team_member(contest->chosen_chef) : nullptr;
        // Cooking ends for everyone when the contestant standing for the chosen chef finishes.
        // Other contestants who finish just go back to waiting.
        if (cook && cook->id == p.represented_unit) {
            contest->dish_ready = 1;
            // The other contestants still cooking stop their timed order now.
            const Floor* floor = unit.get_floor();
            for (i32 i = floor ? floor->units.count : 0; i >= 1; --i) {
                Unit* other = floor->get_unit(i);
                UnitPlayer* rival = other ? other->as_player() : nullptr;
                if (rival && rival->team != kNoTeam && rival->task.state == CONT_COOK) rival->order.param = 0;
            }
        }
        state = CONT_WAIT;
        return;
    }
    case CONT_FINISH: unit.resume_task(1); return;
    default: return;
    }
}

void UnitPlayer::cook_cont_end(Unit& unit) { release_user(unit, unit.target_items[kWorkItem]); }

// ---- PREPARE_FOOD -------------------------------------------------------------------------------------

const RecipeInfo* UnitPlayer::contest_recipe(ContestServices& contest) const {
    i32 definition = 0;
    // A player without a team cooks the contest's chosen recipe, which is looked up to get its
    // definition. A team member's definition comes from the contest by unit id.
    if (team == kNoTeam) {
        const Recipe* recipe = recipe_array.get(contest.chosen_recipe);
        definition = recipe ? recipe->definition : 0;
    } else {
        definition = contest.competitor_recipe(id);
    }
    return recipe_res.get_recipe(definition);
}

// Gives a step its share of the total cooking time, in proportion to its minutes. With `max_anim`
// 6000 and a speed factor of 1 the total is 6; for steps of 10, 20 and 30 minutes, step 1 gets 6 *
// 20 / 60 = 2.
float UnitPlayer::step_duration(const RecipeInfo& recipe, i32 step) {
    const i32 n = step_count(recipe);
    if (step < 0 || step >= n) return 0.0f;
    i32 sum = 0;
    for (i32 i = 0; i < n; ++i) sum += recipe.steps[i].minutes;
    // A recipe whose steps all have zero minutes would otherwise divide by zero below.
    if (sum == 0) return 0.0f;
    return float(unit_constants.max_anim) * game_clock.speed_factor / kProspeedScale *
           float(recipe.steps[step].minutes) / float(sum);
}

void UnitPlayer::prepare_food_start(Unit& unit) {
    unit.task.state = unit.task.prev_state = PREP_STATION;
    // The parameter has two uses: the index of the current recipe step while cooking, then the
    // task's result, 1 or 0, once the state is `PREP_FINISH`.
    unit.task.param = 0;
}

void UnitPlayer::prepare_food_process(Unit& unit) {
    UnitPlayer& p = player(unit);
    // Handled ahead of the contest and recipe tests, so that the station and props are given back
    // even when the contest has gone in the meantime.
    if (unit.task.state == PREP_FINISH) {
        prepare_food_end(unit);
        unit.task_advance(unit.task.param);
        return;
    }
    ContestServices* contest = p.get_cook_contest();
    if (!contest) {
        unit.task_advance(0);
        return;
    }
    if (contest->dish_ready) {
        const UnitChef* cook = contest->team_member(contest->chosen_chef);
        // Once the dish is ready, everyone but the chosen chef's contestant breaks off. The
        // failure passes through `PREP_FINISH` with result 0 and brings `cook_cont_advance` back
        // to `CONT_WAIT`.
        if (!cook || cook->id != p.represented_unit) {
            unit.task_advance(0);
            return;
        }
    }
    const RecipeInfo* recipe = p.contest_recipe(*contest);
    // The recipe is fetched anew at each call, so the step index is checked against its present
    // length before `steps` is read.
    if (!recipe || step_count(*recipe) < 1 || unit.task.param < 0 || unit.task.param >= step_count(*recipe)) {
        unit.task_advance(0);
        return;
    }
    const CookingStep& step = recipe->steps[unit.task.param];
    const i32 m = step.method, t = step.value;
    const float d = step_duration(*recipe, unit.task.param);
    // A reference to the unit's slot, so that the station chosen below is remembered for the later
    // states and for the next step.
    i32& work = unit.target_items[kWorkItem];
    switch (unit.task.state) {
    case PREP_STATION: {
        const Item* current = item_array.get(work);
        // A station of the right type is kept from one step to the next. Otherwise the old one is
        // released before another is asked for, so the unit doesn't hold two.
        if (!current || current->type != t) {
            release_user(unit, work);
            const i32 station = contest->find_station(unit.id, t);
            Item* item = item_array.get(station);
            if (!item) {
                // A missing station doesn't fail the dish: the step counts as done and goes on to
                // `PREP_WAIT` without a station order.
                unit.task_advance(1);
                return;
            }
            item->assign_user(unit.id, -1);
            work = station;
        }
        ItemPlacement placement{};
        if (const Floor* floor = unit.get_floor()) floor->get_item_placement(work, &placement);
        // A refused order is tried again when the unit is free; the prop
        // comes only with an order taken.
        if (unit.issue_order(UnitOrder::set(m, work, placement.x1, placement.y1, order_minutes(d))) == ORDER_REFUSED)
            return;
        i32& prop = unit.target_items[kPropItem];
        if (m == kChopOrder) prop = p.place_chop_prop(placement);
        if (m == kBoilOrder) prop = p.place_boil_prop(placement);
        // Placing can fail and give 0, so the prop is looked up before it is claimed for this
        // unit.
        if ((m == kChopOrder || m == kBoilOrder) && item_array.get(prop))
            item_array.get(prop)->assign_user(unit.id, -1);
        return;
    }
    case PREP_WAIT:
        if (one_part(m)) {
            unit.task_advance(1);
        } else if (follow_up(m)) {
            // The wait compares with the exact duration, not the truncated one given to the order:
            // with 2.5, two minutes are not enough but three are.
            if (game_clock.minutes_since(unit.wait_stamp) > d) unit.task_advance(1);
        }
        return;
    case PREP_FOLLOW_UP:
        if (one_part(m)) {
            unit.task_advance(1);
        } else if (const i32 next = follow_up(m)) {
            ItemPlacement placement{};
            if (const Floor* floor = unit.get_floor()) floor->get_item_placement(work, &placement);
            // The follow-up happens at the same station, with no duration of its own. Its
            // completion, through `prepare_food_advance`, moves on to the next recipe step.
            unit.issue_order(UnitOrder::set(next, work, placement.x1, placement.y1, 0));
        }
        return;
    default: return;
    }
}

void UnitPlayer::prepare_food_advance(Unit& unit, i16 success) {
    UnitPlayer& p = player(unit);
    i32& state = unit.task.state;
    if (!success) {
        if (state == PREP_FINISH) {
            unit.resume_task(0);
            return;
        }
        // From here on the parameter is the result, so the step index is overwritten with 0 for
        // failure before `PREP_FINISH` hands it on.
        unit.task.param = 0;
        state = PREP_FINISH;
        return;
    }
    switch (state) {
    case PREP_STATION:
        // The pot or board goes as soon as the station order is done, which leaves the slot empty
        // for the next step's prop.
        take_off_floor(unit, unit.target_items[kPropItem]);
        // The stamp is set when the station order ends, so the wait in `PREP_WAIT` is counted from
        // then and not from the start of the step.
        unit.wait_stamp = game_clock.minute;
        state = PREP_WAIT;
        return;
    case PREP_WAIT: state = PREP_FOLLOW_UP; return;
    case PREP_FOLLOW_UP: {
        // With three steps the index goes 0, 1, 2, returning to `PREP_STATION` each time. At 3 no
        // step is left, and the parameter becomes the result 1.
        ++unit.task.param;
        ContestServices* contest = p.get_cook_contest();
        const RecipeInfo* recipe = contest ? p.contest_recipe(*contest) : nullptr;
        const i32 steps = recipe ? step_count(*recipe) : 0;
        // The contest or recipe can be gone by the time a step ends; the dish then counts as
        // failed.
        if (steps < 1) {
            unit.task.param = 0;
            state = PREP_FINISH;
        } else if (unit.task.param < steps) {
            state = PREP_STATION;
        } else {
            unit.task.param = 1;
            state = PREP_FINISH;
        }
        return;
    }
    case PREP_FINISH: unit.resume_task(1); return;
    default: return;
    }
}

// Runs both as the task's end handler and from `PREP_FINISH`, so it has to bear being called
// twice. The first two calls empty their slots, and a repeat finds nothing there to release or
// remove.
void UnitPlayer::prepare_food_end(Unit& unit) {
    release_user(unit, unit.target_items[kWorkItem]);
    take_off_floor(unit, unit.target_items[kPropItem]);
    unit.release_item(unit.order_items[0]);
    unit.release_item(unit.order_items[1]);
    unit.clear_used_items();
    unit.release_all_props(-10, false);
}
