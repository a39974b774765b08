// The three searches that place customers: the units of one party (at most
// four, kept as unit ids: a party is never more than a visitor group), a
// dining table with a free chair for every member, and a free toilet of
// the restroom for the customer's gender. Candidates are gathered in the
// unit array's scratch lists, so the searches allocate nothing once those
// have grown; the table search reads the floors' seat indices, not every
// item.
#include "engine/base/misc.h"
#include "game/business/firm.h"
#include "game/city/visitor.h"
#include "game/interior/floor.h"
#include "game/interior/item.h"
#include "game/interior/room.h"
#include "game/interior/seating.h"
#include "game/res/id_list.h"
#include "game/units/unit_array.h"
#include "game/units/unit_customer.h"

namespace {

// The table search takes the sizes in this order and stops at the first that yields a match, so
// they must ascend. A party of 2 gets a two-chair table if one fits and a four-chair one
// otherwise; a party of 3 skips the 2.
constexpr i32 kTableSizes[] = {2, 4};
constexpr i32 kToiletClass = 20, kToiletType = 127;

i32 free_chairs(const ItemDiningTable& table) {
    i32 n = 0;
    for (i32 c = 1; c <= ItemDiningTable::kChairSlots; ++c)
        if (ItemDiningChair* chair = table.get_chair(c); chair && !chair->is_in_use(-1)) ++n;
    return n;
}

// One used chair is enough to make the whole table count as used, and so is a use of the table
// item itself.
bool table_in_use(const ItemDiningTable& table) {
    for (i32 c = 1; c <= ItemDiningTable::kChairSlots; ++c)
        if (ItemDiningChair* chair = table.get_chair(c); chair && chair->is_in_use(-1)) return true;
    return const_cast<ItemDiningTable&>(table).is_in_use(-1);
}

}  // namespace

// Rebuilds the list from nothing on each call. A customer without a visitor or a group is a party
// of one; a grouped one can end with an empty list if no member leads back to the group, which is
// why find_party_table tests for n < 1.
void UnitCustomer::refresh_party() {
    party_count = 0;
    const Visitor* v = get_visitor();
    if (!v || !v->group) {
        party[party_count++] = i16(id);
        return;
    }
    const VisitorGroup* group = v->group;
    for (i32 k = group->member_count - 1; k >= 0; --k) {
        if (k >= VisitorGroup::kMaxMembers || party_count >= kMaxParty) continue;
        const Visitor* m = find_visitor(group->members[k].visitor_id);
        Unit* u = m ? unit_array.get(m->unit_id) : nullptr;
        UnitCustomer* c = u ? u->as_customer() : nullptr;
        const Visitor* cv = c ? c->get_visitor() : nullptr;
        // A member's unit id may lead to a unit that now stands for someone else, so the unit
        // counts only if its own visitor is in this same group.
        if (cv && cv->group == group) party[party_count++] = i16(c->id);
    }
}

// Returns the table id, or 0 with placement and chairs left unwritten. On success chairs receives
// up to party_count ids, so the caller's array must hold that many. Nothing is reserved here.
i32 UnitCustomer::find_party_table(ItemPlacement* placement, i16* chairs) {
    refresh_party();
    const i32 n = party_count;
    Firm* firm = get_firm();
    if (!firm || n < 1) return 0;
    DynArray& candidates = unit_array.scratch_a;
    candidates.clear(false);
    for (i32 f = firm->get_main_floor_index(); f <= firm->floor_count(); ++f)
        if (const Floor* floor = firm->get_floor(f)) floor->read_ahead_seats();
    // Pass 0 accepts only tables nobody uses. Pass 1, which also accepts partly used ones, runs
    // only if the firm shares tables and pass 0 found nothing.
    const i32 passes = firm->table_sharing ? 2 : 1;
    for (i32 pass = 0; pass < passes && !candidates.count; ++pass) {
        for (i32 size : kTableSizes) {
            if (size < n || candidates.count) continue;
            // Ends after the first floor with a match, so the random draw is between tables of one
            // size on one floor, the lowest that has such a table.
            for (i32 f = firm->get_main_floor_index(); f <= firm->floor_count() && !candidates.count; ++f) {
                const Floor* floor = firm->get_floor(f);
                const DynArray* seats = floor ? &floor->seat_items() : nullptr;
                for (i32 i = 1; seats && i <= seats->count; ++i) {
                    Item* item = item_array.get(id_list_at(*seats, i));
                    ItemDiningTable* table = item ? item->as_dining_table() : nullptr;
                    if (!table || table->count_chairs() != size || free_chairs(*table) < n) continue;
                    if (pass == 0 && table_in_use(*table)) continue;
                    candidates.append(&table->id);
                }
            }
        }
    }
    if (!candidates.count) return 0;
    // List positions count from 1, hence the + 1 on the zero-based draw. The id is copied out
    // before the scratch list is cleared.
    const i32 table_id = *static_cast<i32*>(candidates.get(misc.random(candidates.count) + 1));
    candidates.clear(false);
    ItemDiningTable* table = item_array.get(table_id)->as_dining_table();
    const bool shared = table_in_use(*table);
    table->order_chairs();
    i32 found = 0;
    if (shared) {
        // Newcomers at a shared table fill it from the far end: with chairs in slots 1 to 4 and
        // slot 1 taken, a pair gets slot 4, then slot 3.
        for (i32 c = ItemDiningTable::kChairSlots; c >= 1 && found < n; --c)
            if (ItemDiningChair* chair = table->get_chair(c); chair && !chair->is_in_use(-1))
                chairs[found++] = i16(chair->id);
    } else {
        for (i32 c = 1; c <= ItemDiningTable::kChairSlots && found < n; ++c)
            if (ItemDiningChair* chair = table->get_chair(c)) chairs[found++] = i16(chair->id);
    }
    get_item_placement(table_id, placement);
    return table_id;
}

i32 UnitCustomer::find_restroom_item(ItemPlacement* placement) {
    const Visitor* v = get_visitor();
    const i32 gender = v ? v->gender : get_gender();
    const i16 room_type = gender == GENDER_MALE ? Room::kMensRestroom : Room::kLadiesRestroom;
    Firm* firm = get_firm();
    const Floor* own = get_floor();
    if (!own) return 0;
    const Floor* floors[2] = {own, nullptr};
    // At most one other floor is tried: level 2 from level 1, and level 1 from any other level.
    if (firm && firm->floor_count() >= 2) floors[1] = firm->get_floor(own->level == 1 ? 2 : 1);
    DynArray& found = unit_array.scratch_a;
    for (const Floor* floor : floors) {
        if (!floor) continue;
        found.clear(false);
        for (i32 r = 1; r <= floor->rooms.count; ++r) {
            const Room* room = floor->get_room(r);
            if (!room || room->room_type != room_type) continue;
            ItemPlacement unused;
            // Each room adds at most one toilet, so the draw below is between rooms, and a room
            // with many free toilets is no likelier than one with a single toilet.
            const i32 item = find_room_item(kToiletClass, kToiletType, room->id, unused, true);
            if (item) found.append(&item);
        }
        // The customer's own floor wins as soon as it has one free toilet; the other floor is
        // looked at only if it has none.
        if (found.count) {
            const i32 item = *static_cast<i32*>(found.get(misc.random_range(1, found.count)));
            found.clear(false);
            get_item_placement(item, placement);
            return item;
        }
    }
    return 0;
}
