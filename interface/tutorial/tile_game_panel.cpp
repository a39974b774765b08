/*
 * Runs the screen of the tile-matching game: it turns mouse input into swaps and tool uses on
 * `tile_game`, which holds the rules, and draws the state found there. init registers the panel as
 * the rules' view, and start opens a level for a game slot. layout_board gives the cells the
 * rectangles that hit testing and drawing share. From then on detect handles input, process
 * advances the hint, combo, glow and reshuffle animations, and disp paints them. The reshuffle
 * passes through three methods: raise_reshuffle requests it, detect sets it going and process
 * carries it out.
 */
#include "interface/tutorial/tile_game_panel.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/app/input_device.h"
#include "engine/app/sys.h"
#include "engine/audio/sound_man.h"
#include "engine/base/misc.h"
#include "engine/device/display_mode.h"
#include "engine/device/texture_manager.h"
#include "engine/texts/text_special.h"
#include "engine/ui2d/bitmap_set.h"
#include "engine/ui2d/canvas.h"
#include "engine/ui2d/font.h"
#include "game/flow/game.h"
#include "game/interior/performance_stage.h"
#include "game/res/campaign_vars.h"
#include "game/res/ingred_res.h"
#include "generated/texts/t_tgame.h"
#include "interface/menus/recipe_menu.h"
#include "interface/panel_layout.h"

namespace {

constexpr i32 kTextureKind = 1;
constexpr const char* kTexture = "TILEGAME";
constexpr const char* kPreviewTexture = "INGRPREV";
constexpr u32 kWhite = 0xFFFFFFFFu, kBlack = 0xFF000000u, kGreen = 0xFF00C000u;
constexpr DrawModes kTint = {2, 0, 0};
// Pictures whose colour's alpha fades them.
constexpr DrawModes kFade = {2, 2, 0};
// The frozen tile help comes up only while this campaign variable is 0 or less, and process adds
// to it once the help is shown.
constexpr const char* kFrozenVar = "frozen";
// Side of a tile picture in pixels, used for pictures in flight and as the full size of a tile
// that spins during a reshuffle.
constexpr i32 kTileSize = 33;
constexpr float kPi = 3.14159265f;

// The tool buttons: their pictures' base and their offset on the shelf.
struct ToolRow {
    // draw_tool_button adds a suffix for the state: `_u`, `_o`, `_d` or `_di`.
    const char* picture;
    i32 offset;
};
// The index is the tool's id, so the rows must keep the order of the rules' tool numbers.
const ToolRow kTools[TileGame::kTools] = {{"spoon", 10}, {"scope", 73}, {"knife", 135}, {"clock", 198}, {"set", 260}};

// What each of the board's effects shows: its particle script and duration.
struct EffectRow {
    const char* script;
    i32 duration;
};
// Indexed by the Effect value, so the rows must follow the order of that enumeration, with
// TIME_ADDED last.
const EffectRow kEffects[] = {
    {"icebroken.txt", 1000}, {"tiles cancel.txt", 1000}, {"cancel continuously.txt", 1000}, {nullptr, -1},
    {"flying.txt", -1},      {"Clear4.txt", 2000},       {"Clearline.txt", 2000},           {"Addtime.txt", 2000},
};

// Reads the current mode on each call, while the places stored by place_side_elements stay as they
// are until it runs again.
i32 W() { return current_display_mode.width; }
i32 H() { return current_display_mode.height; }

// Alpha in the top byte over a colour.
u32 with_alpha(u32 colour, i32 alpha) {
    // Clamped because only eight bits fit in the top byte: an alpha of 300 would wrap to 44 when
    // shifted. A popup's timer can also come in slightly below 0 and must then give 0.
    const u32 a = u32(alpha < 0 ? 0 : alpha > 255 ? 255 : alpha);
    return (a << 24) | (colour & 0x00FFFFFFu);
}

// Text with four black copies one pixel off diagonally.
void outlined_centre(Font2D& font, i32 x1, i32 y1, i32 x2, i32 y2, const char* text, u32 colour) {
    // The two bits of d pick the signs of the offset: 0 is up and left, 1 up and right, 2 down and
    // left, 3 down and right. The coloured text comes last so that it lies over the copies.
    for (i32 d = 0; d < 4; ++d)
        font.center_text(x1 + (d & 1 ? 1 : -1), y1 + (d & 2 ? 1 : -1), x2 + (d & 1 ? 1 : -1), y2 + (d & 2 ? 1 : -1),
                         text, kBlack, 0, kTint, {});
    font.center_text(x1, y1, x2, y2, text, colour, 0, kTint, {});
}

// The ingredient's tile picture: its tile picture name and a suffix.
bool tile_picture(i32 type, const char* suffix, char* out, size_t size) {
    const IngredInfo* info = ingred_res.get(type);
    // On failure `out` is left untouched, so callers must test the result before they use the
    // name.
    if (!info || !info->label[0]) return false;
    // A name too long for the buffer is cut. The 16 bytes that effect passes leave room for a
    // 13-character label before `_0` and the terminator.
    std::snprintf(out, size, "%s_%s", info->label, suffix);
    return true;
}

}  // namespace

// ---- life ---------------------------------------------------------------------------------------------------

TileGamePanel::~TileGamePanel() { Frame2D::close(this); }

// Draws from the panel's own picture set; ingredient tiles come from `tile_pictures` and go to the
// canvas directly. Coordinates are narrowed to 16 bits, so they must fit that range.
void TileGamePanel::put(i32 x, i32 y, const char* name, const ImageOptions& o) const {
    canvas.put_bitmap(i16(x), i16(y), name, pictures, o);
}

bool TileGamePanel::init() {
    left = top = 0;
    right = i16(W() - 1);
    bottom = i16(H() - 1);
    width = i16(W());
    height = i16(H());
    pictures = &tile_game_res;
    tile_pictures = &ingredient_preview_res;
    for (i32 k = 0; k < TileGame::kTools; ++k) {
        const i32 x = tool_left(k);
        tool_buttons[k].create_custom(i16(x), 20, i16(x + 55), 80, draw_tool_button, {});
        // The draw callback is static and gets just the button, so this id is how it finds the
        // tool's row and charge.
        tool_buttons[k].id = i16(k);
    }
    theme[0] = 0;
    selection_row = selection_col = -1;
    selected = 0;
    // reset_play restarts the idle clock. The earlier value is put back afterwards, so init leaves
    // the wait for a hint as it was.
    const u32 idle = idle_since;
    reset_play();
    idle_since = idle;
    place_side_elements();
    tutorial_box.init(W(), H());
    tile_game.view = this;
    return true;
}

bool TileGamePanel::deinit() {
    // Cleared only if this panel is still the view, so that a view registered since then is kept.
    if (tile_game.view == this) tile_game.view = nullptr;
    for (Button2D& b : tool_buttons) b.deinit();
    tutorial_box.deinit();
    release_textures();
    pictures = tile_pictures = nullptr;
    return true;
}

void TileGamePanel::place_side_elements() {
    // The clock's background is the widest of them.
    constexpr i32 kColumnWidth = 300, kGap = 20;
    // Wide screens put goals and shelf on a common origin, with score and clock 560 pixels to the
    // right. Narrower ones stack them all in a column beside the board.
    if (W() >= 1024) {
        const bool large = current_display_mode.mode == 3 || current_display_mode.mode == 4;
        shelf_x = large ? 175 : 140;
        shelf_y = large ? 755 : 565;
        optional_x = shelf_x;
        optional_y = shelf_y;
        clock_x = shelf_x + 560;
        clock_y = shelf_y + 80;
        score_x = shelf_x + 560;
        score_y = shelf_y;
        slots_per_row = kOneRow;
        // Zero means no limit on rows: draw_shelf then shows all the collected items.
        optional_rows = 0;
        board_centre_x = W() / 2;
        return;
    }
    // The board and the column beside it, centred together; the column
    // from the board's top down: score, goals in rows of five, the shelf's
    // two rows, and the clock at the foot.
    const i32 board_left = (W() - kBoardPixels - kGap - kColumnWidth) / 2;
    board_centre_x = board_left + kBoardPixels / 2;
    const i32 cx = board_left + kBoardPixels + kGap;
    slots_per_row = 5;
    optional_rows = 2;
    score_x = cx + (kColumnWidth - 180) / 2;
    score_y = kBoardTop;
    // Goal pictures are drawn 70 left of shelf_x and shelf items 110 left of optional_x, so the
    // offsets 75 here and 115 below start both at cx + 5. The fifth goal's number then ends at cx
    // + 286, inside the 300-pixel column.
    shelf_x = cx + 75;
    shelf_y = score_y + 42;
    // Rounds up, so that a partly filled last row gets its room: six slots would need (6 + 4) / 5
    // = 2 rows.
    constexpr i32 kGoalRows = (kGoalSlotsMax + 4) / 5;
    optional_x = cx + 115;
    // Starts from the last goal row, whose quantity bar draw_goals puts 76 below the row's origin,
    // and leaves a gap of 8. The 96 is taken off because draw_shelf places its label bar that far
    // below optional_y.
    optional_y = shelf_y + 76 + 16 + (kGoalRows - 1) * kGoalRowStep + 8 - 96;
    clock_x = cx;
    clock_y = H() - 70;
}

void TileGamePanel::release_textures() {
    if (tile_texture) texture_manager.release(tile_texture);
    if (preview_texture) texture_manager.release(preview_texture);
    // Null pointers make disp load the textures again at its next visible draw, and make a second
    // release harmless.
    tile_texture = preview_texture = nullptr;
    // Without this, process would call the release again on each tick while the panel stays
    // hidden.
    hide_time = 0;
}

void TileGamePanel::reset_play() {
    deselect();
    armed_tool = kNoTool;
    idle_since = sys.game_time_ms;
    hint_shown = 0;
    // With the hidden time at 0, a new level's first hint depends in practice on the idle wait
    // alone.
    hint_shown_at = hint_hidden_at = 0;
    glow = 0;
    glow_falling = 0;
    spin = 0;
    reshuffle_scale = 1.0f;
    // A reshuffle starts with its shrinking half, so this must be set before detect sets one
    // going.
    shrinking = 1;
    no_moves_message = reshuffle_notice = reshuffle_running = 0;
    combo_shown = 0;
    for (i32& v : combo_rect) v = 0;
    combo_count = 0;
    combo_scale = 0.5f;
    combo_alpha = 0;
    combo_fade_at = combo_end_at = 0;
    popup_step = 5;
    wobble_on = popups_on = combo_on = 1;
}

void TileGamePanel::start(const char* level, i32 game_slot, i32 easier, bool from_file) {
    // Clears selection, armed tool, messages and animations of the previous level before the new
    // one is opened.
    reset_play();
    if (from_file)
        tile_game.open_level_file(level);
    else
        tile_game.open_level(level);
    tile_game.extend_time_limit(easier);
    // Kept for leave and restart, which name the game to finish or replay by this slot.
    slot = game_slot;
    visible = 1;
    drawn = 0;
}

void TileGamePanel::close() {
    tile_game.reset(true);
    tile_game_win_lose_panel.hide();
    tutorial_box.help_up = 0;
    // Only a visible panel notes the time, so closing it twice does not put off the release of its
    // textures. The time comes from the `misc` clock, not from game time, and process must compare
    // it with the same clock.
    if (visible) hide_time = misc.get_time_ms();
    visible = 0;
    drawn = 0;
}

void TileGamePanel::leave() {
    // The score is handed over before close resets the rules, so the reset cannot affect what is
    // reported.
    game.finish_tile_game(slot, tile_game.shown_score);
    close();
}

void TileGamePanel::restart(bool easier) { game.restart_tile_game(slot, easier); }

// ---- the rules' view -----------------------------------------------------------------------------------------

void TileGamePanel::layout_board() {
    const i32 rows = tile_game.rows, cols = tile_game.cols;
    // Centres the level's columns within the full board area, which itself is centred on
    // board_centre_x. Rows are centred the same way below kBoardTop, so small levels sit in the
    // middle.
    const i32 left_x = board_centre_x - kBoardPixels / 2 + (kBoardPixels - kCell * cols) / 2;
    const i32 top_y = (kBoardPixels - kCell * rows) / 2 + kBoardTop;
    const i32 bottom_y = top_y + kCell * rows;
    board_rect[0] = left_x;
    board_rect[1] = top_y;
    board_rect[2] = left_x + kCell * cols;
    board_rect[3] = bottom_y;
    for (i32 r = 0; r < rows; ++r)
        for (i32 c = 0; c < cols; ++c) {
            TileGameCell& cell = tile_game.cells[r][c];
            // Row 0 is at the bottom and rows count upwards, so a larger r gives a smaller y.
            // cell_at and draw_cell_frame rely on the same direction.
            cell.set_home_rect(left_x + kCell * c, bottom_y - kCell - kCell * r, left_x + kCell * c + kCell,
                               bottom_y - kCell * r);
            // Tiles start at rest: with the swapping or falling flag set, disp would draw them at
            // current_rect instead of at home.
            cell.snap_home();
            cell.swapping = cell.falling = 0;
        }
    // The rules keep their own copy of the board's rectangle; disp also centres the no-moves
    // message in it.
    for (i32 k = 0; k < 4; ++k) tile_game.board_extent[k] = board_rect[k];
}

void TileGamePanel::play_sound(const char* name) { sound_man.play_sound_effect(SoundEffect{name, 0.0f, 0.0f, 0.0f}); }

void TileGamePanel::effect(Effect kind, i32 x, i32 y, i32 effect_slot, i32 type) {
    // The range check guards the lookup in kEffects below. Without an initialised stage the effect
    // is silently dropped.
    if (!performance_stage.initialised || kind < 0 || kind > TIME_ADDED) return;
    PerformerSpec spec;
    spec.particle_script = kEffects[kind].script;
    spec.duration = kEffects[kind].duration;
    spec.x = x;
    spec.y = y;
    // Declared outside the switch because spec.bitmap points into it and must stay valid until the
    // add call at the end.
    char picture[16] = {};
    switch (kind) {
    case GOAL_FLIGHT:
    case OPTIONAL_FLIGHT:
        if (!tile_picture(type, "0", picture, sizeof picture)) return;
        spec.bitmap = picture;
        spec.bitmap_set = tile_pictures;
        spec.bitmap_width = spec.bitmap_height = kTileSize;
        // A flight starts at the given x and y and ends at the slot where draw_goals or draw_shelf
        // shows that ingredient.
        if (kind == GOAL_FLIGHT)
            goal_slot_pos(effect_slot, spec.target_x, spec.target_y);
        else
            shelf_slot_pos(effect_slot, spec.target_x, spec.target_y);
        break;
    case TOOL_CHARGED:
        // The middle of the tool's button, which is 55 wide and spans 20 to 80 in height; the
        // caller's x and y are ignored.
        spec.x = tool_left(effect_slot) + 27;
        spec.y = 50;
        break;
    case TIME_ADDED:
        spec.x = clock_x + 140;
        spec.y = clock_y + 30;
        break;
    default:
        // The removal effects show only where a tile was.
        if ((kind == TILE_REMOVED || kind == TILE_REMOVED_ON || kind == TOOL_CLEAR) && !type) return;
        break;
    }
    performance_stage.add(spec);
}

void TileGamePanel::show_win(const TileGameResults& results) {
    tile_game_win_lose_panel.set_results(results);
    tile_game_win_lose_panel.show(TileGameWinLosePanel::WIN);
}

void TileGamePanel::show_loss() { tile_game_win_lose_panel.show(TileGameWinLosePanel::LOSS); }

// With no_moves the message stays up until the player clicks the board. Otherwise detect starts
// the reshuffle by itself when it reaches that step. In both cases process then shrinks the tiles,
// drops the notice, resumes the timer and grows them again.
void TileGamePanel::raise_reshuffle(bool no_moves) {
    no_moves_message = no_moves ? 1 : 0;
    reshuffle_notice = 1;
}

void TileGamePanel::show_combo(i32 x1, i32 y1, i32 x2, i32 y2, i32 count) {
    // A count of 0 or less leaves a combo already on screen alone; a positive one replaces it and
    // starts its animation over.
    if (count <= 0) return;
    combo_shown = 1;
    combo_rect[0] = x1;
    combo_rect[1] = y1;
    combo_rect[2] = x2;
    combo_rect[3] = y2;
    combo_count = count;
    combo_scale = 0.5f;
    combo_alpha = 0;
    // process raises the alpha up to the first time, lowers it after that, and takes the combo
    // away at the second.
    combo_fade_at = sys.game_time_ms + kComboFadeMs;
    combo_end_at = sys.game_time_ms + kComboEndMs;
}

// ---- places -------------------------------------------------------------------------------------------------

i32 TileGamePanel::tool_left(i32 tool) const { return (W() - 1024) / 2 + 347 + kTools[tool].offset; }

// Gives a point 20 pixels in from the corner of the goal's picture, so these offsets must change
// together with those in draw_goals. With five per row, k = 7 is column 2 of row 1, which gives x
// = shelf_x - 70 + 120 + 20 = shelf_x + 70.
void TileGamePanel::goal_slot_pos(i32 k, i32& x, i32& y) const {
    x = shelf_x - 70 + 60 * (k % slots_per_row) + 20;
    y = shelf_y + 51 + kGoalRowStep * (k / slots_per_row);
}

// The same point for draw_shelf, whose pictures start 110 left of optional_x and 127 below
// optional_y. Slots count from 0.
void TileGamePanel::shelf_slot_pos(i32 k, i32& x, i32& y) const {
    x = optional_x - 110 + 60 * (k % slots_per_row) + 20;
    y = optional_y + 147 + kOptionalRowStep * (k / slots_per_row);
}

bool TileGamePanel::inside_board(i32 x, i32 y) const {
    return x >= board_rect[0] && x <= board_rect[2] && y >= board_rect[1] && y <= board_rect[3];
}

// Neighbouring cells share their border pixels, and the first match wins: a point on the line
// between columns 0 and 1 belongs to column 0, and one between rows 0 and 1 to the lower row.
// Outside the grid the result is null.
TileGameCell* TileGamePanel::cell_at(i32 x, i32 y) {
    i32 col = -1, row = -1;
    for (i32 c = 0; c < tile_game.cols && col < 0; ++c)
        if (board_rect[0] + kCell * c <= x && x <= board_rect[0] + kCell * c + kCell) col = c;
    for (i32 r = 0; r < tile_game.rows && row < 0; ++r)
        if (board_rect[3] - kCell * r - kCell <= y && y <= board_rect[3] - kCell * r) row = r;
    return col < 0 || row < 0 ? nullptr : tile_game.cell(row, col);
}

// More than one layer means the tile is under ice, as draw_tile shows it, and so it cannot be
// picked up. Null is accepted and gives false.
bool TileGamePanel::selectable(const TileGameCell* c) {
    return c && c->visible && c->active && !c->passage && !c->is_empty() && c->layers <= 1;
}

// ---- input --------------------------------------------------------------------------------------------------

void TileGamePanel::select(i32 row, i32 col) {
    selection_row = row;
    selection_col = col;
    selected = 1;
}

void TileGamePanel::deselect() {
    selection_row = selection_col = -1;
    selected = 0;
}

// Tools up to BLOCK_TOOL need a target, so they stay armed until detect gets a click on a cell.
// The others act at once and pass -1 for row and column.
void TileGamePanel::arm_tool(i32 tool) {
    deselect();
    if (tool <= TileGame::BLOCK_TOOL) {
        armed_tool = tool;
        return;
    }
    if (tile_game.use_tool(tool, -1, -1)) armed_tool = kNoTool;
}

// Returns true when the input was used up, so that detect looks no further. With only_pair, just
// the tutorial's pair of cells responds.
bool TileGamePanel::detect_board(bool only_pair) {
    const i32 mx = input_device.x, my = input_device.y;
    TileGameCell* under = cell_at(mx, my);
    const bool allowed = !only_pair || tutorial_box.is_pair_cell(under);
    // Starts the wobble of the tile under the mouse. One already wobbling is left alone, otherwise
    // a resting mouse would hold it at tick 0. This comes before the idle check, so tiles respond
    // while others move.
    if (under && allowed && !under->passage && under->layers <= 1 && !under->blinking) {
        under->blinking = 1;
        under->blink_ticks = 0;
    }
    if (input_device.single_press_in_area(0, 0, W() - 1, H() - 1, 1)) {
        deselect();
        return true;
    }
    // Swaps and selections wait until the board has settled; dropping a selection, above, does
    // not.
    if (tile_game.state != TileGame::IDLE) return false;
    TileGameCell* chosen = selected ? tile_game.cell(selection_row, selection_col) : nullptr;
    const auto neighbour = [&](const TileGameCell* c) {
        // Only cells that share a row or column and lie one apart count: (2, 3) has (2, 4) and (3,
        // 3) as neighbours but not (3, 4). Without a chosen tile the answer is false.
        return chosen && c &&
               ((c->row == chosen->row && std::abs(c->col - chosen->col) == 1) ||
                (c->col == chosen->col && std::abs(c->row - chosen->row) == 1));
    };
    const auto swap_with = [&](TileGameCell* c) {
        // Dereferences `chosen`, so it may be called only after neighbour has returned true.
        const bool swapped = tile_game.start_swap(chosen->row, chosen->col, c->row, c->col);
        if (swapped && only_pair) tutorial_box.swap_made = 1;
        return swapped;
    };
    // Dragging a selected tile onto a neighbour swaps them.
    if (chosen && input_device.is_button_down(0) && under && under != chosen && allowed &&
        !input_device.single_press_in_area(0, 0, W() - 1, H() - 1, 0)) {
        // Dragging to a tile further off moves the selection there. A neighbour that cannot be
        // swapped changes nothing and leaves the tile selected.
        if (!neighbour(under)) {
            if (selectable(under)) select(under->row, under->col);
        } else if (tile_game.can_swap(chosen->row, chosen->col, under->row, under->col)) {
            if (only_pair) play_sound("I_BUTTON");
            swap_with(under);
            deselect();
        }
        // Even a drag without a swap counts as activity, so it hides the hint and restarts the
        // idle wait.
        hint_shown = 0;
        idle_since = sys.game_time_ms;
        return true;
    }
    if (!input_device.single_press_in_area(board_rect[0], board_rect[1], board_rect[2], board_rect[3], 0)) return false;
    if (!under || !allowed) return false;
    if (!chosen) {
        if (selectable(under)) {
            select(under->row, under->col);
            play_sound("I_BUTTON");
        }
        return true;
    }
    // The second click of a pair swaps if it lands on a neighbour that can be swapped. Wherever
    // else on the board it lands, it only ends the selection.
    if (under != chosen && neighbour(under) && tile_game.can_swap(chosen->row, chosen->col, under->row, under->col)) {
        swap_with(under);
        play_sound("I_BUTTON");
        idle_since = sys.game_time_ms;
    }
    deselect();
    return true;
}

bool TileGamePanel::detect(u8 skip) {
    // The checks below run in order of priority, and a matching one ends the call: tutorial,
    // frozen help, result panel, reshuffle, then play itself. Moving one changes which of them
    // takes a click first.
    if (!visible || skip) return false;
    // A tutorial level that a cascade won still ends through its result.
    if (tile_game.tutorial && !tile_game_win_lose_panel.visible) return tutorial_box.detect();
    if (tutorial_box.help_up) {
        // process paused the timer when it raised the help, so closing the help must resume it.
        if (tutorial_box.next_clicked()) {
            tutorial_box.help_up = 0;
            tile_game.resume_timer();
            return true;
        }
        return false;
    }
    if (tile_game_win_lose_panel.visible) return tile_game_win_lose_panel.detect(0);
    // While the message waits, input elsewhere is swallowed as well, so no tile can be moved
    // before the board is reshuffled.
    if (no_moves_message && reshuffle_notice && !reshuffle_running) {
        if (input_device.single_press_in_area(board_rect[0], board_rect[1], board_rect[2], board_rect[3], 0)) {
            no_moves_message = 0;
            reshuffle_running = 1;
            reshuffle_scale = 1.0f;
        }
        return true;
    }
    // No message to confirm, so the reshuffle starts without a click.
    if (reshuffle_notice && !no_moves_message && !reshuffle_running) {
        reshuffle_running = 1;
        reshuffle_scale = 1.0f;
        return true;
    }
    if ((tile_game.started && (tile_game.won || tile_game.lost)) || tile_game.paused) return false;
    if (armed_tool == kNoTool) {
        if (detect_board(false)) return true;
        // A tool can be picked only on a settled board and at full charge. The board is asked
        // first, so a click it uses never reaches the buttons.
        if (tile_game.state == TileGame::IDLE)
            for (i32 k = 0; k < TileGame::kTools; ++k)
                if (tile_game.get_tool_charge(k) >= TileGame::kFullCharge && panel_clicked(tool_buttons[k])) {
                    arm_tool(k);
                    return true;
                }
        return false;
    }
    // Button 1 puts the armed tool away without using it.
    if (input_device.single_press_in_area(0, 0, W() - 1, H() - 1, 1)) {
        armed_tool = kNoTool;
        return true;
    }
    if (input_device.single_press_in_area(board_rect[0], board_rect[1], board_rect[2], board_rect[3], 0)) {
        const TileGameCell* c = cell_at(input_device.x, input_device.y);
        // If the rules refuse the target, the tool stays armed and the player can try another
        // cell.
        if (c && c->active && tile_game.use_tool(armed_tool, c->row, c->col)) armed_tool = kNoTool;
    }
    // With a tool armed, all input ends here, so no tile can be selected at the same time.
    return true;
}

// ---- the tick -----------------------------------------------------------------------------------------------

void TileGamePanel::process() {
    tile_game_win_lose_panel.process();
    // Hidden for a while, the panel gives its pictures back; its next draw loads them again.
    if (!visible && hide_time && misc.get_time_ms() - hide_time > kReleaseMs) release_textures();
    const u32 now = sys.game_time_ms;
    // Raises the frozen tile help once the board has settled, outside tutorials and only while the
    // campaign variable is not set.
    if (visible && !tile_game.tutorial && tile_game.first_frozen_found && tile_game.state == TileGame::IDLE &&
        !tutorial_box.help_up && campaign_var_list.find(kFrozenVar) <= 0) {
        tile_game.pause_timer();
        tutorial_box.help_up = 1;
        // The cell is looked up anew and may be null; the help then comes up without making room
        // for it.
        if (TileGameCell* c = tile_game.cell(tile_game.first_frozen_row, tile_game.first_frozen_col))
            tutorial_box.keep_clear_of(*c);
        campaign_var_list.add(kFrozenVar);
    }
    // While the help is up, the hint, combo, glow and reshuffle below stand still.
    if (tutorial_box.help_up) return;
    if (visible && !tile_game.won && !tile_game.lost) {
        if (!hint_shown) {
            // A hint needs both a long enough idle time and a long enough gap since the last one,
            // so hints come and go instead of staying on.
            if (!tile_game.tutorial && now - idle_since > kHintAfterMs && now - hint_hidden_at > kHintOffMs) {
                hint_shown = 1;
                hint_shown_at = now;
            }
        } else if (now - hint_shown_at > kHintOnMs) {
            hint_shown = 0;
            hint_hidden_at = now;
        }
        if (combo_shown) {
            combo_scale += 0.01f;
            // Moves by 10 per tick, so fading in from 0 takes 26 ticks to reach the limit of 255,
            // if the fade time allows that many.
            combo_alpha += now < combo_fade_at ? 10 : -10;
            combo_alpha = combo_alpha < 0 ? 0 : combo_alpha > 255 ? 255 : combo_alpha;
            if (now >= combo_end_at) combo_shown = 0;
        }
        // Runs between 0 and 255 in steps of 5, which is 51 ticks each way. disp uses it as the
        // alpha of the hover and tool highlights.
        if (!glow_falling) {
            glow += 5;
            if (glow >= 255) glow = 255, glow_falling = 1;
        } else {
            glow -= 5;
            if (glow <= 0) glow = 0, glow_falling = 0;
        }
        // An angle in degrees, which draw_tile turns into radians; at 0.1 per tick a full turn
        // takes about 3600 ticks.
        spin += 0.1f;
        if (spin > 360.0f) spin = 0;
        if (reshuffle_running) {
            if (shrinking) {
                // Each half of the reshuffle takes about 100 ticks, from full size to nothing and
                // back.
                reshuffle_scale -= 0.01f;
                if (reshuffle_scale <= 0) {
                    reshuffle_scale = 0;
                    shrinking = 0;
                    // The notice is dropped at scale 0, when draw_tile shows no tiles, and the
                    // timer runs again from here while they grow back.
                    reshuffle_notice = 0;
                    tile_game.resume_timer();
                }
            } else {
                reshuffle_scale += 0.01f;
                if (reshuffle_scale >= 1.0f) {
                    reshuffle_scale = 1.0f;
                    shrinking = 1;
                    reshuffle_running = 0;
                }
            }
            // Keeps the hint away while tiles spin, and makes the player idle for the full wait
            // again afterwards.
            hint_shown = 0;
            idle_since = now;
        }
        if (tile_game.tutorial) tutorial_box.process();
    }
}

// ---- drawing ------------------------------------------------------------------------------------------------

bool TileGamePanel::in_tool_area(i32 row, i32 col) const {
    if (armed_tool == kNoTool) return false;
    // The cast is needed because cell_at is not const; the cell is only read here.
    const TileGameCell* under = const_cast<TileGamePanel*>(this)->cell_at(input_device.x, input_device.y);
    if (!under) return false;
    switch (armed_tool) {
    case TileGame::ROW_TOOL: return row == under->row;
    case TileGame::COLUMN_TOOL: return col == under->col;
    // The block is three by three around the mouse: with it on (3, 4), rows 2 to 4 and columns 3
    // to 5 light up.
    case TileGame::BLOCK_TOOL: return std::abs(row - under->row) <= 1 && std::abs(col - under->col) <= 1;
    default: return false;
    }
}

// Border pieces are t thick and overlap the cell by o. With 10 and 3, a cell whose top is at y =
// 100 gets a top border from 93 to 103. The picture numbers lie as on a numeric keypad, with 7, 8,
// 9 along the top and 1, 2, 3 along the bottom.
void TileGamePanel::draw_cell_frame(const TileGameCell& cell, i32 t, i32 o) {
    const i32* h = cell.home_rect;
    char name[16];
    std::snprintf(name, sizeof name, "mapbg5%s", theme);
    put(h[0], h[1], name, {.right = i16(h[2]), .bottom = i16(h[3])});
    const auto open = [](i32 r, i32 c) {
        const TileGameCell* n = tile_game.cell(r, c);
        // The board's edge, hidden cells and passages all count as open, and a border is drawn
        // only towards those.
        return !n || !n->visible || n->passage;
    };
    const i32 r = cell.row, c = cell.col;
    // Up is r + 1 because rows count from the bottom.
    const bool up = open(r + 1, c), down = open(r - 1, c), lft = open(r, c - 1), rgt = open(r, c + 1);
    if (up) put(h[0], h[1] - t + o, "mapbg8", {.right = i16(h[2]), .bottom = i16(h[1] + o)});
    if (down) put(h[0], h[3] - o, "mapbg2", {.right = i16(h[2]), .bottom = i16(h[3] - o + t)});
    if (lft) put(h[0] - t + o, h[1], "mapbg4", {.right = i16(h[0] + o), .bottom = i16(h[3])});
    if (rgt) put(h[2] - o, h[1], "mapbg6", {.right = i16(h[2] - o + t), .bottom = i16(h[3])});
    // A corner piece reaches into the diagonal cell, so it is drawn only if that one is open too,
    // as well as both sides next to it.
    if (up && lft && open(r + 1, c - 1)) put(h[0] - t + o, h[1] - t + o, "mapbg7", {});
    if (up && rgt && open(r + 1, c + 1)) put(h[2] - o, h[1] - t + o, "mapbg9", {});
    if (down && lft && open(r - 1, c - 1)) put(h[0] - t + o, h[3] - o, "mapbg1", {});
    if (down && rgt && open(r - 1, c + 1)) put(h[2] - o, h[3] - o, "mapbg3", {});
}

void TileGamePanel::draw_tile(const i32 rect[4], const TileGameCell& cell, bool at_home) {
    // Moving tiles are passed with at_home false, so they neither spin nor wobble.
    const bool spinning = at_home && reshuffle_running;
    if (!cell.active) {
        put(rect[0], rect[1], "blank",
            {.colour = kBlack, .modes = kTint, .right = i16(rect[2]), .bottom = i16(rect[3])});
        font_verdana_12_bold.center_text(rect[0], rect[1], rect[2], rect[3], "-", kWhite, 0, kTint, {});
        return;
    }
    if (cell.optional && cell.type && !spinning)
        put(rect[0] + 2, rect[1] + 2, "tilebg_b", {.right = i16(rect[2] - 2), .bottom = i16(rect[3] - 2)});
    if (cell.type) {
        const char* frame = "0";
        if (at_home && cell.blinking && wobble_on) {
            static const char* const kFrames[] = {"l1", "l2", "l3", "l2", "l1", "0", "r1", "r2", "r3", "r2", "r1"};
            // Picks one of 11 frames by time: with a blink_length of 5, tick 23 gives 23 / 5 = 4,
            // the frame `l1`. A length of 0 is caught before the division, and an index outside
            // the list shows the upright picture.
            const i32 f = tile_game.blink_length > 0 ? cell.blink_ticks / tile_game.blink_length : 0;
            frame = f >= 0 && f <= 10 ? kFrames[f] : "0";
        }
        char name[24];
        if (tile_picture(cell.type, frame, name, sizeof name) || tile_picture(cell.type, "0", name, sizeof name)) {
            if (spinning) {
                const i32 cx = (rect[0] + rect[2]) / 2, cy = (rect[1] + rect[3]) / 2;
                // Half the scaled side around the tile's centre: at scale 0.5 it is 8, so the tile
                // is 16 pixels wide. At 0 nothing is drawn.
                const i32 half = i32(float(kTileSize) * reshuffle_scale / 2.0f);
                if (half > 0)
                    canvas.put_bitmap(
                        i16(cx - half), i16(cy - half), name, tile_pictures,
                        {.right = i16(cx + half), .bottom = i16(cy + half), .angle = spin * kPi / 180.0f});
            } else {
                canvas.put_bitmap(i16(rect[0] + 2), i16(rect[1] + 2), name, tile_pictures, {});
            }
        }
    }
    // The last layer is the tile itself, so two layers show `ice1` and a single one shows no ice.
    if (cell.layers > 1) {
        char ice[16];
        std::snprintf(ice, sizeof ice, "ice%d", cell.layers - 1);
        put(rect[0] + 1, rect[1] + 1, ice, {});
    }
}

// Drawing also advances the popup, so its speed follows the number of draws, and it must be drawn
// just once per frame.
void TileGamePanel::draw_popup(TileGameCell& cell) {
    if (cell.popup_points <= 0) return;
    // Keeps the hundreds to a single digit, as the picture names below are built from one
    // character.
    const i32 points = cell.popup_points % 1000;
    const i32 hundreds = points / 100, tens = points / 10 % 10, units = points % 10;
    const i32 digits = hundreds > 0 ? 3 : tens > 0 ? 2 : 1;
    const i32* h = cell.home_rect;
    i32 y;
    if (cell.popup_on && cell.popup_timer < 200) {
        // First phase: the timer climbs from 0 to 200 and lifts the number from 22 to 44 pixels
        // above the cell's bottom edge. The timer is also the alpha, so the number fades in.
        y = h[3] - i32((float(cell.popup_timer) / 200.0f + 1.0f) * 22.0f);
        cell.popup_timer += popup_step;
        if (cell.popup_timer >= 200) cell.popup_on = 0;
    } else if (cell.popup_timer >= 0) {
        // Second phase: the timer runs back down while the number goes on rising, from the cell's
        // top edge to 22 pixels above it, and fades out.
        y = h[1] - i32((1.0f - float(cell.popup_timer) / 200.0f) * 22.0f);
        cell.popup_timer -= popup_step;
    } else {
        // A timer below 0 marks the end, and zero points stop further drawing.
        cell.set_popup(0);
        return;
    }
    const i32 value[3] = {hundreds, tens, units};
    // Digits are 16 wide and centred 22 pixels from the cell's left: two digits start at 22 - 16 =
    // 6, three at -2.
    i32 x = h[0] + 22 - 8 * digits;
    for (i32 d = 3 - digits; d < 3; ++d, x += 16) {
        const char name[2] = {char('0' + value[d]), 0};
        put(x, y, name,
            {.colour = with_alpha(kWhite, cell.popup_timer),
             .modes = kFade,
             .right = i16(x + 16),
             .bottom = i16(y + 20)});
    }
}

void TileGamePanel::draw_label_bar(i32 x1, i32 y1, i32 x2, i32 y2, const char* text) {
    // The end pieces take 15 pixels each, so a bar of 30 or less would leave no room for the
    // middle one.
    if (x2 - x1 <= 30 || y2 - y1 <= 25) return;
    put(x1, y1, "bar_l", {.bottom = i16(y2)});
    put(x1 + 15, y1, "bar_m", {.right = i16(x2 - 15), .bottom = i16(y2)});
    put(x2 - 14, y1, "bar_r", {.bottom = i16(y2)});
    font_verdana_12_bold.center_text(x1, y1, x2, y2, text, kWhite, 0, kTint, {});
}

void TileGamePanel::draw_goals() {
    const i32 ox = shelf_x, oy = shelf_y;
    draw_label_bar(ox, oy, ox + 150, oy + 26, t_tgame_tgame_19());
    i32 k = 0;
    // Ids start at 1, and k advances only for ingredients with a goal, so the slots stay packed
    // without gaps.
    for (i32 id = 1; id <= tile_game.ingredient_count && k < kGoalSlotsMax; ++id) {
        const i32 goal = tile_game.goal_of(id);
        if (goal <= 0) continue;
        char name[24];
        const i32 sx = ox + 60 * (k % slots_per_row), sy = oy + kGoalRowStep * (k / slots_per_row);
        if (tile_picture(id, "0", name, sizeof name))
            canvas.put_bitmap(i16(sx - 70), i16(sy + 31), name, tile_pictures, {});
        put(sx - 72, sy + 76, "qtybar", {});
        const i32 left_to_collect = goal - tile_game.collected_of(id);
        char number[16];
        // Collecting more than the goal still shows 0: a goal of 10 with 12 collected leaves -2,
        // drawn as a green 0.
        std::snprintf(number, sizeof number, "%d", left_to_collect > 0 ? left_to_collect : 0);
        outlined_centre(font_verdana_12_bold, sx - 72, sy + 74, sx - 29, sy + 89, number,
                        left_to_collect > 0 ? kWhite : kGreen);
        ++k;
    }
}

void TileGamePanel::draw_shelf() {
    const i32 ox = optional_x, oy = optional_y;
    draw_label_bar(ox - 50, oy + 96, ox + 170, oy + 122, t_tgame_tgame_20());
    // In the column, the shelf holds its rows and no more: what would not
    // fit would lie over the clock.
    const i32 shown = optional_rows > 0 ? optional_rows * slots_per_row : tile_game.collected_optional.count;
    for (i32 n = 1; n <= tile_game.collected_optional.count && n <= shown; ++n) {
        char name[24];
        // Items are numbered from 1 but slots from 0, so the first item takes the slot that
        // shelf_slot_pos gives for 0.
        const i32 k = n - 1;
        if (tile_picture(tile_game.collected_optional_item(n), "0", name, sizeof name))
            canvas.put_bitmap(i16(ox - 110 + 60 * (k % slots_per_row)),
                              i16(oy + 127 + kOptionalRowStep * (k / slots_per_row)), name, tile_pictures, {});
    }
}

void TileGamePanel::draw_clock() {
    const i32 ox = clock_x, oy = clock_y;
    put(ox, oy, "time_bg", {});
    char text[32];
    tile_game.format_time_left(text, sizeof text);
    if (tile_game.timer_on && tile_game.time_limit > 0) {
        // The bar's right edge follows the share of time left: at half time it is 137 of 274
        // pixels. The product is taken in 64 bits because it would overflow 32 bits for a
        // time_left above 7,837,531.
        const i32 cut = ox + 5 + i32(i64(274) * tile_game.time_left / tile_game.time_limit);
        put(ox + 5, oy + 35, "time_bar", {.right = i16(cut)});
    } else {
        // Without a running limit the bar is drawn whole, which also avoids dividing by a limit of
        // 0.
        put(ox + 5, oy + 35, "time_bar", {});
    }
    font_verdana_12_bold.center_text(ox + 115, oy + 10, ox + 175, oy + 30, text, kBlack, 0, kTint, {});
}

void TileGamePanel::draw_hint() {
    // The arrows vanish while tiles move, though hint_shown stays set and they return if it still
    // is once the board settles.
    if (!hint_shown || tile_game.state != TileGame::IDLE) return;
    const TileGameCell* a = tile_game.cell(tile_game.hint_cell(0).row, tile_game.hint_cell(0).col);
    const TileGameCell* b = tile_game.cell(tile_game.hint_cell(1).row, tile_game.hint_cell(1).col);
    if (!a || !b) return;
    if (a->row == b->row) {
        // The rules may give the two cells in either order, so they are sorted first. The arrows
        // then sit on either side of the border between them.
        const TileGameCell* l = a->col < b->col ? a : b;
        const TileGameCell* r = l == a ? b : a;
        put(l->home_rect[2] - 19, l->home_rect[1] + 7, "arrow_r", {});
        put(r->home_rect[0] + 3, l->home_rect[1] + 21, "arrow_l", {});
    } else {
        // The larger row number is the upper cell on screen. The same two arrow pictures are used,
        // turned for the vertical pair.
        const TileGameCell* up = a->row > b->row ? a : b;
        const TileGameCell* low = up == a ? b : a;
        put(up->home_rect[0] + 7, up->home_rect[3] - 19, "arrow_l", {.rotation = 1});
        put(up->home_rect[0] + 21, low->home_rect[1] + 3, "arrow_r", {.rotation = 1});
    }
}

void TileGamePanel::draw_combo() {
    if (!combo_on || !combo_shown) return;
    const float s = combo_scale;
    const i32 digits = combo_count >= 10 ? 2 : 1;
    // The total width of word, gap, times sign and digits, used to centre them. The parts are cut
    // to whole pixels separately, just as x advances below: at scale 0.5 with two digits that is
    // 70 + 16 + 16 * 3 = 134.
    const i32 w = i32(140 * s) + i32(33 * s) + i32(33 * s) * (1 + digits);
    const i32 cx = (combo_rect[0] + combo_rect[2]) / 2, cy = (combo_rect[1] + combo_rect[3]) / 2;
    i32 x = cx - w / 2;
    const i32 y = cy - i32(19 * s);
    const u32 colour = with_alpha(kWhite, combo_alpha);
    put(x, y, "combo", {.colour = colour, .modes = kFade, .right = i16(x + 140 * s), .bottom = i16(y + 38 * s)});
    x += i32(140 * s) + i32(33 * s);
    const i32 dy = y + i32(2 * s);
    put(x, dy, "cx", {.colour = colour, .modes = kFade, .right = i16(x + 33 * s), .bottom = i16(dy + 36 * s)});
    x += i32(33 * s);
    // With one digit the loop starts at index 1, so no leading zero is drawn.
    const i32 value[2] = {combo_count / 10 % 10, combo_count % 10};
    for (i32 d = 2 - digits; d < 2; ++d, x += i32(33 * s)) {
        const char name[2] = {char('0' + value[d]), 0};
        put(x, dy, name, {.colour = colour, .modes = kFade, .right = i16(x + 33 * s), .bottom = i16(dy + 36 * s)});
    }
}

void TileGamePanel::draw_score() {
    const i32 ox = left + score_x, oy = top + score_y;
    put(ox, oy, "score_bg", {});
    outlined_centre(font_verdana_12_bold, ox + 70, oy + 6, ox + 170, oy + 26,
                    misc.format_number(tile_game.shown_score, 1), kGreen);
}

bool TileGamePanel::draw_tool_button(Button2D* b, i32 pass) {
    // Being static, this reads the global panel for the armed tool, and it draws in pass 1 only.
    if (pass != 1) return true;
    const TileGamePanel& p = tile_game_panel;
    const i32 tool = b->id;
    // Guards the lookup in kTools against a button without a valid tool id.
    if (tool < 0 || tool >= TileGame::kTools) return true;
    const char* base = kTools[tool].picture;
    const i32 charge = tile_game.get_tool_charge(tool);
    char name[16];
    const i32 x = b->draw_rect[0], y = b->draw_rect[1];
    if (charge >= TileGame::kFullCharge) {
        const bool over =
            input_device.is_mouse_in_area(b->draw_rect[0], b->draw_rect[1], b->draw_rect[2], b->draw_rect[3]);
        // Pressed or armed comes before hovered, so an armed tool keeps its pressed look wherever
        // the mouse is.
        std::snprintf(name, sizeof name, "%s_%s", base, b->down || p.armed_tool == tool ? "d" : over ? "o" : "u");
        p.put(x, y, name, {});
    } else {
        std::snprintf(name, sizeof name, "%s_di", base);
        p.put(x, y, name, {});
        if (charge > 0) {
            std::snprintf(name, sizeof name, "%s_u", base);
            const i32 h = b->draw_rect[3] - b->draw_rect[1];
            // The charged picture fills the dim one from the bottom: at 25 percent of a 60-pixel
            // button, 15 rows are drawn from y + 45, taken from row 45 of the picture.
            const i32 shown = h * charge / 100;
            p.put(x, y + h - shown, name, {.src_y1 = h - shown});
        }
    }
    char text[Button2D::kTextLength + 1];
    // Built again on each draw because the charge in it changes during play.
    std::snprintf(text, sizeof text, "%s\n%s", t_tgame_tgame_from_11(tool), t_tgame_tgame_15(charge));
    b->set_help_text(t_tgame_tgame_from_6(tool), text);
    return true;
}

bool TileGamePanel::disp(i32 pass) {
    if (!visible) return true;
    // Loaded on the first visible draw, and again after release_textures has dropped them.
    if (!tile_texture) tile_texture = texture_manager.load(kTexture, kTextureKind, false, false);
    if (!preview_texture) preview_texture = texture_manager.load(kPreviewTexture, kTextureKind, false, false);
    if (pass == 1) {
        std::snprintf(theme, sizeof theme, "gy");
        char base[16];
        std::snprintf(base, sizeof base, "base_%s", theme);
        // Frames and bases of all cells come before the tiles, because borders reach into
        // neighbouring cells and moving tiles cross them.
        for (i32 r = 0; r < tile_game.rows; ++r)
            for (i32 c = 0; c < tile_game.cols; ++c) {
                const TileGameCell& cell = tile_game.cells[r][c];
                if (!cell.visible || cell.passage) continue;
                draw_cell_frame(cell, 10, 3);
                const i32* h = cell.home_rect;
                put(h[0], h[1], base, {.right = i16(h[2]), .bottom = i16(h[3])});
            }
        const TileGameCell* under = cell_at(input_device.x, input_device.y);
        for (i32 r = 0; r < tile_game.rows; ++r)
            for (i32 c = 0; c < tile_game.cols; ++c) {
                TileGameCell& cell = tile_game.cells[r][c];
                if (!cell.visible) continue;
                const i32* h = cell.home_rect;
                const ImageOptions hl{.right = i16(h[2] - 2), .bottom = i16(h[3] - 2)};
                // Only one highlight is drawn per cell: the armed tool's area comes before the
                // selection, and that before the hover.
                if (in_tool_area(r, c)) {
                    ImageOptions o = hl;
                    o.colour = with_alpha(kWhite, glow);
                    o.modes = kFade;
                    put(h[0] + 2, h[1] + 2, "tilebg_g", o);
                } else if (selected && r == selection_row && c == selection_col) {
                    put(h[0] + 2, h[1] + 2, "tilebg_y", hl);
                } else if (under == &cell && selectable(&cell) && tile_game.state == TileGame::IDLE) {
                    ImageOptions o = hl;
                    o.colour = with_alpha(kWhite, glow);
                    o.modes = kFade;
                    put(h[0] + 2, h[1] + 2, "tilebg_y", o);
                }
                const bool moving = cell.swapping || cell.falling;
                // An empty passage draws nothing, but a tile inside one is shown. Moving tiles use
                // current_rect, resting ones their home.
                if (!cell.passage || cell.type) draw_tile(moving ? cell.current_rect : cell.home_rect, cell, !moving);
                if (popups_on) draw_popup(cell);
            }
        draw_goals();
        draw_shelf();
        put((W() - 1024) / 2 + 347, 0, "shelf", {});
        for (Button2D& b : tool_buttons) b.disp(1);
        draw_clock();
        draw_hint();
        if (no_moves_message) {
            const i32* e = tile_game.board_extent;
            font_verdana_12_bold.center_text(e[0], e[1], e[2], e[3], t_tgame_tgame_4(), kBlack, 0, kTint, {});
        }
        draw_combo();
        draw_score();
    }
    if (tile_game.tutorial)
        tutorial_box.disp_step(pass);
    else if (tutorial_box.help_up)
        tutorial_box.disp_frozen_help(pass);
    // Comes last so that the result panel lies over the board and the help.
    Frame2D::disp(&tile_game_win_lose_panel, pass);
    return true;
}
