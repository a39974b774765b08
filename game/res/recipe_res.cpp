/*
 * Builds the recipe table, either from the binary cache or from the source tables, and answers
 * questions about recipes, cuisines, ingredient weights and models. Reading the tables goes in
 * stages: classes and types, then the recipes, which are sorted by code and numbered, then the
 * rows that refer to them by number, and last the grades, which need the ingredients. A recipe
 * owns its three lists and its models, and RecipeRes::free() releases them. Lookups return
 * positions counted from 1, with 0 for none. Ingredient importance is computed on demand and kept
 * in the row, so it depends on the ingredient table being loaded.
 */
#include "game/res/recipe_res.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/base/data_base.h"
#include "engine/base/error.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "engine/model/model_files.h"
#include "game/res/table_hooks.h"
#include "game/res/game_play.h"
#include "game/res/ingred_res.h"
#include "game/res/item_model.h"
#include "game/res/table_reader.h"

namespace {

// RECIPE (and RECIPEDS, RECIPECF, RECIPEGE): code 0-7, two names of 60 at 8
// and 68, base rating 248-250, price 251-256, two flags 257 and 258, five
// steps of a method (8) and minutes (3) from 259, the eating method 314-321
// and its minutes 322-324.
constexpr i32 kCodeWidth = 8, kEngNameAt = 8, kNameAt = 68, kNameWidth = 60, kRatingAt = 248, kRatingWidth = 3,
              kPriceAt = 251, kPriceWidth = 6, kStartAt = 257, kPlateAt = 258, kStepsAt = 259, kStepStride = 11,
              kStepMinutesAt = 267, kMinutesWidth = 3, kEatingAt = 314, kEatingMinutesAt = 322, kRecipeSourceSize = 325;
// RECIPCLS: code 0-1, name 2-21. RECIPTYP: code 0-7, name 8-27, the three
// counts of 4 from 68.
constexpr i32 kClassCodeWidth = 2, kClassNameAt = 2, kClassNameWidth = 20, kClassSourceSize = 22;
constexpr i32 kTypeNameAt = 8, kTypeNameWidth = 20, kTypeCountsAt = 68, kTypeCountWidth = 4, kTypeSourceSize = 80;
// RECTOC*: recipe 0-7, class 8-9, order digit 10. RECTOT*: recipe, type 8-15.
constexpr i32 kRowKeyAt = 8, kRowClassOrderAt = 10, kRowClassSourceSize = 11, kRowTypeSourceSize = 16;
// INGREC*: recipe, ingredient 8-15, amount 16-24, importance 25-29, optional 30.
constexpr i32 kAmountAt = 16, kAmountWidth = 9, kImportanceAt = 25, kImportanceWidth = 5, kOptionalAt = 30,
              kIngredientSourceSize = 31;
// RECIPGRD: recipe, grade digit 8.
constexpr i32 kGradeAt = 8, kGradeSourceSize = 9;

// Each family is read in this order and appended.
constexpr const char* kRecipeTables[] = {"RECIPEDS", "RECIPECF", "RECIPEGE", "RECIPE"};
// The order of the tables settles ties: classes of a recipe with the same order digit keep the
// order in which they were read.
constexpr const char* kClassTables[] = {"RECTOCDS", "RECTOCCF", "RECTOCGE", "RECTOCLS"};
constexpr const char* kTypeTables[] = {"RECTOTDS", "RECTOTCF", "RECTOTGE", "RECTOTYP"};
constexpr const char* kIngredientTables[] = {"INGRECDS", "INGRECCF", "INGRECGE", "INGRECIP"};

constexpr const char* kModelFolder = "MODEL\\INTERIOR\\RECIPE\\";
// The index is the model variant: 0 is the detailed model, 1 to 3 are the low ones.
constexpr const char* kModelSuffix[RECIPE_MODEL_VARIANTS] = {"-H", "-L1", "-L2", "-L3"};
constexpr const char* kFallbackDetailed = "ALMONDWA-H";
// Shared by the three low variants when a recipe has no file of its own for them.
constexpr const char* kFallbackLow = "ALMONDWA-L1";

// Links a method name in the tables to the numbers kept in a recipe. For cooking, order and
// equipment become the step's method and value; for eating only the order is used.
struct Method {
    const char* name;
    i16 order;
    i16 equipment;  // item type
};

// Different names may give the same numbers, as mix and blender do, so a step cannot be turned
// back into its name.
constexpr Method kCookingMethods[] = {
    {"boil", 27, 20},      {"bake", 38, 20},      {"fry", 26, 20},     {"mix", 36, 14},      {"blender", 36, 14},
    {"chop", 25, 20},      {"sprinkle", 30, 20},  {"pour", 29, 20},    {"heat", 34, 17},     {"grill", 31, 16},
    {"icecream", 99, 143}, {"blend_n", 100, 149}, {"make_t", 101, 12}, {"make_i", 102, 155}, {"make_c", 103, 151},
    {"sandwich", 104, 12}, {"deco_cf", 105, 180}, {"mold", 106, 12},   {"knead", 107, 20},   {"mix_cake", 108, 20},
    {"mix_d", 109, 20},    {"freeze_p", 110, 15}, {"bake_c", 111, 20}, {"bake_d", 113, 20},
};

constexpr Method kEatingMethods[] = {
    {"kniffork", 14, 0}, {"fork", 15, 0},     {"soup", 16, 0},   {"spoon", 16, 0},
    {"d_hot_1", 115, 0}, {"d_hot_2", 116, 0}, {"d_ice", 117, 0}, {"d_lat", 118, 0},
    {"d_mug", 119, 0},   {"d_spz", 120, 0},   {"d_str", 121, 0},
};

// Used when eating_method_id() is called for a drink and does not know the name.
constexpr i16 kDrinkEatingOrder = 17, kDrinkEatingMinutes = 2;

// Grades from the average of the base rating and the weighted ingredients.
constexpr i32 kGradeLimits[] = {40, 50, 60, 70};
// Turns the summed importance into points on the scale of the base rating. An importance sum of 1
// is worth 60 points before the two are averaged.
constexpr float kIngredientScoreFactor = 60.0f;

// Cuisine groups and what a game of type 1 opens of them.
constexpr i32 kClassesOfGroup1 = 4, kClassOfGroup2 = 5, kClassOfGroup3 = 6, kTypesPerGroup = 5, kGroupCount = 3;
// The full ranges follow from the groups: 4 + 1 + 1 classes and 3 * 5 types. The starter range has
// one group with its five types, but only three of its four classes.
constexpr i32 kFullClasses = 6, kFullTypes = 15, kStarterGroups = 1, kStarterClasses = 3, kStarterTypes = 5;

// The importance tuning of GAMEPLAY {IMPORTAN}, read once per table load.
struct ImportanceTuning {
    // Cleared by RecipeRes::free(), so a reload takes the values from GAMEPLAY again.
    bool read = false;
    i32 method = 0;
    float essential_max = 0, optional_max = 0;
} importance_tuning;

void read_importance_tuning() {
    if (importance_tuning.read) return;
    importance_tuning.method = std::atoi(game_play_text_or_fatal("IMPORTAN", "CAMETHOD"));
    importance_tuning.essential_max = float(std::atof(game_play_text_or_fatal("IMPORTAN", "ESSMAXI")));
    importance_tuning.optional_max = float(std::atof(game_play_text_or_fatal("IMPORTAN", "OPTMAXI")));
    // Set last, when the three values are in place.
    importance_tuning.read = true;
}

// Fills one record. The record must be zeroed beforehand, because step_count is only ever
// incremented here.
void read_recipe(RecipeInfo& r, const char* src) {
    TableReader::text_field(r.code, src, 0, kCodeWidth);
    TableReader::shown_text_field(r.eng_name, src, kEngNameAt, kNameWidth);
    TableReader::shown_text_field(r.name, src, kNameAt, kNameWidth);
    r.empty[0] = 0;
    r.base_rating = i16(TableReader::int_field(src, kRatingAt, kRatingWidth));
    r.standard_price = TableReader::float_field(src, kPriceAt, kPriceWidth);
    r.sandbox_start = TableReader::yes_field(src, kStartAt);
    r.on_plate = TableReader::yes_field(src, kPlateAt);

    char method[kCodeWidth + 1];
    i16 longest = 0;
    for (i32 i = 0; i < RECIPE_STEP_MAX; ++i) {
        // Steps are 11 characters apart: for i = 2 the method starts at 281 and the minutes at
        // 289.
        TableReader::text_field(method, src, kStepsAt + kStepStride * i, kCodeWidth);
        CookingStep& step = r.steps[i];
        // Read before the method lookup, which replaces zero minutes by the default and clears the
        // step when the name is blank or unknown.
        step.minutes = i16(TableReader::int_field(src, kStepMinutesAt + kStepStride * i, kMinutesWidth));
        cooking_method_id(method, step);
        // Counts the slots with a method. A blank slot between two steps is not closed up, so the
        // count is not the position of the last step.
        if (step.method) ++r.step_count;
    }
    // An empty first slot gets the default step, so a recipe has at least one step even when the
    // table names none.
    if (r.steps[0].method == 0) {
        r.steps[0] = {RecipeRes::kDefaultOrder, RecipeRes::kDefaultEquipment, RecipeRes::kDefaultMinutes};
        ++r.step_count;
    }
    for (const CookingStep& step : r.steps) longest = std::max(longest, step.minutes);
    // The main step is the longest one, and the first of them on a tie: minutes of 5, 12 and 12
    // pick the second slot.
    for (const CookingStep& step : r.steps)
        if (step.minutes >= longest) {
            r.main_steps[0] = step;
            break;
        }
    r.main_step_count = 1;

    TableReader::trimmed_field(method, src, kEatingAt, kCodeWidth);
    for (char* c = method; *c; ++c) *c = char(std::tolower(static_cast<unsigned char>(*c)));
    r.eating_minutes = i16(TableReader::int_field(src, kEatingMinutesAt, kMinutesWidth));
    eating_method_id(method, r.eating_order, r.eating_minutes, true);
    if (r.eating_order == 0 || r.eating_minutes == 0) {
        r.eating_order = RecipeRes::kDishEatingOrder;
        r.eating_minutes = RecipeRes::kDishEatingMinutes;
    }
}

// A row table's two codes: the recipe 0-7 and the key from 8.
void row_codes(const char* src, char* recipe, char* key, i32 key_width) {
    TableReader::trimmed_field(recipe, src, 0, kCodeWidth);
    TableReader::trimmed_field(key, src, kRowKeyAt, key_width);
}

}  // namespace

// Looks the name up without regard to case and fills method and value of the step. step.minutes is
// input as well: a known method keeps it, unless it is 0 and takes the default.
void cooking_method_id(const char* name, CookingStep& step) {
    for (const Method& m : kCookingMethods)
        if (equal_ignoring_case(name, m.name)) {
            step.method = m.order;
            step.value = m.equipment;
            if (step.minutes == 0) step.minutes = RecipeRes::kDefaultMinutes;
            return;
        }
    // Clears the minutes too, so an unused slot adds nothing to total_cooking_time(). A blank name
    // is normal and stays silent.
    step = {0, 0, 0};
    if (name[0]) error.message("Invalid Cooking Method: \"%s\"", name);
}

// Sets the order and may change the minutes passed in. An unknown or blank name replaces both by
// the defaults for a dish or a drink; a known name keeps the minutes, apart from the lower limit
// for dishes at the end.
void eating_method_id(const char* name, i16& order, i16& minutes, bool dish) {
    bool found = false;
    for (const Method& m : kEatingMethods)
        if (equal_ignoring_case(name, m.name)) {
            order = m.order;
            found = true;
            break;
        }
    if (!found) {
        order = dish ? RecipeRes::kDishEatingOrder : kDrinkEatingOrder;
        minutes = dish ? RecipeRes::kDishEatingMinutes : kDrinkEatingMinutes;
        if (name[0]) error.message("Invalid Eating Method: \"%s\"", name);
    }
    // Drinks have no lower limit, so their minutes stay as given.
    if (dish && minutes < RecipeRes::kDishEatingMinutes) minutes = RecipeRes::kDishEatingMinutes;
}

// Returns the fixed number from the table when the tuning method is 0. Otherwise the row gets its
// share of the recipe: its weight, the ingredient's third value times the amount, is divided by
// the sum for rows of the same kind and scaled by the maximum for that kind. Essential rows
// weighing 30 and 10 under a maximum of 0.8 get 0.6 and 0.2.
float RecipeIngredient::importance() {
    read_importance_tuning();
    if (importance_tuning.method == 0) return float(fixed_importance);
    // A negative value marks a row not yet computed. Once stored the result is reused, so later
    // changes to ingredients or amounts do not show until the table is loaded again.
    if (computed_importance >= 0) return computed_importance;
    const IngredInfo* own = ingred_res.get(ingredient);
    // Not stored, so the row is looked at again on the next call and counts once its ingredient is
    // in use.
    if (!own || !own->in_use) return 0;
    const RecipeInfo* r = recipe_res.get_recipe(recipe);
    if (!r) return computed_importance;
    float essential = 0, optional_sum = 0;
    for (i32 i = 0; i < r->ingredient_count; ++i) {
        const RecipeIngredient& row = r->ingredients[i];
        const IngredInfo* g = ingred_res.get(row.ingredient);
        // Ingredients out of use are left out of the sums, so the shares of the others grow to
        // fill the maximum.
        if (!g || !g->in_use) continue;
        (row.optional ? optional_sum : essential) += g->value[2] * row.amount;
    }
    const float weight = own->value[2] * amount;
    const float sum = optional ? optional_sum : essential;
    if (sum == 0) return computed_importance;
    computed_importance = weight / sum * (optional ? importance_tuning.optional_max : importance_tuning.essential_max);
    return computed_importance;
}

// Searches from the end and returns the position, not the ingredient. Loading does not refuse a
// repeated ingredient; with the same one at 2 and 4 the answer is 4.
i32 RecipeInfo::find_ingredient(i16 ingredient) const {
    for (i32 i = ingredient_count; i >= 1; --i)
        if (ingredients[i - 1].ingredient == ingredient) return i;
    return 0;
}

// Also the duplicate check of load_recipe_classes(), which calls it before adding a class.
i32 RecipeInfo::find_cuisine_class(i16 cuisine_class) const {
    for (i32 i = class_count; i >= 1; --i)
        if (classes[i - 1] == cuisine_class) return i;
    return 0;
}

i32 RecipeInfo::find_cuisine_type(i16 type) const {
    for (i32 i = type_count; i >= 1; --i)
        if (types[i - 1] == type) return i;
    return 0;
}

// Takes the last listed type in the same group as the class. For class 2 and types 3 and 8 it
// skips 8, which is in group 2, and returns 3.
i16 RecipeInfo::cuisine_type_for_class(i16 cuisine_class) const {
    for (i32 i = type_count; i >= 1; --i)
        if (RecipeRes::class_type_match(cuisine_class, types[i - 1])) return types[i - 1];
    return 0;
}

i32 RecipeInfo::total_cooking_time() const {
    i32 total = 0;
    // Adds up all the slots rather than step_count of them, since steps may have gaps and unused
    // slots hold 0 minutes.
    for (const CookingStep& step : steps) total += step.minutes;
    return total;
}

// Loads the model on the first request and keeps it in the recipe. A recipe without its own file
// gets the fallback, held in its own slot like any other model, so free_model() needs no special
// case.
ActorDef* RecipeInfo::get_model(i32 variant) {
    if (variant < 0 || variant >= RECIPE_MODEL_VARIANTS) return nullptr;
    // Stamped before the early return, so a request for a model already loaded counts as a use.
    touch_model(variant);
    if (models[variant]) return models[variant];
    char name[32], path[64];
    std::snprintf(name, sizeof name, "%s%s", code, kModelSuffix[variant]);
    std::snprintf(path, sizeof path, "%s%s.smo", kModelFolder, name);
    if (!model_file_exists(path)) std::snprintf(name, sizeof name, "%s", variant ? kFallbackLow : kFallbackDetailed);
    models[variant] = new_item_model(kModelFolder, name);
    return models[variant];
}

// Tells whether get_model() has a file to load, the recipe's own or the fallback, without loading
// it or stamping the use.
bool RecipeInfo::has_model(i32 variant) const {
    if (variant < 0 || variant >= RECIPE_MODEL_VARIANTS) return false;
    if (models[variant]) return true;
    char path[64];
    std::snprintf(path, sizeof path, "%s%s%s.smo", kModelFolder, code, kModelSuffix[variant]);
    if (model_file_exists(path)) return true;
    std::snprintf(path, sizeof path, "%s%s.smo", kModelFolder, variant ? kFallbackLow : kFallbackDetailed);
    return model_file_exists(path);
}

void RecipeInfo::touch_model(i32 variant) {
    if (variant >= 0 && variant < RECIPE_MODEL_VARIANTS) last_use[variant] = misc.get_time_ms();
}

void RecipeInfo::free_model(i32 variant) {
    if (variant >= 0 && variant < RECIPE_MODEL_VARIANTS) delete_item_model(models[variant]);
}

// Releases what the recipe owns but not the record itself, which is part of the table's array.
// Pointers and counts are reset, so a second call finds no lists left to delete.
void RecipeInfo::free() {
    for (i32 v = 0; v < RECIPE_MODEL_VARIANTS; ++v) free_model(v);
    if (ingredients) MEM_DEL(ingredients);
    if (classes) MEM_DEL(classes);
    if (types) MEM_DEL(types);
    ingredients = nullptr;
    classes = nullptr;
    types = nullptr;
    ingredient_count = class_count = type_count = 0;
}

void RecipeRes::load() {
    free();
    // A usable cache replaces all the steps below, the grades included.
    if (is_bin_valid() && read_bin_file(kBinPath)) return;
    // The order matters: class and type rows look up codes from these two tables, rows of all
    // kinds need the final recipe numbers, and grades need the ingredient rows.
    load_classes();
    load_types();
    load_recipes();
    load_recipe_classes();
    load_recipe_types();
    load_ingredients();
    load_grades();
    // Done last, so that the image holds the finished lists and grades.
    if (misc.file_exists(kGenMarker)) write_bin(kBinPath);
}

void RecipeRes::free() {
    // The lists and models hang off the records, so they must go before the array does.
    for (i32 i = 0; i < count; ++i) recipes[i].free();
    if (recipes) MEM_DEL(recipes);
    if (cuisine_classes) MEM_DEL(cuisine_classes);
    if (cuisine_types) MEM_DEL(cuisine_types);
    recipes = nullptr;
    cuisine_classes = nullptr;
    cuisine_types = nullptr;
    count = class_count = type_count = 0;
    trim_cursor = 1;
    importance_tuning.read = false;
}

void RecipeRes::load_classes() {
    DataBase* db = TableReader::open_table("RECIPCLS", kClassSourceSize);
    const i32 n = db->record_count();
    // The rows keep their table order, and a class's position is its number; cuisine_class_group()
    // depends on that.
    cuisine_classes = static_cast<CuisineClass*>(TableReader::alloc_records("RECIPCLS", n, sizeof(CuisineClass)));
    for (i32 i = 1; i <= n; ++i) {
        const char* src = db->read(i);
        CuisineClass& c = cuisine_classes[i - 1];
        c.id = i16(i);
        TableReader::text_field(c.code, src, 0, kClassCodeWidth);
        TableReader::shown_text_field(c.name, src, kClassNameAt, kClassNameWidth);
    }
    db->close();
    class_count = i16(n);
}

void RecipeRes::load_types() {
    DataBase* db = TableReader::open_table("RECIPTYP", kTypeSourceSize);
    const i32 n = db->record_count();
    cuisine_types = static_cast<CuisineType*>(TableReader::alloc_records("RECIPTYP", n, sizeof(CuisineType)));
    for (i32 i = 1; i <= n; ++i) {
        const char* src = db->read(i);
        CuisineType& t = cuisine_types[i - 1];
        t.id = i16(i);
        TableReader::text_field(t.code, src, 0, kCodeWidth);
        TableReader::shown_text_field(t.name, src, kTypeNameAt, kTypeNameWidth);
        // The three counts stand side by side, at 68, 72 and 76.
        t.min_dishes = i16(TableReader::int_field(src, kTypeCountsAt, kTypeCountWidth));
        t.max_per_section = i16(TableReader::int_field(src, kTypeCountsAt + kTypeCountWidth, kTypeCountWidth));
        t.max_on_menu = i16(TableReader::int_field(src, kTypeCountsAt + 2 * kTypeCountWidth, kTypeCountWidth));
    }
    db->close();
    type_count = i16(n);
}

// Appends the four recipe tables to one array, then sorts it by code and numbers it. The numbers
// depend on the whole set of codes: one more recipe shifts those sorted after it. Anything that
// keeps a recipe number must therefore be built after this method.
void RecipeRes::load_recipes() {
    for (const char* table : kRecipeTables) {
        DataBase* db = TableReader::open_table(table, kRecipeSourceSize);
        const i32 n = db->record_count();
        if (n > 0) {
            const size_t total = size_t(count) + size_t(n);
            // The first table with rows allocates the array and later ones enlarge it. The block
            // may move, so no pointer to a recipe may be held across this call.
            recipes = static_cast<RecipeInfo*>(recipes ? MEM_RESIZE(recipes, total * sizeof(RecipeInfo))
                                                       : TableReader::alloc_records(table, n, sizeof(RecipeInfo)));
            // A resized block has no defined content in its new part, and read_recipe() needs
            // zeros.
            std::memset(&recipes[count], 0, size_t(n) * sizeof(RecipeInfo));
            // count is still the old total here: with 40 recipes loaded, row 1 of the next table
            // goes to index 40.
            for (i32 i = 1; i <= n; ++i) read_recipe(recipes[count + i - 1], db->read(i));
            count = i16(total);
        }
        db->close();
    }
    // Moves the records as plain bytes, which requires that nothing points into them and that
    // RecipeInfo stays trivially copyable. find_recipe() relies on the resulting order.
    if (count > 1) std::qsort(recipes, size_t(count), sizeof(RecipeInfo), compare_record_codes<RecipeInfo>);
    for (i32 i = 0; i < count; ++i) recipes[i].id = i16(i + 1);
}

// Collects the rows of the four tables before adding any, because the order digit decides the
// place of a class in its recipe and the tables are not sorted by it.
void RecipeRes::load_recipe_classes() {
    struct Row {
        i16 recipe;
        i16 cuisine_class;
        i32 order;
    };
    std::vector<Row> rows;
    char recipe[kCodeWidth + 1], key[kCodeWidth + 1];
    for (const char* table : kClassTables) {
        DataBase* db = TableReader::open_table(table, kRowClassSourceSize);
        for (i32 i = 1; i <= db->record_count(); ++i) {
            const char* src = db->read(i);
            row_codes(src, recipe, key, kClassCodeWidth);
            const i16 r = find_recipe(recipe);
            // Rows of a recipe that is not in the table are passed over without a message.
            if (!r) continue;
            rows.push_back({r, find_cuisine_class(key), TableReader::int_field(src, kRowClassOrderAt, 1)});
        }
        db->close();
    }
    // One sort over the rows of all recipes is enough, since only the relative order within a
    // recipe matters. Digits 2 and 1 for the same recipe end up as 1, 2.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.order < b.order; });
    for (const Row& row : rows) {
        RecipeInfo& r = recipes[row.recipe - 1];
        // After the sort the entry with the lower order digit comes first, so that is the one
        // kept.
        if (r.find_cuisine_class(row.cuisine_class)) {
            error.message("Dupicated cuisine class found in recipe : %s.", r.code);
            continue;
        }
        append_to_list(r.classes, r.class_count, row.cuisine_class);
    }
}

// There is no order digit here: types stay in the order they are read, and
// cuisine_type_for_class() prefers the last one that fits.
void RecipeRes::load_recipe_types() {
    char recipe[kCodeWidth + 1], key[kCodeWidth + 1];
    for (const char* table : kTypeTables) {
        DataBase* db = TableReader::open_table(table, kRowTypeSourceSize);
        for (i32 i = 1; i <= db->record_count(); ++i) {
            row_codes(db->read(i), recipe, key, kCodeWidth);
            const i16 id = find_recipe(recipe);
            if (!id) continue;
            RecipeInfo& r = recipes[id - 1];
            const i16 type = find_cuisine_type(key);
            if (r.find_cuisine_type(type)) {
                error.message("Dupicated cuisine type found in recipe : %s.", r.code);
                continue;
            }
            append_to_list(r.types, r.type_count, type);
        }
        db->close();
    }
}

void RecipeRes::load_ingredients() {
    char recipe[kCodeWidth + 1], key[kCodeWidth + 1];
    for (const char* table : kIngredientTables) {
        DataBase* db = TableReader::open_table(table, kIngredientSourceSize);
        for (i32 i = 1; i <= db->record_count(); ++i) {
            const char* src = db->read(i);
            row_codes(src, recipe, key, kCodeWidth);
            const i16 id = find_recipe(recipe);
            const i16 ingredient = ingred_res.find_ingredient(key);
            // Both codes must be known. ingred_res therefore has to be loaded before the recipes,
            // or the lists stay empty.
            if (!id || !ingredient) continue;
            RecipeIngredient row{};
            row.recipe = id;
            row.ingredient = ingredient;
            // The sign is dropped, so -2.5 in the table counts as 2.5.
            row.amount = std::abs(TableReader::float_field(src, kAmountAt, kAmountWidth));
            row.fixed_importance = TableReader::int_field(src, kImportanceAt, kImportanceWidth);
            // Marks the importance as not computed; the sums need all rows of the recipe, which
            // are not there yet.
            row.computed_importance = -1;
            row.optional = i16(TableReader::int_field(src, kOptionalAt, 1));
            RecipeInfo& r = recipes[id - 1];
            append_to_list(r.ingredients, r.ingredient_count, row);
        }
        db->close();
    }
    // Numbers the rows within their recipe, counting from 1, once the four tables are in.
    for (i32 i = 0; i < count; ++i)
        for (i32 j = 0; j < recipes[i].ingredient_count; ++j) recipes[i].ingredients[j].row = i16(j + 1);
}

// Takes the grades given in RECIPGRD as they are and works out the rest from the base rating and
// the ingredients.
void RecipeRes::load_grades() {
    char recipe[kCodeWidth + 1];
    DataBase* db = TableReader::open_table("RECIPGRD", kGradeSourceSize);
    for (i32 i = 1; i <= db->record_count(); ++i) {
        const char* src = db->read(i);
        TableReader::trimmed_field(recipe, src, 0, kCodeWidth);
        const i16 id = find_recipe(recipe);
        if (!id) continue;
        // Turns the digit into its number, '3' into 3. The flag below keeps the loop that follows
        // from overwriting it.
        recipes[id - 1].grade = i16(src[kGradeAt] - '0');
        recipes[id - 1].grade_fixed = 1;
    }
    db->close();
    for (i32 i = 0; i < count; ++i) {
        RecipeInfo& r = recipes[i];
        if (r.grade_fixed) continue;
        float sum = 0;
        for (i32 j = 0; j < r.ingredient_count; ++j) {
            const float w = r.ingredients[j].importance();
            if (w != 0) sum += w;
        }
        // A base rating of 50 and importances summing to 0.9 give (50 + 54) / 2 = 52, which is
        // over 50 but not over 60, so grade 3.
        const float average = (float(r.base_rating) + kIngredientScoreFactor * sum) / 2;
        // Stays when the average is above the last limit, 70. The limits are inclusive: exactly 40
        // is still grade 1.
        r.grade = 5;
        for (i32 g = 0; g < 4; ++g)
            if (average <= float(kGradeLimits[g])) {
                r.grade = i16(g + 1);
                break;
            }
    }
}

// Needs the array sorted by code, so it may be used only after load_recipes() has sorted it or a
// cache has been read.
i16 RecipeRes::find_recipe(const char* code) const {
    const i32 n = find_sorted_code(recipes, count, code);
    return n > 0 ? i16(n) : 0;
}

// A plain search with exact, case-sensitive comparison, since classes are kept in table order and
// not by code.
i16 RecipeRes::find_cuisine_class(const char* code) const {
    for (i32 i = 0; i < class_count; ++i)
        if (std::strcmp(cuisine_classes[i].code, code) == 0) return i16(i + 1);
    return 0;
}

i16 RecipeRes::find_cuisine_type(const char* code) const {
    for (i32 i = 0; i < type_count; ++i)
        if (std::strcmp(cuisine_types[i].code, code) == 0) return i16(i + 1);
    return 0;
}

// Classes 1 to 4 form group 1, class 5 is group 2 and class 6 is group 3; other numbers give 0.
i32 RecipeRes::cuisine_class_group(i32 cuisine_class) {
    if (cuisine_class >= 1 && cuisine_class <= kClassesOfGroup1) return 1;
    if (cuisine_class == kClassOfGroup2) return 2;
    if (cuisine_class == kClassOfGroup3) return 3;
    return 0;
}

i32 RecipeRes::cuisine_type_group(i32 type) {
    // Five types to a group: type 7 gives (7 - 1) / 5 + 1 = 2. Numbers outside 1 to 15 give 0.
    return type >= 1 && type <= kTypesPerGroup * kGroupCount ? (type - 1) / kTypesPerGroup + 1 : 0;
}

// Returns the shared group, or 0 when they differ: class 5 with type 7 gives 2, class 5 with type
// 11 gives 0.
i32 RecipeRes::class_type_match(i32 cuisine_class, i32 type) {
    const i32 group = cuisine_class_group(cuisine_class);
    return group && group == cuisine_type_group(type) ? group : 0;
}

// full_game_ranges() is asked on each call, so the answer follows the current game rather than the
// one at load time.
i32 RecipeRes::available_cuisine_groups() { return full_game_ranges() ? kGroupCount : kStarterGroups; }
i32 RecipeRes::available_cuisine_classes() { return full_game_ranges() ? kFullClasses : kStarterClasses; }
i32 RecipeRes::available_cuisine_types() { return full_game_ranges() ? kFullTypes : kStarterTypes; }

void RecipeRes::trim_models() {
    // Recipe models stay loaded until the table goes: the ticker only moves on.
    i32 cursor = trim_cursor;
    // Works on an i32 copy because trim_cursor is 16 bits wide; the callback is empty, so no model
    // is released.
    step_cursor(cursor, count, kTrimPerCall, [](i32) {});
    trim_cursor = i16(cursor);
}
