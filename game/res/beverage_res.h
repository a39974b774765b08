#pragma once
// Beverages (BEVERAGE): described like a recipe (a cuisine type, up to three
// ingredients, one cooking step and an eating method) so that staff prepare
// and customers drink them as they would a dish. Numbered in code order, so
// menus and saved games keep valid numbers.
#include "engine/base/types.h"

enum BeverageContainer : i16 { CONTAINER_NONE = 0, CONTAINER_NORMAL = 1, CONTAINER_BOTTLE = 2, CONTAINER_CUP = 3 };

constexpr i32 RECIPE_STEP_MAX = 5;
constexpr i32 BEVERAGE_INGREDIENT_MAX = 3;

struct CookingStep {
    i16 method;
    i16 value;
    i16 minutes;
};

// How a beverage is drunk: the eating order and its value.
struct EatingInfo {
    i16 method;
    i16 value;
};

struct BeverageInfo {
    i16 number;
    i16 cuisine_type;
    i16 container;
    char code[9];
    char name[21];
    float cost;
    float standard_price;  // the cost times the row's factor
    u8 flag;
    i16 ingredients[BEVERAGE_INGREDIENT_MAX];
    i16 step_count;  // always 1
    CookingStep steps[RECIPE_STEP_MAX];
    i16 eating_method;
    i16 eating_value;

    // The preparation steps (step_count of them) staff follow for an order.
    const CookingStep* get_cooking_info() const { return steps; }
    EatingInfo get_eating_info() const { return EatingInfo{eating_method, eating_value}; }
};

// Serving forms of a beverage's item: the item named by its code alone, or
// followed by "_HA", "_GL" or "_PL".
enum BeverageForm : i32 {
    BEVERAGE_FORM_PLAIN = 0,
    BEVERAGE_FORM_HA = 1,
    BEVERAGE_FORM_GLASS = 2,
    BEVERAGE_FORM_PL = 3
};
// The 1-based ItemInfo named by the beverage's code and the form's suffix,
// letter case aside, the first one first; 0 when none (or no such form).
i32 find_item_type_variant(const BeverageInfo& beverage, i32 form);

class BeverRes {
public:
    // A step without a known cooking method, and the eating method of a
    // blank or unknown name.
    static constexpr i16 kDefaultMethod = 27, kDefaultMethodValue = 20, kDefaultMinutes = 5;
    static constexpr i16 kDefaultEating = 17, kDefaultEatingValue = 2;

    BeverRes() = default;
    ~BeverRes() { free(); }
    BeverRes(const BeverRes&) = delete;
    BeverRes& operator=(const BeverRes&) = delete;

    void init() { load(); }
    void load();
    void free();
    // Null outside 1..count: a place that was poured water names beverage -1.
    BeverageInfo* get(i32 n) const { return n >= 1 && n <= count ? &beverages[n - 1] : nullptr; }
    // Binary search by code (case counts): the number, or -1 when none.
    i32 find(const char* code) const;

    BeverageInfo* beverages = nullptr;
    i16 count = 0;
};

extern BeverRes beverage_res;
