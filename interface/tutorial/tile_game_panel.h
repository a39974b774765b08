#pragma once
// The tile game's panels over the place view. TileGamePanel covers the
// screen in the current display mode's pixels: it lays the board out, draws
// the cells, goals, shelf of optional items, tool buttons, clock, score,
// hint arrows, combos and points, and turns the player's clicks and drags
// into swaps and tool use. It is the board's view (game/tutorial): the rules
// call it for sounds, effects, the result and the reshuffle animation. It
// hosts the tutorial box, which leads the tutorial level and explains the
// first frozen tile, and the result panel with next, retry and easier. A
// level comes from one of the game's tile-game slots and its outcome goes
// back there.
#include "engine/base/types.h"
#include "engine/ui2d/button.h"
#include "engine/ui2d/frame.h"
#include "game/tutorial/tile_game.h"

class BmpRes;
class TextureBase;

// The tutorial level's guide and the first frozen tile's help: a 300 x 200
// box with a next button that moves out of the way of what it points at.
class TileGameTutorialBox {
public:
    static constexpr i32 kWidth = 300, kHeight = 200;
    static constexpr i32 kGrow = 24;
    enum Step : i32 {
        FIND_PAIR = 0,
        SWAP_PAIR = 1,
        WAIT_IDLE = 2,
        SHOW_GOALS = 3,
        FIND_OPTIONAL = 4,
        SHOW_OPTIONAL = 5,
        MOVE_TO_TOOLS = 6,
        SHOW_TOOLS = 7,
        START_REAL = 8,
    };

    void init(i32 panel_width, i32 panel_height);
    void deinit();
    // Each argument above 0 replaces the left, top, width or height.
    void move(i32 x, i32 y, i32 w, i32 h);
    void move_home() { move(home_x, home_y, kWidth, kHeight); }
    void keep_clear_of(const TileGameCell& cell);
    void set_pair(TileGameCell* a, TileGameCell* b);
    void clear_pair();
    bool is_pair_cell(const TileGameCell* cell) const { return cell && (cell == pair[0] || cell == pair[1]); }
    void process();
    // Input in the tutorial level; true when used.
    bool detect();
    bool next_clicked();
    void disp_step(i32 pass);
    void disp_frozen_help(i32 pass);
    // The real level of the slot starts.
    void skip();
    bool overlaps(i32 x1, i32 y1, i32 x2, i32 y2) const;

    i32 x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    i32 home_x = 0, home_y = 0;
    i32 width = kWidth, height = kHeight;
    i32 step = FIND_PAIR;
    Button2D next_button;
    TileGameCell* pair[2] = {};
    u8 swap_made = 0;
    TileGameCell* optional_cell = nullptr;
    u8 help_up = 0;

private:
    void draw_frame();
    void draw_text(const char* text);
    void draw_next_label(const char* text, i32 dx);
    void corner_arrows(i32 ax1, i32 ay1, i32 ax2, i32 ay2);
    void pair_arrows();
    void goal_arrows();
};

// The box that ends a level: a won level's results counting up with the
// next button, or a lost one's retry and retry easier.
class TileGameWinLosePanel : public Frame2D {
public:
    static constexpr i32 kWidth = 381, kWinHeight = 331, kLossHeight = 204;
    static constexpr i32 kCountSteps = 200;
    enum Kind : i32 { NONE = 0, WIN = 1, LOSS = 2 };

    ~TileGameWinLosePanel() override;
    bool init() override;
    bool deinit() override;
    bool detect(u8 skip) override;
    bool disp(i32 pass) override;
    void set_results(const TileGameResults& results);
    bool show(i32 kind);
    void hide();
    void process();
    void layout(i32 kind);

    TextureBase* texture = nullptr;
    BmpRes* pictures = nullptr;
    u32 hide_time = 0;
    i32 kind = NONE;
    u8 results_set = 0;
    TileGameResults results;
    TileGameResults shown;  // the counters as displayed
    i32 headline = 1;
    Button2D retry_button, easier_button, next_button;
};

class TileGamePanel : public Frame2D, public TileGameView {
public:
    static constexpr i32 kCell = 44, kBoardPixels = 440, kBoardTop = 100;
    static constexpr i32 kNoTool = 6;
    static constexpr u32 kHintAfterMs = 5000, kHintOnMs = 1500, kHintOffMs = 1000;
    static constexpr u32 kComboFadeMs = 1500, kComboEndMs = 2500;
    static constexpr i32 kGoalSlotsMax = 12;
    static constexpr u32 kReleaseMs = 10000;

    ~TileGamePanel() override;
    bool init() override;
    bool deinit() override;
    bool detect(u8 skip) override;
    bool disp(i32 pass) override;
    void process();

    void start(const char* level, i32 slot, i32 easier, bool from_file);
    void close();
    void leave();
    void restart(bool easier);
    void reset_play();
    bool tutorial_level() const { return visible && tile_game.tutorial; }

    // The rules' view.
    void layout_board() override;
    void play_sound(const char* name) override;
    void effect(Effect kind, i32 x, i32 y, i32 slot, i32 type) override;
    void show_win(const TileGameResults& results) override;
    void show_loss() override;
    void set_idle(u32 now) override { idle_since = now; }
    void raise_reshuffle(bool no_moves) override;
    void show_combo(i32 x1, i32 y1, i32 x2, i32 y2, i32 count) override;

    // Screen places.
    TileGameCell* cell_at(i32 x, i32 y);
    static bool selectable(const TileGameCell* cell);
    void goal_slot_pos(i32 k, i32& x, i32& y) const;
    void shelf_slot_pos(i32 k, i32& x, i32& y) const;
    i32 tool_left(i32 tool) const;
    bool inside_board(i32 x, i32 y) const;
    // Selection, drags and clicks on the board; `only_pair` limits them to
    // the tutorial box's pair. True when used.
    bool detect_board(bool only_pair);
    void arm_tool(i32 tool);

    TextureBase* tile_texture = nullptr;
    TextureBase* preview_texture = nullptr;
    BmpRes* pictures = nullptr;
    BmpRes* tile_pictures = nullptr;
    i32 selection_row = -1, selection_col = -1;
    Button2D tool_buttons[TileGame::kTools];
    char theme[4] = {};
    u32 idle_since = 0;
    // Where the goals (their label; slot k starts 70 pixels left of it), the
    // shelf of optional items (the same offsets), the clock's background and
    // the score's stand, and how many slots a row of goals or optional items
    // holds. From 1024 pixels wide they share one row under the board, laid
    // out from (shelf_x, shelf_y); a narrower screen has no room for that
    // row, so they stack in a column beside the board, which moves left.
    i32 shelf_x = 140, shelf_y = 565;
    i32 optional_x = 140, optional_y = 565;
    i32 clock_x = 700, clock_y = 645;
    i32 score_x = 700, score_y = 565;
    i32 slots_per_row = kOneRow;
    i32 optional_rows = 0;  // 0: as many as come
    i32 board_centre_x = 512;
    static constexpr i32 kOneRow = 1 << 16;
    static constexpr i32 kGoalRowStep = 65, kOptionalRowStep = 40;
    i32 slot = 0;
    TileGameTutorialBox tutorial_box;
    i32 board_rect[4] = {};
    u8 hint_shown = 0;
    u32 hint_shown_at = 0, hint_hidden_at = 0;
    i32 glow = 0;
    u8 glow_falling = 0;
    float spin = 0;
    float reshuffle_scale = 1.0f;
    u8 shrinking = 1;
    u8 no_moves_message = 0, reshuffle_notice = 0, reshuffle_running = 0;
    u8 combo_shown = 0;
    i32 combo_rect[4] = {};
    i32 combo_count = 0;
    float combo_scale = 0.5f;
    i32 combo_alpha = 0;
    u32 combo_fade_at = 0, combo_end_at = 0;
    i32 popup_step = 5;
    i32 wobble_on = 1, popups_on = 1, combo_on = 1;
    u8 selected = 0;
    i32 armed_tool = kNoTool;
    u32 hide_time = 0;

private:
    void release_textures();
    void place_side_elements();
    void draw_cell_frame(const TileGameCell& cell, i32 t, i32 o);
    void draw_tile(const i32 rect[4], const TileGameCell& cell, bool at_home);
    void draw_popup(TileGameCell& cell);
    void draw_goals();
    void draw_shelf();
    void draw_clock();
    void draw_hint();
    void draw_combo();
    void draw_score();
    void draw_label_bar(i32 x1, i32 y1, i32 x2, i32 y2, const char* text);
    bool in_tool_area(i32 row, i32 col) const;
    static bool draw_tool_button(Button2D* button, i32 pass);
    void put(i32 x, i32 y, const char* name, const ImageOptions& o) const;
    void select(i32 row, i32 col);
    void deselect();
};

extern TileGamePanel tile_game_panel;
extern TileGameWinLosePanel tile_game_win_lose_panel;
extern BmpRes tile_game_res;
