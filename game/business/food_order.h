#pragma once
// Food orders and food lifts. An order is one customer's order of one dish
// or one beverage from the firm's menu; its id sits in the firm's customer
// order list while chefs, servers and kitchen porters move it through its
// states, and a paid order is copied to the kitchen list for the day's
// settlement. A food lift ties the lift items of every storey of a firm
// together and carries dishes from the kitchen; at most "FOODLIFT"
// maxOrder orders wait at one lift.
#include "engine/base/dyn_array.h"
#include "engine/base/record_pool.h"
#include "engine/base/types.h"

class FoodMenuBeverage;
class FoodMenuDish;
class ItemFoodLift;

// Order states, in the order an order goes through them.
enum FoodOrderState : i32 {
    ORDER_ORDERED = 0,
    ORDER_COOKING = 1,
    ORDER_COOKED = 2,
    ORDER_ON_ITS_WAY = 3,
    ORDER_SERVED = 4,
    ORDER_PAID = 5,
    ORDER_CANCELLED = 6,
};

// Whether the unit is a customer waiting for food (started and not yet
// leaving). It reads the unit, so it is defined with the customers
// (game/units/unit_customer.cpp); the firms call it through people_hooks.
bool customer_awaits_food(i32 unit_id);
// Asks the memory for the lines that question reads; changes nothing.
void read_ahead_customer(i32 unit_id);

// What `FoodOrder::validate` finds wrong, first match wins.
enum FoodOrderFault : i32 {
    ORDER_VALID = 0,
    ORDER_DISH_GONE = 1,
    ORDER_BEVERAGE_GONE = 2,
    ORDER_CUSTOMER_GONE = 3,
    ORDER_TABLE_GONE = 4,
    ORDER_FIRM_GONE = 5,
};

// What the customer's order gives a new order.
struct FoodOrderSpec {
    i16 customer = 0;
    float time_ordered = 0;
    i32 table = 0;
    i16 firm = 0;
    u8 course = 1;
    float price = 0;
    u8 set_menu = 0;
    FoodMenuDish* dish = nullptr;
    FoodMenuBeverage* beverage = nullptr;
};

struct FoodOrder {
    static constexpr i32 kStepSlots = 5;

    void clear();
    void deinit() {}
    void init(const FoodOrderSpec& spec);
    i32 validate() const;
    bool is_beverage_order() const { return recipe_id == 0; }
    // The slot the step went into (1-based); 0 when all are used.
    i32 add_step(i16 order_id);
    i32 step_count() const;
    void clear_steps();
    i16 get_step(i32 i) const { return i >= 1 && i <= kStepSlots ? steps[i - 1] : 0; }

    u8 in_use;
    i16 id;
    // Given by the array when the order is added, unique for the run: a
    // reference that keeps it can tell the order from a later one that
    // reuses its id.
    float stamp;
    i32 state;  // FoodOrderState
    FoodMenuDish* dish;
    FoodMenuBeverage* beverage;
    i16 customer;
    float time_ordered;
    float time_cooked;
    i32 table;
    i16 firm;
    u8 course;
    i16 recipe_id;
    i16 beverage_id;
    i16 chef;
    i16 pick_up_room;
    i16 server;
    i16 porter;
    i32 lift;
    i16 food_rating;  // -1 until cooked
    float price;
    u8 served_along;
    u8 set_menu;
    i16 steps[kStepSlots];
};

class FoodOrderArray {
public:
    static constexpr i32 kGrowStep = 200;

    FoodOrderArray() : pool(i32(sizeof(FoodOrder))) { array.init(i32(sizeof(FoodOrder*)), kGrowStep, 0, 0); }
    ~FoodOrderArray() { deinit(); }
    FoodOrderArray(const FoodOrderArray&) = delete;
    FoodOrderArray& operator=(const FoodOrderArray&) = delete;

    void init() {}
    // A copy of the order under a new id, which the copy keeps; the id.
    i32 add(const FoodOrder& order);
    void del(i32 id);
    // Null outside 1..size() and for deleted ids.
    FoodOrder* get(i32 id) const;
    i32 size() const { return array.count; }
    void deinit();
    // Makes room for `n` more orders, so that placing them allocates
    // nothing (a guest's arrival makes room for what its visit may order).
    void reserve(i32 n);

    // The slots themselves, for saved games.
    DynArrayB& slots() { return array; }

private:
    DynArrayB array;
    // Orders come and go with every dish: their blocks are used again.
    RecordPool pool;
    float next_stamp = 0;
};

class FoodLift {
public:
    static constexpr i32 kItemGrow = 2;

    FoodLift() { items.init(i32(sizeof(i32)), kItemGrow, 0); }
    FoodLift(const FoodLift&) = delete;
    FoodLift& operator=(const FoodLift&) = delete;

    // The i-th lift item (1-based); null outside the list or for an item
    // that is gone or no lift.
    ItemFoodLift* get_lift_item(i32 i) const;
    i32 item_count() const { return items.count; }
    void add_item(i32 item_id) { items.append(&item_id); }
    // Takes the item out of the list; true when the list is then empty.
    bool remove_item(i32 item_id);
    // Orders of the firm waiting at the lift (cooked or on their way).
    i32 count_open_orders() const;
    // How many more orders the lift takes now (maxOrder less the open ones).
    i32 free_capacity() const;
    bool is_busy() const;

    i16 id = 0;
    i16 firm_id = 0;
    DynArray items;  // i32 item ids, one per storey
};

class FoodLiftArray {
public:
    static constexpr i32 kGrowStep = 10;

    FoodLiftArray() { array.init(i32(sizeof(FoodLift*)), kGrowStep, 0, 0); }
    ~FoodLiftArray() { deinit(); }
    FoodLiftArray(const FoodLiftArray&) = delete;
    FoodLiftArray& operator=(const FoodLiftArray&) = delete;

    void init() {}
    // A lift for the firm, listed with the firm; its id.
    i32 add(i16 firm_id);
    void del(i32 id);
    FoodLift* get(i32 id) const;
    i32 size() const { return array.count; }
    void deinit();

    // The slots themselves, for saved games.
    DynArrayB& slots() { return array; }

private:
    DynArrayB array;
};

extern FoodOrderArray food_order_array;
extern FoodLiftArray food_lift_array;

// "FOODLIFT" maxOrder, read with the resources.
extern i16 food_lift_max_order;
void load_food_lift_constants();
void release_food_lift_constants();
