#pragma once
// What the floors under the lessons ask of them: which lesson runs, and
// starting one from a script. The lessons answer
// (game/tutorial/lesson_answers.cpp).
#include "engine/base/types.h"

// The running lesson, 0 while none runs.
i32 running_lesson();
// Starts lesson 1..12; false (nothing changes) for any other number.
bool start_lesson(i32 lesson);
