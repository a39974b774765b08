#pragma once
// What the rules and the saved game ask of the game's run. Clearing the
// world, building the title game or a campaign's scenario and loading the
// game-play table are the game object's, declared with it (game/flow/game.h)
// but built on the top floor (game/run/), which reaches every floor; the
// contest's end, the saved game and the table bridge stand below it and
// reach those through this table, which the top floor fills in
// (game/run/game_run_hooks.cpp), constant-initialised so that it holds
// before anything runs.

struct GameRunHooks {
    // Empties the world of every firm, person and city.
    void (*clear_world)();
    // Builds the title game on the cleared world.
    void (*new_game)();
    // Builds the scenario the game type and scenario number select; false,
    // with a message, when the campaign has no such scenario.
    bool (*start_campaign)();
    // Loads the game-play table (a table still held is freed first), and frees it.
    void (*load_game_play_res)();
    void (*release_game_play_res)();
};

extern const GameRunHooks game_run_hooks;
