// Script functions of the PARA keyword. A random customer's dialogue reads
// the offer its encounter carries (a recipe, a price, a supplier, a chef,
// ingredients), turns the offer into the player's property and marks the
// encounter used; any script keeps campaign variables, named values that
// outlive scripts and scenes. Every row is finished as soon as it is
// polled. A unit that is not a customer holding an encounter answers 0 or
// an empty text, as does a variable that does not exist.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/base/misc.h"
#include "game/business/company_recipe.h"
#include "game/business/firm.h"
#include "game/business/food_menu.h"
#include "game/state/mysterious_item.h"
#include "game/state/random_customer.h"
#include "game/res/campaign_vars.h"
#include "game/res/ingred_res.h"
#include "game/res/ingredient_array.h"
#include "game/res/name_tables.h"
#include "game/res/recipe_res.h"
#include "game/script/func_vocabulary.h"
#include "game/units/unit.h"
#include "game/units/unit_customer.h"

namespace {

// The level a script passes to add_recipe_from_para is multiplied by this, so level 3 gives
// ingredients of quality 60 and level 5 gives 100.
constexpr i32 kQualityPerLevel = 20;
constexpr u8 kInUse = 1;
constexpr i16 kNoSupplier = 0;
constexpr i8 kEncounterUsed = 2;

// "add_inventory_randomly": two ingredients from the firm's menu, the rest
// of the five from the whole table, each of a fair quality and a price a
// little over its base.
constexpr i32 kRandomIngredients = 5;
// An upper limit, not a promise: a menu with a single extra supplies one, and the draw from the
// table then fills four places instead of three, because both loops count the same list.
constexpr i32 kFromMenu = 2;
constexpr i32 kMinQuality = 80, kMaxQuality = 100;
// These multiply the ingredient's base value, so one with a base of 10 is priced between 12 and
// 20.
constexpr float kMinPriceFactor = 1.2f, kMaxPriceFactor = 2.0f;
// Amount classes by the mean amount recipes use of an ingredient.
constexpr i32 kSmallAmount = 10, kMediumAmount = 100, kLargeAmount = 500, kHugeAmount = 999;

// Goes from script argument to unit, to customer, to the encounter record, and gives null as soon
// as a step fails, so callers must test the result. The record stays with random_customer_system.
// Callers write through the pointer, which is how a chosen recipe or a used mark is still there at
// the next call.
Encounter* encounter_of(const FuncCall& call, i32 n) {
    Unit* unit = call.unit_arg(n, UNIT_HOLDER);
    UnitCustomer* customer = unit ? unit->as_customer() : nullptr;
    return customer ? random_customer_system.get(customer->get_encounter()) : nullptr;
}

// ---- encounter parameters ---------------------------------------------------

bool recipe_on_offer(const RecipeInfo& def, const Encounter& e) {
    // A definition the company already has is not offered again. The filters below apply only when
    // the encounter sets them: a class, type or grade of 0 lets everything through.
    if (recipe_array.find_recipe(def.id)) return false;
    if (e.recipe_class && !def.find_cuisine_class(e.recipe_class)) return false;
    if (e.recipe_type && !def.find_cuisine_type(e.recipe_type)) return false;
    return !e.recipe_grade || def.grade == e.recipe_grade;
}

// The recipe is chosen on the first request and stored in the encounter, so the dialogue can ask
// again and get the same answer. add_recipe_from_para only reads the stored id and picks nothing
// itself, so on an encounter whose recipe is still 0 this has to run first.
void get_recipe_id(const FuncCall& call) {
    Encounter* e = encounter_of(call, 1);
    if (!e) {
        call.result_int(0);
        return;
    }
    if (!e->recipe) {
        std::vector<i16> candidates;
        // Every id from 1 to count is dereferenced without a test, so this relies on the table
        // having no gaps. The direction of the walk does not affect the odds of the draw.
        for (i32 id = recipe_res.count; id >= 1; --id)
            if (recipe_on_offer(*recipe_res.get_recipe(id), *e)) candidates.push_back(i16(id));
        // The draw includes both ends: with four candidates it gives 1 to 4, and the subtraction
        // makes that index 0 to 3. With no candidates the recipe stays 0, the script gets 0, and
        // the next call tries again.
        if (!candidates.empty()) e->recipe = candidates[misc.random_range(1, i32(candidates.size())) - 1];
    }
    call.result_int(e->recipe);
}

void get_price(const FuncCall& call) {
    const Encounter* e = encounter_of(call, 1);
    call.result_float(e ? e->price : 0.0f);
}

// Works from the item's name alone and needs no encounter. The name is turned into an id and the
// id into the record; a name without a record answers 0.
void get_mysterious_item_price(const FuncCall& call) {
    const MysteriousItemInfo* item = mysterious_item_res.get_item(mysterious_item_res.find_by_name(call.text_arg(1)));
    call.result_float(item ? item->value : 0.0f);
}

// The int field of the unit's encounter that a row reads.
template <typename Field, Field Encounter::*member>
void encounter_int(const FuncCall& call) {
    const Encounter* e = encounter_of(call, 1);
    // The cast widens i16 and i32 fields alike, so one template serves all the integer rows of the
    // table.
    call.result_int(e ? i32(e->*member) : 0);
}

// The encounter stores a chef's names as numbers into unit_name_res. The range is checked before
// the lookup, so 0 or a number past the end gives an empty text. What comes back is the record's
// code, and the pointer is into that record.
const char* name_key(i32 n) {
    const UnitNameRecord* record = n >= 1 && n <= unit_name_res.count ? unit_name_res.get(n) : nullptr;
    return record ? record->code : "";
}

void get_chef_first_name(const FuncCall& call) {
    const Encounter* e = encounter_of(call, 1);
    call.result_text(e ? name_key(e->chef_first_name) : "");
}

void get_chef_last_name(const FuncCall& call) {
    const Encounter* e = encounter_of(call, 1);
    call.result_text(e ? name_key(e->chef_last_name) : "");
}

// The list stores i16 ids by value and counts from 1; get returns the address of an element, hence
// the cast and the dereference.
bool in_encounter_list(const Encounter& e, i16 ingredient) {
    for (i32 n = 1; n <= e.ingredients.count; ++n)
        if (*static_cast<const i16*>(e.ingredients.get(n)) == ingredient) return true;
    return false;
}

// Makes a company recipe from the offered definition and then fills in its ingredients. Without an
// encounter or a known recipe it leaves before setting a result.
void add_recipe_from_para(const FuncCall& call) {
    const Encounter* e = encounter_of(call, 1);
    const RecipeInfo* def = e ? script_lookup::recipe(e->recipe) : nullptr;
    if (!def) return;
    // The index identifies the new company recipe, while def->id identifies its definition; the
    // script is given the index.
    const i32 index = recipe_array.add(def->id, false, 0);
    call.result_int(index);
    Recipe* recipe = recipe_array.get(index);
    if (!recipe) return;
    const i32 quality = call.int_arg(2) * kQualityPerLevel;
    for (i32 r = def->ingredient_count; r >= 1; --r) {
        // An essential row always goes in. An optional one goes in only if the encounter lists it,
        // so the player receives the recipe with the extras that were offered.
        const RecipeIngredient* row = def->get_ingredient(r);
        if (!row->optional || in_encounter_list(*e, row->ingredient))
            recipe->set_ingredient(row->ingredient, quality, row->amount, kInUse, kNoSupplier);
    }
}

void add_inventory_from_para(const FuncCall& call) {
    Unit* unit = call.unit_arg(1, UNIT_HOLDER);
    const Encounter* e = encounter_of(call, 1);
    // encounter_of resolves the same argument with the same lookup, so an encounter here means the
    // unit was found too, and the loop may use it without another test.
    if (!e) return;
    for (i32 n = e->ingredient_lines.count; n >= 1; --n) {
        // This list holds pointers, not values as the ingredients list does, so get returns a
        // pointer to a pointer. add_inventory takes quantity, quality and price in that order,
        // which is why the fields are passed as second, first, third.
        const auto* line = *static_cast<EncounterIngredient* const*>(e->ingredient_lines.get(n));
        unit->add_inventory(InventoryEntry::KIND_INGREDIENT, line->ingredient, float(line->second), line->first,
                            line->third);
    }
}

// An ingredient the random stock may hold: an extra that is not excluded.
bool stockable(const IngredInfo& info) { return info.buy_flag && !info.mark; }

// The amount an ingredient is sold in: by the mean amount (in purchase
// units) recipes use of it.
float amount_class(const IngredInfo& info) {
    float total = 0;
    i32 uses = 0;
    for (i32 id = 1; id <= recipe_res.count; ++id) {
        const RecipeInfo* def = recipe_res.get_recipe(id);
        const RecipeIngredient* row = def->get_ingredient(def->find_ingredient(info.id));
        // Only recipes that use the ingredient count towards the mean. An ingredient with a base
        // value of 0 is skipped every time, so it ends with no uses and falls into the smallest
        // class.
        if (!row || info.value[0] == 0.0f) continue;
        total += info.usage_to_purchase(row->amount);
        ++uses;
    }
    // The mean loses its fraction: uses of 30 and 51 give 40.5, then 40, and so the class of 100.
    // Testing uses first avoids a division by zero.
    const i32 v = uses ? i32(total / float(uses)) : 0;
    if (v < kSmallAmount) return kSmallAmount;
    if (v < kMediumAmount) return kMediumAmount;
    // The first two limits exclude their own value and this one includes it: a mean of 10 gives
    // 100, a mean of 100 gives 500, 500 still gives 500, and 501 gives 999.
    if (v <= kLargeAmount) return kLargeAmount;
    return kHugeAmount;
}

// Collects the extras of the firm's menu, draws up to two of them, tops the choice up from the
// whole table, and only then adds stock. A unit with no firm or no menu simply gets its whole
// choice from the table.
void add_inventory_randomly(const FuncCall& call) {
    Unit* unit = call.unit_arg(1, UNIT_HOLDER);
    if (!unit) return;
    std::vector<i16> menu_extras;
    const Firm* firm = unit->get_firm();
    const FoodMenu* menu = firm ? firm->get_food_menu() : nullptr;
    for (i32 d = 1; menu && d <= menu->dish_count(); ++d) {
        const FoodMenuDish* dish = menu->get_dish(d);
        const Recipe* recipe = dish ? dish->get_recipe() : nullptr;
        for (i32 i = 1; recipe && i <= recipe->ingredient_count(); ++i) {
            // An ingredient used by several dishes is listed once, so being common on the menu
            // does not raise its chance of being drawn.
            const IngredInfo* info = ingred_res.get(recipe->get_ingredient(i)->ingredient);
            if (info && info->buy_flag &&
                std::find(menu_extras.begin(), menu_extras.end(), info->id) == menu_extras.end())
                menu_extras.push_back(info->id);
        }
    }
    std::vector<i16> chosen;
    while (i32(chosen.size()) < kFromMenu && !menu_extras.empty()) {
        // Each drawn id is erased from the list, so the same ingredient cannot come up twice.
        const i32 at = misc.random_range(1, i32(menu_extras.size())) - 1;
        chosen.push_back(menu_extras[size_t(at)]);
        menu_extras.erase(menu_extras.begin() + at);
    }
    // The rest are drawn from the table among those still eligible, so that
    // a table with fewer than five stops instead of drawing for ever.
    std::vector<i16> eligible;
    // Ids already chosen from the menu are left out, which keeps the final choice free of
    // duplicates.
    for (i32 id = 1; id <= ingred_res.count; ++id)
        if (stockable(*ingred_res.get(id)) && std::find(chosen.begin(), chosen.end(), id) == chosen.end())
            eligible.push_back(i16(id));
    while (i32(chosen.size()) < kRandomIngredients && !eligible.empty()) {
        const i32 at = misc.random_range(1, i32(eligible.size())) - 1;
        chosen.push_back(eligible[size_t(at)]);
        eligible.erase(eligible.begin() + at);
    }
    for (const i16 id : chosen) {
        const IngredInfo& info = *ingred_res.get(id);
        const i16 quality = i16(misc.random_range(kMinQuality, kMaxQuality));
        const float price = misc.random_float(kMinPriceFactor, kMaxPriceFactor) * info.value[0];
        unit->add_inventory(InventoryEntry::KIND_INGREDIENT, id, amount_class(info), quality, price);
    }
}

// Only the state changes. The offer's other fields stay in place and can still be read afterwards.
void mark_script_used(const FuncCall& call) {
    if (Encounter* e = encounter_of(call, 1)) e->state = kEncounterUsed;
}

// ---- campaign variables -------------------------------------------------------

// A value argument as a variable's type and text.
u8 value_text(const FuncCall& call, i32 n, char (&text)[sizeof CampaignVar::value]) {
    // Emptied first so that an argument of another type, which reaches the default case, comes
    // back with its own type and an empty text.
    text[0] = 0;
    switch (call.type(n)) {
    case SVT_INT: std::snprintf(text, sizeof text, "%d", call.int_arg(n)); return CAMPAIGN_VAR_INT;
    // Written with six decimals, so 2.5 is kept as 2.500000. As in the other cases, snprintf cuts
    // the text to fit the buffer and terminates it.
    case SVT_FLOAT: std::snprintf(text, sizeof text, "%f", double(call.float_arg(n))); return CAMPAIGN_VAR_FLOAT;
    case SVT_STRING: std::snprintf(text, sizeof text, "%s", call.text_arg(n)); return CAMPAIGN_VAR_TEXT;
    default: return u8(call.type(n));
    }
}

// The value is turned into text before the list sees it; its type travels beside it as a separate
// code.
void add_campaign_variable(const FuncCall& call) {
    char text[sizeof CampaignVar::value];
    const u8 type = value_text(call, 2, text);
    campaign_var_list.set(call.text_arg(1), type, text);
}

void set_campaign_variable(const FuncCall& call) {
    char text[sizeof CampaignVar::value];
    const u8 type = value_text(call, 2, text);
    campaign_var_list.set_value(call.text_arg(1), type, text);
}

// A missing variable becomes an empty text here, which the number readers below turn into 0. They
// can therefore parse the result without a null test.
const char* variable_text(const FuncCall& call) {
    const char* text = campaign_var_list.get_value(call.text_arg(1), 0);
    return text ? text : "";
}

// Parses the text whatever type was stored: a float kept as 2.500000 reads as 2, and a text that
// does not start with a number reads as 0.
void get_campaign_variable_int(const FuncCall& call) { call.result_int(std::atoi(variable_text(call))); }

void get_campaign_variable_float(const FuncCall& call) {
    call.result_float(float(std::strtod(variable_text(call), nullptr)));
}

void get_campaign_variable_str(const FuncCall& call) { call.result_text(variable_text(call)); }

void has_campaign_variable(const FuncCall& call) { call.result_int(campaign_var_list.find(call.text_arg(1))); }

void del_campaign_variable(const FuncCall& call) { campaign_var_list.remove_by_name(call.text_arg(1)); }

// A row ties the script name to its argument letters and handler. The letters must agree with the
// positions the handler reads: i for integers and units, s for texts, and a for the variable's
// value, which may be an int, a float or a text.
const FuncRow kParaRows[] = {
    {"get_recipe_id", "i", get_recipe_id, nullptr},
    {"get_price", "i", get_price, nullptr},
    {"get_mysterious_item_price", "s", get_mysterious_item_price, nullptr},
    {"get_supplier_id", "i", encounter_int<i16, &Encounter::supplier>, nullptr},
    {"get_perform_group_id", "i", encounter_int<i16, &Encounter::perform_group>, nullptr},
    {"get_furni_supplier_id", "i", encounter_int<i16, &Encounter::furni_supplier>, nullptr},
    {"get_chef_first_name", "i", get_chef_first_name, nullptr},
    {"get_chef_last_name", "i", get_chef_last_name, nullptr},
    {"get_chef_expected_salary", "i", encounter_int<i32, &Encounter::salary>, nullptr},
    {"get_optional_ingredient_count", "i", encounter_int<i16, &Encounter::ingredient_count>, nullptr},
    {"get_skill", "i", encounter_int<i16, &Encounter::skill>, nullptr},
    {"add_recipe_from_para", "ii", add_recipe_from_para, nullptr},
    {"add_inventory_from_para", "i", add_inventory_from_para, nullptr},
    {"add_inventory_randomly", "i", add_inventory_randomly, nullptr},
    {"mark_script_used", "i", mark_script_used, nullptr},
    {"add_campaign_variable", "sa", add_campaign_variable, nullptr},
    {"set_campaign_variable", "sa", set_campaign_variable, nullptr},
    {"get_campaign_variable_int", "s", get_campaign_variable_int, nullptr},
    {"get_campaign_variable_float", "s", get_campaign_variable_float, nullptr},
    {"get_campaign_variable_str", "s", get_campaign_variable_str, nullptr},
    {"has_campaign_variable", "s", has_campaign_variable, nullptr},
    {"del_campaign_variable", "s", del_campaign_variable, nullptr},
};

}  // namespace

// The count is computed from the array, so a new row needs no other change here. The rows and
// handlers sit in the unnamed namespace and are reached from outside through this table.
const FuncTable para_table = {kParaRows, i32(sizeof kParaRows / sizeof kParaRows[0])};
