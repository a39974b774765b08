#pragma once
// Ingredient suppliers (SUPPLIER) and what each of them sells (SUPPINGR):
// every offer names an ingredient, its quality and its price. Suppliers are
// numbered in code order. The supplier "ZZSUPER" holds the offers of the best
// quality that the game looks up by ingredient.
#include "engine/base/types.h"

struct SupplyEntry {
    i16 number;  // 1-based in its supplier's list
    i16 supplier;
    i16 ingredient;      // ingredient id
    float price;         // the factor times the ingredient's first price
    float price_factor;  // as the row gives it
    i16 quality;
    char description[25];
};

struct SupplierInfo {
    i16 number;  // in code order
    char code[9];
    char name[41];
    u8 flag;  // "T"
    SupplyEntry* offers;
    i16 offer_count;

    // The entry of the first offer of the ingredient met from the end of the
    // list (the topmost row of the table); 0 when none.
    i16 find_ingredient(i16 ingredient) const;
    void free();
};

class SupplierRes {
public:
    static constexpr const char* kSuperCode = "ZZSUPER";
    static constexpr i32 kBestQuality = 100;

    SupplierRes() = default;
    ~SupplierRes() { deinit(); }
    SupplierRes(const SupplierRes&) = delete;
    SupplierRes& operator=(const SupplierRes&) = delete;

    void init();
    void deinit();
    void load_suppliers();
    void load_offers();
    SupplierInfo* get(i32 n) const { return &suppliers[n - 1]; }
    // Binary search by code (case counts): the number, or -1 when none.
    i32 find(const char* code) const;
    // The description of ZZSUPER's quality-100 offer of the ingredient; null
    // for any other quality or when there is none.
    const char* find_super_supply(i16 ingredient, float quality) const;

    SupplierInfo* suppliers = nullptr;
    i16 count = 0;
};

extern SupplierRes supplier_res;

// Ingredient lookups of the restaurant business (IngredRes): the id of a code,
// the first price value and the name of an id.
i16 ingredient_id(const char* code);
float ingredient_price(i16 ingredient);
const char* ingredient_name(i16 ingredient);
