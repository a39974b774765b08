#pragma once
// Recipes: every dish the game knows (RECIPE and its three companion tables),
// the cuisine classes (RECIPCLS) and types (RECIPTYP), and per recipe its
// ingredient rows, classes and types from the row tables. Loading turns the
// tables' cooking and eating method names into unit orders, picks each
// recipe's main cooking step and grades it 1..5. Recipes are numbered in code
// order; their dish models load on first use and stay until the table goes.
#include <vector>

#include "engine/base/types.h"
#include "game/res/beverage_res.h"

class ActorDef;
class Firm;
struct RecipeInfo;

struct CuisineClass {
    i16 id;
    char code[3];
    char name[21];
};

struct CuisineType {
    i16 id;
    char code[9];
    char name[21];
    i16 min_dishes;       // a complete menu holds at least this many
    i16 max_per_section;  // entries of this type in one menu section
    i16 max_on_menu;      // dishes of this type in one menu
};

struct RecipeIngredient {
    i16 row;  // 1-based in its recipe's list
    i16 recipe;
    i16 ingredient;
    float amount;  // in the ingredient's usage unit
    i32 fixed_importance;
    float computed_importance;  // -1 until computed
    i16 optional;               // 0: essential

    float importance();
};

constexpr i32 RECIPE_MODEL_VARIANTS = 4;

struct RecipeInfo {
    i16 id;  // in code order
    char code[9];
    char eng_name[61];  // the name scripts look recipes up by
    char name[61];      // shown
    char empty[1];
    i16 base_rating;
    float standard_price;
    u8 sandbox_start;  // a new sandbox company starts with it
    u8 on_plate;
    ActorDef* models[RECIPE_MODEL_VARIANTS];
    u32 last_use[RECIPE_MODEL_VARIANTS];
    i16 main_step_count;  // 1
    CookingStep main_steps[RECIPE_STEP_MAX];
    i16 step_count;  // slots with an order
    CookingStep steps[RECIPE_STEP_MAX];
    i16 eating_order;
    i16 eating_minutes;
    i16 grade;  // 1..5
    u8 grade_fixed;
    RecipeIngredient* ingredients;
    i16 ingredient_count;
    i16* classes;
    i16 class_count;
    i16* types;
    i16 type_count;

    // The cooking steps (step_count of them) a chef follows for an order of
    // the dish; the beverage record has the same for drinks.
    const CookingStep* get_cooking_info() const { return steps; }
    RecipeIngredient* get_ingredient(i32 i) const {
        return i >= 1 && i <= ingredient_count ? &ingredients[i - 1] : nullptr;
    }
    // The finders scan from the end: 1-based position, 0 when absent.
    i32 find_ingredient(i16 ingredient) const;
    i16 get_cuisine_class(i32 i) const { return i >= 1 && i <= class_count ? classes[i - 1] : 0; }
    i16 first_cuisine_class() const { return get_cuisine_class(1); }
    i32 find_cuisine_class(i16 cuisine_class) const;
    i16 get_cuisine_type(i32 i) const { return i >= 1 && i <= type_count ? types[i - 1] : 0; }
    i32 find_cuisine_type(i16 type) const;
    // The last listed type that matches the class; 0 when none.
    i16 cuisine_type_for_class(i16 cuisine_class) const;
    i16 default_cuisine_type() const { return cuisine_type_for_class(first_cuisine_class()); }
    // The type for the restaurant's cuisine class, or the default type
    // without a restaurant (defined with the company recipes).
    i16 cuisine_type_for_firm(const Firm* firm) const;
    i32 total_cooking_time() const;

    // Variant 0 is the detailed model, 1..3 the lower levels.
    ActorDef* get_model(i32 variant);
    // Whether `get_model` finds a file: the recipe's own or the stand-in.
    bool has_model(i32 variant) const;
    void touch_model(i32 variant);
    void free_model(i32 variant);
    void free();
};

// The method names of the tables as unit orders. A cooking method sets the
// step's order and equipment item type (and 5 minutes when it has none); an
// unknown one clears the step. An eating method sets the order; an unknown
// one gives order 14 and 5 minutes for a dish, 17 and 2 for a drink; a dish
// eats at least 5 minutes. Unknown non-empty names are reported.
void cooking_method_id(const char* name, CookingStep& step);
void eating_method_id(const char* name, i16& order, i16& minutes, bool dish);

class RecipeRes {
public:
    static constexpr i32 kTrimPerCall = 20;
    static constexpr i16 kDefaultOrder = 27, kDefaultEquipment = 20, kDefaultMinutes = 5;
    static constexpr i16 kDishEatingOrder = 14, kDishEatingMinutes = 5;

    RecipeRes() = default;
    ~RecipeRes() { free(); }
    RecipeRes(const RecipeRes&) = delete;
    RecipeRes& operator=(const RecipeRes&) = delete;

    void load();
    void free();
    RecipeInfo* get_recipe(i32 id) const { return id >= 1 && id <= count ? &recipes[id - 1] : nullptr; }
    CuisineClass* get_cuisine_class(i32 id) const {
        return id >= 1 && id <= class_count ? &cuisine_classes[id - 1] : nullptr;
    }
    CuisineType* get_cuisine_type(i32 id) const {
        return id >= 1 && id <= type_count ? &cuisine_types[id - 1] : nullptr;
    }
    // Bisection by code (case counts); 0 when absent.
    i16 find_recipe(const char* code) const;
    // Linear by code (case counts); 0 when absent.
    i16 find_cuisine_class(const char* code) const;
    i16 find_cuisine_type(const char* code) const;

    // Classes 1..4 are group 1, 5 group 2, 6 group 3; types 1..5, 6..10 and
    // 11..15 groups 1, 2 and 3; anything else group 0.
    static i32 cuisine_class_group(i32 cuisine_class);
    static i32 cuisine_type_group(i32 type);
    // The shared group, 0 when none.
    static i32 class_type_match(i32 cuisine_class, i32 type);
    static i32 available_cuisine_groups();
    static i32 available_cuisine_classes();
    static i32 available_cuisine_types();
    static bool is_cuisine_group_available(i32 n) { return n <= available_cuisine_groups(); }
    static bool is_cuisine_class_available(i32 n) { return n <= available_cuisine_classes(); }
    static bool is_cuisine_type_available(i32 n) { return n <= available_cuisine_types(); }

    // Advances over at most 20 recipes; models stay loaded.
    void trim_models();

    // The binary cache of the whole table (recipe_cache.cpp).
    static constexpr const char* kBinPath = "RESOURCE\\RECIPE.BIN";
    static constexpr const char* kGameSetPath = "RESOURCE\\STD.SET";
    static constexpr const char* kRegenMarker = "REGENBIN.SYS";
    static constexpr const char* kGenMarker = "GENBIN.SYS";
    // The cache exists, REGENBIN.SYS does not, and it is not older than the game set.
    static bool is_bin_valid();
    std::vector<u8> bin_image() const;
    // Through a temporary file; false (nothing replaced) where it cannot be written.
    bool write_bin(const char* path) const;
    // The table from an image; false, with the table empty, when the image's
    // counts do not fit its bytes.
    bool read_bin(const u8* data, i32 size);
    // read_bin of a file; a file that does not fit is named in a message.
    bool read_bin_file(const char* path);

    RecipeInfo* recipes = nullptr;
    CuisineClass* cuisine_classes = nullptr;
    CuisineType* cuisine_types = nullptr;
    i16 count = 0;
    i16 class_count = 0;
    i16 type_count = 0;
    i16 trim_cursor = 1;

private:
    void load_classes();
    void load_types();
    void load_recipes();
    void load_recipe_classes();
    void load_recipe_types();
    void load_ingredients();
    void load_grades();
};

extern RecipeRes recipe_res;
