#pragma once
// The kitchen porter: washes the restaurant's dirty tableware at sinks and
// dishwashers, and carries cooked dishes from the kitchen's counters to a
// food lift when their guests sit on another storey than the kitchen, for
// the servers of that storey to take out. Its default task MAIN decides
// between the two jobs (or neither) and ends, so that an idle porter
// decides again; GO_FLOOR takes it by stairs to another storey. The player
// can restrict a porter to one job. The orders it carries are claimed by
// the porter's id in the order, which keeps servers away from them.
#include "game/units/unit_carrier.h"

class DynArray;

class UnitPorter : public UnitCarrier {
public:
    static constexpr i32 TASK_MAIN = 15, TASK_WASH_DISH = 16, TASK_DELIVER_FOOD = 17, TASK_GO_FLOOR = 18;
    enum State : i32 {
        MAIN_DECIDE = 62,
        MAIN_DELIVER = 63,
        MAIN_WASH = 64,
        MAIN_FINISH = 65,
        WASH_CHECK = 66,
        WASH_AT_ITEM = 67,
        WASH_STEP_ASIDE = 68,
        WASH_FINISH = 69,
        DELIVER_BEGIN = 70,
        DELIVER_PICK_UP = 71,
        DELIVER_TO_LIFT = 72,
        DELIVER_STEP_ASIDE = 73,
        DELIVER_FINISH = 74,
        GO_FLOOR_STAND = 75,
    };
    // What the task parameter says about the step that failed or went on.
    enum Param : i16 {
        PARAM_NONE = 0,
        PARAM_STOREY = 1,
        PARAM_AT_ITEM = 2,
        PARAM_NO_DISHES = 3,
        PARAM_NO_COUNTER = 3,
    };
    enum Assignment : u8 { BOTH_JOBS = 0, WASHING_ONLY = 1, LIFT_ONLY = 2 };

    UnitPorter();
    // Dishes in hand go back to the firm's dirty-dish count.
    ~UnitPorter() override;

    TaskTable task_table() const override;
    UnitPorter* as_porter() override { return this; }
    i32 get_job_constant() override { return 1; }
    void start_default_task() override;

    // The orders this porter may carry to a lift on its next trip, at most
    // its capacity.
    void collect_lift_orders(DynArray& list) const;
    // Wash cycles per washing order and dishes taken per wash, from the
    // porter's skill, at a dishwasher or at a sink (the caller truncates).
    float wash_cycles(bool dishwasher) const;
    float wash_dish_count(bool dishwasher) const;
    // How many orders one trip to a lift carries, from the skill.
    static i16 lift_capacity(float skill);
    void set_assignment(u8 value);

    static void main_start(Unit& unit);
    static void main_process(Unit& unit);
    static void main_advance(Unit& unit, i16 success);
    static void wash_dish_start(Unit& unit);
    static void wash_dish_process(Unit& unit);
    static void wash_dish_advance(Unit& unit, i16 success);
    static void wash_dish_end(Unit& unit);
    static void deliver_food_start(Unit& unit);
    static void deliver_food_process(Unit& unit);
    static void deliver_food_advance(Unit& unit, i16 success);
    static void deliver_food_end(Unit& unit);

    // The own fields after the carrier's, in their order.
    i16 dishes_in_hand = 0;
    i32 washing_item = 0;
    i32 pick_up_item = 0;
    i32 lift_item = 0;
    u8 assignment = BOTH_JOBS;
    i32 assignment_time = 0;
};
