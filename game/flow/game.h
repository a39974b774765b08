#pragma once
// The game object. For now it holds only the load and release of the
// game-play tuning table; the rest of the game object lands with the game
// flow.
#include "engine/base/types.h"

class Game {
public:
    Game() : game_play_loaded(0), campaign_number(0), scenario_number(0) {}

    // Loads RESOURCE\GAMEPLAY.RES into game_play_res (a table still held is
    // freed first, so a second load does not double every key).
    void load_game_play_res();
    void release_game_play_res();

    i32 game_play_loaded;  // non-zero while game_play_res holds the table
    i16 campaign_number;   // the running campaign, 1 or 2
    i16 scenario_number;   // its current scenario, 1-based
};

extern Game game;
