#pragma once
// Taking the stairs to another storey of the firm as a subtask: customers and
// performers run the same two steps under their own state numbers. The unit
// stands up first when seated, then takes a random free stair toward the
// target storey (the task parameter) until it is there, trying three times
// before it gives up; the interrupted task gets 1 on arrival, 0 otherwise.
#include "engine/base/types.h"

class Unit;

struct GoFloorStates {
    i32 stand_up;
    i32 stairs;
};

void go_floor_start(Unit& u, GoFloorStates s);
void go_floor_process(Unit& u, GoFloorStates s);
void go_floor_advance(Unit& u, i16 result, GoFloorStates s);
