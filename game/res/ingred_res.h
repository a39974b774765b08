#pragma once
// Ingredients (INGRED) and their units (INGREUNI): what recipes are cooked
// from, what suppliers sell and what chefs carry. Ingredients are numbered in
// code order; each has three prices in three units (purchase, display,
// usage) and a 3D model loaded on first use.
#include "engine/base/types.h"

class ActorDef;

struct IngredUnit {
    i16 id;
    char code[13];
    char abbreviation[6];  // "G", "KG", "ML", "L" ...
    char name[25];         // shown
    char text[11];         // shown
};

constexpr i32 INGRED_VALUE_COUNT = 3;

struct IngredInfo {
    i16 id;  // in code order
    char code[9];
    char name[25];
    // Value 0 is the price per purchase unit, value 2 the price per usage
    // unit (the unit recipe amounts are given in); value 1 is shown when
    // buying.
    i16 unit[INGRED_VALUE_COUNT];
    float value[INGRED_VALUE_COUNT];
    u8 mark;  // "T": computer firms' automatic dish choices avoid it
    u8 available_at_start;
    char label[11];
    u8 buy_flag;
    u8 in_use;  // an ingredient out of use weighs nothing in its recipes
    ActorDef* model;
    u32 last_use;

    // A secret ingredient (marked "T") is no market's ware: recipes list it
    // among their optional ones and its quality is fixed. Ingredients the
    // market sells come in quality levels.
    bool is_secret() const { return mark != 0; }
    bool has_quality_levels() const { return buy_flag != 0; }
    float usage_to_purchase(float amount) const;
    ActorDef* get_model();
    void free_model();
    // Frees a model whose stamped last use lies 50 ms or more behind.
    bool free_model_if_idle();
};

class IngredRes {
public:
    static constexpr i32 kTrimPerCall = 20;
    static constexpr u32 kIdleMs = 50;

    IngredRes() = default;
    ~IngredRes() { free(); }
    IngredRes(const IngredRes&) = delete;
    IngredRes& operator=(const IngredRes&) = delete;

    void load();
    void free();
    // 1..count, else null.
    IngredInfo* get(i32 id) const { return id >= 1 && id <= count ? &infos[id - 1] : nullptr; }
    IngredUnit* get_unit(i32 id) const { return id >= 1 && id <= unit_count ? &units[id - 1] : nullptr; }
    // Bisection by code (case counts); 0 when none.
    i16 find_ingredient(const char* code) const;
    // Linear, ignoring case; 0 when none.
    i16 find_unit(const char* abbreviation) const;
    i16 find_unit_by_code(const char* code) const;
    // An amount in the ingredient's usage (third) or purchase (first) unit as
    // shown: 999.99 and more grams or millilitres become kilograms or litres
    // when the unit table has them.
    void show_amount(float amount, i32 ingredient, float& out, const char*& unit_text) const;
    void show_purchase_amount(float amount, i32 ingredient, float& out, const char*& unit_text) const;
    void trim_models();

    IngredInfo* infos = nullptr;
    IngredUnit* units = nullptr;
    i16 count = 0;
    i16 unit_count = 0;
    i16 trim_cursor = 1;

private:
    void load_units();
    void load_infos();
    void show(float amount, i32 unit_id, float& out, const char*& unit_text) const;
};

extern IngredRes ingred_res;
