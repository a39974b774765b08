// Recipe research (see recipe_research.h). Entries and targets are kept by
// value in reusable-slot arrays, so an id is a slot that a removed target
// gives back for a later one.
#include "game/business/recipe_research.h"

#include <cstdio>

#include "engine/base/misc.h"
#include "game/business/company_recipe.h"
#include "game/business/firm.h"
#include "game/business/firm_constants.h"
#include "game/city/city.h"
#include "game/city/city_array.h"
#include "game/state/messages.h"
#include "game/state/panel_hooks.h"
#include "game/res/recipe_res.h"

namespace {

// The loops in init() run from 1, so class and type numbers cover 1..6 and 1..15, which makes 90
// pairs to test.
constexpr i32 kClasses = 6, kTypes = 15;
constexpr i32 kDiscoveredQuality = 60;
constexpr float kMoneyPerStep = 400.0f;
constexpr float kBaseProgress = 20.0f;

}  // namespace

RecipeResearch::RecipeResearch() {
    entries.init(i32(sizeof(ResearchEntry)), kGrowStep, 0, 0);
    targets.init(i32(sizeof(ResearchTarget)), kGrowStep, 0, 0);
}

void RecipeResearch::init() {
    for (i32 c = 1; c <= kClasses; ++c)
        for (i32 t = 1; t <= kTypes; ++t)
            if (RecipeRes::cuisine_class_group(c) == RecipeRes::cuisine_type_group(t)) add_entry(i16(c), i16(t));
    // An entry aims at one target at most: room for as many, made now rather
    // than on the day the most are wanted at once.
    if (targets.capacity < entries.count) targets.set_capacity(entries.count);
    targets.reserve_free(entries.count);
}

// Also forgets that the thresholds were read, so the next progress_needed() fetches them from the
// firm tuning again.
void RecipeResearch::clear() {
    entries.clear(true);
    targets.clear(true);
    active_entries = 0;
    spent = 0;
    thresholds_read = false;
}

ResearchEntry* RecipeResearch::get_entry(i32 i) const {
    return i >= 1 && i <= entries.count ? static_cast<ResearchEntry*>(entries.get(i)) : nullptr;
}

// Ids start at 1, so an entry's target of 0 falls out of range and comes back null. That is how
// "no target" needs no test of its own.
ResearchTarget* RecipeResearch::get_target(i32 i) const {
    return i >= 1 && i <= targets.count ? static_cast<ResearchTarget*>(targets.get(i)) : nullptr;
}

ResearchEntry* RecipeResearch::add_entry(i16 cuisine_class, i16 cuisine_type) {
    const ResearchEntry e{0, 0, cuisine_class, cuisine_type, 1, 0.0f};
    const i32 id = entries.add(&e);
    // The slot is known only once the array has taken the value, so the id is written into the
    // stored copy afterwards.
    ResearchEntry* entry = get_entry(id);
    if (entry) entry->id = i16(id);
    return entry;
}

ResearchTarget* RecipeResearch::add_target(i16 recipe) {
    const ResearchTarget t{0, recipe, 0.0f};
    const i32 id = targets.add(&t);
    ResearchTarget* target = get_target(id);
    if (target) target->id = i16(id);
    return target;
}

// Lets entries share one target for the same recipe: assign_targets() asks here before it adds a
// new one.
ResearchTarget* RecipeResearch::find_target(i16 recipe) const {
    for (i32 i = targets.count; i >= 1; --i)
        if (ResearchTarget* t = get_target(i); t && t->recipe == recipe) return t;
    return nullptr;
}

void RecipeResearch::remove_target(i16 target_id) {
    if (!get_target(target_id)) return;
    // Entries let go of the id before the slot is freed. A later target may get the same slot, and
    // an entry still holding the old id would then work on a recipe it never drew.
    for (i32 i = 1; i <= entries.count; ++i)
        if (ResearchEntry* e = get_entry(i); e && e->target == target_id) e->target = 0;
    targets.remove(target_id);
}

float RecipeResearch::total_budget() const {
    float total = 0;
    for (i32 i = 1; i <= entries.count; ++i)
        if (const ResearchEntry* e = get_entry(i)) total += e->budget;
    return total;
}

// Reads the thresholds on first use and keeps them, which is why they are mutable:
// progress_needed() is const and runs repeatedly within a day.
void RecipeResearch::load_thresholds() const {
    if (thresholds_read) return;
    char key[16];
    for (i32 g = 1; g <= kGrades; ++g) {
        std::snprintf(key, sizeof key, "PROGRES%d", g);
        thresholds[g - 1] = firm_tuning_float("RESEARCH", key);
    }
    thresholds_read = true;
}

float RecipeResearch::progress_needed(i32 grade) const {
    if (grade < 1 || grade > kGrades) return 0;
    load_thresholds();
    return thresholds[grade - 1];
}

// The more entries are active, the less each gets for the same money. 400 with one active entry
// gives 1 * (4/4 + 1) + 20/1 = 22; with five it gives 1 * (4/8 + 1) + 20/5 = 5.5.
float RecipeResearch::progress_from_money(float m, i32 n) {
    if (n == 0) return 0;
    const float p = m / kMoneyPerStep * (4.0f / float(n + 3) + 1.0f) + kBaseProgress / float(n);
    return p > 0 ? p : 0;
}

// The inverse of progress_from_money() for the same n: 22 with one active entry gives (22 - 20) *
// 400 / 2 = 400. Progress at or below the base share of 20 / n stands for no money.
float RecipeResearch::money_from_progress(float p, i32 n) {
    if (n == 0) return 0;
    const float m = (p - kBaseProgress / float(n)) * kMoneyPerStep / (4.0f / float(n + 3) + 1.0f);
    return m > 0 ? m : 0;
}

// The grade must match exactly, so lower grades passed over are not offered again. A recipe the
// company already has drops out here, however it was obtained.
bool RecipeResearch::is_researchable(i32 recipe, const ResearchEntry& entry) const {
    const RecipeInfo* r = recipe_res.get_recipe(recipe);
    return r && r->grade_fixed && r->grade == entry.grade && r->find_cuisine_class(entry.cuisine_class) &&
           r->find_cuisine_type(entry.cuisine_type) && !recipe_array.find_recipe(recipe);
}

// A step of 0 keeps the current grade as long as it still offers a recipe. An entry at grade 5
// stepped by 1 reaches 6, which turns into kFinished and clears the budget.
void RecipeResearch::advance_grade(ResearchEntry& entry, i32 step) {
    auto finish_past_last = [&] {
        if (entry.grade <= kGrades) return false;
        entry.grade = kFinished;
        entry.budget = 0;
        return true;
    };
    if (step) {
        entry.grade = i16(entry.grade + step);
        finish_past_last();
    }
    // Ends in any case: a grade without recipes is raised by one, and passing grade 5 sets
    // kFinished.
    while (entry.grade != kFinished) {
        for (i32 r = 1; r <= recipe_res.count; ++r)
            if (is_researchable(r, entry)) return;
        ++entry.grade;
        finish_past_last();
    }
}

// Gives entries without a live target a new one. It runs at the start of the day and again after
// each discovery, and leaves running targets as they are.
void RecipeResearch::assign_targets() {
    for (i32 i = entries.count; i >= 1; --i) {
        ResearchEntry* e = get_entry(i);
        if (!e || e->grade == kFinished) continue;
        float carried = 0;
        // The company may have got the recipe by another way since it was drawn. The target is
        // then dropped, and its progress goes to the one drawn next.
        if (const ResearchTarget* t = get_target(e->target); t && recipe_array.find_recipe(t->recipe)) {
            carried = t->progress;
            remove_target(t->id);
        }
        if (get_target(e->target)) continue;
        e->target = 0;
        advance_grade(*e, 0);
        if (e->grade == kFinished) continue;
        i32 candidates = 0;
        for (i32 r = recipe_res.count; r >= 1; --r)
            if (is_researchable(r, *e)) ++candidates;
        if (!candidates) continue;
        // The count above and the walk below use the same test in the same order, so the pick
        // lands on a candidate. A pick of 2 passes two candidates and takes the third; other
        // recipes don't use it up, as && tests them first.
        i32 pick = misc.random(candidates);
        i16 recipe = 0;
        for (i32 r = recipe_res.count; r >= 1 && !recipe; --r)
            if (is_researchable(r, *e) && pick-- == 0) recipe = i16(r);
        ResearchTarget* target = find_target(recipe);
        if (!target) target = add_target(recipe);
        // Adding may move the entries' block: find the entry again.
        e = get_entry(i);
        target->progress = carried;
        e->target = target->id;
    }
}

void RecipeResearch::daily_step() {
    spent = 0;
    assign_targets();
    active_entries = 0;
    for (i32 i = 1; i <= entries.count; ++i)
        if (const ResearchEntry* e = get_entry(i); e && e->grade != kFinished && e->budget > 0) ++active_entries;
    // The result card lets go of the discoveries it has announced.
    panels().research_day_started();
    if (!active_entries) return;
    // Counted once before any money is spent, so an entry that finishes during the day doesn't
    // change the rate for the ones after it.
    const i32 n = active_entries;
    for (i32 i = entries.count; i >= 1; --i) {
        const ResearchEntry* e = get_entry(i);
        if (!e || e->grade == kFinished || e->budget == 0) continue;
        float m = e->budget;
        float p = progress_from_money(m, n);
        while (p > 0) {
            // Looked up anew on each turn, since a discovery replaces the entry's target and may
            // change its grade.
            e = get_entry(i);
            ResearchTarget* t = get_target(e->target);
            if (!t) break;
            // What the target still lacks. With 90 of a threshold of 100 and p at 30, d is 10: the
            // recipe is discovered and 20 goes on to the next target.
            const float d = progress_needed(e->grade) - t->progress;
            if (p < d) {
                t->progress += p;
                p = 0;
                break;
            }
            t->progress = progress_needed(e->grade);
            // Copied out first, because t must not be used once its slot is given back.
            const i16 recipe = t->recipe;
            remove_target(t->id);
            discover(recipe);
            // The discovery comes before this, so the search for the next grade and target already
            // sees the recipe as owned.
            advance_grade(*get_entry(i), 1);
            assign_targets();
            p -= d;
            if (get_entry(i)->grade == kFinished) {
                // Nothing is left to research, so the money behind the unused progress isn't
                // charged. With n = 1 and a budget of 800, p is 24; if 2 finished the target, the
                // other 22 stand for 400 and the day costs 400.
                if (p > 0) m -= money_from_progress(p, n);
                break;
            }
        }
        spent += m;
    }
}

void RecipeResearch::discover(i16 recipe) {
    const RecipeInfo* def = recipe_res.get_recipe(recipe);
    if (!def) return;
    Recipe* made = recipe_array.get(recipe_array.add(recipe, false, 0));
    if (made)
        for (i32 row = def->ingredient_count; row >= 1; --row) {
            const RecipeIngredient* ing = def->get_ingredient(row);
            if (ing && !ing->optional) made->set_ingredient(ing->ingredient, kDiscoveredQuality, ing->amount, 1, 0);
        }
    // Recipes of the top grade, 5, are announced with a message of their own.
    const i16 message = def->grade == kGrades ? MESSAGE_MASTER_RECIPE_DISCOVERED : MESSAGE_RECIPE_DISCOVERED;
    for (i32 c = 1; c <= city_array.count(); ++c) {
        const City* city = city_array.get_city(c);
        for (i32 f = 1; city && f <= city->list_count(City::FIRMS); ++f)
            if (const Firm* firm = city->get_firm(f)) message_res.post_to_firm(message, firm->id, def->name);
    }
    panels().research_result(recipe, def->grade);
}
