/*
 * Loads the beverages, turning the names of cuisine, ingredients and methods in each row into
 * numbers, and sorts them by code. A beverage's number is its place after sorting, and find relies
 * on that order. The last function leads from a beverage and a serving form to the item type that
 * shows it.
 */
#include "game/res/beverage_res.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/base/data_base.h"
#include "engine/base/mem.h"
#include "game/res/item_res.h"
#include "game/res/supplier_res.h"
#include "game/res/recipe_res.h"
#include "game/res/table_reader.h"

namespace {

constexpr i32 kCodeWidth = 8, kNameAt = 8, kNameWidth = 20, kCuisineAt = 68, kCostAt = 76, kFactorAt = 81,
              kMoneyWidth = 5, kFlagAt = 86, kIngredientsAt = 87, kContainerAt = 111, kContainerWidth = 16,
              kMethodAt = 127, kMinutesAt = 135, kEatingAt = 138, kEatingValueAt = 146, kSmallWidth = 3,
              kSourceSize = 149;

i16 container_of(const char* text) {
    if (equal_ignoring_case(text, "NORMAL")) return CONTAINER_NORMAL;
    if (equal_ignoring_case(text, "BOTTLE")) return CONTAINER_BOTTLE;
    if (equal_ignoring_case(text, "CUP")) return CONTAINER_CUP;
    return CONTAINER_NONE;
}

void read_beverage(BeverageInfo& b, const char* src) {
    // Sized for the container, the widest field read into it; the 8-character codes share it.
    char text[kContainerWidth + 1];
    TableReader::trimmed_field(text, src, kCuisineAt, kCodeWidth);
    b.cuisine_type = recipe_res.find_cuisine_type(text);
    TableReader::trimmed_field(text, src, kContainerAt, kContainerWidth);
    b.container = container_of(text);
    TableReader::text_field(b.code, src, 0, kCodeWidth);
    TableReader::shown_text_field(b.name, src, kNameAt, kNameWidth);
    b.cost = TableReader::float_field(src, kCostAt, kMoneyWidth);
    // The factor multiplies the cost, so a cost of 2.00 with a factor of 3.5 gives a price of
    // 7.00.
    b.standard_price = b.cost * TableReader::float_field(src, kFactorAt, kMoneyWidth);
    b.flag = TableReader::flag_field(src, kFlagAt);
    for (i32 i = 0; i < BEVERAGE_INGREDIENT_MAX; ++i) {
        TableReader::trimmed_field(text, src, kIngredientsAt + i * kCodeWidth, kCodeWidth);
        b.ingredients[i] = ingredient_id(text);
    }
    b.step_count = 1;
    CookingStep& step = b.steps[0];
    step.minutes = i16(TableReader::int_field(src, kMinutesAt, kSmallWidth));
    TableReader::trimmed_field(text, src, kMethodAt, kCodeWidth);
    cooking_method_id(text, step);
    // An unknown method replaces the whole step, including the minutes just read from the row:
    // method 27, value 20, 5 minutes.
    if (step.method == 0) {
        step.method = BeverRes::kDefaultMethod;
        step.value = BeverRes::kDefaultMethodValue;
        step.minutes = BeverRes::kDefaultMinutes;
    }
    // Read before the call below, which takes the value along with the method.
    b.eating_value = i16(TableReader::int_field(src, kEatingValueAt, kSmallWidth));
    TableReader::trimmed_field(text, src, kEatingAt, kCodeWidth);
    eating_method_id(text, b.eating_method, b.eating_value, false);
}

}  // namespace

void BeverRes::load() {
    free();
    DataBase* db = TableReader::open_table("BEVERAGE", kSourceSize);
    const i32 n = db->record_count();
    beverages = static_cast<BeverageInfo*>(TableReader::alloc_records("BEVERAGE", n, sizeof(BeverageInfo)));
    for (i32 i = 1; i <= n; ++i) read_beverage(beverages[i - 1], db->read(i));
    db->close();
    count = i16(n);
    if (n > 1) std::qsort(beverages, size_t(n), sizeof(BeverageInfo), compare_record_codes<BeverageInfo>);
    // Numbers can be given only after the sort has moved the records. Rows COLA, WINE, BEER end as
    // BEER 1, COLA 2, WINE 3.
    for (i32 i = 0; i < n; ++i) beverages[i].number = i16(i + 1);
}

void BeverRes::free() {
    if (beverages) MEM_DEL(beverages);
    beverages = nullptr;
    count = 0;
}

i32 BeverRes::find(const char* code) const { return find_sorted_code(beverages, count, code); }

namespace {

struct FormSuffix {
    i16 form;
    const char* suffix;
};
constexpr FormSuffix kFormSuffixes[] = {{0, ""}, {1, "_HA"}, {2, "_GL"}, {3, "_PL"}};
constexpr i32 kVariantNameMax = 32;

}  // namespace

i32 find_item_type_variant(const BeverageInfo& beverage, i32 form) {
    // Null marks an unknown form, which the empty suffix of the plain form must not be mistaken
    // for.
    const char* suffix = nullptr;
    for (const FormSuffix& f : kFormSuffixes)
        if (f.form == form) suffix = f.suffix;
    if (!suffix) return 0;
    char name[kVariantNameMax];
    // Code COLA with form 2 gives COLA_GL. A code has at most 8 characters and a suffix 3, so the
    // name fits the buffer.
    std::snprintf(name, sizeof name, "%s%s", beverage.code, suffix);
    for (i32 i = 1; i <= item_res.info_count; ++i)
        if (equal_ignoring_case(item_res.get_info(i)->name, name)) return i;
    return 0;
}
