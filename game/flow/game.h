#pragma once
// The one game object: the state of the game being played that belongs to no
// world array (game type and scenario, the goal lists and the deadline, the
// monthly reputation history and the score, the game's event script, the
// busy cursor, three tile-game slots), and the run of the game itself:
// start-up loads every resource behind the loading screen, builds the title
// game, runs the main loop and takes everything down again.
//
// The fields keep the order and widths of the saved 2400-byte record; the
// save writes them field by field, the goal blocks as 15-byte records.
#include "engine/app/mouse_cursor.h"
#include "engine/base/dyn_array.h"
#include "engine/base/types.h"

class AnimDef;
class Canvas2D;
class DialogTextRes;
class ScriptStatementCompile;
class View;

// One goal of a goal list, as the list and a saved game hold it.
#pragma pack(push, 1)
struct EndCond {
    u8 row;
    float target;
    i32 parameter;
    float bonus;
    i16 firm_number;

    // What the goal measures (end_cond_kinds.cpp). `month` selects an entry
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

class Game {
public:
    Game() = default;
    ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // Life cycle and the run of the game.
    void init();
    void deinit();
    void start_up();
    void begin_busy();
    void end_busy();

    // Resource loading, in the fixed orders (game_load.cpp).
    void load_resources();
    void release_resources();
    void load_interface_resources();
    void release_interface_resources();
    // Loads RESOURCE\GAMEPLAY.RES into game_play_res (a table still held is
    // freed first, so a second load does not double every key).
    void load_game_play_res();
    void release_game_play_res();
    void init_world();
    void clear_world();

    // The title game (game_new.cpp).
    void new_game();
    void create_companies();
    void create_title_city();
    void add_starting_recipes();
    void create_residents();
    void clear_test_scene();
    // Builds the scenario that the game type and scenario number select
    // (game_campaign.cpp); false, with a message, when the campaign has no
    // such scenario.
    bool start_campaign();

    // Goal lists and the monthly check (end_cond.cpp). Counts are signed
    // bytes: a list already holding 127 goals takes no more.
    void add_end_cond(u8 row, u8 list, float target, i32 parameter, float bonus, i16 firm_number);
    void del_end_cond(u8 row, u8 list);
    void move_end_cond(u8 row, u8 list);
    void free_end_conds();
    static i32 difficulty_class(u8 row);
    float reputation_value(u8 type, bool weighted, u16 back);
    void next_month();
    void check_end_conditions(i8 force);

    // Queries of the other subsystems.
    static float rating_to_stars(float rating, u8* half);
    bool performances_available() const;
    bool stage_6_features_available() const;
    bool campaign_past_stage_2() const;
    bool full_cuisine_range() const { return game_type != 1; }
    bool full_firm_type_range() const { return game_type != 1; }
    bool full_staff_panel() const { return game_type != 1; }
    bool full_report_list() const { return game_type != 1; }
    bool debug_switch(const char*, const char*) const { return false; }
    void count_completed_campaign();

    // The game's event script.
    void set_script_name(const char* name);
    void compile_script();
    void release_script();
    void script_step();

    // Pinned animation sets: their last use is renewed every tick.
    void add_animated_model(i32 mode, AnimDef* set);
    void update_animated_models();
    void remove_animated_model(i32 mode, AnimDef* set, i32 unused);

    // Tile-game slots 0..2; other slot numbers do nothing.
    void clear_tile_games();
    void set_tile_game(const char* board, i32 slot, bool option, bool tutorial_first);
    void start_tile_game(i32 slot);
    bool is_tile_game_finished(i32 slot) const;
    void finish_tile_game(i32 slot, i32 result);
    void restart_tile_game(i32 slot, bool count_attempt);

    void draw_loading_frame(Canvas2D* canvas, View* view);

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

private:
    EndCond** list_of(u8 list, i8** count);
};

extern Game game;
