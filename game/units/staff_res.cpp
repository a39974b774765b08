// The STAFF table reader and the lookups of staff_res. Codes the look-up
// tables do not know (a job, a model, a name, a recipe) give 0 in their
// field, as the table's people are game data that may name things a game set
// leaves out; a record too short for the fields is a damaged table and is
// fatal, naming the table and the record.
#include "game/res/staff_res.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/base/data_base.h"
#include "engine/base/error.h"
#include "engine/base/game_set.h"
#include "engine/base/mem.h"
#include "game/business/firm.h"
#include "game/res/model_res.h"
#include "game/res/name_tables.h"
#include "game/res/recipe_res.h"
#include "game/res/table_reader.h"
#include "game/res/uniform_res.h"
#include "game/res/staff_tuning.h"
#include "game/units/unit.h"
#include "game/res/unit_res.h"

namespace {

// The age of a sandbox chef by the story character its model plays, when no
// table record wears the model.
constexpr i32 kCharacterAges[][2] = {{1, 42}, {2, 50}, {3, 40}, {4, 44}, {5, 30}, {8, 38}, {12, 54}};
// Used when the model's character has no row in kCharacterAges.
constexpr i32 kDefaultChefAge = 30;

// Turns an id outside the table, including the 0 of an unknown name, into an empty string, so the
// caller always has text to print.
const char* name_text(i16 name) {
    const UnitNameRecord* r = name >= 1 && name <= unit_name_res.count ? unit_name_res.get(name) : nullptr;
    return r ? r->display_name : "";
}

// Fills one record from the fixed-width fields of its table row. n is the 1-based row number and
// becomes the id, so records[id - 1] finds the record again.
void read_person(StaffInfo& s, const char* src, i32 n) {
    char text[24];
    s.id = i16(n);
    TableReader::trimmed_field(text, src, StaffRes::kJobAt, StaffRes::kJobWidth);
    s.job = unit_res.find_job(text);
    TableReader::trimmed_field(text, src, StaffRes::kHeadAt, StaffRes::kModelWidth);
    s.head_model = text[0] ? i16(model_res.find_head(text, 0)) : 0;
    TableReader::trimmed_field(text, src, StaffRes::kBodyAt, StaffRes::kModelWidth);
    // The head must be read first because it decides which table the body code belongs to:
    // ordinary bodies with a head, whole-body models without one.
    s.body_model = i16(s.head_model ? model_res.find_body(text, 0) : model_res.find_unique(text, 0));
    TableReader::trimmed_field(text, src, StaffRes::kFirstAt, StaffRes::kNameWidth);
    s.first_name = i16(unit_name_res.find_name(text));
    TableReader::trimmed_field(text, src, StaffRes::kLastAt, StaffRes::kNameWidth);
    s.last_name = i16(unit_name_res.find_name(text));
    std::snprintf(s.full_name, sizeof s.full_name, "%s %s", name_text(s.first_name), name_text(s.last_name));
    const char listed = src[StaffRes::kListedAt];
    // Keeps the letter itself as the flag, while generated people get 1. Test it for non-zero and
    // do not compare it with 1.
    s.listed = listed == 'Y' || listed == 'y' ? u8(listed) : 0;
    s.age = u8(TableReader::int_field(src, StaffRes::kAgeAt, StaffRes::kAgeWidth));
    s.gender = src[StaffRes::kGenderAt];
    s.salary = TableReader::int_field(src, StaffRes::kSalaryAt, StaffRes::kSalaryWidth);
    s.skill = i16(TableReader::int_field(src, StaffRes::kSkillAt, StaffRes::kSkillWidth));
    s.special = i16(src[StaffRes::kSpecialAt] - '0');
    s.reputation = i16(TableReader::int_field(src, StaffRes::kReputationAt, StaffRes::kFigureWidth));
    s.instinct = i16(TableReader::int_field(src, StaffRes::kInstinctAt, StaffRes::kFigureWidth));
    for (i32 k = 0; k < StaffInfo::kRecipeSlots; ++k) {
        TableReader::trimmed_field(text, src, StaffRes::kRecipeAt + k * StaffRes::kRecipeStride,
                                   StaffRes::kRecipeWidth);
        s.recipes[k].recipe = text[0] ? recipe_res.find_recipe(text) : 0;
        s.recipes[k].skill = TableReader::float_field(src, StaffRes::kRecipeSkillAt + k * StaffRes::kRecipeStride,
                                                      StaffRes::kRecipeSkillWidth);
    }
    s.active = 1;
}

}  // namespace

// Writing zeros over the whole object works only while StaffInfo stays a plain struct without
// owning members or virtual methods. A cleared record counts as active, so callers wanting it off
// must set that afterwards.
void StaffInfo::clear() {
    std::memset(this, 0, sizeof *this);
    active = 1;
}

// Table people hold ids 1 to table_count and appended records come after them, so the id alone
// tells them apart.
bool StaffInfo::is_generated() const { return id > staff_res.table_count; }

// Combines how many matching recipes are known with their mean skill. Three recipes at 40, 50 and
// 60, with count_weight 5 and skill_weight 0.8, give 15 + 40 = 55. No match gives 0, which also
// avoids dividing by zero.
float StaffInfo::get_cuisine_skill(i32 cuisine_class, i32 cuisine_type) const {
    i32 n = 0;
    float sum = 0;
    for (i32 k = kRecipeSlots - 1; k >= 0; --k) {
        const RecipeInfo* r = recipe_res.get_recipe(recipes[k].recipe);
        if (!r || r->first_cuisine_class() != cuisine_class || r->default_cuisine_type() != cuisine_type) continue;
        ++n;
        sum += recipes[k].skill;
    }
    if (!n) return 0;
    const float v = float(n) * staff_tuning.count_weight + sum / float(n) * staff_tuning.skill_weight;
    return std::clamp(v, 0.0f, 100.0f);
}

// Frees the old records first, so calling it again replaces the table and drops everyone appended
// since.
void StaffRes::load() {
    free();
    DataBase* db = game_set.open_db(kTable);
    const i32 n = db->record_count();
    if (n > 0 && db->record_size() < kSourceSize)
        error.fatal("Table %s, record 1: %d bytes, fewer than the %d its fields take", kTable, db->record_size(),
                    kSourceSize);
    records = static_cast<StaffInfo*>(TableReader::alloc_records(kTable, n, i32(sizeof(StaffInfo))));
    table_count = count = n;
    for (i32 k = 1; k <= n; ++k) {
        StaffInfo& s = records[k - 1];
        read_person(s, db->read(k), k);
        // This count sizes unique_names, and the loop below fills it using the same condition.
        // Change both together, or the fill may run past the end of the block.
        if (s.job == 2 && s.head_model == 0) ++unique_name_count;
    }
    db->close();
    if (unique_name_count) {
        unique_names = static_cast<StaffNamePair*>(MEM_ALLOC(sizeof(StaffNamePair) * size_t(unique_name_count)));
        i32 u = 0;
        for (i32 k = 0; k < n; ++k)
            if (records[k].job == 2 && records[k].head_model == 0)
                unique_names[u++] = StaffNamePair{records[k].first_name, records[k].last_name};
    }
    last_refresh = 0;
    loaded = 1;
}

// Pointers and counts are reset after the release, so a second call does nothing and append can
// start again from an empty array.
void StaffRes::free() {
    // Records appended without a table (a loaded game's hired people) are
    // owned here too.
    if (unique_names) MEM_DEL(unique_names);
    if (records) MEM_DEL(records);
    unique_names = nullptr;
    records = nullptr;
    unique_name_count = 0;
    table_count = count = 0;
    loaded = 0;
}

// Lowering count drops the appended people without releasing their memory. The block is resized by
// the next append or released by free.
void StaffRes::reset() {
    count = table_count;
    for (i32 k = 0; k < count; ++k) records[k].employer = 0;
    last_refresh = 0;
    candidates_restored = 0;
}

// Grows the array by one and returns the new 1-based id. The block may move, so pointers and
// references into records taken before the call must not be used afterwards.
i32 StaffRes::append() {
    records = static_cast<StaffInfo*>(records ? MEM_RESIZE(records, sizeof(StaffInfo) * size_t(count + 1))
                                              : MEM_ALLOC(sizeof(StaffInfo)));
    ++count;
    records[count - 1].clear();
    records[count - 1].id = i16(count);
    return count;
}

// Returns the 1-based id of the first match, or 0 for none. Inactive records are searched too.
i32 StaffRes::find_by_name(i16 first_name, i16 last_name) const {
    for (i32 k = 0; k < count; ++k)
        if (records[k].first_name == first_name && records[k].last_name == last_name) return k + 1;
    return 0;
}

// Checks only the table's chefs without a head model, not the whole staff list.
bool StaffRes::is_name_free(i16 first_name, i16 last_name) const {
    for (i32 k = 0; k < unique_name_count; ++k)
        if (unique_names[k].first_name == first_name && unique_names[k].last_name == last_name) return false;
    return true;
}

// The argument is compared with the job field, and the first record of that job is returned
// whether or not it is active.
StaffInfo* StaffRes::get_staff_info_from_unit_id(i32 unit_type) const {
    for (i32 k = 0; k < count; ++k)
        if (records[k].job == unit_type) return &records[k];
    error.fatal("StaffRes::get_staff_info_from_unit_id: no staff record of job %d", unit_type);
    return nullptr;
}

// Adds a chef with a given model and name. cuisine_class must not be 0, since generate_chef would
// then draw another model and name over the ones set here.
i32 StaffRes::add_chef(i16 unique_model, i16 cuisine_class, const char* name) {
    // Append before taking the reference, as the array may move.
    const i32 id = append();
    StaffInfo& s = records[id - 1];
    s.job = 2;
    s.body_model = unique_model;
    std::snprintf(s.full_name, sizeof s.full_name, "%s", name ? name : "");
    s.generate_chef(cuisine_class);
    s.special = 1;
    // Drops the drawn age once skill and recipes have been worked out from it. The 0 marks the age
    // as still unknown for the test below.
    s.age = 0;
    // Only a person without a head model wears a whole-body (unique) model:
    // the others' body ids number another table.
    for (i32 k = 0; k < table_count; ++k)
        if (records[k].head_model == 0 && records[k].body_model == unique_model) {
            s.age = records[k].age;
            break;
        }
    if (!s.age) {
        const ModelUnique* model = model_res.unique(unique_model);
        const i16 character = model ? story_character_from_name(model->name) : 0;
        // The default goes in first and a matching row overwrites it: character 4 gets 44, an
        // unlisted character stays at 30.
        s.age = u8(kDefaultChefAge);
        for (const auto& row : kCharacterAges)
            if (row[0] == character) s.age = u8(row[1]);
    }
    return id;
}

// Dresses the people the firm could hire, meaning those listed and available in its city and
// cuisine class, in the uniform it chose for their job. Jobs without a valid uniform are skipped.
void StaffRes::apply_uniforms(const Firm& firm) {
    for (i32 job : kStaffJobs) {
        const i16 uniform_id = firm.get_uniform(i16(job));
        const Uniform* uniform =
            uniform_id >= 1 && uniform_id <= uniform_res.count ? uniform_res.get(uniform_id) : nullptr;
        if (!uniform) continue;
        for (i32 k = count - 1; k >= 0; --k) {
            StaffInfo& s = records[k];
            if (s.job != job || !s.listed || s.city != firm.city || s.cuisine_class != firm.cuisine_class ||
                !s.is_available())
                continue;
            const i32 model_class = staff_model_class(s);
            if (!model_class) continue;
            const i16 model = uniform->model_for_gender(unit_model_gender(model_class));
            // When the uniform has no model for the person's gender, the current body is kept.
            if (model) s.body_model = model;
        }
    }
}
