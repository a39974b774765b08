// A company recipe in a chef's hands: the stock the menu reserved for the
// chef's dish, which gives the ingredients' quality, and the food rating the
// chef's skill gives the recipe. Both read the chef's unit, so they live
// with the units; the rest of the recipe is in company_recipe.cpp.
#include "game/business/company_recipe.h"
#include "game/business/firm.h"
#include "game/business/food_menu.h"
#include "game/res/ingred_res.h"
#include "game/res/ingredient_array.h"
#include "game/res/recipe_res.h"
#include "game/units/unit_array.h"
#include "game/units/unit_classes.h"

const InventoryEntry* Recipe::reserved_stock(i32 unit_id, const RecipeIngredient& row) const {
    Unit* unit = unit_array.get(unit_id);
    const UnitChef* chef = unit ? unit->as_chef() : nullptr;
    const Firm* firm = chef ? chef->get_firm() : nullptr;
    const FoodMenu* menu = firm ? firm->get_food_menu() : nullptr;
    const FoodMenuDish* dish = menu ? menu->get_dish(menu->find_dish(id)) : nullptr;
    if (!dish || dish->cook != unit_id) return nullptr;
    // The dish's last entry of the ingredient, while its holder still has
    // the row's amount of it.
    for (i32 i = dish->stock.count; i >= 1; --i) {
        const InventoryEntry* e = inventory_array.get(dish->get_stock_entry(i));
        if (!e || e->kind != InventoryEntry::KIND_INGREDIENT || e->second_id != row.ingredient) continue;
        const IngredInfo* info = ingred_res.get(row.ingredient);
        const float amount = info ? info->usage_to_purchase(row.amount) : row.amount;
        const Unit* holder = unit_array.get(e->owner);
        return holder && holder->holds_inventory(e->id, amount) ? e : nullptr;
    }
    return nullptr;
}

i32 Recipe::food_rating(i32 unit_id, i32 mode, bool grade_flag) const {
    if (mode != RATE_OWN_STOCK && mode != RATE_PLACE_STOCK) return 0;
    Unit* unit = unit_array.get(unit_id);
    UnitChef* chef = unit ? unit->as_chef() : nullptr;
    const float skill = chef ? float(chef->get_dish_skill(id, grade_flag)) : float(food_rating_keys().no_skill);
    const RecipeInfo* def = get_definition();
    const float base = def ? float(def->base_rating) : 0.0f;
    const float ingredients_part = mode == RATE_OWN_STOCK ? ingredient_score(unit_id) : ingredient_score_place(unit_id);
    return i32((base + ingredients_part + skill) / 3.0f);
}
