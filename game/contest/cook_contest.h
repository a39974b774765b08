#pragma once
// The cooking contest of a place: which definition the place holds, and
// everything that changes while a contest is registered and played (the
// round, the player's dish, chef and ingredients, the presentation's step,
// the phase and the table of round scores). Every place owns one from its
// construction; its first 310 bytes are saved with the place as they are.
//
// The state (cook_contest.cpp), the rounds, scores and prizes
// (contest_rounds.cpp) and the checks and contestant services
// (contest_checks.cpp) are its operations; the presentation that stages
// the contest in the hall is contest_run.cpp.
#include "engine/base/dyn_array.h"
#include "game/contest/contest_def.h"
#include "game/units/unit_player.h"

class File;
class Group;
class Place;
class UnitChef;

// One team's round scores: team -1 is the player's.
struct ScoreRow {
    i8 team = 0;
    i32* scores = nullptr;
    u8 score_count = 0;

    i32 total() const;
};

struct ScoreTable {
    ScoreRow* rows = nullptr;
    u8 row_count = 0;

    // Row 0 for the player's team, row i for team i - 1, each with
    // `rounds` zeroed scores.
    void create(i32 teams, i32 rounds);
    void release();
    // Higher totals first; on equal totals by team, the player's row first
    // or, with `player_last` (a campaign final), last.
    void sort(bool player_last);
    static i32 compare(const ScoreRow& a, const ScoreRow& b, bool player_last);
    ScoreRow* get(i32 i) const { return i >= 0 && i < row_count ? &rows[i] : nullptr; }
    // The 0-based position of the player's row; 0 while the table is empty.
    i32 player_place() const;
};

class CookContest : public ContestServices {
public:
    static constexpr i32 kNameMax = ContestDef::kNameMax;
    static constexpr i32 kSavedBlockBytes = 310;
    static constexpr i32 kListGrow = 10;
    static constexpr i32 kRoundRecipes = ContestDef::kMaxRounds;
    enum Phase : i32 { PHASE_NONE = 0, PHASE_CHOOSING = 2, PHASE_COOKING = 3, PHASE_JUDGING = 4, PHASE_ENDED = 5 };

    CookContest();
    ~CookContest() override;
    CookContest(const CookContest&) = delete;
    CookContest& operator=(const CookContest&) = delete;

    // ---- state and lifecycle (cook_contest.cpp) ------------------------------------------
    void init(i16 floor);
    void reset();
    void destroy();
    // A name of at most 260 characters resets the state to it; null or a
    // longer name changes nothing (false).
    bool set_definition(const char* name);
    // The definition, read on first use; null while no name is set.
    ContestDef* get_definition();
    void release_definition();
    void read_definition();
    Place* get_floor() const;
    i32 reserved_slot_count();
    bool has_definition() const { return definition_name[0] != 0; }
    bool has_started() const { return phase >= PHASE_CHOOSING; }
    bool has_ended() const { return phase == PHASE_ENDED; }
    // The stock chosen for the dish of the contest of the place on show;
    // null when that place holds no contest.
    static const DynArray* current_stock();
    // Whether the definition's rounds name this recipe definition.
    bool is_contest_recipe(i32 recipe);

    // The saved form: the block, the score table, the two lists. A load
    // refuses a name without its end, a round above five and a score table
    // whose rows or scores differ from what the definition gives.
    bool save(File& file) const;
    bool load(File& file);
    // What the last refused load found wrong.
    static const char* load_failure;

    // ---- rounds, scoring and prizes (contest_rounds.cpp) ---------------------------------
    void start();
    void start_cooking();
    void end_cooking();
    void score_round();
    void next_round();
    void award_prizes();
    void finish(bool won);
    void continue_after(bool won);
    // A dish's round score: the base rating (at most 92 in a campaign final
    // without a special-supplier ingredient) plus the bonus and the
    // mini-game points times their effect, truncated into 0..100.
    static i32 dish_score(i32 base, i32 rating_bonus, i32 mini_game_points, float effect, bool capped);
    // A competitor's score: drawn from its range, and above the player's
    // score by 1..bonus when it has a bonus and drew less.
    static i32 competitor_score(const ContestCompetitor& competitor, i32 player_score);
    // The score the player's dish earns now when `cook` cooks it: what the
    // round scores and the cooking stage shows.
    i32 player_dish_score(UnitChef* cook);
    // "EFFECT" of the game-play section "MINIGAME", read once (0 when the
    // table lacks it); tests set it.
    static float mini_game_effect;
    static bool mini_game_effect_read;

    // ---- checks and contestant services (contest_checks.cpp) -----------------------------
    bool can_register();
    i32 check_chef(i32 unit_id);
    bool is_unreserved(i32 staff_id);
    bool can_start_cooking();
    u8 round_cook_of_team(i32 team);
    // The player's company; null when there is none.
    static Group* player_company();

    UnitChef* team_member(i32 n) override;
    bool cook_position(i32 unit, i32* x, i32* y, i32* direction) override;
    bool finish_position(i32 unit, i32* x, i32* y, i32* direction) override;
    bool finish_position2(i32 unit, i32* x, i32* y, i32* direction) override;
    i32 find_station(i32 unit, i32 item_type) override;
    i16 competitor_recipe(i32 unit) override;
    i8 last_row_team() override;

    // ---- the presentation (contest_run.cpp) -----------------------------------------------
    void process();

    // The saved block, in its order (dish_ready, chosen_chef and
    // chosen_recipe are the contestants' view's fields).
    char definition_name[kNameMax + 1] = {};
    ContestDef* definition = nullptr;
    i16 floor_id = 0;
    u8 round = 0;
    i16 last_unit = 0;
    i16 run_step = 0;
    i16 round_recipes[kRoundRecipes] = {};
    i16 rating_bonus = 0;
    u32 event_time = 0;
    float orbit_start_yaw = 0;
    u8 orbit_half = 0;
    i32 phase = 0;

    ScoreTable score_table;
    DynArray team_list;           // i16 unit ids of the registered chefs
    DynArray chosen_ingredients;  // i16 InventoryArray ids

    // The cooking stage's mini-game points of the round: cleared when the
    // stage shows, raised by the bonus games, read by the round's score.
    i16 mini_game_points = 0;

private:
    // The contestant record of a player unit on the contest place; null
    // for another unit.
    UnitPlayer* contestant(i32 unit) const;
    void remove_dishes();
};
