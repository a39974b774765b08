#pragma once
// The server: carries cooked dishes and beverages from the kitchen's
// counters (or out of a food lift) to the customers' places on a tray of a
// few food orders, clears places that guests have left and pours water for
// seated guests. Its default task SERVE chooses one job at a time; GO_FLOOR
// takes it by stairs to another storey. The tray is a list of deliveries,
// each a food order's id with the order's creation stamp, so that an order
// id reused by a newer order is never mistaken for the one claimed.
#include "game/units/unit_carrier.h"

class DynArray;
class ItemDiningChair;

class UnitServer : public UnitCarrier {
public:
    static constexpr i32 kClassConstant = 2;
    static constexpr i32 TASK_SERVE = 13, TASK_GO_FLOOR = 14;
    enum State : i32 {
        SERVE_BEGIN = 49,
        SERVE_CHOOSE = 50,
        SERVE_TO_PICK_UP = 51,
        SERVE_PICK_UP = 52,
        SERVE_TO_CUSTOMER = 53,
        SERVE_SERVING = 54,
        SERVE_TO_CLEAR = 55,
        SERVE_CLEAR = 56,
        SERVE_TO_POUR = 57,
        SERVE_POUR = 58,
        SERVE_STEP_ASIDE = 59,
        GO_FLOOR_STAND = 60,
    };
    // What the task parameter says about the job.
    enum Param : i16 {
        PARAM_SERVED = 7,
        PARAM_TRAY_EMPTY = 8,
        PARAM_PICKED_ALL = 10,
        PARAM_COUNTER = 11,
        PARAM_LIFT = 12,
        PARAM_NOTHING = 13,
        PARAM_PICKING = 14,
        PARAM_TRIP = 21,
        PARAM_CLEAR = 22,
        PARAM_POUR = 23,
    };

    UnitServer();

    TaskTable task_table() const override;
    UnitServer* as_server() override { return this; }
    i32 get_class_constant() override { return kClassConstant; }
    i32 get_job_constant() override { return 1; }
    void start_default_task() override;
    void set_default_task() override;

    // The tray's order for the trip: the dish in hand first, the rest by
    // table and chair.
    void sort_deliveries();

    // The ready orders this server may take on its next trip.
    void collect_ready_orders(DynArray& list) const;
    ItemDiningChair* find_chair_to_clear() const;
    ItemDiningChair* find_chair_to_pour() const;

    void serve_dish(const FoodOrder& order);
    void serve_beverage(const FoodOrder& order);
    // The table side: the dish or beverage set down at the order's place,
    // what it replaces counted as dirty dishes.
    static i32 place_dish(const FoodOrder& order);
    static i32 place_beverage(const FoodOrder& order);
    static void clear_table_place(i32 chair);

    // The tray's size from the skill: pow(skill, DDCP) x DDCF + DDCT, at
    // least 1.
    static i16 tray_capacity(float skill);

    static void serve_start(Unit& unit);
    static void serve_process(Unit& unit);
    static void serve_advance(Unit& unit, i16 success);
    static void serve_end(Unit& unit);
    static void serve_extra(Unit& unit);
    static void serve_reinit(Unit& unit);

    // The own field after the carrier's.
    i16 assigned_level = 0;
};
