#pragma once
// A restaurant (`Firm`): a building on a city map that also owns its
// storeys, its orders, messages and performance groups, lists the people,
// rooms, opinions and food lifts inside it, and carries its ratings,
// monthly statistics, finance books and opening hours.
//
// The firm's own part is one flat block of plain fields (`FirmRecord`)
// that a saved game writes byte for byte, so it is packed and its size
// checked; the nine id lists follow it. Opening hours and the per-tick
// step are in firm_process.cpp, the storeys and fixed items in
// firm_floors.cpp, the floor files in floor_file.h.
#include "engine/base/dyn_array.h"
#include "game/business/group_base.h"
#include "game/city/building.h"

class Floor;
class FoodLift;
class FoodMenu;
class FoodMenuBeverage;
class FoodMenuDish;
class Franchise;
class Item;
class PerformGroup;
class Unit;
class GroupBase;
struct FoodOrder;

constexpr i32 FIRM_NAME_LEN = 64;
constexpr i32 FIRM_UNIFORM_SLOTS = 4;
constexpr i32 FIRM_HISTORY_MONTHS = FINANCE_HISTORY_MONTHS;

// Opening switch and opening states.
enum FirmOpenSwitch : i8 { FIRM_NEVER_OPENED = -1, FIRM_CLOSED_BY_PLAYER = 0, FIRM_OPEN_FOR_BUSINESS = 1 };
enum FirmOpenState : i32 { FIRM_OPEN = 0, FIRM_CLOSING = 1, FIRM_CLOSED = 2, FIRM_LAST_CUSTOMERS = 3 };
// Processing of the people inside: all every tick, or a quota per tick.
enum FirmProcessMode : u8 { FIRM_PROCESS_ALL = 1, FIRM_PROCESS_QUOTA = 2 };

#pragma pack(push, 1)
struct FirmUniformSlot {
    i16 unit_type;
    i16 uniform_id;  // 0 for a free slot
};

struct FirmRecord {
    u8 new_message;
    i16 group_id;
    i16 franchise_id;
    i16 storeys_above;  // at and above street level
    i32 lobby_door_id;
    // The visit counts and the visitor accumulator (kept beside the record)
    // as a saved game holds them: copied in by a save, out by a load.
    i32 saved_customers;
    float saved_takings;
    i32 door_path_node;
    i32 door_path_node_2;
    char name[FIRM_NAME_LEN + 1];
    i16 rest_name_id;  // in RESTNAME; 0 when typed or given
    u8 cuisine_class;
    u8 second_class;
    u8 alcohol_licence;
    u8 firm_type;  // 0-based FIRM row
    float open_time;
    float close_time;
    float state_change_time;
    float last_admission_time;
    float next_open_time;
    float next_close_time;
    float next_last_admission_time;
    i32 founding_day;
    // Stored and carried by saves, read by nothing: 0 from construction.
    u8 unused_130;
    i16 stage_perfect_visits;
    u8 overall_rating;
    i32 groups_today;
    i32 general_pool_customers;
    i32 type_pool_customers;
    float saved_visitor_accumulator;
    u8 food_samples;
    float food_rating;
    u8 unused_155;  // stored, read by nothing: 0 from construction
    float service_rating;
    u8 comfort_rating;
    u8 decoration_rating;
    u8 music_rating;
    u8 view_rating_score;
    u8 performance_rating;
    u8 environment_rating;
    i16 price_rating;
    float complaint_level;
    u8 satisfaction_samples;
    float satisfaction;
    i16 perfect_visits;
    i16 satisfaction_level;
    float level_attraction_bonus;
    float level_customer_bonus;
    u8 exclusivity_rating;
    i16 dirty_items;
    u8 table_sharing;
    u8 interior_shown;
    float interior_hidden_time;
    u8 process_mode;
    i16 unit_cursor;
    i32 saved_dishes_asked;
    i32 saved_beverages_asked;
    i32 saved_served;
    i16 unit_quota;
    i16 saved_repeat_orders;
    float month_bill_total;
    i32 month_open_minutes;
    float last_occupancy_time;
    i16 month_courses;
    // The monthly statistics; entry 119 is the running month.
    MonthlyHistory history;
    float market_share_history[FIRM_HISTORY_MONTHS];
    float category_history[FINANCE_CATEGORY_COUNT][FIRM_HISTORY_MONTHS];
    i8 open_switch;  // FirmOpenSwitch
    u8 light_refresh;
    float light_level;
    float light_open;
    float light_closed;
    float income_history[FIRM_HISTORY_MONTHS];
    float expense_history[FIRM_HISTORY_MONTHS];
    float month_totals[FINANCE_CATEGORY_COUNT];
    float year_totals[FINANCE_CATEGORY_COUNT];
    float last_month_totals[FINANCE_CATEGORY_COUNT];
    float last_year_totals[FINANCE_CATEGORY_COUNT];
    float balance[BALANCE_ASSET_COUNT];
    float today_bookings[FINANCE_CATEGORY_COUNT];
    float today_balance[FINANCE_BALANCE_COUNT];
    i16 food_menu_id;
    float last_drift_time;
    float last_intake_time;
    u8 attraction;
    float awareness;
    float chef_reputation;
    float chef_reputation_target;
    float satisfaction_part;
    float satisfaction_part_target;
    float advert_budget;
    // Two settings set to 1 at creation and carried by saves; nothing reads them.
    u8 unused_setting_a;
    float attraction_drift_rate;
    float training_budget;
    u8 unused_setting_b;  // as unused_setting_a
    FirmUniformSlot uniforms[FIRM_UNIFORM_SLOTS];
    i32 created_position[3];
    u8 footprint_w;
    u8 footprint_h;
    i32 open_state;  // FirmOpenState
    i16 layout_floor_id;
    u32 script_handle;  // 1 while a restaurant script is attached, else 0
    u8 script_flag;
    i32 playing_group;
};
#pragma pack(pop)
static_assert(sizeof(FirmRecord) == 14919, "the firm's saved block is 14919 bytes");

// The performance cap of hired groups rated r1..rn: 1 - cap / 100 is the
// product of 1 - r / 100 over them; 0 without groups.
float combine_group_ratings(const float* ratings, i32 n);

// The settings a new or rebuilt firm takes, as the occupier array passes
// them on.
struct FirmSettings {
    i16 storeys = 1;        // all storeys, basements included
    i16 storeys_above = 1;  // at and above street level
    i16 group_id = 0;
    u8 cuisine_class = 0;
    u8 second_class = 0;
    u8 firm_type = 0;
    const char* name = "";
    i16 franchise_id = 0;
    i32 layout_file = 0;
    i16 view_rating = 0;
};

class AiRestaurantScript;

class Firm : public Building, public FirmRecord {
public:
    static constexpr i32 kFloorGrow = 2, kUnitGrow = 31, kRoomGrow = 20, kOrderGrow = 40, kKitchenOrderGrow = 20,
                         kOpinionGrow = 32, kFoodLiftGrow = 1, kMessageGrow = 20, kPerformGroupGrow = 1;
    // An interior not shown for longer than this (game minutes) drops the
    // firm to quota processing.
    static constexpr float kShownGraceMinutes = 5.0f;
    // The id lists a saved game holds, in the firm's order.
    static constexpr i32 kSavedLists = 9;

    Firm();
    ~Firm() override;

    void init(i16 city_id, float x, float y, float z, float angle, i16 record, const FirmSettings& settings);
    void deinit() override;
    // The building's part, the flat record, the nine id lists and the
    // script's name (firm_save.cpp).
    i32 save(File& file) override;
    i32 load(File& file) override;
    Firm* as_firm() override { return this; }

    // Identity.
    const char* get_name() const { return name; }
    const char* get_name_suffix() const;
    // The name and its suffix, in a buffer shared by every caller.
    const char* get_full_name() const;
    void set_name(const char* text);
    void set_name_from_table(i32 n);
    GroupBase* get_group() const;
    // The player's company of the firm; null for a computer company's.
    GroupBase* get_player_company() const;
    bool is_ai_owned() const;
    i32 get_main_floor_index() const { return storeys - storeys_above + 1; }
    bool apply_layout_file(i32 index);

    // Lists: 1-based; nothing for an index outside the list or an id its
    // array does not hold.
    i32 floor_count() const { return floors.count; }
    i16 get_floor_id(i32 i) const;
    Floor* get_floor(i32 i) const;
    // The stair item that storey i keeps; nothing without one.
    Item* get_floor_stair(i32 i) const;
    Floor* get_layout_floor();
    Floor* find_layout_floor() const;
    i32 unit_count() const { return units.count; }
    i16 get_unit_id(i32 i) const;
    // Both keep the staff list below with `units`. A chef leaving also takes
    // back what the menu's dishes reserved of its stock. Defined with the
    // units (game/units/firm_units.cpp).
    void add_unit_id(i16 unit_id, bool staff);
    void remove_unit_id(i16 unit_id, bool staff);
    // What the ratings read of a staff member, copied out of its unit.
    struct StaffView {
        i32 unit_id = 0;
        i16 unit_type = 0;
        bool chef = false;
        u8 reputation = 0;
        float skill = 0;
    };
    // The firm's staff among its units: the ids of `units` whose unit is a
    // staff member, in the same order (an id listed twice there is listed
    // twice here). The ratings read the staff at every guest's leave, and a
    // walk over `units` would read every guest's record to pass it by. Kept
    // as units join and leave the firm; built again from `units` by the
    // first reader after a load, or after a staff member came to an id
    // anywhere (UnitArray::staff_stamp), as that id may be one the list
    // holds. The count brings the list up to date; the views read it.
    // Defined with the units (game/units/firm_staff_units.cpp).
    i32 staff_list_count() const;
    // Staff member i (1..staff_list_count()) of the list; false when its
    // unit is none or no staff member (gone since it was listed).
    bool get_staff_view(i32 i, StaffView* out) const;
    // The list is built again at the next count (a load replaced `units`).
    void mark_staff_list_stale() { staff_list_stale = true; }
    i32 room_count() const { return rooms.count; }
    i16 get_room_id(i32 i) const;
    i32 add_room_id(i16 room_id);
    void remove_room_id(i32 i);
    i32 message_count() const { return messages.count; }
    i16 get_message_id(i32 i) const;
    // The 1-based position of a message id in the list; 0 when absent.
    i32 find_message(i16 message_id) const;
    // The new message's id; 0 when none was made.
    i32 add_message(u16 message_kind, const char* text);
    void remove_message(i32 i);
    void add_opinion_id(i16 opinion_id);
    void remove_opinion_id(i32 i);
    i16 get_opinion_id(i32 i) const;

    // Settings a franchise shares.
    float get_advert_budget() const { return advert_budget; }
    void set_advert_budget(float v) { advert_budget = v; }
    float get_training_budget() const { return training_budget; }
    void set_training_budget(float v) { training_budget = v; }
    // A member of one of the player's franchises shows the franchise's.
    u8 get_customer_attraction() const;
    void buy_alcohol_licence();

    // Opening hours and the per-tick step (firm_process.cpp). With `share`
    // false the tick's figures are not averaged over the franchise and the
    // company: FirmArray::process does that once for all of its firms.
    void process(bool share = true);
    void set_process_mode(u8 mode) { process_mode = mode; }
    void set_interior_shown(bool shown);
    bool in_opening_hours() const;
    bool in_last_admission_hour() const;
    float get_opening_hours() const;
    bool accepts_walker() const;
    void set_light_level(float level);
    void set_open_switch(i8 value) { open_switch = value; }
    void process_opening_hours();
    bool open();
    bool reopen() { return open(); }
    bool reopen_after_closing() { return open(); }
    bool begin_closing();
    bool close_when_empty();
    void close();
    // The people's part of the tick, of opening and of closing is defined
    // with the people (game/units/firm_units.cpp).
    void process_units();
    // Takes a unit that set its removed flag out of the firm: off its floor,
    // and a departing guest's group back onto the street.
    void release_leaving_unit(Unit& unit);
    // At opening: a unit on the layout floor comes down to the first floor;
    // kitchen staff go to their kitchen, the others out of the rooms.
    void send_to_post(Unit& unit);
    bool on_layout_floor(const Unit& unit) const;
    // Chefs, kitchen hands and kitchen porters work in the kitchen.
    static constexpr i32 kChefType = 2, kKitchenHandType = 3, kPorterType = 9;
    static bool is_kitchen_staff(i32 unit_type) {
        return unit_type == kChefType || unit_type == kKitchenHandType || unit_type == kPorterType;
    }
    void process_perform_groups();
    // The group in its show nearest the camera whose sound can play; null when none.
    PerformGroup* nearest_sounding_group() const;
    void refresh_lights();
    void detach_walkers(bool also_departed);
    void find_door_path_node();
    // The lobby door's centre in the world; false without a door.
    bool door_centre(D3DVECTOR* out) const;
    // The day, month and year steps the firm array hands on.
    void next_day(i32 days);
    void next_month();
    void next_year();

    // Storeys and fixed items (firm_floors.cpp).
    void build_floors();
    void build_layout_floor();
    void delete_layout_floor();
    void delete_floors();
    void place_lobby_door();
    void place_stairs();
    void place_windows();
    bool get_door_waiting_area(i32* x1, i32* y1, i32* x2, i32* y2) const;

    // Items on the floors of a class and type (0 matches any type).
    i32 count_items(i32 item_class, i32 item_type) const;

    // The menu, the orders and the food lifts (firm_orders.cpp); lookups
    // answer nothing outside the lists or for ids their arrays do not hold.
    FoodMenu* get_food_menu() const;
    // The order copied into the order array and listed; its id, 0 none.
    i32 add_customer_order(const FoodOrder& order);
    FoodOrder* get_order(i32 i) const;
    void remove_order(i32 i);
    // Drops paid, cancelled and invalid orders; a paid one goes to the
    // kitchen orders first, for the day's settlement.
    void sweep_orders();
    i32 add_kitchen_order(const FoodOrder& order);
    FoodOrder* get_kitchen_order(i32 i) const;
    void remove_kitchen_order(i32 i);
    FoodLift* get_food_lift(i32 i) const;
    // What closing does with the orders and the places: open orders are
    // cancelled when closing begins; at the close every order goes, every
    // dining chair's place is reset and every item lets its users go.
    void cancel_open_orders();
    void clear_orders_and_places();
    // Franchise membership; the firm's leave deletes a franchise it empties.
    Franchise* get_franchise() const;
    void set_franchise(i16 new_franchise_id);
    void leave_franchise();

    // The firm's own books (firm_books.cpp); a booking that concerns the
    // firm goes through book_income / book_expense, which also book its
    // franchise and, for the player's firms, the company, or through
    // book_bill, which books a customer's bill in the firm's, its owning
    // company's (whichever company owns it) and its franchise's books.
    void add_income(i32 category, float amount, bool repeat);
    void add_expense(i32 category, float amount, bool repeat);
    void add_to_category(i32 category, float amount, bool repeat);
    void add_balance(i32 category, float amount, bool repeat);
    void transfer_between_categories(i32 to, i32 from, float amount, bool repeat);
    void book_income(i32 category, float amount);
    void book_expense(i32 category, float amount);
    void book_bill(float takings, float food_cost, float beverage_cost);
    float get_month_figure(i32 category) const;
    float get_last_month_figure(i32 category) const;
    float get_last_month_profit() const;

    // Ratings (firm_ratings.cpp). Each update writes the running month's
    // entry and the franchise's and player company's averages; a computer
    // company's firm keeps what its script gave it.
    u8 update_overall_rating();
    float get_star_rating(i32 months_back) const;
    void add_food_rating_sample(float quality, bool uncounted);
    void update_staff_rating();
    void adjust_complaint_level(i8 step);
    void calc_comfort_rating();
    void calc_decoration_rating();
    void calc_music_rating();
    void calc_view_rating();
    void calc_performance_rating(i32 group_type);
    void cap_performance_rating();
    void update_environment_rating();
    void update_price_rating();
    void update_exclusivity_rating();
    void add_satisfaction_sample(float value);
    void record_satisfaction(bool share = true);
    bool is_top_level() const;
    float level_target() const;
    static float level_target_of(i32 level);
    bool can_level_up() const;
    void level_up();
    void add_awareness(float spend, float bonus_percent);
    void calc_chef_reputation();
    void calc_satisfaction_part();
    void drift_attraction();
    void update_customer_attraction();
    i32 popularity_bonus() const;
    float get_seat_occupancy() const;
    void sample_seat_occupancy(bool share = true);
    void update_hourly_profit(bool share = true);
    // Satisfaction, seat occupancy and hourly profit averaged over the
    // franchise's members and the company's firms (either may be null);
    // `share_all_tick_averages` does so for every franchise of the player
    // and every player company.
    static void share_tick_averages(Franchise* fr, GroupBase* g);
    static void share_all_tick_averages();
    // The customer's payment records what it paid for: the dish's food
    // rating, the city's recipe statistics and the menu entry's counts.
    void book_served_order(i32 order_id);
    void record_dish_served(const FoodOrder& order);
    void record_beverage_served(FoodMenuBeverage& beverage, float price);
    i32 fixed_rating() const { return 50; }
    float rating_score() const;

    // Customer intake (firm_intake.cpp).
    void customer_intake_step();
    i32 get_customer_capacity() const;
    void count_arriving_walker() { ++groups_today; }
    void return_customers();
    void fill_base_demand();
    bool has_customers_on_the_way() const;
    float pool_share(i32 kind) const;
    i32 base_demand() const;
    i32 max_demand() const;
    i32 type_pool_kind() const;
    void lose_to_pool();
    void draw_from_pool();
    void draw_from_competitors();

    // Staff, uniforms and menu queries (firm_staff.cpp; the training, a new
    // uniform put on, the reseating, the count of a kind and the noise read
    // the units and are defined with them, in game/units/firm_staff_units.cpp).
    void train_staff(float amount);
    void choose_uniforms();
    bool set_uniform(i16 unit_type, i16 uniform);
    i16 get_uniform(i16 unit_type) const;
    void change_uniform(i16 unit_type, i16 uniform);
    bool find_spot_for_unit_kind(i32 unit_type, i32* x, i32* y, i16* floor_id, float* height);
    bool may_hire_staff_kind(i32 unit_type) const;
    // The firm's units of the type.
    i32 count_units_of_type(i32 unit_type) const;
    void reseat_units();
    float light_surplus() const;
    i32 count_off_cuisine_dishes() const;
    bool all_dishes_in_cuisine() const { return count_off_cuisine_dishes() == 0; }
    float average_dish_price() const;
    bool offers_alcohol_range() const;
    bool meets_firm_type_menu() const;
    bool meets_course_minimums() const;
    float noise_level(const void* customer) const;

    // Day and month close (firm_close.cpp; the staff's month, their pay and
    // the chef's part of a kitchen order read the units and are defined with
    // them, in game/units/firm_staff_units.cpp).
    float sum_accrued_pay() const;
    float sum_performance_fees() const;
    float get_upkeep() const;
    float sum_cost_components() const;
    void pay_staff(i16 unit_id);
    // A staff member's pay owed, handed over and cleared; false for a unit
    // that is no staff member or a chef with linked chefs, who keeps it.
    bool take_owed_wage(i16 unit_id, float* wage);
    // The staff's month: morale, resignations and the mentor's teaching.
    void staff_month();
    void pay_performance_group(i16 group_id);

    // Hired performance groups (firm_perform.cpp).
    i16 add_perform_group(i32 group_type);
    void remove_perform_group(i32 i);
    i16 get_perform_group_id(i32 i) const;
    // One of the restaurant's engaged groups is of that PERFG row.
    bool has_perform_group_of(i32 group_row) const;
    PerformGroup* get_perform_group(i32 i) const;
    // The cap the hired groups' ratings put on the performance rating.
    float performance_cap() const;
    void repeat_day_bookings(i32 days);
    void settle_kitchen_orders(i32 days);
    // The order's chef checks it; a dish or beverage gone from the menu is
    // replaced by the most served dish of its cuisine type, or a beverage
    // of its group, and what is served is booked.
    void settle_kitchen_order(const FoodOrder& order);
    // The order's chef, when it cooks for this firm, checks the order: it
    // kept the dish or beverage, or it must be replaced; `chef_id` is the
    // chef's unit id.
    enum class ChefCheck : u8 { NO_CHEF, REPLACED, KEPT };
    ChefCheck chef_check_order(const FoodOrder& order, i32* chef_id);
    // The chef gains skill from cooking the dish.
    void chef_learns_dish(i32 chef_id, i16 recipe_id);
    FoodMenuDish* substitute_dish(const FoodMenu& menu, i16 ordered_recipe) const;
    FoodMenuBeverage* substitute_beverage(const FoodMenu& menu, i16 ordered_beverage) const;
    void update_average_bill();
    void update_customers_per_seat();
    void update_fulfilment();
    float update_market_share();

    // List n (0..8) of the saved order: floors, units, rooms, customer
    // orders, kitchen orders, opinions, food lifts, messages, performance
    // groups; null outside.
    DynArray* saved_list(i32 n);
    DynArray floors;
    DynArray units;
    DynArray rooms;
    DynArray customer_orders;
    DynArray kitchen_orders;
    DynArray opinions;
    DynArray food_lifts;
    DynArray messages;
    DynArray perform_groups;
    // The staff list (not saved): stale until built; see staff_list_count.
    mutable DynArray staff_list;
    mutable u32 staff_list_stamp = 0;
    mutable bool staff_list_stale = true;
    // Visitors owed to the firm by the city's visitor step, in fractions of
    // a visitor; a group leaves once one or more have gathered.
    float visitor_accumulator = 0.0f;

    // Units in the list that are not staff, counted as they come and go.
    i16 customer_count = 0;

    // What the customers' visits count (firm_customers.cpp): seated
    // customers, dishes and beverages asked for, customers served, repeat
    // orders and takings, and the share of repeat orders per seated
    // customer. They are running totals since the restaurant opened, not
    // the day's: neither the day's close (which clears only the groups
    // arrived today and the complaint level) nor the month's resets them.
    // The running month's statistics move with them: a seated
    // party counts as customers served, a served customer starting to eat
    // as a course served. Saved in the record's unused bytes (firm_save.cpp).
    struct VisitCounts {
        i32 customers = 0;
        i32 dishes_asked = 0;
        i32 beverages_asked = 0;
        i32 served = 0;
        i32 repeat_orders = 0;
        float takings = 0;
        float repeat_ratio = 0;
    } visit_counts;
    void count_seated_customers(i32 n);
    void count_asked(bool dish);
    void count_served_customer();
    void count_repeat_order();
    void update_repeat_ratio();
    void add_customer_takings(float amount);

    // How the guests' visits ended, counted as each guest walks in and out
    // (firm_customers.cpp): for a count of the running game only, so that a
    // run can tell why guests went without paying; not saved.
    enum VisitEnd : u8 {
        VISIT_PAID = 0,
        VISIT_LEFT_FOOD = 1,   // ordered; left before the food came
        VISIT_LEFT_TABLE = 2,  // left before sitting down: no free table, nobody to receive them
        VISIT_LEFT_ORDER = 3,  // seated; left unserved: the order or the bill never taken
        VISIT_LEFT_MENU = 4,   // nothing on the menu that fitted taste or purse
        VISIT_END_KINDS = 5,
    };
    struct VisitEnds {
        i32 arrived = 0;
        i32 ended[VISIT_END_KINDS] = {};
    } visit_ends;
    void count_arrival() { ++visit_ends.arrived; }
    void count_visit_end(VisitEnd end) { ++visit_ends.ended[end]; }

    // The restaurant script of a computer company's firm: made from
    // name + ".TXT" in the firm-script archive and, when `apply` is set,
    // written into the firm. A script already attached is replaced. Defined
    // with the scripts (game/script/firm_script.cpp).
    void attach_script(const char* script_name, bool apply);
    void release_script();
    // The attached script's name ("" for none or a name too long to keep).
    const char* get_script_name() const;
    AiRestaurantScript* restaurant_script = nullptr;
    // At opening: every staff member to its post; how many receptionists.
    // At closing: the customers leave, the others wait on the layout floor.
    // Defined with the units (game/units/firm_units.cpp) and asked through
    // game/business/people_hooks.h.
    i32 send_staff_to_posts();
    void stop_units_for_closing();

private:
    void init_lists();
    bool has_customers() const;
    // One unit of the tick's step; true when it was released (the list
    // closed up over it).
    bool step_unit(i32 i);
    // Closes at once without customers inside, else waits for the last of
    // them (state 3); true when closed.
    bool close_or_wait();
    // A storey from a layout, added to the floor array; its id, 0 when the
    // layout gives none.
    i16 add_storey(const u8* data, i32 size, u8 kind, i16 level);
    // A storey from a ".BMR" file, appended to `list` (the layout floor
    // when null).
    bool add_bitmap_storey(const char* path, const BuildingRecord* record, i16 level, DynArray* list);
};
