// The lessons' answers to the floors under them (game/state/lessons.h).
#include "game/state/lessons.h"

#include "game/tutorial/tutorial.h"

i32 running_lesson() { return tutorial.lesson; }

bool start_lesson(i32 lesson) { return tutorial.start(lesson); }
