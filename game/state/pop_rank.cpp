/*
 * Ranks chefs and recipes by keeping each list as a heap array of i16 ids and asking the source
 * for the values afresh whenever a sort compares two ids. Additions go through one append helper
 * and deletions through one that closes the gap, while chef_rank and recipe_rank find an id by
 * walking the entry calls from rank 1. Those entry calls sort a flagged list first, so whoever
 * changes a value that the order depends on must set that list's flag.
 */
#include "game/state/pop_rank.h"

#include <strings.h>

#include <cmath>
#include <cstring>

#include "engine/base/mem.h"

namespace {

// Ids and counts are both stored as i16, so its largest value bounds both.
constexpr i32 kMaxEntries = 0x7FFF;

bool valid_id(i32 id) { return id >= 1 && id <= kMaxEntries; }

// Insertion sort: stable, allocation-free, and the lists hold tens of
// entries that are mostly in order already when a change marks them.
template <class Before>
void sort_ids(i16* list, i32 count, Before before) {
    for (i32 i = 1; i < count; ++i) {
        const i16 id = list[i];
        i32 j = i;
        // An equal entry stops the shift, so ties keep their order. With larger values first, 50,
        // 70, 60 becomes 70, 50, 60 and then 70, 60, 50.
        for (; j > 0 && before(id, list[j - 1]); --j) list[j] = list[j - 1];
        list[j] = id;
    }
}

}  // namespace

// ---------------------------------------------------------------- lists

i16* PopRank::append(i16* list, i16* count, i32 id, const char* file, int line) {
    // A refused id or a full list changes nothing. Callers must store the returned pointer, since
    // the resize may move the block.
    if (!valid_id(id) || *count >= kMaxEntries) return list;
    list = static_cast<i16*>(mem.resize(list, i32(sizeof(i16)) * (*count + 1), file, line));
    list[(*count)++] = i16(id);
    return list;
}

void PopRank::remove_at(i16* list, i16* count, i32 rank) {
    if (rank < 1 || rank > *count) return;
    // Deleting rank 2 of 4 moves the last two ids down one place; the last rank moves nothing.
    std::memmove(list + rank - 1, list + rank, sizeof(i16) * size_t(*count - rank));
    --*count;
}

// Appends to whatever the list already holds, so an earlier game's list must be freed first.
void PopRank::build_chefs() {
    const i32 n = source->staff_count();
    for (i32 staff = 1; staff <= n; ++staff) {
        if (source->staff_job(staff) != kChefJob || source->staff_has_head_model(staff)) continue;
        chefs = append(chefs, &chef_count, staff, __FILE__, __LINE__);
    }
    sort_chefs();
}

void PopRank::add_recipe(i32 recipe) {
    recipes = append(recipes, &recipe_count, recipe, __FILE__, __LINE__);
    recipes_unsorted = 1;
}

void PopRank::remove_chef(i32 rank) {
    // The rank counts in sorted order, so a pending sort has to run first or a different chef
    // would go.
    if (chefs_unsorted) sort_chefs();
    remove_at(chefs, &chef_count, rank);
}

void PopRank::remove_recipe(i32 rank) {
    if (recipes_unsorted) sort_recipes();
    remove_at(recipes, &recipe_count, rank);
}

void PopRank::free() {
    if (chefs) MEM_DEL(chefs);
    if (recipes) MEM_DEL(recipes);
    chefs = recipes = nullptr;
    chef_count = recipe_count = 0;
    chefs_unsorted = 0;
    recipes_unsorted = 0;
}

// ---------------------------------------------------------------- order

bool PopRank::chef_before(i32 a, i32 b) const {
    const i32 va = chef_value(a), vb = chef_value(b);
    // Names decide only between equal values; a null name compares as empty and so comes before
    // any other.
    if (va != vb) return va > vb;
    const char* na = source->staff_full_name(a);
    const char* nb = source->staff_full_name(b);
    return strcasecmp(na ? na : "", nb ? nb : "") < 0;
}

void PopRank::sort_chefs() {
    sort_ids(chefs, chef_count, [this](i32 a, i32 b) { return chef_before(a, b); });
    chefs_unsorted = 0;
}

void PopRank::sort_recipes() {
    sort_ids(recipes, recipe_count, [this](i32 a, i32 b) { return recipe_value(a) > recipe_value(b); });
    recipes_unsorted = 0;
}

// ---------------------------------------------------------------- ranks

i32 PopRank::chef_entry(i32 rank) {
    if (rank < 1 || rank > chef_count) return 0;
    if (chefs_unsorted) sort_chefs();
    return chefs[rank - 1];
}

i32 PopRank::recipe_entry(i32 rank) {
    if (rank < 1 || rank > recipe_count) return 0;
    if (recipes_unsorted) sort_recipes();
    return recipes[rank - 1];
}

i32 PopRank::chef_rank(i32 unit) {
    // chef_unit answers 0 for an entry that no chef unit holds, and this check keeps unit 0 from
    // matching it.
    if (!source->unit_is_chef(unit)) return 0;
    for (i32 rank = 1; rank <= chef_count; ++rank) {
        if (chef_unit(chef_entry(rank)) == unit) return rank;
    }
    return 0;
}

i32 PopRank::recipe_rank(i32 recipe) {
    for (i32 rank = 1; rank <= recipe_count; ++rank) {
        if (recipe_entry(rank) == recipe) return rank;
    }
    return 0;
}

// ---------------------------------------------------------------- entries

i32 PopRank::chef_unit(i32 staff) const {
    const i32 unit = source->unit_of_staff(staff);
    return source->unit_is_chef(unit) ? unit : 0;
}

i32 PopRank::chef_value(i32 staff) const {
    const i32 unit = chef_unit(staff);
    return unit ? source->chef_reputation(unit) : source->staff_reputation(staff);
}

const char* PopRank::chef_recipe(i32 staff, i32 i) const {
    const i32 unit = chef_unit(staff);
    return unit ? source->chef_line(unit, i) : nullptr;
}

i32 PopRank::company_recipe(i32 recipe) const { return source->recipe_exists(recipe) ? recipe : 0; }

i32 PopRank::recipe_value(i32 recipe) const {
    const float skill = source->recipe_skill(recipe);
    // A skill outside what an int holds (a damaged record) has no defined
    // truncation: it ranks as 0.
    if (!std::isfinite(skill) || std::fabs(skill) >= 2147483648.0f) return 0;
    // The fraction is dropped: 87.2 and 87.9 both rank as 87 and keep their list order.
    return i8(i32(skill));
}

const char* PopRank::recipe_item(i32 recipe, i32 i) const {
    return source->recipe_exists(recipe) ? source->recipe_line(recipe, i) : nullptr;
}
