/*
 * Passes the engine's game-play table requests on to the game's run hooks and lookup, gated by the
 * game's loaded flag.
 */
#include "game/flow/game_play_bridge.h"

#include "game/flow/game.h"
#include "game/flow/game_run_hooks.h"
#include "game/res/game_play.h"

bool GamePlayBridge::loaded() { return game.game_play_loaded != 0; }

void GamePlayBridge::load() { game_run_hooks.load_game_play_res(); }

void GamePlayBridge::release() { game_run_hooks.release_game_play_res(); }

const char* GamePlayBridge::text(const char* section, const char* key) {
    // Until the table is loaded, callers get null and the lookup is not reached.
    return loaded() ? game_play_text_or_fatal(section, key) : nullptr;
}
