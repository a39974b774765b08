#pragma once
// What the panels ask of the running lesson and its window. The lesson
// window stands on the interface's top floor (it points into every panel),
// but the menus, the contest screens and the detail panels must move it out
// of the way, bring it back and tell it what the player just did. They reach
// it through this table, which the lesson window fills in
// (interface/tutorial/tutorial_panel.cpp), constant-initialised so that it
// holds before anything runs, as the game's floors call up through theirs.
#include "engine/base/types.h"

struct LessonWindowHooks {
    // Out of the way while a menu or a contest screen covers the game, and back.
    void (*minimise)();
    void (*restore)();
    // Shown again at the lesson's step (a contest's registration closing).
    void (*show)();
    // Its step state and position forgotten (a new game).
    void (*reset)();
    // What the player did that a lesson's step waits for: a contest mini-game
    // ended, the item detail panel closed on the whole restaurant.
    void (*note_minigame_done)();
    void (*note_item_detail_closed)();
};

extern const LessonWindowHooks lesson_window;

namespace tutorial_lesson {

// While a lesson runs and the in-game option menu is up, the management and
// detail panels neither draw, nor render their previews, nor take input.
bool lesson_under_option_menu();
// Lesson `lesson` runs and stands at `step` (0-based).
bool lesson_at(i32 lesson, i32 step);

}  // namespace tutorial_lesson
