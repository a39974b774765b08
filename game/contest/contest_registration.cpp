// The registration's rules. Candidates are the player's chefs with a
// unique model: a master wherever his restaurant stands, the others when
// their restaurant is in the contest's city or a player position reserves
// them; in the campaign final only masters. They are listed by full name.
#include "game/contest/contest_registration.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "game/business/firm.h"
#include "game/business/company_recipe.h"
#include "game/business/group.h"
#include "game/city/occupier_array.h"
#include "game/contest/cook_contest.h"
#include "game/interior/place.h"
#include "game/interior/place_building.h"
#include "game/res/award_res.h"
#include "game/res/ingred_res.h"
#include "game/res/name_tables.h"
#include "game/res/recipe_res.h"
#include "game/res/staff_res.h"
#include "game/units/unit_array.h"
#include "game/units/unit_chef.h"
#include "generated/texts/t_ckcont.h"

namespace {

// Returns null both for an id without a unit and for a unit that is not a chef, so callers test
// one pointer for either case.
UnitChef* chef_of(i32 unit) {
    Unit* u = unit_array.get(unit);
    return u ? u->as_chef() : nullptr;
}

// Falls back to an empty string rather than null, because build_candidates() passes the result
// straight to strcmp. A unit without a staff record therefore sorts ahead of the named chefs.
const char* full_name(i16 unit) {
    const UnitChef* chef = chef_of(unit);
    const StaffInfo* s = chef ? staff_res.get(chef->staff_id) : nullptr;
    return s ? s->full_name : "";
}

}  // namespace

// Indices are 1-based, and an index below 1 is turned away before the array is asked. The 0
// returned for a missing entry serves as "no unit" in is_in_team() and drop().
i16 ContestRegistration::candidate(i32 i) const {
    const i16* id = i >= 1 ? static_cast<const i16*>(candidates.get(i)) : nullptr;
    return id ? *id : 0;
}

UnitChef* ContestRegistration::candidate_chef(i32 i) const { return chef_of(candidate(i)); }

// The null contest and the zero unit id are tested in the loop condition, so either one skips the
// loop and gives false.
bool ContestRegistration::is_in_team(i32 i) const {
    const i16 unit = candidate(i);
    for (i32 n = 1; contest && unit && n <= contest->team_list.count; ++n)
        if (*static_cast<const i16*>(contest->team_list.get(n)) == unit) return true;
    return false;
}

// The reservation goes by the chef's staff record, not by the unit id, so the id is first resolved
// to a chef. Without a chef or an open contest nothing counts as reserved.
bool ContestRegistration::is_reserved(i16 unit) const {
    const UnitChef* chef = chef_of(unit);
    return chef && contest && !contest->is_unreserved(chef->staff_id);
}

// A caller that wants leading_chef listed must set it before this call, since build_candidates()
// reads it here and close() zeroes it. The contest is stored before the list is built because
// build_candidates() dereferences it without a test. On failure no field is touched.
bool ContestRegistration::open(i32 floor_id) {
    Place* place = place_of(floor_id);
    if (!place || !place->contest) return false;
    contest = place->contest;
    definition = contest->get_definition();
    step = STEP_INFO;
    refusal = 0;
    build_candidates();
    return true;
}

// Lets go of the contest without emptying its team_list, which is how enter() leaves the chosen
// team to the running contest. Giving the team up is the job of leave().
void ContestRegistration::close() {
    contest = nullptr;
    definition = nullptr;
    step = STEP_CLOSED;
    refusal = 0;
    selection = -1;
    leading_chef = 0;
    candidates.clear(true);
}

// Builds the list in two steps, the leading chef first and then the chefs of the company's firms,
// and sorts the whole at the end. The leading chef is held only to the master rule of a campaign
// final; the tests for model, hidden flag and city apply to the firms' chefs.
void ContestRegistration::build_candidates() {
    candidates.clear(true);
    const bool final = definition && definition->is_campaign_final();
    if (const UnitChef* lead = chef_of(leading_chef); lead && (!final || lead->master))
        candidates.append(&leading_chef);
    const Place* place = contest->get_floor();
    const PlaceBuilding* building = place ? place->get_place_building() : nullptr;
    const GroupBase* company = group_array.get(1);
    for (i32 f = company ? company->firm_count() : 0; f >= 1; --f) {
        const Firm* firm = occupier_array.get_firm(company->get_firm_id(f));
        for (i32 u = firm ? firm->unit_count() : 0; u >= 1; --u) {
            const i16 id = firm->get_unit_id(u);
            UnitChef* chef = chef_of(id);
            // The leading chef was dealt with above, so skipping his id keeps him from being
            // listed twice. In a campaign final it makes no difference for a leading chef who is
            // no master: the next test would drop him as well.
            if (!chef || !chef->is_unique_model_chef() || id == leading_chef) continue;
            if ((final && !chef->master) || (chef->flags & Unit::FLAG_HIDDEN)) continue;
            const bool same_city = building && firm->city == building->city;
            // One of three grounds is enough: a master from any city, a firm in the building's
            // city, or a staff record that a player position names. If the contest has no
            // building, same_city is false and the other two decide.
            if (chef->master || same_city || !contest->is_unreserved(chef->staff_id)) candidates.append(&id);
        }
    }
    if (candidates.count > 1) {
        i16* first = static_cast<i16*>(candidates.get(1));
        // Sorts the ids in place, which relies on the array holding its i16 entries side by side
        // from entry 1. The leading chef is sorted along with the rest; being appended first puts
        // him ahead only of chefs with an equal name, whose order a stable sort keeps.
        std::stable_sort(first, first + candidates.count,
                         [](i16 a, i16 b) { return std::strcmp(full_name(a), full_name(b)) < 0; });
    }
    if (candidates.count) selection = 1;
}

// When the conditions fail, step stays as it was and refusal is raised. Otherwise step 2 follows
// even if nobody could be entered, so the team may still be empty and enter() checks for that.
bool ContestRegistration::join() {
    if (!contest || !contest->can_register()) {
        refusal = 1;
        return false;
    }
    // A lone candidate must pass check_chef() to be entered. With several candidates the reserved
    // ones are entered without that check, and the player adds the others through add().
    if (candidates.count == 1 && selection >= 1) {
        const i16 only = candidate(1);
        if (contest->check_chef(only) == 1) contest->team_list.append(&only);
    } else {
        for (i32 i = 1; i <= candidates.count; ++i) {
            const i16 unit = candidate(i);
            if (is_reserved(unit)) contest->team_list.append(&unit);
        }
    }
    step = STEP_TEAM;
    return true;
}

// Keeps the contest, the step and the candidates, so the registration stays open; close() is what
// ends it.
void ContestRegistration::leave() {
    refusal = 0;
    if (contest) contest->team_list.clear(true);
}

// Wraps round at the end: with 3 candidates the selection goes 1, 2, 3, 1. A selection below 1
// means nothing is selected and is left alone.
void ContestRegistration::select_next() {
    if (selection < 1 || !candidates.count) return;
    selection = i16(selection >= candidates.count ? 1 : selection + 1);
}

void ContestRegistration::select_previous() {
    if (selection < 1 || !candidates.count) return;
    selection = i16(selection <= 1 ? candidates.count : selection - 1);
}

// Expects an open contest, which drop() has tested. It removes one matching entry and returns at
// once, and an id that is not in the team changes nothing.
void ContestRegistration::remove_from_team(i16 unit) {
    for (i32 n = contest->team_list.count; n >= 1; --n)
        if (*static_cast<const i16*>(contest->team_list.get(n)) == unit) {
            contest->team_list.remove(n);
            return;
        }
}

// With a team of one, the entered chef is taken out before check_chef() runs, so the newcomer is
// checked against an empty team. Say the team is 7 and chef 9 is selected: if 7 is not reserved
// and 9 passes, the team becomes 9. If 7 is reserved or 9 fails, 7 is put back and the result is
// false.
bool ContestRegistration::add() {
    if (!contest || !definition || selection < 1) return false;
    const i16 chef = candidate(selection);
    i16 previous = 0;
    if (definition->max_team_size == 1)
        for (i32 n = contest->team_list.count; n >= 1; --n) {
            previous = *static_cast<const i16*>(contest->team_list.get(n));
            contest->team_list.remove(n);
        }
    if ((!previous || !is_reserved(previous)) && contest->check_chef(chef) == 1) {
        contest->team_list.append(&chef);
        return true;
    }
    // previous is nonzero only if a team of one was emptied above, so larger teams have nothing to
    // restore.
    if (definition->max_team_size && previous) contest->team_list.append(&previous);
    return false;
}

// With one candidate or none there is no choice to return to, so the whole team is cleared,
// reserved chef included, and step 1 comes back.
void ContestRegistration::drop() {
    if (!contest) return;
    if (candidates.count > 1) {
        const i16 chef = candidate(selection);
        if (chef && !is_reserved(chef)) remove_from_team(chef);
        return;
    }
    step = STEP_INFO;
    contest->team_list.clear(true);
}

namespace {

// Appends `name` and ", " to a list of at most `size` bytes.
void list_add(char* list, size_t size, const char* name) {
    const size_t n = std::strlen(list);
    std::snprintf(list + n, size - n, "%s, ", name);
}

// Takes off the ", " that list_add() leaves after the last name; an empty list stays empty.
void list_cut(char* list) {
    const size_t n = std::strlen(list);
    if (n >= 2) list[n - 2] = 0;
}

// A chef's value for a skill requirement: its recipe skill or its cuisine
// skill for the recipe, whichever is greater, else its cuisine skill for
// the class and type; cut to an integer.
i32 skill_value(UnitChef& chef, const ContestSkillReq& req) {
    if (const RecipeInfo* recipe = recipe_res.get_recipe(req.recipe)) {
        const ChefRecipe* own = chef.get_recipe(chef.find_recipe(req.recipe));
        const float cuisine = chef.get_recipe_cuisine_skill(recipe);
        return i32(std::max(own ? own->skill : 0.0f, cuisine));
    }
    return i32(chef.update_cuisine_skill(req.cuisine_class, req.cuisine_type));
}

}  // namespace

void ContestRegistration::refusal_texts(RefusalTexts* out) const {
    *out = RefusalTexts();
    if (!contest || !definition) return;
    const ContestDef& def = *definition;
    const CookContNameRecord* name_record = def.contest_id >= 1 && def.contest_id <= cook_cont_name_res.count
                                                ? cook_cont_name_res.get(def.contest_id)
                                                : nullptr;
    const char* name = name_record ? name_record->name : "";
    std::snprintf(out->heading, sizeof out->heading, "%s %s\n\n", t_ckcont_ccstep1_36(name), t_ckcont_ccstep1_41());
    // Writes the next line without checking the bound. The conditions below add at most five
    // lines, which is exactly kMaxLines, so a sixth condition needs a larger kMaxLines.
    const auto line = [&](const char* text) {
        std::snprintf(out->lines[out->line_count++], RefusalTexts::kTextMax, "%s", text);
    };
    if (def.grade == ContestDef::MASTER) {
        bool all = true;
        for (const char* award : {"Italian National Cooking Contest 11", "French National Cooking Contest 11",
                                  "American National Cooking Contest 11"})
            all &= award_array.find(award) != 0;
        if (!all) line(t_ckcont_ccstep1_44());
    }
    // Cash equal to the fee is enough; a missing company counts as unable to pay.
    Group* company = CookContest::player_company();
    if (!company || company->get_cash() < def.reg_fee) line(t_ckcont_ccstep1_37(name));
    char recipes[RefusalTexts::kTextMax] = {}, ingredients[RefusalTexts::kTextMax] = {};
    bool recipes_missing = false, ingredients_short = false;
    for (i32 r = def.round_count; r >= 1; --r) {
        const ContestRound& round = *def.get_round(r);
        const RecipeInfo* recipe = recipe_res.get_recipe(round.recipe);
        if (!recipe) continue;
        if (!recipe_array.find_recipe(round.recipe)) {
            list_add(recipes, sizeof recipes, recipe->name);
            recipes_missing = true;
        }
        // Counts how many of the round's listed ingredients the company has. With 5 listed, a
        // minimum of 3 and 2 held, the round is short. Missing names are collected even for rounds
        // that meet their minimum, but the line appears only if some round falls short.
        i32 held = 0;
        for (i32 i = 0; i < round.ingredient_count; ++i) {
            const bool has = company && company->is_ingredient_available(round.ingredients[i]);
            held += has;
            const IngredInfo* info = ingred_res.get(round.ingredients[i]);
            if (!has && info) list_add(ingredients, sizeof ingredients, info->name);
        }
        ingredients_short |= held < round.min_ingredients;
    }
    list_cut(recipes);
    list_cut(ingredients);
    if (recipes_missing) line(t_ckcont_ccstep1_38(recipes));
    if (ingredients_short) line(t_ckcont_ccstep1_39(ingredients));
    i32 level = 0, value = 0;
    bool passed = false;
    // Looks for one chef who meets all the requirements and stops at the first found. If none
    // does, level and value come from the last chef tested, the one nearest the top of the list.
    // Without candidates passed stays false and the line shows 0 and 0.
    for (i32 i = candidates.count; i >= 1 && !passed; --i) {
        UnitChef* chef = candidate_chef(i);
        if (!chef) continue;
        passed = true;
        for (i32 k = 0; k < def.skill_req_count; ++k) {
            const i32 have = skill_value(*chef, def.skill_reqs[k]);
            if (have < def.skill_reqs[k].level) {
                level = def.skill_reqs[k].level;
                value = have;
                passed = false;
                break;
            }
        }
    }
    if (!passed) line(t_ckcont_ccstep1_40(name, level, value));
}

// The contest is started before close(), which sets the contest pointer to null.
bool ContestRegistration::enter() {
    if (!contest || !contest->team_list.count) return false;
    contest->start();
    close();
    return true;
}
