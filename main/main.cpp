// The process's entry: everything happens in the program entry of the
// application shell.
#include "engine/app/entry.h"
#include "engine/app/game_play_hook.h"
#include "game/flow/game_hooks.h"
#include "game/flow/game_play_bridge.h"
#include "game/state/opinion_res.h"
#include "game/script/script_tools.h"
#include "game/units/unit_morph.h"
#include "platform/d3d9_headless.h"

int main(int argc, char** argv) {
    // Installed here rather than with the globals: test programs link the
    // same globals and install hooks of their own.
    game_play_hook = &game_play_bridge;
    tick_hooks = &game_hooks;
    script_tool_runner = &script_tools;
    opinion_compiler = compile_opinion_file;
    intro_tool = run_intro_tool;
    // The device layer's record of past draws serves tests only; the game
    // would pay for decoding every vertex of every draw.
    plat::d3d_set_draw_history(0);
    return win_main(nullptr, argc, argv);
}
