// The player's company, the computer company and the company array.
#include "game/business/group.h"

#include <cstring>

#include "engine/base/mem.h"
#include "game/business/company_recipe.h"
#include "game/city/city.h"
#include "game/city/game_view_hooks.h"
#include "game/res/ingred_res.h"
#include "game/res/recipe_res.h"
#include "game/res/staff_res.h"

namespace {

// Creates companies by class code, keeps them in an array by 1-based id and passes the date steps
// on to them. The player's company is looked for in slot 1, so it has to be added first. A Group
// also owns two flag arrays, filled from the ingredient and staff resources, that record what is
// unlocked; those resources must be loaded before add, which calls init_class_data.
constexpr i32 kGroupGrow = 1;

}  // namespace

// ---- Group

void Group::init_class_data() {
    // One extra entry lets an ingredient id index its flag directly; entry 0 stays unused.
    ingredient_flag_count = ingred_res.count + 1;
    ingredient_flags = static_cast<u8*>(mem.alloc_zero(ingredient_flag_count, "Group.cpp", __LINE__));
    for (i32 i = 1; i <= ingred_res.count; ++i) ingredient_flags[i] = ingred_res.get(i)->available_at_start ? 1 : 0;
    // One flag per person of the STAFF table: the listed may be hired from the start.
    staff_flag_count = staff_res.table_count;
    if (staff_flag_count > 0) {
        staff_flags = static_cast<u8*>(mem.alloc_zero(staff_flag_count, "Group.cpp", __LINE__));
        // Staff flags have no spare entry, so person n sits at n - 1.
        for (i32 n = 1; n <= staff_flag_count; ++n) staff_flags[n - 1] = staff_res.get(n)->listed ? 1 : 0;
    }
}

void Group::deinit_class_data() {
    if (ingredient_flags) MEM_DEL(ingredient_flags);
    if (staff_flags) MEM_DEL(staff_flags);
    // Null pointers and zero counts make the availability queries answer without reading freed
    // memory, and a second call frees nothing.
    ingredient_flags = staff_flags = nullptr;
    ingredient_flag_count = staff_flag_count = 0;
}

bool Group::is_ingredient_available(i32 id) const {
    // The count includes entry 0: 40 ingredients give a count of 41 and valid ids 1 to 40.
    return ingredient_flags && id >= 1 && id < ingredient_flag_count && ingredient_flags[id];
}

void Group::make_ingredient_available(i32 id) {
    if (!ingredient_flags || id < 1 || id >= ingredient_flag_count) return;
    ingredient_flags[id] = 1;
    // Every company recipe whose definition lists the ingredient takes it in
    // at the standard quality.
    for (i32 r = recipe_array.size(); r >= 1; --r) {
        Recipe* recipe = recipe_array.get(r);
        const RecipeInfo* def = recipe ? recipe->get_definition() : nullptr;
        const i32 row = def ? def->find_ingredient(i16(id)) : 0;
        // A recipe that already has the ingredient is skipped, so its chosen quality and amount
        // survive.
        if (row && !recipe->find_ingredient(i16(id)))
            recipe->set_ingredient(i16(id), Recipe::kStandardQuality, def->get_ingredient(row)->amount, 1, 0);
    }
}

bool Group::is_staff_available(i32 n) const {
    const StaffInfo* s = staff_res.get(n);
    if (!staff_flags || !s) return false;
    // The table's own people belong to no city and are offered in every one.
    if (const City* shown = game_views.shown_city(); shown && s->city && s->city != shown->id) return false;
    // People beyond the table have no flag and go by their own active field, which is why
    // make_staff_available ignores them.
    return n <= staff_flag_count ? staff_flags[n - 1] != 0 : s->active != 0;
}

void Group::make_staff_available(i32 n) {
    if (staff_flags && n >= 1 && n <= staff_flag_count) staff_flags[n - 1] = 1;
}

// ---- GroupArray

GroupArray::GroupArray() { groups.init(sizeof(GroupBase*), kGroupGrow, 0, 0); }

GroupBase* GroupArray::create(i32 class_code) {
    if (class_code == GROUP_CLASS_PLAYER) return mem_new<Group>();
    if (class_code == GROUP_CLASS_AI) return mem_new<GroupAI>();
    return nullptr;
}

// Returns 0 for an unknown class code. The id exists only once the array holds the company, so
// both init calls run without it.
i16 GroupArray::add(i32 class_code, const char* name, const char* short_text, const u8 colour[4]) {
    GroupBase* group = create(class_code);
    if (!group) return 0;
    group->init(u8(class_code), name, short_text, colour);
    group->init_class_data();
    group->id = i16(groups.add(&group));
    return group->id;
}

GroupBase* GroupArray::get(i32 id) const {
    if (id < 1 || id > groups.count) return nullptr;
    return *static_cast<GroupBase**>(groups.get(id));
}

Group* GroupArray::player() const {
    GroupBase* first = get(1);
    return first ? first->as_group() : nullptr;
}

void GroupArray::del(i32 id) {
    GroupBase* group = get(id);
    if (!group) return;
    mem_delete(group);
    groups.remove(id);
}

void GroupArray::clear() {
    for (i32 id = groups.count; id >= 1; --id) mem_delete(get(id));
    groups.clear(true);
}

// Runs from the highest id down, so the company in slot 1 takes its step last.
void GroupArray::next_day(i32 n) {
    for (i32 id = groups.count; id >= 1; --id)
        if (GroupBase* group = get(id)) group->next_day(n);
}

void GroupArray::next_month() {
    for (i32 id = groups.count; id >= 1; --id)
        if (GroupBase* group = get(id)) group->next_month();
}

void GroupArray::next_year() {
    for (i32 id = groups.count; id >= 1; --id)
        if (GroupBase* group = get(id)) group->next_year();
}
