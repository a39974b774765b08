#include "game/flow/game.h"

#include "game/flow/game_play.h"

void Game::load_game_play_res() {
    game_play_res.free();
    game_play_res.load_container("RESOURCE\\GAMEPLAY.RES", 0);
    game_play_loaded = 1;
}

void Game::release_game_play_res() {
    game_play_res.free();
    game_play_loaded = 0;
}
