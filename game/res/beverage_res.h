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
};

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
    BeverageInfo* get(i32 n) const { return &beverages[n - 1]; }
    // Binary search by code (case counts): the number, or -1 when none.
    i32 find(const char* code) const;

    BeverageInfo* beverages = nullptr;
    i16 count = 0;
};

extern BeverRes beverage_res;
