#pragma once
// The game's record: the state of the game being played that belongs to no
// world array (game type and scenario, the goal lists and the deadline, the
// monthly reputation history and the score, the game's event script, the
// busy cursor, three tile-game slots), and the queries the floors above the
// tables ask of it. It stands low so that the world, the firms and the people
// can read it; the run of the game (start-up, loading, the title game, the
// monthly checks) is the one game object of game/flow/game.h, built on it.
//
// The fields keep the order and widths of the saved 2400-byte record; the
// save writes them field by field, the goal blocks as 15-byte records.
#include "engine/app/mouse_cursor.h"
#include "engine/base/dyn_array.h"
#include "engine/base/types.h"

class AnimDef;
class DialogTextRes;
class ScriptStatementCompile;

// One goal of a goal list, as the list and a saved game hold it.
#pragma pack(push, 1)
struct EndCond {
    u8 row;
    float target;
    i32 parameter;
    float bonus;
    i16 firm_number;

    // What the goal measures (game/flow/end_cond_kinds.cpp). `month` selects an entry
    // of the monthly histories: 119 this month, 118 the month before.
    void clear();
    void set(u8 new_row, float new_target, i32 new_parameter, float new_bonus, i16 new_firm_number);
    void init_random(u8 new_row);
    float current_value(i32 month) const;
    bool is_reached(i32 month) const;
    // The row's value format filled with the current value; null for a row
    // whose kind is none of the 26.
    const char* format_value(i32 month) const;
};
#pragma pack(pop)
static_assert(sizeof(EndCond) == 15, "a goal record is 15 bytes");

#pragma pack(push, 1)
struct TileGameSlot {
    char board_name[260];
    u8 board_name_end;
    u8 defined;
    u8 started;
    u8 finished;
    i32 result;
    i32 attempts;
    u8 option;
    char saved_board_name[260];
    u8 saved_board_name_end;
    u8 saved_option;
};
#pragma pack(pop)
static_assert(sizeof(TileGameSlot) == 535, "a tile-game slot is 535 bytes");

constexpr i32 GAME_GOAL_LIST_WIN = 0;
constexpr i32 GAME_GOAL_LIST_BONUS = 1;
constexpr i32 GAME_MAX_GOALS = 127;
constexpr i32 GAME_REPUTATION_MONTHS = 120;
constexpr i32 GAME_SCRIPT_NAME_LEN = 260;
constexpr i32 GAME_TILE_SLOTS = 3;
constexpr i32 GAME_BUSY_CURSOR = MouseCursor::kShapeBusy;

struct GameRecord {
    static float rating_to_stars(float rating, u8* half);
    bool performances_available() const;
    bool stage_6_features_available() const;
    bool campaign_past_stage_2() const;
    bool full_cuisine_range() const { return game_type != 1; }
    bool full_firm_type_range() const { return game_type != 1; }
    bool full_staff_panel() const { return game_type != 1; }
    bool full_report_list() const { return game_type != 1; }
    // Whether what the first campaign opens at `stage` is open: outside a
    // campaign stage and in the second campaign always, in the first from
    // that stage on.
    bool stage_opened(i32 stage) const {
        return scenario_number <= 0 || (game_type == 1 && scenario_number >= stage) || game_type == 2;
    }
    bool debug_switch(const char*, const char*) const { return false; }

    // Pinned animation sets: their last use is renewed every tick.
    void add_animated_model(i32 mode, AnimDef* set);
    void update_animated_models();
    void remove_animated_model(i32 mode, AnimDef* set, i32 unused);
    // Readies the list of pinned sets once; adding a set readies it too.
    void init_animated_models();

    // State, in the order of the saved record.
    u8 initialised = 0;
    u8 resources_loaded = 0;
    u8 interface_loaded = 0;
    u8 world_ready = 0;
    i8 game_over = 0;
    i16 game_event_id = 0;
    EndCond* win_goals = nullptr;
    i8 win_goal_count = 0;
    EndCond* bonus_goals = nullptr;
    i8 bonus_goal_count = 0;
    i32 months_allowed = 0;
    i32 deadline_day = 0;
    i32 scenario_start_day = 0;
    i16 retry_count = 0;
    i16 scenario_number = 0;
    // The lesson the event script started last (the contest registration
    // counts as lesson 5): in the first campaign's early stages it is also
    // how far the control bar and the interior panel are unlocked.
    i16 tutorial_lesson = 0;
    i16 game_type = 0;
    float reputation_history[GAME_REPUTATION_MONTHS]{};
    char script_name[GAME_SCRIPT_NAME_LEN + 1]{};
    ScriptStatementCompile* compiled_script = nullptr;
    DialogTextRes* script_dialog_texts = nullptr;
    u8 script_changed = 0;
    float score = 0;
    u8 busy = 0;
    u8 cursor_hidden_before_busy = 0;
    i16 cursor_shape_before_busy = 0;
    TileGameSlot tile_games[GAME_TILE_SLOTS]{};

    // Not part of the record.
    i32 game_play_loaded = 0;  // non-zero while game_play_res holds the table
    DynArray animated_models;
};

// The one game object's record (game/flow/game.h).
extern GameRecord& game_record;
