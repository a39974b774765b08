// Food menus, their dishes, beverages and set menus; see food_menu.h. A set
// menu's entries point at the menu's own dish and beverage records, so a
// dish or beverage leaves the sets before it is freed; the set price moves
// with every entry added or removed by that entry's current price.
#include "game/business/food_menu.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "game/business/company_recipe.h"
#include "game/business/firm.h"
#include "game/business/franchise.h"
#include "game/business/people_hooks.h"
#include "game/city/occupier.h"
#include "game/city/occupier_array.h"
#include "game/res/beverage_res.h"
#include "game/res/food_menu_bg_res.h"
#include "game/res/ingredient_array.h"
#include "game/res/recipe_res.h"

namespace {

// Cuisine group whose firms serve beverages.
constexpr i32 kBeverageCuisineGroup = 1;
constexpr float kPercent = 100.0f;
constexpr float kCents = 100.0f;

// A price cut down to whole cents. The product is taken in float, as the
// price is kept: in double, 9.99f is 998.99997... cents and would show
// 9.98.
float cut_to_cents(float value) {
    const float cents = value * kCents;
    return std::floor(cents) / kCents;
}

// The lists hold pointers, so get answers the address of a slot and one more step reaches the
// record. Position 0, the finders' answer for absent, gives null, so get_dish(find_dish(id)) needs
// no test in between.
template <class T>
T* pointer_at(const DynArray& list, i32 i) {
    return i >= 1 && i <= list.count ? *static_cast<T**>(list.get(i)) : nullptr;
}

// Index 0 is the oldest month and drops out; the other 119 move down one place and the running
// month restarts at 0. The ranges overlap, hence memmove.
template <class T>
void roll(T (&history)[FOOD_MENU_MONTHS]) {
    std::memmove(history, history + 1, sizeof(T) * (FOOD_MENU_MONTHS - 1));
    history[FOOD_MENU_CURRENT] = T(0);
}

const BeverageInfo* beverage_info(i32 n) { return n >= 1 && n <= beverage_res.count ? beverage_res.get(n) : nullptr; }

// The cuisine type a company recipe's dish has at a firm; 0 when the
// recipe does not serve the firm's cuisine class.
i16 dish_kind(i16 recipe_id, const Firm* firm) {
    const Recipe* recipe = recipe_array.get(recipe_id);
    const RecipeInfo* def = recipe ? recipe->get_definition() : nullptr;
    if (!def || !firm || !def->find_cuisine_class(firm->cuisine_class)) return 0;
    return def->cuisine_type_for_class(firm->cuisine_class);
}

// The sorted elements are themselves pointers, so each argument is a pointer to a pointer. The i16
// kinds widen to int, so the subtraction cannot overflow.
int by_kind(const void* a, const void* b) {
    const FoodMenuSectionItem* ia = *static_cast<FoodMenuSectionItem* const*>(a);
    const FoodMenuSectionItem* ib = *static_cast<FoodMenuSectionItem* const*>(b);
    return ia->kind - ib->kind;
}

}  // namespace

// ---- FoodMenuDish -----------------------------------------------------------------

Recipe* FoodMenuDish::get_recipe() const { return recipe_array.get(recipe_id); }

FoodMenu* FoodMenuDish::get_menu() const { return food_menu_array.get(menu_id); }

float FoodMenuDish::discounted_price() const {
    const FoodMenu* menu = get_menu();
    return cut_to_cents(menu ? menu->discounted(price) : price);
}

void FoodMenuDish::set_price(float value) {
    const Recipe* recipe = get_recipe();
    const RecipeInfo* def = recipe ? recipe->get_definition() : nullptr;
    // With a standard price of 8, anything over 40 becomes 40. Without a recipe or its definition
    // there is no upper limit, only the floor of 0.
    if (def && value > kMaxPriceFactor * def->standard_price) value = kMaxPriceFactor * def->standard_price;
    price = value < 0.0f ? 0.0f : value;
}

void FoodMenuDish::add_stock_entry(i16 inventory_id) {
    if (stock.count < kMaxStock) stock.append(&inventory_id);
}

void FoodMenuDish::remove_stock_entry(i32 i) {
    if (i >= 1 && i <= stock.count) stock.remove(i);
}

i16 FoodMenuDish::get_stock_entry(i32 i) const {
    return i >= 1 && i <= stock.count ? *static_cast<const i16*>(stock.get(i)) : 0;
}

void FoodMenuDish::release_stock(i16 unit_id) {
    if (!cook) return;
    if (unit_id && unit_id != cook) {
        // Runs from the back because a removal shifts the later entries down one place. An id
        // whose inventory entry no longer exists is kept, as it has no owner to compare.
        for (i32 i = stock.count; i >= 1; --i) {
            const InventoryEntry* e = inventory_array.get(get_stock_entry(i));
            if (e && e->owner == unit_id) stock.remove(i);
        }
        return;
    }
    cook = 0;
    stock.clear(false);
}

// ---- FoodMenuBeverage --------------------------------------------------------------

const BeverageInfo* FoodMenuBeverage::get_info() const { return beverage_info(beverage_id); }

float FoodMenuBeverage::discounted_price() const {
    const FoodMenu* menu = food_menu_array.get(menu_id);
    return cut_to_cents(menu ? menu->discounted(price) : price);
}

void FoodMenuBeverage::set_price(float value) {
    // With a standard price of 2 the price stays between 0.4 and 6. An unknown beverage has no
    // limits and takes the value as given.
    if (const BeverageInfo* info = get_info()) {
        const float low = kMinPriceFactor * info->standard_price, high = kMaxPriceFactor * info->standard_price;
        value = value < low ? low : (value > high ? high : value);
    }
    price = value;
}

// ---- FoodMenuSection ---------------------------------------------------------------

i32 FoodMenuSection::count_kind(i16 kind) const {
    i32 n = 0;
    for (i32 i = 1; i <= items.count; ++i) n += get_item(i)->kind == kind;
    return n;
}

// Dishes and beverages both come down to a cuisine type, whose max_per_section caps the entries of
// that kind in one set: with a cap of 3, the fourth is refused. A dish needs a recipe that serves
// the firm's cuisine class; a beverage needs a firm of the beverage-serving group.
i16 FoodMenuSection::can_add(i16 item_id, bool is_dish, const Firm* firm) const {
    if (!firm) return 0;
    i16 kind = 0;
    if (is_dish) {
        kind = dish_kind(item_id, firm);
    } else if (RecipeRes::cuisine_class_group(firm->cuisine_class) == kBeverageCuisineGroup) {
        const BeverageInfo* info = beverage_info(item_id);
        kind = info ? info->cuisine_type : 0;
    }
    const CuisineType* type = recipe_res.get_cuisine_type(kind);
    if (!type || count_kind(kind) >= type->max_per_section) return 0;
    return kind;
}

// The set price and the entry's record pointer are left to the caller; add_item fills them in. The
// zeroed memory keeps both pointers null until then, so the entry adds nothing to items_price.
FoodMenuSectionItem* FoodMenuSection::add_entry(i16 item_id, bool is_dish, const Firm* firm) {
    const i16 kind = can_add(item_id, is_dish, firm);
    if (!kind) return nullptr;
    auto* item = static_cast<FoodMenuSectionItem*>(MEM_ALLOC_ZERO(i32(sizeof(FoodMenuSectionItem))));
    item->id = item_id;
    item->kind = kind;
    items.append(&item);
    // Sorting moves the pointers in the list, not the entries, so item stays valid for the caller.
    items.sort(by_kind);
    return item;
}

void FoodMenuSection::remove_entry(i32 i) {
    FoodMenuSectionItem* item = get_item(i);
    if (!item) return;
    // The amount comes from the record as it is now, so the dish or beverage must still exist at
    // this point.
    if (item->dish)
        price -= item->dish->price;
    else if (item->beverage)
        price -= item->beverage->price;
    MEM_DEL(item);
    items.remove(i);
}

// Both parts are needed: recipes and beverages are numbered apart, so a dish and a beverage can
// share an id.
i32 FoodMenuSection::find_item(i16 item_id, i16 kind) const {
    for (i32 i = 1; i <= items.count; ++i) {
        const FoodMenuSectionItem* item = get_item(i);
        if (item->id == item_id && item->kind == kind) return i;
    }
    return 0;
}

FoodMenuSectionItem* FoodMenuSection::get_item(i32 i) const { return pointer_at<FoodMenuSectionItem>(items, i); }

float FoodMenuSection::items_price() const {
    float sum = 0;
    for (i32 i = 1; i <= items.count; ++i) {
        const FoodMenuSectionItem* item = get_item(i);
        if (item->dish)
            sum += item->dish->price;
        else if (item->beverage)
            sum += item->beverage->price;
    }
    return sum;
}

// Looks the records up by id rather than through the entry's pointers, so it also works before
// those are filled in. An id without a record adds nothing.
float FoodMenuSection::items_cost() const {
    float sum = 0;
    for (i32 i = 1; i <= items.count; ++i) {
        const FoodMenuSectionItem* item = get_item(i);
        if (!item->is_dish()) {
            if (const BeverageInfo* info = beverage_info(item->id)) sum += info->cost;
        } else if (const Recipe* recipe = recipe_array.get(item->id)) {
            sum += recipe->ingredient_cost();
        }
    }
    return sum;
}

// Whole-number mean for the running month: ratings of 70 and 75 give 145 / 2 = 72. Beverages are
// left out, and a set without dishes answers 0.
i32 FoodMenuSection::mean_dish_rating() const {
    i32 sum = 0, n = 0;
    for (i32 i = 1; i <= items.count; ++i) {
        const FoodMenuSectionItem* item = get_item(i);
        if (!item->is_dish() || !item->dish) continue;
        sum += item->dish->food_rating[FOOD_MENU_CURRENT];
        ++n;
    }
    return n ? sum / n : 0;
}

void FoodMenuSection::next_month() {
    roll(customers);
    roll(food_rating);
    roll(mean_bill);
}

// Frees the entries only; the dishes and beverages they point at belong to the menu.
void FoodMenuSection::clear() {
    for (i32 i = items.count; i >= 1; --i) MEM_DEL(get_item(i));
    items.clear(true);
}

// ---- FoodMenu -----------------------------------------------------------------------

void FoodMenu::init(i16 firm, i32 firm_type) {
    firm_id = firm;
    // Background 1 stands when no record admits the firm type; otherwise the first that does is
    // taken.
    background = 1;
    for (i32 r = 1; r <= food_menu_bg_res.count; ++r)
        if (food_menu_bg_res.get_record(r)->admits_firm_type(firm_type)) {
            background = i16(r);
            break;
        }
    style_a = style_b = 1;
}

// Runs twice for a deleted menu, from FoodMenuArray::del and again from the destructor, so the
// lists must end up empty or the records would be freed a second time.
void FoodMenu::deinit() {
    set1.clear();
    set2.clear();
    for (i32 i = dishes.count; i >= 1; --i) mem_delete(get_dish(i));
    for (i32 i = beverages.count; i >= 1; --i) mem_delete(get_beverage(i));
    dishes.clear(true);
    beverages.clear(true);
}

Firm* FoodMenu::get_firm() const { return occupier_array.get_firm(firm_id); }

FoodMenuSection* FoodMenu::get_section(i32 set_type) {
    return set_type == 1 ? &set1 : (set_type == 2 ? &set2 : nullptr);
}

FoodMenuDish* FoodMenu::get_dish(i32 i) const { return pointer_at<FoodMenuDish>(dishes, i); }

FoodMenuBeverage* FoodMenu::get_beverage(i32 i) const { return pointer_at<FoodMenuBeverage>(beverages, i); }

i32 FoodMenu::find_dish(i16 recipe_id) const {
    for (i32 i = 1; i <= dishes.count; ++i)
        if (get_dish(i)->recipe_id == recipe_id) return i;
    return 0;
}

// Company recipes may share a definition; the search runs from the back, so the last such dish on
// the menu is answered.
i32 FoodMenu::find_dish_by_recipe(i16 definition_id) const {
    for (i32 i = dishes.count; i >= 1; --i) {
        const Recipe* recipe = get_dish(i)->get_recipe();
        if (recipe && recipe->definition == definition_id) return i;
    }
    return 0;
}

i32 FoodMenu::find_beverage(i16 beverage_id) const {
    for (i32 i = 1; i <= beverages.count; ++i)
        if (get_beverage(i)->beverage_id == beverage_id) return i;
    return 0;
}

void FoodMenu::update_firm_ratings(bool prices, bool exclusivity) {
    Firm* firm = get_firm();
    if (!firm) return;
    if (prices) firm->update_price_rating();
    if (exclusivity) firm->update_exclusivity_rating();
}

// Skips the menu's own firm, members without a menu and a member whose menu is this very one. Does
// nothing for a firm outside a franchise.
template <class F>
void FoodMenu::for_franchise_members(F&& visit) {
    const Firm* firm = get_firm();
    const Franchise* fr = firm ? firm->get_franchise() : nullptr;
    if (!fr) return;
    for (i32 i = 1; i <= fr->member_count(); ++i) {
        const Firm* member = fr->get_firm(i);
        FoodMenu* other = member && member != firm ? member->get_food_menu() : nullptr;
        if (other && other != this) visit(*other);
    }
}

// Serves for a new dish and for a changed one. A recipe already on the menu keeps its record, and
// with it rank and statistics, while price, origin and cook are replaced and the reserved stock is
// dropped.
void FoodMenu::set_dish(i16 recipe_id, float value, u8 origin, const char* note, i16 chef) {
    if (value < 0.0f) value = 0.0f;
    FoodMenuDish* dish = get_dish(find_dish(recipe_id));
    if (!dish) {
        dish = mem_new<FoodMenuDish>();
        dish->recipe_id = recipe_id;
        dish->menu_id = id;
        dish->rank = i16(dishes.count + 1);
        dishes.append(&dish);
    }
    dish->origin = origin;
    dish->price = value;
    // The one-character text is kept empty whatever is passed.
    (void)note;
    dish->text[0] = 0;
    dish->cook = chef;
    dish->stock.clear(false);
    if (Firm* firm = get_firm()) {
        firm->update_price_rating();
        if (const Recipe* recipe = dish->get_recipe())
            firm->add_food_rating_sample(
                float(people_hooks.recipe_food_rating(*recipe, 0, Recipe::RATE_OWN_STOCK, false)), false);
        firm->update_exclusivity_rating();
    }
}

void FoodMenu::remove_dish(i32 i, bool local) {
    FoodMenuDish* dish = get_dish(i);
    if (!dish) return;
    const i16 recipe_id = dish->recipe_id;
    for (FoodMenuSection* set : {&set1, &set2})
        for (i32 e = 1; e <= set->item_count(); ++e) {
            const FoodMenuSectionItem* item = set->get_item(e);
            if (item->is_dish() && item->id == recipe_id) {
                set->remove_entry(e);
                break;
            }
        }
    // A position is good for one menu only, so the other members look the dish up by recipe; where
    // it is absent, position 0 gives a null dish and nothing happens. They are called with local
    // set: otherwise they would call this menu back while the dish is still in its list, without
    // end.
    if (!local)
        for_franchise_members([recipe_id](FoodMenu& other) { other.remove_dish(other.find_dish(recipe_id), true); });
    mem_delete(dish);
    dishes.remove(i);
    // rank_dishes reads every record in the list, so it has to wait until the freed one has left
    // it.
    rank_dishes();
    update_firm_ratings(true, true);
}

void FoodMenu::set_beverage(i16 beverage_id, float value) {
    FoodMenuBeverage* beverage = get_beverage(find_beverage(beverage_id));
    if (!beverage) {
        beverage = mem_new<FoodMenuBeverage>();
        beverage->beverage_id = beverage_id;
        beverage->menu_id = id;
        beverages.append(&beverage);
    }
    beverage->price = value;
    update_firm_ratings(true, false);
}

void FoodMenu::remove_beverage(i32 i, bool local) {
    FoodMenuBeverage* beverage = get_beverage(i);
    if (!beverage) return;
    const i16 beverage_id = beverage->beverage_id;
    // Counted down because remove_entry moves the later entries forward, which would make an
    // upward loop step over the next one.
    for (FoodMenuSection* set : {&set1, &set2})
        for (i32 e = set->item_count(); e >= 1; --e) {
            const FoodMenuSectionItem* item = set->get_item(e);
            if (!item->is_dish() && item->id == beverage_id) set->remove_entry(e);
        }
    if (!local)
        for_franchise_members(
            [beverage_id](FoodMenu& other) { other.remove_beverage(other.find_beverage(beverage_id), true); });
    mem_delete(beverage);
    beverages.remove(i);
}

// The set decides first, so a refused item does not reach the menu's own lists. An accepted one
// that the menu does not sell yet is put on it, a dish at its recipe's price and a beverage at its
// standard price; only then is there a record for the entry to point at.
i32 FoodMenu::add_item(i32 set_type, i16 item_id, bool is_dish) {
    FoodMenuSection* set = get_section(set_type);
    Firm* firm = get_firm();
    FoodMenuSectionItem* item = set ? set->add_entry(item_id, is_dish, firm) : nullptr;
    if (!item) return 0;
    if (is_dish) {
        if (!find_dish(item_id)) {
            const Recipe* recipe = recipe_array.get(item_id);
            set_dish(item_id, recipe ? recipe->price : 0.0f, FoodMenuDish::ORIGIN_SET_MENU, "", 0);
        }
        // set_dish returns nothing, so the dish is looked up again. Records are allocated one by
        // one, so the pointer survives growth of the list.
        item->dish = get_dish(find_dish(item_id));
        set->price += item->dish->price;
    } else {
        if (!find_beverage(item_id)) {
            const BeverageInfo* info = beverage_info(item_id);
            set_beverage(item_id, info ? info->standard_price : 0.0f);
        }
        item->beverage = get_beverage(find_beverage(item_id));
        set->price += item->beverage->price;
    }
    return 1;
}

i32 FoodMenu::remove_item(i32 set_type, i16 item_id, i16 kind, bool local) {
    FoodMenuSection* set = get_section(set_type);
    if (!set) return 0;
    // The other members drop the entry even when this set does not have it; the return value
    // speaks for this menu alone.
    if (!local)
        for_franchise_members(
            [set_type, item_id, kind](FoodMenu& other) { other.remove_item(set_type, item_id, kind, true); });
    const i32 at = set->find_item(item_id, kind);
    if (!at) return 0;
    set->remove_entry(at);
    return 1;
}

i32 FoodMenu::count_dishes_exclusive(i32 level) const {
    i32 n = 0;
    for (i32 i = 1; i <= dishes.count; ++i) {
        const Recipe* recipe = get_dish(i)->get_recipe();
        n += recipe && recipe->exclusivity_level == level;
    }
    return n;
}

// The type depends on the firm's cuisine class, so a recipe may count differently at another firm.
// Without a firm the answer is 0.
i32 FoodMenu::count_dishes_of_type(i16 cuisine_type) const {
    const Firm* firm = get_firm();
    i32 n = 0;
    for (i32 i = 1; i <= dishes.count; ++i) {
        const Recipe* recipe = get_dish(i)->get_recipe();
        const RecipeInfo* def = recipe ? recipe->get_definition() : nullptr;
        n += def && firm && def->cuisine_type_for_class(firm->cuisine_class) == cuisine_type;
    }
    return n;
}

bool FoodMenu::is_empty() const {
    return !dishes.count && !beverages.count && !set1.item_count() && !set2.item_count();
}

// A discount of 20 turns 12.50 into 12.50 x 80 / 100 = 10.00. The result is not cut to cents here;
// the discounted_price methods do that.
float FoodMenu::discounted(float value) const {
    return discount ? value * float(kPercent - discount) / kPercent : value;
}

// A dish the other member already sells only changes price and keeps its cook, stock and
// statistics; a new one arrives without a cook.
void FoodMenu::copy_to_franchise() {
    for_franchise_members([this](FoodMenu& other) {
        other.discount = discount;
        other.background = background;
        other.style_a = style_a;
        other.style_b = style_b;
        for (i32 i = 1; i <= dish_count(); ++i) {
            const FoodMenuDish* dish = get_dish(i);
            if (FoodMenuDish* own = other.get_dish(other.find_dish(dish->recipe_id)))
                own->price = dish->price;
            else
                other.set_dish(dish->recipe_id, dish->price, dish->origin, "", 0);
        }
        for (i32 i = 1; i <= beverage_count(); ++i) {
            const FoodMenuBeverage* beverage = get_beverage(i);
            if (FoodMenuBeverage* own = other.get_beverage(other.find_beverage(beverage->beverage_id)))
                own->price = beverage->price;
            else
                other.set_beverage(beverage->beverage_id, beverage->price);
        }
        // The sets come after the dishes and beverages, so add_item finds records that already
        // carry the copied prices. The find_item test keeps a repeated copy from doubling entries.
        for (i32 type = 1; type <= 2; ++type) {
            FoodMenuSection* from = get_section(type);
            FoodMenuSection* to = other.get_section(type);
            for (i32 e = 1; e <= from->item_count(); ++e) {
                const FoodMenuSectionItem* item = from->get_item(e);
                if (!to->find_item(item->id, item->kind)) other.add_item(type, item->id, item->is_dish());
            }
            // add_item has moved this price with each new entry, so the source's set price goes in
            // last.
            to->price = from->price;
        }
        // Prices written straight into the records above skip the rating update that set_dish and
        // set_beverage do.
        other.update_firm_ratings(true, false);
    });
}

void FoodMenu::copy_from(i32 menu_id) {
    FoodMenu* source = food_menu_array.get(menu_id);
    // Copying a menu onto itself would remove its dishes before they could be read.
    if (!source || source == this) return;
    while (dishes.count) remove_dish(dishes.count, false);
    for (FoodMenuSection* set : {&set1, &set2})
        while (set->item_count()) set->remove_entry(set->item_count());
    background = source->background;
    style_a = source->style_a;
    style_b = source->style_b;
    for (i32 i = 1; i <= source->dish_count(); ++i) {
        const FoodMenuDish* dish = source->get_dish(i);
        // A dish whose recipe is gone is not copied, and the source's cook is not taken over.
        if (dish->get_recipe()) set_dish(dish->recipe_id, dish->price, dish->origin, "", 0);
    }
    for (i32 i = 1; i <= source->beverage_count(); ++i)
        set_beverage(source->get_beverage(i)->beverage_id, source->get_beverage(i)->price);
    for (i32 type = 1; type <= 2; ++type) {
        FoodMenuSection* from = source->get_section(type);
        for (i32 e = 1; e <= from->item_count(); ++e)
            add_item(type, from->get_item(e)->id, from->get_item(e)->is_dish());
        // Replaces the sum that add_item built up, so a set price that differs from the total of
        // its entries is carried over.
        get_section(type)->price = from->price;
    }
}

// A rank is one more than the number of dishes served more often: totals of 50, 80 and 50 give
// ranks 2, 1 and 2, so equal dishes share a rank.
void FoodMenu::rank_dishes() {
    for (i32 i = 1; i <= dishes.count; ++i) {
        FoodMenuDish* dish = get_dish(i);
        i32 above = 0;
        for (i32 j = 1; j <= dishes.count; ++j) above += j != i && get_dish(j)->total_served > dish->total_served;
        dish->rank = i16(1 + above);
    }
}

// Only the monthly arrays move; total_served, on which the ranks rest, runs on.
void FoodMenu::next_month() {
    for (i32 i = 1; i <= dishes.count; ++i) {
        FoodMenuDish* dish = get_dish(i);
        roll(dish->served);
        roll(dish->food_rating);
        roll(dish->mean_price);
    }
    for (i32 i = 1; i <= beverages.count; ++i) {
        FoodMenuBeverage* beverage = get_beverage(i);
        roll(beverage->served);
        roll(beverage->mean_price);
    }
    set1.next_month();
    set2.next_month();
}

// ---- FoodMenuArray ---------------------------------------------------------------

i32 FoodMenuArray::add(i16 firm_id, i32 firm_type) {
    FoodMenu* menu = mem_new<FoodMenu>();
    const i32 menu_id = array.add(&menu);
    menu->init(firm_id, firm_type);
    // The id is known only once the slot is taken. It must be set before the first dish or
    // beverage is added, since those copy it as menu_id to find their menu.
    menu->id = i16(menu_id);
    return menu_id;
}

void FoodMenuArray::del(i32 id) {
    FoodMenu* menu = get(id);
    if (!menu) return;
    menu->deinit();
    mem_delete(menu);
    array.remove(id);
}

FoodMenu* FoodMenuArray::get(i32 id) const {
    if (id < 1 || id > array.count) return nullptr;
    void* slot = array.get(id);
    return slot ? *static_cast<FoodMenu**>(slot) : nullptr;
}

void FoodMenuArray::next_month() {
    for (i32 id = 1; id <= array.count; ++id)
        if (FoodMenu* menu = get(id)) menu->next_month();
}

void FoodMenuArray::deinit() {
    // The array holds the pointers to the menus, so it is cleared only after each menu has been
    // freed.
    for (i32 id = array.count; id >= 1; --id) del(id);
    array.clear(true);
}
