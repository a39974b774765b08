#pragma once
// The ingredients chosen for company recipes (IngredientArray), with their
// quality, amount and supplier and what they cost, and the stock of
// ingredients that units carry (InventoryArray). Both are arrays of the
// world, saved with the game; their records are named by slot numbers.
#include "engine/base/dyn_array.h"
#include "engine/base/record_pool.h"
#include "engine/base/types.h"

struct IngredientEntry {
    i16 ingredient;
    i32 id;
    i32 quality;   // 0..100; 60 is the standard
    float amount;  // in usage units
    i16 supplier;  // SupplierRes number, 0 none
    u8 in_use;

    // Price kinds: per purchase unit, per usage unit.
    enum PriceKind : i32 { PER_PURCHASE_UNIT = 1, PER_USAGE_UNIT = 2 };

    // With a supplier, the quality of its offer of the ingredient.
    i32 get_quality() const;
    float unit_price(i32 kind) const;
    // Without a supplier the price follows the quality: 60 pays the plain
    // price, 90 half as much again.
    float price(i32 kind) const;
    float cost(i32 kind) const;
};

class IngredientArray {
public:
    static constexpr i32 kGrowStep = 388;

    IngredientArray();
    ~IngredientArray() { deinit(); }
    IngredientArray(const IngredientArray&) = delete;
    IngredientArray& operator=(const IngredientArray&) = delete;

    void init() {}
    i32 add(i16 ingredient, i32 quality, float amount, u8 in_use, i16 supplier);
    void del(i32 id);
    IngredientEntry* get(i32 id) const;
    void deinit();

    DynArrayB entries;  // IngredientEntry*
};

struct InventoryEntry {
    // The kind of an entry that holds an ingredient (second id).
    static constexpr i16 KIND_INGREDIENT = 1;

    i16 first_id;   // kind 0
    i16 second_id;  // kind 1: an ingredient
    i16 kind;
    float quantity;  // in purchase units
    i16 quality;
    float mean_value;  // per unit, weighted by quantity over merged batches
    i16 id;
    i16 owner;  // the unit holding it

    // A batch of the same kind, id and quality joins this one.
    void merge(float batch_quantity, float batch_value);
};

class InventoryArray {
public:
    static constexpr i32 kGrowStep = 100;

    InventoryArray();
    ~InventoryArray() { deinit(); }
    InventoryArray(const InventoryArray&) = delete;
    InventoryArray& operator=(const InventoryArray&) = delete;

    void init() {}
    i32 add(i16 kind, i16 id, float quantity, i16 quality, float value, i16 owner);
    void del(i32 id);
    // Takes the quantity out of the entry and answers it.
    float take(i32 id, float quantity);
    // Blocks for `n` entries kept ahead, so that adding them allocates no
    // record (the list's own room grows by its steps).
    void reserve(i32 n) { spare.reserve(n); }
    InventoryEntry* get(i32 id) const;
    void deinit();

    DynArrayB entries;  // InventoryEntry*
    // Blocks of deleted entries, for the next ones: a guest's script gives
    // it an item that goes with it.
    KeptBlocks spare{i32(sizeof(InventoryEntry))};
};

extern IngredientArray ingredient_array;
extern InventoryArray inventory_array;
