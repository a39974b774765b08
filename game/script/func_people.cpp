// Script functions of people: story scripts hire and dismiss named staff,
// tune a chef's recipes, read and change staff values, find customers and
// visitors by name, ask how a customer's meal went, and move goods in and
// out of a unit's inventory (a seller's, whose stock the ingredient-buying
// panel shows and which is emptied when the panel closes).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <strings.h>
#include <vector>

#include "engine/audio/sound_man.h"
#include "engine/base/misc.h"
#include "game/business/company_recipe.h"
#include "game/business/firm.h"
#include "game/business/firm_array.h"
#include "game/business/food_menu.h"
#include "game/city/visitor.h"
#include "game/interior/floor.h"
#include "game/res/ingred_res.h"
#include "game/res/ingredient_array.h"
#include "game/res/item_res.h"
#include "game/res/model_res.h"
#include "game/res/name_tables.h"
#include "game/res/recipe_res.h"
#include "game/city/city_array.h"
#include "game/script/func_vocabulary.h"
#include "game/res/staff_res.h"
#include "game/units/unit.h"
#include "game/units/unit_array.h"
#include "game/units/unit_chef.h"
#include "game/units/unit_customer.h"
#include "game/units/unit_player.h"
#include "game/units/unit_staff.h"

namespace {

// Appearance codes of hired staff by job and gender letter.
constexpr u8 kChefMale = 1, kChefFemale = 6, kStaffMale = 5, kStaffFemale = 10;
// The ingredients a recipe given by a hired chef starts with.
constexpr i32 kGivenQuality = 60;
constexpr i32 kHireCue = 18;
constexpr i32 kMaxReputation = 100;
// Compared with a firm's group_id to pick out the player's own firms.
constexpr i16 kPlayerCompany = 1;
// The kind numbers scripts pass to the inventory functions; thing_named finds nothing for other
// numbers.
constexpr i16 kItemKind = 0, kIngredientKind = 1;
// A recipe's worth to a customer: its floors and factor.
constexpr float kMinStars = 1.0f, kMinIngredientScore = 10.0f, kMinSpending = 10.0f, kWorthFactor = 0.6f;

// Returns the Unit and not its staff part, because some callers need the floor, the firm or the
// flags. A non-null result has already passed as_staff, so callers use that cast without testing
// it again.
Unit* staff_unit(const FuncCall& call, i32 n) {
    Unit* unit = call.unit_arg(n, UNIT_PLAIN);
    return unit && unit->as_staff() ? unit : nullptr;
}

// Null covers both a missing unit and a unit that is not a customer. The query functions that use
// it then leave without setting a result.
UnitCustomer* customer_arg(const FuncCall& call, i32 n) {
    Unit* unit = call.unit_arg(n, UNIT_HOLDER);
    return unit ? unit->as_customer() : nullptr;
}

// ---- staff ---------------------------------------------------------------------------

// The company recipe of each of the record's recipes the player company
// does not have yet, with its essential ingredients.
void give_record_recipes(const StaffInfo& record) {
    for (i32 slot = StaffInfo::kRecipeSlots - 1; slot >= 0; --slot) {
        const i16 definition = record.recipes[slot].recipe;
        const RecipeInfo* info = recipe_res.get_recipe(definition);
        // Skips slots that name no known definition and recipes the company already has. Because
        // each recipe is added before the next slot is looked at, a record listing the same recipe
        // twice adds it only once.
        if (!info || recipe_array.find_recipe(definition)) continue;
        Recipe* recipe = recipe_array.get(recipe_array.add(definition, false, 0));
        if (!recipe) continue;
        // Optional ingredients are left out; the essential ones go in with their amounts from the
        // definition and the fixed starting quality.
        for (i32 r = info->ingredient_count; r >= 1; --r) {
            const RecipeIngredient* row = info->get_ingredient(r);
            if (!row->optional) recipe->set_ingredient(row->ingredient, kGivenQuality, row->amount, 1, 0);
        }
    }
}

// Finds the firm and the staff record, builds the look, finds a free spot, creates the unit on
// that floor and then hands out its recipes. Each step that can fail comes before the result is
// set, so a script receives an id only for a unit that really exists.
void add_staff(const FuncCall& call) {
    Firm* firm = call.restaurant(call.text_arg(1), true);
    const i32 first = unit_name_res.find_name(call.text_arg(2));
    const i32 last = unit_name_res.find_name(call.text_arg(3));
    // Records are found by name ids, not by text, so both names must be in the name table first; 0
    // stands for not found.
    const i32 record_id = first && last ? staff_res.find_by_name(i16(first), i16(last)) : 0;
    const StaffInfo* record = staff_res.get(record_id);
    if (!firm || !record) return;
    UnitAppearance look{};
    const bool male = record->gender == 'M';
    // A chef whose gender is not 'M' gets the female code. For other jobs the female code needs an
    // 'F', and any other letter leaves the flag at the 0 it was initialised with.
    if (record->job == UNIT_CHEF)
        look.flag = male ? kChefMale : kChefFemale;
    else if (male || record->gender == 'F')
        look.flag = male ? kStaffMale : kStaffFemale;
    // With a head model the look is put together from a head and a body. Without one, body_model
    // is the id of a complete unique model and goes into a different field.
    if (record->head_model) {
        look.head_model = record->head_model;
        look.body_model = record->body_model;
    } else {
        look.unique_model = record->body_model;
    }
    look.model_class = i16(staff_model_class(*record));
    i32 x = 0, y = 0;
    i16 floor_id = 0;
    float height = 0;
    // The search writes the cell and the floor through its pointers. The height is filled in as
    // well but is not used here. If there is no spot, nothing has been created yet and the
    // function can simply leave.
    if (!firm->find_spot_for_unit_kind(record->job, &x, &y, &floor_id, &height)) return;
    Floor* floor = floor_array.get(floor_id);
    // The record id goes along with the look, which ties the new unit to its staff record. An id
    // of 0 means no unit was made.
    const i16 id = floor ? floor->add_unit(record->job, x, y, &look, record_id, 0, 0) : 0;
    if (!id) return;
    call.result_int(id);
    // The story's main character is the game's master chef.
    if (UnitChef* chef = call.int_arg(4) ? unit_array.get(id)->as_chef() : nullptr) chef->master = 1;
    // Comes after the unit exists, so a failed hire does not give the company the recipes.
    give_record_recipes(*record);
    sound_man.play_music_cue(kHireCue);
}

// Looks the person up by first and last name and takes the unit off its floor. A unit without a
// floor is left alone.
void del_staff(const FuncCall& call) {
    Unit* unit = call.staff_arg(1, false);
    Floor* floor = unit ? unit->get_floor() : nullptr;
    if (!floor) return;
    unit->stop(false);
    // Removing the unit deletes it: the id is kept for the search.
    const i16 id = i16(unit->id);
    // The floor removes units by position in its list, counted from 1, so the id has to be turned
    // into a position first. The function returns straight after the removal because the list has
    // changed and the unit pointer is no longer valid.
    for (i32 i = floor->units.count; i >= 1; --i) {
        if (*static_cast<i16*>(floor->units.get(i)) != id) continue;
        floor->remove_unit(i);
        return;
    }
}

// Off stage: on the firm's layout floor, on the cells it stood on.
void hide_staff(const FuncCall& call) {
    Unit* unit = staff_unit(call, 1);
    if (!unit) return;
    Firm* firm = unit->get_firm();
    Floor* layout = firm ? firm->get_layout_floor() : nullptr;
    // A unit already on the layout floor is not moved again. Without a firm or a layout floor the
    // move is skipped, but the unit is still marked hidden below.
    if (layout && unit->floor_id != i16(layout->id)) {
        unit->stop(true);
        unit->move_to_floor(i16(layout->id), -1, -1);
    }
    unit->flags |= Unit::FLAG_HIDDEN;
    // The menu is fetched only for a chef, so for other staff the loop below does not run. For a
    // chef, each dish is asked to release the stock held under that chef's id.
    FoodMenu* menu = firm && unit->as_chef() ? firm->get_food_menu() : nullptr;
    for (i32 i = 1; menu && i <= menu->dish_count(); ++i)
        if (FoodMenuDish* dish = menu->get_dish(i)) dish->release_stock(i16(unit->id));
}

// Back on stage only while the firm is open or serving its last customers.
void unhide_staff(const FuncCall& call) {
    Unit* unit = staff_unit(call, 1);
    if (!unit) return;
    Firm* firm = unit->get_firm();
    // In other states the unit stays on the floor it is on and only loses its hidden mark. The
    // same happens when no free spot is found.
    if (firm && (firm->open_state == FIRM_OPEN || firm->open_state == FIRM_LAST_CUSTOMERS)) {
        i32 x = 0, y = 0;
        i16 floor_id = 0;
        float height = 0;
        if (firm->find_spot_for_unit_kind(unit->unit_type, &x, &y, &floor_id, &height))
            unit->move_to_floor(floor_id, x, y);
    }
    // The complement is computed as an int, so it is cast back to the width of the flags; only the
    // hidden bit is cleared.
    unit->flags &= u8(~Unit::FLAG_HIDDEN);
}

// The first two arguments are the person's names, so the flag is the third. Any non-zero value
// sets it.
void set_chef_main_character_flag(const FuncCall& call) {
    Unit* unit = call.staff_arg(1, true);
    if (UnitChef* chef = unit ? unit->as_chef() : nullptr) chef->master = call.int_arg(3) != 0;
}

// The recipe definition a script names (its English name, any case).
i16 recipe_named(const char* name) {
    // Stops at the first id without a definition, so ids must run from 1 without gaps for the
    // whole table to be searched. When two names match, the lower id wins.
    for (i32 id = 1; recipe_res.get_recipe(id); ++id)
        if (strcasecmp(recipe_res.get_recipe(id)->eng_name, name) == 0) return i16(id);
    return 0;
}

// The recipe is named by its definition, so the company does not need to own it. An unknown chef
// or recipe changes nothing.
void set_chef_recipe_course_skill(const FuncCall& call) {
    Unit* unit = call.staff_arg(1, true);
    UnitChef* chef = unit ? unit->as_chef() : nullptr;
    const i16 recipe = recipe_named(call.text_arg(3));
    if (!chef || !recipe) return;
    // find_recipe gives the position that remove_recipe expects. Removing the entry first keeps
    // the chef's earlier skill from carrying over into the new value.
    if (const i32 known = chef->find_recipe(recipe)) chef->remove_recipe(known);
    chef->raise_recipe_skill(recipe, float(call.int_arg(4)));
}

// Teaches the chef a number of recipes the company owns and the chef does not know, each at a
// random skill. The arguments after the two names are the number of recipes and the lowest and
// highest skill.
void add_chef_recipe_course_skill_randomly(const FuncCall& call) {
    Unit* unit = call.staff_arg(1, true);
    UnitChef* chef = unit ? unit->as_chef() : nullptr;
    if (!chef) return;
    std::vector<i16> unknown;
    for (i32 id = 1; id <= recipe_array.size(); ++id) {
        const Recipe* recipe = recipe_array.get(id);
        if (!recipe || chef->find_recipe(recipe->definition)) continue;
        // Several company recipes can share one definition. Listing each definition once gives
        // them equal chances and stops the chef from being taught the same one twice.
        if (std::find(unknown.begin(), unknown.end(), recipe->definition) == unknown.end())
            unknown.push_back(recipe->definition);
    }
    // Ends when the count is reached or the list runs out: asking for five when two are unknown
    // teaches two. A count of 0 or less teaches none.
    for (i32 n = call.int_arg(3); n > 0 && !unknown.empty(); --n) {
        const i32 at = misc.random_range(1, i32(unknown.size())) - 1;
        // The skill is drawn anew for each recipe, so one call can give different values.
        chef->raise_recipe_skill(unknown[size_t(at)], float(misc.random_range(call.int_arg(4), call.int_arg(5))));
        unknown.erase(unknown.begin() + at);
    }
}

// Raises the recipe's skill for every chef among the firm's units. The recipe is given by its
// number, not by name as in set_chef_recipe_course_skill, and the chef's present knowledge is not
// removed first.
void add_firm_recipe_course_skill(const FuncCall& call) {
    Firm* firm = call.restaurant(call.text_arg(1), true);
    if (!firm) return;
    for (i32 i = firm->units.count; i >= 1; --i) {
        // The firm's list holds unit ids, so each is looked up and may turn out to have no unit.
        Unit* unit = unit_array.get(*static_cast<i16*>(firm->units.get(i)));
        if (UnitChef* chef = unit ? unit->as_chef() : nullptr)
            chef->raise_recipe_skill(i16(call.int_arg(2)), float(call.int_arg(3)));
    }
}

// The value is narrowed to a byte before it is clamped: 150 ends at 100, 256 becomes 0, and -1
// becomes 255 and then 100.
void set_staff_reputation(const FuncCall& call) {
    if (Unit* unit = staff_unit(call, 1))
        unit->as_staff()->set_reputation(std::clamp(i32(u8(call.int_arg(2))), 0, kMaxReputation));
}

void get_staff_reputation(const FuncCall& call) {
    if (Unit* unit = staff_unit(call, 1)) call.result_int(i8(unit->as_staff()->reputation));
}

void set_staff_salary(const FuncCall& call) {
    if (Unit* unit = staff_unit(call, 1)) unit->as_staff()->salary = call.int_arg(2);
}

void set_staff_morale(const FuncCall& call) {
    // The staff record keeps no morale of its own here: the unit's is the one.
    if (Unit* unit = staff_unit(call, 1)) unit->as_staff()->set_morale(float(call.int_arg(2)));
}

// Searches from the highest id down for a chef whose master flag is set, by add_staff for example.
// If several carry the flag, the one with the highest id is answered.
void get_main_character_recno(const FuncCall& call) {
    for (i32 id = unit_array.size(); id >= 1; --id) {
        Unit* unit = unit_array.get(id);
        const UnitChef* chef = unit ? unit->as_chef() : nullptr;
        if (chef && chef->master) return call.result_int(id);
    }
    call.result_int(0);
}

// (unit) the staff member a player character stands for, or (first, last).
void get_staff_recno(const FuncCall& call) {
    // The two forms are told apart by argument count and type. A combination that fits neither
    // sets no result, and neither does a unit that is not a player character.
    if (call.count() == 1 && call.type(1) != SVT_STRING) {
        Unit* unit = call.unit_arg(1, UNIT_HOLDER_OR_PLACE_PLAYER);
        UnitPlayer* player = unit ? unit->as_player() : nullptr;
        if (player) call.result_int(player->represented_unit);
    } else if (call.count() == 2 && call.type(1) == SVT_STRING && call.type(2) == SVT_STRING) {
        Unit* unit = call.staff_arg(1, false);
        call.result_int(unit ? unit->id : 0);
    }
}

void get_firm_chef_count(const FuncCall& call) {
    Unit* unit = call.unit_arg(1, UNIT_HOLDER);
    Firm* firm = unit ? unit->get_firm() : nullptr;
    if (!firm) return;
    i32 chefs = 0;
    for (i32 i = firm->units.count; i >= 1; --i) {
        const Unit* member = unit_array.get(*static_cast<i16*>(firm->units.get(i)));
        // Adds the test as 0 or 1, so an id without a unit adds nothing.
        chefs += member && member->unit_type == UNIT_CHEF;
    }
    call.result_int(chefs);
}

// Shared by the two rating functions, which do nothing when this returns null.
UnitChef* chef_arg(const FuncCall& call, i32 n) {
    Unit* unit = call.unit_arg(n, UNIT_PLACE_PLAYER);
    return unit ? unit->as_chef() : nullptr;
}

// The reason names the message posted about the change; an unknown reason
// (the names are matched as written) changes the rating without one.
void modify_celebrity_rating(const FuncCall& call) {
    if (UnitChef* chef = chef_arg(call, 1)) chef->add_fame_event(call.int_arg(2), call.text_arg(3));
}

// A chef's rating has no base of its own: the factor is taken of the whole
// scale, so 0.1 is ten points whatever the chef stands at.
constexpr float kFameBase = 100.0f;

void modify_celebrity_rating_multi(const FuncCall& call) {
    const float factor = call.float_arg(2);
    // Clamping does not remove a NaN, and converting one to an integer is undefined, so such a
    // factor is dropped first.
    if (!std::isfinite(factor)) return;
    // A factor of 0.25 gives 25 points and -3 is held at -100. Clamping before the conversion also
    // keeps huge factors within the range of an i32.
    const i32 change = i32(std::clamp(kFameBase * factor, -kFameBase, kFameBase));
    if (UnitChef* chef = chef_arg(call, 1)) chef->add_fame_event(change, call.text_arg(3));
}

// ---- customers and visitors ----------------------------------------------------------

void get_customer_recno(const FuncCall& call) {
    const char* name = call.text_arg(1);
    for (i32 id = unit_array.size(); id >= 1; --id) {
        Unit* unit = unit_array.get(id);
        UnitCustomer* customer = unit ? unit->as_customer() : nullptr;
        const char* shown = customer ? customer->get_name() : nullptr;
        // Compares the name the customer shows, ignoring case. Because the search runs downwards,
        // the highest id wins when two customers share a name.
        if (shown && strcasecmp(shown, name) == 0) return call.result_int(id);
    }
    call.result_int(0);
}

// A visitor with an empty name matches nothing, not even an empty search text. The null test lets
// callers pass the result of a lookup directly.
bool visitor_named(const Visitor* visitor, const char* name) {
    return visitor && visitor->name[0] && strcasecmp(visitor->name, name) == 0;
}

// The answer is a place in visitor_array, not a unit id, and it is the number visitor_exists and
// the visitor setters expect.
void get_visitor_recno(const FuncCall& call) {
    for (i32 id = visitor_array.count(); id >= 1; --id)
        if (visitor_named(visitor_array.get(id), call.text_arg(1))) return call.result_int(id);
    call.result_int(0);
}

// Checks the name as well as the number, so a number that now belongs to a different visitor
// answers 0.
void visitor_exists(const FuncCall& call) {
    call.result_int(visitor_named(visitor_array.get(call.int_arg(1)), call.text_arg(2)) ? 1 : 0);
}

// Tries player, customer and staff in turn and uses the first that fits. A unit that is none of
// them sets no result.
void get_unit_name(const FuncCall& call) {
    Unit* unit = call.unit_arg(1, UNIT_HOLDER_OR_PLACE_PLAYER);
    if (!unit) return;
    if (UnitPlayer* player = unit->as_player())
        call.result_text(player->display_name);
    else if (UnitCustomer* customer = unit->as_customer())
        call.result_text(customer->get_name());
    else if (UnitStaff* staff = unit->as_staff())
        call.result_text(staff->get_name());
}

// The occupier id of a firm of the player company in the city, from a
// random start upwards; 0 when none.
i32 random_player_firm(i32 city) {
    const i32 count = firm_array.count();
    if (count < 1) return 0;
    const i32 start = misc.random_range(1, count);
    for (i32 n = 0; n < count; ++n) {
        // Shifts to a count from 0 for the remainder and back again, so the walk wraps round: with
        // five firms and a start of 4 it visits 4, 5, 1, 2, 3. Each place is tried once.
        const i32 id = (start - 1 + n) % count + 1;
        const Firm* firm = firm_array.get(id);
        if (firm && firm->group_id == kPlayerCompany && firm->city == city) return firm->id;
    }
    return 0;
}

// Turns the script's texts into ids and adds a visitor rather than a unit on a floor. Only an
// unknown city stops it; other names that are not found are passed on as whatever value their
// lookup gives.
void add_special_customer(const FuncCall& call) {
    const i32 city = city_array.find_by_name(call.text_arg(1));
    if (!city) return;
    // A name that is not recognised gives a negative number, which is passed on as 255 below.
    const i32 origin = customer_kind_from_name(call.text_arg(2));
    i32 firm = 0;
    // A firm that is named but not found gives 0 and is not replaced by a random one. The random
    // choice is made only when the text is empty.
    if (call.text_arg(8)[0]) {
        Firm* named = call.restaurant(call.text_arg(8), false);
        firm = named ? named->id : 0;
    } else {
        firm = random_player_firm(city);
    }
    const i32 model_class = model_res.find_class(call.text_arg(9));
    // Without an eleventh argument the tenth names a complete model. With one, the eleventh names
    // the head and the tenth the body, and both are looked up within the same model class.
    const bool whole = !call.text_arg(11)[0];
    const i32 first = whole ? model_res.find_unique(call.text_arg(10), model_class)
                            : model_res.find_head(call.text_arg(11), model_class);
    const i32 second = whole ? 0 : model_res.find_body(call.text_arg(10), model_class);
    // The model table keeps no list of named extra entries, so the last
    // argument finds none and the visitor's entry index stays 0.
    visitor_array.add_scripted(city, origin < 0 ? 255 : origin, customer_class_from_name(call.text_arg(3)),
                               i16(call.int_arg(4)), u8(call.int_arg(5)), call.text_arg(6), call.text_arg(7), firm,
                               model_class, first, second, 0);
}

// An unknown recipe name stores 0, which replaces the favourite the visitor had.
void set_visitor_favorite_recipe(const FuncCall& call) {
    if (Visitor* visitor = visitor_array.get(call.int_arg(1)))
        visitor->favourite_recipe_id = recipe_named(call.text_arg(2));
}

// The script file is kept by the visitor behind the customer, not by the unit, so a customer
// without a visitor is left unchanged.
void set_unit_customer_script(const FuncCall& call) {
    UnitCustomer* customer = customer_arg(call, 1);
    Visitor* visitor = customer ? customer->get_visitor() : nullptr;
    if (visitor) visitor->set_script_file(call.text_arg(2));
}

void set_visitor_script(const FuncCall& call) {
    if (Visitor* visitor = visitor_array.get(call.int_arg(1))) visitor->set_script_file(call.text_arg(2));
}

void is_unit_sitting(const FuncCall& call) {
    if (const Unit* unit = call.unit_arg(1, UNIT_HOLDER_OR_PLACE_PLAYER)) call.result_int(unit->is_seated() ? 1 : 0);
}

// The script names the phase by text, and the answer is 1 only if the customer is in exactly that
// phase at this moment.
void is_customer_status(const FuncCall& call) {
    if (const UnitCustomer* customer = customer_arg(call, 1))
        call.result_int(customer->phase == customer_phase_from_name(call.text_arg(2)) ? 1 : 0);
}

void has_eaten_food(const FuncCall& call) {
    if (const UnitCustomer* customer = customer_arg(call, 1)) call.result_int(customer->has_eaten_dish() ? 1 : 0);
}

void has_ordered_favorite_food(const FuncCall& call) {
    if (const UnitCustomer* customer = customer_arg(call, 1))
        call.result_int(customer->ordered_favourite_recipe() ? 1 : 0);
}

void get_recipe_with_missing_optional_ingredient(const FuncCall& call) {
    if (const UnitCustomer* customer = customer_arg(call, 1)) call.result_int(customer->find_dish_missing_ingredient());
}

void get_recipe_with_highest_rating(const FuncCall& call) {
    if (const UnitCustomer* customer = customer_arg(call, 1)) call.result_int(customer->best_eaten_dish());
}

// The first argument is a company recipe and the second a customer; if either is missing, no
// result is set.
void get_recipe_worth(const FuncCall& call) {
    const Recipe* recipe = script_lookup::company_recipe(call.int_arg(1));
    const UnitCustomer* customer = customer_arg(call, 2);
    if (!recipe || !customer) return;
    // The three floors keep a poor rating from pulling the product down to zero: the lowest worth
    // is 1 * 10 * 10 * 0.6, which is 60.
    const float stars = std::max(recipe->get_star_rating(0, false, false, nullptr), kMinStars);
    const float ingredients = std::max(recipe->ingredient_score(0), kMinIngredientScore);
    const float spending = std::max(float(customer->get_spending_level()), kMinSpending);
    // For example, 3 stars, an ingredient score of 50 and a spending level of 40 give 3 * 50 * 40
    // * 0.6 = 3600.
    call.result_float(misc.round_float(stars * ingredients * spending * kWorthFactor, 0, 0));
}

void get_average_food_rating(const FuncCall& call) {
    if (const UnitCustomer* customer = customer_arg(call, 1)) call.result_int(customer->mean_dish_score(false));
}

void get_favorite_food_rating(const FuncCall& call) {
    if (const UnitCustomer* customer = customer_arg(call, 1)) call.result_int(customer->favourite_dish_score());
}

// The cast drops the fraction, so 79.9 is answered as 79.
void get_satisfaction(const FuncCall& call) {
    if (const UnitCustomer* customer = customer_arg(call, 1)) call.result_int(i32(customer->satisfaction()));
}

// ---- inventories -----------------------------------------------------------------------

// The item or ingredient a kind and name stand for; 0 when none.
i16 thing_named(i32 kind, const char* name) {
    if (kind == kItemKind) return item_res.find_info_by_name(name);
    if (kind == kIngredientKind) return ingred_res.find_ingredient(name);
    return 0;
}

// The inventory functions all resolve their first argument here, so they accept the same kinds of
// unit.
Unit* goods_holder(const FuncCall& call) { return call.unit_arg(1, UNIT_HOLDER_OR_PLACE_PLAYER); }

void add_inventory(const FuncCall& call) {
    Unit* unit = goods_holder(call);
    const i16 thing = thing_named(call.int_arg(2), call.text_arg(3));
    if (!unit || !thing) return;
    // The arguments after the name are quantity, quality and price. The script gets back what the
    // unit returns for the new stock.
    call.result_int(unit->add_inventory(i16(call.int_arg(2)), thing, float(call.int_arg(4)), i16(call.int_arg(5)),
                                        call.float_arg(6)));
}

// (unit, entry id ...) or (unit, kind, name ...): the entry either names.
i32 entry_named(const FuncCall& call, Unit* unit, bool by_name) {
    if (!by_name) {
        const i32 entry = call.int_arg(2);
        // Asking for a quantity of 0 tests only whether the unit holds the entry. A script
        // therefore cannot use an entry id to reach goods that belong to another unit.
        return unit->holds_inventory(entry, 0.0f) ? entry : 0;
    }
    // An unknown name or kind gives 0 here, so the unit is not searched for it.
    const i16 thing = thing_named(call.int_arg(2), call.text_arg(3));
    return thing ? unit->find_inventory(i16(call.int_arg(2)), thing) : 0;
}

void del_inventory(const FuncCall& call) {
    Unit* unit = goods_holder(call);
    if (!unit) return;
    // Three arguments with a text last mean unit, kind and name; two mean unit and entry id. Other
    // combinations are ignored.
    const bool by_name = call.count() == 3 && call.type(3) == SVT_STRING;
    if (!by_name && call.count() != 2) return;
    if (const i32 entry = entry_named(call, unit, by_name)) unit->remove_inventory(entry);
}

void use_inventory(const FuncCall& call) {
    Unit* unit = goods_holder(call);
    if (!unit) return;
    const bool by_name = call.count() == 4 && call.type(3) == SVT_STRING;
    // The entry form needs exactly three arguments with a number last. This keeps a call that
    // gives kind and name but no amount from being read as an entry id.
    if (!by_name && (call.count() != 3 || call.type(3) == SVT_STRING)) return;
    // The amount is the last argument in both forms: fourth after a name, third after an entry id.
    if (const i32 entry = entry_named(call, unit, by_name))
        inventory_array.take(entry, float(call.int_arg(by_name ? 4 : 3)));
}

void count_inventory(const FuncCall& call) {
    Unit* unit = goods_holder(call);
    if (!unit) return;
    // Always looks up by kind and name. When the unit has no such entry the id is 0 and the script
    // is answered 0. The quantity is that of the single entry found, not a sum over several.
    const InventoryEntry* e = inventory_array.get(entry_named(call, unit, true));
    call.result_float(e ? e->quantity : 0.0f);
}

// Functions with two call forms have a bar in their argument letters: del_inventory, for instance,
// takes two integers or two integers and a text. Those handlers check the count and types
// themselves, so a change to the letters must be matched there.
const FuncRow kPeopleRows[] = {
    {"add_staff", "sssi", add_staff, nullptr},
    {"del_staff", "ss", del_staff, nullptr},
    {"hide_staff", "i", hide_staff, nullptr},
    {"unhide_staff", "i", unhide_staff, nullptr},
    {"set_chef_main_character_flag", "ssi", set_chef_main_character_flag, nullptr},
    {"set_chef_recipe_course_skill", "sssi", set_chef_recipe_course_skill, nullptr},
    {"add_chef_recipe_course_skill_randomly", "ssiii", add_chef_recipe_course_skill_randomly, nullptr},
    {"add_firm_recipe_course_skill", "sii", add_firm_recipe_course_skill, nullptr},
    {"set_staff_reputation", "ii", set_staff_reputation, nullptr},
    {"get_staff_reputation", "i", get_staff_reputation, nullptr},
    {"set_staff_salary", "ii", set_staff_salary, nullptr},
    {"set_staff_morale", "ii", set_staff_morale, nullptr},
    {"get_main_character_recno", "", get_main_character_recno, nullptr},
    {"get_staff_recno", "a|s", get_staff_recno, nullptr},
    {"get_firm_chef_count", "i", get_firm_chef_count, nullptr},
    {"modify_celebrity_rating", "iis", modify_celebrity_rating, nullptr},
    {"modify_celebrity_rating_multi", "ifs", modify_celebrity_rating_multi, nullptr},
    {"get_customer_recno", "s", get_customer_recno, nullptr},
    {"get_visitor_recno", "s", get_visitor_recno, nullptr},
    {"visitor_exists", "is", visitor_exists, nullptr},
    {"get_unit_name", "i", get_unit_name, nullptr},
    {"add_special_customer", "sssiisssssss", add_special_customer, nullptr},
    {"set_visitor_favorite_recipe", "is", set_visitor_favorite_recipe, nullptr},
    {"set_unit_customer_script", "is", set_unit_customer_script, nullptr},
    {"set_visitor_script", "is", set_visitor_script, nullptr},
    {"is_unit_sitting", "i", is_unit_sitting, nullptr},
    {"is_customer_status", "is", is_customer_status, nullptr},
    {"has_eaten_food", "i", has_eaten_food, nullptr},
    {"has_ordered_favorite_food", "i", has_ordered_favorite_food, nullptr},
    {"get_recipe_with_missing_optional_ingredient", "i", get_recipe_with_missing_optional_ingredient, nullptr},
    {"get_recipe_with_highest_rating", "i", get_recipe_with_highest_rating, nullptr},
    {"get_recipe_worth", "ii", get_recipe_worth, nullptr},
    {"get_average_food_rating", "i", get_average_food_rating, nullptr},
    {"get_favorite_food_rating", "i", get_favorite_food_rating, nullptr},
    {"get_satisfaction", "i", get_satisfaction, nullptr},
    {"add_inventory", "iisiif", add_inventory, nullptr},
    {"del_inventory", "ii|s", del_inventory, nullptr},
    {"use_inventory", "iia|i", use_inventory, nullptr},
    {"count_inventory", "iis", count_inventory, nullptr},
};

}  // namespace

// The length follows the array, so adding a row above is enough to make a new function part of the
// table.
const FuncTable func_people_table = {kPeopleRows, i32(sizeof kPeopleRows / sizeof kPeopleRows[0])};
