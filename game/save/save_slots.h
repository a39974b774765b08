#pragma once
// The array-section form shared by most sections of a saved game: the slot
// count (16- or 32-bit), per slot its flag and, for a used slot, the
// record; then the array's free list. Empty slots are written as their flag
// alone and come back empty, so that the ids other records hold stay valid;
// the free list comes last and names them free again.
#include "engine/base/dyn_array.h"
#include "game/save/save_io.h"

namespace save_io {

template <class T>
T* slot_object(const DynArray& slots, i32 slot) {
    return *static_cast<T**>(slots.get(slot));
}

inline bool put_count(File& file, i32 count_bytes, i32 count) {
    return count_bytes == 2 ? put_i16(file, i16(count)) : put_i32(file, count);
}

inline bool get_count(File& file, i32 count_bytes, i32* count) {
    if (count_bytes == 2) {
        i16 n = 0;
        if (!get_i16(file, &n)) return false;
        *count = n;
        return true;
    }
    return get_i32(file, count);
}

// `write_used(object)` writes the record of a used slot.
template <class T, class WriteUsed>
bool write_slots(File& file, const DynArrayB& slots, i32 count_bytes, WriteUsed write_used) {
    if (!put_count(file, count_bytes, slots.count)) return false;
    for (i32 slot = 1; slot <= slots.count; ++slot) {
        T* object = slot_object<T>(slots, slot);
        if (!put_u8(file, object ? SAVE_SLOT_USED : SAVE_SLOT_EMPTY)) return false;
        if (object && !write_used(object)) return false;
    }
    return slots.write_free_list(file);
}

// `read_used(slot)` reads the record of a used slot and appends it; false
// at the first failure (the caller empties the array). The free list that
// follows is left to the caller (read_slots reads it).
template <class ReadUsed>
bool read_slot_records(File& file, DynArrayB& slots, i32 count_bytes, ReadUsed read_used) {
    i32 count = 0;
    if (!get_count(file, count_bytes, &count) || count < 0) return false;
    // Every slot takes at least its flag byte: a count the file cannot hold
    // is damage, and is refused before room is made for it.
    if (i64(count) > i64(file.size()) - i64(file.tell())) return false;
    // Room for every slot at once: grown by its step slot after slot, a
    // large array was copied again and again while it loaded.
    if (count > slots.capacity) slots.set_capacity(count);
    for (i32 slot = 1; slot <= count; ++slot) {
        u8 flag = 0;
        if (!get_u8(file, &flag)) return false;
        if (flag == SAVE_SLOT_EMPTY) {
            slots.append_zeroed(1);
            continue;
        }
        if (flag != SAVE_SLOT_USED || !read_used(slot)) return false;
    }
    return true;
}

// The slots and their free list.
template <class ReadUsed>
bool read_slots(File& file, DynArrayB& slots, i32 count_bytes, ReadUsed read_used) {
    return read_slot_records(file, slots, count_bytes, read_used) && slots.read_free_list(file);
}

}  // namespace save_io
