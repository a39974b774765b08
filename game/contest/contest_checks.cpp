// The contest's small queries: whether the player may register and whether
// a chef qualifies, whether the round's dish meets its ingredient rule,
// which competitor cooks for a team and what, and for the contestant units
// where they cook and finish and which kitchen item of their team's area
// they use.
#include <cstring>

#include "game/business/company_recipe.h"
#include "game/business/group.h"
#include "game/contest/contest_registration.h"
#include "game/contest/cook_contest.h"
#include "game/flow/game.h"
#include "game/interior/item.h"
#include "game/interior/place.h"
#include "game/res/award_res.h"
#include "game/state/lessons.h"
#include "game/res/ingredient_array.h"
#include "game/res/recipe_res.h"
#include "game/units/unit_array.h"
#include "game/units/unit_chef.h"

namespace {

// The three first places a Master contest asks of its entrants.
const char* const kNationalFirsts[] = {"Italian National Cooking Contest 11", "French National Cooking Contest 11",
                                       "American National Cooking Contest 11"};

// Callers get here after their lookups have succeeded, so on a false return their x, y and
// direction are left as they were.
void put_pos(const ContestPos& pos, i32* x, i32* y, i32* direction) {
    *x = pos.x;
    *y = pos.y;
    *direction = pos.direction;
}

}  // namespace

// The player's company is taken to be entry 1 of group_array. The result can be null, so callers
// test it before using it.
Group* CookContest::player_company() {
    GroupBase* base = group_array.get(1);
    return base ? base->as_group() : nullptr;
}

// Counts n from 1. The list stores i16 unit ids rather than pointers, so the unit is looked up
// afresh on each call and a unit that is gone or is not a chef gives null.
UnitChef* CookContest::team_member(i32 n) {
    const i16* id = static_cast<const i16*>(team_list.get(n));
    Unit* unit = id && n >= 1 ? unit_array.get(*id) : nullptr;
    return unit ? unit->as_chef() : nullptr;
}

// Tests go from contest-wide conditions to single chefs: the awards a Master contest asks for, the
// fee, each round's dish and ingredients, then the registration's candidates. The first unmet
// condition ends the query with false.
bool CookContest::can_register() {
    const ContestDef* def = get_definition();
    if (!def) return false;
    if (def->grade == ContestDef::MASTER)
        for (const char* award : kNationalFirsts)
            if (!award_array.find(award)) return false;
    Group* company = player_company();
    // A running lesson waives both the fee and the need for a company, so company may still be
    // null below and is tested again there.
    if (!lesson_hooks.running_lesson() && (!company || def->reg_fee > company->get_cash())) return false;
    for (i32 r = def->round_count; r >= 1; --r) {
        const ContestRound* round_def = def->get_round(r);
        // A round whose recipe is not in recipe_res prescribes no dish, and its ingredient minimum
        // is skipped along with it.
        if (!recipe_res.get_recipe(round_def->recipe)) continue;
        if (!recipe_array.find_recipe(round_def->recipe)) return false;
        i32 held = 0;
        // Each available ingredient adds one: with four listed, a minimum of 2 and one available,
        // held is 1 and the round refuses registration.
        for (i32 i = 0; i < round_def->ingredient_count; ++i)
            held += company && company->is_ingredient_available(round_def->ingredients[i]);
        if (held < round_def->min_ingredients) return false;
    }
    // The registration's candidates, when it is open for this contest.
    const ContestRegistration& reg = contest_registration;
    // When the registration is open for another contest the count starts at 0, the loop does not
    // run and the answer is false.
    for (i32 i = reg.contest == this ? reg.candidate_count() : 0; i >= 1; --i) {
        UnitChef* chef = reg.candidate_chef(i);
        if (!chef) continue;
        // The campaign's final takes chefs with at least one apprentice; the others are passed
        // over.
        if (def->is_campaign_final() && chef->apprentice_count < 1) continue;
        if (check_chef(chef->id) != 0) return true;
    }
    return false;
}

// Returns 0 when there is no definition or the team is already full, 1 when the chef meets every
// requirement, and 2 when the unit is no chef or falls short of one.
i32 CookContest::check_chef(i32 unit_id) {
    const ContestDef* def = get_definition();
    if (!def || team_list.count >= def->max_team_size) return 0;
    Unit* unit = unit_array.get(unit_id);
    UnitChef* chef = unit ? unit->as_chef() : nullptr;
    if (!chef) return 2;
    bool failed = false;
    for (i32 i = 0; i < def->skill_req_count; ++i) {
        const ContestSkillReq& req = def->skill_reqs[i];
        if (!recipe_res.get_recipe(req.recipe)) {
            // A requirement without a known recipe is about a cuisine. A shortfall is noted but
            // the loop goes on, so update_cuisine_skill still runs for later cuisine requirements
            // unless a recipe requirement returns first.
            if (float(req.level) > chef->update_cuisine_skill(req.cuisine_class, req.cuisine_type)) failed = true;
            continue;
        }
        const ChefRecipe* known = chef->get_recipe(chef->find_recipe(req.recipe));
        // Equality is enough: level 40 is met by a skill of 40.0 and missed by 39.5. A recipe the
        // chef does not know fails whatever the level.
        if (!known || float(req.level) > known->skill) return 2;
    }
    return failed ? 2 : 1;
}

// Searches the player slots, numbered from 1, for one that names this staff member. With no
// definition, or a staff id of 0, nothing is reserved and the answer is true.
bool CookContest::is_unreserved(i32 staff_id) {
    const ContestDef* def = get_definition();
    // A slot without a staff member reserves no one.
    for (i32 m = 1; def && staff_id && m <= def->player_slot_count; ++m)
        if (def->get_slot(m)->staff == staff_id) return false;
    return true;
}

bool CookContest::can_start_cooking() {
    const Recipe* recipe = recipe_array.get(chosen_recipe);
    const ContestDef* def = get_definition();
    const ContestRound* round_def = def ? def->get_round(round) : nullptr;
    if (!recipe) return false;
    // Outside a defined round there is no ingredient rule, so having a chosen dish is enough.
    if (!round_def) return true;
    i32 used = 0;
    for (i32 i = round_def->ingredient_count - 1; i >= 0; --i) {
        const IngredientEntry* e = recipe->get_ingredient(recipe->find_ingredient(round_def->ingredients[i]));
        // Counts an ingredient when the dish contains it and has it switched on. With a minimum of
        // 2, a dish containing three listed ingredients but using one of them gives 1 and is
        // refused.
        used += e && e->in_use;
    }
    return used >= round_def->min_ingredients;
}

// Gives the index, from 0, of the team's first competitor admitted to the current round. Index 0
// is also the answer when there is no such team, no match, or the campaign's final is on, so
// callers cannot tell these cases apart.
u8 CookContest::round_cook_of_team(i32 team) {
    const ContestDef* def = get_definition();
    const ContestTeam* t = def ? def->get_team(team) : nullptr;
    if (!t || def->is_campaign_final()) return 0;
    for (i32 c = 0; c < t->competitor_count; ++c)
        for (i32 a = 0; a < t->competitors[c].admit_count; ++a)
            if (t->competitors[c].admits[a].round == round) return u8(c);
    return 0;
}

UnitPlayer* CookContest::contestant(i32 unit) const {
    Unit* u = unit_array.get(unit);
    return u ? u->as_player() : nullptr;
}

// Yields 0 when the unit is not a competitor of a computer team or has no dish for this round.
i16 CookContest::competitor_recipe(i32 unit) {
    const UnitPlayer* p = contestant(unit);
    const ContestDef* def = get_definition();
    const ContestTeam* t = p && def ? def->get_team(p->team) : nullptr;
    if (!t || p->slot < 0 || p->slot >= t->competitor_count) return 0;
    const ContestCompetitor& c = t->competitors[p->slot];
    // In the campaign's final the dish comes from the entry selected by admit_pick, not from the
    // round number; a pick past the end of the list gives 0.
    if (def->is_campaign_final()) return c.admit_pick < c.admit_count ? c.admits[c.admit_pick].recipe : 0;
    for (i32 a = 0; a < c.admit_count; ++a)
        if (c.admits[a].round == round) return c.admits[a].recipe;
    return 0;
}

bool CookContest::cook_position(i32 unit, i32* x, i32* y, i32* direction) {
    const UnitPlayer* p = contestant(unit);
    const ContestDef* def = get_definition();
    if (!p || !def) return false;
    // The slot field has two meanings: for the player's team it is a slot number counted from 1,
    // for a computer team an index from 0 into its competitors. Hence the separate lookups and the
    // explicit range check below.
    if (p->team == UnitPlayer::kNoTeam) {
        const ContestPlayerSlot* s = def->get_slot(p->slot);
        if (!s) return false;
        put_pos(s->cook_pos, x, y, direction);
        return true;
    }
    const ContestTeam* t = def->get_team(p->team);
    if (!t || p->slot < 0 || p->slot >= t->competitor_count) return false;
    put_pos(t->competitors[p->slot].cook_pos, x, y, direction);
    return true;
}

bool CookContest::finish_position(i32 unit, i32* x, i32* y, i32* direction) {
    const UnitPlayer* p = contestant(unit);
    const ContestDef* def = get_definition();
    const ContestPlayerSlot* s = p && def ? def->get_slot(p->slot) : nullptr;
    if (!s) return false;
    put_pos(s->finish_pos, x, y, direction);
    return true;
}

// The second place comes from values four to six of a finish_pos line. A line with three values
// leaves it zeroed, and the method still returns true.
bool CookContest::finish_position2(i32 unit, i32* x, i32* y, i32* direction) {
    const UnitPlayer* p = contestant(unit);
    const ContestDef* def = get_definition();
    const ContestPlayerSlot* s = p && def ? def->get_slot(p->slot) : nullptr;
    if (!s) return false;
    put_pos(s->finish_pos2, x, y, direction);
    return true;
}

i32 CookContest::find_station(i32 unit, i32 item_type) {
    const UnitPlayer* p = contestant(unit);
    const ContestDef* def = get_definition();
    const Place* place = get_floor();
    if (!p || !def || !place) return 0;
    // The contest's own area serves the player's team; a computer team's unit switches to the area
    // of that team.
    const i16* area = def->active_area;
    if (p->team != UnitPlayer::kNoTeam) {
        const ContestTeam* t = def->get_team(p->team);
        if (!t) return 0;
        area = t->active_area;
    }
    // Runs from the last loose item down, so among several matching items in the area the one with
    // the highest index is chosen. The result is the item's id, or 0 for none.
    for (i32 i = place->loose_items.count; i >= 1; --i) {
        const Item* item = place->get_loose_item(i);
        if (item && item->type == item_type && item->rect_within(area[0], area[1], area[2], area[3])) return item->id;
    }
    return 0;
}

i8 CookContest::last_row_team() {
    // Rows are indexed from 0, so the last is row_count - 1. A null row gives -1, which keeps it
    // apart from team index 0.
    const ScoreRow* row = score_table.get(score_table.row_count - 1);
    return row ? row->team : i8(-1);
}
