#pragma once
// The popularity ranking: the named chefs of the game (the chefs drawn with a
// model of their own) ordered by reputation, and the company recipes that
// entered cooking contests ordered by skill. Both lists only append and mark
// themselves unsorted; a read by rank sorts first, so a run of reputation or
// skill changes costs one sort. Restaurants, goals, customers and the report
// page ask it for ranks.
//
// The ranking reads staff records, units and company recipes through
// `PopRankSource`, so its order does not depend on where those live.
#include "engine/base/types.h"
#include "game/state/rule_hooks.h"

// What the ranking reads of the staff records, the units and the company
// recipes. Ids are 1-based; an unknown id answers 0, false or null.
class PopRankSource {
public:
    virtual ~PopRankSource() = default;

    // Staff records: 1..staff_count.
    virtual i32 staff_count() const = 0;
    virtual i32 staff_job(i32 staff) const = 0;
    // Chefs without a head model are drawn with a model of their own.
    virtual bool staff_has_head_model(i32 staff) const = 0;
    virtual u8 staff_reputation(i32 staff) const = 0;
    virtual const char* staff_full_name(i32 staff) const = 0;

    // The unit that currently holds the staff record; 0 when none.
    virtual i32 unit_of_staff(i32 staff) const = 0;
    // True when the unit exists and is a chef.
    virtual bool unit_is_chef(i32 unit) const = 0;
    virtual u8 chef_reputation(i32 unit) const = 0;
    // The chef unit's i-th line of the report page; null when none.
    virtual const char* chef_line(i32 unit, i32 i) const = 0;

    virtual bool recipe_exists(i32 recipe) const = 0;
    virtual float recipe_skill(i32 recipe) const = 0;
    // The company recipe's i-th line of the report page; null when none.
    virtual const char* recipe_line(i32 recipe, i32 i) const = 0;
};

// The game's source: the staff table, the unit array and the player's
// company recipes. The rules define it (game/flow/pop_rank_source.cpp); the
// ranking, on the state floor, reaches it through rule_hooks.
const PopRankSource& game_pop_rank_source();

class PopRank {
public:
    // The job code of a chef's staff record.
    static constexpr i32 kChefJob = 2;

    PopRank() = default;
    ~PopRank() { free(); }
    PopRank(const PopRank&) = delete;
    PopRank& operator=(const PopRank&) = delete;

    // Tests rank a fixture of their own.
    void set_source(const PopRankSource* from) { source = from ? from : &rule_hooks.game_pop_rank_source(); }

    // At the set-up of a new game: every chef staff record without a head
    // model, in staff-record order, then sorted.
    void build_chefs();
    // Appends, also a recipe already listed.
    void add_recipe(i32 recipe);

    // 1-based ranks; 0 for a unit that is not a chef, an unranked chef or
    // recipe, or an id outside the arrays.
    i32 chef_rank(i32 unit);
    i32 recipe_rank(i32 recipe);

    // The entry at a rank (a staff record id, a company recipe id), sorting
    // the list first when it is unsorted; 0 outside 1..count.
    i32 chef_entry(i32 rank);
    i32 recipe_entry(i32 rank);

    // The report page's view of an entry.
    i32 chef_unit(i32 staff) const;
    // The chef unit's reputation while a chef unit holds the record, else
    // the staff record's own.
    i32 chef_value(i32 staff) const;
    const char* chef_recipe(i32 staff, i32 i) const;
    // The recipe id while the company recipe exists, else 0.
    i32 company_recipe(i32 recipe) const;
    // The skill truncated to an integer, as a signed byte.
    i32 recipe_value(i32 recipe) const;
    const char* recipe_item(i32 recipe, i32 i) const;

    // Delete the entry at a rank and close the gap; nothing outside 1..count.
    void remove_chef(i32 rank);
    void remove_recipe(i32 rank);

    // Both lists emptied (game clear and exit).
    void free();

    // State, in the order the system keeps it. A ranked chef's reputation
    // change or a ranked recipe's skill change sets its list's flag. Saved
    // games write these as the 15-byte record, then both lists.
    i16 chef_count = 0;
    u8 chefs_unsorted = 0;
    i16 recipe_count = 0;
    i16 recipes_unsorted = 0;
    i16* chefs = nullptr;    // staff record ids, owned
    i16* recipes = nullptr;  // company recipe ids, owned

private:
    static i16* append(i16* list, i16* count, i32 id, const char* file, int line);
    static void remove_at(i16* list, i16* count, i32 rank);
    void sort_chefs();
    void sort_recipes();
    // True when staff record a ranks before b.
    bool chef_before(i32 a, i32 b) const;

    const PopRankSource* source = &rule_hooks.game_pop_rank_source();
};

extern PopRank pop_rank;
