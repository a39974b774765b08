#pragma once
// The cook: besides the staff figures a chef keeps the recipes it knows,
// each with its own skill, a table of cuisine skills by cuisine class and
// type that follows from them, up to three apprentices when it is a master,
// a fame value and the titles of contests won. A chef's skill with a dish
// decides who cooks it and feeds the food rating; cooking raises it, and a
// chef learns from the best chef in the same kitchen room. Its two tasks,
// COOK and PREPARE_FOOD, are chef_tasks.cpp.
#include "engine/base/dyn_array.h"
#include "game/units/unit_staff.h"

struct FoodOrder;
struct RecipeInfo;

#pragma pack(push, 1)
struct ChefRecipe {
    i16 recipe;  // recipe definition
    float skill;
};
#pragma pack(pop)

// The cooking steps of an order: the recipe's (or beverage's) steps.
struct CookingSteps {
    i16 count;
    const struct CookingStep* steps;
};

class UnitChef : public UnitStaff {
public:
    static constexpr i32 kClassConstant = 2;
    static constexpr i32 kMaxApprentices = 3;
    static constexpr i32 kMaxTitles = 10;
    static constexpr i32 kRememberedItems = 5;
    static constexpr i32 kClasses = 6, kTypes = 15;
    static constexpr i32 kRecipeGrow = 10;
    // Target item slot of the temporary item beside the work item.
    static constexpr i32 kPropItem = 3;
    // Task ids and states.
    static constexpr i32 TASK_COOK = 9, TASK_PREPARE_FOOD = 10;
    enum State : i32 {
        COOK_LOOK = 32,
        COOK_STEP_ASIDE = 33,
        COOK_COOKING = 34,
        COOK_RELEASE = 35,
        COOK_REMOVE = 36,
        PREP_FIND_ITEM = 37,
        PREP_WAIT = 38,
        PREP_FOLLOW_UP = 39,
        PREP_FINISH = 40,
    };

    UnitChef();
    ~UnitChef() override;

    TaskTable task_table() const override;
    UnitChef* as_chef() override { return this; }
    i32 get_class_constant() override { return kClassConstant; }
    i32 get_job_constant() override { return 1; }
    void init_class(i32 staff_id, i32, i32) override;
    void start_default_task() override;
    void set_default_task() override;
    bool is_special_member() override { return is_special(); }
    // A chef keeps the poses of its animations as they are.
    void choose_pose() override { Unit::choose_pose(); }

    // Recipe list (1-based indices).
    ChefRecipe* get_recipe(i32 i) const;
    i32 recipe_count() const { return recipes.count; }
    i32 find_recipe(i16 recipe) const;
    i32 add_recipe(i16 recipe, float skill);
    void remove_recipe(i32 i);
    static bool can_cook(i16) { return true; }
    void raise_recipe_skill(i16 recipe, float amount);
    i32 raise_class_skill(i32 cuisine_class, i32 amount);
    void add_contest_class_skill(i32, i32, i32) {}

    // Skills.
    float update_cuisine_skill(i32 cuisine_class, i32 cuisine_type);
    float get_recipe_cuisine_skill(const RecipeInfo* recipe);
    i16 get_dish_skill(i32 company_recipe, bool as_grade);
    void gain_skill_from_dish(i32 company_recipe, bool contest);
    // The dish cooked in the restaurant takes its recipe's amounts from the
    // stock the menu reserved for it, when this chef is its cook.
    void use_dish_stock(i32 company_recipe);
    // The contest dish takes its amounts from the stock chosen for it.
    void use_contest_stock(i32 company_recipe);
    // Prize standing: reputation and morale each kept within 0..100.
    void add_reputation_and_morale(i8 reputation_step, i16 morale_step);

    // Takes the definition's amount of the entry's ingredient from its holder.
    static void take_row_amount(const RecipeInfo& definition, i16 entry_id);

    // Standing.
    bool is_special() const;
    bool is_ordinary() const;
    void change_fame(i32 step, i32 message);
    void add_fame_event(i32 step, const char* event);
    void add_title(const char* text);
    const char* get_title(i32 i) const { return i >= 1 && i <= title_count ? titles[i - 1] : nullptr; }
    void adjust_standing(i8 step, float amount);

    // Apprentices.
    i32 can_take_apprentice(i32 unit_id) const;
    i32 add_apprentice(i32 unit_id);
    bool remove_linked_chef(i32 unit_id);
    // Linking a chef to the master chef: whether this chef may ever be
    // linked (no special person of kind 1, no master); on a master, 1 when
    // the unit is a live, linkable chef not linked yet, -1 when three are
    // linked already, else 0; and the link itself, which gives the chef
    // every recipe of the master it lacks at skill 0.
    // Linked to the master chef as one of its apprentices.
    bool is_linked() const { return apprentice != 0; }
    bool is_linkable() const;
    i32 can_link(i32 unit_id) const;
    static bool add_linked_chef(UnitChef* master, i32 unit_id);
    // The game's master chef: the first chef of the unit array with the
    // master flag; null when there is none.
    static UnitChef* find_master();

    // Cooking queries of the cooking orders.
    i32 order_dish_info(i32 food_order, i32 stage) const;
    i32 order_beverage_info(i32 food_order) const;

    // The chef's food orders (chef_tasks.cpp).
    FoodOrder* get_current_food_order(bool require_valid) const;
    FoodOrder* find_next_food_order();
    bool can_take_food_order(i32 order_id, bool relink);
    static CookingSteps get_cooking_steps(const FoodOrder* order);
    void finish_food_order(i32 order_id);
    // The day's settlement asks whether the order's dish (or beverage) is
    // still on the firm's menu and not assigned to another chef.
    bool check_order(const FoodOrder& order) const;
    void forget_kitchen_item(i32 item);
    i32 place_prop(const struct ItemPlacement& placement, i32 item_type, i32 along, i32 across, bool flag);
    i32 place_chop_prop(const struct ItemPlacement& placement) { return place_prop(placement, 130, 0, 0, false); }
    i32 place_boil_prop(const struct ItemPlacement& placement) { return place_prop(placement, 128, 0, 0, false); }

    // The task handlers (chef_tasks.cpp).
    static void cook_start(Unit& unit);
    static void cook_process(Unit& unit);
    static void cook_advance(Unit& unit, i16 success);
    static void cook_end(Unit& unit);
    static void prepare_food_start(Unit& unit);
    static void prepare_food_process(Unit& unit);
    static void prepare_food_advance(Unit& unit, i16 success);
    static void prepare_food_end(Unit& unit);

    // The own fields, in their order.
    float current_order_stamp = 0;
    i16 current_order = 0;
    u8 master = 0;
    i16 title_count = 0;
    u8 apprentice = 0;
    i32 apprentices[kMaxApprentices] = {};
    i32 apprentice_count = 0;
    char* titles[kMaxTitles] = {};
    i32 fame = 0;
    // Item types 20, 14, 17, 16 and every other type.
    i32 remembered_items[kRememberedItems] = {};
    float cuisine_skills[kClasses][kTypes] = {};
    DynArray recipes;  // ChefRecipe*, sorted by the definitions' names

    // Makes room for every company recipe the chef does not know yet, so
    // that learning one while cooking allocates nothing (at hiring, and
    // when a saved game brings the chef back).
    void reserve_learning();

private:
    void sort_recipes();
    void release_order();
};

// The time in game minutes of a cooking step of the method with this base
// time (amount x PREPARET).
float cook_method_time(i32 cooking_order, float base_time);
// The remembered-item slot of an item type (0..4).
i32 remembered_slot(i32 item_type);

// Cooking methods (cooking order ids): those that play in one order, and the
// two-part ones with the order that follows up (0 for none).
namespace cooking_method {
bool one_part(i32 m);
i32 follow_up(i32 m);
}  // namespace cooking_method
