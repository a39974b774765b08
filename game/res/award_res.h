#pragma once
// Awards: AWARD names them; award_array records each award the player's
// company won with the game day it was won on, and is saved with the game.
#include "engine/base/dyn_array.h"
#include "game/res/table_reader.h"

struct AwardInfo {
    i16 number;
    char code[65];
    char name[129];
};

class AwardRes : public TableRes<AwardInfo> {
public:
    // Loads once.
    void init();
    void free() { deinit(); }
    i32 find(const char* code) const;
};

// Saved as these 8 bytes.
struct AwardEntry {
    i16 index;  // its position when it was added
    i16 award;  // in award_res, 0 for a code AWARD lacks
    i32 day;    // the game day it was won on
};
static_assert(sizeof(AwardEntry) == 8, "an award entry is saved as 8 bytes");

class AwardArray {
public:
    static constexpr i32 kGrowStep = 8;

    AwardArray();
    ~AwardArray() { clear(); }
    AwardArray(const AwardArray&) = delete;
    AwardArray& operator=(const AwardArray&) = delete;

    void init() {}
    i32 add(i16 award);
    i32 add_by_code(const char* code);
    // The latest entry of the award with that code; 0 when none.
    i32 find(const char* code) const;
    void remove(i32 index);
    void clear();
    AwardEntry* get(i32 n) const;
    i32 size() const { return list.count; }

    // AwardEntry pointers; a saved game writes and reads them in order.
    DynArray list;
};

extern AwardRes award_res;
extern AwardArray award_array;
