// The lessons' answers to the floors under them (game/state/lessons.h).
#include "game/state/lessons.h"

#include "game/tutorial/tutorial.h"

const LessonHooks lesson_hooks = {
    .running_lesson = []() -> i32 { return tutorial.lesson; },
    .current_step = []() -> i32 { return tutorial.current_step(); },
    .start_lesson = [](i32 lesson) { return tutorial.start(lesson); },
};
