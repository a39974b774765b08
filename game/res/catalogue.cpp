/*
 * Turns the room and firm codes of catalogue rows into numbers, tests whether a room is among an
 * entry's six, and keeps growable lists of 16-bit numbers. Codes are searched in room_res and
 * firm_res, so those tables must be loaded before the rows are read.
 */
#include "game/res/catalogue.h"

#include <cstring>

#include "engine/base/mem.h"
#include "game/res/firm_res.h"
#include "game/res/room_res.h"
#include "game/res/table_reader.h"

i16 room_code(const char* text) {
    if (std::strcmp(text, "ANY") == 0) return ROOM_ANY;
    if (std::strcmp(text, "FLOOR") == 0) return ROOM_FLOOR;
    if (std::strcmp(text, "GROUND") == 0) return ROOM_GROUND;
    return i16(room_res.find(text));
}

void read_allowed_rooms(i16* rooms, const char* source, i32 offset) {
    char code[ROOM_CODE_WIDTH + 1];
    for (i32 i = 0; i < ALLOWED_ROOM_COUNT; ++i) {
        TableReader::trimmed_field(code, source, offset + i * ROOM_CODE_WIDTH, ROOM_CODE_WIDTH);
        rooms[i] = room_code(code);
    }
}

bool rooms_allow(const i16* rooms, i32 room) {
    if (room == ROOM_ANY) return true;
    for (i32 i = 0; i < ALLOWED_ROOM_COUNT; ++i)
        if (rooms[i] == ROOM_ANY || rooms[i] == room) return true;
    return false;
}

void ShortList::add(i16 value) {
    // A null pointer marks the empty list, so count and values must both be zero before the first
    // add.
    values = static_cast<i16*>(values ? MEM_RESIZE(values, size_t(count + 1) * sizeof(i16)) : MEM_ALLOC(sizeof(i16)));
    values[count++] = value;
}

i16 ShortList::get(i32 i) const { return i >= 1 && i <= count ? values[i - 1] : 0; }

bool ShortList::contains(i16 value) const {
    for (i32 i = count - 1; i >= 0; --i)
        if (values[i] == value) return true;
    return false;
}

void ShortList::free() {
    if (values) MEM_DEL(values);
    values = nullptr;
    count = 0;
}

// Firm types count from 0, so 0 is a real type here.
i16 firm_type_by_code(const char* code) { return i16(firm_res.find_by_name(code)); }
