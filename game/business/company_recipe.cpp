// Company recipes and their array; see company_recipe.h. A recipe's name
// carries its version once a definition has more than one company recipe;
// its ingredient entries live in `ingredient_array` and are listed here in
// the order the recipe panel shows them (by the supplier's product name,
// else the ingredient's name).
#include "game/business/company_recipe.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/base/mem.h"
#include "game/business/firm.h"
#include "game/business/food_menu.h"
#include "game/business/group.h"
#include "game/business/group_base.h"
#include "game/business/people_hooks.h"
#include "game/state/rule_hooks.h"
#include "game/state/game_record.h"
#include "game/res/game_play.h"
#include "game/state/pop_rank.h"
#include "game/res/ingred_res.h"
#include "game/res/ingredient_array.h"
#include "game/res/recipe_res.h"
#include "game/res/supplier_res.h"
#include "generated/texts/t_basic.h"

namespace {

// Position of the player's company in `group_array`, which counts from 1.
constexpr i16 kPlayerCompany = 1;

// The text returned is borrowed from the supplier or ingredient tables, so callers must not free
// it. A supplier that does not offer the ingredient falls through to the ingredient's own name.
const char* shown_name(const IngredientEntry* e) {
    if (!e) return "";
    // Supplier 0, which init() stores for standard ingredients, fails this range test and so gets
    // the plain ingredient name.
    if (e->supplier >= 1 && e->supplier <= supplier_res.count) {
        const SupplierInfo* s = supplier_res.get(e->supplier);
        const i16 n = s->find_ingredient(e->ingredient);
        if (n >= 1 && n <= s->offer_count) return s->offers[n - 1].description;
    }
    const IngredInfo* info = ingred_res.get(e->ingredient);
    return info ? info->name : "";
}

// The sorted elements are entry ids, not entries, so each one is resolved first. An id without an
// entry compares as an empty string and sorts to the front.
int by_shown_name(const void* a, const void* b) {
    const IngredientEntry* ea = ingredient_array.get(*static_cast<const i32*>(a));
    const IngredientEntry* eb = ingredient_array.get(*static_cast<const i32*>(b));
    return std::strcmp(shown_name(ea), shown_name(eb));
}

// The caller owns the copy and releases it with MEM_DEL, as the notes do.
char* copy_text(const char* text) {
    const size_t n = std::strlen(text) + 1;
    char* copy = static_cast<char*>(MEM_ALLOC(i32(n)));
    std::memcpy(copy, text, n);
    return copy;
}

// `size` is the whole buffer, terminator included. A part that does not fit is cut, and a full
// buffer is left as it is.
void append(char* text, i32 size, const char* part) {
    const size_t used = std::strlen(text);
    if (used + 1 >= size_t(size)) return;
    std::snprintf(text + used, size_t(size) - used, "%s", part);
}

}  // namespace

// The values are cached and read again when the game-play table's generation changes. A missing
// section or key gives 0. The skill is parsed as a decimal and cut to a whole number, so "12.7"
// becomes 12.
const FoodRatingKeys& food_rating_keys() {
    static FoodRatingKeys keys;
    static u32 read_generation = ~0u;
    if (read_generation != game_play_res.generation) {
        GamePlaySection* s = game_play_res.find_section("FOODRATI");
        GamePlayKey* weight = s ? game_play_res.find_key(s, "NOSKILLW") : nullptr;
        GamePlayKey* skill = s ? game_play_res.find_key(s, "NOSKILL") : nullptr;
        keys.no_skill_weight = weight ? float(std::atof(weight->value)) : 0.0f;
        keys.no_skill = skill ? i32(std::atof(skill->value)) : 0;
        read_generation = game_play_res.generation;
    }
    return keys;
}

// ---- Recipe ---------------------------------------------------------------------

void Recipe::init(i32 definition_id, bool standard_ingredients, i32 exclusivity) {
    // This recipe is not in the array yet, since RecipeArray::add() stores it after init(), so the
    // search finds its predecessor. If that one has version 2, this one becomes 3.
    const i32 newest = recipe_array.find_recipe(definition_id);
    const Recipe* previous = recipe_array.get(newest);
    version = i16(previous ? previous->version + 1 : 1);
    const RecipeInfo* def = recipe_res.get_recipe(definition_id);
    const char* base = def ? def->name : "";
    // A long name gives way to the version number.
    char number[8] = "";
    if (version > 1) std::snprintf(number, sizeof number, " %d", version);
    // The base name is cut to leave room for the number: " 12" takes 3 of the 60 characters, so at
    // most 57 of the name are kept.
    std::snprintf(name, sizeof name, "%.*s%s", int(kNameLen - std::strlen(number)), base, number);
    text[0] = 0;
    if (standard_ingredients && def)
        for (i32 r = def->ingredient_count; r >= 1; --r) {
            const RecipeIngredient* row = def->get_ingredient(r);
            set_ingredient(row->ingredient, kStandardQuality, row->amount, 1, 0);
        }
    seen = 0;
    exclusivity_level = exclusivity;
    definition = i16(definition_id);
    price = def ? def->standard_price : 0.0f;
    // Must follow the ingredient loop, because the cost is summed from the entries made there. A
    // cost of 2.25 gives 3.15, which is 15.75 steps; the cut to 15 steps makes the price 3.0. A
    // standard price is cut to the step too.
    if (price == 0.0f) price = kCostMarkup * ingredient_cost();
    // In float, so that an exact multiple of the step stays one.
    price = float(i32(price / kPriceStep)) * kPriceStep;
}

// Frees the notes and drops the list of ids, but leaves the entries themselves in
// `ingredient_array`. Clearing each pointer lets the destructor run this again without freeing a
// note twice.
void Recipe::deinit() {
    for (i32 i = 0; i < kMaxNotes; ++i)
        if (notes[i]) {
            MEM_DEL(notes[i]);
            notes[i] = nullptr;
        }
    note_count = 0;
    ingredients.clear(true);
}

RecipeInfo* Recipe::get_definition() const { return recipe_res.get_recipe(definition); }

bool Recipe::set_name(const char* text_in) {
    // A name that is too long is refused whole, not cut, and the old name stays.
    if (!text_in || !*text_in || std::strlen(text_in) > size_t(kNameLen)) return false;
    std::snprintf(name, sizeof name, "%s", text_in);
    return true;
}

// The result is held within 0 to 100, so 98 plus 5 gives 100. If the ranking lists this recipe, it
// is flagged as unsorted, because its order may no longer match.
void Recipe::add_popularity(float amount) {
    float p = popularity + amount;
    popularity = p < 0.0f ? 0.0f : (p > kMaxPopularity ? kMaxPopularity : p);
    for (i32 i = 0; i < pop_rank.recipe_count; ++i)
        if (pop_rank.recipes[i] == id) pop_rank.recipes_unsorted = 1;
}

void Recipe::add_note(const char* note) {
    if (!note) return;
    // The oldest note is freed before the shift, which overwrites its pointer with the next older
    // one.
    if (notes[kMaxNotes - 1]) MEM_DEL(notes[kMaxNotes - 1]);
    for (i32 i = kMaxNotes - 1; i >= 1; --i) notes[i] = notes[i - 1];
    notes[0] = copy_text(note);
    if (note_count < kMaxNotes) ++note_count;
}

const char* Recipe::get_note(i32 i) const { return i >= 1 && i <= note_count ? notes[i - 1] : nullptr; }

// Keeps one entry per ingredient. When find_ingredient() returns 0, get_ingredient(0) gives null
// and a new entry is made.
bool Recipe::set_ingredient(i16 ingredient, i32 quality, float amount, u8 in_use, i16 supplier) {
    if (IngredientEntry* e = get_ingredient(find_ingredient(ingredient))) {
        e->quality = quality;
        e->amount = amount;
        e->in_use = in_use;
        e->supplier = supplier;
        return false;
    }
    // The entry lives in the shared array and only its id is listed here. The sort that follows
    // can move other entries, so positions obtained before this call may no longer hold.
    const i32 entry = ingredient_array.add(ingredient, quality, amount, in_use, supplier);
    ingredients.append(&entry);
    sort_ingredients();
    return true;
}

// Positions count from 1; 0 is out of range, so the "none" result of find_ingredient() can be
// passed straight in.
IngredientEntry* Recipe::get_ingredient(i32 i) const {
    if (i < 1 || i > ingredients.count) return nullptr;
    return ingredient_array.get(*static_cast<const i32*>(ingredients.get(i)));
}

i32 Recipe::find_ingredient(i16 ingredient) const {
    for (i32 i = ingredients.count; i >= 1; --i) {
        const IngredientEntry* e = get_ingredient(i);
        if (e && e->ingredient == ingredient) return i;
    }
    return 0;
}

void Recipe::remove_ingredient(i32 i) {
    if (i < 1 || i > ingredients.count) return;
    // The shared entry goes first, while its id can still be read from the list.
    ingredient_array.del(*static_cast<const i32*>(ingredients.get(i)));
    ingredients.remove(i);
}

void Recipe::sort_ingredients() { ingredients.sort(by_shown_name); }

bool Recipe::has_marked_ingredient() const {
    for (i32 i = 1; i <= ingredients.count; ++i) {
        const IngredientEntry* e = get_ingredient(i);
        const IngredInfo* info = e ? ingred_res.get(e->ingredient) : nullptr;
        if (info && info->mark) return true;
    }
    return false;
}

// Walks the definition backwards, so the missing row nearest its end is returned. An entry that is
// present but not in use does not count as missing. 0 also stands for an unknown definition.
i16 Recipe::first_missing_optional() const {
    const RecipeInfo* def = get_definition();
    if (!def) return 0;
    for (i32 r = def->ingredient_count; r >= 1; --r) {
        const RecipeIngredient* row = def->get_ingredient(r);
        if (row->optional && !find_ingredient(row->ingredient)) return row->ingredient;
    }
    return 0;
}

// `out` must already hold a terminated string, since the names are added after its text. Each name
// is wrapped in underscores.
void Recipe::missing_optional_text(char* out, i32 size, i32 max_names) const {
    const RecipeInfo* def = get_definition();
    if (!def || !out || size <= 0) return;
    const size_t start = std::strlen(out);
    size_t last_separator = 0;
    i32 names = 0;
    for (i32 r = def->ingredient_count; r >= 1; --r) {
        if (max_names && names >= max_names) break;
        const RecipeIngredient* row = def->get_ingredient(r);
        if (!row->optional || find_ingredient(row->ingredient)) continue;
        const IngredInfo* info = ingred_res.get(row->ingredient);
        if (names) {
            // Remembers where the latest separator begins, so that it can be replaced once the
            // last name is known.
            last_separator = std::strlen(out);
            append(out, size, ", ");
        }
        append(out, size, "_");
        append(out, size, info ? info->name : "");
        append(out, size, "_");
        ++names;
    }
    if (names < 2 || last_separator <= start) return;
    // The last ", " becomes " and ".
    char tail[256];
    // The last name is copied out before the text is cut at the separator; the + 2 skips the comma
    // and space. "_A_, _B_" is cut to "_A_", then the joining word and "_B_" are added.
    std::snprintf(tail, sizeof tail, "%s", out + last_separator + 2);
    out[last_separator] = 0;
    append(out, size, " ");
    append(out, size, t_basic_misc_1());
    append(out, size, " ");
    append(out, size, tail);
}

float Recipe::total_amount() const {
    float sum = 0;
    for (i32 i = 1; i <= ingredients.count; ++i) {
        const IngredientEntry* e = get_ingredient(i);
        if (e && e->in_use) sum += e->amount;
    }
    return sum;
}

// Entries switched off cost nothing, and a recipe with no entries costs 0.
float Recipe::ingredient_cost() const {
    float sum = 0;
    for (i32 i = 1; i <= ingredients.count; ++i) {
        const IngredientEntry* e = get_ingredient(i);
        if (e && e->in_use) sum += e->cost(IngredientEntry::PER_USAGE_UNIT);
    }
    return sum;
}

// The last entry of the ingredient in the stock chosen for the contest of
// the place on show; null when none.
const InventoryEntry* Recipe::contest_stock(const RecipeIngredient& row) {
    // With no stock list the loop starts at 0 and null is returned.
    const DynArray* stock = rule_hooks.contest_stock_on_show();
    for (i32 i = stock ? stock->count : 0; i >= 1; --i) {
        const InventoryEntry* e = inventory_array.get(*static_cast<const i16*>(stock->get(i)));
        if (e && e->kind == InventoryEntry::KIND_INGREDIENT && e->second_id == row.ingredient) return e;
    }
    return nullptr;
}

// Adds quality times importance over the definition's rows, without dividing by the weights:
// qualities 50 and 80 at weights 0.6 and 0.4 give 62. Rows the recipe lacks or has switched off
// add nothing. Extra ingredients outside the definition are not counted.
float Recipe::score(i32 unit_id, bool place_stock) const {
    RecipeInfo* def = get_definition();
    if (!def) return 0.0f;
    float total = 0;
    for (i32 r = 1; r <= def->ingredient_count; ++r) {
        RecipeIngredient* row = def->get_ingredient(r);
        const float weight = row->importance();
        if (weight == 0.0f) continue;
        const IngredientEntry* e = get_ingredient(find_ingredient(row->ingredient));
        if (!e || !e->in_use) continue;
        // The entry's own quality stands unless matching stock is found below.
        float q = float(e->get_quality());
        // At a contest the stock the player chose for the dish gives the quality instead.
        if (const InventoryEntry* stock =
                place_stock ? contest_stock(*row) : people_hooks.reserved_stock(*this, unit_id, *row))
            q = float(stock->quality);
        total += q * weight;
    }
    return total;
}

float Recipe::ingredient_score(i32 unit_id) const { return score(unit_id, false); }

float Recipe::ingredient_score_place(i32 unit_id) const { return score(unit_id, true); }

// `place_stock` matters only when `by_food_rating` is false. Then the rating is the mean of the
// definition's base rating and the ingredient score, so 70 and 50 give 60.
float Recipe::get_star_rating(i32 unit_id, bool by_food_rating, bool place_stock, u8* half) const {
    float rating = 0;
    if (by_food_rating) {
        rating = float(people_hooks.recipe_food_rating(*this, unit_id, RATE_OWN_STOCK, true));
    } else {
        const RecipeInfo* def = get_definition();
        const float base = def ? float(def->base_rating) : 0.0f;
        rating = (base + (place_stock ? ingredient_score_place(unit_id) : ingredient_score(unit_id))) / 2.0f;
    }
    return GameRecord::rating_to_stars(rating, half);
}

// Extra ingredients are written as negative ids and missing required ones as positive: an extra 12
// and a missing 5 give -12, 5. Missing optional ones are ignored. With an unknown definition,
// every entry counts as extra.
void Recipe::diff_from_definition(i32 definition_id, DynArray* out) {
    const RecipeInfo* def = recipe_res.get_recipe(definition_id);
    if (!out) return;
    for (i32 i = 1; i <= ingredients.count; ++i) {
        const IngredientEntry* e = get_ingredient(i);
        if (e && (!def || !def->find_ingredient(e->ingredient))) {
            const i32 v = -e->ingredient;
            out->append(&v);
        }
    }
    for (i32 r = 1; def && r <= def->ingredient_count; ++r) {
        const RecipeIngredient* row = def->get_ingredient(r);
        if (!row->optional && !find_ingredient(row->ingredient)) {
            const i32 v = row->ingredient;
            out->append(&v);
        }
    }
    // Tests the whole list, so `out` must arrive empty for a match to be recognised.
    if (!out->count) definition = i16(definition_id);
}

// ---- RecipeArray ----------------------------------------------------------------

i32 RecipeArray::add(i32 definition_id, bool standard_ingredients, i32 exclusivity_level) {
    Recipe* recipe = mem_new<Recipe>();
    recipe->init(definition_id, standard_ingredients, exclusivity_level);
    GroupBase* player = group_array.get(kPlayerCompany);
    const Group* company = player ? player->as_group() : nullptr;
    // Runs from the end so that removing an entry does not disturb the positions still to visit.
    for (i32 i = recipe->ingredient_count(); i >= 1; --i) {
        const IngredientEntry* e = recipe->get_ingredient(i);
        if (e && company && !company->is_ingredient_available(e->ingredient)) recipe->remove_ingredient(i);
    }
    // The array stores the pointer, and the position it returns becomes the id by which get()
    // finds the recipe.
    recipe->id = i16(array.add(&recipe));
    return recipe->id;
}

void RecipeArray::del(i32 id) {
    Recipe* recipe = get(id);
    if (!recipe) return;
    // The entries must be removed before the recipe is deleted, because its destructor drops only
    // their ids.
    for (i32 i = recipe->ingredient_count(); i >= 1; --i) recipe->remove_ingredient(i);
    mem_delete(recipe);
    array.remove(id);
}

Recipe* RecipeArray::get(i32 id) const {
    if (id < 1 || id > array.count) return nullptr;
    // A slot holds a pointer to the recipe, hence the second dereference.
    void* slot = array.get(id);
    return slot ? *static_cast<Recipe**>(slot) : nullptr;
}

i32 RecipeArray::find_recipe(i32 definition_id) const {
    for (i32 id = array.count; id >= 1; --id) {
        const Recipe* r = get(id);
        if (r && r->definition == definition_id) return id;
    }
    return 0;
}

// Deletes the recipes with their notes; unlike del(), it does not touch `ingredient_array`.
void RecipeArray::deinit() {
    for (i32 id = array.count; id >= 1; --id) {
        Recipe* recipe = get(id);
        if (!recipe) continue;
        mem_delete(recipe);
        array.remove(id);
    }
    array.clear(true);
}

// Without a firm, the definition's default cuisine type is used.
i16 RecipeInfo::cuisine_type_for_firm(const Firm* firm) const {
    return firm ? cuisine_type_for_class(i16(firm->cuisine_class)) : default_cuisine_type();
}
