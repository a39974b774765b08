#pragma once
// The receptionist: stands at a reception desk and greets the customers who
// come to it. Its default task GREETING finds a desk place (a desk where a
// guest waits without a receptionist first), walks there, waits for a guest
// at the facing place and plays the greeting with it; GO_FLOOR takes it by
// stairs to the desk's storey. A desk has four places: the guests' 0 and 2,
// and the receptionists' 1 and 3 facing them.
#include "game/units/unit_staff.h"

class ItemRecept;

class UnitRecept : public UnitStaff {
public:
    static constexpr i32 TASK_GREETING = 19, TASK_GO_FLOOR = 20;
    enum State : i32 {
        GREET_BEGIN = 77,
        GREET_CHOOSE = 78,
        GREET_WALK = 79,
        GREET_WAIT = 80,
        GREET_STEP_ASIDE = 81,
        GREET_LEAVE = 82,
        GO_FLOOR_STAND = 83,
    };
    // Task parameters.
    enum Param : i16 {
        PARAM_STOREY = 1,
        PARAM_WALK = 2,
        PARAM_GREETING = 13,
        PARAM_NO_GUEST = 14,
        PARAM_STAY = 22,
        PARAM_NO_DESK = 23,
    };
    // Out slot of find_desk: the receptionist stays where it stands.
    static constexpr i32 kStayHere = -1;

    TaskTable task_table() const override;
    UnitRecept* as_recept() override { return this; }
    i32 get_job_constant() override { return 1; }
    void start_default_task() override;

    // The desk to work at with the receptionist place to take in *slot, or
    // null (then *slot is kStayHere when the receptionist already stands on
    // a free place with no guest, else 0).
    ItemRecept* find_desk(i32* slot);
    // The length in ms of the greeting animation, the same for every
    // receptionist; found on first use.
    i16 greeting_length();

    static void greeting_start(Unit& unit);
    static void greeting_process(Unit& unit);
    static void greeting_advance(Unit& unit, i16 success);
    static void greeting_end(Unit& unit);
};
