#pragma once
// A restaurant guest (unit type 1). The factory makes one for every member
// of a visitor group that walks into a firm; the unit keeps the index of its
// visitor record, which holds its gender, name, party, expectations and
// favourite recipe. Everything the guest does inside is a task of the
// customer task table: the meal visit (customer_visit.cpp) and six small
// tasks (customer_tasks.cpp). The dish list and the satisfaction are in
// customer_dishes.cpp, the seated activities and the table food in
// customer_table.cpp, the dish choice and the favourite recipe in
// dish_choice.cpp, the party, table and restroom searches in
// customer_search.cpp. The party is kept as unit ids, never as pointers.
#include "engine/base/dyn_array.h"
#include "game/units/unit.h"

class DialogTextRes;
class Firm;
class ItemDiningChair;
class Opinion;
class Recipe;
class ScriptStatementCompile;
class Visitor;
struct FoodOrder;
struct VisitorGroup;

// Customer task ids; a state number names its task.
enum CustomerTask : i32 {
    UNIT_CUSTOMER_TASK_HAVE_MEAL = 1,
    UNIT_CUSTOMER_TASK_GO_FLOOR = 2,
    UNIT_CUSTOMER_TASK_ENTER = 3,
    UNIT_CUSTOMER_TASK_LEAVE = 4,
    UNIT_CUSTOMER_TASK_SIT_TALK = 5,
    UNIT_CUSTOMER_TASK_GO_RESTROOM = 6,
    UNIT_CUSTOMER_TASK_CELEBRATE = 7,
    DEBUG_CUSTOMER_TASK_HAVE_MEAL = 8,
};

// The visit phase that scripts compare by name.
enum CustomerPhase : u8 {
    PHASE_STARTING = 0,
    PHASE_WAITING = 1,
    PHASE_EATING = 2,
    PHASE_EATEN = 4,
    PHASE_LEAVING = 8,
};
// "STARTING" 0, "WAITING" 1, "EATING" 2, "EATEN" 4, "LEAVING" 8, any case; any other 0.
u8 customer_phase_from_name(const char* name);

// One chosen, ordered, eaten or dropped item of a customer.
struct DishEntry {
    enum Status : i32 { CHOSEN = 0, ORDERED = 1, EATEN = 2, DROPPED = 3 };
    static constexpr u8 kColdBeverage = 16, kHotBeverage = 17;

    i16 item;  // company recipe id of a dish, beverage id of a beverage
    u8 kind;   // cuisine type of a dish; 16 and 17 mark beverages
    float price;
    i16 food_order;
    i32 status;
    i8 score;  // 0..100, -1 not scored

    bool is_beverage() const { return kind == kColdBeverage || kind == kHotBeverage; }
};

// Results of try_add_repeat_dish.
enum RepeatResult : i16 {
    REPEAT_ACCEPTED = 0,
    REPEAT_REFUSED = 1,
    REPEAT_LIST_FULL = 2,
    REPEAT_HAS_FAVOURITE = 3,
    REPEAT_NOT_IN_MOOD = 4,
    REPEAT_POOR_VALUE = 5,
};

// Answers of the dish choice.
enum DishChoice : i16 {
    CHOICE_SET_MENU = -1,
    CHOICE_DISHES = 0,
    CHOICE_NOTHING_WANTED = 1,
    CHOICE_TOO_POOR = 2,
    CHOICE_NOTHING_FITS = 3,
};

class UnitCustomer : public Unit {
public:
    static constexpr i32 kClassConstant = 8;
    static constexpr i32 kMaxDishes = 17;
    static constexpr i32 kMaxParty = 4;
    static constexpr i32 kBudgets = 6;
    static constexpr i32 kOpinionGrow = 20;
    // The messages a visit may post (18 to 21), and the opinions it may
    // form: one of each rule it asks, and the one a more serious opinion
    // replaces.
    static constexpr i32 kMessagesOfAVisit = 4, kOpinionsOfAVisit = 28;
    // A dish or beverage ordered is one order, and one more in the
    // kitchen's list once paid.
    static constexpr i32 kOrdersOfAVisit = 2 * kMaxDishes;
    // Food items a guest's visit may have at once: the dish a server
    // carries, the plate on the table and the bite in the guest's hand.
    static constexpr i32 kFoodItemsOfAVisit = 3;
    // Goods a script may hand a guest in a visit (a sample, a gift).
    static constexpr i32 kGoodsOfAVisit = 1;
    // Target item slots of the visit: the chair sat on and the task's item
    // share the unit's first two; the reception desk is kept in the fourth.
    static constexpr i32 kSeatItem = 0, kTaskItem = 1, kDeskItem = 3;

    // Message flag bits.
    enum MessageFlag : u8 {
        MSG_SET_KIND = 0x03,
        MSG_FOOD_TOO_LATE = 0x04,
        MSG_NOTHING_TO_ORDER = 0x08,
        MSG_PAYMENT_SHOWN = 0x20,
        MSG_REPEAT_MOOD = 0xC0,
    };
    // Visit flag bits (the complaint bits of a customer without a group).
    enum VisitFlag : u8 {
        VISIT_BELOW_STANDARD = 0x01,
        VISIT_ORDER_WAIT_1 = 0x02,
        VISIT_ORDER_WAIT_2 = 0x04,
        VISIT_FOOD_WAIT = 0x08,
        VISIT_BILL_WAIT_1 = 0x10,
        VISIT_BILL_WAIT_2 = 0x20,
    };
    // The visitor group's flags word, shared by every member of a party.
    enum GroupFlag : u16 {
        GROUP_NOTHING = 0x0001,
        GROUP_DESK = 0x0002,
        GROUP_RECEPTION_DONE = 0x0004,
        GROUP_LEAVES = 0x0008,
        GROUP_TABLE = 0x0010,
        GROUP_NO_TABLE = 0x0020,
        GROUP_ORDERED = 0x0040,
        GROUP_PAID = 0x0080,
        GROUP_READY = 0x0100,
        GROUP_ORDER_WAIT_1 = 0x0200,
        GROUP_ORDER_WAIT_2 = 0x0400,
        GROUP_BILL_WAIT_1 = 0x0800,
        GROUP_BILL_WAIT_2 = 0x1000,
        GROUP_CAPTAIN = 0x2000,
    };

    UnitCustomer();
    ~UnitCustomer() override;

    // ---- class operations (unit_customer.cpp) ----------------------------------
    void deinit() override;
    void init_class(i32 a, i32 visitor, i32 c) override;
    void reserve_visit_records();
    void upkeep() override;
    UnitCustomer* as_customer() override { return this; }
    i32 get_class_constant() override { return kClassConstant; }
    void start_default_task() override;
    void choose_pose() override;
    TaskTable task_table() const override;

    // ---- visitor and party -----------------------------------------------------
    Visitor* get_visitor() const;
    Visitor* get_leader_visitor() const;
    UnitCustomer* get_party_leader() const;
    bool is_party_leader() const;
    bool is_follower() const { return !is_party_leader(); }
    VisitorGroup* get_group() const;
    i32 get_party_genders(u8* out) const;
    i16 get_encounter() const;
    u8 is_special_customer() const;
    bool is_special() const { return is_special_customer() != 0; }
    bool has_script() const;
    u8 get_preferred_cuisine() const;
    u8 get_quality_expectation() const;
    i16 get_spending_level() const;
    i16 get_favourite_recipe() const;
    void set_favourite_recipe(i16 recipe);
    float get_budget() const;
    void init_expectations();
    UnitCustomer* party_member(i32 i) const;

    // ---- names -----------------------------------------------------------------
    const char* get_name();
    void pick_random_name();

    // ---- phases and script -----------------------------------------------------
    void set_phase_budgets(i32 index);
    i32 phase_overrun(i32 phase) const;
    // Minutes spent in the phase beyond its budget (below 0 while within).
    float phase_excess(i32 phase) const;
    void close_phase(i32 phase);
    void load_script();
    void free_script();
    void run_script();

    // ---- location queries ------------------------------------------------------
    bool is_at_door() const;
    i32 find_waiting_chair(ItemPlacement* out);
    float get_light_level();

    // ---- dishes, repeat orders and satisfaction (customer_dishes.cpp) ----------
    FoodOrder* get_current_food_order() const;
    float get_current_order_price() const;
    FoodOrder* get_dish_food_order(i32 i) const;
    i16 place_dish_order(i32 i, i32 course);
    i32 find_dish_by_status(i32 status);
    bool has_eaten_dish() const;
    bool ordered_favourite_recipe() const;
    i16 favourite_dish_score() const;
    i16 mean_dish_score(bool beverages_count) const;
    i16 best_eaten_dish() const;
    i16 find_dish_missing_ingredient() const;
    i16 can_add_repeat_dish(bool choose) const;
    i16 try_add_repeat_dish(i16 recipe, float price, i32 chef);
    Opinion* get_opinion(i32 i) const;
    i16 complaint_weight() const;
    float satisfaction() const;
    // What the payment display shows now: coin labels (bit i for label
    // i + 1), their alpha factor and the amount's alpha (0 hidden); false
    // when nothing is drawn.
    struct PaymentDisplay {
        u8 coins;
        float fade;
        float amount_alpha;
        bool amount_green;
    };
    bool payment_display(PaymentDisplay* out);
    // Draws the display over the head; with `boxes`, its amount moved up
    // clear of the amounts already shown this frame (and its place kept).
    void draw_payment_popup(LabelBoxes* boxes = nullptr);
    void pay_bill();

    // ---- seated activities and table food (customer_table.cpp) -----------------
    i32 try_partner_talk();
    i32 try_gesture();
    i32 try_toast();
    i32 try_impatient_gesture();
    i32 try_order_20(i32 a, i32 b);
    i32 try_order_21(i32 a, i32 b);
    i32 try_order_22(i32 a, i32 b);
    i32 try_celebrate();
    i16 find_talk_partner(bool same_group);
    i16 find_toast_partner(bool same_group);
    bool has_food_on_table() const;
    bool can_show_impatience() const;
    bool ate_much(const FoodOrder* order) const;
    bool can_react_to_dish(const FoodOrder* order) const;
    bool can_do_order_20() const;
    bool can_do_order_21() const { return !is_model_class_1_or_6(); }
    bool can_do_order_22() const { return !is_model_class_1_or_6(); }
    bool can_celebrate(bool same_group) const;
    void take_table_food();
    void finish_table_food();
    bool is_model_class_1_or_6() const;
    // The seat chair as a dining chair; null when it is none.
    ItemDiningChair* seat_chair() const;
    // Whether another seated customer passes the party test for an activity.
    bool same_party(const UnitCustomer& other, bool same_group) const;

    // ---- the meal visit (customer_visit.cpp) -----------------------------------
    void choose_activity(i32 options);
    void release_seat();
    void release_desk();

    // ---- dish choice and favourite recipe (dish_choice.cpp) --------------------
    i16 choose_dishes(bool count_demand);
    i16 choose_set_menu(bool count_demand);
    i16 choose_dishes_group1(bool count_demand);
    i16 choose_dishes_group2(bool count_demand);
    i16 choose_dishes_group3(bool count_demand);
    i32 add_dish(i16 menu_index, bool dish, bool count_demand);
    void remove_dish(i32 i);
    void clear_dishes();
    i32 is_dish_available(i32 i) const;
    i16 choose_favourite_recipe();
    void favourite_class_group1(i16* cuisine_class, i16* type);
    void favourite_class_group2(i16* cuisine_class, i16* type);
    void favourite_class_group3(i16* cuisine_class, i16* type);

    // ---- party, table and restroom search (customer_search.cpp) ----------------
    void refresh_party();
    i32 find_party_table(ItemPlacement* placement, i16* chairs);
    i32 find_restroom_item(ItemPlacement* placement);

    // ---- the record -------------------------------------------------------------
    // Read by the customer's step every tick (the script check, the
    // complaints, the walk pose), so they stand together at the start of
    // the customer's part, beside the unit's last fields; the saved order
    // is the field table's, not this one.
    ScriptStatementCompile* script = nullptr;  // the visitor's event script, compiled
    i32 visitor_index = 0;
    // `visitor_script_changes()` when the step last found no script to run.
    u32 script_changes_seen = 0;
    // Set by a load: the saved game held this guest, whose script (unless
    // its visitor was given a new one) already ran its first steps then.
    // The compiled tree is not saved, so the next step compiles it anew and
    // skips its opening INIT instead of giving and saying it all again.
    bool script_began_before_load = false;
    DynArray opinions;                      // i16 opinion ids
    DialogTextRes* script_texts = nullptr;  // its dialogue texts, when they exist
    i16 first_name = 0, last_name = 0;
    u8 phase = PHASE_STARTING;
    float arrival_stamp = 0, desk_stamp = 0, seated_stamp = 0, order_taken_stamp = 0, order_placed_stamp = 0,
          served_stamp = 0, spare_stamp = 0, food_ready_stamp = 0, eaten_stamp = 0, paid_stamp = 0, phase5_stamp = 0,
          ready_stamp = 0, stood_up_stamp = 0;
    float budgets[kBudgets] = {};
    i32 resume_state = 0;
    DishEntry dishes[kMaxDishes] = {};
    DishEntry trials[kMaxDishes] = {};
    i16 dish_count = 0, trial_count = 0;
    i16 repeat_dish = 0;
    float repeat_price = 0;
    i16 party[kMaxParty] = {};  // unit ids
    i16 party_count = 0;
    u8 message_flags = 0;
    u8 visit_flags = 0;
    float visit_start = 0;
    float bill_amount = 0;
    i16 current_food_order = 0;

private:
    // The city record of the visitor's city; null when none.
    const struct CityRecord* visitor_city() const;
    // A picked dish entry of the menu, as the choice collects it.
    friend struct DishPicker;
};

// The customer task handlers (customer_tasks.cpp and customer_visit.cpp).
extern const TaskHandlers kCustomerTaskHandlers[8];

// Gives `unit` the use of `item` (on) or takes it back (off); slot -1 any.
void customer_item_use(Unit& unit, i32 item, bool on, i32 slot);
// The variant of an item definition (0 the definition itself), found by the
// variant's suffix on its name; 0 when none.
i32 item_variant(i32 info, i32 variant);
