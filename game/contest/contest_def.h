#pragma once
// One cooking contest's definition: rounds with their dishes and the
// ingredients the player's dish must use, the skills a registered chef must
// have, the prize of each finishing place, the computer-run teams with their
// competitors, where every contestant stands, cooks and finishes in the
// hall, and the contests and scripts that follow a win or a loss. It is read
// from a plain-text record of CCSCRIPT.RES (contest_def.cpp) and owns its
// lists; nothing changes it after parsing but the run-time dish items and
// the campaign final's drawn recipes.
#include "engine/base/types.h"

struct ContestSkillReq {
    i16 level = 0;
    i16 cuisine_class = 0;
    i16 cuisine_type = 0;
    i16 recipe = 0;
};

struct ContestRound {
    i16 cuisine_class = 0;
    i16 cuisine_type = 0;
    i16 recipe = 0;
    i16* ingredients = nullptr;
    u8 ingredient_count = 0;
    u8 min_ingredients = 0;
};

struct ContestPrize {
    float cash = 0;
    i16* recipes = nullptr;
    u8 recipe_count = 0;
    i16* ingredients = nullptr;
    u8 ingredient_count = 0;
    i16 reputation = 0;
    i16 morale = 0;
    i16* popularity = nullptr;
    u8 popularity_count = 0;
    ContestSkillReq skill;
};

// A cell and a facing (0 north, clockwise in eighths).
struct ContestPos {
    i16 x = 0;
    i16 y = 0;
    u8 direction = 0;
};

struct ContestAdmit {
    i16 round = 0;
    i16 recipe = 0;
};

struct ContestCompetitor {
    i16 model = 0;
    i16 name_id = 0;
    i16 score_min = 0;
    i16 score_max = 0;
    i16 score_bonus = 0;
    ContestPos start_pos;
    ContestPos cook_pos;
    u8 admit_pick = 0;
    ContestAdmit* admits = nullptr;
    u8 admit_count = 0;
};

struct ContestTeam {
    ContestCompetitor* competitors = nullptr;
    u8 competitor_count = 0;
    i16 name_id = 0;
    i16 active_area[4] = {};
    i16 dish_pos[2] = {};
    i16 dish_item = 0;
};

struct ContestPlayerSlot {
    i16 staff = 0;
    ContestPos cook_pos;
    ContestPos start_pos;
    ContestPos finish_pos;
    ContestPos finish_pos2;
};

class ContestDef {
public:
    static constexpr i32 kNameMax = 260;
    static constexpr i32 kAwardNameMax = 64;
    static constexpr i32 kLineMax = 1235;
    // The fixed arrays of the contest state and of the hall: five rounds'
    // recipes, four computer teams of at most three, nine places.
    static constexpr i32 kMaxRounds = 5;
    static constexpr i32 kMaxTeams = 4;
    static constexpr i32 kMaxCompetitors = 3;
    static constexpr i32 kMaxPlaces = 9;
    static constexpr i32 kMaxAdmits = 5;
    enum Grade : u8 { GRADE_NONE, INTERNATIONAL, MASTER, NATIONAL, REGIONAL, LOCAL };

    ContestDef() = default;
    ~ContestDef() { release_lists(); }
    ContestDef(const ContestDef&) = delete;
    ContestDef& operator=(const ContestDef&) = delete;

    // Frees the lists and zeroes every field.
    void clear();
    // Frees every list and zeroes its count; safe to call twice.
    void release_lists();

    // Fetches the named record of CCSCRIPT.RES and parses it. A missing
    // record leaves the definition empty (the archive has shown its
    // message); a damaged one is reported naming the archive and the record
    // and leaves it empty too.
    void load_named(const char* name);
    // Parses a definition text into this (cleared) record. False, with
    // `failure` naming the fault and the record left empty, for a text the
    // fixed arrays cannot hold or a value longer than its field.
    bool parse(const char* text, i32 size, const char** failure);

    // Reads one line into `line` (kLineMax + 1 bytes): leading blanks
    // skipped, up to a zero byte, CR or LF (consumed), cut at "//", trailing
    // blanks removed. False when the line is longer than kLineMax.
    static bool read_line(const char** cursor, i32* remaining, char* line);

    bool is_campaign_final() const;
    bool is_campaign2_final() const;

    // The difficulty factor: `base` raised to the integer `level`.
    static float difficulty_factor(float base, i32 level);
    // "DIFFREDU" of the game-play section "GAME", read once per run (1
    // when the table lacks it); tests set it.
    static float difficulty_base;
    static bool difficulty_base_read;

    // Entry n (1-based) or null.
    ContestRound* get_round(i32 n) const { return n >= 1 && n <= round_count ? &rounds[n - 1] : nullptr; }
    ContestPrize* get_prize(i32 n) const { return n >= 1 && n <= prize_count ? &prizes[n - 1] : nullptr; }
    ContestPlayerSlot* get_slot(i32 n) const {
        return n >= 1 && n <= player_slot_count ? &player_slots[n - 1] : nullptr;
    }
    // Team t (0-based) or null.
    ContestTeam* get_team(i32 t) const { return t >= 0 && t < team_count ? &teams[t] : nullptr; }

    i16 contest_id = 0;
    char award_name[kAwardNameMax + 1] = {};
    u8 grade = 0;
    i32 date = 0;
    u8 no_cheat = 0;
    ContestRound* rounds = nullptr;
    u8 round_count = 0;
    ContestSkillReq* skill_reqs = nullptr;
    u8 skill_req_count = 0;
    u8 max_team_size = 0;
    float reg_fee = 0;
    ContestPrize* prizes = nullptr;
    u8 prize_count = 0;
    ContestPlayerSlot* player_slots = nullptr;
    i16 player_slot_count = 0;
    i16 active_area[4] = {};
    i16 dish_pos[2] = {};
    i16 dish_item = 0;
    ContestTeam* teams = nullptr;
    u8 team_count = 0;
    char win_next[kNameMax + 1] = {};
    char win_script[kNameMax + 1] = {};
    char lose_next[kNameMax + 1] = {};
    char lose_script[kNameMax + 1] = {};
};
