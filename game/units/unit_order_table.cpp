// The order table: for every order id its script name (none for the orders
// only tasks give), its start and process handlers and the three flags the
// engine reads (walks to its place, done seated, works on the item at its
// cell); and the task names. Ids 124..147 are kept empty so that the table
// has its full size, but no lookup reaches them: an id outside 0..123 (a
// script's -1 for an unknown name) names no record.
#include <cstring>

#include "game/res/table_reader.h"
#include "game/units/unit.h"
#include "game/units/unit_names.h"

namespace {

// Resolves order and task ids by using them as positions in two constant tables, and runs an
// order's code through the member function pointers stored in its row. A script name is turned
// into an id by order_name_to_id; that id later reaches order_handler, through which the flag
// queries and the start and process calls go, so the range check sits in one place. A name that
// matches nothing becomes -1, which order_handler answers with null, and its callers turn that
// into false, no action or 0. Tasks have only a name table here, searched in one direction and
// indexed in the other. Nothing in the tables changes at run time, so lookups share no mutable
// state.
struct OrderRow {
    // Null marks an order that cannot be asked for by name. order_name_to_id tests for this before
    // comparing, so such a row is still found by id but never by a text search.
    const char* name;
    // Held by value inside the row, so the address order_handler gives out points into the static
    // table: it stays valid for the whole run and nobody has to free it.
    OrderHandler handler;
};

// The position of a row is its order id; the trailing numbers are only comments and enforce
// nothing. Inserting, removing or swapping a row shifts the ids after it, silently giving them
// other handlers and flags. The three numbers after the handlers are walk, seated and item, in
// that order: ORDER_MOVE has 1, 0, 0. Flags belong to the row, not to the handler: rows 73 and 74
// share the order_story pair, yet only 74 is seated. No row sets both walk and seated, and only
// the stand-up rows 7..9 set seated together with item.
const OrderRow kOrders[kOrderCount] = {
    {"ORDER_STOP", {&Unit::order_stop_start, &Unit::order_stop_process, 0, 0, 0}},                               // 0
    {nullptr, {&Unit::order_sit_idle_start, &Unit::order_sit_idle_process, 0, 1, 0}},                            // 1
    {nullptr, {&Unit::order_sit_wait_start, &Unit::order_sit_wait_process, 0, 1, 0}},                            // 2
    {"ORDER_MOVE", {&Unit::order_move_start, &Unit::order_move_process, 1, 0, 0}},                               // 3
    {"ORDER_SIT_FRONT", {&Unit::order_sit_start, &Unit::order_sit_process, 1, 0, 1}},                            // 4
    {"ORDER_SIT_BACK", {&Unit::order_sit_start, &Unit::order_sit_process, 1, 0, 1}},                             // 5
    {"ORDER_SIT_BOOTH", {&Unit::order_sit_start, &Unit::order_sit_process, 1, 0, 1}},                            // 6
    {"ORDER_STAND_UP_FRONT", {&Unit::order_stand_up_start, &Unit::order_stand_up_process, 0, 1, 1}},             // 7
    {"ORDER_STAND_UP_BACK", {&Unit::order_stand_up_start, &Unit::order_stand_up_process, 0, 1, 1}},              // 8
    {"ORDER_STAND_UP_BOOTH", {&Unit::order_stand_up_start, &Unit::order_stand_up_process, 0, 1, 1}},             // 9
    {"ORDER_USE_STAIR_UP", {&Unit::order_stair_start, &Unit::order_stair_process, 1, 0, 1}},                     // 10
    {"ORDER_USE_STAIR_UP_SPECIAL", {&Unit::order_stair_start, &Unit::order_stair_process, 1, 0, 1}},             // 11
    {"ORDER_USE_STAIR_DOWN", {&Unit::order_stair_start, &Unit::order_stair_process, 1, 0, 1}},                   // 12
    {"ORDER_USE_STAIR_DOWN_SPECIAL", {&Unit::order_stair_start, &Unit::order_stair_process, 1, 0, 1}},           // 13
    {"ORDER_SIT_EAT_KNIFEFORK", {&Unit::order_sit_eat_start, &Unit::order_sit_eat_knifefork_process, 0, 1, 0}},  // 14
    {"ORDER_SIT_EAT_FORK", {&Unit::order_sit_eat_start, &Unit::order_sit_eat_fork_process, 0, 1, 0}},            // 15
    {"ORDER_SIT_EAT_SOUP", {&Unit::order_sit_eat_start, &Unit::order_sit_eat_soup_process, 0, 1, 0}},            // 16
    {nullptr, {&Unit::order_drink_start, &Unit::order_drink_process, 0, 1, 0}},                                  // 17
    {"ORDER_SIT_TALK1", {&Unit::order_sit_talk_start, &Unit::order_sit_talk_process, 0, 1, 0}},                  // 18
    {"ORDER_SIT_TALK2", {&Unit::order_sit_talk_start, &Unit::order_sit_talk_process, 0, 1, 0}},                  // 19
    {nullptr, {&Unit::order_pastime_start, &Unit::order_pastime_process, 0, 1, 0}},                              // 20
    {nullptr, {&Unit::order_pastime_start, &Unit::order_pastime_process, 0, 1, 0}},                              // 21
    {nullptr, {&Unit::order_pastime_start, &Unit::order_pastime_process, 0, 1, 0}},                              // 22
    {nullptr, {&Unit::order_pastime_start, &Unit::order_pastime_process, 0, 1, 0}},                              // 23
    {nullptr, {&Unit::order_pastime_start, &Unit::order_pastime_process, 0, 1, 0}},                              // 24
    {"ORDER_COOK_CHOP", {&Unit::order_cook_start, &Unit::order_cook_process, 1, 0, 1}},                          // 25
    {"ORDER_COOK_FRY", {&Unit::order_cook_start, &Unit::order_cook_process, 1, 0, 1}},                           // 26
    {"ORDER_COOK_BOIL", {&Unit::order_cook_start, &Unit::order_cook_process, 1, 0, 1}},                          // 27
    {nullptr, {&Unit::order_cook_start, &Unit::order_cook_process, 1, 0, 1}},                                    // 28
    {nullptr, {&Unit::order_cook_start, &Unit::order_cook_process, 1, 0, 1}},                                    // 29
    {nullptr, {&Unit::order_cook_start, &Unit::order_cook_process, 1, 0, 1}},                                    // 30
    {nullptr, {&Unit::order_cook_start, &Unit::order_cook_process, 1, 0, 1}},                                    // 31
    {nullptr, {&Unit::order_cook_start, &Unit::order_cook_process, 1, 0, 1}},                                    // 32
    {nullptr, {&Unit::order_cook_start, &Unit::order_cook_process, 1, 0, 1}},                                    // 33
    {nullptr, {&Unit::order_cook_start, &Unit::order_cook_process, 1, 0, 1}},                                    // 34
    {nullptr, {&Unit::order_cook_start, &Unit::order_cook_process, 1, 0, 1}},                                    // 35
    {nullptr, {&Unit::order_cook_start, &Unit::order_cook_process, 1, 0, 1}},                                    // 36
    {nullptr, {&Unit::order_cook_start, &Unit::order_cook_process, 1, 0, 1}},                                    // 37
    {nullptr, {&Unit::order_cook_start, &Unit::order_cook_process, 1, 0, 1}},                                    // 38
    {nullptr, {&Unit::order_cook_start, &Unit::order_cook_process, 1, 0, 1}},                                    // 39
    {nullptr, {&Unit::order_cook_start, &Unit::order_cook_process, 1, 0, 1}},                                    // 40
    {"ORDER_TAKE_FOOD", {&Unit::order_take_food_start, &Unit::order_take_food_process, 1, 0, 1}},                // 41
    {"ORDER_SERVE_FOOD", {&Unit::order_serve_food_start, &Unit::order_serve_food_process, 1, 0, 1}},             // 42
    {"ORDER_COLLECT_EMPTY_DISH",
     {&Unit::order_collect_empty_dish_start, &Unit::order_collect_empty_dish_process, 1, 0, 1}},         // 43
    {"ORDER_POUR_WATER", {&Unit::order_pour_water_start, &Unit::order_pour_water_process, 1, 0, 1}},     // 44
    {"ORDER_PASS_DOOR", {&Unit::order_pass_door_start, &Unit::order_pass_door_process, 1, 0, 1}},        // 45
    {"ORDER_USE_TOILET", {&Unit::order_use_toilet_start, &Unit::order_use_toilet_process, 1, 0, 1}},     // 46
    {"ORDER_USE_SINK", {&Unit::order_use_sink_start, &Unit::order_use_sink_process, 1, 0, 1}},           // 47
    {"ORDER_WASH_DISH", {&Unit::order_wash_dish_start, &Unit::order_wash_dish_process, 1, 0, 1}},        // 48
    {nullptr, {&Unit::order_dishwasher_start, &Unit::order_dishwasher_process, 1, 0, 1}},                // 49
    {"ORDER_TAKE_ORDER", {&Unit::order_take_order_start, &Unit::order_take_order_process, 0, 0, 1}},     // 50
    {"ORDER_PLACE_ORDER", {&Unit::order_place_order_start, &Unit::order_place_order_process, 0, 1, 0}},  // 51
    {"ORDER_TAKE_BILL", {&Unit::order_take_bill_start, &Unit::order_take_bill_process, 0, 0, 1}},        // 52
    {"ORDER_PAY_BILL", {&Unit::order_pay_bill_start, &Unit::order_pay_bill_process, 0, 1, 0}},           // 53
    {"ORDER_GREETING", {&Unit::order_greeting_start, &Unit::order_greeting_process, 0, 0, 1}},           // 54
    {"ORDER_GREETED", {&Unit::order_greeted_start, &Unit::order_greeted_process, 0, 0, 1}},              // 55
    {nullptr, {&Unit::order_lift_take_out_start, &Unit::order_lift_take_out_process, 1, 0, 1}},          // 56
    {nullptr, {&Unit::order_lift_put_in_start, &Unit::order_lift_put_in_process, 1, 0, 1}},              // 57
    {nullptr, {&Unit::order_contest_start, &Unit::order_contest_wave_process, 1, 0, 0}},                 // 58
    {nullptr, {&Unit::order_contest_start, &Unit::order_contest_win_process, 1, 0, 0}},                  // 59
    {nullptr, {&Unit::order_contest_start, &Unit::order_contest_lose_process, 1, 0, 0}},                 // 60
    {"ORDER_STAND_TALK", {&Unit::order_stand_talk_start, &Unit::order_stand_talk_process, 0, 0, 0}},     // 61
    {"ORDER_SIT_TALK3", {&Unit::order_sit_talk3_start, &Unit::order_sit_talk3_process, 0, 1, 0}},        // 62
    {"ORDER_INTRO_FLIP", {&Unit::order_story_start, &Unit::order_story_process, 0, 0, 0}},               // 63
    {"ORDER_INTRO_SCENE2", {&Unit::order_story_start, &Unit::order_story_process, 0, 0, 0}},             // 64
    {"ORDER_INTRO_COOK", {&Unit::order_story_start, &Unit::order_story_process, 0, 0, 0}},               // 65
    {"ORDER_INTRO_CLOSEUP", {&Unit::order_story_start, &Unit::order_story_process, 0, 0, 0}},            // 66
    {"ORDER_INTRO_CHOP", {&Unit::order_story_start, &Unit::order_story_process, 0, 0, 0}},               // 67
    {"ORDER_INTRO_TURN", {&Unit::order_story_start, &Unit::order_story_process, 0, 0, 0}},               // 68
    {"ORDER_INTRO_WALK", {&Unit::order_intro_walk_start, &Unit::order_intro_walk_process, 1, 0, 0}},     // 69
    {"ORDER_INTRO_SIT", {&Unit::order_story_start, &Unit::order_story_process, 0, 0, 0}},                // 70
    {"ORDER_WAIT_ORDER_TOO_LONG",
     {&Unit::order_wait_order_too_long_start, &Unit::order_wait_order_too_long_process, 0, 1, 0}},     // 71
    {"ORDER_SC14_SNEAK", {&Unit::order_story_start, &Unit::order_story_process, 0, 0, 0}},             // 72
    {"ORDER_SC14_DISCOVERED_TOVIK", {&Unit::order_story_start, &Unit::order_story_process, 0, 0, 0}},  // 73
    {"ORDER_SC14_DISCOVERED_RUSSA", {&Unit::order_story_start, &Unit::order_story_process, 0, 1, 0}},  // 74
    {"ORDER_SC14_RUNAWAY_TOVIK", {&Unit::order_story_start, &Unit::order_story_process, 0, 0, 0}},     // 75
    {"ORDER_SC14_RUNAWAY_RUSSA", {&Unit::order_story_start, &Unit::order_story_process, 0, 0, 0}},     // 76
    {"ORDER_SC14_REST_TOVIK", {&Unit::order_story_start, &Unit::order_story_process, 0, 0, 0}},        // 77
    {"ORDER_SC14_REST_RUSSA", {&Unit::order_story_start, &Unit::order_story_process, 0, 0, 0}},        // 78
    {"ORDER_SC14_KISS_TOVIK", {&Unit::order_story_start, &Unit::order_story_process, 0, 0, 0}},        // 79
    {"ORDER_SC14_KISS_RUSSA", {&Unit::order_story_start, &Unit::order_story_process, 0, 0, 0}},        // 80
    {"ORDER_ENDING_01_TOVIK_TALK", {&Unit::order_story_start, &Unit::order_story_process, 0, 0, 0}},   // 81
    {"ORDER_ENDING_02_TOVIK_TALK", {&Unit::order_story_start, &Unit::order_story_process, 0, 0, 0}},   // 82
    {"ORDER_ENDING_03_QUIRN_TALK", {&Unit::order_story_start, &Unit::order_story_process, 0, 0, 0}},   // 83
    {"ORDER_ENDING_04_TOVIK_TALK", {&Unit::order_story_start, &Unit::order_story_process, 0, 0, 0}},   // 84
    {"ORDER_ENDING_05_OVEN_OUT", {&Unit::order_story_start, &Unit::order_story_process, 0, 0, 0}},     // 85
    {"ORDER_ENDING_06_SMELL_TALK", {&Unit::order_story_start, &Unit::order_story_process, 0, 0, 0}},   // 86
    {"ORDER_ENDING_07_QUIRN_TALK", {&Unit::order_story_start, &Unit::order_story_process, 0, 0, 0}},   // 87
    {"ORDER_ENDING_08_TOVIK_TALK", {&Unit::order_story_start, &Unit::order_story_process, 0, 0, 0}},   // 88
    {"ORDER_ENDING_09_QUIRN_TALK", {&Unit::order_story_start, &Unit::order_story_process, 0, 0, 0}},   // 89
    {"ORDER_ENDING_10_TOVIK_TALK", {&Unit::order_story_start, &Unit::order_story_process, 0, 0, 0}},   // 90
    {"ORDER_ENDING_TOVIK_PUT_DOWN_DUCK",
     {&Unit::order_put_down_duck_start, &Unit::order_put_down_duck_process, 1, 0, 0}},                       // 91
    {"ORDER_ENDING_QUIRN_WALK", {&Unit::order_quirn_walk_start, &Unit::order_quirn_walk_process, 1, 0, 0}},  // 92
    {"ORDER_ENDING_RUSSA_SIT_TALK", {&Unit::order_story_start, &Unit::order_story_process, 0, 1, 0}},        // 93
    {"ORDER_ENDING_HALVOR_SIT_TALK", {&Unit::order_story_start, &Unit::order_story_process, 0, 1, 0}},       // 94
    {"ORDER_ENDING_PELLO_SIT_TALK", {&Unit::order_story_start, &Unit::order_story_process, 0, 1, 0}},        // 95
    {"ORDER_ENDING_ELSTAN_SIT_TALK", {&Unit::order_story_start, &Unit::order_story_process, 0, 1, 0}},       // 96
    {"ORDER_ENDING_VARLO_STAND_TALK", {&Unit::order_story_start, &Unit::order_story_process, 0, 0, 0}},      // 97
    {"ORDER_ENDING_ANSELM_STAND_TALK", {&Unit::order_story_start, &Unit::order_story_process, 0, 0, 0}},     // 98
    {"ORDER_COOK_MAKE_ICE_CREAM", {&Unit::order_cook_start, &Unit::order_cook_process, 1, 0, 1}},            // 99
    {"ORDER_COOK_BLEND_NEW", {&Unit::order_cook_start, &Unit::order_cook_process, 1, 0, 1}},                 // 100
    {"ORDER_COOK_MAKE_TEA", {&Unit::order_cook_start, &Unit::order_cook_process, 1, 0, 1}},                  // 101
    {nullptr, {&Unit::order_cook_start, &Unit::order_cook_process, 1, 0, 1}},                                // 102
    {"ORDER_COOK_MAKE_COFFEE", {&Unit::order_cook_start, &Unit::order_cook_process, 1, 0, 1}},               // 103
    {"ORDER_COOK_MAKE_SANDWICH", {&Unit::order_cook_start, &Unit::order_cook_process, 1, 0, 1}},             // 104
    {"ORDER_COOK_DECORATE_COFFEE", {&Unit::order_cook_start, &Unit::order_cook_process, 1, 0, 1}},           // 105
    {"ORDER_COOK_MOLD_CAKE", {&Unit::order_cook_start, &Unit::order_cook_process, 1, 0, 1}},                 // 106
    {"ORDER_COOK_KNEAD", {&Unit::order_cook_start, &Unit::order_cook_process, 1, 0, 1}},                     // 107
    {"ORDER_COOK_MIX_CAKE", {&Unit::order_cook_start, &Unit::order_cook_process, 1, 0, 1}},                  // 108
    {"ORDER_COOK_MIX_DOUGH", {&Unit::order_cook_start, &Unit::order_cook_process, 1, 0, 1}},                 // 109
    {"ORDER_COOK_FREEZE_PUDDING", {&Unit::order_cook_start, &Unit::order_cook_process, 1, 0, 1}},            // 110
    {nullptr, {&Unit::order_cook_start, &Unit::order_cook_process, 1, 0, 1}},                                // 111
    {nullptr, {&Unit::order_cook_start, &Unit::order_cook_process, 1, 0, 1}},                                // 112
    {nullptr, {&Unit::order_cook_start, &Unit::order_cook_process, 1, 0, 1}},                                // 113
    {nullptr, {&Unit::order_cook_start, &Unit::order_cook_process, 1, 0, 1}},                                // 114
    {nullptr, {&Unit::order_cup_drink_start, &Unit::order_cup_drink_process, 0, 1, 0}},                      // 115
    {nullptr, {&Unit::order_cup_drink_start, &Unit::order_cup_drink_process, 0, 1, 0}},                      // 116
    {nullptr, {&Unit::order_cup_drink_start, &Unit::order_cup_drink_process, 0, 1, 0}},                      // 117
    {nullptr, {&Unit::order_cup_drink_start, &Unit::order_cup_drink_process, 0, 1, 0}},                      // 118
    {nullptr, {&Unit::order_cup_drink_start, &Unit::order_cup_drink_process, 0, 1, 0}},                      // 119
    {nullptr, {&Unit::order_cup_drink_start, &Unit::order_cup_drink_process, 0, 1, 0}},                      // 120
    {nullptr, {&Unit::order_cup_drink_start, &Unit::order_cup_drink_process, 0, 1, 0}},                      // 121
    {"ORDER_CUSTOM", {&Unit::order_custom_start, &Unit::order_custom_process, 0, 0, 0}},                     // 122
    {"ORDER_TEMP", {&Unit::order_temp_start, &Unit::order_temp_process, 0, 0, 0}},                           // 123
};

// The second name of order 101.
constexpr const char* kIcedTeaName = "ORDER_COOK_MAKE_ICED_TEA";
// Must stay equal to the position of ORDER_COOK_MAKE_TEA in kOrders. It is a plain number with no
// link to the row, so moving that row without changing this would make the two names lead to
// different orders.
constexpr i32 kTeaOrder = 101;

// The index is the task id, so the order of the lines matters as much as in kOrders:
// UNIT_TASK_UNSET is 0 and UNIT_CHEF_TASK_COOK is 9. The names are stored in fixed-width rows
// rather than as pointers, so kTaskNameSize has to hold the longest one plus its terminating zero.
// UNIT_KITCHEN_PORTER_TASK_DELIVER_FOOD has 37 characters and needs 38; a name too long for the
// row does not compile.
constexpr char kTaskNames[kTaskCount][kTaskNameSize] = {
    "UNIT_TASK_UNSET",
    "UNIT_CUSTOMER_TASK_HAVE_MEAL",
    "UNIT_CUSTOMER_TASK_GO_FLOOR",
    "UNIT_CUSTOMER_TASK_ENTER",
    "UNIT_CUSTOMER_TASK_LEAVE",
    "UNIT_CUSTOMER_TASK_SIT_TALK",
    "UNIT_CUSTOMER_TASK_GO_RESTROOM",
    "UNIT_CUSTOMER_TASK_CELEBRATE",
    "DEBUG_CUSTOMER_TASK_HAVE_MEAL",
    "UNIT_CHEF_TASK_COOK",
    "UNIT_CHEF_TASK_PREPARE_FOOD",
    "UNIT_CAPTAIN_TASK_TAKE_ORDER",
    "UNIT_CAPTAIN_TASK_GO_FLOOR",
    "UNIT_SERVER_TASK_SERVE",
    "UNIT_SERVER_TASK_GO_FLOOR",
    "UNIT_KITCHEN_PORTER_TASK_MAIN",
    "UNIT_KITCHEN_PORTER_TASK_WASH_DISH",
    "UNIT_KITCHEN_PORTER_TASK_DELIVER_FOOD",
    "UNIT_KITCHEN_PORTER_TASK_GO_FLOOR",
    "UNIT_RECEPT_TASK_GREETING",
    "UNIT_RECEPT_TASK_GO_FLOOR",
    "UNIT_PLAYER_TASK_WALK_AROUND",
    "UNIT_PLAYER_TASK_SIT_AWHILE",
    "UNIT_PLAYER_TASK_COOK_CONT",
    "UNIT_PLAYER_TASK_PREPARE_FOOD",
    "UNIT_PERFORM_TASK_PERFORM",
    "UNIT_PERFORM_TASK_GO_FLOOR",
};

}  // namespace

// Both bounds are tested before the table is indexed, because the id is signed and a failed name
// lookup yields -1. With id 3 the result is the handler of ORDER_MOVE, with -1 it is null. The
// upper bound is the same constant that sizes the table, so the index cannot run past its end.
// Callers have to test the result before using it.
const OrderHandler* order_handler(i32 id) { return id >= 0 && id < kOrderCount ? &kOrders[id].handler : nullptr; }

// Reads the flag from the row that this order's id selects, so the answer depends on the id alone
// and not on how far the order has got. ORDER_PASS_DOOR (45) gives true, ORDER_TAKE_ORDER (50)
// false.
bool UnitOrder::walks_to_place() const {
    const OrderHandler* h = order_handler(id);
    // The null test has to come first: && stops there for an id without a record, so the flag is
    // not read through a null pointer. The caller gets the same false as for a row whose flag is 0
    // and cannot tell the two apart.
    return h && h->walk_to_place;
}

// True for orders carried out in a seat, including the stand-up orders 7..9, which begin there.
// The sit-down orders 4..6 give false, since the unit still has to walk to the seat.
bool UnitOrder::is_seated() const {
    const OrderHandler* h = order_handler(id);
    return h && h->seated;
}

// Independent of walks_to_place: ORDER_TAKE_BILL (52) has the item flag without the walk flag, and
// ORDER_MOVE (3) the reverse. One must not be inferred from the other.
bool UnitOrder::is_on_item() const {
    const OrderHandler* h = order_handler(id);
    return h && h->on_item;
}

// Scans the rows from id 0 upwards and returns the first match, so if two rows ever had the same
// name the lower id would win. Case does not matter: "order_move" gives 3. The cost grows with the
// table, as each call compares strings row by row.
i32 order_name_to_id(const char* name) {
    // A missing name gets the same answer as an unknown one, and the comparisons below never
    // receive a null pointer.
    if (!name) return -1;
    for (i32 i = 0; i < kOrderCount; ++i)
        if (kOrders[i].name && equal_ignoring_case(name, kOrders[i].name)) return i;
    // Reached only when no row matched, so a name in the table takes precedence over the alias.
    // ORDER_COOK_MAKE_ICED_TEA has no row of its own and ends here as 101, the id that the loop
    // finds for ORDER_COOK_MAKE_TEA.
    return equal_ignoring_case(name, kIcedTeaName) ? kTeaOrder : -1;
}

// Works like order_name_to_id but without a null test per row, because the names are arrays inside
// the table and not pointers. "unit_chef_task_cook" gives 9.
i32 task_name_to_id(const char* name) {
    if (!name) return -1;
    for (i32 i = 0; i < kTaskCount; ++i)
        if (equal_ignoring_case(name, kTaskNames[i])) return i;
    // Failure has to be -1 and not 0, since 0 is the valid id of UNIT_TASK_UNSET. Callers should
    // compare with -1 rather than test for zero.
    return -1;
}

// The reverse of task_name_to_id: 9 gives "UNIT_CHEF_TASK_COOK", in the table's spelling whatever
// case the id was looked up with. Out of range, -1 included, it gives null, so the result needs a
// test before it is used as a string. The text lives in the static table and must not be freed.
const char* task_name(i32 task) { return task >= 0 && task < kTaskCount ? kTaskNames[task] : nullptr; }

// Runs the start handler on this unit and passes the placement on by reference, so the handler
// works on the caller's own object. For an id without a record nothing is called, the placement
// stays as it was, and the caller is not told.
void Unit::call_order_start(i32 id_value, ItemPlacement& placement) {
    // The brackets around this->*h->start are required: a call binds tighter than ->*, so without
    // them the line would not compile.
    if (const OrderHandler* h = order_handler(id_value)) (this->*h->start)(placement);
}

// Takes the id as an argument and keeps no record of whether the start handler ran for it; pairing
// the two calls with the same id is up to the caller.
i32 Unit::call_order_process(i32 id_value) {
    const OrderHandler* h = order_handler(id_value);
    // The handler's result is passed through unchanged. An id without a record gives 0, which
    // looks the same as a handler that returned 0.
    return h ? (this->*h->process)() : 0;
}
