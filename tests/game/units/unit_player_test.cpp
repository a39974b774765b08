// Player units: the contest dish's step times, the contestant's two tasks
// against a harness contest on a story place (commands, the recipe's steps,
// the dish-done race), walking about and sitting a while in the furnished
// restaurant, the display name and the saved block.
#include "game/units/unit_player.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/base/mem.h"
#include "game/interior/place.h"
#include "game/res/recipe_res.h"
#include "tests/game/units/customer_fixture.h"
#include "tests/game/units/unit_fixture.h"

namespace {

// With four animations as the maximum, the whole contest time is 4 * 50 / 1000 = 0.2 game minutes.
// The step times below follow from this.
constexpr float kProspeed = 50.0f;
constexpr i32 kMaxAnim = 4;

// Sets the tuning of the contest time for one test and puts it back after.
class ContestTime {
public:
    // The old values are saved in the initialiser list, before the body overwrites them. Both
    // settings are globals, so the destructor must run even when a test leaves early.
    ContestTime() : anim(unit_constants.max_anim), speed(game_clock.speed_factor) {
        unit_constants.max_anim = kMaxAnim;
        game_clock.speed_factor = kProspeed;
    }
    ~ContestTime() {
        unit_constants.max_anim = anim;
        game_clock.speed_factor = speed;
    }

private:
    i32 anim;
    float speed;
};

TEST(PlayerStepDuration, EachStepTakesItsShareOfTheContestTime) {
    ContestTime time;
    const float whole = float(kMaxAnim) * kProspeed / 1000.0f;
    // The block is zeroed, so the fields not set below read as 0. It comes from the engine's
    // allocator and has to go back through MEM_DEL.
    RecipeInfo* r = static_cast<RecipeInfo*>(MEM_ALLOC_ZERO(i32(sizeof(RecipeInfo))));
    r->step_count = 2;
    r->steps[0].minutes = 1;
    r->steps[1].minutes = 3;
    // One of four minutes gives 0.2 / 4 = 0.05 and the other step 0.15. The minutes are shares of
    // a fixed total, so changing one step's minutes also changes the time of the other.
    EXPECT_FLOAT_EQ(UnitPlayer::step_duration(*r, 0), whole / 4);
    EXPECT_FLOAT_EQ(UnitPlayer::step_duration(*r, 1), whole * 3 / 4);
    EXPECT_EQ(UnitPlayer::step_duration(*r, 2), 0.0f) << "no such step";
    r->step_count = 1;
    EXPECT_FLOAT_EQ(UnitPlayer::step_duration(*r, 0), whole) << "one step takes the whole time";
    r->step_count = 2;
    r->steps[0].minutes = r->steps[1].minutes = 0;
    EXPECT_EQ(UnitPlayer::step_duration(*r, 0), 0.0f) << "minutes summing to 0 take 0, no division";
    EXPECT_EQ(UnitPlayer::step_duration(*r, 1), 0.0f);
    MEM_DEL(r);
}

TEST(PlayerNames, ADisplayNameOfMoreThan32CharactersIsIgnored) {
    UnitPlayer p;
    p.set_display_name("Pello");
    // A name that is too long is dropped whole, not cut, and null is ignored in the same way, so
    // the earlier name survives both calls. Exactly 32 characters still fit.
    p.set_display_name(std::string(33, 'x').c_str());
    p.set_display_name(nullptr);
    EXPECT_STREQ(p.display_name, "Pello");
    p.set_display_name(std::string(32, 'y').c_str());
    EXPECT_EQ(std::string(p.display_name), std::string(32, 'y'));
}

TEST(PlayerSavedBlock, ReadsBackWithoutAScript) {
    UnitPlayer p;
    std::strcpy(p.script_name, "Scene01.txt");
    p.set_display_name("Quirn");
    p.represented_unit = 17;
    p.team = -1;
    p.slot = 3;
    p.next_state = UnitPlayer::CONT_WIN;
    u8 block[UnitPlayer::kSavedBlockBytes];
    p.save_block(block);
    // The offsets are part of the saved format, so a field added or moved ahead of them would
    // break blocks already written. The four bytes of the pointer are stored as 0, and the script
    // is known after loading by its name alone.
    EXPECT_EQ(block[261] | block[262] | block[263] | block[264], 0) << "the script pointer's slot is 0";
    EXPECT_EQ(block[302], 17);
    EXPECT_EQ(block[304], 0xFF);
    // Loading into a new object shows that the values come from the block and not from the unit
    // that was saved.
    UnitPlayer q;
    q.load_block(block);
    EXPECT_STREQ(q.script_name, "Scene01.txt");
    EXPECT_STREQ(q.display_name, "Quirn");
    EXPECT_EQ(q.represented_unit, 17);
    EXPECT_EQ(q.team, -1);
    EXPECT_EQ(q.slot, 3);
    EXPECT_EQ(q.next_state, UnitPlayer::CONT_WIN);
    EXPECT_EQ(q.script, nullptr);
    EXPECT_EQ(q.dialog_texts, nullptr);
}

// ---- the contestant ------------------------------------------------------------------------------

constexpr i16 kStationClass = 2;  // plain items
constexpr i16 kBoardType = 50, kOvenType = 51;
constexpr i16 kStationUsers = 2;
// These are order ids. The recipe below uses the first two as its steps, and the third is the
// order that follows the bake.
constexpr i32 kChop = 25, kBake = 38, kBakeEnd = 39;

// The contest's answers, as the cooking contest will give them.
class HarnessContest : public ContestServices {
public:
    UnitChef* team_member(i32 entry) override {
        // Any entry other than the chosen one asks for unit 0, and the null check turns a failed
        // lookup into "no chef" for the caller.
        Unit* u = unit_array.get(entry == chosen_chef ? entry_unit : 0);
        return u ? u->as_chef() : nullptr;
    }
    bool cook_position(i32, i32* x, i32* y, i32* facing) override { return spot(4, 4, stand_facing, x, y, facing); }
    bool finish_position(i32, i32* x, i32* y, i32* facing) override { return spot(10, 4, 2, x, y, facing); }
    bool finish_position2(i32, i32* x, i32* y, i32* facing) override { return spot(12, 4, 2, x, y, facing); }
    i32 find_station(i32, i32 item_type) override {
        // Goes from the last item to the first, passing over empty slots, and answers 0 when the
        // place has no such station. The cook takes that 0 as a reason to skip the step.
        for (i32 i = place->all_items.count; i >= 1; --i)
            if (Item* item = place->get_item(i); item && item->type == item_type) return item->id;
        return 0;
    }
    // Recipes are numbered from 1 here, so this names the entry at index 0 of the recipe table.
    i16 competitor_recipe(i32) override { return 1; }
    i8 last_row_team() override { return -1; }

    static bool spot(i32 sx, i32 sy, i32 sf, i32* x, i32* y, i32* facing) {
        *x = sx, *y = sy, *facing = sf;
        return true;
    }
    Place* place = nullptr;
    i16 entry_unit = 0;
    // A facing of -1 leaves the choice to the unit, which then turns toward the middle of the
    // place.
    i32 stand_facing = -1;
};

HarnessContest* harness = nullptr;
// Answers for the harness's own stage alone. For other places, or when no harness is set, it gives
// null, which the tasks take as "no contest".
ContestServices* harness_lookup(Place* place) { return harness && harness->place == place ? harness : nullptr; }

class ContestantTest : public UnitTest {
protected:
    void SetUp() override {
        UnitTest::SetUp();
        saved_max_area = Place::max_area;
        Place::max_area = 0;
        stage = mem_new<Place>();
        floor_array.add(stage);
        ASSERT_TRUE(stage->init(1, 20, 20));
        contest.place = stage;
        harness = &contest;
        cook_contest_lookup = harness_lookup;
        // One recipe: chop at a board for 1 minute, bake in an oven for 3.
        recipe_res.recipes = static_cast<RecipeInfo*>(MEM_ALLOC_ZERO(i32(sizeof(RecipeInfo))));
        recipe_res.count = 1;
        RecipeInfo& r = recipe_res.recipes[0];
        r.step_count = 2;
        // The three values are the order to carry out, the item type it needs and its minutes.
        r.steps[0] = CookingStep{kChop, kBoardType, 1};
        r.steps[1] = CookingStep{kBake, kOvenType, 3};
        // The chop places an item of type 130 beside the board, so the type has to be defined
        // before that step runs.
        define({kStationClass, 130});
        define({kStationClass, 128});
        board =
            stage->add_item(define({kStationClass, kBoardType, 'G', 0, 1, 1, 0, kStationUsers}), 0, 6, 8, false, true);
        oven =
            stage->add_item(define({kStationClass, kOvenType, 'G', 0, 1, 1, 0, kStationUsers}), 0, 12, 14, false, true);
        unit = place(UNIT_PLAYER, stage, 3, 12)->as_player();
        unit->team = 0;
    }
    void TearDown() override {
        // The lookup and the harness pointer are globals that lead to a member of this fixture, so
        // they are cleared before the rest is taken down.
        cook_contest_lookup = nullptr;
        harness = nullptr;
        recipe_res.free();
        Place::max_area = saved_max_area;
        UnitTest::TearDown();
    }
    // The contest's command: the next state, taken up by the waiting state.
    void command(i32 state) {
        unit->next_state = state;
        UnitPlayer::cook_cont_process(*unit);
    }
    // The unit idle again, as when its order has ended.
    void idle() {
        unit->order = unit->pending_order = UnitOrder::set(ORDER_STOP, 0, 0, 0, 0);
        unit->set_action(UnitAction::set(ACTION_IDLE, 0, 0, 0), 0);
    }

    ContestTime time;
    HarnessContest contest;
    Place* stage = nullptr;
    UnitPlayer* unit = nullptr;
    i32 board = 0, oven = 0;
    i8 saved_max_area = 0;
};

TEST_F(ContestantTest, CommandsMoveTheWaitingStateAndEachEndsInWaitingAgain) {
    ASSERT_EQ(unit->start_task(UnitPlayer::TASK_COOK_CONT, 0), 1);
    EXPECT_EQ(+unit->task.state, UnitPlayer::CONT_WAIT);
    UnitPlayer::cook_cont_process(*unit);
    EXPECT_EQ(+unit->task.state, UnitPlayer::CONT_WAIT) << "no command, no change";

    command(UnitPlayer::CONT_WAVE);
    EXPECT_EQ(+unit->task.state, UnitPlayer::CONT_WAVE);
    // Taking up a command clears it, so the same command does not start again when the unit
    // returns to waiting.
    EXPECT_EQ(unit->next_state, 0);
    // Two passes are needed: the one inside command() changes the state, and this one issues the
    // order that belongs to it.
    UnitPlayer::cook_cont_process(*unit);
    EXPECT_EQ(+unit->order.id, 58) << "the wave at the stand";
    EXPECT_EQ(+unit->order.x, 4);
    // Facing -1 turns toward the place's centre: from (3, 12) to (10, 10).
    ByteAngle expected;
    expected.set_direction(direction8(3, 12, 10, 10));
    EXPECT_EQ(+unit->order_facing.get(), +expected.get());

    // A command while waving moves back to waiting at once.
    unit->next_state = UnitPlayer::CONT_LOSE;
    // task_advance(1) reports the order as done without playing it. The stored command is not
    // looked at until the next pass, so the state is waiting in between.
    unit->task_advance(1);
    EXPECT_EQ(+unit->task.state, UnitPlayer::CONT_WAIT);
    UnitPlayer::cook_cont_process(*unit);
    EXPECT_EQ(+unit->task.state, UnitPlayer::CONT_LOSE);
    idle();
    UnitPlayer::cook_cont_process(*unit);
    EXPECT_EQ(+unit->order.id, 60);
    EXPECT_EQ(+unit->order.param, 1) << "the result list's mark of -1";

    command(UnitPlayer::CONT_FINISH);  // ignored: not in the waiting state
    unit->task_advance(1);
    EXPECT_EQ(+unit->task.state, UnitPlayer::CONT_WAIT);
    UnitPlayer::cook_cont_process(*unit);
    EXPECT_EQ(+unit->task.state, UnitPlayer::CONT_FINISH);
    // Finishing is the one command here that does not lead back to waiting: its order's end clears
    // the task id to 0.
    unit->task_advance(1);
    EXPECT_EQ(+unit->task.id, 0) << "finished";
}

TEST_F(ContestantTest, TheDishCooksStepByStepAndTheFirstDoneStopsTheOthers) {
    // A chef the contestant stands for is the contest's current entry; a
    // rival of another team cooks too, one without a team watches.
    const i16 chef = unit_array.add_unit(UNIT_CHEF);
    unit->represented_unit = chef;
    contest.chosen_chef = 1;
    contest.entry_unit = chef;
    // The rival and the watcher are alike in state and order and differ in their team, so what
    // happens to their timed orders at the end depends on the team alone.
    UnitPlayer* rival = place(UNIT_PLAYER, stage, 16, 12)->as_player();
    rival->team = 1;
    rival->task.state = UnitPlayer::CONT_COOK;
    rival->order = UnitOrder::set(kBake, 0, 0, 0, 9);
    UnitPlayer* watcher = place(UNIT_PLAYER, stage, 16, 16)->as_player();
    watcher->team = UnitPlayer::kNoTeam;
    watcher->task.state = UnitPlayer::CONT_COOK;
    watcher->order = UnitOrder::set(kBake, 0, 0, 0, 9);

    ASSERT_EQ(unit->start_task(UnitPlayer::TASK_COOK_CONT, 0), 1);
    command(UnitPlayer::CONT_COOK);
    UnitPlayer::cook_cont_process(*unit);
    // Cooking is a task of its own. The contest task is put on the saved list, from which it
    // returns when the dish is done or has failed.
    ASSERT_EQ(+unit->task.id, UnitPlayer::TASK_PREPARE_FOOD);
    EXPECT_EQ(unit->saved_task_count, 1);

    // Step 1: the chop at the board, its prop beside it, a quarter of the time.
    UnitPlayer::prepare_food_process(*unit);
    // One pass does the whole start of the step: it finds the station, takes a user slot on it and
    // sets the prop down.
    EXPECT_EQ(unit->target_items[Unit::kWorkItem], board);
    EXPECT_TRUE(item_array.get(board)->find_user_slot(unit->id) >= 0);
    const i32 prop = unit->target_items[UnitPlayer::kPropItem];
    ASSERT_NE(item_array.get(prop), nullptr);
    EXPECT_EQ(item_array.get(prop)->type, 130);
    EXPECT_EQ(item_array.get(prop)->x1, item_array.get(board)->x1 + 6) << "a chop prop of direction 0";
    unit->task_advance(1);  // the chop is done
    EXPECT_EQ(+unit->task.state, UnitPlayer::PREP_WAIT);
    EXPECT_EQ(unit->target_items[UnitPlayer::kPropItem], 0) << "the prop goes with the order";
    // The clock is not moved between these two passes, so the chop goes on to the next station
    // without a timed wait. The task's param then holds the index of the next step, 1.
    UnitPlayer::prepare_food_process(*unit);
    UnitPlayer::prepare_food_process(*unit);
    EXPECT_EQ(+unit->task.state, UnitPlayer::PREP_STATION);
    EXPECT_EQ(+unit->task.param, 1);

    // Step 2: the bake, three quarters of the time, waited again, then its end.
    UnitPlayer::prepare_food_process(*unit);
    EXPECT_EQ(unit->target_items[Unit::kWorkItem], oven);
    // Taking the next station has to free the one before it, or the board would keep a user who
    // has left.
    EXPECT_TRUE(item_array.get(board)->find_user_slot(unit->id) < 0) << "the board is let go";
    unit->task_advance(1);
    // Three of the four minutes make 0.2 * 3 / 4 = 0.15. Half of that leaves the cook waiting, and
    // the full amount on top, 1.5 times the duration, ends the wait.
    const float d = float(kMaxAnim) * kProspeed / 1000.0f * 3 / 4;
    game_clock.minute += d / 2;
    UnitPlayer::prepare_food_process(*unit);
    EXPECT_EQ(+unit->task.state, UnitPlayer::PREP_WAIT);
    game_clock.minute += d;
    UnitPlayer::prepare_food_process(*unit);
    ASSERT_EQ(+unit->task.state, UnitPlayer::PREP_FOLLOW_UP);
    // The bake is followed by a second order, which is given once the unit is idle, so its first
    // order is ended by hand here.
    idle();
    UnitPlayer::prepare_food_process(*unit);
    EXPECT_EQ(+unit->order.id, kBakeEnd) << "the bake's second part";
    unit->task_advance(1);
    EXPECT_EQ(+unit->task.state, UnitPlayer::PREP_FINISH);
    // In this state the param is no longer a step index: 1 means the dish was completed and 0 that
    // it was broken off.
    EXPECT_EQ(+unit->task.param, 1) << "every step done";

    // This pass announces the dish, lets the oven go and brings back the saved contest task.
    // Setting the rival's param to 0 makes its timed order end at its next check.
    UnitPlayer::prepare_food_process(*unit);
    EXPECT_EQ(+unit->task.id, UnitPlayer::TASK_COOK_CONT);
    EXPECT_EQ(+unit->task.state, UnitPlayer::CONT_WAIT);
    EXPECT_EQ(unit->target_items[Unit::kWorkItem], 0);
    EXPECT_EQ(contest.dish_ready, 1);
    EXPECT_EQ(+rival->order.param, 0) << "a team's cook in state 95 stops its timed order";
    EXPECT_EQ(+watcher->order.param, 9) << "a contestant without a team is not touched";
}

TEST_F(ContestantTest, AnotherContestantsDishOrAMissingStationEndsTheStepEarly) {
    ASSERT_EQ(unit->start_task(UnitPlayer::TASK_COOK_CONT, 0), 1);
    command(UnitPlayer::CONT_COOK);
    UnitPlayer::cook_cont_process(*unit);
    ASSERT_EQ(+unit->task.id, UnitPlayer::TASK_PREPARE_FOOD);

    // Without a board the chop is passed over as done.
    stage->remove_item_by_id(board, false, true);
    UnitPlayer::prepare_food_process(*unit);
    EXPECT_EQ(+unit->task.state, UnitPlayer::PREP_WAIT);
    EXPECT_EQ(unit->target_items[Unit::kWorkItem], 0);

    // Another contestant's dish is done: the task fails back to waiting.
    contest.dish_ready = 1;
    UnitPlayer::prepare_food_process(*unit);
    EXPECT_EQ(+unit->task.state, UnitPlayer::PREP_FINISH);
    EXPECT_EQ(+unit->task.param, 0);
    UnitPlayer::prepare_food_process(*unit);
    EXPECT_EQ(+unit->task.id, UnitPlayer::TASK_COOK_CONT);
    EXPECT_EQ(+unit->task.state, UnitPlayer::CONT_WAIT) << "the dish is done: back to waiting";

    // Where no contest runs the tasks end rather than wait for ever.
    cook_contest_lookup = nullptr;
    UnitPlayer::cook_cont_process(*unit);
    // The first pass without a contest need not end the task, so the check comes after the second.
    UnitPlayer::cook_cont_process(*unit);
    EXPECT_EQ(+unit->task.id, 0);
}

// Every cell of the stage can be reached; a floor whose only free place is
// the unit's own has no spot to walk to.
TEST_F(ContestantTest, WalkAroundWalksToAFreeSpotOrEndsWithoutOne) {
    // Runs the task for at most 400 ticks and lists each new state once. Recording stops with the
    // task, since the state has no meaning after the id is 0.
    const auto walk_around = [this](Unit* u) {
        EXPECT_EQ(u->start_task(UnitPlayer::TASK_WALK_AROUND, 0), 1);
        std::vector<i32> states{u->task.state};
        for (i32 i = 0; i < 400 && u->task.id; ++i) {
            tick(u);
            if (u->task.id && u->task.state != states.back()) states.push_back(u->task.state);
        }
        EXPECT_EQ(+u->task.id, 0);
        return states;
    };
    const float x = unit->pos_x, y = unit->pos_y;
    EXPECT_EQ(walk_around(unit), (std::vector<i32>{85, 86, 87}));
    EXPECT_TRUE(unit->pos_x != x || unit->pos_y != y) << "it walked";
    EXPECT_EQ(+unit->order.id, ORDER_STOP);

    Unit* boxed = place(UNIT_PLAYER, plain_floor(4, 4), 1, 1);
    // With nowhere to go the task still passes through the same three states, so only the
    // unchanged position, 1 * 16 on both axes, shows that it did not walk.
    EXPECT_EQ(walk_around(boxed), (std::vector<i32>{85, 86, 87}));
    EXPECT_EQ(boxed->pos_x, 16.0f);
    EXPECT_EQ(boxed->pos_y, 16.0f);
}

// ---- walking about and sitting in the restaurant -------------------------------------------------

class PlayerInRestaurantTest : public CustomerFixture {
protected:
    // The unit is added through the floor, which also lists it with the firm, and the coarse-step
    // test depends on that count. The result is null when no unit could be made.
    UnitPlayer* add_player(i16 x = kArrival[0], i16 y = kArrival[1]) {
        const i16 id = floor()->add_unit(UNIT_PLAYER, x, y, nullptr, 0, 0, 0);
        Unit* u = unit_array.get(id);
        return u ? u->as_player() : nullptr;
    }
    // Walks the unit to the cell; the ticks it took.
    i32 walk(Unit* u, i16 x, i16 y) {
        // The ticks returned are a measure of speed, so walks are comparable when they cover the
        // same distance. Arrival is checked without a tolerance, also for units that move in
        // jumps.
        EXPECT_EQ(u->issue_order(UnitOrder::set(ORDER_MOVE, 0, x, y, 0)), ORDER_TAKEN);
        i32 n = 0;
        for (; n < 200 && u->order.id == ORDER_MOVE; ++n) tick();
        EXPECT_EQ(u->pos_x, float(x) * Unit::kCell) << "arrived exactly";
        EXPECT_EQ(u->pos_y, float(y) * Unit::kCell);
        return n;
    }
};

TEST_F(PlayerInRestaurantTest, SitAwhileSitsForItsMinutesAndLetsTheChairGo) {
    UnitPlayer* p = add_player();
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->start_task(UnitPlayer::TASK_SIT_AWHILE, 3), 1);
    bool sat = false;
    i32 chair = 0;
    std::vector<i32> states{p->task.state};
    for (i32 i = 0; i < 600 && p->task.id; ++i) {
        tick();
        if (p->task.id && p->task.state != states.back()) states.push_back(p->task.state);
        sat = sat || p->is_seated();
        // The chair is remembered when it first appears, because the unit clears its use item on
        // leaving and the check at the end still needs the id.
        if (!chair) chair = p->target_items[Unit::kUseItem];
    }
    EXPECT_EQ(+p->task.id, 0);
    EXPECT_EQ(states, (std::vector<i32>{88, 89, 90, 91, 92}));
    EXPECT_TRUE(sat);
    ASSERT_NE(item_array.get(chair), nullptr);
    EXPECT_LT(item_array.get(chair)->find_user_slot(p->id), 0) << "the chair is free again";
    EXPECT_EQ(p->target_items[Unit::kUseItem], 0);
    EXPECT_FALSE(p->is_seated());
}

// A firm that steps a quarter of its units a tick moves each in jumps of
// four steps' length, to the nearer path corner, and still arrives exactly.
TEST_F(PlayerInRestaurantTest, ACoarseFirmMovesItsUnitsInJumpsAlongThePath) {
    UnitPlayer* p = add_player(3, 11);
    // The other three bring the firm to four units, so a quota of 1 steps a quarter of them. They
    // stand on row 16, away from the walk along row 11.
    for (i16 x : {4, 6, 8}) add_player(x, 16);
    ASSERT_EQ(firm->unit_count(), 4) << "the floor lists its units with the firm";
    firm->process_mode = FIRM_PROCESS_ALL;
    // The three walks run the same 12 cells, there, back and there again, so their tick counts can
    // be compared directly.
    const i32 detailed = walk(p, 15, 11);
    firm->process_mode = FIRM_PROCESS_QUOTA;
    // The firm is already in quota mode here, but its quota covers all four units. This separates
    // the effect of the mode from that of leaving units out.
    firm->unit_quota = 4;
    const i32 all_stepped = walk(p, 3, 11);
    firm->unit_quota = 1;
    const i32 coarse = walk(p, 15, 11);
    EXPECT_LE(coarse * 2, detailed);
    EXPECT_LE(coarse * 2, all_stepped) << "a firm stepping every unit makes no jumps";
    EXPECT_EQ(p->jump_distance, 0);
}

// The handler below is a lambda without captures, stored in a constant table, so it needs a global
// to report to.
std::vector<i16> stair_advances;
const TaskHandlers kStairTask[1] = {
    {nullptr, nullptr, [](Unit&, i16 a) { stair_advances.push_back(a); }, nullptr, nullptr, nullptr}};
// A player unit whose one task only records how its orders end.
class StairWalker : public UnitPlayer {
public:
    // The table covers one task, with id 21. The test sets that id on the unit so that the end of
    // its order reaches the recording handler.
    TaskTable task_table() const override { return TaskTable{21, 1, kStairTask}; }
};

TEST_F(PlayerInRestaurantTest, StairsUpFromTheTopStoreyFailTheOrder) {
    // Every unit stepped each tick, so the walk climbs the flight step by step.
    firm->process_mode = FIRM_PROCESS_ALL;
    stair_advances.clear();
    // The restaurant has one storey: the stairs lead nowhere.
    const i32 stair = floor()->add_item(item_res.find_info_by_name("Stairs"), 0, 14, 7, false, true);
    ASSERT_NE(stair, 0);
    // Built by hand because the unit must be of this test class. It is registered first to get its
    // id, then initialised, and attached to the floor last, by that id.
    StairWalker* p = mem_new<StairWalker>();
    p->id = u16(unit_array.add_loaded(p));
    UnitAppearance look{};
    p->init(UNIT_PLAYER, i16(floor()->id), 14, 12, look, 0, 0, 0);
    floor()->attach_unit(i16(p->id), false);
    p->task.id = 21;
    p->order_facing = p->facing;
    const Item* s = item_array.get(stair);
    ASSERT_EQ(p->issue_order(UnitOrder::set(ORDER_USE_STAIR_UP, stair, s->x1, s->y1, 0)), ORDER_TAKEN);
    bool climbed = false;
    for (i32 i = 0; i < 400 && stair_advances.empty(); ++i) {
        tick();
        // The height is checked on each tick, since the climb would not show in the final state
        // alone.
        climbed |= p->pos_z > 0;
    }
    EXPECT_TRUE(climbed) << "up the flight first";
    // The value is 0, where the contestant tests pass 1 for an order that succeeded, and the list
    // shows that the handler was called exactly once.
    EXPECT_EQ(stair_advances, std::vector<i16>{0}) << "then the order fails";
    EXPECT_EQ(p->floor_id, floor()->id);
}

// ---- the dish on a seated guest's table place -----------------------------------------------------

TEST_F(PlayerInRestaurantTest, TheDishShowsTheMealsStage) {
    UnitPlayer* p = add_player();
    ItemDiningChair* seat = chair(0, 0);
    ASSERT_NE(seat, nullptr);
    const i32 recipe = 1;
    ASSERT_NE(seat->add_table_item(item_res.get_recipe_item(recipe, 1), false, true), 0);
    p->target_items[Unit::kUseItem] = seat->id;
    // The stage is worked out from several fields together: the seat in use, the dish state, the
    // order's 20 minutes and the stamp of when the meal began. All of them are set before the
    // first check.
    p->task.state = Unit::kMealDishState;
    p->order = UnitOrder::set(ORDER_SIT_EAT_FORK, 0, 0, 0, 20);
    p->wait_stamp = game_clock.minute;
    struct Case {
        float minutes;
        i32 stage;
    } cases[] = {{5, 1}, {12, 2}, {9, 2}, {19.5f, 3}};
    for (const Case& c : cases) {
        game_clock.minute = p->wait_stamp + c.minutes;
        EXPECT_EQ(p->meal_stage_check(), 0);
        const Item* dish = seat->get_table_item(SEAT_TYPE_DISH);
        ASSERT_NE(dish, nullptr) << c.minutes;
        EXPECT_EQ(dish->info, item_res.get_recipe_item(recipe, c.stage)) << c.minutes << " minutes, no going back";
    }
}

}  // namespace
