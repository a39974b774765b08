// Script functions of the player's company, its recipes, the firms and the
// places of the city: campaign scripts pay or take cash, set loan terms,
// rename the company, hand out awards, suppliers and performance groups,
// give and edit company recipes ingredient by ingredient, read names for
// dialogue texts, and build firms and story places in the city. Every row
// acts on the player's company (the first of the group array); none of them
// waits, so all are finished as soon as they are polled.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <vector>

#include "engine/audio/sound_man.h"
#include "engine/base/angle.h"
#include "engine/base/misc.h"
#include "game/business/company_recipe.h"
#include "game/business/firm.h"
#include "game/business/firm_file.h"
#include "game/business/food_menu.h"
#include "game/business/group.h"
#include "game/city/building.h"
#include "game/city/firm_upgrade_array.h"
#include "game/city/occupier.h"
#include "game/city/occupier_array.h"
#include "game/city/game_view_hooks.h"
#include "game/contest/cook_contest.h"
#include "game/state/panel_hooks.h"
#include "game/res/place_names.h"
#include "game/interior/place.h"
#include "game/interior/place_building.h"
#include "game/res/award_res.h"
#include "game/res/firm_res.h"
#include "game/res/firm_upgrade_res.h"
#include "game/res/furni_res.h"
#include "game/res/ingred_res.h"
#include "game/res/name_tables.h"
#include "game/res/perform_group_res.h"
#include "game/res/recipe_res.h"
#include "game/res/supplier_res.h"
#include "game/res/road_name_res.h"
#include "game/city/city_array.h"
#include "game/script/func_vocabulary.h"
#include "game/script/keyword_script.h"
#include "generated/texts/t_recipe.h"

namespace {

// Cash rising through a script plays this music cue.
constexpr i32 kCashMusicCue = 18;
// An ingredient set by a script gets this much quality per level.
constexpr i32 kQualityPerLevel = 20;
constexpr u8 kInUse = 1;
constexpr i16 kNoSupplier = 0;
// A company name is cut to this many characters.
constexpr i32 kCompanyNameMax = 30;
// The story's special dish, by the English name scripts give it; the shown
// name is the recipe texts' own.
constexpr const char* kSpecialDishEnglishName = "Grandma's Secret Stew";
// A story place built by a script gets a floor of this many cells a side.
constexpr i32 kNewPlaceCells = 150;
// The company "add_firm" leaves alone: the computer's.
constexpr i32 kComputerCompany = 2;
constexpr float kStarsToPercent = 20.0f;

Group* company() { return script_lookup::player_company(); }

// ---- the company -------------------------------------------------------

void add_cash(const FuncCall& call) {
    Group* g = company();
    if (!g) return;
    g->add_cash(call.float_arg(1));
    sound_man.play_music_cue(kCashMusicCue);
}

void set_cash(const FuncCall& call) {
    Group* g = company();
    if (!g) return;
    const float before = g->cash;
    g->cash = call.float_arg(1);
    if (g->cash > before) sound_man.play_music_cue(kCashMusicCue);
}

void get_cash(const FuncCall& call) {
    Group* g = company();
    call.result_float(g ? g->get_cash() : 0.0f);
}

void set_credit_limit(const FuncCall& call) {
    if (Group* g = company()) g->credit_allowance = call.float_arg(1);
}

void set_interest_rate(const FuncCall& call) {
    if (Group* g = company()) g->campaign_interest_rate = call.float_arg(1);
}

void set_company_name(const FuncCall& call) {
    Group* g = company();
    const FirmName* name = firm_name_res.get(firm_name_res.find(call.text_arg(1)));
    if (!g || !name) return;
    std::snprintf(g->name, sizeof g->name, "%.*s", kCompanyNameMax, name->name);
}

void set_training_multiplier(const FuncCall& call) {
    if (Group* g = company()) g->training_factor = float(call.int_arg(1));
}

void set_enable_all_upgrade_item_flag(const FuncCall& call) {
    if (Group* g = company()) g->all_upgrade_items_enabled = u8(call.int_arg(1));
}

void add_award(const FuncCall& call) { call.result_int(award_array.add_by_code(call.text_arg(1))); }

void has_award(const FuncCall& call) { call.result_int(award_array.find(call.text_arg(1))); }

// An int argument is an id as it is, a text is looked up; any other kind
// gives 0.
i32 id_or_lookup(const FuncCall& call, i32 n, i32 (*lookup)(const char*)) {
    switch (call.type(n)) {
    case SVT_INT: return call.int_arg(n);
    case SVT_STRING: return lookup(call.text_arg(n));
    default: return 0;
    }
}

void add_supplier(const FuncCall& call) {
    // The supplier table answers -1 for a name it lacks: no supplier.
    const i32 id = id_or_lookup(call, 1, [](const char* name) { return std::max(0, supplier_res.find(name)); });
    if (Group* g = company()) g->add_supplier(i16(id));
}

void get_supplier_name(const FuncCall& call) {
    const i32 id = call.int_arg(1);
    call.result_text(id >= 1 && id <= supplier_res.count ? supplier_res.get(id)->name : "");
}

void add_perform_group(const FuncCall& call) {
    const i32 id = id_or_lookup(call, 1, [](const char* code) { return perform_group_res.find_group(code); });
    if (Group* g = company()) g->add_perform_group_type(i16(id));
}

void get_perform_group_name(const FuncCall& call) {
    const PerfGroup* group = perform_group_res.get_group(call.int_arg(1));
    call.result_text(group ? group->name : "");
}

void add_furni_supplier(const FuncCall& call) {
    const i32 id = id_or_lookup(call, 1, [](const char* name) { return i32(furni_supplier_res.find_supplier(name)); });
    if (Group* g = company()) g->add_furni_supplier(i16(id));
}

void get_furni_supplier_name(const FuncCall& call) {
    const FurniSupplier* supplier = furni_supplier_res.get_supplier(call.int_arg(1));
    call.result_text(supplier ? supplier->name : "");
}

// ---- recipes -------------------------------------------------------------

// The last company recipe made from the definition named `name` (English
// name, any case); 0 when none.
i32 company_recipe_of(const char* name) {
    for (i32 i = recipe_array.size(); i >= 1; --i) {
        const Recipe* r = recipe_array.get(i);
        const RecipeInfo* def = r ? r->get_definition() : nullptr;
        if (def && strcasecmp(def->eng_name, name) == 0) return i;
    }
    return 0;
}

// The RECIPE record whose English name is `name` (any case); 0 when none.
i32 recipe_definition_of(const char* name) {
    for (i32 id = recipe_res.count; id >= 1; --id)
        if (strcasecmp(recipe_res.get_recipe(id)->eng_name, name) == 0) return id;
    return 0;
}

// A recipe argument: a company recipe index, or the last company recipe of
// the named definition.
Recipe* recipe_arg(const FuncCall& call, i32 n) {
    if (call.type(n) == SVT_STRING) return recipe_array.get(company_recipe_of(call.text_arg(n)));
    return recipe_array.get(call.int_arg(n));
}

// Sets an ingredient the recipe's definition lists, at a level of quality
// and the definition's amount; nothing for one it does not list.
void set_listed_ingredient(Recipe& recipe, i16 ingredient, i32 level) {
    const RecipeInfo* def = recipe.get_definition();
    const RecipeIngredient* row = def ? def->get_ingredient(def->find_ingredient(ingredient)) : nullptr;
    if (row) recipe.set_ingredient(ingredient, level * kQualityPerLevel, row->amount, kInUse, kNoSupplier);
}

void add_recipe(const FuncCall& call) {
    const char* name = call.text_arg(1);
    if (const i32 existing = company_recipe_of(name)) {
        call.result_int(existing);
        return;
    }
    const i32 definition = recipe_definition_of(name);
    if (!definition) return;
    const i32 index = recipe_array.add(definition, false, 0);
    call.result_int(index);
    Recipe* recipe = recipe_array.get(index);
    if (!recipe) return;
    for (i32 n = 2; n + 1 <= call.count(); n += 2) {
        const i16 ingredient = ingred_res.find_ingredient(call.text_arg(n));
        if (ingredient) set_listed_ingredient(*recipe, ingredient, call.int_arg(n + 1));
    }
}

void del_recipe(const FuncCall& call) {
    if (recipe_array.get(call.int_arg(1))) recipe_array.del(call.int_arg(1));
}

void get_recipe_recno(const FuncCall& call) { call.result_int(company_recipe_of(call.text_arg(1))); }

void set_recipe_name(const FuncCall& call) {
    Recipe* recipe = recipe_array.get(call.int_arg(1));
    if (!recipe) return;
    const char* name = call.text_arg(2);
    if (strcasecmp(name, kSpecialDishEnglishName) == 0) name = t_recipe_recipe_1();
    recipe->set_name(name);
}

void get_recipe_name(const FuncCall& call) {
    const Recipe* recipe = recipe_array.get(call.int_arg(1));
    call.result_text(recipe ? recipe->name : "");
}

void get_recipe_id_name(const FuncCall& call) {
    const RecipeInfo* def = script_lookup::recipe(call.int_arg(1));
    call.result_text(def ? def->name : "");
}

void get_recipe_id_eng_name(const FuncCall& call) {
    const RecipeInfo* def = script_lookup::recipe(call.int_arg(1));
    call.result_text(def ? def->eng_name : "");
}

void get_recipe_quality(const FuncCall& call) {
    const Recipe* recipe = recipe_array.get(call.int_arg(1));
    call.result_float(recipe ? recipe->get_star_rating(0, false, false, nullptr) * kStarsToPercent : 0.0f);
}

void get_missing_optional_ingredient_from_recipe(const FuncCall& call) {
    const Recipe* recipe = recipe_array.get(call.int_arg(1));
    call.result_int(recipe ? recipe->first_missing_optional() : 0);
}

void get_missing_optional_ingredient_names_from_recipe(const FuncCall& call) {
    char text[401] = {};
    const Recipe* recipe = recipe_array.get(call.int_arg(1));
    // The recipe's helper takes 0 as "every name"; a count of 0 asks for none.
    if (recipe && call.int_arg(2) > 0) recipe->missing_optional_text(text, i32(sizeof text), call.int_arg(2));
    call.result_text(text);
}

void add_missing_optional_ingredient_to_recipe(const FuncCall& call) {
    Recipe* recipe = recipe_arg(call, 1);
    const RecipeInfo* def = recipe ? recipe->get_definition() : nullptr;
    if (!def) return;
    i32 left = call.int_arg(2);
    const i32 level = call.int_arg(3);
    for (i32 r = def->ingredient_count; r >= 1 && left > 0; --r) {
        const RecipeIngredient* row = def->get_ingredient(r);
        if (!row->optional || recipe->find_ingredient(row->ingredient)) continue;
        recipe->set_ingredient(row->ingredient, level * kQualityPerLevel, row->amount, kInUse, kNoSupplier);
        --left;
    }
}

void add_ingredient_to_recipe(const FuncCall& call) {
    Recipe* recipe = recipe_arg(call, 1);
    if (!recipe) return;
    const i32 ingredient =
        id_or_lookup(call, 2, [](const char* name) { return i32(ingred_res.find_ingredient(name)); });
    set_listed_ingredient(*recipe, i16(ingredient), call.int_arg(3));
}

void add_all_ingredients_to_recipe(const FuncCall& call) {
    Recipe* recipe = recipe_arg(call, 1);
    const RecipeInfo* def = recipe ? recipe->get_definition() : nullptr;
    if (!def) return;
    for (i32 r = 1; r <= def->ingredient_count; ++r) {
        const RecipeIngredient* row = def->get_ingredient(r);
        recipe->set_ingredient(row->ingredient, call.int_arg(2) * kQualityPerLevel, row->amount, kInUse, kNoSupplier);
    }
}

void get_ingredient_name(const FuncCall& call) {
    const IngredInfo* info = ingred_res.get(call.int_arg(1));
    call.result_text(info ? info->name : "");
}

void get_firm_recipe_id(const FuncCall& call) {
    const Firm* firm = call.restaurant(call.text_arg(1), true);
    const FoodMenu* menu = firm ? firm->get_food_menu() : nullptr;
    std::vector<i16> ids;
    for (i32 i = 1; menu && i <= menu->dish_count(); ++i) {
        const FoodMenuDish* dish = menu->get_dish(i);
        const Recipe* recipe = dish ? dish->get_recipe() : nullptr;
        if (recipe && std::find(ids.begin(), ids.end(), recipe->definition) == ids.end())
            ids.push_back(recipe->definition);
    }
    call.result_int(ids.empty() ? 0 : ids[misc.random_range(1, i32(ids.size())) - 1]);
}

void get_firm_rating_in_star_level(const FuncCall& call) {
    const Firm* firm = call.restaurant(call.text_arg(1), true);
    call.result_float(firm ? firm->get_star_rating(0) : 0.0f);
}

// ---- firms and places of the city ------------------------------------------

// The layout whose file name (after the last backslash) is `name`; 0 none.
i32 layout_of(const char* name) {
    const char* base = std::strrchr(name, '\\');
    return name[0] ? firm_file_array.find_file(base ? base + 1 : name) : 0;
}

void add_firm(const FuncCall& call) {
    if (call.int_arg(7) == kComputerCompany) return;
    const i32 city = city_array.find_by_name(call.text_arg(1));
    float position[3];
    if (!call.vector_arg(2, position)) return;
    ByteAngle angle;
    angle.set_degrees(call.float_arg(3));
    FirmSettings s;
    s.storeys = s.storeys_above = i16(call.int_arg(5));
    s.view_rating = i16(call.int_arg(6));
    s.group_id = i16(call.int_arg(7));
    s.cuisine_class = u8(recipe_res.find_cuisine_class(call.text_arg(8)));
    s.second_class = u8(FirmRes::level_from_text(call.text_arg(9)));
    s.firm_type = u8(firm_res.find_by_name(call.text_arg(10)));
    s.name = "";
    s.franchise_id = 0;
    s.layout_file = layout_of(call.text_arg(14));
    // Value 15 has no use of its own in a firm's creation; it is read to
    // keep the row's argument list whole.
    const i32 id = occupier_array.add_firm(i16(city), position[0], position[1], position[2], angle.get_radians(),
                                           i16(building_res.find_by_name(call.text_arg(4))), s);
    call.result_int(id);
    Firm* firm = occupier_array.get_firm(id);
    if (!firm) return;
    if (const i16 franchise = i16(call.int_arg(13))) firm->set_franchise(franchise);
    if (const i32 name = restaurant_name_res.find(call.text_arg(11))) firm->set_name_from_table(name);
    firm->street = i16(road_name_res.find(call.text_arg(12)));
}

// Gives the firm every exterior upgrade that fits its house, up to a level:
// not one already there or replaced by one there, nor a first-floor one on
// a house of one storey, and of several that replace one another only the
// newest.
void upgrade_firm(const FuncCall& call) {
    Firm* firm = call.restaurant(call.text_arg(1), false);
    if (!firm) return;
    const i32 level = call.int_arg(2);
    const bool one_storey = firm->storeys <= 1;
    auto installed = [firm](i32 upgrade) {
        for (i32 n = 1; n <= firm->upgrades.count; ++n) {
            const FirmUpgradeEntry* record = firm_upgrade_array.get(firm->get_upgrade_item(n));
            if (record && record->upgrade == upgrade) return true;
        }
        return false;
    };
    auto replaced_by_installed = [firm](i32 upgrade) {
        for (i32 n = 1; n <= firm->upgrades.count; ++n) {
            const FirmUpgradeEntry* record = firm_upgrade_array.get(firm->get_upgrade_item(n));
            const FirmUpgradeItemInfo* u = record ? firm_upgrade_item_res.get(record->upgrade) : nullptr;
            if (u && u->replaced == upgrade) return true;
        }
        return false;
    };
    auto candidate = [&](i32 n) {
        const FirmUpgradeItemInfo* u = firm_upgrade_item_res.get(n);
        return u && upgrade_fits(*u, *firm) && u->default_level != 0 && u->default_level <= level &&
               !(one_storey && u->storey_kind == UPGRADE_FIRST_FLOOR) && !installed(n) && !replaced_by_installed(n);
    };
    for (i32 n = 1; n <= firm_upgrade_item_res.count; ++n) {
        if (!candidate(n)) continue;
        bool superseded = false;
        for (i32 k = 1; k <= firm_upgrade_item_res.count && !superseded; ++k)
            superseded = k != n && firm_upgrade_item_res.get(k)->replaced == n && candidate(k);
        if (!superseded) firm_upgrade_array.add(firm->id, n);
    }
}

// Computer firms take their figures from the scripts of their map records.
void set_ai_firm_script(const FuncCall&) {}

void add_place(const FuncCall& call) {
    // A city or place type the tables lack gets no building (the building
    // would have no city to stand in).
    const i32 city = city_array.find_by_name(call.text_arg(1));
    const i16 place_type = place_res.find(call.text_arg(4));
    float position[3];
    if (!city || !place_type || !call.vector_arg(2, position)) return;
    ByteAngle angle;
    angle.set_degrees(call.float_arg(3));
    const i32 id = occupier_array.add_place_building(i16(city), position[0], position[1], position[2],
                                                     angle.get_radians(), place_type);
    call.result_int(id);
    Occupier* o = occupier_array.get_occupier(id);
    PlaceBuilding* building = o ? o->as_place_building() : nullptr;
    if (!building) return;
    Place* place = building->get_place();
    if (!place) place = building->create_place(kNewPlaceCells, kNewPlaceCells);
    if (place) place->place_name = i16(place_name_res.find_name(call.text_arg(5)));
}

void del_place(const FuncCall& call) {
    Place* place = script_lookup::place(call.text_arg(1));
    if (place && place->owner) occupier_array.remove(place->owner);
}

// ---- cooking contests -----------------------------------------------------

// The contest of the place on show; null when none is shown.
CookContest* shown_contest() {
    Place* place = game_views.shown_place();
    return place ? place->contest : nullptr;
}

// The file name followed by ".TXT", when that fits a contest name; a longer
// one leaves the contest as it is.
void set_cook_cont_file_name(const FuncCall& call) {
    CookContest* contest = shown_contest();
    char name[CookContest::kNameMax + 2];
    const int n = std::snprintf(name, sizeof name, "%s.TXT", call.text_arg(1));
    if (contest && n >= 0 && n <= CookContest::kNameMax) contest->set_definition(name);
}

// A contest has started once it is choosing its first dish.
void cook_cont_has_started(const FuncCall& call) {
    const CookContest* contest = shown_contest();
    call.result_int(contest && contest->has_started());
}

void cook_cont_has_ended(const FuncCall& call) {
    const CookContest* contest = shown_contest();
    call.result_int(contest && contest->has_ended());
}

// Whether the company recipe of that name (its own, else its definition's)
// was one of the dishes the player cooked at the named place's contest.
void is_cooking_contest_recipe(const FuncCall& call) {
    const char* wanted = call.text_arg(2);
    i32 recipe = 0;
    for (i32 i = recipe_array.size(); i >= 1 && !recipe; --i) {
        const Recipe* r = recipe_array.get(i);
        if (r && strcasecmp(r->name, wanted) == 0) recipe = i;
    }
    if (!recipe) recipe = company_recipe_of(wanted);
    const Place* place = recipe ? script_lookup::place(call.text_arg(1)) : nullptr;
    const CookContest* contest = place ? place->contest : nullptr;
    bool cooked = false;
    for (i32 r = 0; contest && r < CookContest::kRoundRecipes; ++r) cooked |= contest->round_recipes[r] == recipe;
    call.result_int(cooked);
}

// The recipe menu, to look at the company recipes of that recipe's definition.
void open_recipe_menu(const FuncCall& call) {
    if (const Recipe* r = recipe_array.get(call.int_arg(1))) panels().open_recipe_view_only(r->definition);
}

// Waited on until the menu closes, or until the time-out (60 s unless the
// third argument says otherwise) after the start in the second, which hides it.
bool recipe_menu_closed(const FuncCall& call) {
    if (!panels().recipe_panel_shown()) return true;
    if (!call.timed_out(2)) return false;
    panels().hide_recipe_panel();
    return true;
}

const FuncRow kCompanyRows[] = {
    {"add_cash", "f", add_cash, nullptr},
    {"set_cash", "f", set_cash, nullptr},
    {"get_cash", "", get_cash, nullptr},
    {"set_credit_limit", "f", set_credit_limit, nullptr},
    {"set_interest_rate", "f", set_interest_rate, nullptr},
    {"set_company_name", "s", set_company_name, nullptr},
    {"set_training_multiplier", "i", set_training_multiplier, nullptr},
    {"set_enable_all_upgrade_item_flag", "i", set_enable_all_upgrade_item_flag, nullptr},
    {"add_award", "s", add_award, nullptr},
    {"has_award", "s", has_award, nullptr},
    {"add_supplier", "a", add_supplier, nullptr},
    {"get_supplier_name", "i", get_supplier_name, nullptr},
    {"add_perform_group", "a", add_perform_group, nullptr},
    {"get_perform_group_name", "i", get_perform_group_name, nullptr},
    {"add_furni_supplier", "a", add_furni_supplier, nullptr},
    {"get_furni_supplier_name", "i", get_furni_supplier_name, nullptr},
    {"add_recipe", "s*", add_recipe, nullptr},
    {"del_recipe", "i", del_recipe, nullptr},
    {"get_recipe_recno", "s", get_recipe_recno, nullptr},
    {"set_recipe_name", "is", set_recipe_name, nullptr},
    {"get_recipe_name", "i", get_recipe_name, nullptr},
    {"get_recipe_id_name", "i", get_recipe_id_name, nullptr},
    {"get_recipe_id_eng_name", "i", get_recipe_id_eng_name, nullptr},
    {"get_recipe_quality", "i", get_recipe_quality, nullptr},
    {"get_missing_optional_ingredient_from_recipe", "i", get_missing_optional_ingredient_from_recipe, nullptr},
    {"get_missing_optional_ingredient_names_from_recipe", "ii", get_missing_optional_ingredient_names_from_recipe,
     nullptr},
    {"add_missing_optional_ingredient_to_recipe", "aii", add_missing_optional_ingredient_to_recipe, nullptr},
    {"add_ingredient_to_recipe", "aai", add_ingredient_to_recipe, nullptr},
    {"add_all_ingredients_to_recipe", "ai", add_all_ingredients_to_recipe, nullptr},
    {"get_ingredient_name", "i", get_ingredient_name, nullptr},
    {"get_firm_recipe_id", "s", get_firm_recipe_id, nullptr},
    {"get_firm_rating_in_star_level", "s", get_firm_rating_in_star_level, nullptr},
    {"add_firm", "svfsiiisssssisi", add_firm, nullptr},
    {"upgrade_firm", "si", upgrade_firm, nullptr},
    {"set_ai_firm_script", "ss", set_ai_firm_script, nullptr},
    {"add_place", "svfss", add_place, nullptr},
    {"del_place", "s", del_place, nullptr},
    {"set_cook_cont_file_name", "s", set_cook_cont_file_name, nullptr},
    {"cook_cont_has_started", "", cook_cont_has_started, nullptr},
    {"cook_cont_has_ended", "", cook_cont_has_ended, nullptr},
    {"is_cooking_contest_recipe", "ss", is_cooking_contest_recipe, nullptr},
    {"open_recipe_menu", "i|ii", open_recipe_menu, recipe_menu_closed},
};

}  // namespace

const FuncTable func_company_table = {kCompanyRows, i32(sizeof kCompanyRows / sizeof kCompanyRows[0])};
