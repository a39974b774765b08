#pragma once
// Going to another storey: every unit class that works on several storeys
// has a GO_FLOOR task that behaves alike and differs only in its two state
// numbers (stand up, then take stairs). The interrupted task pushed itself
// on the task stack before; GO_FLOOR stands the unit up when it sits, takes
// one stair a storey until the unit stands on the target level (the task
// parameter), and hands success back to the interrupted task, or failure
// when no stair can be used four times in a row.
#include "game/units/unit.h"

namespace storey_task {

void process(Unit& unit, i32 stand_state);
void advance(Unit& unit, i16 success, i32 stand_state);

// The handler record of the GO_FLOOR task whose first state is S.
template <i32 S>
constexpr TaskHandlers handlers() {
    return TaskHandlers{[](Unit& u) { u.task.state = u.task.prev_state = S; },
                        [](Unit& u) { process(u, S); },
                        [](Unit& u, i16 success) { advance(u, success, S); },
                        nullptr,
                        nullptr,
                        nullptr};
}

}  // namespace storey_task
