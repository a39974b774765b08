#pragma once
// The people that the story and the cooking contests put on a place: the
// player's avatar, the characters of story scenes and the contestants (unit
// types 12, assembled from a head and a body, and 13, of a unique model). A
// player unit never picks a task of its own: every tick it runs its own
// event script once, and the script or the contest starts its four tasks
// (unit_player.cpp): walking about, sitting a while, and a contestant's
// waiting for the contest's commands and cooking the contest dish.
#include "game/units/unit.h"

class DialogTextRes;
class Place;
class ScriptStatementCompile;
struct RecipeInfo;

// The cooking contest as a contestant sees it: the contest record of the
// place (game/contest/cook_contest.h) answers these; unit tests put a
// harness in its place.
class ContestServices {
public:
    virtual ~ContestServices() = default;
    // The chef of entry n (1-based) of the registered team; null when none.
    virtual UnitChef* team_member(i32 n) = 0;
    // Positions by the unit's team and slot: cell x, y and a facing (a
    // direction 0..7, or -1 for "toward the place's centre").
    virtual bool cook_position(i32 unit, i32* x, i32* y, i32* facing) = 0;
    virtual bool finish_position(i32 unit, i32* x, i32* y, i32* facing) = 0;
    virtual bool finish_position2(i32 unit, i32* x, i32* y, i32* facing) = 0;
    // The last item of the type inside the unit's team area; 0 when none.
    virtual i32 find_station(i32 unit, i32 item_type) = 0;
    // The recipe definition a computer contestant cooks this round.
    virtual i16 competitor_recipe(i32 unit) = 0;
    // The team of the last row of the sorted score table.
    virtual i8 last_row_team() = 0;

    // Set once the round's cook of the player's team has finished its dish.
    u8 dish_ready = 0;
    // The company recipe of the player's dish of the round.
    i16 chosen_recipe = 0;
    // The team entry (1-based) of the chef who cooks the round.
    u16 chosen_chef = 0;
};

// The contest of a place, for the contestants; null when it holds none.
// Places answer with their own contest record; tests install a harness.
using CookContestLookup = ContestServices* (*)(Place* place);
extern CookContestLookup cook_contest_lookup;

class UnitPlayer : public Unit {
public:
    static constexpr i32 kScriptNameMax = 260;
    static constexpr i32 kDisplayNameMax = 32;
    // The block a saved game keeps after the unit's base data, with the
    // two 32-bit slots of the script and dialogue pointers written as 0.
    static constexpr i32 kSavedBlockBytes = 312;
    // Target item slot of the prop placed beside the work item.
    static constexpr i32 kPropItem = 3;
    static constexpr i32 kNoTeam = -1;
    enum Task : i32 {
        TASK_WALK_AROUND = 21,
        TASK_SIT_AWHILE = 22,
        TASK_COOK_CONT = 23,
        TASK_PREPARE_FOOD = 24,
    };
    enum State : i32 {
        WALK_BEGIN = 85,
        WALK_MOVE = 86,
        WALK_FINISH = 87,
        SIT_BEGIN = 88,
        SIT_FIND_CHAIR = 89,
        SIT_STAY = 90,
        SIT_STAND_UP = 91,
        SIT_RELEASE = 92,
        CONT_WAIT = 93,
        CONT_WAVE = 94,
        CONT_COOK = 95,
        CONT_STAND = 96,
        CONT_WIN = 97,
        CONT_LOSE = 98,
        CONT_FINISH = 99,
        PREP_STATION = 100,
        PREP_WAIT = 101,
        PREP_FOLLOW_UP = 102,
        PREP_FINISH = 103,
    };

    UnitPlayer() = default;
    ~UnitPlayer() override;

    TaskTable task_table() const override;
    UnitPlayer* as_player() override { return this; }
    // Runs the unit's script: a player unit picks no task of its own.
    void start_default_task() override { run_script(); }
    void choose_pose() override;

    // Compiles the named event script of the archives (none is compiled for
    // a name the archives lack) and opens its dialogue texts when their file
    // exists. The caller releases a previous script first.
    void load_script(const char* file_name);
    void release_script();
    void run_script();
    // Copies a name of at most 32 characters; null or a longer one is ignored.
    void set_display_name(const char* text);
    Place* get_place() const;
    // The contest of the unit's place; null when it holds none.
    ContestServices* get_cook_contest() const;
    UnitChef* get_represented_chef() const;
    // A prop beside the station (boil: item type 128, chop: 130) on the
    // unit's floor; its id, 0 when none was placed.
    i32 place_boil_prop(const ItemPlacement& station);
    i32 place_chop_prop(const ItemPlacement& station);
    // The step duration of a contest recipe's cooking step in game minutes:
    // its share of MAXANIM x PROSPEED / 1000 by its minutes; 0 for every
    // step of a recipe whose minutes sum to 0.
    static float step_duration(const RecipeInfo& recipe, i32 step);

    // The saved block: script name, two pointer slots, display name,
    // represented unit, team, slot and next state, little-endian.
    void save_block(u8* out) const;
    // A loaded unit keeps its script's name; its next step compiles the
    // script again (see `run_script`).
    void load_block(const u8* in);

    // The task handlers (unit_player.cpp).
    static void walk_around_start(Unit& unit);
    static void walk_around_process(Unit& unit);
    static void walk_around_advance(Unit& unit, i16 success);
    static void walk_around_end(Unit& unit);
    static void sit_awhile_start(Unit& unit);
    static void sit_awhile_process(Unit& unit);
    static void sit_awhile_advance(Unit& unit, i16 success);
    static void sit_awhile_end(Unit& unit);
    static void cook_cont_start(Unit& unit);
    static void cook_cont_process(Unit& unit);
    static void cook_cont_advance(Unit& unit, i16 success);
    static void cook_cont_end(Unit& unit);
    static void prepare_food_start(Unit& unit);
    static void prepare_food_process(Unit& unit);
    static void prepare_food_advance(Unit& unit, i16 success);
    static void prepare_food_end(Unit& unit);

    // The own fields, in their order.
    char script_name[kScriptNameMax + 1] = {};
    ScriptStatementCompile* script = nullptr;
    DialogTextRes* dialog_texts = nullptr;
    char display_name[kDisplayNameMax + 1] = {};
    i16 represented_unit = 0;
    i16 team = 0;
    i16 slot = 0;
    i32 next_state = 0;
    // Set by a load when the saved unit had a script: its next step
    // compiles it again. Not part of the saved block.
    bool script_from_save = false;

private:
    i32 place_prop(const ItemPlacement& station, i32 item_type, const i8 (*offsets)[2]);
    // The recipe the contestant cooks; null when none.
    const RecipeInfo* contest_recipe(ContestServices& contest) const;
    void release_seat();
};
