// The process's entry: everything happens in the program entry of the
// application shell.
#include "engine/app/entry.h"
#include "engine/app/game_play_hook.h"
#include "game/flow/game_play_bridge.h"

int main(int argc, char** argv) {
    // Installed here rather than with the globals: test programs link the
    // same globals and install hooks of their own.
    game_play_hook = &game_play_bridge;
    return win_main(nullptr, argc, argv);
}
