#pragma once
// The handlers of the customer task table, shared between the files that
// define them: the meal visit (customer_visit.cpp) and the six small tasks
// (customer_tasks.cpp), whose table is assembled in customer_tasks.cpp.
#include "game/units/unit_customer.h"

// Task states, numbered across the customer's tasks.
enum CustomerTaskState : i32 {
    MEAL_CAN_ORDER = 2,
    MEAL_RECEPTION = 3,
    MEAL_TO_DESK = 4,
    MEAL_GREETED = 5,
    MEAL_FIND_TABLE = 6,
    MEAL_SIT = 7,
    MEAL_WAIT_ORDER = 8,
    MEAL_ORDER = 9,
    MEAL_WAIT_FOOD = 10,
    MEAL_EAT = 11,
    MEAL_WAIT_BILL = 12,
    MEAL_PAY = 13,
    MEAL_READY = 14,
    MEAL_RESTROOM = 15,
    MEAL_LEAVE = 16,
    GO_FLOOR_STAND_UP = 17,
    GO_FLOOR_STAIRS = 18,
    ENTER_MOVE = 20,
    LEAVE_TO_FLOOR_1 = 21,
    LEAVE_WALK_OUT = 22,
    SIT_TALK_TALK = 23,
    RESTROOM_CHOOSE = 24,
    RESTROOM_TO_FLOOR = 25,
    RESTROOM_TOILET = 26,
    RESTROOM_BASIN = 27,
    CELEBRATE_CAKE = 28,
    CELEBRATE_EAT = 29,
};

// Task parameters the visit reads back.
enum MealParam : i16 {
    MEAL_PARAM_NONE = 0,
    MEAL_PARAM_MOVED = 1,
    MEAL_PARAM_STAFF_DONE = 2,
    MEAL_PARAM_GIVE_UP = 4,
    MEAL_PARAM_GROUP_DID = 5,
    MEAL_PARAM_IMPATIENT = 6,
    MEAL_PARAM_COMPLAINT_1 = 16,
    MEAL_PARAM_COMPLAINT_2 = 17,
};

namespace customer_task {

void have_meal_start(Unit& u);
void have_meal_process(Unit& u);
void have_meal_advance(Unit& u, i16 result);
void have_meal_end(Unit& u);

}  // namespace customer_task
