#pragma once
// Company recipes: the versions of the recipe definitions that firms cook,
// each with its name (and version number), the price new menu dishes start
// at, the ingredients chosen for it with their quality and supplier, its
// popularity and the notes of its honours. They live in one global
// `recipe_array` that belongs to no company: every firm's menu, the chefs,
// the customers and the popularity ranking name them by id. The food-rating
// formula the whole game uses is here too.
#include "engine/base/dyn_array.h"
#include "engine/base/types.h"

struct IngredientEntry;
struct InventoryEntry;
struct RecipeIngredient;
struct RecipeInfo;

class Recipe {
public:
    static constexpr i32 kNameLen = 60;
    static constexpr i32 kMaxNotes = 10;
    static constexpr i32 kIngredientGrow = 6;
    static constexpr i32 kStandardQuality = 60;
    // A definition without a standard price sells at this much of what its
    // ingredients cost, cut down to a multiple of the price step.
    static constexpr float kCostMarkup = 1.4f;
    static constexpr float kPriceStep = 0.2f;
    static constexpr float kMaxPopularity = 100.0f;
    // Food-rating modes: the chef's own stock, or the contest place's.
    enum RatingMode : i32 { RATE_OWN_STOCK = 0, RATE_PLACE_STOCK = 1 };

    Recipe() { ingredients.init(i32(sizeof(i32)), kIngredientGrow, 0); }
    ~Recipe() { deinit(); }
    Recipe(const Recipe&) = delete;
    Recipe& operator=(const Recipe&) = delete;

    void init(i32 definition_id, bool standard_ingredients, i32 exclusivity_level);
    void deinit();
    RecipeInfo* get_definition() const;
    // A script's name of 1 to 60 characters; anything else is refused.
    bool set_name(const char* text);

    void add_popularity(float amount);
    void add_note(const char* text);
    // Note i, 1 the newest; null outside 1..note_count.
    const char* get_note(i32 i) const;

    // True when a new entry was made, false when an existing one changed.
    bool set_ingredient(i16 ingredient, i32 quality, float amount, u8 in_use, i16 supplier);
    IngredientEntry* get_ingredient(i32 i) const;
    i32 ingredient_count() const { return ingredients.count; }
    // Position of the entry of that ingredient, scanning from the end; 0 none.
    i32 find_ingredient(i16 ingredient) const;
    void remove_ingredient(i32 i);
    bool has_marked_ingredient() const;
    // Told after the player changed an ingredient's quality, use or
    // supplier; nothing depends on the change yet.
    void ingredients_changed() {}
    i16 first_missing_optional() const;
    // Appends the names of the optional ingredients the recipe lacks (at
    // most `max_names`, all for 0) to `text` of `size` bytes.
    void missing_optional_text(char* text, i32 size, i32 max_names) const;
    float total_amount() const;
    float ingredient_cost() const;
    float ingredient_score(i32 unit_id) const;
    float ingredient_score_place(i32 unit_id) const;
    i32 food_rating(i32 unit_id, i32 mode, bool grade_flag) const;
    float get_star_rating(i32 unit_id, bool by_food_rating, bool place_stock, u8* half) const;
    // Fills `out` (of i32) with what tells the recipe from that definition;
    // when nothing does, the recipe takes the definition's id.
    void diff_from_definition(i32 definition_id, DynArray* out);

    char name[kNameLen + 1] = {};
    i16 id = 0;
    float price = 0;
    char text[1] = {};
    i16 definition = 0;
    i16 version = 0;
    i32 exclusivity_level = 0;
    i16 note_count = 0;
    u8 seen = 0;
    char* notes[kMaxNotes] = {};
    float popularity = 0;
    DynArray ingredients;  // i32 IngredientEntry ids, by shown name

    // The stock the menu reserved for this dish that its cook, the unit,
    // cooks an ingredient row with; null when there is none to use. Defined
    // with the units (game/units/recipe_cooks.cpp) and asked through
    // game/business/people_hooks.h.
    const InventoryEntry* reserved_stock(i32 unit_id, const RecipeIngredient& row) const;

private:
    void sort_ingredients();
    float score(i32 unit_id, bool place_stock) const;
    static const InventoryEntry* contest_stock(const RecipeIngredient& row);
};

class RecipeArray {
public:
    static constexpr i32 kGrowStep = 100;

    RecipeArray() { array.init(i32(sizeof(Recipe*)), kGrowStep, 0, 0); }
    ~RecipeArray() { deinit(); }
    RecipeArray(const RecipeArray&) = delete;
    RecipeArray& operator=(const RecipeArray&) = delete;

    void init() {}
    // Ingredients the player's company cannot buy are left out of the new
    // recipe (all are kept while there is no such company); its id.
    i32 add(i32 definition_id, bool standard_ingredients, i32 exclusivity_level);
    void del(i32 id);
    // Null outside 1..size() and for deleted ids.
    Recipe* get(i32 id) const;
    // The newest company recipe of that definition; 0 when none.
    i32 find_recipe(i32 definition_id) const;
    i32 size() const { return array.count; }
    void deinit();

    // The slots themselves, for saved games.
    DynArrayB& slots() { return array; }

private:
    DynArrayB array;
};

extern RecipeArray recipe_array;

// The food-rating tuning ("FOODRATI" NOSKILL and NOSKILLW), read once per
// game-play table.
struct FoodRatingKeys {
    float no_skill_weight = 0;
    i32 no_skill = 0;
};
const FoodRatingKeys& food_rating_keys();
