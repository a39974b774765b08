#pragma once
// The player's company discovers recipes by research: one entry per pair of
// a cuisine class and a cuisine type of the same cuisine group, each with a
// daily budget the player sets. Every game day the budgets become progress
// towards a target recipe of the entry's current grade, drawn at random from
// the recipes the graded table offers for that pair that the company does
// not have yet; a target that reaches its grade's threshold becomes a
// company recipe, the entry moves on to the next grade, and the progress
// left over counts towards the next target. An entry with nothing left to
// research finishes (grade -1) and costs nothing more. Computer companies
// do not research.
#include "engine/base/dyn_array.h"
#include "engine/base/types.h"

struct ResearchEntry {
    i16 id;
    i16 target;  // 0 none
    i16 cuisine_class;
    i16 cuisine_type;
    i16 grade;  // 1..5 of the recipes researched, kFinished when done
    float budget;
};

struct ResearchTarget {
    i16 id;
    i16 recipe;  // recipe definition
    float progress;
};

class RecipeResearch {
public:
    static constexpr i16 kFinished = -1;
    static constexpr i32 kGrades = 5;
    static constexpr i32 kGrowStep = 30;

    RecipeResearch();
    ~RecipeResearch() { clear(); }
    RecipeResearch(const RecipeResearch&) = delete;
    RecipeResearch& operator=(const RecipeResearch&) = delete;

    // The 30 entries of the matching class and type pairs, grade 1, no
    // budget, no target.
    void init();
    void clear();
    // Spends the budgets of one day (see the file's top); `spent` tells what
    // it cost.
    void daily_step();
    float total_budget() const;
    // PROGRES1..PROGRES5 of section RESEARCH for grades 1..5; 0 otherwise.
    float progress_needed(i32 grade) const;
    // Progress a day's money m gives with n active entries, and the money
    // progress p stands for.
    static float progress_from_money(float m, i32 n);
    static float money_from_progress(float p, i32 n);

    ResearchEntry* get_entry(i32 i) const;
    ResearchTarget* get_target(i32 i) const;
    i32 entry_count() const { return entries.count; }
    i32 target_count() const { return targets.count; }
    ResearchEntry* add_entry(i16 cuisine_class, i16 cuisine_type);
    ResearchTarget* add_target(i16 recipe);
    ResearchTarget* find_target(i16 recipe) const;
    void remove_target(i16 target_id);
    // Makes the recipe a company recipe with its essential ingredients and
    // tells every restaurant.
    void discover(i16 recipe);
    // Grows the grade by `step` (finishing past 5), then, unless finished,
    // on until a grade offers something to research.
    void advance_grade(ResearchEntry& entry, i32 step);
    void assign_targets();
    bool is_researchable(i32 recipe, const ResearchEntry& entry) const;

    i16 active_entries = 0;
    float spent = 0;
    DynArrayB entries;
    DynArrayB targets;

private:
    void load_thresholds() const;
    mutable bool thresholds_read = false;
    mutable float thresholds[kGrades] = {};
};

extern RecipeResearch recipe_research;
