#pragma once
// What the firms, places and items ask of the people in them. A firm's
// staff and guests, a floor's units, a stage's performers and a chef's
// hand in a recipe are units, which stand on the floor above; a firm's
// tick, its month, its pay and ratings, a room edit and a show starting
// still have to step or read them. Those calls reach up through this
// table, which the people's floor fills in (game/units/people_hooks.cpp),
// constant-initialised so that it holds before anything runs, as the city
// asks its firms through game/city/world_hooks.h.
#include "engine/base/types.h"
#include "game/business/firm.h"

class Floor;
class Item;
class PerformGroup;
class Recipe;
class Room;
struct CellBox;
struct FoodOrder;
struct InventoryEntry;
struct ItemPlacement;
struct RecipeIngredient;
struct SandboxStart;

struct PeopleHooks {
    // ---- a firm's staff and guests ----------------------------------------------------
    // Steps every unit of the firm one tick.
    void (*process_units)(Firm& firm);
    // Sends the staff to their posts as the firm opens; the receptionists sent.
    i32 (*send_staff_to_posts)(Firm& firm);
    // Stops the units as the firm closes for the day.
    void (*stop_units_for_closing)(Firm& firm);
    // The day's training of the staff out of a budget.
    void (*train_staff)(Firm& firm, float amount);
    // The firm's units of a kind.
    i32 (*count_units_of_type)(const Firm& firm, i32 unit_type);
    // The staff's month: their pay, morale and leaving.
    void (*staff_month)(Firm& firm);
    // The pay the staff have earned and not yet been paid.
    float (*sum_accrued_pay)(const Firm& firm);
    // Takes a staff member's owed wage; false when it is owed none.
    bool (*take_owed_wage)(Firm& firm, i16 unit_id, float* wage);
    // The chef's part of a kitchen order, and what the chef learns of a dish.
    Firm::ChefCheck (*chef_check_order)(Firm& firm, const FoodOrder& order, i32* chef_id);
    void (*chef_learns_dish)(Firm& firm, i32 chef_id, i16 recipe_id);
    // The firm's staff list brought up to date, its length; member i of the
    // list; false when it is none (or gone).
    i32 (*staff_list_count)(const Firm& firm);
    bool (*get_staff_view)(const Firm& firm, i32 i, Firm::StaffView* out);
    // Whether the unit is a customer waiting for food (game/business/food_order.h).
    bool (*customer_awaits_food)(i32 unit_id);
    // Asks the memory for what that question reads of the unit; changes nothing.
    void (*read_ahead_unit)(i32 unit_id);
    // The player's character joins the firm as its master chef; its unit id,
    // 0 when none (game/business/firm_sites.h).
    i16 (*place_player_chef)(i32 firm_id, const SandboxStart& start);

    // ---- a recipe in a chef's hands ----------------------------------------------------
    // The food rating the chef (a unit id, 0 none) cooks the recipe to.
    i32 (*recipe_food_rating)(const Recipe& recipe, i32 unit_id, i32 mode, bool grade_flag);
    // The stock the menu reserved for the chef's dish that an ingredient row
    // is cooked with; null when there is none to use.
    const InventoryEntry* (*reserved_stock)(const Recipe& recipe, i32 unit_id, const RecipeIngredient& row);

    // ---- a floor's units and an item's users ----------------------------------------
    // Lets every unit of the floor go as the floor goes, and takes unit i off it.
    void (*release_units)(Floor& floor);
    void (*remove_unit)(Floor& floor, i32 i);
    // Whether a unit of the floor stands in a room or uses an item in it;
    // whether every unit standing in the room keeps inside the box; whether
    // a unit stands over the box.
    bool (*unit_uses_room)(const Floor& floor, const Room& room);
    bool (*units_fit)(const Floor& floor, const Room& room, const CellBox& box);
    bool (*unit_over)(const Floor& floor, const CellBox& box);
    // Whether a unit id in an item's use slot no longer names a unit there.
    bool (*unit_gone)(i32 unit_id);
    // A door's use point on the side of the unit's room (game/interior/item_use.h).
    i32 (*door_use_position)(const ItemPlacement& door, i32* x, i32* y, i32* dir, i32 order, i32 unit);

    // ---- a stage's performers -------------------------------------------------------
    void (*spawn_performers)(PerformGroup& group);
    void (*remove_performer)(PerformGroup& group, i32 n);
};

extern const PeopleHooks people_hooks;
