// What other parts ask a restaurant about its staff and its menu: the daily
// training, the uniforms of the four uniformed staff kinds, where a new unit
// may stand, how many of a kind the building allows, and the menu and noise
// tests the customers' opinion rules evaluate.
#include <algorithm>
#include <cstdlib>

#include "engine/base/misc.h"
#include "game/business/company_recipe.h"
#include "game/business/firm.h"
#include "game/business/firm_constants.h"
#include "game/business/food_menu.h"
#include "game/business/franchise.h"
#include "game/business/group.h"
#include "game/business/people_hooks.h"
#include "game/city/visitor.h"
#include "game/state/game_record.h"
#include "game/interior/floor.h"
#include "game/interior/item.h"
#include "game/interior/room.h"
#include "game/res/beverage_res.h"
#include "game/res/recipe_res.h"
#include "game/res/uniform_res.h"
#include "game/res/unit_res.h"

namespace {

// The uniformed staff kinds, in the order their uniforms are chosen.
constexpr i16 kUniformedTypes[FIRM_UNIFORM_SLOTS] = {11, 5, 7, 9};
// Item class that light_surplus counts as lamps.
constexpr i32 kLightClass = 10;
constexpr float kCellUnits = 16.0f;
// Storey 1 stands at height 0 and storey 2 at 160.
constexpr float kStoreyHeight = 160.0f;
constexpr i32 kKitchenRoomType = 1;
// The building sides the job table's staff limits are given for.
constexpr i32 kSmallSide = 3, kLargeSide = 4;

}  // namespace

// ---- uniforms

void Firm::choose_uniforms() {
    // One list of i16 uniform ids serves all the kinds, so it is cleared before each collect. A
    // kind for which nothing is collected keeps the uniform it had.
    DynArray allowed;
    allowed.init(i32(sizeof(i16)), UnifRes::kListGrowStep, 0);
    for (i16 type : kUniformedTypes) {
        allowed.clear(false);
        uniform_res.collect(allowed, type, cuisine_class);
        if (allowed.count == 0) continue;
        // List positions start at 1, hence the added 1 on the draw.
        const i32 pick = misc.random(allowed.count) + 1;
        set_uniform(type, *static_cast<const i16*>(allowed.get(pick)));
    }
}

// Gives a staff kind its uniform, at most one slot per kind. Returns false, with nothing changed,
// when the kind has no slot and none is free. A unit type of 0 marks a free slot, so 0 cannot
// stand for a kind.
bool Firm::set_uniform(i16 unit_type, i16 uniform) {
    for (FirmUniformSlot& slot : uniforms)
        if (slot.unit_type == unit_type) {
            slot.uniform_id = uniform;
            return true;
        }
    // A free slot is taken only after the whole table has been searched for the kind. Doing both
    // in one pass could fill a free slot ahead of the kind's own and leave it listed twice.
    for (FirmUniformSlot& slot : uniforms)
        if (slot.unit_type == 0) {
            slot = {unit_type, uniform};
            return true;
        }
    return false;
}

// The result is 0 when the kind has no slot yet.
i16 Firm::get_uniform(i16 unit_type) const {
    for (const FirmUniformSlot& slot : uniforms)
        if (slot.unit_type == unit_type) return slot.uniform_id;
    return 0;
}

// ---- units

bool Firm::find_spot_for_unit_kind(i32 unit_type, i32* x, i32* y, i16* floor_id, float* height) {
    // Storeys in the order they are tried. Only kitchen staff in a building of several storeys can
    // have it turned round, to begin where the kitchen is.
    i32 order[2] = {1, 2};
    const bool kitchen_staff = is_kitchen_staff(unit_type);
    if (floors.count > 1 && kitchen_staff) {
        // Searched from the last room back, so with several kitchens the last one decides, and the
        // break keeps earlier ones from swapping the order again.
        for (i32 r = rooms.count; r >= 1; --r) {
            const Room* room = room_array.get(get_room_id(r));
            if (!room || room->room_type != kKitchenRoomType) continue;
            if (room->floor_id == get_floor_id(2)) std::swap(order[0], order[1]);
            break;
        }
    }
    // At most the first two storeys are tried, even if the building has more.
    const i32 tries = floors.count > 1 ? 2 : 1;
    for (i32 t = 0; t < tries; ++t) {
        const i32 storey = order[t];
        Floor* floor = get_floor(storey);
        i16 room = 0;
        // A storey without a floor or a free spot passes the search on to the next one. The floor
        // id and height are written only on success, so callers must not read them after a false.
        if (!floor || !floor->find_spot_for_unit(unit_type, x, y, &room)) continue;
        *floor_id = get_floor_id(storey);
        *height = float(storey - 1) * kStoreyHeight;
        return true;
    }
    return false;
}

bool Firm::may_hire_staff_kind(i32 unit_type) const {
    // The job record gives one limit for 3 x 3, one for 3 x 4 and 4 x 3 and
    // one for 4 x 4 buildings; any other footprint has none.
    const i32 small = std::min(footprint_w, footprint_h), large = std::max(footprint_w, footprint_h);
    // Stays -1 for a footprint without a limit, which then allows hiring, as does a kind without a
    // job record.
    i32 slot = -1;
    if (small == kSmallSide && large == kSmallSide) slot = 0;
    if (small == kSmallSide && large == kLargeSide) slot = 1;
    if (small == kLargeSide && large == kLargeSide) slot = 2;
    const UnitJob* job = unit_res.job(unit_type);
    if (slot < 0 || !job) return true;
    // Strictly below, as the question is whether one more fits: with a limit of 3, two on staff
    // allow another and three do not.
    return people_hooks.count_units_of_type(*this, unit_type) < job->staff_limit[slot];
}

// Light given by the lamps less the light needed, negative when the restaurant is too dark. The
// need grows with the sum of the sides, not the area: a 3 x 4 building of two storeys needs (3 +
// 4) * 16 * 2 = 224.
float Firm::light_surplus() const {
    return float(count_items(kLightClass, 0)) * firm_tuning_float("LIGHT", "AREALIT") -
           float(footprint_w + footprint_h) * kCellUnits * float(floors.count);
}

// ---- menu tests

namespace {

// Cuisine type 4 is the steaks; classes 1..3 the American, French and Italian
// cuisines a music restaurant mixes.
constexpr i16 kSteakType = 4;
constexpr i16 kAmericanClass = 1, kFrenchClass = 2, kItalianClass = 3;
// Cuisine types 1..17: the dishes' and the two beverage kinds.
constexpr i32 kCuisineTypes = 17;

// Dish positions run from 1 to dish_count. Null when the dish has no recipe or the recipe no
// definition.
const RecipeInfo* dish_definition(const FoodMenu& menu, i32 i) {
    const Recipe* recipe = menu.get_dish(i)->get_recipe();
    return recipe ? recipe->get_definition() : nullptr;
}

// The menu's dishes that `test` accepts (given the dish and its definition,
// which is never null).
template <class Test>
i32 count_dishes(const FoodMenu& menu, Test test) {
    i32 n = 0;
    for (i32 i = 1; i <= menu.dish_count(); ++i)
        if (const RecipeInfo* def = dish_definition(menu, i)) n += test(*menu.get_dish(i), *def);
    return n;
}

bool on_beverage_list(const FoodMenu& menu, const char* code) {
    const i32 number = beverage_res.find(code);
    return number > 0 && menu.find_beverage(i16(number)) != 0;
}

// The fraction is dropped, so a tuned 2.9 asks for 2.
i32 tuning_count(const char* section, const char* key) { return i32(firm_tuning_float(section, key)); }

}  // namespace

i32 Firm::count_off_cuisine_dishes() const {
    const FoodMenu* menu = get_food_menu();
    if (!menu) return 0;
    return count_dishes(
        *menu, [&](const FoodMenuDish&, const RecipeInfo& def) { return !def.find_cuisine_class(cuisine_class); });
}

float Firm::average_dish_price() const {
    // A menu without dishes averages 0.
    const FoodMenu* menu = get_food_menu();
    // Also keeps the division below from dividing by zero.
    if (!menu || !menu->dish_count()) return 0.0f;
    float sum = 0.0f;
    for (i32 i = 1; i <= menu->dish_count(); ++i) sum += menu->get_dish(i)->discounted_price();
    return sum / float(menu->dish_count());
}

// What counts as a range depends on the firm type: beer for 0, either wine for 1 and 4, the whole
// beverage table for 2. Type 3 passes even without a menu.
bool Firm::offers_alcohol_range() const {
    const FoodMenu* menu = get_food_menu();
    switch (firm_type) {
    case 0: return menu && on_beverage_list(*menu, "BEER");
    case 1:
    case 4: return menu && (on_beverage_list(*menu, "REDWINE") || on_beverage_list(*menu, "WWINE"));
    case 2:
        if (!menu) return false;
        for (i32 n = 1; n <= beverage_res.count; ++n)
            if (!menu->find_beverage(i16(n))) return false;
        return true;
    case 3: return true;
    default: return false;
    }
}

bool Firm::meets_firm_type_menu() const {
    const FoodMenu* menu = get_food_menu();
    if (!menu) return false;
    // A dish that belongs to several classes counts towards each of them.
    const auto of_class = [&](i16 cuisine) {
        return count_dishes(
            *menu, [&](const FoodMenuDish&, const RecipeInfo& def) { return def.find_cuisine_class(cuisine) != 0; });
    };
    switch (firm_type) {
    case 0:
        return count_dishes(*menu, [](const FoodMenuDish&, const RecipeInfo& def) {
                   return def.find_cuisine_type(kSteakType) != 0;
               }) >= tuning_count("SSTEAK", "NSTEAK");
    case 1: {
        const i32 least = tuning_count("SFRENCH", "FDRATING");
        // The recipe can be dereferenced here because count_dishes passes on only dishes whose
        // recipe has a definition.
        return count_dishes(*menu, [&](const FoodMenuDish& dish, const RecipeInfo&) {
                   return people_hooks.recipe_food_rating(*dish.get_recipe(), 0, Recipe::RATE_OWN_STOCK, false) >=
                          least;
               }) >= tuning_count("SFRENCH", "NQUALIFY");
    }
    case 2:
        return of_class(kAmericanClass) >= tuning_count("SMUSIC", "NAMERICA") &&
               of_class(kFrenchClass) >= tuning_count("SMUSIC", "NFRENCH") &&
               of_class(kItalianClass) >= tuning_count("SMUSIC", "NITALIAN");
    // Types 3 and 4 compare the plain length of the menu, whatever the dishes are.
    case 3: return menu->dish_count() >= tuning_count("SSEAFOOD", "NSEAFOOD");
    case 4: return menu->dish_count() >= tuning_count("SITALIAN", "NPASTA");
    default: return false;
    }
}

bool Firm::meets_course_minimums() const {
    const FoodMenu* menu = get_food_menu();
    // Indexed by cuisine type, so entry 0 stays unused. Without a menu all counts stay 0 and any
    // applicable minimum above 0 fails.
    i32 counts[kCuisineTypes + 1] = {};
    if (menu)
        for (i32 i = 1; i <= menu->dish_count(); ++i)
            if (const RecipeInfo* def = dish_definition(*menu, i)) {
                // Each dish counts once, under the type it has for this firm's cuisine class. The
                // range check keeps other results from indexing outside the array.
                const i16 type = def->cuisine_type_for_class(cuisine_class);
                if (type >= 1 && type <= kCuisineTypes) ++counts[type];
            }
    for (i32 type = 1; type <= kCuisineTypes; ++type) {
        // Types that do not go with the firm's cuisine class set no minimum.
        if (!RecipeRes::class_type_match(cuisine_class, type)) continue;
        const CuisineType* info = recipe_res.get_cuisine_type(type);
        if (info && counts[type] < info->min_dishes) return false;
    }
    return true;
}
