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
    void add_map_row(const char* line, i32& map_rows, char map[kMaxSize][kMaxSize + 1]);
    // An invalid level is said and replaced by the default one.
    void refuse(const char* what, const char* name);
};

extern TileGame tile_game;
