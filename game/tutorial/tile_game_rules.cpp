// The tile game's rules: the play states the board steps through once a
// tick (swaps, runs, layers, gravity and new tiles, optional items, tools,
// the search for a move and the reshuffle, the clock, winning and losing).
// Every time is the play clock's, so the game stands still at speed 0; the
// animations step by the tick's real milliseconds.
#include <algorithm>
#include <cstdio>
#include <initializer_list>

#include "engine/app/sys.h"
#include "engine/base/misc.h"
#include "game/res/name_tables.h"
#include "game/res/staff_res.h"
#include "game/tutorial/tile_game.h"
#include "game/units/unit.h"
#include "game/units/unit_array.h"
#include "game/units/unit_chef.h"
#include "generated/texts/t_tgame.h"

namespace {

// The times kept in start_time and elapsed_at_pause are compared with this one clock, so they must
// not be mixed with another time source.
u32 play_now() { return sys.game_time_ms; }

bool same_rect(const i32 a[4], const i32 b[4]) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2] && a[3] == b[3]; }

// The sound of a removed cell by the turn's combo count.
const char* match_sound(i32 combo) {
    // The count is the one before the current run is added, and the highest threshold is tested
    // first. The first two runs of a turn (0 and 1) give the lowest sound, the third (2) the next
    // one.
    if (combo >= 8) return "TG_MATCH5";
    if (combo >= 6) return "TG_MATCH4";
    if (combo >= 4) return "TG_MATCH3";
    if (combo >= 2) return "TG_MATCH2";
    return "TG_MATCH1";
}

}  // namespace

// ---- cell movement ----------------------------------------------------------------------------------------------

void TileGameCell::animate(i32 speed, u32 elapsed_ms) {
    // The product is taken in 64 bits and divided last, so little is lost to rounding: speed 10
    // over a 16 ms tick gives 10 * 30 * 16 / 1000 = 4 pixels. A very short tick rounds to 0, and
    // the minimum of 1 below keeps the piece moving.
    i32 step = i32(i64(speed) * 30 * i64(elapsed_ms) / 1000);
    if (step < 1) step = 1;
    // The four edges move independently and each stops at its target, so a large step cannot
    // overshoot and has_arrived can test for exact equality.
    for (i32 k = 0; k < 4; ++k) {
        const i32 to = target_rect[k];
        i32& at = current_rect[k];
        if (at < to)
            at = at + step < to ? at + step : to;
        else if (at > to)
            at = at - step > to ? at - step : to;
    }
}

// A cell that is neither swapping nor falling counts as arrived whatever its rectangles say, so
// the flags must be set before a move is animated.
bool TileGameCell::has_arrived() const { return (!swapping && !falling) || same_rect(current_rect, target_rect); }

// Looks up the column from the next row and gives true at the first cell that is not empty, frozen
// tiles and optional items included. A place out of play ends the search with false, as the parts
// of a column above and below it are separate.
bool TileGameCell::has_content_above() const {
    for (i32 r = row + 1; r < tile_game.rows; ++r) {
        const TileGameCell& above = tile_game.cells[r][col];
        if (!above.active) return false;
        if (!above.is_empty()) return true;
    }
    return false;
}

// Decides whether gravity_step may start a fall from this cell. Frozen pieces (2 or 3 layers) hang
// where they are, and the bottom row has nowhere to go. With an ordinary place below, that place
// alone decides.
bool TileGameCell::can_fall() const {
    if (!active || is_empty() || !(is_tile() || optional) || layers > 1 || row == 0) return false;
    const TileGameCell* below = tile_game.cell(row - 1, col);
    if (!below) return false;
    if (!below->passage) return below->is_empty();
    // Through passages: each passage holding a piece needs one more empty
    // place further down.
    i32 need = 1, room = 0;
    // Counts down to the first place out of play or frozen tile, since nothing gets past those.
    // With one piece already resting in a passage, need is 2, so a single empty place below is
    // left to that piece and this one waits.
    for (i32 r = row - 1; r >= 0; --r) {
        const TileGameCell& c = tile_game.cells[r][col];
        if (!c.active || c.layers > 1) break;
        if (c.passage) {
            if (!c.is_empty()) ++need;
        } else if (c.is_empty()) {
            ++room;
        }
    }
    return room >= need;
}

// Only the target rectangle changes here. The content stays in this cell until finish_fall, so the
// cell is not empty during the fall and the piece above it does not start yet: a stack comes down
// one piece at a time.
void TileGameCell::start_fall() {
    const TileGameCell* below = tile_game.cell(row - 1, col);
    if (!below) return;
    falling = 1;
    set_rect(below->home_rect, false, true);
}

void TileGameCell::finish_fall() {
    TileGameCell* below = tile_game.cell(row - 1, col);
    falling = 0;
    // The place below is tested again on landing, because writing into an occupied cell would
    // destroy its piece. If it is no longer free, the piece stays in its own cell.
    if (!below || !below->is_empty()) {
        snap_home();
        return;
    }
    // Layers, type and optional flag together are the content and must move together. The source
    // is cleared last, which opens the gap the next gravity pass fills from above.
    below->layers = layers;
    below->type = type;
    below->optional = optional;
    below->snap_home();
    clear_content();
}

void TileGameCell::centre(i32& x, i32& y) const {
    x = (home_rect[0] + home_rect[2]) / 2;
    y = (home_rect[1] + home_rect[3]) / 2;
}

// ---- the tick ---------------------------------------------------------------------------------------------------

void TileGame::process() {
    // The displayed score climbs one point a tick towards the real one. This and the blinking come
    // before the early return below, so they go on while play is paused, won or lost.
    if (shown_score < score) ++shown_score;
    for (i32 r = 0; r < rows; ++r)
        for (i32 c = 0; c < cols; ++c) {
            TileGameCell& cell = cells[r][c];
            // With the default blink_length of 5, a cell blinks for 60 ticks.
            if (cell.blinking && ++cell.blink_ticks >= blink_length * 12) {
                cell.blink_ticks = 0;
                cell.blinking = 0;
            }
        }
    if (state == WON || state == LOST || paused) return;
    // The clock tool's bonus is paid a second a tick, and play waits for it.
    if (pending_time_bonus < 0) pending_time_bonus = 0;
    // Moving the start later lengthens the time left. A bonus of 2500 takes three ticks (1500,
    // 500, -500), and the negative rest is set to 0 on the next tick. The return also keeps the
    // loss check from running before the bonus is paid.
    if (pending_time_bonus > 0) {
        start_time += 1000;
        pending_time_bonus -= 1000;
        return;
    }
    const u32 now = play_now();
    // Time running out is checked before the state is stepped, so it goes ahead of a win that
    // would be found in the same tick.
    if (check_lost(now)) return;

    switch (state) {
    case LOADED:
        // A board that is not valid stays in LOADED and is not filled.
        if (valid) state = FILL;
        break;
    case FILL:
        fill_board();
        // The started flag arms both check_lost and check_won. The clock begins at the fill, so
        // the time spent in LOADED is not charged to the player.
        started = 1;
        start_time = i32(now);
        state = FIND_MOVE;
        break;
    // Nothing leaves this state by itself; start_swap or use_tool sets the next one. The combo
    // count returns to 0 only here, so the runs of a whole cascade add up as one turn.
    case IDLE: combo_count = 0; break;
    case CHECK_SWAP: check_swap(); break;
    case REMOVE:
        remove_runs();
        if (view) view->set_idle(now);
        break;
    case GRAVITY: gravity_step(); break;
    case SCAN: scan_board(); break;
    case END_TURN:
        // Reaching a goal in the middle of a cascade does not end the level: the win is looked for
        // once gravity has found the board at rest, so the remaining runs still score.
        if (check_won()) {
            state = WON;
            finish_won(now);
        } else {
            state = FIND_MOVE;
        }
        break;
    case SWAP: animate_swap(true); break;
    case SWAP_BACK: animate_swap(false); break;
    case FALL: animate_falls(); break;
    case FIND_MOVE:
        if (find_move()) {
            state = IDLE;
            if (view) view->set_idle(now);
        } else {
            // The state is set before the pause, and process returns early while paused, so with a
            // view the new tiles appear only after the view resumes the clock. The search then
            // runs again, and repeats the reshuffle if there is still no move.
            state = RESHUFFLE;
            pause_timer();
            if (view)
                view->raise_reshuffle(true);
            else
                resume_timer();
        }
        break;
    case RESHUFFLE:
        reshuffle();
        state = FIND_MOVE;
        break;
    default: break;
    }
}

bool TileGame::check_lost(u32 now) {
    // With a start at 5000 and a limit of 60000, the level is lost from 65000 on. Without
    // timer_on, or before the fill, time cannot lose the level.
    if (started && timer_on && u32(start_time) + u32(time_limit) <= now) {
        lost = 1;
        state = LOST;
        if (view) view->show_loss();
        return true;
    }
    lost = 0;
    return false;
}

// ---- filling and new tiles --------------------------------------------------------------------------------------

i32 TileGame::random_tile_type() { return tile_types.count ? tile_type(misc.random_range(1, tile_types.count)) : 0; }

// Looking left and down is enough when the board is filled from the bottom row up and from left to
// right, because a run is completed by its last cell. Callers that change that order would let
// ready-made runs through.
i32 TileGame::fitting_type(i32 row, i32 col) {
    const auto pair_type = [this](const TileGameCell* a, const TileGameCell* b) {
        return a && b && a->is_tile() && b->is_tile() && a->type == b->type ? a->type : 0;
    };
    // A result of 0 means there is no equal pair on that side and so nothing to avoid. If the pair
    // to the left is type 4 and the pair below type 7, both are drawn again, and a third type is
    // what makes a fit possible.
    const i32 h = pair_type(cell(row, col - 1), cell(row, col - 2));
    const i32 v = pair_type(cell(row - 1, col), cell(row - 2, col));
    // With fewer than three types no draw may fit: the last draw stays, so
    // the cell never ends up holding nothing.
    i32 type = 0;
    for (i32 n = 0; n < kTypeDraws; ++n) {
        type = random_tile_type();
        if (type != h && type != v) break;
    }
    return type;
}

// Hands out an optional item that is not on the placed list yet and enters it there. Items are
// compared by id, so an id listed twice is still placed once. After kOptionalDraws unlucky draws
// the result is 0, and both callers then use an ordinary tile.
i32 TileGame::pick_optional_item() {
    if (optional_items.count < 1) return 0;
    for (i32 n = 0; n < kOptionalDraws; ++n) {
        const i32 item = *static_cast<const i32*>(optional_items.get(misc.random_range(1, optional_items.count)));
        bool placed = false;
        for (i32 k = 1; k <= placed_optional.count && !placed; ++k)
            placed = *static_cast<const i32*>(placed_optional.get(k)) == item;
        if (placed) continue;
        placed_optional.append(&item);
        return item;
    }
    return 0;
}

void TileGame::fill_board() {
    for (i32 r = 0; r < rows; ++r)
        for (i32 c = 0; c < cols; ++c) {
            TileGameCell& cell = cells[r][c];
            // Passages start without a piece; pieces only come through them by falling.
            if (!cell.active || cell.passage) {
                cell.type = 0;
                continue;
            }
            if (cell.optional) {
                // The counts are compared first to save the draws when every item is already out.
                const i32 item = placed_optional.count < optional_items.count ? pick_optional_item() : 0;
                if (item) {
                    cell.type = item;
                    continue;
                }
                // Every item is placed: the cell plays as a plain one.
                cell.optional = 0;
                if (cell.layers == 0) cell.layers = 1;
            }
            cell.type = fitting_type(r, c);
        }
}

// ---- swaps ------------------------------------------------------------------------------------------------------

bool TileGame::can_swap(i32 r1, i32 c1, i32 r2, i32 c2) {
    // Only direct neighbours in a row or column pass: a difference of 1 in one direction and 0 in
    // the other. Diagonal pairs and a cell with itself fail.
    const bool neighbours =
        (r1 == r2 && (c1 - c2 == 1 || c2 - c1 == 1)) || (c1 == c2 && (r1 - r2 == 1 || r2 - r1 == 1));
    if (!neighbours) return false;
    // Both ends must hold a piece that is not frozen. The optional flag is not looked at, so an
    // optional item can be swapped like a tile.
    for (const TileGameCell* c : {cell(r1, c1), cell(r2, c2)})
        if (!c || !c->active || c->passage || c->is_empty() || c->layers > 1 || !is_valid_ingredient(c->type))
            return false;
    return true;
}

void TileGame::set_swap_pair(i32 r1, i32 c1, i32 r2, i32 c2) {
    swap_pair[0] = r1;
    swap_pair[1] = c1;
    swap_pair[2] = r2;
    swap_pair[3] = c2;
    // The orientation tells check_swap which lines to scan: 1 for a pair side by side, 0 for a
    // pair one above the other, 2 for no usable pair.
    if (r1 == -1 && r2 == -1 && c1 == -1 && c2 == -1)
        swap_orientation = 2;
    else if (r1 == r2 && c1 != c2)
        swap_orientation = 1;
    else if (c1 == c2 && r1 != r2)
        swap_orientation = 0;
    else
        swap_orientation = 2;
}

bool TileGame::start_swap(i32 r1, i32 c1, i32 r2, i32 c2) {
    if (!can_swap(r1, c1, r2, c2)) return false;
    set_swap_pair(r1, c1, r2, c2);
    TileGameCell& a = cells[r1][c1];
    TileGameCell& b = cells[r2][c2];
    a.swapping = b.swapping = 1;
    // Each piece heads for the other's home while the contents stay where they are; commit_swap
    // exchanges them on arrival.
    a.set_rect(b.home_rect, false, true);
    b.set_rect(a.home_rect, false, true);
    state = SWAP;
    return true;
}

// Rectangles, popups and the passage and bottom marks belong to the place and stay behind. Calling
// this twice on the same pair restores both cells, which swap_back and find_move depend on.
void TileGame::exchange(TileGameCell& a, TileGameCell& b) {
    const i32 layers = a.layers, type = a.type;
    const u8 optional = a.optional;
    a.layers = b.layers;
    a.type = b.type;
    a.optional = b.optional;
    b.layers = layers;
    b.type = type;
    b.optional = optional;
}

void TileGame::commit_swap() {
    TileGameCell* a = cell(swap_pair[0], swap_pair[1]);
    TileGameCell* b = cell(swap_pair[2], swap_pair[3]);
    if (!a || !b) return;
    exchange(*a, *b);
    a->swapping = b->swapping = 0;
    a->snap_home();
    b->snap_home();
}

// Serves both directions, since undoing a swap is the same exchange again. The contents change
// only when both pieces have arrived, so the two cells never disagree halfway.
void TileGame::animate_swap(bool forward) {
    TileGameCell* a = cell(swap_pair[0], swap_pair[1]);
    TileGameCell* b = cell(swap_pair[2], swap_pair[3]);
    // Without a usable pair the swap is given up, and FIND_MOVE brings play back to IDLE instead
    // of leaving it stuck in a swap state.
    if (!a || !b) {
        set_swap_pair(-1, -1, -1, -1);
        state = FIND_MOVE;
        return;
    }
    for (TileGameCell* c : {a, b})
        if (!c->has_arrived()) c->animate(constants.swap_speed, sys.elapsed_ms);
    if (!a->has_arrived() || !b->has_arrived()) return;
    commit_swap();
    if (forward) {
        state = CHECK_SWAP;
    } else {
        state = FIND_MOVE;
        set_swap_pair(-1, -1, -1, -1);
    }
}

// Runs after the exchange, so it scans the board as the swap left it. Two cells beyond the pair
// are enough on a board that had no runs: a new run must contain a swapped cell.
void TileGame::check_swap() {
    const i32 r1 = swap_pair[0], c1 = swap_pair[1], r2 = swap_pair[2], c2 = swap_pair[3];
    if (swap_orientation == 1) {
        const i32 a = c1 < c2 ? c1 : c2, b = c1 < c2 ? c2 : c1;
        // For a swap of columns 3 and 4, the row is scanned from 1 to 6, and both columns from two
        // above to two below. A cell that completes a run in both directions is recorded in both.
        scan_row(r1, a - 2, b + 2, true);
        scan_column(a, r1 + 2, r1 - 2, true);
        scan_column(b, r1 + 2, r1 - 2, true);
    } else if (swap_orientation == 0) {
        const i32 high = r1 > r2 ? r1 : r2, low = r1 > r2 ? r2 : r1;
        scan_row(high, c1 - 2, c1 + 2, true);
        scan_row(low, c1 - 2, c1 + 2, true);
        // Both pieces share this column, so one scan covers them: rows 5 and 4 give 7 down to 2.
        scan_column(c1, high + 2, low - 2, true);
    }
    if (runs.count > 0)
        state = REMOVE;
    else
        swap_back();
}

// The pieces already sit in each other's cells, so the same motion and a second commit_swap bring
// them back. The pair is kept until then, as animate_swap still needs it.
void TileGame::swap_back() {
    TileGameCell* a = cell(swap_pair[0], swap_pair[1]);
    TileGameCell* b = cell(swap_pair[2], swap_pair[3]);
    state = SWAP_BACK;
    if (!a || !b) return;
    a->swapping = b->swapping = 1;
    a->set_rect(b->home_rect, false, true);
    b->set_rect(a->home_rect, false, true);
}

// ---- runs -------------------------------------------------------------------------------------------------------

i32 TileGame::scan_line(i32 fixed, i32 from, i32 to, bool along_row, bool record) {
    // Along a row the columns rise from `from` to `to`; along a column the
    // rows fall.
    const i32 dir = along_row ? 1 : -1;
    // The order is tested before clamping, so a range given the wrong way round finds nothing.
    // Limits outside the board are fine: -2 to 3 becomes 0 to 3, which lets callers pass the cell
    // plus or minus 2 at the edges.
    if (along_row ? from >= to : from <= to) return 0;
    const i32 last = along_row ? cols - 1 : rows - 1;
    const auto clamp = [last](i32 v) { return v < 0 ? 0 : v > last ? last : v; };
    from = clamp(from);
    to = clamp(to);
    const auto at = [&](i32 k) -> TileGameCell& { return along_row ? cells[fixed][k] : cells[k][fixed]; };
    const auto past = [&](i32 k) { return along_row ? k > to : k < to; };
    // Must come before the loop, where the at helper indexes the cell array with no check of its
    // own.
    if (fixed < 0 || fixed >= (along_row ? rows : cols)) return 0;
    i32 found = 0;
    TileGameRun run;
    i32 k = from;
    while (!past(k)) {
        while (!past(k) && !at(k).is_tile()) k += dir;
        if (past(k)) break;
        const i32 first = k, type = at(k).type;
        i32 length = 1;
        k += dir;
        while (!past(k) && at(k).is_tile() && at(k).type == type) {
            // From the third equal tile on, the whole stretch is added again for each further one.
            // The run's count equals its length only as long as add skips cells the run already
            // holds. A line of at most 10 cells fits in kMaxCells.
            if (++length >= 3) {
                run.set_type(type);
                for (i32 j = first; j != k + dir; j += dir) along_row ? run.add(fixed, j) : run.add(j, fixed);
            }
            k += dir;
        }
        if (run.count > 0) {
            ++found;
            // With record off the runs are only counted and the list stays untouched, which lets
            // find_move try swaps without leaving anything for remove_runs.
            if (record) runs.append(&run);
            run.clear();
        }
    }
    return found;
}

i32 TileGame::scan_row(i32 row, i32 from, i32 to, bool record) { return scan_line(row, from, to, true, record); }

i32 TileGame::scan_column(i32 col, i32 from, i32 to, bool record) { return scan_line(col, from, to, false, record); }

// Counts the goal ingredients with smaller ids: with goals for 2, 5 and 7, id 5 gets slot 1.
i32 TileGame::goal_slot_of(i32 id) const {
    i32 k = 0;
    for (i32 g = 1; g < id; ++g)
        if (goal_of(g) > 0) ++k;
    return k;
}

// Reads the type from the cell, so it has to be called before clear_content.
void TileGame::show_effect(TileGameView::Effect kind, const TileGameCell& c, i32 slot) {
    if (!view) return;
    i32 x, y;
    c.centre(x, y);
    view->effect(kind, x, y, slot, c.type);
}

// Takes a layer from each cell of each recorded run, scores it and passes on to gravity. An empty
// list is normal here: scan_board comes this way whether or not it found a run.
void TileGame::remove_runs() {
    for (i32 n = 1; n <= runs.count; ++n) {
        const TileGameRun& run = *static_cast<const TileGameRun*>(runs.get(n));
        // The run's type, not the cell's: a cell in two runs is cleared by
        // the first and still scores for the second.
        const bool goal = goal_of(run.type) > 0;
        i64 sum_x1 = 0, sum_y1 = 0, sum_x2 = 0, sum_y2 = 0;
        for (i32 k = 0; k < run.count; ++k) {
            TileGameCell& c = cells[run.rows[k]][run.cols[k]];
            for (i32 j = 0; j < 4; ++j)
                (j == 0 ? sum_x1 : j == 1 ? sum_y1 : j == 2 ? sum_x2 : sum_y2) += c.home_rect[j];
            // Remembers whether a tile was still there. A cell shared by two runs is emptied by
            // the first, and without this test the second would collect it again.
            const bool present = c.type != 0;
            if (c.layers > 1) {
                sound("TG_FROZEN");
                show_effect(TileGameView::LAYER_BROKEN, c, 0);
            }
            if (c.layers > 0) --c.layers;
            // A tile that had 2 or 3 layers survives with one fewer and is not collected, though
            // its match still scores and counts below.
            if (c.layers == 0 && present) {
                add_collected(c.type, 1);
                show_effect(combo_count == 0 ? TileGameView::TILE_REMOVED : TileGameView::TILE_REMOVED_ON, c, 0);
                if (goal) show_effect(TileGameView::GOAL_FLIGHT, c, goal_slot_of(c.type));
                c.clear_content();
            }
            ++tiles_matched;
            if (goal) ++goal_tiles_matched;
            // Points are per cell. With 10 for match3, 5 for match4_bonus and 3 for goal_bonus, a
            // run of four goal tiles gives 18 a cell, 72 in all.
            const i32 points =
                constants.match3 + (run.count > 3 ? constants.match4_bonus : 0) + (goal ? constants.goal_bonus : 0);
            c.set_popup(points);
            score += points;
            sound(match_sound(combo_count));
        }
        if (run.count > 2) charge_tool(run.type, run.count);
        // Raised after the run's cells, so the first run of a turn is handled with a count of 0.
        // The summed rectangles divided by the number of cells place the combo display at the
        // middle of the run.
        ++combo_count;
        if (combo_count >= constants.min_combo && view && run.count > 0)
            view->show_combo(i32(sum_x1 / run.count), i32(sum_y1 / run.count), i32(sum_x2 / run.count),
                             i32(sum_y2 / run.count), combo_count);
    }
    runs.clear(false);
    state = GRAVITY;
}

// ---- gravity ----------------------------------------------------------------------------------------------------

void TileGame::gravity_step() {
    i32 falls = 0, entries = 0;
    for (i32 r = 0; r < rows; ++r)
        for (i32 c = 0; c < cols; ++c) {
            TileGameCell& cell = cells[r][c];
            if (!cell.is_empty()) continue;
            // New pieces enter only at a top cell with nothing above it. An empty place under a
            // frozen tile stays empty until that tile breaks.
            if (!cell.has_content_above()) {
                if (!cell.top) continue;
                const i32 draw = misc.random_range(1, 100);
                const i32 item = draw <= constants.optional_percent ? pick_optional_item() : 0;
                if (item) {
                    cell.type = item;
                    cell.optional = 1;
                    cell.layers = 0;
                } else {
                    const i32 band = misc.random_range(1, 100);
                    const i32* p = constants.layer_percent;
                    // The percentages are stacked into bands: 80, 15 and 5 give one layer for
                    // draws 1 to 80, two for 81 to 95 and three for 96 to 100. A draw beyond their
                    // sum gets one layer.
                    cell.layers = band <= p[0] ? 1 : band <= p[0] + p[1] ? 2 : band <= p[0] + p[1] + p[2] ? 3 : 1;
                    cell.type = random_tile_type();
                    cell.optional = 0;
                }
                cell.snap_home();
                ++entries;
                continue;
            }
            TileGameCell* above = this->cell(r + 1, c);
            if (!above) continue;
            if (above->can_fall()) {
                above->start_fall();
                ++falls;
            } else if (above->layers <= 1 && !above->is_empty() && !cell.passage) {
                ++entries;
            }
        }
    // Entries without falls leave the state at GRAVITY, so the next tick can drop the new pieces
    // further. Either kind of movement starts the count of quiet passes again.
    if (falls > 0) {
        settle_count = 0;
        state = FALL;
    } else if (entries > 0) {
        // With kQuietPasses at 4, the first three quiet passes each lead to a scan and a removal
        // step, and the fourth in a row ends the turn.
        settle_count = 0;
    } else if (++settle_count < kQuietPasses) {
        state = SCAN;
    } else {
        settle_count = 0;
        state = END_TURN;
    }
}

void TileGame::animate_falls() {
    bool moving = false;
    for (i32 r = 0; r < rows; ++r)
        for (i32 c = 0; c < cols; ++c) {
            TileGameCell& cell = cells[r][c];
            if (!cell.active || !cell.falling) continue;
            if (!cell.has_arrived()) cell.animate(constants.drop_speed, sys.elapsed_ms);
            // Tested again after the step, so a piece lands in the tick it arrives. The state goes
            // back to GRAVITY only when no piece is still moving.
            if (cell.has_arrived())
                cell.finish_fall();
            else
                moving = true;
        }
    if (!moving) state = GRAVITY;
}

// The whole board is scanned, as falling and entering tiles can form runs anywhere. Runs are only
// recorded here and removed in the next state, so a tile crossed by a row and a column run counts
// for both.
void TileGame::scan_board() {
    for (i32 r = 0; r < rows; ++r) scan_row(r, 0, cols - 1, true);
    for (i32 c = 0; c < cols; ++c) scan_column(c, rows - 1, 0, true);
    collect_bottom_items();
    state = REMOVE;
}

// An id already on the list is not added again and makes no sound, which keeps one shelf place per
// item.
void TileGame::add_collected_optional(i32 id) {
    for (i32 k = 1; k <= collected_optional.count; ++k)
        if (*static_cast<const i32*>(collected_optional.get(k)) == id) return;
    sound("TG_OPT");
    collected_optional.append(&id);
}

i32 TileGame::collected_optional_item(i32 n) const {
    if (n < 1 || n > collected_optional.count) return 0;
    const i32 id = *static_cast<const i32*>(collected_optional.get(n));
    return is_valid_ingredient(id) ? id : 0;
}

void TileGame::collect_bottom_items() {
    for (i32 n = 1; n <= bottom_cells.count; ++n) {
        const TileGameCellPos& pos = *static_cast<const TileGameCellPos*>(bottom_cells.get(n));
        TileGameCell* c = cell(pos.row, pos.col);
        // A bottom cell may be empty or hold an ordinary tile; only an optional item with a type
        // is collected.
        if (!c || !c->optional || !c->type) continue;
        add_collected_optional(c->type);
        i32 slot = 0;
        // The place is looked up instead of taken from the count, because an item collected before
        // keeps its earlier place.
        for (i32 k = 1; k <= collected_optional.count; ++k)
            if (*static_cast<const i32*>(collected_optional.get(k)) == c->type) slot = k - 1;
        // The effect needs the type, so it is shown before the cell is cleared. The emptied place
        // is then filled by the next gravity pass.
        show_effect(TileGameView::OPTIONAL_FLIGHT, *c, slot);
        c->clear_content();
        c->set_popup(constants.optional_points);
        score += constants.optional_points;
    }
}

// ---- tools ------------------------------------------------------------------------------------------------------

void TileGame::charge_tool(i32 type, i32 length) {
    if (!is_valid_ingredient(type)) return;
    // Draws a tool by weight and draws again if it is already full. When all attempts fail, the
    // charge for this run is lost.
    for (i32 attempt = 0; attempt < kChargeAttempts; ++attempt) {
        const float x = misc.random_unit();
        float s = 0;
        i32 picked = -1;
        for (i32 t = 0; t < kTools; ++t) {
            // The weights lie end to end from 0: at 0.2 each, x = 0.5 falls between 0.4 and 0.6
            // and picks tool 2. A value of 0 or one above the sum of the weights picks none.
            if (s < x && x <= s + tool_weight[t]) {
                picked = t;
                break;
            }
            s += tool_weight[t];
        }
        if (picked < 0 || tool_charge[picked] >= kFullCharge) continue;
        // A run of 5 at 10 percent adds 30. The length must be above 2, which remove_runs checks,
        // or nothing would be gained.
        tool_charge[picked] += (length - 2) * constants.charge_percent;
        if (tool_charge[picked] > kFullCharge) tool_charge[picked] = kFullCharge;
        if (view) view->effect(TileGameView::TOOL_CHARGED, 0, 0, picked, 0);
        return;
    }
}

// The block tool also passes positions beyond the board's edge, hence the test for a missing cell.
// Tiles cleared here count towards the goals but give no points and do not charge tools.
void TileGame::tool_clear(i32 row, i32 col) {
    TileGameCell* c = cell(row, col);
    if (!c || !c->is_tile()) return;
    if (c->layers > 0) --c->layers;
    if (c->layers > 0) return;
    show_effect(TileGameView::TOOL_CLEAR, *c, 0);
    add_collected(c->type, 1);
    c->clear_content();
}

bool TileGame::use_tool(i32 tool, i32 row, i32 col) {
    // Tools work only while the board rests in IDLE and when fully charged. A refused call returns
    // before anything changes, so the charge is kept.
    if (state != IDLE || tool < 0 || tool >= kTools || tool_charge[tool] < kFullCharge) return false;
    // The board tools need a cell to aim at.
    if (tool <= BLOCK_TOOL && !cell(row, col)) return false;
    switch (tool) {
    case ROW_TOOL:
        for (i32 c = 0; c < cols; ++c) tool_clear(row, c);
        break;
    case COLUMN_TOOL:
        for (i32 r = 0; r < rows; ++r) tool_clear(r, col);
        break;
    case BLOCK_TOOL:
        for (i32 r = row - 1; r <= row + 1; ++r)
            for (i32 c = col - 1; c <= col + 1; ++c) tool_clear(r, c);
        break;
    case CLOCK_TOOL: {
        // time_left is refreshed only on request, so it is brought up to date before the used time
        // is taken from it.
        update_time_left();
        i32 used = time_limit - time_left;
        // The bonus is the smaller of the time used and the constant: with 10000 ms used and a
        // maximum of 15000, it is 10000. The state stays IDLE and process pays it out.
        if (used > constants.clock_bonus_ms) used = constants.clock_bonus_ms;
        pending_time_bonus = used > 0 ? used : 0;
        if (view) view->effect(TileGameView::TIME_ADDED, 0, 0, 0, 0);
        sound("TG_CLOCK");
        break;
    }
    case RESHUFFLE_TOOL:
        state = RESHUFFLE;
        sound("TG_RESH");
        pause_timer();
        if (view)
            view->raise_reshuffle(false);
        else
            resume_timer();
        break;
    }
    // The board tools leave gaps, so play goes through gravity and the scans as after a run. The
    // other two tools have done their work above.
    if (tool <= BLOCK_TOOL) {
        sound("TG_SPEC");
        state = GRAVITY;
    }
    tool_charge[tool] = 0;
    return true;
}

// ---- moves and reshuffles ---------------------------------------------------------------------------------------

bool TileGame::find_move() {
    hint[0] = hint[1] = TileGameCellPos{};
    const auto movable = [](const TileGameCell* c) { return c && c->is_tile() && c->layers <= 1; };
    for (i32 r = rows - 1; r >= 0; --r)
        for (i32 c = 0; c < cols; ++c) {
            TileGameCell& a = cells[r][c];
            if (!movable(&a)) continue;
            if (TileGameCell* b = cell(r, c + 1); movable(b)) {
                // The swap is made on the real cells so that the ordinary scans can judge it, and
                // it is undone before the result is used. A return between the two exchanges would
                // leave the board changed.
                exchange(a, *b);
                const bool run = scan_row(r, c - 2, c + 3, false) || scan_column(c, r + 2, r - 2, false) ||
                                 scan_column(c + 1, r + 2, r - 2, false);
                exchange(a, *b);
                if (run) {
                    hint[0] = {r, c};
                    hint[1] = {r, c + 1};
                    return true;
                }
            }
            if (TileGameCell* below = cell(r - 1, c); movable(below)) {
                exchange(a, *below);
                const bool run = scan_row(r, c - 2, c + 2, false) || scan_row(r - 1, c - 2, c + 2, false) ||
                                 scan_column(c, r + 2, r - 3, false);
                exchange(a, *below);
                if (run) {
                    hint[0] = {r, c};
                    hint[1] = {r - 1, c};
                    return true;
                }
            }
        }
    return false;
}

void TileGame::reshuffle() {
    for (i32 r = 0; r < rows; ++r)
        for (i32 c = 0; c < cols; ++c) {
            TileGameCell& cell = cells[r][c];
            if (!cell.active) {
                cell.type = 0;
            } else if (cell.passage) {
                // A piece resting in a passage goes with its type: kept
                // layers without a type would stop the column for good.
                cell.clear_content();
            } else if (!cell.optional && !cell.is_empty()) {
                // Only the type is drawn again: frozen tiles keep their layers and optional items
                // keep their places. The order from the bottom left is the one fitting_type needs.
                cell.type = fitting_type(r, c);
            }
        }
}

TileGameCell* TileGame::find_optional_cell() {
    for (i32 c = 0; c < cols; ++c)
        for (i32 r = rows - 1; r >= 0; --r)
            if (cells[r][c].optional && cells[r][c].type) return &cells[r][c];
    return nullptr;
}

// ---- winning and the clock --------------------------------------------------------------------------------------

namespace {

// The story's chef, whom a won level makes more famous: the story's main
// character, found by the names of its staff record as the last chef unit
// that holds it.
constexpr const char* kStoryChefFirstName = "HUGO";
constexpr const char* kStoryChefLastName = "MARCHAND";
// The gain is score * 10 / 1000 in whole numbers: 450 points give 4, and from 1000 points on the
// limit of 10 holds.
constexpr i32 kChefGainPerPoints = 10, kPointsPerGain = 1000, kMaxChefGain = 10, kNoMessage = -1;

UnitChef* story_chef() {
    // A result of 0 is treated as not found at each lookup. The loop then starts at 0 and ends at
    // once, and the caller gets a null pointer.
    const i32 first = unit_name_res.find_name(kStoryChefFirstName);
    const i32 last = unit_name_res.find_name(kStoryChefLastName);
    const i32 record = first && last ? staff_res.find_by_name(i16(first), i16(last)) : 0;
    for (i32 id = record ? unit_array.size() : 0; id >= 1; --id) {
        Unit* unit = unit_array.get(id);
        UnitChef* chef = unit ? unit->as_chef() : nullptr;
        if (chef && chef->staff_id == record) return chef;
    }
    return nullptr;
}

}  // namespace

bool TileGame::check_won() {
    // A level cannot be won before the board is filled. Ingredients without a goal are skipped,
    // and collecting more than asked does no harm.
    bool met = started != 0;
    for (i32 id = 1; id <= ingredient_count && met; ++id)
        if (goal_of(id) > 0 && collected_of(id) < goal_of(id)) met = false;
    won = met;
    return met;
}

void TileGame::finish_won(u32 now) {
    TileGameResults r;
    r.elapsed_ms = i32(now - u32(start_time));
    // The bonus is the share of time left: with 1000 full_time_points, a limit of 60000 and 15000
    // used, it is 750. Without a timer or with a limit of 0 there is none, which also avoids
    // dividing by zero.
    const double bonus = timer_on && time_limit
                             ? double(constants.full_time_points) * double(time_limit - r.elapsed_ms) / time_limit
                             : 0.0;
    r.time_bonus = i32(bonus);
    r.final_score = i32(double(score) + bonus);
    r.tiles_matched = tiles_matched;
    r.goal_tiles_matched = goal_tiles_matched;
    r.optional_items = collected_optional.count;
    // The story's chef grows more famous by a tenth of a hundredth of the
    // score, up to 10, and without a message: the result panel says it.
    UnitChef* chef = story_chef();
    r.chef_gain = chef ? std::clamp(r.final_score * kChefGainPerPoints / kPointsPerGain, 0, kMaxChefGain) : 0;
    if (chef) chef->change_fame(r.chef_gain, kNoMessage);
    // Read after change_fame, so the panel gets the value that already includes the gain.
    r.chef_value = chef ? chef->fame : 0;
    if (view) view->show_win(r);
}

void TileGame::pause_timer() {
    if (state == WON || state == LOST) return;
    paused = 1;
    // The elapsed time is kept, not the moment of the pause. Started at 1000 and paused at 5000,
    // it is 4000; resuming at 9000 moves the start to 5000, and the player has still used 4000.
    elapsed_at_pause = i32(play_now() - u32(start_time));
}

void TileGame::resume_timer() {
    // Only a stopped clock: resuming a running one would rewind it.
    if (!paused) return;
    paused = 0;
    start_time = i32(play_now() - u32(elapsed_at_pause));
}

void TileGame::update_time_left() {
    // A stopped or ended clock shows what it showed last.
    if (paused || lost || won) return;
    // The result can be negative when a tick comes after the limit, so it is held at 0 for the
    // display.
    time_left = time_limit - i32(play_now() - u32(start_time));
    if (time_left < 0) time_left = 0;
}

void TileGame::format_time_left(char* text, i32 size) {
    if (!timer_on || time_limit <= 0) {
        std::snprintf(text, size_t(size), "%s", t_tgame_tgame_1());
        return;
    }
    update_time_left();
    // Part seconds are dropped: 59999 ms shows 59, and 65000 ms shows 1:05, with the zero added
    // for seconds below 10.
    const i32 s = time_left / 1000, minutes = s / 60, seconds = s % 60;
    if (minutes == 0)
        std::snprintf(text, size_t(size), "%d", seconds);
    else
        std::snprintf(text, size_t(size), seconds < 10 ? "%d:0%d" : "%d:%d", minutes, seconds);
}
