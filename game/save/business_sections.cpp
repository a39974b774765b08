// The sections of a saved game that hold the restaurant business outside the
// firm records: ingredient entries, company recipes with their note texts,
// the research progress, inventory, food menus, food orders, franchises,
// companies, building upgrades, performance groups and food lifts. Each
// record goes through its field table (business_tables.h); pointers are
// saved as presence flags and made anew, or looked up again by id, on
// loading. A load checks what later code would trust: ids against their
// slots, counts against the room they describe, class codes against the
// classes there are.
#include <cstring>

#include "engine/base/dyn_array.h"
#include "engine/base/file.h"
#include "engine/base/mem.h"
#include "game/res/ingred_res.h"
#include "game/save/business_tables.h"
#include "game/save/save_io.h"
#include "game/save/save_sections.h"
#include "game/save/save_slots.h"

using namespace business_tables;
using save_io::get;
using save_io::get_i16;
using save_io::get_u8;
using save_io::put;
using save_io::put_i16;
using save_io::put_u8;
using save_io::read_slots;
using save_io::write_slots;

namespace {

// A text of a recipe's notes: its raw length with the terminator, then the
// text as one block (a block holds at most 65535 bytes).
constexpr i32 kMaxTextBytes = 65535;

// A whole array of fixed records whose saved element is smaller than ours:
// its 32-byte array record (naming the saved size) and the elements' images.
template <size_t N>
bool put_array_as(File& file, const DynArray& a, const SaveField (&table)[N], i32 saved_size) {
    u8 record[DynArray::kRecordBytes];
    a.record_image(record, saved_size);
    if (!put(file, record, DynArray::kRecordBytes)) return false;
    if (a.count == 0) return true;
    u8* images = static_cast<u8*>(MEM_ALLOC(a.count * saved_size));
    for (i32 i = 1; i <= a.count; ++i) to_image(table, a.get(i), images + (i - 1) * saved_size);
    const bool ok = put(file, images, a.count * saved_size);
    MEM_DEL(images);
    return ok;
}

// What put_array_as wrote, over `a` (emptied first). The room is taken as
// saved, within the bounds any loaded array keeps.
template <size_t N>
bool get_array_as(File& file, DynArray& a, const SaveField (&table)[N], i32 saved_size) {
    u8 record[DynArray::kRecordBytes];
    if (!get(file, record, DynArray::kRecordBytes)) return false;
    const i32 capacity = i32(get32(record + 0)), count = i32(get32(record + 12));
    if (i32(get32(record + 16)) != saved_size || count < 0 || capacity < count ||
        i64(capacity) * a.elem_size > DynArray::kMaxLoadedBody)
        return false;
    a.clear(true);
    a.set_capacity(capacity);
    if (count == 0) return true;
    u8* images = static_cast<u8*>(MEM_ALLOC(count * saved_size));
    const bool ok = get(file, images, count * saved_size);
    if (ok) {
        a.append_zeroed(count);
        for (i32 i = 1; i <= count; ++i) from_image(table, images + (i - 1) * saved_size, a.get(i));
        // The cursor where it stood; the first element when it stood outside.
        const i32 current = i32(get32(record + 8));
        a.current = current >= 0 && current <= count ? current : 1;
    }
    MEM_DEL(images);
    return ok;
}

// ---- texts ----------------------------------------------------------------------

bool put_text(File& file, const char* text) {
    const i32 length = text ? i32(std::strlen(text)) + 1 : 1;
    if (length > kMaxTextBytes) return false;
    return file.write_long(length) && put(file, text ? text : "", length);
}

// A zero-filled text of the stored length, always terminated.
bool get_text(File& file, char** text) {
    i32 length = 0;
    if (!save_io::get_raw_i32(file, &length) || length < 1 || length > kMaxTextBytes) return false;
    *text = static_cast<char*>(MEM_ALLOC_ZERO(length));
    if (!get(file, *text, length)) return false;
    (*text)[length - 1] = 0;
    return true;
}

// ---- fixed records in slots -------------------------------------------------------

// A slot array of one fixed record each: the record from its table, with the
// id (of type `Id` at `member`) that must equal its slot.
template <class T, i32 Bytes, size_t N>
bool save_fixed_slots(File& file, const DynArrayB& slots, i32 count_bytes, const SaveField (&table)[N]) {
    return write_slots<T>(file, slots, count_bytes, [&](T* record) { return save_block<Bytes>(file, table, record); });
}

template <i32 Bytes, class T, class Id, size_t N>
bool load_fixed_slots(File& file, DynArrayB& slots, i32 count_bytes, const SaveField (&table)[N], Id T::*id) {
    return read_slots(file, slots, count_bytes, [&](i32 slot) {
        auto* record = static_cast<T*>(MEM_ALLOC_ZERO(i32(sizeof(T))));
        if (!load_block<Bytes>(file, table, record)) {
            MEM_DEL(record);
            return false;
        }
        slots.add(&record);
        return i32(record->*id) == slot;
    });
}

// ---- recipes -------------------------------------------------------------------------

bool save_recipe(File& file, const Recipe& r) {
    if (!save_block<kRecipeBytes>(file, kRecipe, &r) || !r.ingredients.write_file(file)) return false;
    for (i32 i = 1; i <= r.note_count; ++i)
        if (!put_text(file, r.get_note(i))) return false;
    return true;
}

bool load_recipe(File& file, Recipe& r) {
    if (!load_block<kRecipeBytes>(file, kRecipe, &r)) return false;
    // The slots read are addresses of the program that saved; the texts follow.
    std::memset(r.notes, 0, sizeof r.notes);
    const i32 notes = r.note_count;
    r.note_count = 0;
    if (notes < 0 || notes > Recipe::kMaxNotes || !r.ingredients.read_file(file)) return false;
    for (i32 i = 0; i < notes; ++i) {
        if (!get_text(file, &r.notes[i])) {
            if (r.notes[i]) MEM_DEL(r.notes[i]);
            r.notes[i] = nullptr;
            return false;
        }
        r.note_count = i16(i + 1);
    }
    return true;
}

// ---- food menus ------------------------------------------------------------------------

bool save_menu_section(File& file, const FoodMenuSection& s) {
    if (!save_block<kMenuSectionBytes>(file, kMenuSection, &s) || !put_i16(file, i16(s.item_count()))) return false;
    for (i32 i = 1; i <= s.item_count(); ++i)
        if (!save_block<kSectionItemBytes>(file, kSectionItem, s.get_item(i))) return false;
    return true;
}

// The entries name their dish or beverage by id; the menu's own are found
// again, from the last entry to the first. An id the menu no longer holds
// gives an entry without one.
bool load_menu_section(File& file, FoodMenu& menu, FoodMenuSection& s) {
    i16 n = 0;
    if (!load_block<kMenuSectionBytes>(file, kMenuSection, &s) || !get_i16(file, &n) || n < 0) return false;
    for (i32 i = 0; i < n; ++i) {
        auto* item = static_cast<FoodMenuSectionItem*>(MEM_ALLOC_ZERO(i32(sizeof(FoodMenuSectionItem))));
        s.items.append(&item);
        if (!load_block<kSectionItemBytes>(file, kSectionItem, item)) return false;
        item->beverage = nullptr;
        item->dish = nullptr;
    }
    for (i32 i = s.item_count(); i >= 1; --i) {
        FoodMenuSectionItem* item = s.get_item(i);
        if (item->is_dish())
            item->dish = menu.get_dish(menu.find_dish(item->id));
        else
            item->beverage = menu.get_beverage(menu.find_beverage(item->id));
    }
    return true;
}

bool save_menu(File& file, const FoodMenu& m) {
    if (!save_block<kMenuHeadBytes>(file, kMenuHead, &m) || !put_i16(file, i16(m.dish_count())) ||
        !put_i16(file, i16(m.beverage_count())))
        return false;
    for (i32 i = 1; i <= m.dish_count(); ++i) {
        const FoodMenuDish* d = m.get_dish(i);
        if (!save_block<kDishBytes>(file, kDish, d) || !d->stock.write_file(file)) return false;
    }
    for (i32 i = 1; i <= m.beverage_count(); ++i)
        if (!save_block<kBeverageBytes>(file, kBeverage, m.get_beverage(i))) return false;
    return save_menu_section(file, m.set2) && save_menu_section(file, m.set1);
}

bool load_menu(File& file, FoodMenu& m) {
    i16 dishes = 0, beverages = 0;
    if (!load_block<kMenuHeadBytes>(file, kMenuHead, &m) || !get_i16(file, &dishes) || !get_i16(file, &beverages) ||
        dishes < 0 || beverages < 0)
        return false;
    for (i32 i = 0; i < dishes; ++i) {
        FoodMenuDish* d = mem_new<FoodMenuDish>();
        m.dishes.append(&d);
        if (!load_block<kDishBytes>(file, kDish, d) || !d->stock.read_file(file)) return false;
    }
    for (i32 i = 0; i < beverages; ++i) {
        FoodMenuBeverage* b = mem_new<FoodMenuBeverage>();
        m.beverages.append(&b);
        if (!load_block<kBeverageBytes>(file, kBeverage, b)) return false;
    }
    return load_menu_section(file, m, m.set2) && load_menu_section(file, m, m.set1);
}

// ---- food orders ----------------------------------------------------------------------------

// The position of `entry` in `list` searched from the end; 0 when absent.
i32 position_in(const DynArray& list, const void* entry) {
    for (i32 i = list.count; i >= 1; --i)
        if (*static_cast<void* const*>(list.get(i)) == entry) return i;
    return 0;
}

// A menu entry as an order keeps it: its menu's id and its place in that
// menu's list, two 16-bit blocks.
bool put_menu_entry(File& file, i16 menu_id, const DynArray* list, const void* entry) {
    return put_i16(file, menu_id) && put_i16(file, i16(list ? position_in(*list, entry) : 0));
}

bool get_menu_entry(File& file, i16* menu_id, i16* position) {
    return get_i16(file, menu_id) && get_i16(file, position);
}

// A dish or beverage is saved as its menu entry, and only while the order is
// valid: an order whose dish left the menu, or whose customer left, comes
// back without one.
// The record says so too: an order that is not valid is written without its
// dish and beverage pointers, as it comes back, so that the save made right
// after its load holds the same bytes.
bool save_order(File& file, const FoodOrder& o) {
    const bool valid = o.validate() == ORDER_VALID;
    FoodOrder record = o;
    if (!valid) record.dish = nullptr, record.beverage = nullptr;
    if (!save_block<kOrderBytes>(file, kOrder, &record) || !put_u8(file, valid ? 1 : 0)) return false;
    if (o.dish && valid) {
        const FoodMenu* menu = food_menu_array.get(o.dish->menu_id);
        if (!put_menu_entry(file, o.dish->menu_id, menu ? &menu->dishes : nullptr, o.dish)) return false;
    }
    if (o.beverage && valid) {
        const FoodMenu* menu = food_menu_array.get(o.beverage->menu_id);
        if (!put_menu_entry(file, o.beverage->menu_id, menu ? &menu->beverages : nullptr, o.beverage)) return false;
    }
    return true;
}

bool load_order(File& file, FoodOrder& o) {
    u32 present = 0;
    u8 valid = 0;
    o.clear();
    if (!load_block<kOrderBytes>(file, kOrder, &o, &present) || !get_u8(file, &valid)) return false;
    o.dish = nullptr;
    o.beverage = nullptr;
    i16 menu_id = 0, index = 0;
    if ((present & kOrderHasDish) && valid == 1) {
        if (!get_menu_entry(file, &menu_id, &index)) return false;
        if (const FoodMenu* menu = food_menu_array.get(menu_id)) o.dish = menu->get_dish(index);
    }
    if ((present & kOrderHasBeverage) && valid == 1) {
        if (!get_menu_entry(file, &menu_id, &index)) return false;
        if (const FoodMenu* menu = food_menu_array.get(menu_id)) o.beverage = menu->get_beverage(index);
    }
    return true;
}

// ---- companies ----------------------------------------------------------------------------------

bool save_company(File& file, GroupBase& g) {
    if (!save_block<kCompanyBytes>(file, kCompany, static_cast<GroupBaseRecord*>(&g)) || !g.firms.write_file(file) ||
        !g.suppliers.write_file(file) || !g.perform_group_types.write_file(file) ||
        !g.furni_suppliers.write_file(file) || !put_i16(file, i16(g.supply_entries.count)))
        return false;
    for (i32 i = 1; i <= g.supply_entries.count; ++i)
        if (!save_block<kSupplyEntryBytes>(file, kSupplyEntry, g.get_supply_entry(i))) return false;
    Group* player = g.as_group();
    // A computer company's part is one empty block.
    const u8 none = 0;
    if (!player) return put(file, &none, 0);
    if (!save_block<kPlayerCompanyBytes>(file, kPlayerCompany, player)) return false;
    if (player->ingredient_flags && (!file.write_word(u16(player->ingredient_flag_count)) ||
                                     !put(file, player->ingredient_flags, player->ingredient_flag_count)))
        return false;
    if (player->staff_flags &&
        (!file.write_word(u16(player->staff_flag_count)) || !put(file, player->staff_flags, player->staff_flag_count)))
        return false;
    return true;
}

// The availability bytes cover the ingredient table as it is, one byte per
// ingredient and one unused: a length that differs would let the flags be
// read outside what was loaded.
bool load_player_company(File& file, Group& g) {
    u32 present = 0;
    if (!load_block<kPlayerCompanyBytes>(file, kPlayerCompany, &g, &present)) return false;
    g.deinit_class_data();
    // A factor below 1 would shrink what training gives.
    if (!(g.training_factor >= 1.0f)) g.training_factor = 1.0f;
    if (present & kIngredientFlagsBit) {
        u16 k = 0;
        if (!save_io::get_raw_u16(file, &k) || k == 0 || k != ingred_res.count + 1) return false;
        g.ingredient_flags = static_cast<u8*>(MEM_ALLOC_ZERO(k));
        g.ingredient_flag_count = k;
        if (!get(file, g.ingredient_flags, k)) return false;
    }
    if (present & kStaffFlagsBit) {
        u16 c = 0;
        if (!save_io::get_raw_u16(file, &c) || c == 0) return false;
        g.staff_flags = static_cast<u8*>(MEM_ALLOC_ZERO(c));
        g.staff_flag_count = c;
        if (!get(file, g.staff_flags, c)) return false;
    }
    return true;
}

bool load_company(File& file, GroupBase& g) {
    i16 supplies = 0;
    if (!load_block<kCompanyBytes>(file, kCompany, static_cast<GroupBaseRecord*>(&g)) || !g.firms.read_file(file) ||
        !g.suppliers.read_file(file) || !g.perform_group_types.read_file(file) || !g.furni_suppliers.read_file(file) ||
        !get_i16(file, &supplies) || supplies < 0)
        return false;
    for (i32 i = 0; i < supplies; ++i) {
        auto* e = static_cast<GroupSupplyEntry*>(MEM_ALLOC_ZERO(i32(sizeof(GroupSupplyEntry))));
        g.supply_entries.append(&e);
        if (!load_block<kSupplyEntryBytes>(file, kSupplyEntry, e)) return false;
    }
    if (Group* player = g.as_group()) return load_player_company(file, *player);
    u8 none = 0;
    return get(file, &none, 0);
}

// ---- franchises ------------------------------------------------------------------------------------

bool save_franchise(File& file, const Franchise& f) {
    return save_block<kFranchiseBytes>(file, kFranchise, static_cast<const FranchiseRecord*>(&f)) &&
           f.members.write_file(file);
}

bool load_franchise(File& file, Franchise& f) {
    return load_block<kFranchiseBytes>(file, kFranchise, static_cast<FranchiseRecord*>(&f)) &&
           f.members.read_file(file);
}

// ---- performance groups and food lifts ----------------------------------------------------------------

bool save_perform_group(File& file, const PerformGroup& g) {
    return save_block<kPerformGroupBytes>(file, kPerformGroup, &g) && g.performers.write_file(file);
}

bool load_perform_group(File& file, PerformGroup& g) {
    return load_block<kPerformGroupBytes>(file, kPerformGroup, &g) && g.performers.read_file(file);
}

bool save_food_lift(File& file, const FoodLift& l) {
    return save_block<kFoodLiftHeadBytes>(file, kFoodLiftHead, &l) && l.items.write_file(file);
}

bool load_food_lift(File& file, FoodLift& l) {
    return load_block<kFoodLiftHeadBytes>(file, kFoodLiftHead, &l) && l.items.read_file(file);
}

// An array of objects made by `make`, each read by `load_one`, added to its
// slot, and whose id must be that slot.
template <class T, class Make, class LoadOne, class IdOf>
bool load_objects(File& file, DynArrayB& slots, i32 count_bytes, Make make, LoadOne load_one, IdOf id_of) {
    return read_slots(file, slots, count_bytes, [&](i32 slot) {
        T* object = make();
        if (!object) return false;
        const bool ok = load_one(*object);
        slots.add(&object);
        return ok && id_of(*object) == slot;
    });
}

}  // namespace

// ---- the sections ---------------------------------------------------------------------------------------

bool save_ingredients(File& file) {
    return save_fixed_slots<IngredientEntry, kIngredientBytes>(file, ingredient_array.entries, 4, kIngredient);
}

bool load_ingredients(File& file) {
    ingredient_array.deinit();
    return load_fixed_slots<kIngredientBytes>(file, ingredient_array.entries, 4, kIngredient, &IngredientEntry::id);
}

bool save_recipes(File& file) {
    return write_slots<Recipe>(file, recipe_array.slots(), 2, [&](Recipe* r) { return save_recipe(file, *r); });
}

bool load_recipes(File& file) {
    recipe_array.deinit();
    return load_objects<Recipe>(
        file, recipe_array.slots(), 2, [] { return mem_new<Recipe>(); },
        [&](Recipe& r) { return load_recipe(file, r); }, [](const Recipe& r) { return i32(r.id); });
}

bool save_research(File& file) {
    return put_array_as(file, recipe_research.entries, kResearchEntry, kResearchEntryBytes) &&
           recipe_research.entries.write_free_list(file) &&
           put_array_as(file, recipe_research.targets, kResearchTarget, kResearchTargetBytes) &&
           recipe_research.targets.write_free_list(file);
}

bool load_research(File& file) {
    recipe_research.clear();
    return get_array_as(file, recipe_research.entries, kResearchEntry, kResearchEntryBytes) &&
           recipe_research.entries.read_free_list(file) &&
           get_array_as(file, recipe_research.targets, kResearchTarget, kResearchTargetBytes) &&
           recipe_research.targets.read_free_list(file);
}

bool save_inventory(File& file) {
    return save_fixed_slots<InventoryEntry, kInventoryBytes>(file, inventory_array.entries, 2, kInventory);
}

bool load_inventory(File& file) {
    inventory_array.deinit();
    return load_fixed_slots<kInventoryBytes>(file, inventory_array.entries, 2, kInventory, &InventoryEntry::id);
}

bool save_food_menus(File& file) {
    return write_slots<FoodMenu>(file, food_menu_array.slots(), 2, [&](FoodMenu* m) { return save_menu(file, *m); });
}

bool load_food_menus(File& file) {
    food_menu_array.deinit();
    return load_objects<FoodMenu>(
        file, food_menu_array.slots(), 2, [] { return mem_new<FoodMenu>(); },
        [&](FoodMenu& m) { return load_menu(file, m); }, [](const FoodMenu& m) { return i32(m.id); });
}

bool save_food_orders(File& file) {
    return write_slots<FoodOrder>(file, food_order_array.slots(), 2,
                                  [&](FoodOrder* o) { return save_order(file, *o); });
}

// Each order is read into a cleared record and added as a copy, which takes
// its slot as its id.
bool load_food_orders(File& file) {
    food_order_array.deinit();
    return read_slots(file, food_order_array.slots(), 2, [&](i32 slot) {
        FoodOrder order;
        if (!load_order(file, order)) return false;
        return food_order_array.add(order) == slot;
    });
}

bool save_franchises(File& file) {
    return write_slots<Franchise>(file, franchise_array.franchises, 4,
                                  [&](Franchise* f) { return save_franchise(file, *f); });
}

bool load_franchises(File& file) {
    franchise_array.clear();
    return load_objects<Franchise>(
        file, franchise_array.franchises, 4, [] { return mem_new<Franchise>(); },
        [&](Franchise& f) { return load_franchise(file, f); }, [](const Franchise& f) { return i32(f.id); });
}

bool save_companies(File& file) {
    return write_slots<GroupBase>(file, group_array.groups, 2, [&](GroupBase* g) {
        return put_u8(file, g->as_group() ? GROUP_CLASS_PLAYER : GROUP_CLASS_AI) && save_company(file, *g);
    });
}

bool load_companies(File& file) {
    group_array.clear();
    return read_slots(file, group_array.groups, 2, [&](i32 slot) {
        u8 code = 0;
        if (!get_u8(file, &code)) return false;
        // Only the player's and the computer's companies exist.
        GroupBase* g = code == GROUP_CLASS_PLAYER || code == GROUP_CLASS_AI ? GroupArray::create(code) : nullptr;
        if (!g) return false;
        const bool ok = load_company(file, *g);
        group_array.groups.add(&g);
        return ok && g->id == slot;
    });
}

bool save_upgrades(File& file) {
    return save_fixed_slots<FirmUpgradeEntry, kUpgradeBytes>(file, firm_upgrade_array.entries, 2, kUpgrade);
}

bool load_upgrades(File& file) {
    firm_upgrade_array.deinit();
    return load_fixed_slots<kUpgradeBytes>(file, firm_upgrade_array.entries, 2, kUpgrade, &FirmUpgradeEntry::id);
}

bool save_perform_groups(File& file) {
    return write_slots<PerformGroup>(file, perform_group_array.slots(), 2,
                                     [&](PerformGroup* g) { return save_perform_group(file, *g); });
}

bool load_perform_groups(File& file) {
    perform_group_array.clear();
    return load_objects<PerformGroup>(
        file, perform_group_array.slots(), 2, [] { return mem_new<PerformGroup>(); },
        [&](PerformGroup& g) { return load_perform_group(file, g); }, [](const PerformGroup& g) { return i32(g.id); });
}

bool save_food_lifts(File& file) {
    return write_slots<FoodLift>(file, food_lift_array.slots(), 2,
                                 [&](FoodLift* l) { return save_food_lift(file, *l); });
}

bool load_food_lifts(File& file) {
    food_lift_array.deinit();
    return load_objects<FoodLift>(
        file, food_lift_array.slots(), 2, [] { return mem_new<FoodLift>(); },
        [&](FoodLift& l) { return load_food_lift(file, l); }, [](const FoodLift& l) { return i32(l.id); });
}
