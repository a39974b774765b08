/*
 * Loads the room kinds through the shared table loader, which calls read_record to cut each
 * record's fixed columns into text and numbers; lookups go by code or by number.
 */
#include "game/res/room_res.h"

#include <cstddef>

void RoomRes::init() {
    deinit();
    load_records("ROOM", kSourceSize, read_record);
    loaded = 1;
}

i32 RoomRes::find(const char* code) const { return find_text(code, offsetof(RoomRecord, code), false); }

// Number 0, which find gives for an unknown code, yields "" here.
const char* RoomRes::display_name(i32 n) const { return loaded && n >= 1 && n <= count ? get(n)->name : ""; }

void RoomRes::read_record(void* record, const char* source, i32 n) {
    RoomRecord& r = *static_cast<RoomRecord*>(record);
    r.number = i16(n);
    text_field(r.code, source, kCodeAt, kCodeWidth);
    shown_text_field(r.name, source, kNameAt, kNameWidth);
    r.value_a = int_field(source, kValueAAt, kValueWidth);
    r.value_b = int_field(source, kValueBAt, kValueWidth);
    r.value_c = int_field(source, kValueCAt, kValueWidth);
    r.value_d = i16(int_field(source, kValueDAt, kValueDWidth));
}
