#pragma once
// What item sets and floor and wall textures share as entries of the
// furniture catalogue: the rooms they may stand in (six codes of a table
// row), and the lists of firm types that offer them and of the furniture
// suppliers that sell them.
#include "engine/base/types.h"

constexpr i16 ROOM_ANY = -1, ROOM_FLOOR = -2, ROOM_GROUND = -3;
constexpr i32 ALLOWED_ROOM_COUNT = 6;
constexpr i32 ROOM_CODE_WIDTH = 8;

// "ANY", "FLOOR" and "GROUND" (exactly), else the ROOM record of the code
// (0 for none or blank).
i16 room_code(const char* text);
// Reads the six 8-character room codes from `offset` of a table row.
void read_allowed_rooms(i16* rooms, const char* source, i32 offset);
// The room code is -1, or one of the rooms is "ANY" or the code.
bool rooms_allow(const i16* rooms, i32 room);

// A list of 16-bit numbers grown one entry at a time (exact size).
struct ShortList {
    i16 count;
    i16* values;

    void add(i16 value);
    // Entry i, 1-based; 0 outside the list.
    i16 get(i32 i) const;
    bool contains(i16 value) const;  // searching from the end
    void free();
};

// The firm type of a firm code: FirmRes::find_by_name; -1 when none.
i16 firm_type_by_code(const char* code);
