#pragma once
// Mysterious items: special objects the player collects (event scripts hand
// them out) and gives to one member of a restaurant's staff, or to its whole
// staff, for skill, morale and, for chefs, cuisine-class skill. MYSITEM
// defines them; mysterious_item_array holds the player's items with their
// counts, ordered by code, and is saved with the game.
#include "engine/base/dyn_array.h"
#include "engine/ui2d/bitmap_set.h"
#include "game/res/table_reader.h"

class Firm;
class UnitStaff;

enum MysteriousItemResult : i32 {
    MYSTERIOUS_BAD_INDEX = 0,
    MYSTERIOUS_OTHER_FIRM = 1,
    MYSTERIOUS_NO_STAFF = 2,
    MYSTERIOUS_WRONG_STAFF = 3,
    MYSTERIOUS_NOBODY = 4,
    MYSTERIOUS_USED = 6,
};

enum MysteriousItemTarget : i32 { MYSTERIOUS_ANY_STAFF = 0, MYSTERIOUS_CHEFS = 1, MYSTERIOUS_NOT_CHEFS = 2 };

struct MysteriousItemInfo {
    static constexpr i32 kClassCount = 6;

    char code[17];
    char name[129];
    char description[201];
    char text[65];
    float value;
    i32 all_staff;  // 1: every staff member of the restaurant; 0: one member
    i32 target;     // MysteriousItemTarget
    float skill_bonus;
    float morale_bonus;
    float class_bonus[kClassCount];  // the chef's cuisine classes 1..6
    char extra[9];
    i32 number;
};

class MysteriousItemRes : public TableRes<MysteriousItemInfo> {
public:
    void init();
    // The row whose code equals `code` in any case; 0 when none or not loaded.
    i32 find_by_name(const char* code) const;
    // Row n; null when not loaded or outside 1..count.
    MysteriousItemInfo* get_item(i32 n) const { return loaded && n >= 1 && n <= count ? get(n) : nullptr; }
};

// Saved as these 8 bytes.
struct MysteriousItemEntry {
    i32 item;   // the row of mysterious_item_res
    i32 count;  // items held
};
static_assert(sizeof(MysteriousItemEntry) == 8, "a held mysterious item is saved as 8 bytes");

class MysteriousItemArray {
public:
    static constexpr i32 kGrowStep = 2;

    MysteriousItemArray();
    ~MysteriousItemArray() { clear(); }
    MysteriousItemArray(const MysteriousItemArray&) = delete;
    MysteriousItemArray& operator=(const MysteriousItemArray&) = delete;

    void init() {}
    // Adds n items of a row: the index of its entry.
    i32 add(i32 item, i32 n);
    // 0, and nothing added, when no row has the code.
    i32 add_by_name(const char* code, i32 n);
    // n of every row (a developer's key).
    void give_all(i32 n);
    void remove(i32 index);
    void clear();

    MysteriousItemEntry* get(i32 index) const;
    i32 size() const { return list.count; }

    // Uses one item of entry `index` on the firm's staff: one member (the
    // unit id) or every member, as the item says. The answer: 0 bad index,
    // 1 no firm or the member works elsewhere, 2 no such staff unit, 3 the
    // wrong kind of staff, 4 nothing to apply it to, 6 used.
    i32 use(i32 index, const Firm* firm, i32 unit_id);

private:
    DynArray list;  // MysteriousItemEntry*, owned, by code
};

extern MysteriousItemRes mysterious_item_res;
extern MysteriousItemArray mysterious_item_array;
// The items' pictures (set ITEMPREV), each named by its row's `extra`.
extern BmpRes mysterious_item_preview_res;
