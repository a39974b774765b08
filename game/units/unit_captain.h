#pragma once
// The captain (head waiter): takes the food order and the bill at a seated
// customer's chair. Its default task TAKE_ORDER finds a seated customer
// ready to order or to pay, claims the chair (so that no other captain
// comes), walks there and gives the pair of orders that carry the exchange:
// ORDER_PLACE_ORDER to the customer with ORDER_TAKE_ORDER to itself, or
// ORDER_PAY_BILL with ORDER_TAKE_BILL. A captain may be tied to one storey
// and changes storeys by stairs with GO_FLOOR.
#include "game/units/unit_staff.h"

class UnitCustomer;

class UnitCaptain : public UnitStaff {
public:
    static constexpr i32 TASK_TAKE_ORDER = 11, TASK_GO_FLOOR = 12;
    enum State : i32 {
        TAKE_TO_FLOOR = 41,
        TAKE_LOOK = 42,
        TAKE_WALK = 43,
        TAKE_EXCHANGE = 44,
        TAKE_STEP_ASIDE = 45,
        TAKE_RELEASE = 46,
        GO_FLOOR_STAND = 47,
    };
    // Each storey between a customer and the captain counts as this many cells.
    static constexpr i32 kStoreyCells = 256;

    TaskTable task_table() const override;
    UnitCaptain* as_captain() override { return this; }
    i32 get_job_constant() override { return 1; }
    void start_default_task() override;

    // The seated customer to serve next, or null.
    UnitCustomer* find_customer_to_serve() const;
    // The dining chair's attending captain becomes `unit` (0 releases it).
    static void set_chair_captain(i32 item, i16 unit);

    static void take_order_start(Unit& unit);
    static void take_order_process(Unit& unit);
    static void take_order_advance(Unit& unit, i16 success);
    static void take_order_end(Unit& unit);

    // The storey the captain works on (a level of its firm); 0 every storey.
    i16 assigned_floor = 0;
};
