#pragma once
// A person on a floor: every customer, member of staff, performer, the
// player's avatar and the characters of story scenes. A unit stands on a
// 2 x 2 footprint of its floor's cells at a position in world units (16 per
// cell), runs one task at a time with up to three set aside, carries out
// orders through actions (one animation each), holds props and plays clips.
// Units live in `unit_array` under their 1-based id and name everything else
// (floors, items, other units) by id, never by pointer.
//
// This header holds the record and the operations of every unit; the class
// tree (customer, staff and the rest) is unit_classes.h. The operations are
// defined by concern: unit.cpp (placement, used items, facing, story
// characters), unit_tasks.cpp, unit_order_engine.cpp, unit_orders_*.cpp,
// unit_walk.cpp, unit_props.cpp and unit_clip.cpp.
#include "engine/app/world_object.h"
#include "engine/base/angle.h"
#include "engine/base/dyn_array.h"
#include "game/interior/path_finder.h"
#include "game/res/unit_appearance.h"
#include "game/res/unit_types.h"
#include "game/res/story_characters.h"
#include "game/units/unit_order.h"
#include "platform/d3d9types.h"

class Actor;
class AnimDef;
class Item;
class ItemDiningChair;
class Firm;
class Floor;
class MorphKeyframeList;
class UnitCaptain;
class UnitChef;
class UnitCustomer;
class UnitPerform;
class UnitPlayer;
class UnitPorter;
class UnitRecept;
class UnitServer;
class UnitStaff;
struct ItemPlacement;
struct MorphKeyframe;
struct UnitMorph;

#pragma pack(push, 1)
// One task with its state; saved byte for byte.
struct UnitTask {
    i32 id;
    i16 param;
    u32 start_time;
    i32 state;
    i32 prev_state;
    u8 retries;

    void clear() { *this = UnitTask{}; }
};
static_assert(sizeof(UnitTask) == 19, "a task record is 19 bytes");

// One held prop (unit_props.cpp).
struct UnitProp {
    i32 item;
    i8 fade;
    i32 point;
    u8 keep;
    float offset[3];
    float values[3];
};
static_assert(sizeof(UnitProp) == 34, "a prop is 34 bytes");

// The repeats left of a clip block that repeats a number of times.
struct ClipCounter {
    i16 block;
    i16 repeats;
};

struct UsedItem {
    i32 item;
    i16 animation;
    u32 start;
};
#pragma pack(pop)

struct CellPoint {
    i16 x, y;
};

// A task's four handlers (the server's records add two); null does nothing.
struct TaskHandlers {
    void (*start)(Unit&);
    void (*process)(Unit&);
    void (*advance)(Unit&, i16);
    void (*end)(Unit&);
    void (*extra)(Unit&);
    void (*reinit)(Unit&);
};
// A class's handler records for its task ids first .. first + count - 1.
struct TaskTable {
    i32 first;
    i32 count;
    const TaskHandlers* handlers;
};

// The person animations a unique model draws in its own way: its idle pose
// for the standing ones, its walk for the walks, and for a heavy build the
// heavy variants of the seated idle and of the chef's talk.
enum UniquePoseAnimation : i16 {
    kPoseStandIdle = 0,
    kPoseWalk = 11,
    kPoseStandStop = 18,
    kPoseWalk2 = 20,
    kPoseSitIdle = 30,
    kPoseSitIdleHeavy = 31,
    kPoseSitIdle2 = 32,
    kPoseChefTalk = 330,
    kPoseTalkHeavy = 331,
};
struct ModelUnique;
// The animation the unique model draws for `animation` (itself when the
// model has no pose of its own for it).
i16 unique_model_pose(const ModelUnique& m, i16 animation);

class Unit : public Object {
public:
    // Flag bits of the record.
    enum Flag : u8 {
        FLAG_REMOVED = 1 << 0,
        FLAG_FOOTPRINT = 1 << 1,
        FLAG_SEATED = 1 << 2,
        FLAG_SCRIPT = 1 << 3,
        FLAG_STANDING = 1 << 4,
        FLAG_MORPHING = 1 << 5,
        FLAG_MAKE_WAY = 1 << 6,
        // An event script took the staff member out of the staff lists.
        FLAG_HIDDEN = 1 << 7,
    };
    enum SeatKind : u8 { SEAT_NONE = 0, SEAT_FRONT = 1, SEAT_BACK = 2, SEAT_BOOTH = 3 };
    static constexpr u8 kInitialised = 255;
    static constexpr i32 kMaxSavedTasks = 3;
    static constexpr i32 kTargetItems = 5;
    static constexpr i32 kPropsPerList = 4;
    static constexpr i32 kUsedItems = 4;
    static constexpr i32 kMaxDestinations = 3;
    static constexpr i32 kPathCapacity = 10;
    // The most waypoints a unit's route buffer takes up front.
    static constexpr i32 kMaxRouteReserve = 512;
    static constexpr i32 kInventoryGrow = 10;
    static constexpr i32 kMaxInventory = 100;
    static constexpr float kCell = 16.0f;
    // Target item slots.
    static constexpr i32 kUseItem = 0, kWorkItem = 2;
    // The dining chair the unit sits on (its use item); null when it sits
    // on nothing or on another kind of seat.
    ItemDiningChair* seat_chair() const;
    // Clip length used when the unit's model has no animation of that name.
    static constexpr u32 kDefaultClipMs = 1000;

    Unit();
    ~Unit() override;
    Unit(const Unit&) = delete;
    Unit& operator=(const Unit&) = delete;

    // ---- virtual operations of every unit ------------------------------------
    void deinit() override;
    virtual void init_class(i32, i32, i32) {}
    virtual void reset_class() {}
    virtual void upkeep() {}
    virtual UnitCustomer* as_customer() { return nullptr; }
    virtual UnitStaff* as_staff() { return nullptr; }
    virtual UnitChef* as_chef() { return nullptr; }
    virtual UnitServer* as_server() { return nullptr; }
    virtual UnitPorter* as_porter() { return nullptr; }
    virtual UnitCaptain* as_captain() { return nullptr; }
    virtual UnitRecept* as_recept() { return nullptr; }
    virtual UnitPlayer* as_player() { return nullptr; }
    virtual UnitPerform* as_perform() { return nullptr; }
    virtual i32 get_class_constant() { return 0; }
    // The task dispatchers (unit_tasks.cpp) work through task_table().
    virtual void start_default_task() {}
    virtual void task_start();
    virtual void task_end();
    virtual void task_process();
    virtual void task_advance(i16 argument);
    virtual void choose_pose();
    virtual void task_extra_a();
    virtual void set_default_task() {}
    virtual void task_reinit();
    // The class's task records; none for the base.
    virtual TaskTable task_table() const { return TaskTable{0, 0, nullptr}; }

    // ---- set-up and placement (unit.cpp) --------------------------------------
    void init(i16 type, i16 floor, i16 cell_x, i16 cell_y, const UnitAppearance& look, i32 a, i32 b, i32 c);
    Floor* get_floor() const;
    Firm* get_firm() const;
    void set_cell(i16 floor, i32 cell_x, i32 cell_y);
    void update_room();
    bool move_to_floor(i16 floor, i32 cell_x, i32 cell_y);
    bool move_to_firm_floor(i16 level, i32 cell_x, i32 cell_y);
    void take_cell(i32 cell_x, i32 cell_y);
    void release_cell();
    // The actors that show the unit and its held props leave the view; the
    // view makes them again where it shows the unit next.
    void delete_actors();
    bool is_removed() const { return (flags & FLAG_REMOVED) != 0; }
    bool is_seated() const { return (flags & FLAG_SEATED) != 0; }
    bool is_hidden() const { return (flags & FLAG_HIDDEN) != 0; }
    i32 cell_x() const { return i32(pos_x / kCell); }
    i32 cell_y() const { return i32(pos_y / kCell); }

    void add_used_item(i32 item, i16 animation);
    i16 count_used_items() const;
    UsedItem* get_used_item(i16 index);
    void remove_used_item(i16 index);
    void clear_used_items();
    // The actor of an item this unit uses (the item's own, or a held
    // prop's) plays the use's item animation from the time the use began;
    // an actor of an item the unit does not use is left alone.
    void update_used_item_actors(Actor* actor);
    // Items whose use the view showed and that the unit no longer uses go
    // back to their own animation.
    void end_shown_used_items();

    bool look_at_unit(i16 other);
    void face_toward(i16 other);
    void reverse_facing();
    bool faces(const ItemPlacement& placement) const;
    void step_lean(u32 elapsed_ms);

    i16 get_story_character();
    bool has_unique_model() const { return look.unique_model != 0; }
    const char* unique_model_name() const;
    bool is_special_chef_model() const;
    // A story character's and a special chef's extra animation sets, loaded
    // and kept among the game's animated models while the unit is drawn.
    void keep_extra_animation_sets();
    // The clock a person's doings are timed on: the game-time clock their
    // clips play on, which runs at the game's speed and stands while the game
    // stands, so that an action lasts its clip at any speed. The action
    // start, the idle stamp, the task's start, the used items' starts, the
    // greeted guest's wait and the porter's assignment time read it.
    static u32 action_clock();
    // The game milliseconds a walking step of `step` world units stands
    // for: the tick's, or in a catch-up pass the tick's share that the step
    // covers of the unit's own walk of the tick.
    u32 step_game_ms(float step) const;
    bool animation_done() const;
    bool is_free_for_task() const;
    void release_item(i32& item);
    bool is_item_in_use(i32 item) const;
    // The inventory entry is in the unit's inventory with at least the
    // quantity left in it.
    bool holds_inventory(i32 entry, float quantity) const;
    // The goods a unit carries (unit_inventory.cpp). A batch of the same
    // kind, thing, quality and owner joins its entry at the mean price;
    // otherwise a new entry, unless the unit carries kMaxInventory already
    // (then 0). The entry id.
    i32 add_inventory(i16 kind, i16 thing, float amount, i16 quality, float unit_price);
    // A unit's list of goods is made at its first entry; the lists of units
    // that went are kept for the next ones, and `stock_inventory_lists`
    // makes such lists ahead (at a guest's arrival), so that goods a script
    // hands a guest from the tick allocate no list.
    static void stock_inventory_lists(i32 n);
    static i32 kept_inventory_lists();
    // Keeps a list of the first step's room for the next unit (a list that
    // grew, or finds no place, stays with its owner to be freed).
    static void keep_inventory_list(DynArray& list);
    // The unit's entry of that kind and thing, searched from the last; 0 when none.
    i32 find_inventory(i16 kind, i16 thing) const;
    // Drops the entry from the unit and from the inventory array.
    void remove_inventory(i32 entry);
    void remove_all_inventory();
    i16 get_gender() const;
    // Whether a mysterious item may be used on this unit (unit_staff.cpp).
    bool can_use_mysterious_item(i16 item);

    // ---- looks (unit.cpp) -------------------------------------------------------
    // A unit without a model class takes the customer's; without a unique
    // model it gets a head and body of its unit type.
    void init_appearance();
    // The uniform's body of the unit's gender, when it has one.
    void wear_uniform(i16 uniform);
    bool is_unique_model_chef() const { return unit_type == UNIT_CHEF && has_unique_model(); }
    bool is_model_class_1_or_6() const { return look.model_class == 1 || look.model_class == 6; }
    // The animation set of the look's model class (its set for custom heads
    // when the head is a custom one); kept when the class has none.
    void choose_animation_set();

    // ---- the step (unit_array.cpp) --------------------------------------------
    void process();

    // ---- tasks (unit_tasks.cpp) -----------------------------------------------
    i32 start_task(i32 task, i16 param);
    i32 stop(bool hard);
    void push_task(u8 reason);
    void pop_task();
    void resume_task(i16 argument);
    void end_all_tasks();
    void finish_task();
    void next_task_state() { ++task.state; }
    void set_task(i32 id);
    void clear_task() { task.id = 0; }
    i32 start_script_order(const UnitOrder& order);
    // A script's pause: the order given (a rest) through start_script_order,
    // which keeps the current order for finish_task to resume and marks the
    // unit as the script's; refused in the task state that may not be
    // broken off.
    i32 pause_with_order(const UnitOrder& order);
    static constexpr i32 kTaskStateUnbroken = 3;
    bool can_take_script_order();
    // The player may start talking to the unit: no unbroken task state, no
    // script holding it, and a script order would be taken.
    bool is_free_to_talk();
    // The ornaments on a customer's table (items of class 5 placed on
    // something) are hidden when a script takes the customer or gives it back.
    void hide_table_ornaments();
    static constexpr i32 kOrnamentClass = 5;
    static constexpr u8 kOrnamentCode = 'O';
    // The task's own handler record, null outside the class's range.
    const TaskHandlers* task_handlers() const;

    // ---- order engine (unit_order_engine.cpp) -----------------------------------
    i32 issue_order(UnitOrder order);
    // Walks to a random free cell of its floor, out of the way; the task
    // fails when the floor has none.
    void step_aside();
    i32 accept_order(i32 order, bool query);
    void process_order();
    void finish_order(i16 success);
    i32 step_action();
    void set_action(UnitAction next, i32 extra);
    void wait_action(i32 ms);
    i32 place_order(ItemPlacement& placement);
    bool has_pending_order() const { return pending_order.id != ORDER_STOP && pending_order.id != ORDER_SIT_IDLE; }
    bool is_seated_idle() const { return action.id == ACTION_SIT_IDLE; }
    bool is_seated_wait() const { return action.id == ACTION_SIT_WAIT; }
    bool is_in_seat_action() const { return is_seated_idle() || is_seated_wait(); }
    static bool is_idle_action(i32 action);
    bool keeps_place() const;
    bool find_order_item(ItemPlacement& placement) const;
    bool is_using_stairs() const;
    void call_order_start(i32 order, ItemPlacement& placement);
    i32 call_order_process(i32 order);
    // Sets action 20 toward the order facing when the unit does not face it
    // yet; true when it did.
    bool turn_to_order_facing();
    // The length of the current action's clip in ms.
    u32 action_length_ms() const;
    // Plays the animation on the unit's actor from `start` (the actor's
    // clock); the one already playing goes on, but for a clip whose element
    // changed.
    void set_animation(i32 animation, i32 start, Actor* actor);
    // Turns the unit's actor to the rotation of `m` as Actor::set_orientation
    // does, unless the actor stands as this call last left it and `m` holds
    // the same rotation bit for bit: the set would write the same bits into
    // the root, the actor's angles and the unit's, and only touch the root
    // (its world and pose worked out again from the same bits).
    void turn_actor(Actor* actor, const D3DMATRIX& m);
    // A text over the unit's head (unit_label.cpp): at the head bone's place
    // on the screen, moved along the bone's axes and then by whole pixels.
    struct NameLabel {
        const char* text = nullptr;
        class Font2D* font = nullptr;
        u32 colour = 0xFFFFFFFFu;  // ARGB
        float size = 1.0f;
        float bone_offset[3] = {};
        i32 dx = 0, dy = 0;
        bool centred = false;
    };
    // Whether the unit is shown in the current view: a firm's unit in the
    // city view on the shown floor of the shown firm, any other unit in the
    // place view.
    bool name_label_shown() const;
    // Where the label's anchor (the head bone's point, before the label's
    // pixel shift) lies on the screen; false when the label would not show:
    // no canvas, no loaded font, the unit not shown or without an actor.
    bool name_label_anchor(const NameLabel& label, i32* x, i32* y);
    // Draws the label at that anchor, moved by its shift.
    void draw_name_label(const NameLabel& label);
    void put_name_label(const NameLabel& label, i32 anchor_x, i32 anchor_y) const;
    // The screen boxes of the labels put so far in one frame, so that a
    // later label over a crowd moves up clear of the earlier ones; a fixed
    // room, nothing allocated (boxes beyond it are not kept).
    struct LabelBoxes {
        static constexpr i32 kMax = 32;
        struct Box {
            i32 x1, y1, x2, y2;
        };
        Box boxes[kMax];
        i32 count = 0;
        // How far (0 or less) the box must move up to meet none of the
        // boxes kept: just above the ones it would cover. The moved box is
        // kept.
        i32 place(Box box);
    };

    // ---- orders (unit_orders_basic.cpp, unit_orders_table.cpp, unit_orders_story.cpp)
    void order_none_start(ItemPlacement&) {}
    i32 order_none_process() { return 0; }
    void order_stop_start(ItemPlacement&);
    i32 order_stop_process();
    void order_sit_idle_start(ItemPlacement&);
    i32 order_sit_idle_process();
    void order_sit_wait_start(ItemPlacement&);
    i32 order_sit_wait_process();
    void order_move_start(ItemPlacement&);
    i32 order_move_process();
    void order_sit_start(ItemPlacement&);
    i32 order_sit_process();
    void order_stand_up_start(ItemPlacement&);
    i32 order_stand_up_process();
    void order_stair_start(ItemPlacement&);
    i32 order_stair_process();
    void order_pass_door_start(ItemPlacement&);
    i32 order_pass_door_process();
    void order_sit_eat_start(ItemPlacement&);
    i32 order_sit_eat_knifefork_process();
    i32 order_sit_eat_fork_process();
    i32 order_sit_eat_soup_process();
    void order_drink_start(ItemPlacement&);
    i32 order_drink_process();
    void order_cup_drink_start(ItemPlacement&);
    i32 order_cup_drink_process();
    void order_sit_talk_start(ItemPlacement&);
    i32 order_sit_talk_process();
    void order_wait_order_too_long_start(ItemPlacement&);
    i32 order_wait_order_too_long_process();
    void order_use_toilet_start(ItemPlacement&);
    i32 order_use_toilet_process();
    void order_use_sink_start(ItemPlacement&);
    i32 order_use_sink_process();
    void order_temp_start(ItemPlacement&);
    i32 order_temp_process();
    void order_stand_talk_start(ItemPlacement&);
    i32 order_stand_talk_process();
    void order_story_start(ItemPlacement&);
    i32 order_story_process();
    void order_sit_talk3_start(ItemPlacement&);
    i32 order_sit_talk3_process();
    void order_contest_start(ItemPlacement&);
    i32 order_contest_wave_process();
    i32 order_contest_win_process();
    i32 order_contest_lose_process();
    void order_put_down_duck_start(ItemPlacement&);
    i32 order_put_down_duck_process();
    void order_quirn_walk_start(ItemPlacement&);
    i32 order_quirn_walk_process();
    void order_intro_walk_start(ItemPlacement&) {}
    i32 order_intro_walk_process();
    void order_pastime_start(ItemPlacement&);
    i32 order_pastime_process();
    void order_custom_start(ItemPlacement&);
    i32 order_custom_process();
    // The serving orders 41 to 44 (serving_orders.cpp): the pick-up at a
    // kitchen counter, setting a dish down, clearing a place, pouring water.
    void order_take_food_start(ItemPlacement&);
    i32 order_take_food_process();
    void order_serve_food_start(ItemPlacement&);
    i32 order_serve_food_process();
    void order_collect_empty_dish_start(ItemPlacement&);
    i32 order_collect_empty_dish_process();
    void order_pour_water_start(ItemPlacement&);
    i32 order_pour_water_process();
    // The service orders 48 to 57 (service_orders.cpp): washing up, the
    // order and the bill at a customer's chair, the greeting, the food lift.
    void order_wash_dish_start(ItemPlacement&);
    i32 order_wash_dish_process();
    void order_dishwasher_start(ItemPlacement&);
    i32 order_dishwasher_process();
    void order_take_order_start(ItemPlacement&);
    i32 order_take_order_process();
    void order_place_order_start(ItemPlacement&);
    i32 order_place_order_process();
    void order_take_bill_start(ItemPlacement&);
    i32 order_take_bill_process();
    void order_pay_bill_start(ItemPlacement&);
    i32 order_pay_bill_process();
    void order_greeting_start(ItemPlacement&);
    i32 order_greeting_process();
    void order_greeted_start(ItemPlacement&);
    i32 order_greeted_process();
    void order_lift_take_out_start(ItemPlacement&);
    i32 order_lift_take_out_process();
    void order_lift_put_in_start(ItemPlacement&);
    i32 order_lift_put_in_process();
    // Every cooking order (25 to 40, 99 to 114) plays its chain of actions
    // through these two (cooking_orders.cpp).
    void order_cook_start(ItemPlacement&);
    i32 order_cook_process();
    i32 sit_on_seat(const ItemPlacement& seat, i16 param);
    i32 stand_up();
    // A chair whose front use cells are taken by someone else is sat on from
    // behind.
    bool must_sit_from_back(const ItemPlacement& seat);
    // Meal stages of the eating actions (unit_orders_table.cpp): 1 when the
    // meal is over, 0 while it goes on.
    i32 meal_stage_check();
    static i32 meal_stage(float minutes, float duration);
    // The dish (or drink) on the seated unit's table place shows the stage's
    // model; 0 while the meal goes on.
    i32 dish_stage_step(i32 stage);
    i32 drink_stage_step(i32 stage);
    // The meal task's states in which the eating actions show the stages.
    static constexpr i32 kMealDishState = 11, kMealDrinkState = 29;
    // The stair actions' step (unit_orders_basic.cpp): 0 under way, 1 the
    // waypoint was reached.
    i32 stair_step();
    // The chair's use cells for action 34: true when the unit took them.
    bool take_use_cell();

    // ---- walking (unit_walk.cpp) ------------------------------------------------
    float walk_speed() const;
    float walk_step_length() const;
    // The unit's walk in a catch-up slice of `slice` movement time: the
    // slice's share of the unit's own walk of the tick, so that a member of
    // staff who walks faster than a guest keeps that pace when the game runs
    // fast, in steps of at most a step's length (no cell is skipped); as
    // walk_step answers, from the last step taken.
    i32 walk_slice(float slice);
    i32 walk_step(float step);
    i32 loiter_step();
    bool pick_loiter_cell(i32* x, i32* y);
    bool can_enter_cell(i32 x, i32 y, i32 floor) const;
    void reserve_footprint(i32 x, i32 y);
    void release_footprint();
    CellPoint* get_destination(i32 i);
    bool add_destination_xy(i32 x, i32 y);
    void remove_destination(i32 i);
    void clear_destinations() { destination_count = 0; }
    i32 last_destination_x() const { return destination_count ? destinations[destination_count - 1].x : -1; }
    i32 last_destination_y() const { return destination_count ? destinations[destination_count - 1].y : -1; }
    void clear_path() { path_step = path_length = 0; }
    bool request_path(i32 x, i32 y);
    // Gives the route buffer the room a route across the floor takes: at
    // once on a route, and on coming onto a floor a buffer of that room put
    // by for the first route (the route buffer itself keeps its size until
    // then, as a saved unit has it).
    void reserve_route(const Floor& floor, bool on_route);
    // Route buffers go back to a process-wide keep when a unit goes, and the
    // next unit takes one from there: guests come and go all day, each with
    // the same rooms. A taken buffer starts as a new block of the tracked
    // heap does; a kept one that holds more than asked stays a block of its
    // own size, so that resizing and freeing it work as for any other.
    static Waypoint* take_route_room(i32 waypoints);
    static void keep_route_room(Waypoint* buffer);
    // Buffers waiting in the keep (tests).
    static i32 kept_route_rooms();
    void ask_way(i32 x, i32 y);
    i32 find_door_on_way(i32 x, i32 y, i32* door);
    i32 find_room_door(i32 x, i32 y, i16* room, i32* door);
    bool find_use_place(i32 x, i32 y, ItemPlacement& placement, i32* place_x, i32* place_y, i32 order);
    // Gives up the current walk: destinations and path dropped, idle.
    void give_up_walk();
    // An item of the class and type (0 any, not both) that no one uses, on
    // the firm's floors, one floor or one room; its placement filled and its
    // id answered, 0 when none (unit_find_items.cpp).
    i32 find_firm_item(i32 item_class, i32 type, ItemPlacement& out, bool random) const;
    i32 find_floor_item(i32 item_class, i32 type, i32 floor_id, ItemPlacement& out, bool random) const;
    i32 find_room_item(i32 item_class, i32 type, i32 room, ItemPlacement& out, bool random) const;

    // ---- held props (unit_props.cpp) -------------------------------------------
    i32 attach_prop_info(i32 info, i32 point, i32 fade, const float* offset, bool keep, const float* values);
    i32 attach_prop_to_hand(i32 type, char hand, i32 fade, const float* offset, bool keep, const float* values);
    // A prop of the item type at the chosen point, after the props held
    // there go at once; the offset applies only to units whose chosen
    // point sits higher (raises_chosen_point), with that rise added.
    i32 attach_prop(i32 type, i32 fade, const float* offset = nullptr, bool keep = false,
                    const float* values = nullptr);
    bool raises_chosen_point();
    i32 attach_named_prop(const char* name, char hand, i32 fade, const float* offset, bool keep, const float* values);
    bool find_prop(i32 type, i32* item, char* hand);
    // Whether a held prop is of one of the types: one pass over the props.
    bool holds_prop_of_types(const i32* types, i32 type_count) const;
    void release_prop_item(i32 item, i32 list, i32 fade, bool forced);
    void release_hand_props(char hand, i32 fade, bool forced);
    void release_props_of_type(i32 type, char hand, i32 fade, bool forced);
    void release_list_props(i32 list, i32 fade, bool forced);
    void release_all_props(i32 fade, bool forced);
    i32 count_left_props();
    i32 count_right_props();
    void compact_props(i32 list);
    void fade_props(u32 elapsed_ms);
    // PELLO's idle prop comes and goes with the idle orders.
    void keep_idle_prop(bool idle);

    // ---- clips (unit_clip.cpp) --------------------------------------------------
    void play_clip(i32 sequence);
    void finish_clip();
    const char* get_clip_pose_name() const;
    void free_clip_counters();
    // The counters of the running sequence's repeating blocks, one per Goto
    // block, made afresh from their repeat counts.
    void reset_clip_counters();
    void add_clip_counter(i16 block, i16 repeats);
    // Counter n (1-based); null outside 1..count.
    ClipCounter* get_clip_counter(i32 n) const;
    // The block's counter, searched from the last; null when none.
    ClipCounter* find_clip_counter(i16 block) const;
    void clip_step(bool skip);
    bool clip_check();
    // The steps of a clip: the next block (its first element), the next
    // element (or block), a repeating block's counter, and the actions of a
    // run of elements of one kind, which leave the clip past them.
    void clip_next_block();
    void clip_next_element();
    void clip_repeat_block();
    // A weighted random Goto; true when it jumped to its label.
    bool clip_goto();
    void clip_set_items();
    void clip_unset_items();
    void clip_item_sequences();
    void clip_item_stop();
    // A performer's stage prop made from the named item starts the item
    // sequence; a null sequence stops it (Item_Sequence, Item_Stop).
    void clip_item_sequence(const char* item_name, const char* sequence);

    // ---- morph animation (unit_morph.cpp) ----------------------------------------
    // The unit plays a copy of the list; an empty list plays nothing.
    void set_morph_keyframes(const MorphKeyframeList& list);
    void free_morph();
    // Starting stamps every keyframe with the clock and loops the list;
    // ending unstamps them and stops the loop.
    void morph_start();
    void morph_end();
    // The step of each tick: keyframes whose time has passed are unstamped,
    // and a looping list that has played out starts again.
    void morph_step();
    // The keyframe whose weights show now; null without one.
    const MorphKeyframe* morph_keyframe() const;
    // The weight 0..1 the morph target of that name takes now.
    float morph_weight(const char* target) const;

    // ---- the record ------------------------------------------------------------
    // The saved block (its field table gives the saved order).
    u16 id = 0;
    i16 unit_type = 0;
    i16 story_character = 0;
    i16 floor_id = 0;
    i16 room_id = 0;
    u8 init_state = 0;
    u8 flags = 0;
    // Whether a held prop may still be fading (never saved): set whenever a
    // prop's fade is set, cleared by the fade step when none is, so that
    // the step of a unit without one reads none of its prop records. A new
    // or loaded unit starts with it set.
    u8 props_may_fade = 1;
    // What every step of every unit reads (the room, the order and action
    // steps, the lean, the pose, the morph check, the task) stands here
    // together, on the record's first lines right after the object's own
    // fields (the head and the bone slots, which only the views read, come
    // after it), so that a large crowd's tick reaches few of each unit's
    // lines. The saved block's order is its field table's.
    float pos_x = 0, pos_y = 0, pos_z = 0;
    i16 footprint_x = -1, footprint_y = -1;
    ByteAngle facing{};
    float lean[3] = {};
    float lean_target[3] = {};
    UnitAction action{};
    UnitAction prev_action{};
    i16 anim_id = 0, anim_index = 0;
    u8 anim_kind = 0;
    u32 action_start = 0;
    i16 held_anim_id = -1, held_anim_index = -1;
    u8 held_anim_kind = 255;
    UnitOrder order{};
    UnitOrder pending_order{};
    UnitMorph* morph = nullptr;
    UnitAppearance look{};
    AnimDef* anim_set = nullptr;
    i32 actor_id = 0;
    i32 actor_extra = 0;
    // The task record is packed: two bytes after a four-byte boundary put
    // its state, previous state and start time on four-byte boundaries,
    // which the task steps bind references to.
    u8 skip_advance = 0;
    u8 extra_step = 0;
    UnitTask task{};
    // Past here what only some steps read, and what the views keep.
    // The head: a second object the views move with the body, with its
    // actor; not saved.
    struct UnitHead : Object {
        i32 actor = 0;
        i32 value = 0;
    } head;
    struct BoneSlot {
        i16 slot, bone;
    } bone_slots[11] = {};
    u8 bones_built = 0;
    UnitTask last_task{};
    UnitTask saved_tasks[kMaxSavedTasks] = {};
    i8 saved_task_count = 0;
    u8 push_reason = 0;
    u8 spare = 0;
    i32 target_items[kTargetItems] = {};
    UnitProp props[2][kPropsPerList] = {};
    i32 order_items[2] = {};
    i16 partner = 0;
    UnitOrder saved_order{};
    ByteAngle order_facing{};
    u8 loiter_count = 0;
    UsedItem used_items[kUsedItems] = {};
    // The uses the view last played on the items' actors (never saved).
    UsedItem shown_used_items[kUsedItems] = {};
    float wait_stamp = 0;
    u32 idle_stamp = 0;
    // Clip state: counters, sequence, block, element.
    ClipCounter* clip_counters = nullptr;
    i16 clip_counter_count = 0;
    i16 clip_sequence = 0, clip_block = 0, clip_element = 0;
    u8 seat_kind = 0;
    u8 speed_class = 0;
    u8 pose_variant = 0;
    i16 played_anim = 0, prev_played_anim = 0, replay_element = 0;
    // The last animation set_animation started whose name its actor's set
    // lacks (never saved): the actor, the set and the start. Asked again of
    // that actor untouched since, it is not started again every frame.
    const Actor* missing_anim_actor = nullptr;
    const AnimDef* missing_anim_set = nullptr;
    i32 missing_anim_start = 0;
    // The turn turn_actor last gave (never saved): the actor, the rotation's
    // three rows and the angles the set left in the actor and the unit.
    const Actor* turned_actor = nullptr;
    float turned_rotation[9] = {};
    float turned_angles[3] = {};
    i8 blocked_retries = 0;
    i32 loiter_wait = 0;
    Waypoint* path = nullptr;
    i16 path_capacity = 0;
    i32 path_step = 0;
    i32 path_length = 0;
    i32 jump_distance = 0;
    CellPoint destinations[kMaxDestinations] = {};
    i8 destination_count = 0;
    // Runtime only.
    Waypoint* route_put_by = nullptr;
    i16 route_put_by_room = 0;
    u8 walk_again = 0;
    u8 walk_style = 0;
    i32 door_item = 0;
    float head_turn_target = 0;
    // The place view's ground height under the unit's footprint centre, and
    // the point it was asked for (a place asks again only when it moved).
    float walk_z_point[2] = {-1.0f, -1.0f};
    float walk_z = 0;
    // Set between the two passes of ORDER_COOK_FREEZE_PUDDING.
    u8 cook_pass = 0;
    DynArray inventory;  // i16 InventoryArray ids

private:
    void put_on_seat(const ItemPlacement& seat, bool booth);
    void move_body_onto_seat(const ItemPlacement& seat);
    i32 seated_end();
    i32 eat_end_by_variant(bool fork_or_soup);
    void clip_act();
};

// One Goto element of a clip's weighted choice: its weight is taken off
// what is left of the sum; true when the element is the one chosen by the
// draw r (0..sum - 1). Weights 1 and 3 choose the first for r = 3 only.
bool goto_step(i32& weight_left, i32 weight, i32 r);

// A stair waypoint (table 0 up, 1 down, 2 down of the second kind; index
// 0..5) in the floor's frame for the stair item: x, y, height and direction.
void stair_waypoint(const Item& stair, i32 table, i32 index, float out[3], u8* direction);

// The tick's movement time: elapsed ms × the walk multiplier / 1000 × the
// game speed (WALKMULT in the city view, WALKRMUL elsewhere).
float unit_step_time();
