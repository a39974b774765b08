#pragma once
// The game's answer to the engine's game-play lookups (engine/app/
// game_play_hook.h): the table is game_play_res, loaded and released by the
// game object.
#include "engine/app/game_play_hook.h"

class GamePlayBridge : public GamePlayHook {
public:
    bool loaded() override;
    void load() override;
    void release() override;
    const char* text(const char* section, const char* key) override;
};

extern GamePlayBridge game_play_bridge;
