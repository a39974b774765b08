#pragma once
// Furniture bought and placed as one piece (a dining table with its chairs):
// the record that ties the placed member items to the set definition they
// came from. The floor or room that places a set fills in its members;
// every member names the set back through its set id. Records live in
// `item_set_array` under their 1-based id.
#include "engine/base/dyn_array.h"
#include "engine/base/types.h"

struct SetInfo;

class ItemSet {
public:
    static constexpr i32 kMaxMembers = 8;

    // Stores the definition, its class and type and the direction, and the
    // rectangle the whole set covers when anchored at (x, y).
    void setup(i32 definition, i32 dir, i32 x, i32 y);
    // The member ids that name an item, 1..member_count; 0 otherwise.
    i32 get_member(i32 n) const { return n >= 1 && n <= member_count ? members[n - 1] : 0; }

    i32 id = 0;
    i16 room = 0;
    i16 set_class = 0;
    i16 set_type = 0;
    i16 definition = 0;
    u8 direction = 0;
    i16 x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    i32 members[kMaxMembers] = {};
    i16 member_count = 0;
};

class ItemSetArray {
public:
    static constexpr i32 kGrowStep = 100;

    ItemSetArray() { array.init(i32(sizeof(ItemSet*)), kGrowStep, 0, 0); }
    ~ItemSetArray() { clear(); }
    ItemSetArray(const ItemSetArray&) = delete;
    ItemSetArray& operator=(const ItemSetArray&) = delete;

    void init_game() {}
    i32 add(i32 definition, i32 dir, i32 x, i32 y);
    // A record with only its id, for a saved game to fill.
    i32 add_empty();
    void del(i32 id);
    void clear();
    // Null outside 1..size() and for freed ids.
    ItemSet* get(i32 id) const;
    i32 size() const { return array.count; }

    // The slots themselves, for saved games.
    DynArrayB& slots() { return array; }

private:
    DynArrayB array;
};

extern ItemSetArray item_set_array;

// Where member m (0-based) of the set's definition stands and how it is
// turned when the set stands at (x, y) turned to `dir`; false past the
// members a record holds.
bool set_member_place(const SetInfo& def, i32 m, i32 dir, i32 x, i32 y, i32* info, i32* mx, i32* my, i32* md);
// The set definition of SET row n; null outside the table.
const SetInfo* set_definition(i32 n);
// Member m (0-based) of the set is that item, which names the set back.
void join_set(i32 set_id, i32 m, i32 item_id);
