#include "game/flow/game.h"

#include "game/flow/game_play.h"
#include "game/res/unit_constants.h"

void Game::load_game_play_res() {
    game_play_res.free();
    game_play_res.load_container("RESOURCE\\GAMEPLAY.RES", 0);
    game_play_loaded = 1;
    load_unit_constants();
    // load_firm_rating_constants and the staff attribute constants
    // ("STAFFATT") are read here once the business and staff tables exist.
}

void Game::release_game_play_res() {
    game_play_res.free();
    game_play_loaded = 0;
}
