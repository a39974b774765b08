/*
 * Loads suppliers and their offers into owned arrays and answers lookups on them. Suppliers are
 * read and sorted first, because each offer row finds its supplier by binary search and stores
 * that supplier's final number. Offers also take their price and fallback description from the
 * ingredient table, which therefore has to be loaded earlier. Each supplier owns its offer list,
 * so the lists are freed before the supplier array.
 */
#include "game/res/supplier_res.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/base/data_base.h"
#include "engine/base/mem.h"
#include "game/res/ingred_res.h"
#include "game/res/table_reader.h"

namespace {

constexpr i32 kCodeWidth = 8, kNameAt = 8, kNameWidth = 40, kFlagAt = 128, kSupplierSourceSize = 129;
// The fields adjoin: the quality ends at 32 where the description starts, and 32 + 24 gives the
// record size of 56.
constexpr i32 kIngredientAt = 8, kFactorAt = 16, kFactorWidth = 9, kQualityAt = 25, kQualityWidth = 7,
              kDescriptionAt = 32, kDescriptionWidth = 24, kOfferSourceSize = 56;

}  // namespace

i16 ingredient_id(const char* code) { return ingred_res.find_ingredient(code); }

float ingredient_price(i16 ingredient) {
    const IngredInfo* info = ingred_res.get(ingredient);
    // An unknown ingredient costs 0, which makes the price of an offer naming it 0 as well.
    return info ? info->value[0] : 0.0f;
}

const char* ingredient_name(i16 ingredient) {
    const IngredInfo* info = ingred_res.get(ingredient);
    return info ? info->name : "";
}

i16 SupplierInfo::find_ingredient(i16 ingredient) const {
    // Rows are stored in reverse. If the table lists A, B, A for one supplier, the numbers run
    // from the bottom row up and searching for A returns 3, the top row.
    for (i32 i = offer_count - 1; i >= 0; --i)
        if (offers[i].ingredient == ingredient) return offers[i].number;
    return 0;
}

void SupplierInfo::free() {
    if (offers) MEM_DEL(offers);
    offers = nullptr;
    offer_count = 0;
}

void SupplierRes::init() {
    // Drops the previous lists first, so init can be called again to reload.
    deinit();
    load_suppliers();
    load_offers();
}

void SupplierRes::deinit() {
    for (i32 i = 0; i < count; ++i) suppliers[i].free();
    if (suppliers) MEM_DEL(suppliers);
    suppliers = nullptr;
    count = 0;
}

void SupplierRes::load_suppliers() {
    DataBase* db = TableReader::open_table("SUPPLIER", kSupplierSourceSize);
    const i32 n = db->record_count();
    // The records come zeroed, so each supplier starts with a null offer list and a count of 0,
    // which load_offers and free rely on.
    suppliers = static_cast<SupplierInfo*>(TableReader::alloc_records("SUPPLIER", n, sizeof(SupplierInfo)));
    for (i32 i = 1; i <= n; ++i) {
        const char* src = db->read(i);
        SupplierInfo& s = suppliers[i - 1];
        TableReader::text_field(s.code, src, 0, kCodeWidth);
        TableReader::shown_text_field(s.name, src, kNameAt, kNameWidth);
        s.flag = src[kFlagAt] == 'T' ? 1 : 0;
    }
    db->close();
    count = i16(n);
    // find needs this order. An empty table has a null array and is not passed to the sort.
    if (n > 1) std::qsort(suppliers, size_t(n), sizeof(SupplierInfo), compare_record_codes<SupplierInfo>);
    // Numbered only after sorting, since sorting moves the records.
    for (i32 i = 0; i < n; ++i) suppliers[i].number = i16(i + 1);
}

// Rows are read from the last to the first, so each supplier's offers stand
// in the reverse of their table order.
void SupplierRes::load_offers() {
    DataBase* db = TableReader::open_table("SUPPINGR", kOfferSourceSize);
    char code[kCodeWidth + 1];
    for (i32 i = db->record_count(); i >= 1; --i) {
        const char* src = db->read(i);
        TableReader::trimmed_field(code, src, 0, kCodeWidth);
        const i32 s = find(code);
        if (s < 1) continue;  // a row of no supplier is stored nowhere
        SupplierInfo& supplier = suppliers[s - 1];
        const i32 n = supplier.offer_count + 1;
        // Grows the list by one entry for each row. The block may move, so no pointer to an entry
        // may be kept across rows.
        supplier.offers =
            static_cast<SupplyEntry*>(supplier.offers ? MEM_RESIZE(supplier.offers, size_t(n) * sizeof(SupplyEntry))
                                                      : MEM_ALLOC(sizeof(SupplyEntry)));
        SupplyEntry& e = supplier.offers[n - 1];
        // Neither a new nor a grown block is zeroed, so the entry is cleared before its fields are
        // filled.
        std::memset(&e, 0, sizeof e);
        e.supplier = i16(s);
        TableReader::trimmed_field(code, src, kIngredientAt, kCodeWidth);
        e.ingredient = ingredient_id(code);
        e.price_factor = TableReader::float_field(src, kFactorAt, kFactorWidth);
        // A factor of 1.5 on an ingredient priced at 4 gives 6.
        e.price = e.price_factor * ingredient_price(e.ingredient);
        e.quality = i16(TableReader::int_field(src, kQualityAt, kQualityWidth));
        TableReader::shown_text_field(e.description, src, kDescriptionAt, kDescriptionWidth);
        // A blank description falls back to the ingredient's name, cut to 24 characters to fit the
        // 25-byte field.
        if (!e.description[0])
            std::snprintf(e.description, sizeof e.description, "%.24s", ingredient_name(e.ingredient));
        supplier.offer_count = i16(n);
    }
    db->close();
    for (i32 s = 0; s < count; ++s)
        for (i32 i = 0; i < suppliers[s].offer_count; ++i) suppliers[s].offers[i].number = i16(i + 1);
}

i32 SupplierRes::find(const char* code) const { return find_sorted_code(suppliers, count, code); }

const char* SupplierRes::find_super_supply(i16 ingredient, float quality) const {
    // An exact comparison: 99.5 gets null, and only 100 goes on to the search.
    if (quality != float(kBestQuality)) return nullptr;
    const i32 s = find(kSuperCode);
    if (s < 1) return nullptr;
    const SupplierInfo& super = suppliers[s - 1];
    // Runs from the end, so the topmost matching row of the table wins.
    for (i32 i = super.offer_count - 1; i >= 0; --i)
        if (super.offers[i].ingredient == ingredient && super.offers[i].quality == kBestQuality)
            return super.offers[i].description;
    return nullptr;
}
