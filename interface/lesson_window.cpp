// The lesson queries every panel may ask: they read only the game's lesson
// runner and the panels' own answer to whether the in-game menu is up.
#include "interface/lesson_window.h"

#include "game/state/panel_hooks.h"
#include "game/tutorial/tutorial.h"

namespace tutorial_lesson {

bool lesson_under_option_menu() { return tutorial.running() && panels().in_game_menu_shown(); }

bool lesson_at(i32 lesson, i32 step) { return tutorial.lesson == lesson && tutorial.current_step() == step; }

}  // namespace tutorial_lesson
