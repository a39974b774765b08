#pragma once
// Seats and what stands on a table for them. A dining table is placed with
// its chairs as one item set and links them when the set is placed; each
// dining chair owns the place setting in front of it on the table: the
// firm's tableware for its cuisine class and the dishes and drinks served
// to whoever sits there, each held in a slot by item type. The customers,
// captains and servers drive these through the operations here; a chair
// only keeps their unit ids for them.
#include "engine/base/dyn_array.h"
#include "game/interior/item.h"

class File;
class Firm;
struct TablewareItem;
struct TablewareKind;

// Item types of the place setting that the rules name.
enum SeatItemType : i16 {
    SEAT_TYPE_PLATE = 131,
    SEAT_TYPE_FORK = 132,
    SEAT_TYPE_KNIFE = 133,
    SEAT_TYPE_GLASS = 134,
    SEAT_TYPE_CUP = 136,
    // A dish, and the cover that keeps one waiting under it.
    SEAT_TYPE_DISH = 65,
    SEAT_TYPE_COVER = 64,
    // The plate under a hot drink or a mug.
    SEAT_TYPE_DRINK_PLATE = 185,
    SEAT_TYPE_DRINK_1 = 1,
    SEAT_TYPE_DRINK_2 = 2,
    SEAT_TYPE_DRINK_3 = 3,
};

class ItemChair : public Item {
public:
    static constexpr i32 kOffsetsSize = 12;

    ItemChair* as_chair() override { return this; }
    void clear_stale_users() override;
    i32 save(File& file) override;
    i32 load(File& file) override;
    // Shifts and turns the chair's actor by the three offsets (those not 0).
    void apply_seat_offsets();

    float seat_forward = 0;
    float seat_side = 0;
    float seat_turn = 0;  // degrees

protected:
    i32 save_chair(File& file);
    i32 load_chair(File& file);
};

class ItemDiningTable;

class ItemDiningChair : public ItemChair {
public:
    static constexpr i32 kTableSlots = 8;
    static constexpr i32 kExtraGrow = 1;
    // The saved block after the chair's offsets.
    static constexpr i32 kPlaceBlockSize = 46;

    ItemDiningChair() { extra_items.init(i32(sizeof(i32)), kExtraGrow, 0); }
    ~ItemDiningChair() override { extra_items.release(); }

    ItemDiningChair* as_dining_chair() override { return this; }
    void clear_stale_users() override;
    i32 save(File& file) override;
    i32 load(File& file) override;

    // The table of the chair's set (its last table member), else `table_id`.
    i32 get_table_id() const;
    ItemDiningTable* get_table() const;
    // Cell and direction of the tableware entry of that type, turned with
    // the chair; false without such an entry.
    bool get_table_spot(i16 item_type, i16* x, i16* y, i32* direction) const;
    bool can_place_table_item(i16 item_type) const;
    // `at_once`: what is added shows without fading in, what is taken off
    // goes without fading out. The new item's id; 0 when refused or kept
    // waiting.
    i32 add_table_item(i32 info, bool pay, bool at_once);
    i32 place_tableware(i16 item_type, bool pay, bool at_once);
    Item* get_table_item(i16 item_type) const;
    // 1 when an item was removed, else 0.
    i32 remove_table_item(i16 item_type, bool at_once);
    // Takes off what is not laid tableware and lays what is missing; the
    // number of items taken off.
    i32 reset_table(bool at_once);
    i32 clear_table(bool at_once);
    // The chair goes on its own: its place is cleared at once and its table
    // forgets it.
    void leave_table();
    bool is_opposite(const ItemDiningChair& other) const;
    bool is_corner_next(const ItemDiningChair& other) const;
    bool is_corner_prev(const ItemDiningChair& other) const;
    // Opposite or at a corner.
    bool is_neighbour(const ItemDiningChair& other) const {
        return is_opposite(other) || is_corner_next(other) || is_corner_prev(other);
    }
    // The firm whose floor the chair stands on.
    Firm* get_firm() const;

    i32 table_id = 0;
    i16 customer = 0;
    i16 order_taker = 0;
    i16 server = 0;
    i32 table_slots[kTableSlots] = {};
    i16 pending_info = 0;
    i16 beverage = 0;
    // The cup a seated customer lifted from the place, while it drinks.
    i16 cup_info = 0;
    DynArray extra_items;  // i32 ids of table items whose type has no slot

private:
    const TablewareKind* tableware_kind() const;
    // The slot of an item type (0-based); -1 for types kept in extra_items.
    static i32 slot_of(i16 item_type);
};

class ItemDiningTable : public Item {
public:
    static constexpr i32 kChairSlots = 4;

    ItemDiningTable* as_dining_table() override { return this; }
    i32 save(File& file) override;
    i32 load(File& file) override;

    // Chair slot n (1-based); null when empty or no dining chair.
    ItemDiningChair* get_chair(i32 n) const;
    i32 count_chairs() const;
    // The chairs the table's set definition holds; 0 outside a set.
    i32 max_chairs() const;
    // The slot (1-based) the chair holds; 0 when every slot is taken.
    i32 attach_chair(i32 chair_id);
    void attach_set_chairs();
    void detach_chairs();
    // Puts the chairs in the order a party takes them: each next chair
    // with the most neighbours among those already chosen.
    void order_chairs();

    i32 chairs[kChairSlots] = {};
};

class ItemSeatItem : public Item {
public:
    ItemSeatItem* as_seat_item() override { return this; }
    i32 save(File& file) override;
    i32 load(File& file) override;

    i32 chair_id = 0;
};

class ItemFood : public ItemSeatItem {
public:
    i32 save(File& file) override { return ItemSeatItem::save(file) && save_empty_part(file) ? 1 : 0; }
    i32 load(File& file) override { return ItemSeatItem::load(file) && load_empty_part(file) ? 1 : 0; }
    ItemFood* as_food() override { return this; }
};

class ItemBeverage : public ItemSeatItem {
public:
    i32 save(File& file) override { return ItemSeatItem::save(file) && save_empty_part(file) ? 1 : 0; }
    i32 load(File& file) override { return ItemSeatItem::load(file) && load_empty_part(file) ? 1 : 0; }
    ItemBeverage* as_beverage() override { return this; }
};

// A chair of any type but the plain one: how the seat counts tell a dining chair.
bool is_dining_chair(const Item& item);
// A dining table or a dining chair: what a floor's seat index lists.
bool is_dining_seat(const Item& item);

// After a floor or room placed an item set: each dining table of the set
// links the set's chairs.
void link_set_tables(i32 set_id);
// Before a set is removed: each dining table of the set lets its chairs go.
void unlink_set_tables(i32 set_id);
