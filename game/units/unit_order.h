#pragma once
// The records of the order engine: an order as a task or a script gives it,
// an action (one animation with its completion rule), and the per-order
// handler table with the three flags that say whether an order walks to its
// place, is done seated and works on the item at its cell. Orders and
// actions are copied by value and stored inside the unit, and both are
// saved byte for byte, so they are packed.
#include "engine/base/types.h"
#include "game/res/animation_res.h"
#include "game/interior/item_use.h"

class Unit;
struct ItemPlacement;

#pragma pack(push, 1)
struct UnitOrder {
    i32 id;
    i32 target;  // item, unit or food order id, as the order defines
    i16 param;
    i16 x, y;

    static UnitOrder set(i32 id, i32 target, i16 x, i16 y, i16 param) {
        UnitOrder o;
        o.init(id, target, x, y, param);
        return o;
    }
    void init(i32 new_id, i32 new_target, i16 new_x, i16 new_y, i16 new_param) {
        id = new_id, target = new_target, x = new_x, y = new_y, param = new_param;
    }
    void clear() { init(0, 0, 0, 0, 0); }
    bool walks_to_place() const;
    bool is_seated() const;
    bool is_on_item() const;
};
static_assert(sizeof(UnitOrder) == 14, "an order is 14 bytes in the unit's saved block");

struct UnitAction {
    i32 id;
    i16 param;
    i16 x, y;

    static UnitAction set(i32 id, i16 param, i16 x, i16 y) {
        UnitAction a;
        a.init(id, param, x, y);
        return a;
    }
    void init(i32 new_id, i16 new_param, i16 new_x, i16 new_y) { id = new_id, param = new_param, x = new_x, y = new_y; }
    void clear() { init(0, 0, 0, 0); }
};
static_assert(sizeof(UnitAction) == 10, "an action is 10 bytes in the unit's saved block");
#pragma pack(pop)

// Order ids the engine and the tasks name, beside those that choose an
// item's use point (item_use.h).
enum OrderId : i32 {
    ORDER_STOP = 0,
    ORDER_SIT_IDLE = 1,
    ORDER_SIT_WAIT = 2,
    ORDER_SIT_EAT_KNIFEFORK = 14,
    ORDER_SIT_EAT_FORK = 15,
    ORDER_SIT_EAT_SOUP = 16,
    ORDER_SIT_TALK1 = 18,
    ORDER_SIT_TALK2 = 19,
    // A seated customer's pastimes while waiting; the tables give them no name.
    ORDER_PASTIME_NOTEBOOK = 20,
    ORDER_PASTIME_PDA = 21,
    ORDER_PASTIME_PHONE = 22,
    ORDER_PASTIME_HOST = 23,
    ORDER_PASTIME_GUEST = 24,
    ORDER_PASS_DOOR = 45,
    ORDER_USE_TOILET = 46,
    ORDER_USE_SINK = 47,
    ORDER_WASH_DISH = 48,
    ORDER_DISHWASHER = 49,
    ORDER_PLACE_ORDER = 51,
    ORDER_PAY_BILL = 53,
    ORDER_GREETING = 54,
    ORDER_GREETED = 55,
    ORDER_LIFT_TAKE_OUT = 56,
    ORDER_LIFT_PUT_IN = 57,
    ORDER_STAND_TALK = 61,
    ORDER_SIT_TALK3 = 62,
    ORDER_INTRO_FLIP = 63,
    ORDER_INTRO_SCENE2 = 64,
    ORDER_INTRO_COOK = 65,
    ORDER_INTRO_CLOSEUP = 66,
    ORDER_INTRO_CHOP = 67,
    ORDER_INTRO_TURN = 68,
    ORDER_INTRO_WALK = 69,
    ORDER_INTRO_SIT = 70,
    ORDER_WAIT_ORDER_TOO_LONG = 71,
    ORDER_SC14_SNEAK = 72,
    ORDER_SC14_DISCOVERED_TOVIK = 73,
    ORDER_SC14_DISCOVERED_RUSSA = 74,
    ORDER_SC14_RUNAWAY_TOVIK = 75,
    ORDER_SC14_RUNAWAY_RUSSA = 76,
    ORDER_SC14_REST_TOVIK = 77,
    ORDER_SC14_REST_RUSSA = 78,
    ORDER_SC14_KISS_TOVIK = 79,
    ORDER_SC14_KISS_RUSSA = 80,
    ORDER_ENDING_01_TOVIK_TALK = 81,
    ORDER_ENDING_02_TOVIK_TALK = 82,
    ORDER_ENDING_03_QUIRN_TALK = 83,
    ORDER_ENDING_04_TOVIK_TALK = 84,
    ORDER_ENDING_05_OVEN_OUT = 85,
    ORDER_ENDING_06_SMELL_TALK = 86,
    ORDER_ENDING_07_QUIRN_TALK = 87,
    ORDER_ENDING_08_TOVIK_TALK = 88,
    ORDER_ENDING_09_QUIRN_TALK = 89,
    ORDER_ENDING_10_TOVIK_TALK = 90,
    ORDER_ENDING_TOVIK_PUT_DOWN_DUCK = 91,
    ORDER_ENDING_QUIRN_WALK = 92,
    ORDER_ENDING_RUSSA_SIT_TALK = 93,
    ORDER_ENDING_HALVOR_SIT_TALK = 94,
    ORDER_ENDING_PELLO_SIT_TALK = 95,
    ORDER_ENDING_ELSTAN_SIT_TALK = 96,
    ORDER_ENDING_VARLO_STAND_TALK = 97,
    ORDER_ENDING_ANSELM_STAND_TALK = 98,
    ORDER_CUSTOM = 122,
    ORDER_TEMP = 123,
};
constexpr i32 kOrderCount = 124;

// Issue results.
enum : i32 { ORDER_REFUSED = 0, ORDER_PENDING = 1, ORDER_TAKEN = 2 };

struct OrderHandler {
    void (Unit::*start)(ItemPlacement& placement);
    i32 (Unit::*process)();
    u8 walk_to_place;
    u8 seated;
    u8 on_item;
};

// The record of an order id; null outside 0..kOrderCount - 1.
const OrderHandler* order_handler(i32 id);
