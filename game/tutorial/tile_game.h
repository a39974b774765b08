#pragma once
// The tile game's board: a match-three puzzle of ingredient tiles on at most
// 10 x 10 cells, played inside the place view. This holds the board, its
// cells and runs, and the levels: the text format of the TILEGAME.RES
// records (or of a level file in the game's folder), the built-in default
// level and the check that a level can be played. Row 0 is the bottom row.
//
// Level text, one entry a line (CR LF or LF alone); "//" starts a comment:
//   [LEVEL] n   [MAP] rows of x # o - 0..9   [TILETYPE] codes   [OPTIONAL] codes
//   [GOAL] code:count   [TIMELIMIT] ms   [TOOL] weights   [TUTORIAL] n
// A section runs to the next line beginning with its own header.
#include "engine/base/dyn_array.h"
#include "engine/base/types.h"

struct TileGameCellPos {
    i32 row = -1;
    i32 col = -1;
};

struct TileGameCell {
    i32 col = -1;
    i32 row = -1;
    i32 type = 0;    // ingredient id of the tile or optional item; 0 none
    i32 layers = 0;  // clears needed: 1 plain, 2 and 3 frozen, 0 an empty place
    u8 active = 0;
    u8 visible = 0;
    u8 top = 0;
    u8 bottom = 0;
    u8 optional = 0;
    u8 passage = 0;
    i32 home_rect[4] = {-1, -1, -1, -1};
    i32 current_rect[4] = {-1, -1, -1, -1};
    i32 target_rect[4] = {-1, -1, -1, -1};
    u8 swapping = 0;
    u8 falling = 0;
    i32 popup_points = 0;
    i32 popup_timer = 0;
    u8 popup_on = 0;
    u8 blinking = 0;
    i32 blink_ticks = 0;

    void init(i32 r, i32 c, char kind);
    void set_kind(char kind);
    bool set_layers(i32 n);
    bool set_type(i32 id);
    void clear();
    void clear_content();
    void set_home_rect(i32 x1, i32 y1, i32 x2, i32 y2);
    void set_rect(const i32 rect[4], bool set_current, bool set_target);
    void snap_home();
    void set_popup(i32 points);

    bool is_empty() const { return active && !optional && layers == 0 && type == 0; }
    bool is_tile() const;
    bool is_frozen() const { return layers == 2 || layers == 3; }

    // Moving content: the current rectangle steps towards the target by
    // speed x 30 pixels a second of the tick's real time, at least 1.
    void animate(i32 speed, u32 elapsed_ms);
    bool has_arrived() const;
    // Whether no content stands above, up to a place out of play or the top.
    bool has_content_above() const;
    bool can_fall() const;
    void start_fall();
    void finish_fall();
    void centre(i32& x, i32& y) const;
};

struct TileGameRun {
    static constexpr i32 kMaxCells = 15;
    i32 rows[kMaxCells];
    i32 cols[kMaxCells];
    i32 count = 0;
    i32 type = 0;

    TileGameRun();
    void clear();
    void set_type(i32 id);
    bool contains(i32 row, i32 col) const;
    i32 add(i32 row, i32 col);
};

// What a won level hands the result panel.
struct TileGameResults {
    i32 tiles_matched = 0;
    i32 goal_tiles_matched = 0;
    i32 optional_items = 0;
    i32 elapsed_ms = 0;
    i32 time_bonus = 0;
    i32 final_score = 0;
    i32 chef_gain = 0;
    i32 chef_value = 0;
};

// The screen side of the board. The panel that shows the board installs
// itself in `TileGame::view`; without one the board plays unseen and
// silent, and a reshuffle goes on at once instead of after its animation.
class TileGameView {
public:
    enum Effect : i32 {
        LAYER_BROKEN,     // a frozen tile lost a layer
        TILE_REMOVED,     // a tile of the turn's first run left
        TILE_REMOVED_ON,  // a tile of a later run left
        GOAL_FLIGHT,      // a goal tile flies to goal slot `slot`
        OPTIONAL_FLIGHT,  // an optional item flies to shelf place `slot`
        TOOL_CHARGED,     // over tool button `slot`
        TOOL_CLEAR,       // a tile cleared by a tool
        TIME_ADDED,       // over the clock
    };
    virtual ~TileGameView() = default;
    // Home rectangles of every cell and the board extent.
    virtual void layout_board() = 0;
    virtual void play_sound(const char* name) = 0;
    // At the screen point (x, y); `type` is the ingredient shown.
    virtual void effect(Effect kind, i32 x, i32 y, i32 slot, i32 type) = 0;
    virtual void show_win(const TileGameResults& results) = 0;
    virtual void show_loss() = 0;
    // The player's last action or the board's last event, on the play clock.
    virtual void set_idle(u32 now) = 0;
    // The board reshuffles: with `no_moves` because no swap makes a run,
    // else by the reshuffle tool. The view resumes the clock halfway
    // through its animation.
    virtual void raise_reshuffle(bool no_moves) = 0;
    virtual void show_combo(i32 x1, i32 y1, i32 x2, i32 y2, i32 count) = 0;
};

// The rules' values of the game-play section "TILEGAME", shared by the
// whole tile game: read when a level is opened by name.
struct TileGameConstants {
    i32 optional_percent = 0;   // OP_PERC: chance an entering piece is an optional item
    i32 layer_percent[3] = {};  // 1_PERC, 2_PERC, 3_PERC: bands of entering tiles' layers
    i32 swap_speed = 0;         // SWAP_SP
    i32 drop_speed = 0;         // DROP_SP
    i32 charge_percent = 0;     // SP_PERC: tool charge per cell beyond two in a run
    i32 clock_bonus_ms = 0;     // SP_TIME: the clock tool's largest bonus
    i32 min_combo = 0;          // MINCOMBO
    i32 match3 = 0;             // MATCH3: points per cell of a run
    i32 match4_bonus = 0;       // MATCH4_B: extra per cell of a run longer than 3
    i32 goal_bonus = 0;         // BASIC_B: extra per cell of a goal ingredient
    i32 optional_points = 0;    // OPT_B
    i32 full_time_points = 0;   // FULLTIME
};

class TileGame {
public:
    static constexpr i32 kMaxSize = 10;
    static constexpr i32 kTools = 5;
    static constexpr i32 kLineMax = 256;
    static constexpr i32 kCodeMax = 8;
    // Fewer kinds of tile could refill the board for ever without a run.
    static constexpr i32 kMinTileTypes = 3;
    // A level file larger than this is not a level.
    static constexpr u32 kFileMax = 64 * 1024;
    static constexpr i32 kDefaultTypes = 5, kDefaultGoal = 100, kDefaultLimit = 60000;
    static constexpr i32 kFullCharge = 100;
    static constexpr i32 kTypeDraws = 100, kOptionalDraws = 50, kChargeAttempts = 5;
    static constexpr i32 kQuietPasses = 4;

    enum State : i32 {
        RESET = 0,
        LOADED = 1,
        FILL = 2,
        IDLE = 3,
        CHECK_SWAP = 4,
        REMOVE = 5,
        GRAVITY = 6,
        SCAN = 7,
        END_TURN = 8,
        WON = 9,
        LOST = 10,
        SWAP = 11,
        SWAP_BACK = 12,
        FALL = 13,
        FIND_MOVE = 14,
        RESHUFFLE = 15,
    };
    enum Tool : i32 { ROW_TOOL = 0, COLUMN_TOOL = 1, BLOCK_TOOL = 2, CLOCK_TOOL = 3, RESHUFFLE_TOOL = 4 };

    TileGame();
    ~TileGame() { reset(false); }
    TileGame(const TileGame&) = delete;
    TileGame& operator=(const TileGame&) = delete;

    void reset(bool keep_lists);
    static void read_constants();
    static TileGameConstants constants;
    // A level of TILEGAME.RES by name ("default" or empty: the built-in one).
    void open_level(const char* name);
    // A level file, by a path inside the game's folder.
    void open_level_file(const char* path);
    void load_default_level();
    // Parses `size` bytes of level text (not NUL-terminated) into the board.
    void load_level(const char* text, i32 size);
    // One line: the position and the bytes left move past what was read.
    static void read_line(const char*& text, i32& left, char* line);
    bool validate();
    void extend_time_limit(i32 n);
    // Whether the path names a file inside the game's folder: relative, no
    // "..", no drive or device.
    static bool is_safe_level_path(const char* path);

    // ---- play ----------------------------------------------------------------------------------------------
    // One tick of play, on the play clock (Sys::game_time_ms), which stands
    // still at game speed 0.
    void process();
    bool can_swap(i32 r1, i32 c1, i32 r2, i32 c2);
    bool start_swap(i32 r1, i32 c1, i32 r2, i32 c2);
    bool use_tool(i32 tool, i32 row, i32 col);
    void pause_timer();
    void resume_timer();
    // The clock's text: seconds, or minutes:seconds; a fixed text without a limit.
    void format_time_left(char* text, i32 size);
    void update_time_left();
    i32 get_tool_charge(i32 tool) const { return tool >= 0 && tool < kTools ? tool_charge[tool] : 0; }
    TileGameCellPos hint_cell(i32 n) const { return n == 0 || n == 1 ? hint[n] : TileGameCellPos{}; }
    // The n-th collected optional item (1-based); 0 outside the list.
    i32 collected_optional_item(i32 n) const;
    // The first cell holding an optional item, columns left to right, each from the top down.
    TileGameCell* find_optional_cell();
    // The goal ingredients' places, in id order: the k-th (0-based) of id.
    i32 goal_slot_of(i32 id) const;

    void fill_board();
    i32 pick_optional_item();
    i32 random_tile_type();
    // A tile type unlike two equal tiles to the cell's left and two below it.
    i32 fitting_type(i32 row, i32 col);
    void set_swap_pair(i32 r1, i32 c1, i32 r2, i32 c2);
    void animate_swap(bool forward);
    void commit_swap();
    void check_swap();
    void swap_back();
    i32 scan_row(i32 row, i32 from, i32 to, bool record);
    i32 scan_column(i32 col, i32 from, i32 to, bool record);
    void remove_runs();
    void gravity_step();
    void animate_falls();
    void scan_board();
    void collect_bottom_items();
    void add_collected_optional(i32 id);
    void charge_tool(i32 type, i32 length);
    bool find_move();
    void reshuffle();
    bool check_lost(u32 now);
    bool check_won();
    void finish_won(u32 now);

    TileGameView* view = nullptr;

    TileGameCell* cell(i32 row, i32 col);
    bool is_valid_ingredient(i32 id) const { return id >= 1 && id <= ingredient_count; }
    static i32 find_ingredient(const char* code);
    i32 goal_of(i32 id) const;
    i32 collected_of(i32 id) const;
    void add_collected(i32 id, i32 n);
    i32 tile_type_count() const { return tile_types.count; }
    i32 tile_type(i32 n) const;
    i32 optional_count() const { return optional_items.count; }

    i32 rows = -1, cols = -1;
    i32 ingredient_count = 0;
    i32 level_number = 1;
    TileGameCell cells[kMaxSize][kMaxSize];
    DynArray goals;      // i32 per ingredient id
    DynArray collected;  // i32 per ingredient id
    i32 goal_type_count = 0;
    DynArray tile_types;      // i32 ingredient ids
    DynArray optional_items;  // i32 ingredient ids
    u8 timer_on = 0;
    i32 time_limit = 0;
    i32 time_left = 0;
    i32 pending_time_bonus = 0;
    u8 valid = 0;
    i32 state = 0;
    i32 active_cell_count = 0;
    DynArray runs;  // TileGameRun
    i32 swap_pair[4] = {-1, -1, -1, -1};
    i32 swap_orientation = 2;
    i32 start_time = 0;
    u8 started = 0, lost = 0, won = 0;
    i32 tool_charge[kTools] = {};
    float tool_weight[kTools] = {0.2f, 0.2f, 0.2f, 0.2f, 0.2f};
    i32 settle_count = 0;
    DynArray collected_optional;  // i32
    DynArray placed_optional;     // i32
    DynArray bottom_cells;        // TileGameCellPos
    i32 combo_count = 0;
    TileGameCellPos hint[2];
    u8 paused = 0;
    i32 elapsed_at_pause = 0;
    i32 score = 0;
    i32 shown_score = 0;
    i32 tiles_matched = 0;
    i32 goal_tiles_matched = 0;
    i32 first_frozen_found = 0, first_frozen_col = -1, first_frozen_row = -1;
    u8 tutorial = 0;
    i32 board_extent[4] = {};
    i32 blink_length = 5;
    // Why the last level was refused ("" when valid), for the message box.
    const char* invalid_reason = "";

private:
    i32* per_ingredient(const DynArray& list, i32 id) const;
    i32 scan_line(i32 fixed, i32 from, i32 to, bool along_row, bool record);
    // A tile loses a layer to a tool; one left without layers leaves the board.
    void tool_clear(i32 row, i32 col);
    // Exchanges the content (layers, type, optional flag) of two cells.
    static void exchange(TileGameCell& a, TileGameCell& b);
    void sound(const char* name) {
        if (view) view->play_sound(name);
    }
    void show_effect(TileGameView::Effect kind, const TileGameCell& c, i32 slot);
    void add_map_row(const char* line, i32& map_rows, char map[kMaxSize][kMaxSize + 1]);
    // An invalid level is said and replaced by the default one.
    void refuse(const char* what, const char* name);
};

extern TileGame tile_game;
