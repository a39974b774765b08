// The chef unit: its recipe list kept sorted by the recipes' names, the
// cuisine-skill table that only ever rises, the dish skill that decides who
// cooks, learning from a dish and from the best chef in the room, the
// master's apprentices, fame with its messages, and the contest titles.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/base/mem.h"
#include "game/business/company_recipe.h"
#include "game/business/firm.h"
#include "game/business/food_menu.h"
#include "game/business/food_order.h"
#include "game/state/rule_hooks.h"
#include "game/state/messages.h"
#include "game/res/ingred_res.h"
#include "game/res/ingredient_array.h"
#include "game/res/item_res.h"
#include "game/res/model_res.h"
#include "game/res/recipe_res.h"
#include "game/res/staff_res.h"
#include "game/res/staff_tuning.h"
#include "game/units/unit_array.h"
#include "game/units/unit_chef.h"

// add_recipe casts a raw block of the pool to ChefRecipe, so the two sizes have to agree.
static_assert(sizeof(ChefRecipe) == UnitArray::kChefRecipeBytes, "a recipe entry fills its pool's block");

namespace {

constexpr float kMaxSkill = 100;
// This is both the number of recipes that count towards a cuisine skill and the largest divisor of
// their mean.
constexpr i32 kBestKept = 10;
constexpr i32 kLoseApprenticeFame = -10;
constexpr i32 kHatItemKind = 14;
constexpr i32 kHatNameMatch = 9;
constexpr i32 kHatPoint = 3;
constexpr i32 kShownAtOnce = 10;
constexpr u8 kHatlessModelKind = 2;

struct FameEvent {
    const char* name;
    i32 message;
};
// add_fame_event compares these names exactly, including case.
constexpr FameEvent kFameEvents[] = {{"TVSHOW1", MESSAGE_CHEF_ON_TV},     {"TVSHOW2", MESSAGE_CHEF_ON_TV_AGAIN},
                                     {"TVSHOW3", MESSAGE_CHEF_TV_SERIES}, {"BOOKHIT", MESSAGE_CHEF_BOOK_HIT},
                                     {"LOSEAPP", MESSAGE_CHEF_FAME_FELL}, {"LOSEGM", MESSAGE_CHEF_LOST_COOK_OFF}};

// An unknown recipe still gives a string, so sort_recipes can hand the result straight to strcmp.
const char* recipe_name(i16 recipe) {
    const RecipeInfo* r = recipe_res.get_recipe(recipe);
    return r ? r->name : "";
}

i16 firm_id_of(const Unit& unit) {
    const Firm* firm = unit.get_firm();
    return firm ? firm->id : 0;
}

UnitChef* chef_of(i32 unit_id) {
    Unit* u = unit_array.get(unit_id);
    return u ? u->as_chef() : nullptr;
}

}  // namespace

// The list holds pointers, while the entries themselves live in the pool shared by the chefs.
// Sorting therefore moves only pointers.
UnitChef::UnitChef() { recipes.init(i32(sizeof(ChefRecipe*)), kRecipeGrow, 0); }

UnitChef::~UnitChef() {
    for (char*& t : titles)
        if (t) MEM_DEL(t), t = nullptr;
    // The entries go back to the pool while the count still stands, because get_recipe checks its
    // index against it. Only then is the list itself released.
    for (i32 i = recipes.count; i >= 1; --i) unit_array.chef_recipes.give_back(get_recipe(i));
    recipes.count = 0;
    recipes.release();
}

void UnitChef::init_class(i32 id, i32 b, i32 c) {
    const StaffInfo* s = staff_res.get(id);
    // An unknown staff id leaves the unit untouched, before even the base class is set up.
    if (!s) return;
    UnitStaff::init_class(id, b, c);
    for (const StaffRecipe& slot : s->recipes) {
        const RecipeInfo* r = recipe_res.get_recipe(slot.recipe);
        // Recipes whose first cuisine class is outside the available range are left out of the
        // chef's list.
        if (r && r->first_cuisine_class() >= 1 && r->first_cuisine_class() <= RecipeRes::available_cuisine_classes())
            add_recipe(slot.recipe, slot.skill);
    }
    // This comes after the recipes above are added, so that only the ones still missing are
    // counted.
    reserve_learning();
    // The chef's hat: the first hat item whose name begins like the model's.
    const ModelUnique* model = model_res.unique(look.unique_model);
    // The ordinary body is looked up only when the chef has no unique model, and only a body can
    // rule out the hat.
    const ModelBody* body = model ? nullptr : model_res.body(look.body_model);
    const char* name = model ? model->name : body ? body->name : nullptr;
    if (!name || (body && body->source == kHatlessModelKind)) return;
    for (i32 i = 1; i <= item_res.info_count; ++i) {
        const ItemInfo* info = item_res.get_info(i);
        if (info && info->item_class == kHatItemKind && strncasecmp(info->name, name, kHatNameMatch) == 0) {
            attach_prop_info(i, kHatPoint, kShownAtOnce, nullptr, true, nullptr);
            break;
        }
    }
}

// A chef learns each company recipe it cooks without knowing it: the entries
// and the list's room for all of them are made now, so that learning while
// cooking allocates nothing.
namespace {
i32 unknown_recipe_count(const UnitChef& chef) {
    i32 unknown = 0;
    // Two company recipes with the same unknown definition count twice, so the result may be more
    // than the chef can learn but never less.
    for (i32 id = 1; id <= recipe_array.size(); ++id)
        if (const Recipe* r = recipe_array.get(id); r && !chef.find_recipe(r->definition)) ++unknown;
    return unknown;
}
}  // namespace

void UnitChef::reserve_learning() {
    const i32 unknown = unknown_recipe_count(*this);
    // A chef with 12 recipes that may learn 5 more gets room for 17.
    if (recipes.capacity < recipes.count + unknown) recipes.set_capacity(recipes.count + unknown);
    // The entries come from one pool for every chef, which keeps spares for
    // all the chefs may still learn. Asking it for its spares plus this
    // chef's share instead made it grow by a slab as large as all before it
    // with every chef hired or loaded, past any memory by the fortieth.
    i32 wanted = unknown;
    for (i32 i = 1; i <= unit_array.size(); ++i) {
        Unit* unit = unit_array.get(i);
        const UnitChef* other = unit ? unit->as_chef() : nullptr;
        // This chef is skipped because its own share is already the starting value.
        if (other && other != this) wanted += unknown_recipe_count(*other);
    }
    unit_array.chef_recipes.reserve(wanted);
}

void UnitChef::start_default_task() {
    if (!task.id) start_task(TASK_COOK, 0);
}

void UnitChef::set_default_task() {
    if (!task.id) set_task(TASK_COOK);
}

// Indices start at 1 and anything outside the list gives null. Callers can therefore pass the
// result of find_recipe directly, as its 0 for an unknown recipe becomes null.
ChefRecipe* UnitChef::get_recipe(i32 i) const {
    return i >= 1 && i <= recipes.count ? *static_cast<ChefRecipe**>(recipes.get(i)) : nullptr;
}

i32 UnitChef::find_recipe(i16 recipe) const {
    for (i32 i = recipes.count; i >= 1; --i)
        if (get_recipe(i)->recipe == recipe) return i;
    return 0;
}

void UnitChef::sort_recipes() {
    ChefRecipe** list = static_cast<ChefRecipe**>(recipes.get(1));
    if (!list) return;
    // By name, equal names in their order; an insertion sort, as the list
    // is sorted but for the recipe just learnt and sorting in place takes no
    // buffer (a chef learns while cooking).
    for (i32 i = 1; i < recipes.count; ++i) {
        ChefRecipe* entry = list[i];
        i32 k = i;
        // The strict comparison stops at an equal name, which keeps equal names in their order.
        // With A, C, D and a new B at the end, D and C move up one place and B lands after A.
        for (; k > 0 && std::strcmp(recipe_name(entry->recipe), recipe_name(list[k - 1]->recipe)) < 0; --k)
            list[k] = list[k - 1];
        list[k] = entry;
    }
}

i32 UnitChef::add_recipe(i16 recipe, float skill_value) {
    // A recipe already known is left as it is, its skill included, and 0 tells the caller that
    // nothing was added.
    if (find_recipe(recipe)) return 0;
    ChefRecipe* entry = static_cast<ChefRecipe*>(unit_array.chef_recipes.take());
    entry->recipe = recipe;
    entry->skill = std::clamp(skill_value, 0.0f, kMaxSkill);
    recipes.append(&entry);
    sort_recipes();
    // The sort may have moved the new entry away from the end, so its index is looked up again.
    return find_recipe(recipe);
}

void UnitChef::remove_recipe(i32 i) {
    ChefRecipe* entry = get_recipe(i);
    if (!entry) return;
    // The entry belongs to the pool again after this and must not be used. Removing it also shifts
    // the later indices, so a loop that removes has to run from the end.
    unit_array.chef_recipes.give_back(entry);
    recipes.remove(i);
}

void UnitChef::raise_recipe_skill(i16 recipe, float amount) {
    // A known recipe gains the amount. An unknown one is learnt below with the amount as its
    // starting skill, provided its cuisine class is available.
    if (ChefRecipe* entry = get_recipe(find_recipe(recipe))) {
        entry->skill = std::clamp(entry->skill + amount, 0.0f, kMaxSkill);
        return;
    }
    const RecipeInfo* r = recipe_res.get_recipe(recipe);
    if (r && r->first_cuisine_class() <= RecipeRes::available_cuisine_classes()) add_recipe(recipe, amount);
}

i32 UnitChef::raise_class_skill(i32 cuisine_class, i32 amount) {
    for (i32 i = 1; i <= recipes.count; ++i) {
        ChefRecipe* entry = get_recipe(i);
        const RecipeInfo* r = recipe_res.get_recipe(entry->recipe);
        // A recipe is raised if the class is any of its cuisine classes, not just its first one.
        if (r && r->find_cuisine_class(i16(cuisine_class)))
            entry->skill = std::min(entry->skill + float(amount), kMaxSkill);
    }
    // The table has rows only for classes 1 to kClasses, so any other class stops here, after the
    // recipes have been handled.
    if (cuisine_class < 1 || cuisine_class > kClasses) return 1;
    const i32 group = RecipeRes::cuisine_class_group(cuisine_class);
    // The raise reaches each available cuisine type that shares the class's group, not a single
    // cell of the table.
    for (i32 t = 1; t <= std::min(RecipeRes::available_cuisine_types(), kTypes); ++t)
        if (RecipeRes::cuisine_type_group(t) == group) {
            float& v = cuisine_skills[cuisine_class - 1][t - 1];
            v = std::clamp(v + float(amount), 0.0f, kMaxSkill);
        }
    return 1;
}

float UnitChef::update_cuisine_skill(i32 cuisine_class, i32 cuisine_type) {
    if (cuisine_class < 1 || cuisine_class > kClasses || cuisine_type < 1 || cuisine_type > kTypes) return 0;
    const StaffTuning& t = staff_tuning;
    float mean = 0;
    if (t.skill_weight != 0) {
        float best[kBestKept];
        i32 kept = 0, n = 0;
        for (i32 i = recipes.count; i >= 1 && n < kBestKept; --i) {
            const ChefRecipe* entry = get_recipe(i);
            const RecipeInfo* r = recipe_res.get_recipe(entry->recipe);
            // Only recipes whose first class and default type both match count towards this cell.
            if (!r || r->first_cuisine_class() != cuisine_class || r->default_cuisine_type() != cuisine_type) continue;
            ++n;
            // best is kept in descending order: the new skill goes behind those at least as high,
            // and the lower ones move down.
            i32 at = 0;
            while (at < kept && best[at] >= entry->skill) ++at;
            if (at >= kBestKept) continue;
            if (kept < kBestKept) ++kept;
            for (i32 k = kept - 1; k > at; --k) best[k] = best[k - 1];
            best[at] = entry->skill;
        }
        float sum = 0;
        for (i32 k = 0; k < kept; ++k) sum += best[k];
        // Fewer than ten recipes are divided by one more than their number, so a narrow repertoire
        // is held back: skills 60, 50 and 40 give 150 / 4 = 37.5. Nine and ten recipes are both
        // divided by 10.
        if (n) mean = sum / float(n < kBestKept ? n + 1 : kBestKept);
    }
    i32 m = 0;
    if (t.count_weight != 0)
        for (i32 i = 1; i <= recipe_array.size(); ++i) {
            const Recipe* recipe = recipe_array.get(i);
            const RecipeInfo* r = recipe ? recipe_res.get_recipe(recipe->definition) : nullptr;
            // This part depends on the company's recipes, not on what the chef knows, and only
            // versions below 2 count.
            if (r && recipe->version < 2 && r->first_cuisine_class() == cuisine_class &&
                r->default_cuisine_type() == cuisine_type)
                ++m;
        }
    // With a count weight of 2 and a skill weight of 0.5, four company recipes and a mean of 37.5
    // give 8 + 18.75 = 26.75.
    const float v = std::clamp(float(m) * t.count_weight + mean * t.skill_weight, 0.0f, kMaxSkill);
    float& stored = cuisine_skills[cuisine_class - 1][cuisine_type - 1];
    // The stored value is replaced only by a higher one, so forgetting a recipe or losing a
    // company recipe does not lower the skill here.
    stored = std::max(stored, v);
    return stored;
}

float UnitChef::get_recipe_cuisine_skill(const RecipeInfo* recipe) {
    if (!recipe) return 0;
    // The firm's own cuisine type for the recipe is its default type until
    // firms choose types of their own.
    return update_cuisine_skill(recipe->first_cuisine_class(), recipe->default_cuisine_type());
}

i16 UnitChef::get_dish_skill(i32 company_recipe, bool as_grade) {
    const Recipe* recipe = recipe_array.get(company_recipe);
    const RecipeInfo* r = recipe ? recipe_res.get_recipe(recipe->definition) : nullptr;
    float s = 0;
    if (r) {
        if (const ChefRecipe* entry = get_recipe(find_recipe(r->id))) s = entry->skill;
        for (i32 i = 1; i <= r->class_count; ++i) {
            const i16 c = r->get_cuisine_class(i);
            // The dish takes the best of the chef's skill in the recipe itself and its cuisine
            // skill in each of the recipe's classes. Asking also refreshes the stored cuisine
            // skills, which is why this method is not const.
            s = std::max(s, update_cuisine_skill(c, r->cuisine_type_for_class(c)));
        }
    }
    // The fraction is cut off, not rounded: 59.9 counts as 59.
    const i16 whole = i16(std::clamp(i32(s), 0, 100));
    return as_grade ? effective_skill(whole) : whole;
}

void UnitChef::gain_skill_from_dish(i32 company_recipe, bool contest) {
    const Recipe* recipe = recipe_array.get(company_recipe);
    if (!recipe) return;
    staff_tuning.read_learn_keys();
    const i16 definition = recipe->definition;
    // A chef that cooks a dish it does not know learns it at skill 0 first, so the gain below has
    // an entry to raise.
    if (!find_recipe(definition)) add_recipe(definition, 0);
    ChefRecipe* own = get_recipe(find_recipe(definition));
    if (!own) return;
    own->skill = std::clamp(own->skill + staff_tuning.dish_gain, 0.0f, kMaxSkill);
    const Firm* firm = get_firm();
    const ChefRecipe* best = nullptr;
    for (i32 i = firm ? firm->unit_count() : 0; i >= 1; --i) {
        UnitChef* other = chef_of(firm->get_unit_id(i));
        // Only chefs in the same room teach. The loop does not leave out this chef, and when it is
        // the best itself the gap below is zero and adds nothing.
        if (!other || other->room_id != room_id) continue;
        const ChefRecipe* known = other->get_recipe(other->find_recipe(definition));
        if (known && known->skill > (best ? best->skill : 0.0f)) best = known;
    }
    // Only a part of the gap to the best chef is closed: from 40 towards 80 with a divisor of 20,
    // the chef gains 2.
    if (best)
        own->skill = std::clamp(own->skill + (best->skill - own->skill) / staff_tuning.teach_divisor, 0.0f, kMaxSkill);
    // Contest dishes draw on the stock chosen for the contest, and other dishes on the stock
    // reserved on the firm's menu.
    if (contest)
        use_contest_stock(company_recipe);
    else
        use_dish_stock(company_recipe);
}

// The stock chosen for the contest dish of the place on show gives up what
// the recipe asks of each ingredient, as a menu dish's reserved stock does.
void UnitChef::use_contest_stock(i32 company_recipe) {
    const Recipe* recipe = recipe_array.get(company_recipe);
    const RecipeInfo* definition = recipe ? recipe->get_definition() : nullptr;
    const DynArray* stock = rule_hooks.contest_stock_on_show();
    // The loop condition also covers a missing recipe or stock list, in which case nothing is
    // taken.
    for (i32 i = 1; definition && stock && i <= stock->count; ++i) {
        const i16 entry_id = *static_cast<const i16*>(stock->get(i));
        take_row_amount(*definition, entry_id);
    }
}

void UnitChef::take_row_amount(const RecipeInfo& definition, i16 entry_id) {
    const InventoryEntry* entry = inventory_array.get(entry_id);
    // Entries that are not ingredients, or that the recipe does not ask for, are passed over
    // without an error.
    if (!entry || entry->kind != InventoryEntry::KIND_INGREDIENT) return;
    const RecipeIngredient* row = definition.get_ingredient(definition.find_ingredient(entry->second_id));
    if (!row) return;
    const IngredInfo* info = ingred_res.get(entry->second_id);
    // The recipe's amount is converted to the unit the stock is bought in. Without ingredient data
    // it is used as it stands.
    const float amount = info ? info->usage_to_purchase(row->amount) : row->amount;
    const Unit* holder = unit_array.get(entry->owner);
    // The amount is taken only if the entry's owner holds it; otherwise the entry is left alone
    // and no smaller part is used.
    if (holder && holder->holds_inventory(entry_id, amount)) inventory_array.take(entry_id, amount);
}

void UnitChef::add_reputation_and_morale(i8 reputation_step, i16 morale_step) {
    // The sum is made in i32 and then limited, so a step past either end stops at 0 or 100.
    set_reputation(std::clamp(i32(reputation) + reputation_step, 0, 100));
    set_morale(std::clamp(morale + float(morale_step), 0.0f, 100.0f));
}

void UnitChef::use_dish_stock(i32 company_recipe) {
    const Recipe* recipe = recipe_array.get(company_recipe);
    const RecipeInfo* definition = recipe ? recipe->get_definition() : nullptr;
    const Firm* firm = get_firm();
    const FoodMenu* menu = firm ? firm->get_food_menu() : nullptr;
    const FoodMenuDish* dish = menu ? menu->get_dish(menu->find_dish(i16(company_recipe))) : nullptr;
    // The menu's stock is used only when this chef is the dish's assigned cook, so another chef
    // cooking the dish leaves it untouched.
    if (!definition || !dish || dish->cook != i16(id)) return;
    for (i32 i = 1; i <= dish->stock.count; ++i) take_row_amount(*definition, dish->get_stock_entry(i));
}

bool UnitChef::is_special() const {
    const StaffInfo* s = staff_res.get(staff_id);
    return (s && s->special) || master;
}

bool UnitChef::is_ordinary() const {
    const StaffInfo* s = staff_res.get(staff_id);
    // This is not the exact opposite of is_special: only the value 1 rules a chef out here, while
    // any nonzero value makes one special there.
    return !(s && s->special == 1) && !master;
}

void UnitChef::change_fame(i32 step, i32 message) {
    const i32 before = fame;
    fame = std::clamp(fame + step, 0, 100);
    // The message reports the change that really took place: from 95 a step of 10 reaches 100 and
    // reports 5. A negative message number posts nothing.
    if (message >= 0) message_res.post_to_firm(i16(message), firm_id_of(*this), std::abs(fame - before));
}

void UnitChef::add_fame_event(i32 step, const char* event) {
    // A null or unknown event name leaves -1, so the fame still changes but no message is sent.
    i32 message = -1;
    if (event)
        for (const FameEvent& e : kFameEvents)
            if (std::strcmp(e.name, event) == 0) message = e.message;
    change_fame(step, message);
}

void UnitChef::add_title(const char* text) {
    if (!text) return;
    // The newest title stands first. When the list is full the oldest is freed before the shift,
    // which would otherwise overwrite the last pointer to it.
    if (titles[kMaxTitles - 1]) MEM_DEL(titles[kMaxTitles - 1]);
    for (i32 i = kMaxTitles - 1; i > 0; --i) titles[i] = titles[i - 1];
    // The chef keeps its own copy of the text, so the caller's string need not outlive the call.
    const size_t n = std::strlen(text) + 1;
    titles[0] = static_cast<char*>(MEM_ALLOC(n));
    std::memcpy(titles[0], text, n);
    title_count = i16(std::min<i32>(title_count + 1, kMaxTitles));
}

void UnitChef::adjust_standing(i8 step, float amount) {
    set_reputation(reputation + step);
    skill = std::clamp(skill + amount, 0.0f, kMaxSkill);
}

i32 UnitChef::can_take_apprentice(i32 unit_id) const {
    // The answer is -1 when there is no place left, 0 when the pair does not fit and 1 when the
    // apprentice can be taken. add_apprentice treats both -1 and 0 as a refusal.
    if (apprentice_count >= kMaxApprentices) return -1;
    const UnitChef* other = chef_of(unit_id);
    if (!master || !other || !other->is_ordinary() || other->apprentice) return 0;
    return 1;
}

i32 UnitChef::add_apprentice(i32 unit_id) {
    if (can_take_apprentice(unit_id) < 1) return 0;
    UnitChef* other = chef_of(unit_id);
    apprentices[apprentice_count++] = unit_id;
    other->apprentice = 1;
    for (i32 i = recipes.count; i >= 1; --i) {
        const i16 recipe = get_recipe(i)->recipe;
        // The apprentice receives each recipe of the master that it lacks at skill 0. Recipes it
        // already knows keep their skill.
        if (!other->find_recipe(recipe)) other->add_recipe(recipe, 0);
    }
    return apprentice_count;
}

bool UnitChef::is_linkable() const {
    const StaffInfo* s = staff_res.get(staff_id);
    return !(s && s->special == 1) && !master;
}

i32 UnitChef::can_link(i32 unit_id) const {
    // Unlike can_take_apprentice, this tests for a master first, so -1 comes only from a master
    // whose places are full.
    if (!master) return 0;
    if (apprentice_count >= kMaxApprentices) return -1;
    const UnitChef* other = chef_of(unit_id);
    return other && other->is_linkable() && !other->apprentice ? 1 : 0;
}

bool UnitChef::add_linked_chef(UnitChef* master_chef, i32 unit_id) {
    if (!master_chef || master_chef->can_link(unit_id) != 1) return false;
    // can_link has already proved that this unit is a chef, so the pointer needs no test.
    UnitChef* other = chef_of(unit_id);
    master_chef->apprentices[master_chef->apprentice_count++] = unit_id;
    other->apprentice = 1;
    for (i32 i = master_chef->recipes.count; i >= 1; --i) {
        const i16 recipe = master_chef->get_recipe(i)->recipe;
        if (!other->find_recipe(recipe)) other->add_recipe(recipe, 0);
    }
    return true;
}

UnitChef* UnitChef::find_master() {
    // If several chefs are masters, the one with the lowest unit id is returned.
    for (i32 id = 1; id <= unit_array.size(); ++id)
        if (UnitChef* c = chef_of(id); c && c->master) return c;
    return nullptr;
}

bool UnitChef::remove_linked_chef(i32 unit_id) {
    if (!master) return false;
    // The unit may no longer exist, in which case only the master's list below is put right.
    if (UnitChef* other = chef_of(unit_id)) {
        other->apprentice = 0;
        for (i32 i = other->recipes.count; i >= 1; --i)
            if (other->get_recipe(i)->skill == 0) other->remove_recipe(i);
    }
    for (i32 i = 0; i < apprentice_count; ++i)
        if (apprentices[i] == unit_id) {
            // The later apprentices move down and the freed last place is zeroed, so the list has
            // no gaps.
            for (i32 k = i; k + 1 < apprentice_count; ++k) apprentices[k] = apprentices[k + 1];
            apprentices[--apprentice_count] = 0;
            change_fame(kLoseApprenticeFame, MESSAGE_CHEF_FAME_FELL);
            return true;
        }
    return false;
}

i32 UnitChef::order_dish_info(i32 food_order, i32 stage) const {
    // A missing order, a beverage order or an unknown recipe gives 0.
    const FoodOrder* order = food_order_array.get(food_order);
    if (!order || order->is_beverage_order()) return 0;
    const Recipe* recipe = recipe_array.get(order->recipe_id);
    return recipe ? item_res.get_recipe_item(recipe->definition, stage) : 0;
}

i32 UnitChef::order_beverage_info(i32 food_order) const {
    const FoodOrder* order = food_order_array.get(food_order);
    // This is the counterpart of order_dish_info: for any one order, at most one of the two
    // returns an item.
    if (!order || !order->is_beverage_order() || !order->beverage) return 0;
    const BeverageInfo* info = order->beverage->get_info();
    return info ? item_res.pick_random_info(info->container, nullptr, nullptr) : 0;
}
