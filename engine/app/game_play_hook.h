#pragma once
// The engine's way to the game-play tuning table, which the game owns. The
// game installs one GamePlayHook object (game_play_hook) before the program
// entry runs; with none installed the engine keeps its own defaults.
class GamePlayHook {
public:
    virtual ~GamePlayHook() = default;

    virtual bool loaded() = 0;
    virtual void load() = 0;
    virtual void release() = 0;
    // The value text of a key; null while the table is not loaded. The
    // game's own hook treats a missing section or key of a loaded table as
    // fatal; other hooks may answer null.
    virtual const char* text(const char* section, const char* key) = 0;
};

extern GamePlayHook* game_play_hook;
