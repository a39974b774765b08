// The game's own entry (main/main.cpp), and one line more at the very end of
// the process: how many blocks of the tracked heap are left once every
// global object has been destroyed. The smoke test runs it as it runs the
// game and expects none.
#include <cstdio>

#include "engine/app/entry.h"
#include "engine/app/game_play_hook.h"
#include "engine/base/mem.h"
#include "game/flow/game_hooks.h"
#include "game/flow/game_play_bridge.h"
#include "platform/d3d9_headless.h"

namespace {

// Runs after the destructors of the static objects (they run from exit();
// the destructor functions of the executable run after them). The tracked
// heap's record has a trivial destructor, so its list is still readable.
__attribute__((destructor)) void report_tracked_heap() {
    std::fprintf(stderr, "tracked heap at exit: %d blocks\n", int(mem.block_count()));
}

}  // namespace

int main(int argc, char** argv) {
    game_play_hook = &game_play_bridge;
    tick_hooks = &game_hooks;
    plat::d3d_set_draw_history(0);
    return win_main(nullptr, argc, argv);
}
