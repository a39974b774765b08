// The top floor's answers to what the rules and the saved game ask of the
// game's run (game/flow/game_run_hooks.h): each hook is the game object's
// own member, built here on the floor that reaches every other.
// Constant-initialised, so the table holds before anything runs.
#include "game/flow/game_run_hooks.h"

#include "game/flow/game.h"

const GameRunHooks game_run_hooks = {
    .clear_world = [] { game.clear_world(); },
    .new_game = [] { game.new_game(); },
    .start_campaign = [] { return game.start_campaign(); },
    .load_game_play_res = [] { game.load_game_play_res(); },
    .release_game_play_res = [] { game.release_game_play_res(); },
};
