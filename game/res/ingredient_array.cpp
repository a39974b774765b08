/*
 * Prices the ingredients chosen for recipes and keeps the stock records. Both arrays hold pointers
 * to separately allocated records, under slot numbers that start at 1. Prices build up from
 * unit_price through price to cost, from the supplier's offer when one is set and from the
 * ingredient table otherwise. A deleted recipe entry is freed, while a deleted stock entry's block
 * goes to the spare pool that add takes from.
 */
#include "game/res/ingredient_array.h"

#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "game/res/ingred_res.h"
#include "game/res/supplier_res.h"

namespace {

// The price of an ingredient without a supplier scales with its quality
// around the standard quality of 60.
constexpr float kQualityScale = 5.0f / 3.0f / 100.0f;

// The supplier's find_ingredient result is taken as an offer number from 1; outside the offer list
// it means the ingredient is not sold, and callers then use 0.
const SupplyEntry* offer_of(i16 supplier, i16 ingredient) {
    if (supplier < 1 || supplier > supplier_res.count) return nullptr;
    const SupplierInfo* s = supplier_res.get(supplier);
    const i16 n = s->find_ingredient(ingredient);
    return n >= 1 && n <= s->offer_count ? &s->offers[n - 1] : nullptr;
}

// A slot holds a record pointer, so the slot's address is followed once to reach the record.
template <class T>
T* entry_at(const DynArrayB& array, i32 id) {
    if (id < 1 || id > array.count) return nullptr;
    return *static_cast<T**>(array.get(id));
}

}  // namespace

i32 IngredientEntry::get_quality() const {
    if (!supplier) return quality;
    const SupplyEntry* offer = offer_of(supplier, ingredient);
    return offer ? offer->quality : 0;
}

float IngredientEntry::unit_price(i32 kind) const {
    const IngredInfo* info = ingred_res.get(ingredient);
    if (!info || (kind != PER_PURCHASE_UNIT && kind != PER_USAGE_UNIT)) return 0.0f;
    if (!supplier) return kind == PER_PURCHASE_UNIT ? info->value[0] : info->value[2];
    const SupplyEntry* offer = offer_of(supplier, ingredient);
    const float supplied = offer ? offer->price : 0.0f;
    // Offers are priced per purchase unit, so the table's own ratio converts them: table prices 10
    // and 0.01 turn an offer of 8 into 0.008 per usage unit.
    return kind == PER_PURCHASE_UNIT ? supplied : supplied * (info->value[2] / info->value[0]);
}

float IngredientEntry::price(i32 kind) const {
    if (supplier) return unit_price(kind);
    // Only table prices are scaled by quality: 30 gives 30 * 5 / 300, half the price.
    return float(quality) * kQualityScale * unit_price(kind);
}

float IngredientEntry::cost(i32 kind) const { return misc.round_cents(price(kind) * amount); }

IngredientArray::IngredientArray() { entries.init(sizeof(IngredientEntry*), kGrowStep, 0, 0); }

IngredientEntry* IngredientArray::get(i32 id) const { return entry_at<IngredientEntry>(entries, id); }

i32 IngredientArray::add(i16 ingredient, i32 quality, float amount, u8 in_use, i16 supplier) {
    auto* e = static_cast<IngredientEntry*>(MEM_ALLOC_ZERO(sizeof(IngredientEntry)));
    e->ingredient = ingredient;
    e->quality = quality;
    e->amount = amount;
    e->in_use = in_use;
    e->supplier = supplier;
    e->id = entries.add(&e);
    return e->id;
}

void IngredientArray::del(i32 id) {
    IngredientEntry* e = get(id);
    if (!e) return;
    MEM_DEL(e);
    entries.remove(id);
}

void IngredientArray::deinit() {
    for (i32 id = entries.count; id >= 1; --id) del(id);
    entries.clear(true);
}

// Merging 6 units at 5 into 2 units at 3 gives (6 + 30) / 8 = 4.5. A total of zero keeps the old
// mean and avoids the division.
void InventoryEntry::merge(float batch_quantity, float batch_value) {
    const float total = quantity + batch_quantity;
    if (total != 0.0f) mean_value = (quantity * mean_value + batch_quantity * batch_value) / total;
    quantity = total;
}

InventoryArray::InventoryArray() { entries.init(sizeof(InventoryEntry*), kGrowStep, 0, 0); }

InventoryEntry* InventoryArray::get(i32 id) const { return entry_at<InventoryEntry>(entries, id); }

i32 InventoryArray::add(i16 kind, i16 id, float quantity, i16 quality, float value, i16 owner) {
    auto* e = static_cast<InventoryEntry*>(spare.take());
    e->kind = kind;
    if (kind == 0)
        e->first_id = id;
    else
        e->second_id = id;
    e->quantity = quantity;
    e->quality = quality;
    e->mean_value = value;
    e->owner = owner;
    e->id = i16(entries.add(&e));
    return e->id;
}

void InventoryArray::del(i32 id) {
    InventoryEntry* e = get(id);
    if (!e) return;
    spare.keep(e);
    entries.remove(id);
}

float InventoryArray::take(i32 id, float quantity) {
    InventoryEntry* e = get(id);
    if (!e) return 0.0f;
    // An entry emptied this way keeps its slot until del is called.
    e->quantity -= quantity;
    return quantity;
}

void InventoryArray::deinit() {
    for (i32 id = entries.count; id >= 1; --id) del(id);
    entries.clear(true);
    // Comes last, because del has just put each record's block into the pool.
    spare.release();
}
