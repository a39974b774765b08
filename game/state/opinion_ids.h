#pragma once
// The ids of the opinion rules the game asks for by name. A rule's text and
// conditions live in the compiled opinion table; the names say what the
// rule's customer says, so a call site reads as the remark it may draw.
#include "engine/base/types.h"

enum OpinionId : i16 {
    OPINION_WANTS_MORE_DRINKS = 8,
    OPINION_DISH_NOT_GOOD = 9,  // names the dish
    OPINION_PLEASANT_MEAL = 10,
    OPINION_WAITED_FOR_TABLE = 11,
    OPINION_WAITER_UNSKILLED = 15,
    OPINION_NO_GREETER = 16,
    OPINION_STAFF_WELL_TRAINED = 17,
    OPINION_SLOW_TO_TAKE_ORDER = 18,  // names the firm type
    OPINION_ROOM_BARE = 24,
    OPINION_DISH_TOO_SLOW = 26,  // names the served dish
    OPINION_NO_WOMENS_RESTROOM = 30,
    OPINION_RESTROOM_NO_TOILET = 32,
    OPINION_STAFF_SKILL = 33,  // names the judged staff member
    OPINION_GOOD_VALUE = 35,
    OPINION_HARDLY_AFFORDABLE = 36,
    OPINION_DEARER_THAN_ELSEWHERE = 37,
    OPINION_SHORT_COFFEE_LIST = 38,
    OPINION_MENU_LACKS_VARIETY = 40,
    OPINION_BALANCED_MENU = 41,
    OPINION_NO_BREAKFAST = 42,
    OPINION_FEW_STARTERS = 43,
    OPINION_FEW_MAIN_COURSES = 44,
    OPINION_DISH_SAT_WAITING = 45,
    OPINION_MUCH_TO_LOOK_AT = 49,
    OPINION_GENEROUS_MENU = 50,
    OPINION_NO_WASH_BASIN = 52,
    OPINION_NO_FREE_TOILET = 53,
};
