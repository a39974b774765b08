// Chairs, dining chairs, dining tables and the items of a place setting;
// see seating.h. A chair finds its tableware through the firm of its floor
// (the kind of the firm's cuisine class); every place operation does
// nothing without one. Table items are placed and removed through the
// chair's floor, so the floor's lists and cells stay the one truth.
#include "game/interior/seating.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/base/file.h"
#include "engine/base/misc.h"
#include "engine/model/actor.h"
#include "game/business/firm.h"
#include "game/interior/floor.h"
#include "game/interior/item_set.h"
#include "game/res/item_res.h"
#include "game/res/item_set_res.h"
#include "game/res/recipe_res.h"
#include "game/res/tableware_res.h"

namespace {

// Slot of each type of the place setting, in field order; the drinks of
// types 1 and 3 share one.
constexpr i16 kSlotTypes[ItemDiningChair::kTableSlots] = {SEAT_TYPE_PLATE,   SEAT_TYPE_GLASS,  SEAT_TYPE_FORK,
                                                          SEAT_TYPE_CUP,     SEAT_TYPE_KNIFE,  SEAT_TYPE_DISH,
                                                          SEAT_TYPE_DRINK_1, SEAT_TYPE_DRINK_2};

// Eating orders of hot drinks and mugs, and the plate each is served on.
struct DrinkPlate {
    i16 eating_order;
    const char* plate;
};
constexpr DrinkPlate kDrinkPlates[] = {{115, "DRINK_HOT_PL_1"}, {116, "DRINK_HOT_PL_2"}, {119, "DRINK_MUG_PL"}};

constexpr float kDegrees = 3.14159265358979f / 180.0f;

// 0 stands for an unknown definition and equals none of the place setting's types.
i16 info_type(i32 info) {
    const ItemInfo* def = item_res.get_info(info);
    return def ? def->type : 0;
}

// Null for an id whose item is gone as well as for an item that is no dining chair, so the table
// can skip both kinds of slot with one test.
ItemDiningChair* dining_chair(i32 id) {
    Item* item = item_array.get(id);
    return item ? item->as_dining_chair() : nullptr;
}

}  // namespace

// ---- ItemChair ----------------------------------------------------------------------

void ItemChair::clear_stale_users() {
    Item::clear_stale_users();
    // The offsets belong to whoever sat here; left in place they would shift the next actor too.
    seat_forward = seat_side = seat_turn = 0;
}

// The offsets are added to where the actor is now, so calling this twice without placing the actor
// anew shifts it twice.
void ItemChair::apply_seat_offsets() {
    Actor* a = get_actor();
    if (!a || (seat_forward == 0 && seat_side == 0 && seat_turn == 0)) return;
    D3DMATRIX m;
    a->get_orientation(&m);
    D3DVECTOR p = a->get_position();
    // The orientation's rows are the actor's side, forward and up axes.
    if (seat_forward != 0) {
        p.x += m._21 * seat_forward;
        p.y += m._22 * seat_forward;
        p.z += m._23 * seat_forward;
    }
    if (seat_side != 0) {
        p.x += m._11 * seat_side;
        p.y += m._12 * seat_side;
        p.z += m._13 * seat_side;
    }
    a->set_position(p);
    if (seat_turn != 0) {
        // Turns the side and forward rows about the up axis, while the up row stays as copied.
        // Both new rows are computed from m, not t, so the second does not read the first one's
        // result. At 90 degrees the new side is the old forward and the new forward is the old
        // side negated.
        const float c = std::cos(seat_turn * kDegrees), s = std::sin(seat_turn * kDegrees);
        D3DMATRIX t = m;
        for (i32 col = 0; col < 3; ++col) {
            const float side = m.m[0][col], fwd = m.m[1][col];
            t.m[0][col] = c * side + s * fwd;
            t.m[1][col] = -s * side + c * fwd;
        }
        a->set_orientation(t);
    }
}

// ---- ItemDiningChair ----------------------------------------------------------------

void ItemDiningChair::clear_stale_users() {
    ItemChair::clear_stale_users();
    customer = order_taker = server = 0;
    reset_table(false);
    pending_info = 0;
    beverage = 0;
}

Firm* ItemDiningChair::get_firm() const {
    const Floor* on = floor_array.get(floor);
    return on ? on->get_firm() : nullptr;
}

const TablewareKind* ItemDiningChair::tableware_kind() const {
    const Firm* firm = get_firm();
    return firm ? tableware_res.find(firm->cuisine_class) : nullptr;
}

i32 ItemDiningChair::slot_of(i16 item_type) {
    // A type 3 drink is kept and found in the slot of type 1, so asking for either type returns
    // whichever of the two stands there.
    if (item_type == SEAT_TYPE_DRINK_3) item_type = SEAT_TYPE_DRINK_1;
    for (i32 i = 0; i < kTableSlots; ++i)
        if (kSlotTypes[i] == item_type) return i;
    return -1;
}

i32 ItemDiningChair::get_table_id() const {
    // The set's table wins over table_id, which counts only when the chair has no set or the set
    // has no living table.
    if (const ItemSet* set = item_set_array.get(set_id))
        for (i32 m = set->member_count; m >= 1; --m) {
            const Item* member = item_array.get(set->get_member(m));
            if (member && member->item_class == ITEM_CLASS_TABLE) return member->id;
        }
    return table_id;
}

ItemDiningTable* ItemDiningChair::get_table() const {
    Item* item = item_array.get(get_table_id());
    return item ? item->as_dining_table() : nullptr;
}

bool ItemDiningChair::get_table_spot(i16 item_type, i16* out_x, i16* out_y, i32* out_direction) const {
    const TablewareKind* kind = tableware_kind();
    const TablewareItem* e = kind ? kind->find_item(item_type) : nullptr;
    if (!e) return false;
    i32 x = x1, y = y1;
    // The entry is written for a chair of direction 0 and is turned about the chair's footprint.
    // For a chair from (10, 20) to (11, 21) and an entry at (0, -2), the cell is (10, 18) in
    // direction 0, (13, 20) in 2, (11, 23) in 4 and (8, 21) in 6. The entry's own direction is
    // added modulo 8, so 6 and 4 give 2.
    switch (direction) {
    case 0:
        x = x1 + e->x;
        y = y1 + e->y;
        break;
    case 2:
        x = x2 - e->y;
        y = y1 + e->x;
        break;
    case 4:
        x = x2 - e->x;
        y = y2 - e->y;
        break;
    case 6:
        x = x1 + e->y;
        y = y2 - e->x;
        break;
    default: break;
    }
    *out_x = i16(x);
    *out_y = i16(y);
    *out_direction = (direction + e->direction) % 8;
    return true;
}

bool ItemDiningChair::can_place_table_item(i16 item_type) const {
    const TablewareKind* kind = tableware_kind();
    const TablewareItem* e = kind ? kind->find_item(item_type) : nullptr;
    if (!e) return false;
    // Entries with second_flag may stand at every chair. The rest are limited by the neighbours
    // below: a chair at a corner rules the item out, and of two opposite chairs only one can have
    // it.
    if (e->second_flag) return true;
    const ItemDiningTable* table = get_table();
    if (!table) return true;
    for (i32 n = table->count_chairs(); n >= 1; --n) {
        const ItemDiningChair* other = table->get_chair(n);
        if (!other) continue;
        // The chair meets itself in this loop too, but each of the three tests wants a different
        // direction, so it never counts as its own neighbour.
        if (is_corner_next(*other) || is_corner_prev(*other)) return false;
        if (is_opposite(*other) && other->get_table_item(item_type)) return false;
    }
    return true;
}

Item* ItemDiningChair::get_table_item(i16 item_type) const {
    const i32 slot = slot_of(item_type);
    // A type with a slot is answered from the slot alone, and extra_items is not searched for it.
    // A slot whose item is gone gives null.
    if (slot >= 0) return item_array.get(table_slots[slot]);
    for (i32 i = extra_items.count; i >= 1; --i) {
        Item* item = item_array.get(*static_cast<const i32*>(extra_items.get(i)));
        if (item && info_type(item->info) == item_type) return item;
    }
    return nullptr;
}

// Clears what the new item displaces, settles covers and drink plates, then adds the item through
// the floor and records its id. The return value is 0 both for a refusal and for a dish kept
// waiting; pending_info tells the second case.
i32 ItemDiningChair::add_table_item(i32 info, bool pay, bool at_once) {
    const i16 t = info_type(info);
    if (!can_place_table_item(t)) return 0;
    i16 x = 0, y = 0;
    i32 dir = 0;
    // The result can be ignored: can_place_table_item has just found the entry, and lacking one is
    // the only way this fails.
    get_table_spot(t, &x, &y, &dir);
    // What the new item takes the place of.
    switch (t) {
    // Plate and dish have separate slots but stand in the same place, so either one clears both.
    // The knife and the drinks of types 1 and 3 exclude each other in the same way.
    case SEAT_TYPE_DISH:
    case SEAT_TYPE_PLATE:
        remove_table_item(SEAT_TYPE_PLATE, at_once);
        remove_table_item(SEAT_TYPE_DISH, at_once);
        break;
    case SEAT_TYPE_DRINK_1:
    case SEAT_TYPE_DRINK_3:
    case SEAT_TYPE_KNIFE:
        remove_table_item(SEAT_TYPE_KNIFE, at_once);
        remove_table_item(SEAT_TYPE_DRINK_1, at_once);
        break;
    default: remove_table_item(t, at_once); break;
    }
    if (t == SEAT_TYPE_DISH) {
        // A covered dish waits under its cover and is served when it comes off.
        if (get_table_item(SEAT_TYPE_COVER)) {
            pending_info = i16(info);
            return 0;
        }
        // The dish's recipe decides the plate below it: eating order 119, for instance, asks for
        // DRINK_MUG_PL. A dish without a recipe, or with another order, takes away any drink plate
        // left from before.
        const RecipeInfo* recipe = recipe_res.get_recipe(item_res.get_recipe_of_item(info));
        const DrinkPlate* plate = nullptr;
        for (const DrinkPlate& p : kDrinkPlates)
            if (recipe && recipe->eating_order == p.eating_order) plate = &p;
        if (!plate)
            remove_table_item(SEAT_TYPE_DRINK_PLATE, false);
        else if (!get_table_item(SEAT_TYPE_DRINK_PLATE))
            add_table_item(item_res.find_info_by_name(plate->plate), false, false);
    } else if (t == SEAT_TYPE_COVER) {
        // A cover put over a laid dish turns the dish into the waiting one. This also works when
        // one cover replaces another: removing the old cover above laid the waiting dish, and here
        // it goes back into pending_info.
        if (const Item* dish = get_table_item(SEAT_TYPE_DISH)) {
            pending_info = dish->info;
            remove_table_item(SEAT_TYPE_DISH, at_once);
        }
    }
    Floor* on = floor_array.get(floor);
    const i32 new_id = on ? on->add_item(info, dir, x, y, pay, at_once) : 0;
    Item* added = item_array.get(new_id);
    // The id is recorded only once the item exists. What was cleared above stays cleared even if
    // the floor adds nothing.
    if (!added) return 0;
    const i32 slot = slot_of(t);
    if (slot >= 0)
        table_slots[slot] = new_id;
    else
        extra_items.append(&new_id);
    // Links the item back to its chair, so that it can be traced from either end.
    if (ItemSeatItem* seat_item = added->as_seat_item()) seat_item->chair_id = id;
    return new_id;
}

i32 ItemDiningChair::place_tableware(i16 item_type, bool pay, bool at_once) {
    const TablewareKind* kind = tableware_kind();
    const TablewareItem* e = nullptr;
    for (i32 n = kind ? kind->items.count : 0; n >= 1 && !e; --n)
        if (kind->item(n)->item_type == item_type) e = kind->item(n);
    if (!e) return 0;
    // An entry that names a definition leaves nothing to draw.
    if (e->item) return add_table_item(e->item, pay, at_once);
    // The item is drawn among every definition of the type in the firm's
    // theme, counted first and then walked to the one drawn: a setting is
    // laid at every table each closing time, and needs no list for it.
    const Firm* firm = get_firm();
    if (!firm) return 0;
    auto fits = [&](i32 n) {
        const ItemInfo* def = item_res.get_info(n);
        return def->type == item_type && def->has_theme(firm->firm_type);
    };
    i32 count = 0;
    for (i32 n = item_res.info_count; n >= 1; --n) count += fits(n);
    if (count == 0) return 0;
    // left is the number of fitting definitions to pass over, counted from the end. With 3 fitting
    // and 1 drawn, the first is skipped and the second taken. Since left-- comes after fits,
    // definitions that don't fit leave the count alone. A single candidate needs no draw.
    i32 left = count > 1 ? misc.random(count) : 0, chosen = 0;
    for (i32 n = item_res.info_count; n >= 1 && !chosen; --n)
        if (fits(n) && left-- == 0) chosen = n;
    return chosen ? add_table_item(chosen, pay, at_once) : 0;
}

i32 ItemDiningChair::remove_table_item(i16 item_type, bool at_once) {
    const Item* item = get_table_item(item_type);
    if (!item) return 0;
    // Kept apart from the pointer, because the entries are changed and a dish may be added before
    // the floor removes the item.
    const i32 item_id = item->id;
    const i32 slot = slot_of(item_type);
    if (slot >= 0) {
        table_slots[slot] = 0;
    } else {
        // Walking down means a removal shifts only entries already passed. Ids whose item is gone
        // are dropped on the way.
        for (i32 i = extra_items.count; i >= 1; --i) {
            const i32 listed = *static_cast<const i32*>(extra_items.get(i));
            const Item* at = item_array.get(listed);
            if (!at) {
                extra_items.remove(i);
            } else if (listed == item_id) {
                extra_items.remove(i);
                break;
            }
        }
    }
    // The cover must be out of extra_items by now. add_table_item looks for a cover before it lays
    // a dish, and if it still found this one it would put the dish back into pending_info. The
    // field is emptied first, so the dish can't be laid twice.
    if (item_type == SEAT_TYPE_COVER && pending_info) {
        const i32 dish = pending_info;
        pending_info = 0;
        add_table_item(dish, false, at_once);
    }
    if (Floor* on = floor_array.get(floor)) on->remove_item_by_id(item_id, false, at_once);
    return 1;
}

i32 ItemDiningChair::reset_table(bool at_once) {
    const TablewareKind* kind = tableware_kind();
    if (!kind) return 0;
    i32 removed = 0;
    // What is not permanent goes first, and only then are gaps filled. A permanent plate displaced
    // by a dish therefore comes back, as long as the dish's own entry is not permanent.
    for (i32 n = kind->items.count; n >= 1; --n)
        if (!kind->item(n)->permanent) removed += remove_table_item(kind->item(n)->item_type, at_once);
    for (i32 n = 1; n <= kind->items.count; ++n) {
        const TablewareItem* e = kind->item(n);
        // Missing pieces are laid with a fade whatever at_once says; the flag governs only the
        // removals. Nothing is paid for them.
        if (e->permanent && !get_table_item(e->item_type)) place_tableware(e->item_type, false, false);
    }
    return removed;
}

i32 ItemDiningChair::clear_table(bool at_once) {
    const TablewareKind* kind = tableware_kind();
    if (!kind) return 0;
    i32 removed = 0;
    // Unlike reset_table this takes permanent tableware too and lays nothing in its stead.
    for (i32 n = kind->items.count; n >= 1; --n) removed += remove_table_item(kind->item(n)->item_type, at_once);
    return removed;
}

void ItemDiningChair::leave_table() {
    // Nothing of its place stays behind: no dish waiting under a cover is
    // laid, every item it put on the table goes, and the table names it no
    // more.
    pending_info = 0;
    clear_table(true);
    Floor* on = floor_array.get(floor);
    // Takes what clear_table did not reach, for example when the chair has no tableware kind to
    // list the types. Each round drops the last entry before the floor is asked, so the loop ends
    // even if the item is already gone.
    while (extra_items.count) {
        const i32 extra = *static_cast<const i32*>(extra_items.get(extra_items.count));
        extra_items.remove(extra_items.count);
        if (on && item_array.get(extra)) on->remove_item_by_id(extra, false, true);
    }
    if (ItemDiningTable* table = get_table())
        for (i32& slot : table->chairs)
            if (slot == id) slot = 0;
    // Cleared last, because get_table above may depend on it.
    table_id = 0;
}

// A chair of direction 0 faces lower y, so at (10, 20) its opposite has direction 4 and stands at,
// say, (10, 15). The other coordinate must match exactly: one cell to the side is no longer
// opposite.
bool ItemDiningChair::is_opposite(const ItemDiningChair& o) const {
    if (o.direction != (direction + 4) % 8) return false;
    switch (direction) {
    case 0: return o.x1 == x1 && o.y1 < y1;
    case 2: return o.y1 == y1 && o.x1 > x1;
    case 4: return o.x1 == x1 && o.y1 > y1;
    case 6: return o.y1 == y1 && o.x1 < x1;
    default: return false;
    }
}

// For a chair of direction 0 at (10, 20), one of direction 6 at (13, 17) is next.
bool ItemDiningChair::is_corner_next(const ItemDiningChair& o) const {
    if (o.direction != (direction + 6) % 8) return false;
    switch (direction) {
    case 0: return o.x1 > x1 && o.y1 < y1;
    case 2: return o.x1 > x1 && o.y1 > y1;
    case 4: return o.x1 < x1 && o.y1 > y1;
    case 6: return o.x1 < x1 && o.y1 < y1;
    default: return false;
    }
}

// The mirror of is_corner_next: when b is next to a, a is the previous one of b. Both chairs of a
// corner thus see each other, and a change to one table of comparisons needs the same change in
// the other.
bool ItemDiningChair::is_corner_prev(const ItemDiningChair& o) const {
    if (o.direction != (direction + 2) % 8) return false;
    switch (direction) {
    case 0: return o.x1 < x1 && o.y1 < y1;
    case 2: return o.x1 > x1 && o.y1 < y1;
    case 4: return o.x1 > x1 && o.y1 > y1;
    case 6: return o.x1 < x1 && o.y1 > y1;
    default: return false;
    }
}

// ---- ItemDiningTable ----------------------------------------------------------------

ItemDiningChair* ItemDiningTable::get_chair(i32 n) const {
    return n >= 1 && n <= kChairSlots ? dining_chair(chairs[n - 1]) : nullptr;
}

i32 ItemDiningTable::count_chairs() const {
    // Only as many slots are looked at as the set's definition has chairs. A table outside a set
    // therefore counts none, whatever its slots hold.
    const i32 slots = std::min(max_chairs(), kChairSlots);
    i32 n = 0;
    for (i32 i = 0; i < slots; ++i) n += item_array.get(chairs[i]) != nullptr;
    return n;
}

i32 ItemDiningTable::max_chairs() const {
    // Counts the chairs in the definition, not those standing, so the number stays the same when a
    // chair is taken away.
    const ItemSet* set = item_set_array.get(set_id);
    const SetInfo* def = set ? set_definition(set->definition) : nullptr;
    if (!def) return 0;
    i32 n = 0;
    for (i32 m = 0; m < def->item_count; ++m) {
        const ItemInfo* member = item_res.get_info(def->items[m].item);
        n += member && member->item_class == ITEM_CLASS_CHAIR;
    }
    return n;
}

i32 ItemDiningTable::attach_chair(i32 chair_id) {
    const i32 slots = std::min(max_chairs(), kChairSlots);
    // A chair already linked keeps its slot, which lets this be called again for the same chair.
    for (i32 i = 0; i < slots; ++i)
        if (chairs[i] == chair_id) return i + 1;
    for (i32 i = 0; i < slots; ++i) {
        // A slot whose item is gone counts as free and is overwritten.
        if (item_array.get(chairs[i])) continue;
        chairs[i] = chair_id;
        if (ItemDiningChair* chair = dining_chair(chair_id)) chair->table_id = id;
        return i + 1;
    }
    return 0;
}

void ItemDiningTable::attach_set_chairs() {
    const ItemSet* set = item_set_array.get(set_id);
    if (!set) return;
    for (i32 m = 1; m <= set->member_count; ++m)
        if (dining_chair(set->get_member(m))) attach_chair(set->get_member(m));
    // The places are laid only after every chair is linked. can_place_table_item asks the table
    // for its neighbours, and a chair laid earlier would miss those linked after it.
    for (i32 n = 1; n <= kChairSlots; ++n)
        if (ItemDiningChair* chair = get_chair(n)) chair->reset_table(false);
}

void ItemDiningTable::detach_chairs() {
    const i32 slots = std::min(max_chairs(), kChairSlots);
    for (i32 i = 0; i < slots; ++i) {
        if (ItemDiningChair* chair = dining_chair(chairs[i])) {
            chair->clear_table(false);
            chair->table_id = 0;
        }
        // Emptied even when the chair is gone, so no old id stays behind.
        chairs[i] = 0;
    }
}

void ItemDiningTable::order_chairs() {
    // A slot whose chair is gone counts as empty, so that it can neither be
    // seated nor crowd out a chair that stands.
    i32 candidates[kChairSlots];
    for (i32 i = 0; i < kChairSlots; ++i) candidates[i] = dining_chair(chairs[i]) ? chairs[i] : 0;
    // Descending order moves the empty slots, which are 0, behind the real ids, so the first n
    // entries are the ones to choose from.
    std::sort(candidates, candidates + kChairSlots, [](i32 a, i32 b) { return a > b; });
    i32 n = count_chairs();
    i32 chosen[kChairSlots] = {};
    i32 chosen_count = 0;
    while (n > 0) {
        i32 score[kChairSlots] = {};
        i32 best = 0;
        for (i32 p = 0; p < n; ++p) {
            const ItemDiningChair* c = dining_chair(candidates[p]);
            if (!c) continue;
            // The first chair is scored against all other candidates, each later one against the
            // chairs already chosen. Suppose 5 neighbours both 7 and 3, which don't neighbour each
            // other: the scores are 1, 2 and 1, so 5 comes first, and then 7 and 3 tie at 1.
            if (chosen_count) {
                for (i32 k = 0; k < chosen_count; ++k)
                    if (const ItemDiningChair* o = dining_chair(chosen[k]); o && c->is_neighbour(*o)) ++score[p];
            } else {
                for (i32 q = 0; q < n; ++q)
                    if (const ItemDiningChair* o = dining_chair(candidates[q]); q != p && o && c->is_neighbour(*o))
                        ++score[p];
            }
            best = std::max(best, score[p]);
        }
        i32 top[kChairSlots];
        i32 tops = 0;
        for (i32 p = 0; p < n; ++p)
            if (score[p] == best) top[tops++] = p;
        // Ties are broken by chance, so the order can differ from call to call.
        const i32 pick = top[misc.random(tops)];
        chosen[chosen_count++] = candidates[pick];
        // The chosen entry becomes 0 and sorting sends it to the back, which keeps the rest within
        // the first n - 1.
        candidates[pick] = 0;
        std::sort(candidates, candidates + kChairSlots, [](i32 a, i32 b) { return a > b; });
        --n;
    }
    // All slots are written back, so the chairs now fill the front and the unused slots hold 0.
    std::copy(chosen, chosen + kChairSlots, chairs);
}

// ---- ItemSeatItem -----------------------------------------------------------------

// ---- sets ---------------------------------------------------------------------------

bool is_dining_chair(const Item& item) {
    return item.item_class == ITEM_CLASS_CHAIR && item.type != ITEM_TYPE_PLAIN_CHAIR;
}

bool is_dining_seat(const Item& item) {
    // The cast is there because as_dining_table is not const; the result is only compared with
    // null.
    return is_dining_chair(item) || const_cast<Item&>(item).as_dining_table() != nullptr;
}

// Needs the members to have joined the set already, since the chairs are found through its member
// list. A missing set ends the loop at once.
void link_set_tables(i32 set_id) {
    const ItemSet* set = item_set_array.get(set_id);
    for (i32 m = 1; set && m <= set->member_count; ++m) {
        Item* item = item_array.get(set->get_member(m));
        if (ItemDiningTable* table = item ? item->as_dining_table() : nullptr) table->attach_set_chairs();
    }
}

// Must run while the set still exists: detach_chairs takes its number of slots from the set's
// definition and would release no chair without it.
void unlink_set_tables(i32 set_id) {
    const ItemSet* set = item_set_array.get(set_id);
    for (i32 m = 1; set && m <= set->member_count; ++m) {
        Item* item = item_array.get(set->get_member(m));
        if (ItemDiningTable* table = item ? item->as_dining_table() : nullptr) table->detach_chairs();
    }
}
