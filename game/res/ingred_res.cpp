/*
 * Loads ingredients and their units of measure from two database tables, picks a readable unit for
 * showing amounts, and manages the ingredients' models. Units are loaded first, because the unit
 * texts of an ingredient are resolved to unit numbers while its record is read. Ingredients are
 * then sorted by code and numbered in that order, while units keep the order of their table.
 * Models are created on first request and released again when idle by repeated calls of
 * trim_models.
 */
#include "game/res/ingred_res.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/base/data_base.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "engine/model/model_files.h"
#include "game/res/item_model.h"
#include "game/res/table_reader.h"

namespace {

// INGREUNI: code 0-11, name 12-35, abbreviation 84-88, text 89-98.
constexpr i32 kUnitCodeWidth = 12, kUnitNameAt = 12, kUnitNameWidth = 24, kAbbreviationAt = 84, kAbbreviationWidth = 5,
              kUnitTextAt = 89, kUnitTextWidth = 10, kUnitSourceSize = 99;
// INGRED: code 0-7, value i at 8 + 19i (9) and its unit at 17 + 19i (10),
// name 65-88, flags 137, 138, label 139-148, flags 149 and 150.
constexpr i32 kCodeWidth = 8, kValueAt = 8, kValueStride = 19, kValueWidth = 9, kValueUnitAt = 17, kValueUnitWidth = 10,
              kNameAt = 65, kNameWidth = 24, kMarkAt = 137, kStartAt = 138, kLabelAt = 139, kLabelWidth = 10,
              kBuyAt = 149, kInUseAt = 150, kSourceSize = 151;

constexpr const char* kModelFolder = "MODEL\\INTERIOR\\INGRED\\";
// Stands in for an ingredient that has no .smo file named after its code.
constexpr const char* kFallbackModel = "Almond";
// Grams and millilitres from this amount up are shown in the larger unit.
constexpr float kLargeUnitFrom = 999.99f;
constexpr float kLargeUnitFactor = 1000.0f;

}  // namespace

float IngredInfo::usage_to_purchase(float amount) const { return amount * value[2] / value[0]; }

ActorDef* IngredInfo::get_model() {
    // Asking again returns the model already made. last_use is not set here, so whoever uses the
    // model has to stamp it for the idle check to work.
    if (model) return model;
    char path[64];
    std::snprintf(path, sizeof path, "%s%s.smo", kModelFolder, code);
    model = new_item_model(kModelFolder, model_file_exists(path) ? code : kFallbackModel);
    return model;
}

void IngredInfo::free_model() { delete_item_model(model); }

bool IngredInfo::free_model_if_idle() {
    // A last_use of 0 means no use has been recorded, and such a model is kept until the whole
    // table is freed.
    if (!model || !last_use || misc.get_time_ms() - last_use < IngredRes::kIdleMs) return false;
    free_model();
    return true;
}

void IngredRes::load() {
    free();
    load_units();
    load_infos();
}

void IngredRes::free() {
    // The model pointers are stored in the records, so the models must go before the array does.
    for (i32 i = 0; i < count; ++i) infos[i].free_model();
    if (infos) MEM_DEL(infos);
    if (units) MEM_DEL(units);
    infos = nullptr;
    units = nullptr;
    count = unit_count = 0;
    // Starts over at the first ingredient, so that the cursor cannot point past the end of a
    // shorter table loaded next.
    trim_cursor = 1;
}

void IngredRes::load_units() {
    DataBase* db = TableReader::open_table("INGREUNI", kUnitSourceSize);
    const i32 n = db->record_count();
    units = static_cast<IngredUnit*>(TableReader::alloc_records("INGREUNI", n, sizeof(IngredUnit)));
    for (i32 i = 1; i <= n; ++i) {
        const char* src = db->read(i);
        IngredUnit& u = units[i - 1];
        u.id = i16(i);
        TableReader::text_field(u.code, src, 0, kUnitCodeWidth);
        TableReader::text_field(u.abbreviation, src, kAbbreviationAt, kAbbreviationWidth);
        TableReader::shown_text_field(u.name, src, kUnitNameAt, kUnitNameWidth);
        TableReader::shown_text_field(u.text, src, kUnitTextAt, kUnitTextWidth);
    }
    db->close();
    // find_unit searches only up to this count, so it must be set before load_infos resolves any
    // unit.
    unit_count = i16(n);
}

void IngredRes::load_infos() {
    DataBase* db = TableReader::open_table("INGRED", kSourceSize);
    const i32 n = db->record_count();
    infos = static_cast<IngredInfo*>(TableReader::alloc_records("INGRED", n, sizeof(IngredInfo)));
    char unit[kValueUnitWidth + 1];
    for (i32 i = 1; i <= n; ++i) {
        const char* src = db->read(i);
        IngredInfo& g = infos[i - 1];
        TableReader::text_field(g.code, src, 0, kCodeWidth);
        TableReader::shown_text_field(g.name, src, kNameAt, kNameWidth);
        for (i32 v = 0; v < INGRED_VALUE_COUNT; ++v) {
            // Each value is followed directly by its unit. For v = 2 the value starts at 8 + 38 =
            // 46 and its unit at 17 + 38 = 55.
            g.value[v] = TableReader::float_field(src, kValueAt + kValueStride * v, kValueWidth);
            TableReader::trimmed_field(unit, src, kValueUnitAt + kValueStride * v, kValueUnitWidth);
            // The cast matters: tolower is undefined for negative values, which a plain char can
            // have for characters beyond ASCII.
            for (char* c = unit; *c; ++c) *c = char(std::tolower(static_cast<unsigned char>(*c)));
            // An abbreviation not found in the unit table gives 0, and the amount is later shown
            // without a unit text.
            g.unit[v] = find_unit(unit);
        }
        // Only a capital T sets the mark; any other character, a small t included, leaves it 0.
        g.mark = src[kMarkAt] == 'T' ? 1 : 0;
        g.available_at_start = TableReader::yes_field(src, kStartAt);
        TableReader::text_field(g.label, src, kLabelAt, kLabelWidth);
        g.buy_flag = TableReader::yes_field(src, kBuyAt);
        g.in_use = TableReader::yes_field(src, kInUseAt);
    }
    db->close();
    count = i16(n);
    // find_ingredient relies on this order. The ids are given out only afterwards, so they are
    // places in the sorted list and not table rows; a code added to the table shifts the ids of
    // those sorted after it.
    if (n > 1) std::qsort(infos, size_t(n), sizeof(IngredInfo), compare_record_codes<IngredInfo>);
    for (i32 i = 0; i < n; ++i) infos[i].id = i16(i + 1);
}

i16 IngredRes::find_ingredient(const char* code) const {
    const i32 n = find_sorted_code(infos, count, code);
    return n > 0 ? i16(n) : 0;
}

i16 IngredRes::find_unit(const char* abbreviation) const {
    // Units are unsorted, hence the walk through all of them; of repeated abbreviations the first
    // one wins.
    for (i32 i = 0; i < unit_count; ++i)
        if (equal_ignoring_case(units[i].abbreviation, abbreviation)) return i16(i + 1);
    return 0;
}

i16 IngredRes::find_unit_by_code(const char* code) const {
    for (i32 i = 0; i < unit_count; ++i)
        if (equal_ignoring_case(units[i].code, code)) return i16(i + 1);
    return 0;
}

void IngredRes::show(float amount, i32 unit_id, float& out, const char*& unit_text) const {
    // Amount and unit are set unconverted first, so each early return below leaves a usable
    // result. The unit text points into the unit table and is valid only while that table stays
    // loaded.
    out = amount;
    const IngredUnit* u = get_unit(unit_id);
    unit_text = u ? u->abbreviation : "";
    // 1500 G goes on to become 1.5 KG, while 999.98 G stays as it is. Negative amounts are below
    // the limit too and are not converted, however large.
    if (!u || amount < kLargeUnitFrom) return;
    // This comparison is exact, so only the capital spellings G and ML are converted, although
    // find_unit ignores case.
    const char* larger = std::strcmp(u->abbreviation, "G") == 0    ? "KG"
                         : std::strcmp(u->abbreviation, "ML") == 0 ? "L"
                                                                   : nullptr;
    const IngredUnit* big = larger ? get_unit(find_unit(larger)) : nullptr;
    // When the table lacks the larger unit, the amount stays in the smaller one.
    if (!big) return;
    out = amount / kLargeUnitFactor;
    unit_text = big->abbreviation;
}

void IngredRes::show_amount(float amount, i32 ingredient, float& out, const char*& unit_text) const {
    const IngredInfo* g = get(ingredient);
    // Amounts here are in the ingredient's third unit, whereas show_purchase_amount uses the
    // first. An unknown ingredient gets unit 0, the number find_unit returns for no match.
    show(amount, g ? g->unit[2] : 0, out, unit_text);
}

void IngredRes::show_purchase_amount(float amount, i32 ingredient, float& out, const char*& unit_text) const {
    const IngredInfo* g = get(ingredient);
    show(amount, g ? g->unit[0] : 0, out, unit_text);
}

void IngredRes::trim_models() {
    i32 cursor = trim_cursor;
    // The cursor is a 1-based ingredient number, hence n - 1. It is kept between calls, so each
    // call goes on where the previous one stopped and does only a limited share of the work.
    step_cursor(cursor, count, kTrimPerCall, [this](i32 n) { infos[n - 1].free_model_if_idle(); });
    trim_cursor = i16(cursor);
}
