// The tile game's help box: the tutorial level's eight steps (make the
// suggested swap, look at the goals, at an optional item and at the tools,
// then the real level) and, outside it, the first frozen tile's help. Its
// frame, next button and arrows come from the tile game's own pictures.
#include <cstdio>

#include "engine/app/sys.h"
#include "engine/ui2d/canvas.h"
#include "engine/ui2d/font.h"
#include "engine/texts/text_special.h"
#include "game/flow/game.h"
#include "generated/texts/t_tgame.h"
#include "interface/panel_layout.h"
#include "interface/tutorial/tile_game_panel.h"

namespace {

constexpr u32 kBlack = 0xFF000000u;
constexpr DrawModes kTint = {2, 0, 0};

void put(i32 x, i32 y, const char* name, const ImageOptions& o = {}) {
    canvas.put_bitmap(i16(x), i16(y), name, &tile_game_res, o);
}

// Arrows blink once a second on the play clock.
bool arrows_lit() { return (sys.game_time_ms / 1000) % 2 == 1; }

// The frame's nine pieces: columns and rows of the 300 x 200 box.
struct FramePiece {
    const char* name;
    i32 x1, y1, x2, y2;
};
// Neighbouring pieces share their edges (columns 0, 16, 276, 300 and rows 0, 16, 156, 200), so
// moving one edge means changing the pieces on both sides of it. The table is fixed at 300 x 200:
// a width or height given to move() changes x2 and y2 but not this picture.
const FramePiece kFrame[] = {
    {"TL", 0, 0, 16, 16},    {"T", 16, 0, 276, 16},     {"TR", 276, 0, 300, 16},
    {"L", 0, 16, 16, 156},   {"1PX", 16, 16, 276, 156}, {"R", 276, 16, 300, 156},
    {"BL", 0, 156, 16, 200}, {"B", 16, 156, 276, 200},  {"BR", 276, 156, 300, 200},
};

// Next, from the box's top left corner; the box and the tile game read it
// as the step asks.
const PanelButtonRow<TileGameTutorialBox> kButtons[] = {
    {&TileGameTutorialBox::next_button, {"nexto", "nextd", "nexth", nullptr}, 265, 160, nullptr, nullptr, nullptr},
};

}  // namespace

// Centres the box for its home place: a width of 1024 gives (1024 - 1 - 300) / 2 = 361.
// move_home() has to run before the buttons are created, because their origin is the x1, y1 it
// sets.
void TileGameTutorialBox::init(i32 panel_width, i32 panel_height) {
    home_x = (panel_width - 1 - kWidth) / 2;
    home_y = (panel_height - 1 - kHeight) / 2;
    width = kWidth;
    height = kHeight;
    move_home();
    step = FIND_PAIR;
    create_panel_buttons(*this, kButtons, &tile_game_res, {x1, y1});
    clear_pair();
    optional_cell = nullptr;
    help_up = 0;
}

void TileGameTutorialBox::deinit() {
    next_button.deinit();
    x1 = y1 = x2 = y2 = 0;
    step = FIND_PAIR;
    clear_pair();
}

// Callers pass 0 for what should stay as it is, so a target of 0 or less cannot be reached through
// here. The right and bottom edges and the button follow from the new corner on each call, which
// keeps overlaps() and the drawing in step.
void TileGameTutorialBox::move(i32 x, i32 y, i32 w, i32 h) {
    if (x > 0) x1 = x;
    if (y > 0) y1 = y;
    if (w > 0) width = w;
    if (h > 0) height = h;
    x2 = x1 + width;
    y2 = y1 + height;
    for (const PanelButtonRow<TileGameTutorialBox>& r : kButtons)
        (this->*r.button).move(i16(x1 + r.x), i16(y1 + r.y), -1, -1, 0);
}

// Strict comparisons: rectangles that merely touch do not overlap, so a cell ending at x = 361 is
// clear of a box starting there.
bool TileGameTutorialBox::overlaps(i32 ax1, i32 ay1, i32 ax2, i32 ay2) const {
    return ax1 < x2 && x1 < ax2 && ay1 < y2 && y1 < ay2;
}

// The cell is tested with a kGrow margin, the same 24 pixels by which corner_arrows() steps
// outside it. The new top is 54 below the cell, that margin plus a gap of 30: a cell ending at y =
// 300 puts the box at 354.
void TileGameTutorialBox::keep_clear_of(const TileGameCell& cell) {
    const i32* h = cell.home_rect;
    if (overlaps(h[0] - kGrow, h[1] - kGrow, h[2] + kGrow, h[3] + kGrow)) move(home_x, h[3] + 54, 0, 0);
}

// If either cell is missing, the previous pair stays whole; a half-set pair never arises here.
void TileGameTutorialBox::set_pair(TileGameCell* a, TileGameCell* b) {
    if (!a || !b) return;
    pair[0] = a;
    pair[1] = b;
}

// swap_made goes with the pair, so a swap made for an old pair cannot complete the next SWAP_PAIR.
void TileGameTutorialBox::clear_pair() {
    pair[0] = pair[1] = nullptr;
    swap_made = 0;
}

bool TileGameTutorialBox::next_clicked() { return panel_clicked(next_button); }

// Moves the tutorial on by at most one step a call. The SHOW steps fall to the default case and
// wait for detect() to see the next button; the steps between them place the box or wait for the
// game.
void TileGameTutorialBox::process() {
    switch (step) {
    case FIND_PAIR: {
        TileGameCell* a = tile_game.cell(tile_game.hint_cell(0).row, tile_game.hint_cell(0).col);
        TileGameCell* b = tile_game.cell(tile_game.hint_cell(1).row, tile_game.hint_cell(1).col);
        // Without both hint cells the step stays FIND_PAIR and the search repeats on the next
        // call.
        if (!a || !b) break;
        set_pair(a, b);
        // The smallest rectangle round both cells, grown by 24: cells spanning x 300 to 344 and
        // 344 to 388 give 276 to 412. The box moves only if it covers part of that area.
        const i32 l = (a->home_rect[0] < b->home_rect[0] ? a->home_rect[0] : b->home_rect[0]) - kGrow;
        const i32 r = (a->home_rect[2] > b->home_rect[2] ? a->home_rect[2] : b->home_rect[2]) + kGrow;
        const i32 t = (a->home_rect[1] < b->home_rect[1] ? a->home_rect[1] : b->home_rect[1]) - kGrow;
        const i32 btm = (a->home_rect[3] > b->home_rect[3] ? a->home_rect[3] : b->home_rect[3]) + kGrow;
        if (overlaps(l, t, r, btm)) move(home_x, btm + 30, 0, 0);
        step = SWAP_PAIR;
        break;
    }
    case SWAP_PAIR:
        if (swap_made) {
            move_home();
            swap_made = 0;
            step = WAIT_IDLE;
        }
        break;
    case WAIT_IDLE:
        // A level won or lost by the cascade shows its result instead.
        if (tile_game.state == TileGame::IDLE || tile_game.won || tile_game.lost) {
            // Dropping the pair also ends the board input that detect() passes on while a pair is
            // set.
            clear_pair();
            step = SHOW_GOALS;
        }
        break;
    case FIND_OPTIONAL:
        optional_cell = tile_game.find_optional_cell();
        if (!optional_cell) {
            // With no optional item on the board, SHOW_OPTIONAL is passed over.
            step = MOVE_TO_TOOLS;
        } else {
            move(home_x, optional_cell->home_rect[3] + 30, 0, 0);
            step = SHOW_OPTIONAL;
        }
        break;
    case MOVE_TO_TOOLS:
        move(home_x, tile_game_panel.tool_buttons[0].draw_rect[3] + 30, 0, 0);
        step = SHOW_TOOLS;
        break;
    case START_REAL: skip(); break;
    default: break;
    }
}

// The increment relies on the order of Step: each SHOW step is directly followed by the step that
// prepares the next one, as SHOW_GOALS (3) by FIND_OPTIONAL (4) and SHOW_TOOLS (7) by START_REAL
// (8). While a pair is set, other input goes to the board, limited to those two cells.
bool TileGameTutorialBox::detect() {
    if ((step == SHOW_GOALS || step == SHOW_OPTIONAL || step == SHOW_TOOLS) && next_clicked()) {
        ++step;
        return true;
    }
    if (pair[0] && pair[1]) return tile_game_panel.detect_board(true);
    return false;
}

// Reached from process() at START_REAL. A slot out of range starts no level, but the box still
// returns to its first step and home place.
void TileGameTutorialBox::skip() {
    TileGamePanel& panel = tile_game_panel;
    panel.reset_play();
    const i32 slot = panel.slot;
    if (slot >= 0 && slot < GAME_TILE_SLOTS) {
        // Taken as a copy because set_tile_game() is given the same slot that these saved values
        // come from.
        const TileGameSlot s = game.tile_games[slot];
        game.set_tile_game(s.saved_board_name, slot, s.saved_option != 0, false);
        game.start_tile_game(slot);
    }
    step = FIND_PAIR;
    clear_pair();
    move_home();
}

// ---- drawing ------------------------------------------------------------------------------------------------

void TileGameTutorialBox::draw_frame() {
    for (const FramePiece& p : kFrame)
        put(x1 + p.x1, y1 + p.y1, p.name, {.right = i16(x1 + p.x2), .bottom = i16(y1 + p.y2)});
}

void TileGameTutorialBox::draw_text(const char* text) {
    // The text area ends at y1 + 140, which leaves the strip from y1 + 160 to the next button and
    // its label.
    font_verdana_12.center_paragraph(x1 + 20, y1 + 40, x2 - 20, y1 + 140, text, kBlack,
                                     {.modes = kTint, .alignment = 2});
}

// dx is how far left of the button the label starts, so a longer text needs a larger one. Reading
// draw_rect keeps the label beside the button when the box moves.
void TileGameTutorialBox::draw_next_label(const char* text, i32 dx) {
    font_verdana_12_bold.put_text(next_button.draw_rect[0] - dx, next_button.draw_rect[1] + 1, text, kBlack, -1, 0,
                                  kTint, {});
}

void TileGameTutorialBox::corner_arrows(i32 ax1, i32 ay1, i32 ax2, i32 ay2) {
    if (!arrows_lit()) return;
    put(ax1 - 24, ay1 - 24, "rightd");
    put(ax2, ay1 - 24, "downl");
    put(ax1 - 24, ay2, "upr");
    put(ax2, ay2, "leftu");
}

void TileGameTutorialBox::pair_arrows() {
    if (!arrows_lit() || !pair[0] || !pair[1]) return;
    const TileGameCell* a = pair[0];
    const TileGameCell* b = pair[1];
    if (a->row == b->row) {
        // p is the left cell and q the right one, whichever was stored first, so the sideways
        // arrows land on the outer sides of the pair and not between the cells.
        const i32* p = (a->col < b->col ? a : b)->home_rect;
        const i32* q = (a->col < b->col ? b : a)->home_rect;
        put(p[0] - 24, p[1] + 10, "right");
        put(q[2], p[1] + 10, "left");
        for (const i32* h : {p, q}) {
            put(h[0] + 10, h[1] - 24, "down");
            put(h[0] + 10, h[3], "up");
        }
    } else {
        // p is the cell with the greater row, and it gets the arrow above the pair: greater rows
        // lie higher on the screen. Swapping the two would put the vertical arrows between the
        // cells.
        const i32* p = (a->row > b->row ? a : b)->home_rect;
        const i32* q = (a->row > b->row ? b : a)->home_rect;
        for (const i32* h : {p, q}) {
            put(h[0] - 24, h[1] + 10, "right");
            put(h[2], h[1] + 10, "left");
        }
        put(p[0] + 10, p[1] - 24, "down");
        put(p[0] + 10, q[3], "up");
    }
}

void TileGameTutorialBox::goal_arrows() {
    if (!arrows_lit()) return;
    i32 goals = 0;
    // Counts the ingredients that have a goal, with ids starting at 1. The count gives the last
    // occupied slot, goals - 1, and with none there is nothing to point at.
    for (i32 id = 1; id <= tile_game.ingredient_count; ++id) goals += tile_game.goal_of(id) > 0;
    if (goals < 1) return;
    i32 gx0, gy, gxn, unused;
    tile_game_panel.goal_slot_pos(0, gx0, gy);
    tile_game_panel.goal_slot_pos(goals - 1, gxn, unused);
    put(gx0 - 44, gy - 44, "rightd");
    put(gx0 - 44, gy + 20, "upr");
    put(gxn + 20, gy - 44, "downl");
    put(gxn + 20, gy + 20, "leftu");
}

// Pass 1 draws pictures and pass 4 the text over them. SWAP_PAIR has no next button or label,
// since the swap itself moves the tutorial on.
void TileGameTutorialBox::disp_step(i32 pass) {
    if (step != SWAP_PAIR && step != SHOW_GOALS && step != SHOW_OPTIONAL && step != SHOW_TOOLS) return;
    if (pass == 1) {
        draw_frame();
        if (step != SWAP_PAIR) next_button.disp(1);
        switch (step) {
        case SWAP_PAIR: pair_arrows(); break;
        case SHOW_GOALS: goal_arrows(); break;
        case SHOW_OPTIONAL:
            if (optional_cell) {
                const i32* h = optional_cell->home_rect;
                corner_arrows(h[0], h[1], h[2], h[3]);
            }
            break;
        case SHOW_TOOLS: {
            const Button2D* buttons = tile_game_panel.tool_buttons;
            // One rectangle round the whole row of tools, from the first button's top left to the
            // last one's bottom right.
            corner_arrows(buttons[0].draw_rect[0], buttons[0].draw_rect[1], buttons[TileGame::kTools - 1].draw_rect[2],
                          buttons[TileGame::kTools - 1].draw_rect[3]);
            break;
        }
        default: break;
        }
    }
    if (pass != 4) return;
    const i32 text = step == SWAP_PAIR ? 1 : step == SHOW_GOALS ? 2 : step == SHOW_OPTIONAL ? 3 : 4;
    draw_text(t_tgame_tutorial(text));
    if (step == SHOW_TOOLS)
        draw_next_label(t_tgame_tutorial_6(), 90);
    else if (step != SWAP_PAIR)
        draw_next_label(t_tgame_tutorial_7(), 35);
}

// Independent of step and pair. If the frozen cell cannot be found, the box still appears with its
// text and button, just without arrows.
void TileGameTutorialBox::disp_frozen_help(i32 pass) {
    const TileGameCell* c = tile_game.cell(tile_game.first_frozen_row, tile_game.first_frozen_col);
    if (pass == 1) {
        draw_frame();
        next_button.disp(1);
        if (c) corner_arrows(c->home_rect[0], c->home_rect[1], c->home_rect[2], c->home_rect[3]);
    } else if (pass == 4) {
        draw_text(t_tgame_tutorial(5));
        draw_next_label(t_tgame_tutorial_7(), 35);
    }
}
