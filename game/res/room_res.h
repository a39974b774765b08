#pragma once
// ROOM: the room kinds that rooms, item sets and textures name, and that the
// furniture catalogue lists.
#include "game/res/table_reader.h"

struct RoomRecord {
    i16 number;  // 1-based position in the table
    char code[9];
    char name[26];  // shown to the player
    i32 value_a;
    i32 value_b;
    i32 value_c;
    i16 value_d;
};

class RoomRes : public TableRes<RoomRecord> {
public:
    // Field layout of a ROOM record (offset, width).
    static constexpr i32 kCodeAt = 0, kCodeWidth = 8;
    static constexpr i32 kNameAt = 8, kNameWidth = 25;
    static constexpr i32 kValueAAt = 83, kValueBAt = 88, kValueCAt = 93, kValueWidth = 5;
    static constexpr i32 kValueDAt = 98, kValueDWidth = 2;
    static constexpr i32 kSourceSize = 100;

    void init();
    // The first room kind with exactly this code; 0 when none.
    i32 find(const char* code) const;
    // The name the player sees of room kind n; "" outside the table.
    const char* display_name(i32 n) const;

private:
    static void read_record(void* record, const char* source, i32 n);
};

extern RoomRes room_res;
