// The random customers' encounters: reading RandCust texts, planning what is
// on offer, reserving and releasing. An encounter's state goes free ->
// reserved (a visitor carries it) -> free again when the visitor leaves
// unused, or -> used for good when its dialogue marks it; a used encounter
// is never offered again in the same campaign or sandbox game.
#include "game/state/random_customer.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "game/business/group.h"
#include "engine/fx/tokenizer.h"
#include "game/flow/game.h"
#include "game/res/furni_res.h"
#include "game/res/ingred_res.h"
#include "game/res/name_tables.h"
#include "game/res/perform_group_res.h"
#include "game/res/recipe_res.h"
#include "game/res/supplier_res.h"
#include "game/res/script_res.h"

namespace {

// The section and key names of kinds 1..10 in the text.
constexpr const char* kKindSections[ENCOUNTER_KIND_COUNT] = {
    "TELL_RECIPE", "TELL_INGRED",    "SELL_INGRED",        "TELL_SUPPLIER",       "BUY_RECIPE",
    "CHEF_JOIN",   "INCREASE_SKILL", "TELL_PERFORM_GROUP", "TELL_FURNI_SUPPLIER", "SELL_MYSTERIOUS_ITEM"};

// Kinds take the positive values 1 to 10, so the other sections stay at zero or below and "section
// >= 1" is enough to tell an encounter's section.
enum Section : i32 { SECTION_NONE = 0, SECTION_DISTRIBUTION = -1, SECTION_TOTALS = -2 };

// Each value is the index of its key in kFieldKeys, and parse() hands that index to set_field().
// The two lists must be kept in the same order.
enum Field : i32 {
    FIELD_SCRIPT,
    FIELD_SIGNIFICANCE,
    FIELD_RECIPE,
    FIELD_RECIPE_CLASS,
    FIELD_RECIPE_TYPE,
    FIELD_RECIPE_GRADE,
    FIELD_PRICE,
    FIELD_INGRED_CODE,
    FIELD_INGRED_RECORD,
    FIELD_INGRED_COUNT,
    FIELD_SUPPLIER,
    FIELD_CHEF_NAME,
    FIELD_SALARY,
    FIELD_SKILL,
    FIELD_PERFORM_GROUP,
    FIELD_FURNI_SUPPLIER,
    FIELD_COUNT,
};

// Tried in this order, each as a prefix of the key.
constexpr const char* kFieldKeys[FIELD_COUNT] = {
    "Script",       "SignificanceValue", "RecipeCode",  "RecipeClass", "RecipeType", "RecipeGrade", "Price",
    "IngredCode",   "IngredRecord",      "IngredCount", "Supplier",    "ChefName",   "Salary",      "Skill",
    "PerformGroup", "FurniSupplier"};

constexpr i32 kDistributionGrow = 10;
constexpr i32 kListGrow = 5;
constexpr i32 kEncounterGrow = 30;
// The line buffer has one more character than this, for the closing zero.
constexpr i32 kMaxLine = 1023;

// Only the prefix's own length is compared, in any case, so a key can be tested with its closing
// bracket and value still behind it.
bool has_prefix(const char* text, const char* prefix) { return strncasecmp(text, prefix, std::strlen(prefix)) == 0; }

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

// One line: leading blanks skipped, a comment from "//" cut, trailing blanks
// removed. False when the text ended without a line break (that line is not
// taken).
bool read_line(const char*& p, const char* end, char* line) {
    while (p < end && is_blank(*p)) ++p;
    i32 n = 0;
    bool broken = false;
    while (p < end && *p) {
        char c = *p++;
        // Either character ends a line, so a "\r\n" pair yields an extra empty line, which parse()
        // passes over.
        if (c == '\r' || c == '\n') {
            broken = true;
            break;
        }
        // Characters beyond the limit are dropped but still read, so the tail of a long line is
        // not taken for a line of its own.
        if (n < kMaxLine) line[n++] = c;
    }
    line[n] = 0;
    // The comment is cut before the trailing blanks are removed, so the blanks in front of it go
    // too.
    if (char* comment = std::strstr(line, "//")) *comment = 0;
    for (n = i32(std::strlen(line)); n > 0 && (is_blank(line[n - 1])); --n) line[n - 1] = 0;
    return broken;
}

// Trims blanks around a part of a comma-separated value, in place.
char* trimmed(char* text) {
    while (is_blank(*text)) ++text;
    // Zeros are written over the trailing blanks, so the text must be writable. The result may
    // start later than the pointer passed in.
    for (size_t n = std::strlen(text); n > 0 && is_blank(text[n - 1]); --n) text[n - 1] = 0;
    return text;
}

i16 supplier_of(const char* code) {
    i32 n = supplier_res.find(code);
    return n > 0 ? i16(n) : 0;
}

// Splitting and trimming write into value, which is parse()'s line buffer; nothing may keep a
// pointer into it. Codes and names are trimmed before the lookup, while atoi skips leading blanks
// by itself.
void set_field(Encounter& e, i32 field, char* value) {
    switch (field) {
    case FIELD_SCRIPT: e.script = i16(std::atoi(value)); break;
    case FIELD_SIGNIFICANCE: e.significance = u8(std::atoi(value)); break;
    case FIELD_RECIPE: e.recipe = recipe_res.find_recipe(trimmed(value)); break;
    case FIELD_RECIPE_CLASS: e.recipe_class = recipe_res.find_cuisine_class(trimmed(value)); break;
    case FIELD_RECIPE_TYPE: e.recipe_type = recipe_res.find_cuisine_type(trimmed(value)); break;
    case FIELD_RECIPE_GRADE: e.recipe_grade = i16(std::atoi(value)); break;
    case FIELD_PRICE: e.price = parse_script_float(trimmed(value)); break;
    case FIELD_INGRED_CODE:
        // strtok passes over empty parts, so "A,,B" adds two ingredients. A second such line adds
        // to the list instead of replacing it.
        for (char* part = std::strtok(value, ","); part; part = std::strtok(nullptr, ",")) {
            i16 id = ingred_res.find_ingredient(trimmed(part));
            e.ingredients.append(&id);
        }
        break;
    case FIELD_INGRED_RECORD: {
        char* parts[4] = {};
        parts[0] = value;
        // Each comma becomes a zero, which leaves four separate strings. "X,2,5,1.5" gives
        // ingredient X with first 2, second 5 and third 1.5.
        for (i32 i = 1; i < 4; ++i) {
            char* comma = std::strchr(parts[i - 1], ',');
            if (!comma) return;  // fewer than four parts: not a record
            *comma = 0;
            parts[i] = comma + 1;
        }
        // Allocated only once all four parts are there, so the early return has nothing to free.
        // The list keeps the pointer and clear() frees it.
        auto* line = static_cast<EncounterIngredient*>(MEM_ALLOC_ZERO(sizeof(EncounterIngredient)));
        line->ingredient = ingred_res.find_ingredient(trimmed(parts[0]));
        line->first = i16(std::atoi(parts[1]));
        line->second = i16(std::atoi(parts[2]));
        line->third = parse_script_float(trimmed(parts[3]));
        e.ingredient_lines.append(&line);
        break;
    }
    case FIELD_INGRED_COUNT: e.ingredient_count = i16(std::atoi(value)); break;
    case FIELD_SUPPLIER: e.supplier = supplier_of(trimmed(value)); break;
    case FIELD_CHEF_NAME: {
        // The first name stands before the comma and the last name after it. Without a comma
        // neither is set.
        char* comma = std::strchr(value, ',');
        if (!comma) return;
        *comma = 0;
        e.chef_first_name = i16(unit_name_res.find_name(trimmed(value)));
        e.chef_last_name = i16(unit_name_res.find_name(trimmed(comma + 1)));
        break;
    }
    case FIELD_SALARY: e.salary = std::atoi(value); break;
    case FIELD_SKILL: e.skill = i16(std::atoi(value)); break;
    case FIELD_PERFORM_GROUP: e.perform_group = i16(perform_group_res.find_group(trimmed(value))); break;
    case FIELD_FURNI_SUPPLIER: e.furni_supplier = furni_supplier_res.find_supplier(trimmed(value)); break;
    default: break;
    }
}

i16 list_id(const DynArray& list, i32 n) { return *static_cast<const i16*>(list.get(n)); }

}  // namespace

Encounter::Encounter()
    : id(0),
      kind(0),
      script(0),
      significance(0),
      recipe(0),
      recipe_class(0),
      recipe_type(0),
      recipe_grade(0),
      price(0),
      supplier(0),
      chef_first_name(0),
      chef_last_name(0),
      salary(0),
      ingredient_count(0),
      skill(0),
      perform_group(0),
      furni_supplier(0),
      state(ENCOUNTER_FREE) {
    // Ingredient ids are stored by value, but the lines are stored as pointers and must be freed
    // one by one.
    ingredients.init(sizeof(i16), kListGrow, 0);
    ingredient_lines.init(sizeof(EncounterIngredient*), kListGrow, 0);
}

RandomCustomerSystem::RandomCustomerSystem() {
    std::memset(dialogue_script_totals, 0, sizeof dialogue_script_totals);
    distribution.init(sizeof(float), kDistributionGrow, 0);
    current_list.init(sizeof(i16), kListGrow, 0);
    earlier_list.init(sizeof(i16), kListGrow, 0);
    // The list holds pointers, so an encounter stays at its address when the list grows.
    encounters.init(sizeof(Encounter*), kEncounterGrow, 0);
}

void RandomCustomerSystem::clear() {
    distribution.clear(false);
    current_list.clear(false);
    earlier_list.clear(false);
    // An encounter's ingredient lines are freed before the encounter, since they can be reached
    // only through it. The two offer lists hold ids into this list and are emptied with it.
    for (i32 id = 1; id <= encounters.count; ++id) {
        Encounter* e = get(id);
        for (i32 n = 1; n <= e->ingredient_lines.count; ++n)
            MEM_DEL(*static_cast<EncounterIngredient**>(e->ingredient_lines.get(n)));
        mem_delete(e);
    }
    encounters.clear(false);
    std::memset(dialogue_script_totals, 0, sizeof dialogue_script_totals);
}

// Adds to what is already loaded, so the callers clear first. A text that is not found changes
// nothing.
void RandomCustomerSystem::load_file(const char* name) {
    i32 size = 0;
    const char* text = script_res.get_random_customer_script(name, &size);
    if (!text) return;
    parse(text, size, game.scenario_number);
}

// Goes through the text once, line by line. A bracketed header opens a section, and the
// "<key>value" lines after it fill the newest encounter; the shares and the totals are recognised
// by their keys, whatever the section.
void RandomCustomerSystem::parse(const char* text, i32 size, i32 stage) {
    const char* p = text;
    const char* end = text + size;
    char line[kMaxLine + 1];
    i32 section = SECTION_NONE;
    while (p < end) {
        if (!read_line(p, end, line)) break;
        if (line[0] == '[') {
            const char* name = line + 1;
            if (has_prefix(name, "DISTRIBUTION"))
                section = SECTION_DISTRIBUTION;
            else if (has_prefix(name, "TOTAL_DIALOG_SCRIPT"))
                section = SECTION_TOTALS;
            else
                for (i32 k = 1; k <= ENCOUNTER_KIND_COUNT; ++k)
                    if (has_prefix(name, kKindSections[k - 1])) section = k;
            // An unknown name keeps the previous section's meaning.
            if (section >= 1) {
                // Every header of a kind starts a new encounter, so the same header twice gives
                // two encounters of that kind.
                Encounter* e = mem_new<Encounter>();
                e->kind = i8(section);
                // The id is the encounter's place in the list. get() and the planning loops rely
                // on the two being equal.
                e->id = i16(encounters.append(&e));
            }
            continue;
        }
        if (line[0] != '<') continue;
        char* close = std::strchr(line, '>');
        if (!close) continue;
        char* key = line + 1;
        char* value = close + 1;
        if (has_prefix(key, "Scenario")) {
            // The shares are percentages taken in file order, the first line for stage 1; a number
            // in the key is not read. Stage 0 has no use for them and stores none.
            if (stage != 0) {
                float share = parse_script_float(value);
                distribution.append(&share);
            }
            continue;
        }
        bool kind_key = false;
        for (i32 k = 1; k <= ENCOUNTER_KIND_COUNT && !kind_key; ++k) {
            if (!has_prefix(key, kKindSections[k - 1])) continue;
            kind_key = true;
            i32 total = std::atoi(value);
            // At stage 0 the largest total seen is kept, otherwise the last one read. With 8
            // stored, a line of 5 changes nothing at stage 0 but sets 5 at any other stage.
            if (stage == 0 && total < dialogue_script_totals[k - 1]) continue;
            dialogue_script_totals[k - 1] = total;
        }
        // A total belongs to no single encounter, and a field that comes before the first
        // encounter has nowhere to go.
        if (kind_key || encounters.count == 0) continue;
        Encounter& e = *get(encounters.count);
        for (i32 f = 0; f < FIELD_COUNT; ++f) {
            if (!has_prefix(key, kFieldKeys[f])) continue;
            set_field(e, f, value);
            break;
        }
    }
}

// The text is read only at scenario 1. Later scenarios plan from the same encounters, which is how
// the used ones stay used through a campaign; reloading would free them again.
void RandomCustomerSystem::plan_campaign_stage() {
    if (game.scenario_number == 1) {
        clear();
        char name[32];
        // Game type 2 reads RandCust2.txt.
        std::snprintf(name, sizeof name, "RandCust%d.txt", game.game_type);
        load_file(name);
    }
    plan_stage(game.scenario_number);
}

void RandomCustomerSystem::plan_stage(i32 stage) {
    // A stage beyond the file's Scenario lines offers nothing new; its
    // earlier stages keep what they left.
    float cur = stage >= 1 && stage <= distribution.count ? *static_cast<float*>(distribution.get(stage)) / 100 : 0.0f;
    float prev = 0;
    for (i32 s = 1; s < stage && s <= distribution.count; ++s) prev += *static_cast<float*>(distribution.get(s));
    prev /= 100;
    const i32 n = encounters.count;
    // The shares before this stage decide where its part of the list begins. With 40 encounters
    // and shares of 25, 50 and 25, stage 2 has first 11 and last 30, so 1 to 10 become the earlier
    // ones.
    const i32 first = i32(std::lround(float(n) * prev)) + 1;
    // The minimum keeps the range inside the list when the shares add up to more than 100.
    const i32 last = std::min(n, i32(std::lround(float(n) * (prev + cur))));
    current_list.clear(false);
    earlier_list.clear(false);
    for (i16 id = 1; id <= last; ++id) {
        // Reserved encounters are listed too, because they may become free again; pick_from()
        // checks the state when it picks.
        if (get(id)->state == ENCOUNTER_USED) continue;
        (id < first ? earlier_list : current_list).append(&id);
    }
}

// Without a reload the encounters keep their states, so used ones stay out of the new month's
// draw.
void RandomCustomerSystem::plan_month(bool reload) {
    if (reload) {
        clear();
        load_file("RandCust0.txt");
    }
    if (encounters.count == 0) return;
    // The player's restaurants widen the draw.
    const GroupBase* player = group_array.player();
    const i32 restaurants = player ? player->firm_count() : 0;
    // No player counts as no restaurants and gives 3 draws; four restaurants give 11.
    draw_month(2 * restaurants + 3);
}

// Draws are independent, so an encounter can be listed more than once. That does no harm, since
// pick_from() reserves it on the first pick and passes over the repeat.
void RandomCustomerSystem::draw_month(i32 draws) {
    const i32 n = encounters.count;
    current_list.clear(false);
    if (n == 0) return;
    for (i32 d = 0; d < draws; ++d) {
        const i32 start = misc.random_range(1, n);
        i32 at = start;
        do {
            // Steps round the list from 1 to n, trying the starting place last. With n 5 and start
            // 4 the order is 5, 1, 2, 3, 4.
            at = at % n + 1;
            if (get(at)->state != ENCOUNTER_USED) {
                i16 id = i16(at);
                current_list.append(&id);
                break;
            }
        } while (at != start);
        // Coming back to start means that every other encounter is used, so further draws could
        // add at most the same one again.
        if (at == start) break;
    }
}

// Begins at a random place and goes once round the list until it meets a free encounter. Answers 0
// when there is none.
i16 RandomCustomerSystem::pick_from(DynArray& list) {
    const i32 count = list.count;
    if (count == 0) return 0;
    const i32 start = misc.random_range(1, count);
    for (i32 i = 0; i < count; ++i) {
        // With count 4 and start 3 the places tried are 3, 4, 1, 2.
        const i32 n = (start - 1 + i) % count + 1;
        Encounter* e = get(list_id(list, n));
        if (e && e->state == ENCOUNTER_FREE) {
            // Marked before the id is handed out, so that the next pick cannot give the same
            // encounter to another visitor.
            e->state = ENCOUNTER_RESERVED;
            return e->id;
        }
    }
    return 0;
}

// Encounters left over from earlier stages are offered only when the current list has none free.
i16 RandomCustomerSystem::pick_encounter() {
    if (i16 id = pick_from(current_list)) return id;
    return pick_from(earlier_list);
}
