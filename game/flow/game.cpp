/*
 * Handles the game object's start and end, the busy cursor, the event script and the tile game
 * slots. The script is compiled when first needed and then run by script_step; a new name only
 * marks it as changed, and the next step swaps it. A tile game slot must be defined before it can
 * start and started before it can take a result.
 */
#include "game/flow/game.h"

#include <cstring>

#include "engine/app/config.h"
#include "engine/app/input_device.h"
#include "engine/app/mouse_cursor.h"
#include "engine/app/sys.h"
#include "engine/base/misc.h"
#include "engine/base/string.h"
#include "engine/device/sys3d.h"
#include "engine/scene/view.h"
#include "engine/ui2d/canvas.h"
#include "game/state/panel_hooks.h"
#include "game/res/dialog_text_res.h"
#include "game/state/event_script.h"
#include "game/res/script_res.h"
#include "game/script/script_statement.h"

namespace {

constexpr const char* kTutorialBoard = "tutorial.txt";

bool valid_slot(i32 slot) { return slot >= 0 && slot < GAME_TILE_SLOTS; }

}  // namespace

// A second name for the one game object, not a copy, so changes through either are seen by both.
GameRecord& game_record = game;

Game::~Game() {
    // The animated models are released only here; deinit leaves them alone.
    deinit();
    animated_models.release();
}

void Game::init() {
    if (initialised) deinit();
    init_animated_models();
    initialised = 1;
}

void Game::deinit() {
    if (!initialised) return;
    free_end_conds();
    release_script();
    initialised = 0;
}

void Game::begin_busy() {
    // The cursor's state must be saved before the lines below change it. There is room for one
    // saved state, so begin_busy and end_busy must come in pairs that are not nested.
    cursor_hidden_before_busy = mouse_cursor.hidden;
    cursor_shape_before_busy = mouse_cursor.shape;
    mouse_cursor.set_shape(GAME_BUSY_CURSOR);
    input_device.hide_cursor();
    busy = 1;
}

void Game::end_busy() {
    busy = 0;
    mouse_cursor.set_shape(cursor_shape_before_busy);
    if (!cursor_hidden_before_busy) input_device.show_cursor();
    // The two frames after a long operation are drawn but not shown.
    present_skip_count += 2;
}

void Game::count_completed_campaign() { ++game_config.game_serial; }

void Game::set_script_name(const char* name) {
    // A missing or overlong name is ignored, and the current script stays in force.
    if (!name || std::strlen(name) > size_t(GAME_SCRIPT_NAME_LEN)) return;
    std::strcpy(script_name, name);
    // The old tree is not freed here but at the start of the next step, so a name set while the
    // script is executing does not pull the tree from under it.
    script_changed = 1;
}

void Game::compile_script() {
    if (!script_name[0]) return;
    // A script missing from the archive leaves an empty tree, so that its
    // message shows once and not on every frame.
    compile_event_script(script_name, &compiled_script, &script_dialog_texts);
}

// The tree and texts go back to where they were taken from, to be used
// again by the next compile of the script.
void Game::release_script() { free_event_script(&compiled_script, &script_dialog_texts); }

void Game::script_step() {
    if (script_changed) {
        // Must precede the compile, which happens only while no tree is held.
        release_script();
        script_changed = 0;
    }
    if (!compiled_script) compile_script();
    // The holders ignore the result: a script that ended starts again from
    // its top on the next frame.
    if (compiled_script && sys.game_mode == GAME_MODE_CITY) compiled_script->execute(SHK_GAME, this);
}

void Game::clear_tile_games() { std::memset(tile_games, 0, sizeof tile_games); }

void Game::set_tile_game(const char* board, i32 slot, bool option, bool tutorial_first) {
    if (!valid_slot(slot)) return;
    TileGameSlot& s = tile_games[slot];
    std::memset(s.board_name, 0, sizeof s.board_name + 1);
    if (board) std::strncpy(s.board_name, board, sizeof s.board_name);
    s.started = s.finished = 0;
    s.attempts = 0;
    s.option = option ? 1 : 0;
    // The real board and its option are put aside in the saved fields, and the tutorial board
    // takes their place with the option off.
    if (tutorial_first) {
        std::memcpy(s.saved_board_name, s.board_name, sizeof s.board_name);
        s.saved_board_name_end = 0;
        s.saved_option = s.option;
        std::memset(s.board_name, 0, sizeof s.board_name);
        std::strcpy(s.board_name, kTutorialBoard);
        s.option = 0;
    }
    s.defined = 1;
}

void Game::start_tile_game(i32 slot) {
    if (!valid_slot(slot) || !tile_games[slot].defined) return;
    const TileGameSlot& s = tile_games[slot];
    panels().start_tile_game(s.board_name, slot, s.attempts, s.option != 0);
    tile_games[slot].started = 1;
}

// Only a game that has started and has no result yet counts as unfinished. A bad slot or one never
// started answers true, so code that waits for the end is not held up.
bool Game::is_tile_game_finished(i32 slot) const {
    if (!valid_slot(slot)) return true;
    return !(tile_games[slot].started && !tile_games[slot].finished);
}

void Game::finish_tile_game(i32 slot, i32 result) {
    if (!valid_slot(slot) || !tile_games[slot].started) return;
    tile_games[slot].finished = 1;
    tile_games[slot].result = result;
}

// The attempt is counted before the start, because the panel is given the number of attempts. A
// slot that was never defined is reset but not started.
void Game::restart_tile_game(i32 slot, bool count_attempt) {
    if (!valid_slot(slot)) return;
    TileGameSlot& s = tile_games[slot];
    s.started = s.finished = 0;
    s.result = 0;
    if (count_attempt) ++s.attempts;
    start_tile_game(slot);
}

void Game::draw_loading_frame(Canvas2D* frame_canvas, View* view) {
    if (sys3d.device_state < DEVICE_STATE_READY || !sys3d.device) return;
    if (frame_canvas) {
        // A canvas that cannot render has its batch cleared, so that the queued drawing does not
        // carry over into a later frame.
        if (frame_canvas->can_render())
            frame_canvas->render();
        else
            frame_canvas->clear_batch();
    }
    if (view && view->is_valid()) view->render(1);
    sys.present();
}
