#pragma once
// The one game object: the game's record (game/state/game_record.h) and the
// run of the game itself: start-up loads every resource behind the loading
// screen, builds the title game, runs the main loop and takes everything
// down again; the goal lists' monthly check, the game's event script and
// the tile games. The run itself (start-up, loading, the title game and the
// campaign's scenarios, the tick steps) stands on the top floor, game/run/,
// as it reaches every floor including the views, the save and the lessons.
#include "engine/base/types.h"
#include "game/state/game_record.h"

class Canvas2D;
class View;

class Game : public GameRecord {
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

    // Resource loading, in the fixed orders (game/run/game_load.cpp).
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

    // The title game (game/run/game_new.cpp).
    void new_game();
    void create_companies();
    void create_title_city();
    void add_starting_recipes();
    void create_residents();
    void clear_test_scene();
    // Builds the scenario that the game type and scenario number select
    // (game/run/game_campaign.cpp); false, with a message, when the campaign has no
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

    // Queries of the other subsystems (the rest are the record's).
    void count_completed_campaign();

    // The game's event script.
    void set_script_name(const char* name);
    void compile_script();
    void release_script();
    void script_step();

    // Tile-game slots 0..2; other slot numbers do nothing.
    void clear_tile_games();
    void set_tile_game(const char* board, i32 slot, bool option, bool tutorial_first);
    void start_tile_game(i32 slot);
    bool is_tile_game_finished(i32 slot) const;
    void finish_tile_game(i32 slot, i32 result);
    void restart_tile_game(i32 slot, bool count_attempt);

    void draw_loading_frame(Canvas2D* canvas, View* view);

private:
    EndCond** list_of(u8 list, i8** count);
};

extern Game game;
