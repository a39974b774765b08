#pragma once
// What the floors under the lessons ask of them: which lesson runs, and
// starting one from a script. The lessons stand on a floor above everything
// that asks, so the call reaches up through this table, which the lessons
// fill in (game/tutorial/lesson_answers.cpp), constant-initialised so that
// it holds before anything runs.
#include "engine/base/types.h"

struct LessonHooks {
    // The running lesson, 0 while none runs.
    i32 (*running_lesson)();
    // The running lesson's step, from 0.
    i32 (*current_step)();
    // Starts lesson 1..12; false (nothing changes) for any other number.
    bool (*start_lesson)(i32 lesson);
};

extern const LessonHooks lesson_hooks;
